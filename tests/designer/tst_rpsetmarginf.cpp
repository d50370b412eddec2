/*
 * Checks the margin settings of a report section, from parsing INI text up to the finished dialog.
 * ReadSection and WriteSection are tested on text in memory, TSetMarginDlg is shown on temporary
 * folders and worked through its controls, and ReadMarginSettings is tested on the installation
 * and user folders it picks from. initTestCase first moves the registry and the data folder into
 * m_home, which the whole run shares. init then installs fresh scripted dialogs before each test,
 * so a message box shows up as a record in m_dialogs.
 */
#include "base/urCommon.h"
#include "controls/urChkBox.h"
#include "designer/RPSetMarginF.h"
#include "designer/SpinEdit.h"
#include "platform/os/Files.h"
#include "platform/os/IniFile.h"
#include "platform/os/Registry.h"
#include "platform/ui/Dialogs.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::ReadAll;

// Section that the dialogs and the plain functions work on. The margins.ini fixture has to contain
// it, as several tests expect 15, 5, T, F, T from there.
const QString Section = u"optkqdrp11"_s;

// Without MOX_TEST_SOURCE_DIR the prefix is empty and the path starts at /designer/fixtures.
QString Fixture(const QString &name)
{
    return qEnvironmentVariable("MOX_TEST_SOURCE_DIR") + u"/designer/fixtures/"_s + name;
}

// QVERIFY returns only from this helper: a failed write is recorded as a failure, but the calling
// test runs on.
void WriteAll(const QString &fileName, const QByteArray &bytes)
{
    QVERIFY(Files::writeAtomic(fileName, bytes));
}

// Hidden files count too, so a temporary file left behind by a write is noticed.
QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The dialog's controls, found by their names.
struct DialogControls
{
    // findChild gives null when the name or the type does not match, which complete() reports. The
    // pointers belong to the dialog and must not be used after it is gone.
    explicit DialogControls(TSetMarginDlg &dialog)
        : EdLeft(dialog.findChild<TSpinEdit *>(u"EdLeft"_s)),
          EdTop(dialog.findChild<TSpinEdit *>(u"EdTop"_s)),
          PnlSetting(dialog.findChild<QFrame *>(u"PnlSetting"_s)),
          CBDefault(dialog.findChild<TurCheckBox *>(u"CBDefault"_s)),
          chkZoomToA4(dialog.findChild<QCheckBox *>(u"chkZoomToA4"_s)),
          chkPrintTotalPageCount(dialog.findChild<QCheckBox *>(u"chkPrintTotalPageCount"_s)),
          chkPrintBlack(dialog.findChild<QCheckBox *>(u"chkPrintBlack"_s)),
          lblinierror(dialog.findChild<QLabel *>(u"lblinierror"_s)),
          btnOk(dialog.findChild<QPushButton *>(u"btnOk"_s)),
          btnclose(dialog.findChild<QPushButton *>(u"btnclose"_s))
    {
        for (const char *name : {"LblLeftM", "Lblmm1", "LblTopM", "Lblmm2"})
            marginLabels.append(dialog.findChild<QLabel *>(QString::fromLatin1(name)));
    }

    // dialogLooks asserts this once, so a renamed control fails there; the other tests use the
    // pointers unchecked.
    bool complete() const
    {
        return EdLeft && EdTop && PnlSetting && CBDefault && chkZoomToA4 && chkPrintTotalPageCount && chkPrintBlack
               && lblinierror && btnOk && btnclose && !marginLabels.contains(nullptr);
    }

    // The margin panel with its spin edits and labels enabled, or all disabled;
    // nullopt when they differ.
    std::optional<bool> marginsEnabled() const
    {
        // isEnabled is also false for a child of a disabled parent, so the result tells what the
        // user sees, not which widget was switched off.
        QList<QWidget *> controls{PnlSetting, EdLeft, EdTop};
        for (QLabel *label : marginLabels)
            controls.append(label);
        const bool first = controls.constFirst()->isEnabled();
        for (QWidget *control : controls) {
            if (control->isEnabled() != first)
                return std::nullopt;
        }
        return first;
    }

    // The values follow the member order of TMarginSettings: left, top, zoom, total count, black.
    // CBDefault is left out, since it is not a stored setting.
    TMarginSettings shown() const
    {
        return {EdLeft->Value(), EdTop->Value(), chkZoomToA4->isChecked(), chkPrintTotalPageCount->isChecked(),
                chkPrintBlack->isChecked()};
    }

    TSpinEdit *EdLeft;
    TSpinEdit *EdTop;
    QFrame *PnlSetting;
    TurCheckBox *CBDefault;
    QCheckBox *chkZoomToA4;
    QCheckBox *chkPrintTotalPageCount;
    QCheckBox *chkPrintBlack;
    QLabel *lblinierror;
    QPushButton *btnOk;
    QPushButton *btnclose;
    QList<QLabel *> marginLabels;
};

// Clicks near the left edge, where a check box has its indicator. The middle of a wide check box
// can lie beyond its text and would then not react.
void Click(QWidget *control)
{
    QTest::mouseClick(control, Qt::LeftButton, {}, QPoint(6, control->height() / 2));
}

} // namespace

// Needed for TMarginSettings as a test data column and in QFETCH.
Q_DECLARE_METATYPE(TMarginSettings)

QT_BEGIN_NAMESPACE
namespace QTest {
// Lets a failed QCOMPARE print both settings, for example {15, 5, TTF}. Qt Test frees the text
// with delete[], hence qstrdup.
template <>
char *toString(const TMarginSettings &s)
{
    return qstrdup(QByteArray("{" + QByteArray::number(s.LeftMargin) + ", " + QByteArray::number(s.TopMargin) + ", "
                              + (s.ZoomToA4 ? "T" : "F") + (s.PrintTotalCount ? "T" : "F") + (s.PrintBlack ? "T" : "F")
                              + "}")
                       .constData());
}
} // namespace QTest
QT_END_NAMESPACE

class tst_RPSetMarginF : public QObject
{
    Q_OBJECT

private:
    // Lives as long as the test object, because the redirected data folder and the private
    // registry stay in use through all tests.
    QTemporaryDir m_home;
    // Not owned here; init sets it again for each test.
    TScriptedDialogService *m_dialogs = nullptr;

    // A dialog on folder, shown (which reads the settings).
    std::unique_ptr<TSetMarginDlg> ShowDialog(const QString &folder)
    {
        auto dialog = std::make_unique<TSetMarginDlg>(nullptr);
        // Folder and section must be set before show(), which picks the settings file and reads
        // it. The dialog is shown without a modal loop, so a test can work its controls line by
        // line.
        dialog->SetFolder(folder);
        dialog->SetSection(Section);
        dialog->show();
        return dialog;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Redirected copies and the colour settings stay inside the test's folder.
        qunsetenv("USERPROFILE");
        // refusedFolderUsesRedirectedCopy relies on this: the redirected path must lie below
        // m_home.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(u"data"_s)));
        TestSupport::UsePrivateRegistry(m_home);
    }

    // Runs before every test function and data row, so counts of recorded boxes start from zero.
    void init() { m_dialogs = TestSupport::UseScriptedDialogs(); }

    void readSection_data()
    {
        // When read is false, ReadSection has to return nullopt and the expected column is not
        // looked at. Keys missing from an existing section take their defaults: Top Margin=7 alone
        // gives {10, 7, F, F, F}.
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<TMarginSettings>("expected");
        const QString head = u"[optkqdrp11]\n"_s;
        QTest::newRow("all keys")
            << head + u"Left Margin=15\nTop Margin=5\nZoomToA4=T\nPrintTotalCount=T\nPrintBlack=F"_s << true
            << TMarginSettings{15, 5, true, true, false};
        QTest::newRow("empty section: defaults") << head << true << TMarginSettings{};
        QTest::newRow("section in other case")
            << u"[OPTKQDRP11]\nTop Margin=7"_s << true << TMarginSettings{10, 7, false, false, false};
        QTest::newRow("missing section") << u"[optother]\nLeft Margin=3"_s << false << TMarginSettings{};
        QTest::newRow("lower-case t is false")
            << head + u"ZoomToA4=t\nPrintBlack=T"_s << true << TMarginSettings{10, 10, false, false, true};
        QTest::newRow("TRUE is false") << head + u"PrintTotalCount=TRUE"_s << true << TMarginSettings{};
        // One margin that is no number discards the whole section, including the valid ZoomToA4=T.
        // A flag is treated more mildly: whatever is not exactly "T" counts as false.
        QTest::newRow("margin not a number") << head + u"Left Margin=abc\nZoomToA4=T"_s << false << TMarginSettings{};
        QTest::newRow("empty margin") << head + u"Top Margin="_s << false << TMarginSettings{};
        // The "$" notation for hexadecimal numbers is refused, so this is not read as 16.
        QTest::newRow("hexadecimal margin") << head + u"Left Margin=$10"_s << false << TMarginSettings{};
        QTest::newRow("fraction") << head + u"Left Margin=7.5"_s << false << TMarginSettings{};
    }

    void readSection()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(TMarginSettings, expected);
        IniFile ini;
        ini.loadFromText(text);
        const std::optional<TMarginSettings> settings = RPSetMarginF::ReadSection(ini, Section);
        // A mismatch ends the test here, so the optional is dereferenced below only when it holds
        // a value.
        QCOMPARE(settings.has_value(), read);
        if (read)
            QCOMPARE(*settings, expected);
    }

    void writeSectionKeepsKeyOrder()
    {
        IniFile ini;
        ini.loadFromText(u"[optother]\nLeft Margin=20"_s);
        RPSetMarginF::WriteSection(ini, Section, {12, 0, true, false, true});
        // The other section keeps its own Left Margin=20. The new section is set off by a blank
        // line before it and one after its last key, and a margin of 0 is written like any other
        // value.
        QCOMPARE(ini.lines(), (QStringList{u"[optother]"_s, u"Left Margin=20"_s, QString(), u"[optkqdrp11]"_s,
                                           u"Left Margin=12"_s, u"Top Margin=0"_s, u"ZoomToA4=T"_s,
                                           u"PrintTotalCount=F"_s, u"PrintBlack=T"_s, QString()}));
    }

    // The dialog is constructed but never shown, so these are the values it has before settings
    // are read.
    void dialogLooks()
    {
        auto dialog = std::make_unique<TSetMarginDlg>(nullptr);
        QCOMPARE(dialog->Caption(), u"邊界微調"_s);
        QCOMPARE(dialog->size(), QSize(377, 340));
        QCOMPARE(dialog->Position(), TForm::poScreenCenter);
        const DialogControls c(*dialog);
        QVERIFY(c.complete());
        // Two characters are enough for the allowed range, which ends at 30.
        QCOMPARE(c.EdLeft->MaxLength(), 2);
        QCOMPARE(c.EdLeft->MinValue(), 0);
        QCOMPARE(c.EdTop->MaxValue(), 30);
        QCOMPARE(c.EdTop->Value(), 10);
        QVERIFY(c.btnOk->isDefault());
        // isHidden looks at the label's own state; isVisible would be false for every control of a
        // dialog that has not been shown.
        QVERIFY(c.lblinierror->isHidden());
        QCOMPARE(dialog->FindComponent(u"EdLeft"), static_cast<TComponent *>(c.EdLeft));
    }

    void formColorIsReadAtCreation()
    {
        Registry registry(Registry::Root::CurrentUser);
        QVERIFY(registry.openKey(u"\\Software\\Orvanta\\MOX\\Colors"_s, true));
        QVERIFY(registry.writeString(u"FormColor"_s, u"$00C0FFEE"_s));
        TSetMarginDlg dialog(nullptr);
        QCOMPARE(dialog.Color(), TColor(0x00C0FFEE));
        QVERIFY(registry.writeString(u"FormColor"_s, u"$00D6DFCC"_s));
        // A second dialog picks up the changed value, so the colour is read anew by each
        // constructor and not kept from the first.
        QCOMPARE(TSetMarginDlg(nullptr).Color(), TColor(0x00D6DFCC));
    }

    void showsDefaultsWithoutFile()
    {
        QTemporaryDir folder;
        auto dialog = ShowDialog(folder.path() + u'/');
        const DialogControls c(*dialog);
        QCOMPARE(c.shown(), TMarginSettings{});
        QCOMPARE(c.marginsEnabled(), std::optional<bool>(true));
        QVERIFY(c.btnOk->isEnabled());
        QVERIFY(c.lblinierror->isHidden());
        // The path is known before the file exists. An empty path means something else: the file
        // could not be used, or the dialog has been closed.
        QCOMPARE(dialog->SettingsFile(), folder.filePath(u"MarginSettings.ini"_s));
        // The write test leaves nothing behind, and showing writes nothing.
        QCOMPARE(FilesIn(folder.path()), QStringList());
        QVERIFY(m_dialogs->Records().isEmpty());
    }

    void roundTrip()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"MarginSettings.ini"_s);
        // Another section with a key of the same name; saving must leave it as it is.
        WriteAll(file, "[optother]\r\nLeft Margin=20\r\n");
        {
            auto dialog = ShowDialog(folder.path()); // no trailing separator
            const DialogControls c(*dialog);
            // The default 10 already fills the field's two characters, so it is selected for the
            // typed 25 to replace it.
            c.EdLeft->selectAll();
            QTest::keyClicks(c.EdLeft, u"25"_s);
            c.EdTop->SetValue(3);
            Click(c.chkZoomToA4);
            Click(c.chkPrintBlack);
            Click(c.btnOk);
            // OK sets the result and hides the dialog even though it was not run modally.
            QCOMPARE(dialog->ModalResult(), int(TForm::mrOk));
            QVERIFY(dialog->isHidden());
        }
        // Compared byte for byte: CR LF line ends, the foreign section first, then the new one
        // between blank lines.
        QCOMPARE(ReadAll(file), QByteArray("[optother]\r\nLeft Margin=20\r\n\r\n"
                                           "[optkqdrp11]\r\nLeft Margin=25\r\nTop Margin=3\r\n"
                                           "ZoomToA4=T\r\nPrintTotalCount=F\r\nPrintBlack=T\r\n\r\n"));
        QCOMPARE(FilesIn(folder.path()), QStringList{u"MarginSettings.ini"_s});

        // The first dialog is destroyed by now, so these values can only come from the file.
        auto again = ShowDialog(folder.path() + u'/');
        QCOMPARE(DialogControls(*again).shown(), (TMarginSettings{25, 3, true, false, true}));
    }

    void modalRun()
    {
        QTemporaryDir folder;
        WriteAll(folder.filePath(u"MarginSettings.ini"_s), ReadAll(Fixture(u"margins.ini"_s)));
        TSetMarginDlg dialog(nullptr);
        dialog.SetFolder(folder.path() + u'/');
        dialog.SetSection(Section);
        TMarginSettings seen;
        // ShowModal blocks, so the steps wait in a timer that fires inside its event loop, once
        // the settings have been read. The captured locals outlive that loop.
        QTimer::singleShot(0, &dialog, [&dialog, &seen] {
            const DialogControls c(dialog);
            seen = c.shown();
            // Key_Up raises the top margin from 5 to 6, and Return presses the default button, OK.
            QTest::keyClick(c.EdTop, Qt::Key_Up);
            QTest::keyClick(&dialog, Qt::Key_Return);
        });
        QCOMPARE(dialog.ShowModal(), int(TForm::mrOk));
        QCOMPARE(seen, (TMarginSettings{15, 5, true, false, true}));
        IniFile ini(folder.filePath(u"MarginSettings.ini"_s));
        QCOMPARE(RPSetMarginF::ReadSection(ini, Section), std::optional(TMarginSettings{15, 6, true, false, true}));
        QCOMPARE(ini.readString(u"optother"_s, u"Left Margin"_s), u"20"_s);
        QVERIFY(dialog.SettingsFile().isEmpty()); // released on close
    }

    void cancelWritesNothing()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"MarginSettings.ini"_s);
        const QByteArray before = ReadAll(Fixture(u"margins.ini"_s));
        WriteAll(file, before);
        TSetMarginDlg dialog(nullptr);
        dialog.SetFolder(folder.path() + u'/');
        dialog.SetSection(Section);
        QTimer::singleShot(0, &dialog, [&dialog] {
            const DialogControls c(dialog);
            // Both kinds of change are pending when Escape is pressed: a new margin and the wish
            // for defaults. Neither may reach the file.
            c.EdLeft->SetValue(1);
            Click(c.CBDefault);
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QCOMPARE(dialog.ShowModal(), int(TForm::mrCancel));
        QCOMPARE(ReadAll(file), before);
    }

    // Ticking CBDefault greys the margin controls, and OK with the box ticked removes the section
    // from the file instead of writing values.
    void restoreDefaults()
    {
        QTemporaryDir folder;
        const QString file = folder.filePath(u"MarginSettings.ini"_s);
        WriteAll(file, ReadAll(Fixture(u"margins.ini"_s)));
        auto dialog = ShowDialog(folder.path() + u'/');
        const DialogControls c(*dialog);

        Click(c.CBDefault);
        QCOMPARE(c.marginsEnabled(), std::optional<bool>(false));
        // The other boxes leave the greying alone.
        Click(c.chkPrintBlack);
        Click(c.chkPrintTotalPageCount);
        QCOMPARE(c.marginsEnabled(), std::optional<bool>(false));
        Click(c.CBDefault);
        QCOMPARE(c.marginsEnabled(), std::optional<bool>(true));
        Click(c.chkZoomToA4);
        QCOMPARE(c.marginsEnabled(), std::optional<bool>(true));
        // The third click on this box, so it is ticked again when OK is pressed.
        Click(c.CBDefault);
        Click(c.btnOk);
        QCOMPARE(dialog->ModalResult(), int(TForm::mrOk));

        const IniFile ini(file);
        // Only this section goes; the other one keeps its key. A later dialog finds no section and
        // shows the defaults.
        QVERIFY(!ini.sectionExists(Section));
        QCOMPARE(ini.readString(u"optother"_s, u"Left Margin"_s), u"20"_s);
        auto again = ShowDialog(folder.path() + u'/');
        QCOMPARE(DialogControls(*again).shown(), TMarginSettings{});
    }

    void malformedFileShowsDefaults()
    {
        QTemporaryDir folder;
        WriteAll(folder.filePath(u"MarginSettings.ini"_s), ReadAll(Fixture(u"malformed-margins.ini"_s)));
        auto dialog = ShowDialog(folder.path() + u'/');
        const DialogControls c(*dialog);
        // Values that cannot be read are replaced by the defaults without a message, and OK stays
        // available, unlike in unreadableFile.
        QCOMPARE(c.shown(), TMarginSettings{});
        QVERIFY(c.btnOk->isEnabled());
        QVERIFY(m_dialogs->Records().isEmpty());
        // Confirming writes a clean section.
        Click(c.btnOk);
        const IniFile ini(folder.filePath(u"MarginSettings.ini"_s));
        QCOMPARE(RPSetMarginF::ReadSection(ini, Section), std::optional(TMarginSettings{}));
    }

    void refusedFolderUsesRedirectedCopy()
    {
        // A folder that cannot take the test file (here: it does not exist).
        QTemporaryDir base;
        // The parent folder "protected" does not exist either, so the write test in this folder
        // has to fail.
        const QString folder = base.filePath(u"protected/RPTFORMAT/"_s);
        const QString file = folder + u"MarginSettings.ini"_s;
        const QString redirected = urCommon::VirtualStorePath(file, false);
        // Checked before a dialog is opened, so that the test writes nowhere but in a redirected
        // path below m_home.
        QVERIFY(redirected != file);
        QVERIFY(redirected.startsWith(m_home.path()));
        {
            auto dialog = ShowDialog(folder);
            QCOMPARE(dialog->SettingsFile(), redirected);
            const DialogControls c(*dialog);
            c.EdLeft->SetValue(7);
            Click(c.btnOk);
            QCOMPARE(dialog->ModalResult(), int(TForm::mrOk));
        }
        // The dialog must fall back to the redirected copy without creating the refused folder.
        QVERIFY(!QFileInfo::exists(folder));
        const IniFile ini(redirected);
        QCOMPARE(ini.readString(Section, u"Left Margin"_s), u"7"_s);
        auto again = ShowDialog(folder);
        // A second dialog on the same refused folder has to find the copy written by the first.
        QCOMPARE(DialogControls(*again).EdLeft->Value(), 7);
        // m_home is shared by the whole run, so the copy is removed to keep it from later tests.
        QVERIFY(QFile::remove(redirected));
    }

    void unreadableFile()
    {
        QTemporaryDir folder;
        // A folder in place of the file: it exists but cannot be read.
        QVERIFY(QDir(folder.path()).mkdir(u"MarginSettings.ini"_s));
        auto dialog = ShowDialog(folder.path() + u'/');
        const DialogControls c(*dialog);
        QCOMPARE(m_dialogs->Records().size(), 1);
        const TDialogRecord &box = m_dialogs->Records().constFirst();
        QCOMPARE(box.text, folder.filePath(u"MarginSettings.ini"_s) + u"\n建立物件失敗，請檢查路徑權限！"_s);
        // The mask keeps the icon bits of the message box flags and drops the button bits.
        QCOMPARE(box.flags & 0xF0, MB_ICONERROR);
        QVERIFY(!c.lblinierror->isHidden());
        // With no usable settings file the dialog can only be closed: OK is disabled, the error
        // label shows, and the close button gives mrCancel.
        QVERIFY(!c.btnOk->isEnabled());
        QVERIFY(dialog->SettingsFile().isEmpty());
        Click(c.btnclose);
        QCOMPARE(dialog->ModalResult(), int(TForm::mrCancel));
        QVERIFY(dialog->isHidden());
    }

    void failedSaveKeepsDialogOpen()
    {
        QTemporaryDir folder;
        auto dialog = ShowDialog(folder.path() + u'/');
        // Removed only after show(), so the write test has passed and the failure comes from the
        // saving itself.
        QVERIFY(folder.remove()); // the folder goes away while the dialog is open
        const DialogControls c(*dialog);
        Click(c.btnOk);
        QCOMPARE(m_dialogs->Records().size(), 1);
        // A failed save must not end the dialog, so the entered values stay on screen. The missing
        // folder is not created again either.
        QCOMPARE(dialog->ModalResult(), int(TForm::mrNone));
        QVERIFY(dialog->isVisible());
        QVERIFY(!QFileInfo::exists(folder.path()));
    }

    void dialogFolder()
    {
        QTemporaryDir install;
        const QString root = install.path() + u'/';
        // The user's own folder is chosen only when it exists; until then the shared RPTFORMAT
        // folder is returned and nothing is created.
        QCOMPARE(RPSetMarginF::DialogFolder(root, u"U01"_s), root + u"RPTFORMAT/"_s);
        QVERIFY(QDir().mkpath(root + u"RPTFORMAT/U01"_s));
        QCOMPARE(RPSetMarginF::DialogFolder(root, u"U01"_s), root + u"RPTFORMAT/U01/"_s);
        // The root is accepted without a trailing slash as well.
        QCOMPARE(RPSetMarginF::DialogFolder(install.path(), u"U01"_s), root + u"RPTFORMAT/U01/"_s);
    }

    void readMarginSettings_data()
    {
        // A null QByteArray means that the file does not exist. The test tells this from an empty
        // file with isNull.
        QTest::addColumn<QByteArray>("installed"); // RPTFORMAT/MarginSettings.ini, or null
        QTest::addColumn<QByteArray>("user");      // RPTFORMAT/U01/MarginSettings.ini, or null
        QTest::addColumn<bool>("read");
        QTest::addColumn<TMarginSettings>("expected");
        QTest::addColumn<QByteArray>("userAfter");
        const QByteArray fixture = ReadAll(Fixture(u"margins.ini"_s));
        // Fails here when the fixture is missing, before an empty text could pass for the
        // installation's file.
        QVERIFY(!fixture.isEmpty());
        QTest::newRow("user's file") << QByteArray() << QByteArray("[optkqdrp11]\r\nLeft Margin=4\r\n") << true
                                     << TMarginSettings{4, 10, false, false, false}
                                     << QByteArray("[optkqdrp11]\r\nLeft Margin=4\r\n");
        // With no user file, the installed one is copied unchanged into the user's folder and read
        // from there.
        QTest::newRow("copied from the installation")
            << fixture << QByteArray() << true << TMarginSettings{15, 5, true, false, true} << fixture;
        // With neither file present an empty user file is created. It has no section, so nothing
        // is read.
        QTest::newRow("created empty") << QByteArray() << QByteArray() << false << TMarginSettings{} << QByteArray("");
        // In this row and the next the reading fails and the user's file must remain byte for byte
        // as it was.
        QTest::newRow("section missing") << QByteArray() << QByteArray("[optother]\r\nLeft Margin=1\r\n") << false
                                         << TMarginSettings{} << QByteArray("[optother]\r\nLeft Margin=1\r\n");
        QTest::newRow("margin no number") << QByteArray() << QByteArray("[optkqdrp11]\r\nTop Margin=x\r\n") << false
                                          << TMarginSettings{} << QByteArray("[optkqdrp11]\r\nTop Margin=x\r\n");
    }

    void readMarginSettings()
    {
        QFETCH(QByteArray, installed);
        QFETCH(QByteArray, user);
        QFETCH(bool, read);
        QFETCH(TMarginSettings, expected);
        QFETCH(QByteArray, userAfter);
        QTemporaryDir install;
        const QString root = install.path() + u'/';
        // U01 is made only for rows with a user file; in the others ReadMarginSettings has to
        // create it.
        QVERIFY(QDir().mkpath(root + u"RPTFORMAT"_s));
        if (!installed.isNull())
            WriteAll(root + u"RPTFORMAT/MarginSettings.ini"_s, installed);
        if (!user.isNull()) {
            QVERIFY(QDir().mkpath(root + u"RPTFORMAT/U01"_s));
            WriteAll(root + u"RPTFORMAT/U01/MarginSettings.ini"_s, user);
        }

        const std::optional<TMarginSettings> settings = RPSetMarginF::ReadMarginSettings(root, u"U01"_s, Section);
        QCOMPARE(settings.has_value(), read);
        if (read)
            QCOMPARE(*settings, expected);
        QCOMPARE(ReadAll(root + u"RPTFORMAT/U01/MarginSettings.ini"_s), userAfter);
        QCOMPARE(FilesIn(root + u"RPTFORMAT/U01"_s), QStringList{u"MarginSettings.ini"_s});
        // A missing section or a bad margin is reported only through the empty result, without a
        // message box.
        QVERIFY(m_dialogs->Records().isEmpty());
    }

    void readMarginSettingsWithoutFolder()
    {
        // The user's folder cannot be made: an information box, nothing read.
        QTemporaryDir install;
        const QString root = install.path() + u'/';
        // A plain file named RPTFORMAT keeps any folder from being made below it, whatever rights
        // the test runs with.
        WriteAll(root + u"RPTFORMAT"_s, "a file where the folder should be");
        QVERIFY(!RPSetMarginF::ReadMarginSettings(root, u"U01"_s, Section).has_value());
        // The parts of the message are separated by a bare CR, and the folder is named without a
        // trailing slash.
        QCOMPARE(m_dialogs->Messages(),
                 QStringList{u"為了儲存設定條件須建立目錄\r目錄路徑："_s + root + u"RPTFORMAT/U01\r"_s
                             + u"建立目錄失敗,可能原因為沒有寫入權限 "_s});
    }

    void picture()
    {
        QTemporaryDir folder;
        WriteAll(folder.filePath(u"MarginSettings.ini"_s), ReadAll(Fixture(u"margins.ini"_s)));
        auto dialog = ShowDialog(folder.path() + u'/');
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        const QImage image = dialog->grab().toImage();
        // grab() returns device pixels, so this size holds for a device pixel ratio of 1.
        QCOMPARE(image.size(), QSize(377, 340));
        // Without MOX_BUILD_DIR the picture goes below the system's temporary folder.
        const QString artefacts = qEnvironmentVariable("MOX_BUILD_DIR", QDir::tempPath()) + u"/tests/artefacts"_s;
        QVERIFY(QDir().mkpath(artefacts));
        QVERIFY(image.save(artefacts + u"/TSetMarginDlg.png"_s));
    }
};

MOX_GUARDED_TEST_MAIN(tst_RPSetMarginF)
#include "tst_rpsetmarginf.moc"
