/*
 * Checks the colour settings: their names and default texts, how loading the user's registry key
 * replaces them, and how a text becomes a TColor. initTestCase points the registry at a temporary
 * folder before a test touches it. The settings live as long as the process, so the slots build on
 * each other. The defaults must be read before load changes them, and the check without a user key
 * must run before load creates that key.
 */
#include "base/LibColor.h"
#include "platform/os/Registry.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using LibColor::Setting;

// The settings are process-wide: the test functions run in order, defaults first.
class tst_LibColor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void defaults_data();
    void defaults();
    void loadWithoutKeyKeepsValues();
    void load();

private:
    // Removes its folder, with the registry data written by the tests, when the test object is
    // destroyed.
    QTemporaryDir m_dir;
};

void tst_LibColor::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Set before the first Registry object is created, so that nothing has used the former
    // locations yet. User and machine data get separate folders.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(u"config"_s).toLocal8Bit());
    qputenv("MOX_REGISTRY_USER_DIR", m_dir.filePath(u"user"_s).toLocal8Bit());
    qputenv("MOX_REGISTRY_MACHINE_DIR", m_dir.filePath(u"machine"_s).toLocal8Bit());
}

void tst_LibColor::defaults_data()
{
    QTest::addColumn<int>("setting");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");

    // The setting's name doubles as the row's tag, so a failure report tells which setting is
    // wrong.
    const auto row = [](Setting setting, const QString &name, const QString &text) {
        QTest::newRow(qPrintable(name)) << int(setting) << name << text;
    };
    row(Setting::tbBtnFontColor, u"tbBtnFontColor"_s, u"clWindowText"_s);
    row(Setting::tbColor, u"tbColor"_s, u"$00DFD8D2"_s);
    // This text turns into TColor(-1), as load checks for KeyFieldFontColor.
    row(Setting::tbSearchLabelColor, u"tbSearchLabelColor"_s, u"$FFFFFFFF"_s);
    row(Setting::tbSearchEditColor, u"tbSearchEditColor"_s, u"$00DEEFEF"_s);
    row(Setting::FormColor, u"FormColor"_s, u"$00D6DFCC"_s);
    row(Setting::KeyFieldColor, u"KeyFieldColor"_s, u"$00B9FFFF"_s);
    row(Setting::FontColor, u"FontColor"_s, u"$00292F22"_s);
    row(Setting::RequireFieldColor, u"RequireFieldColor"_s, u"$00C4FFC4"_s);
    row(Setting::CommonFieldFontColor, u"CommonFieldFontColor"_s, u"$FFFFFFFF"_s);
    row(Setting::CommonFieldColor, u"CommonFieldColor"_s, u"clWhite"_s);
    row(Setting::GridOddRowColor, u"GridOddRowColor"_s, u"$00E3E9DE"_s);
    row(Setting::GridEvenRowColor, u"GridEvenRowColor"_s, u"$00F0F3F7"_s);
    row(Setting::GridActiveRowColor, u"GridActiveRowColor"_s, u"$00BAC2AB"_s);
    row(Setting::GridTitleColor, u"GridTitleColor"_s, u"$00969278"_s);
    row(Setting::GridIndexFieldColor, u"GridIndexFieldColor"_s, u"$00BAC2AB"_s);
    row(Setting::GridFixFieldColor, u"GridFixFieldColor"_s, u"$008B8C64"_s);
    row(Setting::GridFontColor, u"GridFontColor"_s, u"$00333E28"_s);
    row(Setting::GridIndicatorIconColor, u"GridIndicatorIconColor"_s, u"$00222C39"_s);
    row(Setting::GridDataLineColor, u"GridDataLineColor"_s, u"$00F0F3F7"_s);
    row(Setting::GridTitleLineColor, u"GridTitleLineColor"_s, u"$00DDFEFF"_s);
    row(Setting::GridTitleFontColor, u"GridTitleFontColor"_s, u"$00E3E9DE"_s);
    row(Setting::GridTitleLBColor, u"GridTitleLBColor"_s, u"$00D6DFCC"_s);
    row(Setting::GridReadOnlyFieldColor, u"GridReadOnlyFieldColor"_s, u"$005C5949"_s);
    row(Setting::KeyFieldFontColor, u"KeyFieldFontColor"_s, u"$FFFFFFFF"_s);
    row(Setting::RequiredFieldFontColor, u"RequiredFieldFontColor"_s, u"$FFFFFFFF"_s);
    row(Setting::RelativeFieldFontColor, u"RelativeFieldFontColor"_s, u"$FFFFFFFF"_s);
}

void tst_LibColor::defaults()
{
    QFETCH(int, setting);
    QFETCH(QString, name);
    QFETCH(QString, text);

    QCOMPARE(LibColor::SettingName(Setting(setting)), name);
    QCOMPARE(LibColor::DefaultText(Setting(setting)), text);
    // Holds only while no load has changed the settings.
    QCOMPARE(LibColor::Text(Setting(setting)), text);
}

void tst_LibColor::loadWithoutKeyKeepsValues()
{
    // Colours kept under the machine root do not count.
    Registry machine(Registry::Root::LocalMachine);
    QVERIFY(machine.openKey(u"\\Software\\Orvanta\\MOX\\Colors\\"_s, true));
    QVERIFY(machine.writeString(u"tbColor"_s, u"clRed"_s));

    // The result is false when the user's key does not exist, and the values stay as they were,
    // here at the defaults.
    QVERIFY(!LibColor::LoadColors());
    QCOMPARE(LibColor::tbColor(), u"$00DFD8D2"_s);
    // Loading must not create the key it looks for.
    QVERIFY(!Registry().keyExists(u"Software\\Orvanta\\MOX\\Colors"_s));
}

void tst_LibColor::load()
{
    Registry user;
    QVERIFY(user.openKey(u"Software\\Orvanta\\MOX\\Colors"_s, true));
    QVERIFY(user.writeString(u"tbColor"_s, u"clRed"_s));
    // The value name is in lower case on purpose: names are matched to settings without regard to
    // case.
    QVERIFY(user.writeString(u"formcolor"_s, u"$000000FF"_s));
    // A text that is no colour is still kept as the setting's text. Only the conversion below
    // falls back to the default.
    QVERIFY(user.writeString(u"GridFontColor"_s, u"not a colour"_s));
    QVERIFY(user.writeString(u"Unrelated"_s, u"clBlue"_s));

    QVERIFY(LibColor::LoadColors());
    QCOMPARE(LibColor::tbColor(), u"clRed"_s);
    QCOMPARE(LibColor::FormColor(), u"$000000FF"_s);
    QCOMPARE(LibColor::GridFontColor(), u"not a colour"_s);
    // No value was written for this setting, so it keeps its default text.
    QCOMPARE(LibColor::GridTitleColor(), u"$00969278"_s);

    QCOMPARE(LibColor::Color(Setting::tbColor), clRed);
    QCOMPARE(LibColor::Color(Setting::FormColor), TColor(0x0000FF));
    // "not a colour" cannot be converted, so the result comes from the default text $00333E28.
    QCOMPARE(LibColor::Color(Setting::GridFontColor), TColor(0x00333E28));
    QCOMPARE(LibColor::Color(Setting::KeyFieldFontColor), TColor(-1));

    // A later load without some values keeps what the last one read.
    QVERIFY(user.deleteValue(u"tbColor"_s));
    QVERIFY(LibColor::LoadColors());
    QCOMPARE(LibColor::tbColor(), u"clRed"_s);
}

QTEST_GUILESS_MAIN(tst_LibColor)
#include "tst_libcolor.moc"
