/*
 * Checks that TurConditionStorage writes the component properties named in its item list to a
 * Big5-encoded XML document and puts the stored values back. TWindow supplies the components under
 * a shared owner, with known starting values, so an applied value can be told from an untouched
 * one. The tests move from the exact bytes of a saved file, through a load into a second window,
 * to documents that apply nothing, names that differ in case, bad values and failing saves. TKinds
 * adds the property types that the real controls here do not cover.
 */
#include "conditions/urConditionStorage.h"
#include "controls/urChkBox.h"
#include "controls/urEdit.h"
#include "platform/core/ClassRegistry.h"
#include "platform/os/Big5.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::ReadAll;

QString Fixture(const QString &name)
{
    // With the variable unset, the path is relative to the current directory.
    return QDir(qEnvironmentVariable("MOX_TEST_SOURCE_DIR")).filePath(u"conditions/fixtures/"_s + name);
}

// A component with a property of every kind the storage meets.
class TKinds : public TComponentObject
{
    Q_OBJECT
    Q_PROPERTY(int Number READ Number WRITE SetNumber)
    Q_PROPERTY(double Ratio READ Ratio WRITE SetRatio)
    Q_PROPERTY(TStyles Styles READ Styles WRITE SetStyles)
    Q_PROPERTY(TMode Mode READ Mode WRITE SetMode)
    Q_PROPERTY(QChar Sign READ Sign WRITE SetSign)
    Q_PROPERTY(qint64 Big READ Big WRITE SetBig)
    Q_PROPERTY(QStringList Lines READ Lines WRITE SetLines)

public:
    // The values are separate bits so that styles can be combined: bold with underline is 1 + 4 =
    // 5, the number roundTrip expects in the file.
    enum TStyle { stBold = 1, stItalic = 2, stUnderline = 4 };
    Q_DECLARE_FLAGS(TStyles, TStyle)
    Q_FLAG(TStyles)
    enum TMode { mdNone, mdFast, mdSlow };
    // Q_ENUM puts the value names into the meta-object, so the number 2 can be turned into
    // "mdSlow" and back at run time.
    Q_ENUM(TMode)

    explicit TKinds(TComponent *owner) : TComponentObject(owner) {}

    int Number() const { return m_number; }
    void SetNumber(int v) { m_number = v; }
    double Ratio() const { return m_ratio; }
    void SetRatio(double v) { m_ratio = v; }
    TStyles Styles() const { return m_styles; }
    void SetStyles(TStyles v) { m_styles = v; }
    TMode Mode() const { return m_mode; }
    void SetMode(TMode v) { m_mode = v; }
    QChar Sign() const { return m_sign; }
    void SetSign(QChar v) { m_sign = v; }
    qint64 Big() const { return m_big; }
    void SetBig(qint64 v) { m_big = v; }
    QStringList Lines() const { return m_lines; }
    void SetLines(const QStringList &v) { m_lines = v; }

private:
    int m_number = 0;
    double m_ratio = 0;
    TStyles m_styles;
    TMode m_mode = mdNone;
    // Starts as a character other than the '-' that roundTrip stores, so a load that skipped this
    // property would show.
    QChar m_sign = u'/';
    // Must start at 0: roundTrip reads it from a fresh object to prove that nothing was loaded
    // into it.
    qint64 m_big = 0;
    QStringList m_lines;
};

// An options window as far as the storage sees it.
struct TWindow
{
    // The name given to each component is what an item refers to before its dot, so
    // "edDate01.Text" works only after SetName. The texts 20060101 and W01 are the values that
    // tests compare with when nothing should have been applied.
    TWindow()
    {
        edDate01 = new TurDateEdit(&owner, nullptr);
        edDate01->SetName(u"edDate01"_s);
        edDate01->SetDateType(urEdit::dtsAD);
        edDate01->SetText(u"20060101"_s);
        edStoreId01 = new TurButtonEdit(&owner, nullptr);
        edStoreId01->SetName(u"edStoreId01"_s);
        edStoreId01->SetText(u"W01"_s);
        chkDesign = new TurCheckBox(&owner, nullptr);
        chkDesign->SetName(u"chkDesign"_s);
        kinds = new TKinds(&owner);
        kinds->SetName(u"Kinds"_s);
        storage = new TurConditionStorage(&owner);
        storage->SetName(u"CondStore"_s);
    }

    // Each component is built with the address of this object. The storage is given no pointer to
    // the others, so it has to reach them by name.
    TComponentObject owner{nullptr};
    TurDateEdit *edDate01;
    TurButtonEdit *edStoreId01;
    TurCheckBox *chkDesign;
    TKinds *kinds;
    TurConditionStorage *storage;
};

} // namespace

class tst_urConditionStorage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Compares whole files byte for byte, so the order of elements and attributes, the escaping
    // and the final line break are all fixed by this test.
    void writesTheOneLineBig5Document()
    {
        TWindow w;
        // Only four of these items produce an element. A missing component, an item without a dot
        // or with nothing before it, a string list, a 64-bit number and an unknown property are
        // passed over without an exception.
        w.storage->SetItems({u"edDate01.Text"_s, u"chkDesign.checked"_s, u"edStoreId01.Text"_s,
                             u"edStoreId01.Enabled"_s, u"edMissing.Text"_s, u"no dot here"_s, u".Text"_s,
                             u"mmoNote.Lines.Strings"_s, u"Kinds.Lines"_s, u"Kinds.Big"_s, u"Kinds.Nothing"_s});
        // Of the four characters after the first, <, " and & must be escaped, while > is expected
        // unchanged.
        w.edStoreId01->SetText(u"倉<\"&>"_s);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"Toptkqdrp11.xml"_s);
        w.storage->SaveConditionFile(file);
        // Elements follow the order of the items, one for each property, so edStoreId01 appears
        // twice. The property name is spelled as in the item, hence the lower-case "checked".
        const QString expected = u"<MOX Version=\"1.00\"><Condition>"
                                 u"<edDate01 Property=\"Text\" Value=\"20060101\"/>"
                                 u"<chkDesign Property=\"checked\" Value=\"False\"/>"
                                 u"<edStoreId01 Property=\"Text\" Value=\"倉&lt;&quot;&amp;>\"/>"
                                 u"<edStoreId01 Property=\"Enabled\" Value=\"True\"/>"
                                 u"</Condition></MOX>\r\n"_s;
        QCOMPARE(ReadAll(file), Big5::encode(expected));
    }

    void roundTrip()
    {
        TWindow w;
        // The blanks around both halves of the checkbox item must not matter, as its value has to
        // arrive in the second window.
        w.storage->SetItems({u"edDate01.Text"_s, u" chkDesign . checked "_s, u"edStoreId01.Text"_s,
                             u"edStoreId01.Enabled"_s, u"Kinds.Number"_s, u"Kinds.Ratio"_s, u"Kinds.Styles"_s,
                             u"Kinds.Mode"_s, u"Kinds.Sign"_s, u"Kinds.Big"_s, u"edMissing.Text"_s});
        w.chkDesign->SetChecked(true);
        // The line break has to survive too, although XML turns a raw one inside an attribute
        // value into a space.
        w.edStoreId01->SetText(u"這 是 "_s + QChar(0x8FD9) + u"\n二"_s); // a character Big5 lacks
        w.edStoreId01->setEnabled(false);
        w.kinds->SetNumber(-42);
        w.kinds->SetRatio(0.1 + 0.2);
        w.kinds->SetStyles(TKinds::TStyles(TKinds::stBold) | TKinds::stUnderline);
        w.kinds->SetMode(TKinds::mdSlow);
        w.kinds->SetSign(u'-');
        // Too large for 32 bits. The item is listed, yet the file must not contain it.
        w.kinds->SetBig(1234567890123);
        QTemporaryDir dir;
        const QString file = dir.filePath(u"c.xml"_s);
        w.storage->SaveConditionFile(file);
        const QString xml = Big5::decode(ReadAll(file));
        // The three kinds are written differently: flags as their combined number, 1 + 4 = 5, an
        // enumeration by name, and a character by its code, 45 for '-'.
        QVERIFY(xml.contains(u"<Kinds Property=\"Styles\" Value=\"5\"/>"_s));
        QVERIFY(xml.contains(u"<Kinds Property=\"Mode\" Value=\"mdSlow\"/>"_s));
        QVERIFY(xml.contains(u"<Kinds Property=\"Sign\" Value=\"45\"/>"_s));
        QVERIFY(xml.contains(u"&#x8FD9;"_s));
        QVERIFY(!xml.contains(u"Big"_s));

        // This window starts with W01, an unchecked box and an enabled edit, so those results can
        // only come from the file. The date is the same in both windows from the start.
        TWindow fresh;
        // The list still holds edMissing.Text and Kinds.Big, so loading must also tolerate items
        // that have no element.
        fresh.storage->SetItems(w.storage->Items());
        fresh.storage->LoadConditionFile(file);
        QCOMPARE(fresh.edDate01->Text(), u"20060101"_s);
        QVERIFY(fresh.chkDesign->Checked());
        QCOMPARE(fresh.edStoreId01->Text(), w.edStoreId01->Text());
        QVERIFY(!fresh.edStoreId01->Enabled());
        QCOMPARE(fresh.kinds->Number(), -42);
        // QCOMPARE allows doubles a relative difference of about 1 in 10^12, so the stored text
        // need not keep the last digit.
        QCOMPARE(fresh.kinds->Ratio(), 0.1 + 0.2);
        QCOMPARE(fresh.kinds->Styles(), TKinds::TStyles(TKinds::stBold) | TKinds::stUnderline);
        QCOMPARE(fresh.kinds->Mode(), TKinds::mdSlow);
        QCOMPARE(fresh.kinds->Sign(), QChar(u'-'));
        QCOMPARE(fresh.kinds->Big(), qint64(0));
        // Loading recorded the texts as the edits' reference texts.
        QVERIFY(!fresh.edStoreId01->IsChanged());
    }

    void filesThatApplyNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("missing file") << u"does-not-exist.xml"_s;
        QTest::newRow("malformed") << u"broken.xml"_s;
        QTest::newRow("version 1.0") << u"version10.xml"_s;
        QTest::newRow("root not MOX") << u"wrongroot.xml"_s;
        QTest::newRow("no Condition") << u"nocondition.xml"_s;
        QTest::newRow("binary junk") << u"binary.xml"_s;
    }
    // An exception would end the test as a failure, so for each row the load has to return quietly
    // and leave the three starting values in place.
    void filesThatApplyNothing()
    {
        QFETCH(QString, file);
        TWindow w;
        w.storage->SetItems({u"edDate01.Text"_s, u"chkDesign.checked"_s, u"edStoreId01.Text"_s});
        w.storage->LoadConditionFile(Fixture(file));
        QCOMPARE(w.edDate01->Text(), u"20060101"_s);
        QVERIFY(!w.chkDesign->Checked());
        QCOMPARE(w.edStoreId01->Text(), u"W01"_s);
    }

    // Uses the same items and folder as filesThatApplyNothing, but here all three values must
    // change.
    void goodFixtureApplies()
    {
        TWindow w;
        w.storage->SetItems({u"edDate01.Text"_s, u"chkDesign.checked"_s, u"edStoreId01.Text"_s});
        w.storage->LoadConditionFile(Fixture(u"good.xml"_s));
        QCOMPARE(w.edDate01->Text(), u"20070315"_s);
        QVERIFY(w.chkDesign->Checked());
        QCOMPARE(w.edStoreId01->Text(), u"W02"_s);
    }

    // The item says "Checked" where the fixture is matched by "checked" in goodFixtureApplies, so
    // the box stays unchecked. The store text still becomes W02, which shows that the file itself
    // was read.
    void elementsAreFoundByTheNameAsWritten()
    {
        TWindow w;
        // The property is found whatever its case, the stored element only by the exact name.
        w.storage->SetItems({u"chkDesign.Checked"_s, u"edStoreId01.Text"_s});
        w.storage->LoadConditionFile(Fixture(u"good.xml"_s));
        QVERIFY(!w.chkDesign->Checked());
        QCOMPARE(w.edStoreId01->Text(), u"W02"_s);
        // Looking up an item ignores case, unlike looking up a stored element; an item not in the
        // list gives -1.
        QCOMPARE(w.storage->IndexOfItem(u"CHKDESIGN.CHECKED"_s), 0);
        QCOMPARE(w.storage->IndexOfItem(u"cboDesign.text"_s), -1);
    }

    void badValues()
    {
        TWindow w;
        // Position matters: Text comes before Number and Date after it, both here and in the
        // document. The exception at "12x" therefore leaves W09 applied and the date at 20060101.
        w.storage->SetItems(
            {u"edStoreId01.Text"_s, u"Kinds.Mode"_s, u"chkDesign.checked"_s, u"Kinds.Number"_s, u"edDate01.Text"_s});
        const QString xml = u"<MOX Version=\"1.00\"><Condition>"
                            u"<edStoreId01 Property=\"Text\" Value=\"W09\"/>"
                            u"<Kinds Property=\"Mode\" Value=\"mdUnknown\"/>"
                            u"<chkDesign Property=\"checked\" Value=\"Yes\"/>"
                            u"<chkDesign Property=\"checked\" Value=\"True\"/>"
                            u"<Kinds Property=\"Number\" Value=\"12x\"/>"
                            u"<edDate01 Property=\"Text\" Value=\"20070101\"/>"
                            u"</Condition></MOX>"_s;
        // An unknown enumeration name is skipped; a number that is none raises,
        // and what was applied before stays.
        QVERIFY_THROWS_EXCEPTION(EConvertError, w.storage->ApplyXml(xml));
        QCOMPARE(w.edStoreId01->Text(), u"W09"_s);
        QCOMPARE(w.kinds->Mode(), TKinds::mdNone);
        QVERIFY(!w.chkDesign->Checked()); // the first element of that name decides
        // "12x" is refused as a whole; its leading 12 is not assigned.
        QCOMPARE(w.kinds->Number(), 0);
        QCOMPARE(w.edDate01->Text(), u"20060101"_s);
    }

    void saveFailureRaisesAndKeepsTheOldFile()
    {
        TWindow w;
        w.storage->SetItems({u"edDate01.Text"_s});
        QTemporaryDir dir;
        // The parent folders do not exist, and saving reports that instead of creating them.
        QVERIFY_THROWS_EXCEPTION(EFCreateError, w.storage->SaveConditionFile(dir.filePath(u"no/such/dir/c.xml"_s)));
        // A folder in place of the file: it cannot be replaced and stays.
        const QString blocked = dir.filePath(u"blocked.xml"_s);
        // mkpath creates a directory with the name the file would have.
        QVERIFY(QDir().mkpath(blocked));
        QVERIFY_THROWS_EXCEPTION(EFCreateError, w.storage->SaveConditionFile(blocked));
        QVERIFY(QFileInfo(blocked).isDir());
    }

    void registeredByName()
    {
        // Has to come before CreateComponent, which finds the class by its name.
        urConditionStorage::RegisterClasses();
        TComponentObject owner(nullptr);
        TComponent *created = ClassRegistry::CreateComponent(u"TurConditionStorage", &owner);
        // The cast gives null both for a missing component and for one of another class, so this
        // covers both.
        QVERIFY(dynamic_cast<TurConditionStorage *>(created));
    }
};

// The .moc file is included after the classes because Q_OBJECT is used inside this .cpp, where the
// generated code needs their full definitions.
QTEST_MAIN(tst_urConditionStorage)
#include "tst_urConditionStorage.moc"
