/*
 * Reads and writes properties by name through LibRTTI and compares the outcome with the fields
 * behind them. Names match in any letter case, and properties that come from Qt's own classes do
 * not count. A setter answers whether it wrote; a getter gives an empty value or 0 when the
 * component is null or the property is missing or of the wrong kind. Each test makes its own edit,
 * so no values carry over.
 */
#include "host/LibRTTI.h"

#include <QLineEdit>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Carries properties of the different kinds that the lookups must tell apart. Text differs from
// the line edit's own "text" only in case, so a lookup that reached the Qt base class would be
// noticed. Fixed has no WRITE and serves as the read-only case.
class TPropEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Caption MEMBER FCaption)
    Q_PROPERTY(int Hotkey MEMBER FHotkey)
    Q_PROPERTY(bool ReadOnlyFlag MEMBER FFlag)
    Q_PROPERTY(TAlignment Alignment MEMBER FAlignment)
    Q_PROPERTY(TStyles Style READ Style WRITE SetStyle)
    Q_PROPERTY(QObject *DataSource MEMBER FDataSource)
    Q_PROPERTY(double Ratio MEMBER FRatio)
    Q_PROPERTY(QString Fixed READ Fixed)
    Q_PROPERTY(TMethod OnChange MEMBER FOnChange)

public:
    enum TAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TAlignment)
    enum TStyle { fsBold = 1, fsItalic = 2, fsUnderline = 4 };
    Q_DECLARE_FLAGS(TStyles, TStyle)
    Q_FLAG(TStyles)

    QString Text() const { return FText; }
    void SetText(const QString &text) { FText = text; }
    QString Fixed() const { return u"fixed"_s; }
    TStyles Style() const { return FStyle; }
    void SetStyle(TStyles style) { FStyle = style; }

    // Gives the tests something to bind; they compare the bound method but never call it.
    void Changed(QObject *) {}

    // Public, so the tests can check a write without going through the property that is being
    // tested.
    QString FText;
    QString FCaption;
    int FHotkey = 0;
    bool FFlag = false;
    TAlignment FAlignment = taLeftJustify;
    TStyles FStyle;
    QObject *FDataSource = nullptr;
    double FRatio = 0;
    TMethod FOnChange;
};

} // namespace

class tst_LibRTTI : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void strings();
    void ordinals();
    void events();
    void hasPublishedProp();
    void absentGivesEmpty_data();
    void absentGivesEmpty();
};

void tst_LibRTTI::strings()
{
    TPropEdit edit;
    QVERIFY(LibRTTI::SetStrPropValue(&edit, u"Text", u"收入"_s));
    QCOMPARE(edit.FText, u"收入"_s);
    // In lower case this is exactly the name of Qt's own property, yet it has to find Text. An
    // exact lookup in the meta-object would give the line edit's empty text.
    QCOMPARE(LibRTTI::GetStrPropValue(&edit, u"text"), u"收入"_s);
    // Qt's own "text" of the line edit is not published.
    QCOMPARE(edit.text(), QString());
    QVERIFY(LibRTTI::SetStrPropValue(&edit, "CAPTION", u"Caption"_s));
    QCOMPARE(edit.FCaption, u"Caption"_s);
    // Without a WRITE accessor the setter refuses, while reading still works.
    QVERIFY(!LibRTTI::SetStrPropValue(&edit, u"Fixed", u"x"_s));
    QCOMPARE(LibRTTI::GetStrPropValue(&edit, u"Fixed"), u"fixed"_s);
}

void tst_LibRTTI::ordinals()
{
    TPropEdit edit;
    QVERIFY(LibRTTI::SetOrdPropValue(&edit, u"Hotkey", 0x4041));
    QCOMPARE(edit.FHotkey, 0x4041);
    QCOMPARE(LibRTTI::GetOrdPropValue(&edit, u"hotkey"), 0x4041);

    QVERIFY(LibRTTI::SetOrdPropValue(&edit, u"ReadOnlyFlag", 1));
    QVERIFY(edit.FFlag);
    QCOMPARE(LibRTTI::GetOrdPropValue(&edit, u"ReadOnlyFlag"), 1);

    QVERIFY(LibRTTI::SetOrdPropValue(&edit, u"Alignment", TPropEdit::taCenter));
    QCOMPARE(edit.FAlignment, TPropEdit::taCenter);
    // Enumerations read as their number: taCenter is the third value, counted from 0.
    QCOMPARE(LibRTTI::GetOrdPropValue(&edit, u"Alignment"), 2);

    QVERIFY(LibRTTI::SetOrdPropValue(&edit, u"Style", TPropEdit::fsBold | TPropEdit::fsUnderline));
    QCOMPARE(edit.FStyle, TPropEdit::TStyles(TPropEdit::fsBold | TPropEdit::fsUnderline));
    // A set reads as its bits: fsBold 1 plus fsUnderline 4 gives 5.
    QCOMPARE(LibRTTI::GetOrdPropValue(&edit, u"Style"), 5);

    // Object references read as integers, 0 for none, and are not written from integers.
    QCOMPARE(LibRTTI::GetOrdPropValue(&edit, u"DataSource"), 0);
    QObject source;
    edit.FDataSource = &source;
    QCOMPARE(LibRTTI::GetOrdPropValue(&edit, u"DataSource"), qint64(reinterpret_cast<quintptr>(&source)));
    QVERIFY(!LibRTTI::SetOrdPropValue(&edit, u"DataSource", 0));
    QCOMPARE(edit.FDataSource, &source);

    // Not ordinals.
    edit.FRatio = 2.5;
    // A floating-point value is not truncated: 2.5 reads as 0, the answer for a wrong kind, not as
    // 2.
    QCOMPARE(LibRTTI::GetOrdPropValue(&edit, u"Ratio"), 0);
    QVERIFY(!LibRTTI::SetOrdPropValue(&edit, u"Ratio", 3));
    QVERIFY(!LibRTTI::SetOrdPropValue(&edit, u"Text", 3));
    QCOMPARE(edit.FText, QString());
}

void tst_LibRTTI::events()
{
    TPropEdit edit;
    const TMethod handler = TMethod::Bind(&edit, &TPropEdit::Changed);
    QVERIFY(LibRTTI::SetEventProp(&edit, u"onchange", handler));
    QVERIFY(edit.FOnChange == handler);
    QVERIFY(LibRTTI::GetEventProp(&edit, u"OnChange") == handler);
    // An empty method is a valid value: writing it succeeds and clears the event.
    QVERIFY(LibRTTI::SetEventProp(&edit, u"OnChange", TMethod()));
    QVERIFY(edit.FOnChange.IsEmpty());
    // Events only among event properties, and no event into another property.
    QVERIFY(LibRTTI::GetEventProp(&edit, u"Text").IsEmpty());
    QVERIFY(!LibRTTI::SetEventProp(&edit, u"Text", handler));
}

void tst_LibRTTI::hasPublishedProp()
{
    TPropEdit edit;
    // Being published does not depend on kind or on write access, so the read-only Fixed counts
    // too.
    for (const char16_t *name : {u"Text", u"hotkey", u"DataSource", u"Ratio", u"OnChange", u"Fixed"})
        QVERIFY2(LibRTTI::HasPublishedProp(&edit, name), qPrintable(QString::fromUtf16(name)));
    QVERIFY(!LibRTTI::HasPublishedProp(&edit, u"readOnly")); // Qt's own
    QVERIFY(!LibRTTI::HasPublishedProp(&edit, u"Scrollbars"));
}

void tst_LibRTTI::absentGivesEmpty_data()
{
    QTest::addColumn<bool>("nilComponent");
    QTest::addColumn<QString>("name");
    // The name is a valid one here, so the null component alone must cause the refusal.
    QTest::newRow("nil component") << true << u"Text"_s;
    QTest::newRow("empty name") << false << QString();
    QTest::newRow("missing property") << false << u"ImeName"_s;
}

void tst_LibRTTI::absentGivesEmpty()
{
    QFETCH(bool, nilComponent);
    QFETCH(QString, name);
    TPropEdit edit;
    // Values other than the defaults, so that a stray read or write would show up in the checks
    // below.
    edit.FText = u"kept"_s;
    edit.FHotkey = 7;
    QObject *component = nilComponent ? nullptr : &edit;

    QCOMPARE(LibRTTI::GetStrPropValue(component, name), QString());
    QVERIFY(!LibRTTI::SetStrPropValue(component, name, u"x"_s));
    QCOMPARE(LibRTTI::GetOrdPropValue(component, name), 0);
    QVERIFY(!LibRTTI::SetOrdPropValue(component, name, 1));
    QVERIFY(LibRTTI::GetEventProp(component, name).IsEmpty());
    // The handler is bound to the edit even in the null row, so it is never empty and the refusal
    // comes from the component or the name.
    QVERIFY(!LibRTTI::SetEventProp(component, name, TMethod::Bind(&edit, &TPropEdit::Changed)));
    QVERIFY(!LibRTTI::HasPublishedProp(component, name));
    QCOMPARE(edit.FText, u"kept"_s);
    QCOMPARE(edit.FHotkey, 7);
    QVERIFY(edit.FOnChange.IsEmpty());
}

QTEST_MAIN(tst_LibRTTI)
#include "tst_librtti.moc"
