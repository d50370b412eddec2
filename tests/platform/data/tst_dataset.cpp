/*
 * Exercises a data set over records in memory: moving, editing, events, searching, sorting,
 * filtering and the fields that read the current record. Most tests start from the same four
 * records, made afresh by one helper and left standing on the first, so that expected record
 * numbers can be read off that table. Events are caught by bound methods or lambdas that log or
 * reject. The last test runs a list of small scenarios through one function that reads fields by
 * type, to show that those reads follow the record even when the cursor or its store is changed
 * from below.
 */
#include "platform/core/TypInfo.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/RecordSet.h"
#include "platform/data/RecordView.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The order matters: one test expects the event properties to be listed in just this order. The
// names also serve to set and read handlers by name.
const QStringList EventNames = {u"AfterScroll"_s, u"AfterEdit"_s,   u"AfterInsert"_s,  u"AfterOpen"_s,
                                u"AfterPost"_s,   u"AfterDelete"_s, u"BeforeEdit"_s,   u"BeforeInsert"_s,
                                u"BeforeOpen"_s,  u"BeforePost"_s,  u"BeforeDelete"_s, u"OnCalcFields"_s,
                                u"OnNewRecord"_s};

// A form holding handlers, as the system's windows do.
class TForm : public QObject
{
    Q_OBJECT
public:
    QStringList Log;
    // Does nothing; it only gives the tests a method to bind and compare.
    void Handler(TDataSet *) {}
    // Expects fields named Double and Qty, so it can serve only a data set that has both.
    // FieldByName throws when one is missing.
    void Calc(TDataSet *ds) { ds->FieldByName(u"Double"_s)->SetAsInteger(ds->FieldByName(u"Qty"_s)->AsInteger() * 2); }
    // A validation handler rejects a value by throwing; returning normally accepts it.
    void Validate(TField *f)
    {
        if (f->AsInteger() < 0)
            throw EDatabaseError(u"negative"_s);
    }
};

// Name, Qty, Day, Price: the records of most tests.
std::unique_ptr<TADODataSet> MakeDataSet(TForm *owner = nullptr)
{
    auto ds = std::make_unique<TADODataSet>(nullptr);
    Q_UNUSED(owner);
    ds->FieldDefs().Add(u"Name"_s, ftString, 10);
    ds->FieldDefs().Add(u"Qty"_s, ftInteger);
    ds->FieldDefs().Add(u"Day"_s, ftDate);
    // Filled in member by member because the decimal column needs a precision and a scale besides
    // name and type. The scale of 2 is what the field later reports as its size.
    TFieldDef price;
    price.Name = u"Price"_s;
    price.DataType = ftBCD;
    price.Precision = 18;
    price.Scale = 2;
    ds->FieldDefs().Add(price);
    // Creates the columns and leaves the data set open, so records can be appended at once.
    ds->CreateDataSet();
    // The values are picked for the tests: "Apple" and "apricot" differ in the case of their first
    // letter, Banana has no day and no price, and "O'Brien" holds an apostrophe, which matters in
    // filter text. Qty is out of order, so sorting by it moves records.
    const QList<QVariantList> rows = {{u"Apple"_s, 3, QDate(2006, 1, 1), u"10.50"_s},
                                      {u"apricot"_s, 5, QDate(2006, 1, 2), u"2"_s},
                                      {u"Banana"_s, 1, QVariant(), QVariant()},
                                      {u"O'Brien"_s, 7, QDate(2006, 1, 3), u"0.01"_s}};
    for (const QVariantList &row : rows) {
        // Each record is appended, filled and posted by itself. An invalid QVariant leaves its
        // field null.
        ds->Append();
        for (int i = 0; i < row.size(); ++i)
            ds->Fields(i)->SetAsVariant(row[i]);
        ds->Post();
    }
    // The cursor is on the last record after the final Post; the tests count on starting at Apple.
    ds->First();
    return ds;
}

// The typed reads of the fixture's Name and Price, as one text.
QString TypedReads(const TDataSet &ds)
{
    // Reads through a const data set, so this cannot change the state it reports on. A result such
    // as "Banana 0(null)" holds the name, the price as a number and a mark for each null.
    const TField *name = ds.FieldByName(u"Name"_s);
    const TField *price = ds.FieldByName(u"Price"_s);
    const QString text = name->AsString();
    // Compares once with the right text and once with a character added, so a comparison that says
    // yes to everything, or matches only a beginning, is caught too.
    if (!name->AsStringEquals(text) || name->AsStringEquals(QString(text + u'~')))
        return u"AsStringEquals disagrees with AsString"_s;
    // The mark is needed because a null price reads as 0 and a null name as empty text, which real
    // values could also give. The number is written in its short form: 10.50 gives "10.5".
    return u"%1%2 %3%4"_s.arg(name->AsString(), name->IsNull() ? u"(null)"_s : QString())
        .arg(price->AsFloat())
        .arg(price->IsNull() ? u"(null)"_s : QString());
}

} // namespace

// The tests share no data set, so the order in which they run does not matter.
class TstDataSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void navigation();
    void emptyDataSet();
    void eventPropertiesInOrderByName();
    void eventsFireAroundOperations();
    void disableControlsNests();
    void editing();
    void postChecksRequiredAndReadOnly();
    void validateRejectsAndKeepsValue();
    void fieldValues();
    void textEvents();
    void locate_data();
    void locate();
    void lookupDoesNotMove();
    void calculatedFields();
    void bookmarksSurviveSorting();
    void filtered();
    void defaultAndPersistentFields();
    void typedReadsFollowTheRecordRead();
};

// Walks over both ends of the four records. Bof and Eof tell of reaching an end, while the record
// number stays within 1 to 4.
void TstDataSet::navigation()
{
    auto ds = MakeDataSet();
    QCOMPARE(ds->RecordCount(), 4);
    QCOMPARE(ds->RecNo(), 1);
    QVERIFY(ds->Bof());
    QVERIFY(!ds->Eof());
    ds->Next();
    QCOMPARE(ds->RecNo(), 2);
    QVERIFY(!ds->Bof());
    ds->Last();
    QVERIFY(ds->Eof());
    QCOMPARE(ds->RecNo(), 4);
    // Moving on from the last record changes nothing: the data set stays on record 4 and does not
    // step behind it. That is why Prior then gives 3 and not 4.
    ds->Next();
    QCOMPARE(ds->RecNo(), 4);
    QVERIFY(ds->Eof());
    ds->Prior();
    QCOMPARE(ds->RecNo(), 3);
    QVERIFY(!ds->Eof());
    // MoveBy returns the distance really covered, not the one asked for: from record 3 only two
    // steps back are possible, so -10 gives -2.
    QCOMPARE(ds->MoveBy(-10), -2);
    QVERIFY(ds->Bof());
    QCOMPARE(ds->RecNo(), 1);
    QCOMPARE(ds->MoveBy(2), 2);
    // The column is called Name; fields are found without regard to case.
    QCOMPARE(ds->FieldByName(u"name"_s)->AsString(), u"Banana"_s);
    ds->SetRecNo(4);
    QCOMPARE(ds->Fields(0)->AsString(), u"O'Brien"_s);
    // The usual loop visits every record once.
    QStringList names;
    // Eof becomes true only when Next fails to move, so the last record is still handled. Were it
    // set on reaching record 4, O'Brien would be missing from the list.
    for (ds->First(); !ds->Eof(); ds->Next())
        names << ds->Fields(0)->AsString();
    QCOMPARE(names, (QStringList{u"Apple"_s, u"apricot"_s, u"Banana"_s, u"O'Brien"_s}));
}

// With no record to stand on, moving and reading are harmless, Delete throws and a search simply
// finds nothing.
void TstDataSet::emptyDataSet()
{
    TADODataSet ds(nullptr);
    ds.FieldDefs().Add(u"A"_s, ftString, 5);
    ds.CreateDataSet();
    QVERIFY(ds.IsEmpty());
    QVERIFY(ds.Bof() && ds.Eof());
    // Record numbers start at 1, so 0 can stand for "no record".
    QCOMPARE(ds.RecNo(), 0);
    QVERIFY(ds.Fields(0)->IsNull());
    ds.Next();
    QVERIFY(ds.Eof());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Delete());
    QVERIFY(!ds.Locate(u"A"_s, u"x"_s, {}));
    // Edit on an empty data set appends.
    ds.Edit();
    QCOMPARE(ds.State(), dsInsert);
    // The record begun by Edit was never posted, so cancelling leaves the data set empty again.
    ds.Cancel();
    QVERIFY(ds.IsEmpty());
    ds.Close();
    // An empty data set accepts moves, a closed one does not. Closing also removed the fields made
    // from the columns, hence the count of 0.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.First());
    QCOMPARE(ds.FieldCount(), 0);
}

// Handlers are reached here through property names and not through the typed setters, so both the
// listing and the conversion to and from QVariant are covered.
void TstDataSet::eventPropertiesInOrderByName()
{
    TADODataSet ds(nullptr);
    QStringList published;
    for (const QMetaProperty &p : TypInfo::GetPropList(&ds)) {
        if (TypInfo::PropKind(p) == TypInfo::TPropKind::Event)
            published << QString::fromLatin1(p.name());
    }
    // Only the first thirteen are compared; further events may follow them in the list.
    QCOMPARE(published.mid(0, 13), EventNames);

    // Suspended and restored by name, as the dataset utilities do.
    TForm form;
    const TMethod handler = TMethod::Bind(&form, &TForm::Handler);
    for (const QString &name : EventNames)
        QVERIFY(TypInfo::SetPropValue(&ds, name, QVariant::fromValue(handler)));
    // Each handler is read before its property is overwritten with an empty method, and kept at
    // the same index as its name, so the restoring loop can match the two.
    QList<TMethod> saved;
    for (const QString &name : EventNames) {
        saved << TypInfo::GetPropValue(&ds, name).value<TMethod>();
        QVERIFY(TypInfo::SetPropValue(&ds, name, QVariant::fromValue(TMethod())));
    }
    QVERIFY(ds.AfterScroll().IsEmpty() && ds.OnNewRecord().IsEmpty());
    for (int i = 0; i < EventNames.size(); ++i)
        QVERIFY(TypInfo::SetPropValue(&ds, EventNames[i], QVariant::fromValue(saved[i])));
    QCOMPARE(ds.AfterScroll(), handler);
    QCOMPARE(ds.OnNewRecord(), handler);
    QCOMPARE(ds.BeforeDelete(), handler);
}

// Logs the name of every event as it fires and compares the whole log after each operation, so an
// event that is missing, extra or out of order fails the test.
void TstDataSet::eventsFireAroundOperations()
{
    TForm form;
    auto ds = MakeDataSet();
    // Closed first, since the helper returns an open data set and the events of opening are to be
    // logged too.
    ds->Close();
    QStringList log;
    for (const QString &name : EventNames + QStringList{u"BeforeScroll"_s, u"BeforeClose"_s, u"AfterClose"_s}) {
        // The name is captured by value because the list being looped over is a temporary, gone by
        // the time the handlers run. The log is captured by reference so that they all add to the
        // same list.
        const TMethod m =
            TMethod::FromCallable<TDataSetNotifyEvent>(&form, &form, [&log, name](TDataSet *) { log << name; });
        // Each event its own code identity.
        QVERIFY(TypInfo::SetPropValue(ds.get(), name, QVariant::fromValue(m)));
    }
    ds->Open();
    // Opening places the cursor on a record, so AfterScroll fires, but there was no record to
    // leave and so no BeforeScroll.
    QCOMPARE(log, (QStringList{u"BeforeOpen"_s, u"AfterOpen"_s, u"AfterScroll"_s}));
    log.clear();
    ds->Next();
    QCOMPARE(log, (QStringList{u"BeforeScroll"_s, u"AfterScroll"_s}));
    log.clear();
    ds->Edit();
    ds->Fields(1)->SetAsInteger(9);
    ds->Post();
    // Editing and posting in place does not move, so no scroll events appear. OnCalcFields has a
    // handler as well, yet stays out of the logs: these fields include no calculated one.
    QCOMPARE(log, (QStringList{u"BeforeEdit"_s, u"AfterEdit"_s, u"BeforePost"_s, u"AfterPost"_s}));
    log.clear();
    ds->Insert();
    // OnNewRecord comes before AfterInsert, so defaults set by the first are in place when the
    // second runs.
    QCOMPARE(log,
             (QStringList{u"BeforeInsert"_s, u"BeforeScroll"_s, u"OnNewRecord"_s, u"AfterInsert"_s, u"AfterScroll"_s}));
    ds->Cancel();
    // The log is cleared after the Cancel, so whatever that fired is not counted with the Delete.
    log.clear();
    ds->Delete();
    QCOMPARE(log, (QStringList{u"BeforeDelete"_s, u"BeforeScroll"_s, u"AfterDelete"_s, u"AfterScroll"_s}));
    log.clear();
    ds->Close();
    QCOMPARE(log, (QStringList{u"BeforeClose"_s, u"AfterClose"_s}));
}

// Watches a data source with signal spies to see what linked controls would be told. Calls to
// DisableControls are counted, so two of them need two calls to EnableControls.
void TstDataSet::disableControlsNests()
{
    auto ds = MakeDataSet();
    TDataSource source(nullptr);
    source.SetDataSet(ds.get());
    QSignalSpy changed(&source, &TDataSource::DataSetChanged);
    QSignalSpy scrolled(&source, &TDataSource::DataSetScrolled);
    QSignalSpy data(&source, &TDataSource::DataChanged);
    QSignalSpy state(&source, &TDataSource::StateChanged);
    ds->Next();
    QCOMPARE(scrolled.count(), 1);
    // The argument is the distance moved, here 1. takeFirst also empties the spy, which the sum of
    // zero further down relies on.
    QCOMPARE(scrolled.takeFirst().at(0).toInt(), 1);
    data.clear();

    ds->DisableControls();
    ds->DisableControls();
    QVERIFY(ds->ControlsDisabled());
    ds->Next();
    ds->Edit();
    ds->Fields(0)->SetAsString(u"X"_s);
    ds->Post();
    ds->EnableControls();
    // One of the two disables is still open, so nothing may be signalled yet, though a move, an
    // edit and a post have taken place.
    QVERIFY(ds->ControlsDisabled());
    QCOMPARE(changed.count() + scrolled.count() + data.count() + state.count(), 0);
    ds->EnableControls();
    QVERIFY(!ds->ControlsDisabled());
    // The final enable sums it all up in one DataSetChanged and one StateChanged. The scroll is
    // not repeated, since a full refresh covers it.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(state.count(), 1);
    QCOMPARE(scrolled.count(), 0);

    // A field change names the field; a disabled source forwards nothing.
    ds->Edit();
    // Cleared after Edit so that only the assignment below is counted.
    data.clear();
    ds->Fields(1)->SetAsInteger(4);
    QCOMPARE(data.count(), 1);
    QCOMPARE(data.at(0).at(0).value<TField *>(), ds->Fields(1));
    ds->Post();
    source.SetEnabled(false);
    data.clear();
    ds->Next();
    QCOMPARE(data.count(), 0);
    // A disabled source reports the inactive state although its data set is open.
    QCOMPARE(source.State(), dsInactive);
}

// The field pointer taken at the start stays good throughout: it reads whatever record is current,
// so it shows where each step has left the cursor.
void TstDataSet::editing()
{
    auto ds = MakeDataSet();
    TField *name = ds->FieldByName(u"Name"_s);
    ds->Next(); // apricot
    // Insert places the new record before the current one. apricot was number 2, so Avocado takes
    // that number and apricot becomes 3.
    ds->Insert();
    QCOMPARE(ds->State(), dsInsert);
    QVERIFY(name->IsNull());
    name->SetAsString(u"Avocado"_s);
    QVERIFY(ds->Modified());
    ds->Post();
    QCOMPARE(ds->State(), dsBrowse);
    QCOMPARE(ds->RecNo(), 2);
    QCOMPARE(name->AsString(), u"Avocado"_s);
    ds->Next();
    QCOMPARE(name->AsString(), u"apricot"_s);

    ds->Append();
    name->SetAsString(u"Zucchini"_s);
    ds->Post();
    // Four records, plus Avocado and Zucchini; Append puts the new one last wherever the cursor
    // was.
    QCOMPARE(ds->RecordCount(), 6);
    QCOMPARE(ds->RecNo(), 6);

    ds->First();
    ds->Edit();
    name->SetAsString(u"Changed"_s);
    ds->Cancel();
    QCOMPARE(name->AsString(), u"Apple"_s);
    QVERIFY(!ds->Modified());

    // Leaving an edit by moving posts it.
    ds->Edit();
    name->SetAsString(u"Posted"_s);
    // Next has to post the edit before it moves, and Prior comes back to the same record to see
    // that the value stayed.
    ds->Next();
    ds->Prior();
    QCOMPARE(name->AsString(), u"Posted"_s);

    ds->Last();
    // Removes Zucchini. No record follows it, so the cursor falls back to the new last one,
    // O'Brien at 5.
    ds->Delete();
    QCOMPARE(ds->RecordCount(), 5);
    QCOMPARE(ds->RecNo(), 5);
    QCOMPARE(name->AsString(), u"O'Brien"_s);
    ds->First();
    // After a delete with records behind it, the next one moves into the freed place: the first
    // record is now Avocado.
    ds->Delete();
    QCOMPARE(name->AsString(), u"Avocado"_s);

    // Writing outside edit state is refused.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, name->SetAsString(u"x"_s));
    ds->Edit();
    // "1x" is not a number, so the conversion fails, which is another exception than the one for a
    // wrong state. The data set is still editing and must be cancelled.
    QVERIFY_THROWS_EXCEPTION(EConvertError, ds->FieldByName(u"Qty"_s)->SetAsString(u"1x"_s));
    ds->Cancel();
}

// The three guards act at different moments: a required field is checked on Post, a read-only
// field on assignment, and a read-only data set already on Edit.
void TstDataSet::postChecksRequiredAndReadOnly()
{
    auto ds = MakeDataSet();
    TField *qty = ds->FieldByName(u"Qty"_s);
    qty->SetRequired(true);
    ds->Append();
    ds->Fields(0)->SetAsString(u"NoQty"_s);
    // A refused Post leaves the record in insert state, so it can still be completed. Here Cancel
    // drops it, and the count is back to 4.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Post());
    QCOMPARE(ds->State(), dsInsert);
    ds->Cancel();
    QCOMPARE(ds->RecordCount(), 4);

    qty->SetReadOnly(true);
    ds->Edit();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, qty->SetAsInteger(1));
    ds->Cancel();
    ds->SetLockType(TADODataSet::ltReadOnly);
    QVERIFY(!ds->CanModify());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Edit());
}

// Two rules apply to Qty: the handler refuses negative numbers, the maximum refuses those above
// 100. -1 and 101 each break one of them, and 100 shows that the limit itself is allowed.
void TstDataSet::validateRejectsAndKeepsValue()
{
    TForm form;
    auto ds = MakeDataSet();
    TField *qty = ds->FieldByName(u"Qty"_s);
    qty->SetOnValidate(TMethod::Bind(&form, &TForm::Validate));
    int changes = 0;
    qty->SetOnChange(TMethod::FromCallable<TFieldNotifyEvent>(&form, &changes, [&changes](TField *) { ++changes; }));
    qty->SetMaxValue(100);
    ds->Edit();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, qty->SetAsInteger(-1));
    // A refused value never reaches the record, so Apple still has its 3.
    QCOMPARE(qty->AsInteger(), 3);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, qty->SetAsInteger(101));
    // OnChange runs only after a value has been accepted; neither refused value may count.
    QCOMPARE(changes, 0);
    qty->SetAsInteger(100);
    QCOMPARE(changes, 1);
    ds->Post();
    QCOMPARE(qty->AsInteger(), 100);
}

// Takes one field of each kind in the fixture and reads it in several types, first from Apple,
// then from Banana, whose day and price are null.
void TstDataSet::fieldValues()
{
    auto ds = MakeDataSet();
    TField *name = ds->Fields(0);
    TField *qty = ds->Fields(1);
    TField *day = ds->Fields(2);
    TField *price = ds->Fields(3);
    QCOMPARE(name->DataType(), ftString);
    QCOMPARE(name->Size(), 10);
    QCOMPARE(price->Size(), 2);
    QCOMPARE(name->Index(), 0);
    // FieldNo counts from 1 where Index counts from 0, so the fourth field has number 4.
    QCOMPARE(price->FieldNo(), 4);
    QCOMPARE(qty->AsString(), u"3"_s);
    QCOMPARE(qty->AsFloat(), 3.0);
    QCOMPARE(qty->AsVariant().typeId(), QMetaType::Int);
    // Entered as "10.50", the price reads without its trailing zero. Two decimals appear only
    // through a display format.
    QCOMPARE(price->AsString(), u"10.5"_s);
    QCOMPARE(price->AsBCD().ToString(), u"10.5"_s);
    QCOMPARE(price->AsCurrency(), 10.5);
    // As a variant the decimal comes out as a double, unlike AsBCD, which keeps the decimal type.
    QCOMPARE(price->AsVariant().typeId(), QMetaType::Double);
    QCOMPARE(day->AsString(), u"2006-01-01"_s);
    QCOMPARE(day->AsDateTime(), QDateTime(QDate(2006, 1, 1), QTime(0, 0)));
    // Values that are not stored text compare as AsString reads them.
    QVERIFY(qty->AsStringEquals(u"3"));
    // The comparison is one of text, not of numbers: 3 reads as "3", which is not "3.0".
    QVERIFY(!qty->AsStringEquals(u"3.0"));
    QVERIFY(day->AsStringEquals(u"2006-01-01"));
    QVERIFY_THROWS_EXCEPTION(EConvertError, name->AsInteger());
    QCOMPARE(ds->FieldValues(u"Name;Qty"_s), QVariant(QVariantList{u"Apple"_s, 3}));

    price->SetDisplayFormat(u"#,##0.00"_s);
    // The part in quotes is taken literally, so "(ddd)" appears as it stands and is not turned
    // into a weekday. The slashes come out as hyphens.
    day->SetDisplayFormat(u"yyyy/mm/dd '(ddd)'"_s);
    QCOMPARE(price->DisplayText(), u"10.50"_s);
    QCOMPARE(day->DisplayText(), u"2006-01-01 (ddd)"_s);
    // The display format acts on DisplayText alone; Text, the form used for editing, stays "10.5".
    QCOMPARE(price->Text(), u"10.5"_s);

    ds->SetRecNo(3);
    QVERIFY(day->IsNull());
    QCOMPARE(day->AsString(), QString());
    // A null gives each type its own empty result: empty text, 0.0 or an invalid date. Only IsNull
    // can tell a null price from a price of zero.
    QCOMPARE(price->AsFloat(), 0.0);
    QVERIFY(!day->AsDateTime().isValid());
    QCOMPARE(price->DisplayText(), QString());
    // Empty text clears a field that is not text.
    ds->Edit();
    qty->SetAsString(QString());
    QVERIFY(qty->IsNull());
    // For a text field empty text is a value, even when passed as a null QString, so Name is empty
    // here but not null.
    name->SetAsString(QString());
    QVERIFY(!name->IsNull());
    ds->Cancel();
    // FieldByName throws for an unknown name, so its result can be used unchecked.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->FieldByName(u"Missing"_s));
    QCOMPARE(ds->FindField(u"QTY"_s), qty);
}

// With both handlers set, they alone decide how the day turns into text and back.
void TstDataSet::textEvents()
{
    TForm form;
    auto ds = MakeDataSet();
    TField *day = ds->FieldByName(u"Day"_s);
    day->SetOnGetText(
        TMethod::FromCallable<TFieldGetTextEvent>(&form, &form, [](TField *f, QString &text, bool display) {
            // The flag is true for DisplayText and false for Text, seen as "D:" and "E:". The
            // result goes back through the reference to text, and the null test comes first
            // because a null day has no valid date to format.
            text = f->IsNull() ? QString() : (display ? u"D:"_s : u"E:"_s) + f->AsDateTime().toString(u"yyyyMMdd"_s);
        }));
    day->SetOnSetText(TMethod::FromCallable<TFieldSetTextEvent>(&form, &form, [](TField *f, const QString &text) {
        // Assigns by type and not through SetText, which would call this handler again.
        f->SetAsDateTime(QDateTime(QDate::fromString(text, u"yyyyMMdd"_s), QTime(0, 0)));
    }));
    QCOMPARE(day->DisplayText(), u"D:20060101"_s);
    QCOMPARE(day->Text(), u"E:20060101"_s);
    ds->Edit();
    day->SetText(u"20230503"_s);
    ds->Post();
    QCOMPARE(day->AsString(), u"2023-05-03"_s);
}

// A recNo of 0 means that nothing is found. The options are passed as a plain int because a table
// column needs a type known to the meta-object system.
void TstDataSet::locate_data()
{
    QTest::addColumn<QString>("fields");
    QTest::addColumn<QVariant>("values");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("recNo");
    QTest::newRow("exact") << u"Name"_s << QVariant(u"Banana"_s) << 0 << 3;
    QTest::newRow("case differs") << u"Name"_s << QVariant(u"banana"_s) << 0 << 0;
    QTest::newRow("case-insensitive") << u"Name"_s << QVariant(u"banana"_s) << int(loCaseInsensitive) << 3;
    // "ap" matches the beginning of apricot but not of Apple, whose first letter is a capital.
    // With the case ignored, as in the next row, Apple matches too and comes first.
    QTest::newRow("partial") << u"Name"_s << QVariant(u"ap"_s) << int(loPartialKey) << 2;
    QTest::newRow("partial, any case") << u"Name"_s << QVariant(u"ap"_s) << int(loPartialKey | loCaseInsensitive) << 1;
    // The key is converted to the type of the field, so the text "7" finds the number 7.
    QTest::newRow("number as text") << u"Qty"_s << QVariant(u"7"_s) << 0 << 4;
    QTest::newRow("two keys") << u"Name;Qty"_s << QVariant(QVariantList{u"apricot"_s, 5}) << 0 << 2;
    QTest::newRow("two keys, one wrong") << u"Name;Qty"_s << QVariant(QVariantList{u"apricot"_s, 4}) << 0 << 0;
    // An invalid QVariant searches for null, and Banana is the record without a day.
    QTest::newRow("null key") << u"Day"_s << QVariant() << 0 << 3;
    QTest::newRow("date") << u"Day"_s << QVariant(QDate(2006, 1, 3)) << 0 << 4;
    QTest::newRow("decimal") << u"Price"_s << QVariant(0.01) << 0 << 4;
    // A key that cannot be converted matches no record; it does not throw.
    QTest::newRow("not convertible") << u"Qty"_s << QVariant(u"x"_s) << 0 << 0;
}

void TstDataSet::locate()
{
    QFETCH(QString, fields);
    QFETCH(QVariant, values);
    QFETCH(int, options);
    QFETCH(int, recNo);
    auto ds = MakeDataSet();
    // Starts on record 2 for two reasons: a search without a match must leave the cursor there,
    // and the row expecting record 1 shows that searching starts from the top and not from the
    // current record.
    ds->Next();
    const bool found = ds->Locate(fields, values, TLocateOptions(options));
    QCOMPARE(found, recNo > 0);
    QCOMPARE(ds->RecNo(), recNo > 0 ? recNo : 2);
}

void TstDataSet::lookupDoesNotMove()
{
    auto ds = MakeDataSet();
    QCOMPARE(ds->Lookup(u"Qty"_s, 5, u"Name"_s), QVariant(u"apricot"_s));
    // Several result fields, separated by semicolons, come back as a list in the order named.
    QCOMPARE(ds->Lookup(u"Name"_s, u"O'Brien"_s, u"Qty;Price"_s), QVariant(QVariantList{7, 0.01}));
    // No match gives an invalid QVariant. The same would come from a null field, so a caller
    // cannot tell the two apart by the result.
    QVERIFY(!ds->Lookup(u"Name"_s, u"none"_s, u"Qty"_s).isValid());
    QCOMPARE(ds->RecNo(), 1);
    // An unknown key field is a mistake in the call and throws, unlike a value that is not found.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Lookup(u"Nope"_s, 1, u"Qty"_s));
}

// Uses fields created by hand before opening, which replace those the data set would otherwise
// make for its columns.
void TstDataSet::calculatedFields()
{
    TForm form;
    auto ds = MakeDataSet();
    ds->Close();
    // Persistent fields: the data fields by name, and a calculated one.
    for (const char *n : {"Name", "Qty"}) {
        // The data set is passed as the owner, so the field needs no delete of its own here.
        auto *f = new TField(ds.get(), QByteArray(n) == "Qty" ? ftInteger : ftString);
        f->SetFieldName(QString::fromLatin1(n));
        f->SetDataSet(ds.get());
    }
    auto *calc = new TField(ds.get(), ftInteger);
    calc->SetFieldName(u"Double"_s);
    // Marked as calculated before it joins the data set, so that no column called Double is looked
    // for on opening.
    calc->SetFieldKind(fkCalculated);
    calc->SetDataSet(ds.get());
    ds->SetOnCalcFields(TMethod::Bind(&form, &TForm::Calc));
    ds->Open();
    // Day and Price have no field now: once fields are given by hand, the other columns get none.
    QCOMPARE(ds->FieldCount(), 3);
    QCOMPARE(calc->AsInteger(), 6);
    ds->Next();
    QCOMPARE(calc->AsInteger(), 10);
    // The cursor is on record 2, yet the result is 7 * 2 = 14: the calculation has run for the
    // record found, not for the current one.
    QCOMPARE(ds->Lookup(u"Name"_s, u"O'Brien"_s, u"Double"_s), QVariant(14));
    // Rows count from 0 here, unlike record numbers: row 2 is Banana with a Qty of 1, so Double is
    // 2.
    QCOMPARE(ds->FieldValueAt(calc, 2), QVariant(2));
    QCOMPARE(ds->DisplayTextAt(ds->Fields(0), 3), u"O'Brien"_s);
    // Recomputed while editing.
    ds->Edit();
    ds->FieldByName(u"Qty"_s)->SetAsInteger(50);
    // The new Qty of 50 shows at once, before Post.
    QCOMPARE(calc->AsInteger(), 100);
    // Only the OnCalcFields handler may write a calculated field; being in edit state is not
    // enough.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, calc->SetAsInteger(1));
    ds->Post();
    QCOMPARE(calc->AsInteger(), 100);
    ds->Close();
    // Persistent fields stay; a field without a column stops the open.
    QCOMPARE(ds->FieldCount(), 3);
    auto *missing = new TField(ds.get(), ftString);
    missing->SetFieldName(u"Missing"_s);
    missing->SetDataSet(ds.get());
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->Open());
    QVERIFY(!ds->Active());
    // Deleting the field also takes it out of the data set, so the next Open no longer looks for
    // its column.
    delete missing;
    ds->Open();
    QVERIFY(ds->Active());
}

// A bookmark stands for the record and not for its position, so it must lead to Banana whatever
// the order is.
void TstDataSet::bookmarksSurviveSorting()
{
    auto ds = MakeDataSet();
    ds->SetRecNo(3);
    const TBookmark mark = ds->GetBookmark();
    QVERIFY(ds->BookmarkValid(mark));
    ds->SetSort(u"Qty DESC"_s);
    // By falling Qty the order is 7, 5, 3, 1. Banana has 1 and moves from place 3 to 4, and the
    // cursor goes with it.
    QCOMPARE(ds->FieldByName(u"Name"_s)->AsString(), u"Banana"_s);
    QCOMPARE(ds->RecNo(), 4);
    ds->First();
    QCOMPARE(ds->FieldByName(u"Name"_s)->AsString(), u"O'Brien"_s);
    ds->GotoBookmark(mark);
    QCOMPARE(ds->FieldByName(u"Name"_s)->AsString(), u"Banana"_s);
    ds->Delete();
    // With the record gone the bookmark is dead. BookmarkValid says so quietly, while GotoBookmark
    // throws.
    QVERIFY(!ds->BookmarkValid(mark));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->GotoBookmark(mark));
}

void TstDataSet::filtered()
{
    auto ds = MakeDataSet();
    // Setting the text alone filters nothing; SetFiltered puts it to work. With case respected,
    // 'ap*' takes apricot but not Apple, hence one record.
    ds->SetFilter(u"[Name]='ap*'"_s);
    ds->SetFiltered(true);
    QCOMPARE(ds->RecordCount(), 1);
    ds->SetFilterOptions(foCaseInsensitive);
    QCOMPARE(ds->RecordCount(), 2);
    // Without partial comparison the star is an ordinary character, and no name is "ap*".
    ds->SetFilterOptions(TFilterOptions(foCaseInsensitive | foNoPartialCompare));
    QCOMPARE(ds->RecordCount(), 0);
    ds->SetFilterOptions({});
    // Text may be enclosed in # signs, which lets the apostrophe of O'Brien stand inside it
    // without ending it.
    ds->SetFilter(u"[Name]=#O'Brien# and [Day] IS NOT NULL"_s);
    QCOMPARE(ds->RecordCount(), 1);
    QCOMPARE(ds->Fields(1)->AsInteger(), 7);
    // A bad expression is refused and the filter stays.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds->SetFilter(u"[Name]=="_s));
    QCOMPARE(ds->Filter(), u"[Name]=#O'Brien# and [Day] IS NOT NULL"_s);
    QCOMPARE(ds->RecordCount(), 1);
    ds->SetFiltered(false);
    QCOMPARE(ds->RecordCount(), 4);
}

void TstDataSet::defaultAndPersistentFields()
{
    TADODataSet ds(nullptr);
    ds.FieldDefs().Add(u"A"_s, ftString, 5);
    // "A" and "a" clash because names are compared without regard to case, so the second field
    // gets a suffix.
    ds.FieldDefs().Add(u"a"_s, ftInteger);
    ds.CreateDataSet();
    // Duplicate column names get distinct field names.
    QCOMPARE(ds.FieldCount(), 2);
    QCOMPARE(ds.Fields(1)->FieldName(), u"a_1"_s);
    QCOMPARE(ds.Fields(0)->Owner(), &ds);
    // A QPointer turns null when its object is destroyed, which is how the test can see that Close
    // deletes the fields made for the columns.
    QPointer<TField> defaultField = ds.Fields(0);
    // The data set is open here, and neither renaming one of its fields nor adding another is
    // accepted.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, ds.Fields(0)->SetFieldName(u"B"_s));
    TField outsider(nullptr, ftString);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, outsider.SetDataSet(&ds));
    ds.Close();
    QVERIFY(defaultField.isNull());
    QCOMPARE(ds.FieldCount(), 0);
}

// Typed reads take browse state's record straight from the cursor: every
// other record a field may read, and every change of the cursor or its store
// made underneath, must show through them as through the values.
void TstDataSet::typedReadsFollowTheRecordRead()
{
    TForm form;
    // One scenario: Act is handed a fresh data set, brings it into some state and returns what the
    // typed reads gave there.
    struct TCase
    {
        const char *Name;
        std::function<QString(TADODataSet &)> Act;
        QString Expected;
    };
    const auto setName = [](TDataSet &ds, const QString &name) { ds.FieldByName(u"Name"_s)->SetAsString(name); };
    const QList<TCase> cases = {
        {"browse",
         [](TADODataSet &ds) {
             ds.SetRecNo(2);
             return TypedReads(ds);
         },
         u"apricot 2"_s},
        {"edit buffer",
         [&](TADODataSet &ds) {
             ds.SetRecNo(2);
             ds.Edit();
             setName(ds, u"Pear"_s);
             // Clearing the price while editing must hide the stored 2; a read that went past the
             // edit buffer would still show it.
             ds.FieldByName(u"Price"_s)->Clear();
             return TypedReads(ds);
         },
         u"Pear 0(null)"_s},
        {"insert buffer",
         [](TADODataSet &ds) {
             ds.Insert();
             return TypedReads(ds);
         },
         u"(null) 0(null)"_s},
        {"cancelled edit",
         [&](TADODataSet &ds) {
             ds.Edit();
             setName(ds, u"Pear"_s);
             ds.Cancel();
             return TypedReads(ds);
         },
         u"Apple 10.5"_s},
        {"record peeked by a grid",
         [&](TADODataSet &ds) {
             QString read;
             // The handler runs while DisplayTextAt has the fields reading row 2, so the inner
             // read must give Banana. The read after the call must be back on Apple. Name and
             // Price have no such handler, so reading them does not call this one again.
             ds.FieldByName(u"Qty"_s)->SetOnGetText(TMethod::FromCallable<TFieldGetTextEvent>(
                 &form, &read, [&read](TField *f, QString &, bool) { read = TypedReads(*f->DataSet()); }));
             ds.DisplayTextAt(ds.FieldByName(u"Qty"_s), 2);
             return QString(read + u" / "_s + TypedReads(ds));
         },
         u"Banana 0(null) / Apple 10.5"_s},
        {"record calculated",
         [&](TADODataSet &ds) {
             QString read;
             ds.Close();
             // Copied, since the loop below creates fields for the data set whose definitions
             // these are. Name and Price need fields of their own here, because a calculated field
             // added by hand keeps the automatic ones away.
             const TFieldDefs defs = ds.FieldDefs();
             for (int i = 0; i < defs.Count(); ++i) {
                 auto *f = new TField(&ds, defs[i].DataType);
                 f->SetFieldName(defs[i].Name);
                 f->SetDataSet(&ds);
             }
             auto *calc = new TField(&ds, ftString);
             calc->SetFieldName(u"Calc"_s);
             calc->SetFieldKind(fkCalculated);
             calc->SetDataSet(&ds);
             ds.SetOnCalcFields(TMethod::FromCallable<TDataSetNotifyEvent>(
                 &form, &read, [&read](TDataSet *d) { read = TypedReads(*d); }));
             ds.Open();
             // Asking for the calculated field of row 3 runs the handler for O'Brien; what it saw
             // is kept, and the current record must be Apple again afterwards.
             ds.FieldValueAt(calc, 3);
             return QString(read + u" / "_s + TypedReads(ds));
         },
         u"O'Brien 0.01 / Apple 10.5"_s},
        {"deleted record",
         [](TADODataSet &ds) {
             ds.SetRecNo(2);
             ds.Delete();
             return TypedReads(ds);
         },
         u"Banana 0(null)"_s},
        {"filtered",
         [](TADODataSet &ds) {
             ds.SetFilter(u"[Name]='B*'"_s);
             ds.SetFiltered(true);
             return TypedReads(ds);
         },
         u"Banana 0(null)"_s},
        {"store grown by another cursor",
         [](TADODataSet &ds) {
             ds.SetRecNo(2);
             // The clone is a second cursor on the same store. Its new record raises the count to
             // 5, while this data set must stay on apricot.
             const std::unique_ptr<TRecordSet> clone = ds.Recordset()->Clone();
             clone->AddNew();
             clone->SetValue(0, u"Zed"_s);
             return QString(TypedReads(ds) + u" of "_s + QString::number(ds.RecordCount()));
         },
         u"apricot 2 of 5"_s},
        {"cursor moved underneath",
         [](TADODataSet &ds) {
             // The move bypasses the data set, so nothing tells the fields about it; they have to
             // ask the cursor on each read.
             ds.Recordset()->MoveNext();
             return TypedReads(ds);
         },
         u"apricot 2"_s},
        {"record set reopened underneath",
         [&](TADODataSet &ds) {
             // Only the name of its first record is changed, so the price of 10.5 stays and "Kiwi"
             // proves that the reads come from the new store.
             const auto other = MakeDataSet();
             other->Edit();
             setName(*other, u"Kiwi"_s);
             other->Post();
             ds.Recordset()->Open(other->Recordset()->View()->SharedStore());
             return TypedReads(ds);
         },
         u"Kiwi 10.5"_s},
        {"record set closed underneath",
         [](TADODataSet &ds) {
             // With the record set closed there is no record to read, and the fields must give
             // nulls and not touch the store they read before.
             ds.Recordset()->Close();
             return TypedReads(ds);
         },
         u"(null) 0(null)"_s},
    };
    for (const TCase &c : cases) {
        // A new data set for each case, since many of them leave an edit, a filter or a closed
        // record set behind.
        auto ds = MakeDataSet();
        // The name is put before both texts so that a failure shows which case it belongs to.
        // QCOMPARE leaves the test at the first difference, so later cases do not run then.
        QCOMPARE(QString::fromLatin1(c.Name) + u": "_s + c.Act(*ds),
                 QString::fromLatin1(c.Name) + u": "_s + c.Expected);
    }
}

// Like the packet tests, these need no display and run under a QCoreApplication.
QTEST_GUILESS_MAIN(TstDataSet)
#include "tst_dataset.moc"
