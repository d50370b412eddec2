/*
 * Runs the DataSetUtils helpers on small data sets built in memory and compares the resulting
 * fields, cursor positions and event handlers. MakeDataSet and AddRow supply the columns and rows,
 * THandlers the events that count or refuse. Each test builds its own data sets, so none depends
 * on what another left behind. Besides the results, the tests pin down what a helper has to put
 * back: read-only flags, handlers and enabled controls, also after an exception.
 */
#include "base/DataSetUtils.h"

#include "platform/data/ADODataSet.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"

#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using namespace DataSetUtils;

namespace {

// An aggregate, so a test can leave off trailing members: {"A", ftString, 10} is a text column of
// size 10 that is not required.
struct TColumn
{
    QString Name;
    TFieldType Type;
    int Size = 0;
    bool Required = false;
};

// An open data set over new empty records with the given columns; decimal
// columns hold 18 digits with 4 decimals.
std::unique_ptr<TADODataSet> MakeDataSet(const QList<TColumn> &columns, const QString &name = u"cdsTest"_s)
{
    auto ds = std::make_unique<TADODataSet>(nullptr);
    ds->SetName(name);
    for (const TColumn &c : columns) {
        // The reference reaches the stored definition, so precision and scale must be set through
        // it before CreateDataSet uses the definitions.
        TFieldDef &def = ds->FieldDefs().Add(c.Name, c.Type, c.Size, c.Required);
        if (DataTypes::IsDecimalType(c.Type)) {
            def.Precision = 18;
            def.Scale = 4;
        }
    }
    ds->CreateDataSet();
    return ds;
}

// Appends and posts a record of the values, field for field.
void AddRow(TDataSet &ds, const QVariantList &values)
{
    // Values go by field position. A shorter list leaves the last fields unset; a longer one would
    // ask for fields that do not exist.
    ds.Append();
    for (int i = 0; i < values.size(); ++i)
        ds.Fields(i)->SetAsVariant(values.at(i));
    ds.Post();
}

// Event receiver for the tests: DataSetEvent counts its calls, so a count of 0 shows that events
// were detached, and Reject refuses a value by raising.
class THandlers : public QObject
{
public:
    void DataSetEvent(TDataSet *) { ++Calls; }
    void Reject(TField *) { throw EDatabaseError(u"rejected"_s); }
    int Calls = 0;
};

} // namespace

// Qt Test runs the private slots in their declared order and takes the rows of a test from the
// slot with the same name plus "_data", so both must be renamed together.
class TstDataSetUtils : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setFieldValueRoundsByDisplayFormat_data();
    void setFieldValueRoundsByDisplayFormat();
    void setFieldValueLiftsReadOnlyAndValidation();
    void detachAndReattachEventsNest();
    void copyRecordSkipsMissingFieldsAndRestoresOnError();
    void replaceRecordsFromCurrentOn();
    void keyFilterOverKeyFields();
    void initEmptyFieldsByType_data();
    void initEmptyFieldsByType();
    void firstEmptyFields();
    void parseOrderBy_data();
    void parseOrderBy();
    void sortOrderAsIndex();
};

void TstDataSetUtils::setFieldValueRoundsByDisplayFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QVariant>("value");
    // An invalid QVariant in this column means that the field has to be null after the call.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("ok");

    // As a double 2.675 lies slightly below the half, so plain binary rounding would give 2.67.
    // The expected 2.68 asks for rounding on the decimal digits; 1.005 to 1.01 below is the same
    // case for BCD.
    QTest::newRow("two decimals") << int(ftFloat) << u"#,##0.00"_s << QVariant(2.675) << QVariant(2.68) << true;
    QTest::newRow("no point") << int(ftFloat) << u"#,##0"_s << QVariant(2.5) << QVariant(3.0) << true;
    // -0.25 is exact in binary, so this row fixes the direction of a half: away from zero, to -0.3
    // and not to -0.2.
    QTest::newRow("negative half") << int(ftFloat) << u"0.0"_s << QVariant(-0.25) << QVariant(-0.3) << true;
    // Only the digits after the point of the first section count, here two. Counting up to the end
    // of the format would take in the second section and leave .125 unrounded.
    QTest::newRow("second section not decimals")
        << int(ftFloat) << u"#,##0.00;(#,##0.00)"_s << QVariant(123456789.125) << QVariant(123456789.13) << true;
    QTest::newRow("no format keeps") << int(ftFloat) << QString() << QVariant(2.675) << QVariant(2.675) << true;
    QTest::newRow("bcd") << int(ftBCD) << u"0.00"_s << QVariant(1.005) << QVariant(1.01) << true;
    // The value is rounded before it is stored as an integer: 2.5 becomes 3, where cutting off the
    // fraction would give 2.
    QTest::newRow("integer") << int(ftInteger) << u"0"_s << QVariant(2.5) << QVariant(3) << true;
    QTest::newRow("null stays null") << int(ftFloat) << u"0.00"_s << QVariant() << QVariant() << true;
    QTest::newRow("text number rounds") << int(ftFloat) << u"0.00"_s << QVariant(u"1.234"_s) << QVariant(1.23) << true;
    QTest::newRow("not a number") << int(ftInteger) << QString() << QVariant(u"abc"_s) << QVariant() << false;
    // 1e18 with four decimals needs 23 digits. The call has to report false and leave the field
    // null instead of storing a wrong number.
    QTest::newRow("rounding overflow") << int(ftFloat) << u"0.0000"_s << QVariant(1e18) << QVariant() << false;
}

void TstDataSetUtils::setFieldValueRoundsByDisplayFormat()
{
    QFETCH(int, type);
    QFETCH(QString, format);
    QFETCH(QVariant, value);
    QFETCH(QVariant, stored);
    QFETCH(bool, ok);

    auto ds = MakeDataSet({{u"V"_s, TFieldType(type)}});
    TField *field = ds->FieldByName(u"V");
    field->SetDisplayFormat(format);
    ds->Append();
    QCOMPARE(SetFieldValue(value, field, false), ok);
    // Null is checked apart because an invalid QVariant converts to 0.0, and a number comparison
    // could not tell an unset field from a stored 0.
    if (!stored.isValid())
        QVERIFY(field->IsNull());
    else
        QCOMPARE(field->AsFloat(), stored.toDouble());
}

void TstDataSetUtils::setFieldValueLiftsReadOnlyAndValidation()
{
    auto ds = MakeDataSet({{u"A"_s, ftString, 10}});
    TField *field = ds->FieldByName(u"A");
    THandlers handlers;
    // Kept in a constant so that the same binding can be compared with the field's handler after
    // the forced write.
    const TMethod reject = TMethod::Bind(&handlers, &THandlers::Reject);
    field->SetReadOnly(true);
    field->SetOnValidate(reject);
    ds->Append();

    QVERIFY(!SetFieldValue(u"x"_s, field, false)); // the validation event refuses
    QVERIFY(field->IsNull());
    // With true as the last argument the same field accepts a value although it is read-only and
    // its handler raises. The checks that follow prove that both the flag and the handler are back
    // in place.
    QVERIFY(SetFieldValue(u"y"_s, field, true));
    QCOMPARE(field->AsString(), u"y"_s);
    QVERIFY(field->ReadOnly());
    QCOMPARE(field->OnValidate(), reject);
    // A missing target field counts as success, unlike a missing source data set in CopyRecord,
    // which returns false.
    QVERIFY(SetFieldValue(u"z"_s, nullptr, true));
    QVERIFY(CopyFieldValue(field, nullptr, true));
}

void TstDataSetUtils::detachAndReattachEventsNest()
{
    auto ds = MakeDataSet({{u"A"_s, ftInteger}});
    THandlers handlers;
    const TMethod handler = TMethod::Bind(&handlers, &THandlers::DataSetEvent);
    ds->SetAfterScroll(handler);
    ds->SetOnNewRecord(handler);
    ds->SetAfterPost(handler);
    ds->SetBeforeScroll(handler); // not one of the thirteen: stays

    // Every detach needs its own record, and the records go back in reverse order. The second
    // detach finds the events already removed, so the handlers expected at the end have to come
    // from outer.
    TSavedEvents outer;
    TSavedEvents inner;
    DetachEvents(ds.get(), outer);
    DetachEvents(ds.get(), inner);
    QVERIFY(ds->AfterScroll().IsEmpty() && ds->OnNewRecord().IsEmpty() && ds->AfterPost().IsEmpty());
    QCOMPARE(ds->BeforeScroll(), handler);
    AddRow(*ds, {1}); // no OnNewRecord, AfterPost
    ReattachEvents(ds.get(), inner);
    // Two detaches need two reattaches: after the inner one the controls are still disabled, and
    // the outer one enables them.
    QVERIFY(ds->ControlsDisabled());
    ReattachEvents(ds.get(), outer);
    QVERIFY(!ds->ControlsDisabled());
    QCOMPARE(ds->AfterScroll(), handler);
    QCOMPARE(ds->OnNewRecord(), handler);
    QCOMPARE(ds->AfterPost(), handler);

    DetachEvents(nullptr, outer); // nothing
    ReattachEvents(nullptr, outer);
}

void TstDataSetUtils::copyRecordSkipsMissingFieldsAndRestoresOnError()
{
    auto from = MakeDataSet({{u"A"_s, ftString, 10}, {u"B"_s, ftInteger}, {u"C"_s, ftBCD}, {u"Only"_s, ftString, 5}});
    from->Append();
    from->FieldByName(u"A")->SetAsString(u"a1"_s);
    from->FieldByName(u"B")->SetAsInteger(7);
    // The 18 digits fill the column's precision and exceed what a double can hold; near this size
    // doubles lie about 0.002 apart. Getting the same text back shows that the copy does not pass
    // through floating point.
    from->FieldByName(u"C")->SetAsBCD(*TDecimal::FromText(u"12345678901234.5678"));
    from->FieldByName(u"Only")->SetAsString(u"o"_s);
    from->Post();

    // Order and letter case differ from the source, so fields must be matched by name without
    // regard to case. The source's "Only" has no partner here and is skipped without an error.
    auto to = MakeDataSet({{u"c"_s, ftBCD}, {u"a"_s, ftString, 10}, {u"B"_s, ftInteger, 0, true}});
    QVERIFY(CopyRecord(from.get(), to.get(), true, false)); // empty: appends
    QCOMPARE(to->RecordCount(), 1);
    QCOMPARE(to->FieldByName(u"a")->AsString(), u"a1"_s);
    QCOMPARE(to->FieldByName(u"B")->AsInteger(), 7);
    QCOMPARE(to->FieldByName(u"c")->AsBCD().ToString(), u"12345678901234.5678"_s);

    from->Edit();
    from->FieldByName(u"B")->SetAsInteger(8);
    from->Post();
    QVERIFY(CopyRecord(from.get(), to.get(), false, false)); // edits the current one
    QCOMPARE(to->RecordCount(), 1);
    QCOMPARE(to->FieldByName(u"B")->AsInteger(), 8);
    QVERIFY(AppendRecord(from.get(), to.get(), true));
    QCOMPARE(to->RecordCount(), 2);

    // Posting fails on the required field: events come back, the error goes on.
    THandlers handlers;
    const TMethod handler = TMethod::Bind(&handlers, &THandlers::DataSetEvent);
    to->SetBeforePost(handler);
    from->Edit();
    // The source may post a null B because the column is not required there; the same null makes
    // the post in the target fail.
    from->FieldByName(u"B")->Clear();
    from->Post();
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, AppendRecord(from.get(), to.get(), true));
    // The handler is back although the exception left the helper early. The count of 0 further
    // down shows that it was detached while the failing post ran.
    QCOMPARE(to->BeforePost(), handler);
    QVERIFY(!to->ControlsDisabled() && !from->ControlsDisabled());
    QCOMPARE(handlers.Calls, 0);
    QVERIFY(!CopyRecord(nullptr, to.get(), true, true));
}

void TstDataSetUtils::replaceRecordsFromCurrentOn()
{
    auto source = MakeDataSet({{u"A"_s, ftInteger}});
    for (int i = 1; i <= 4; ++i)
        AddRow(*source, {i});
    auto dest = MakeDataSet({{u"A"_s, ftInteger}});
    AddRow(*dest, {90});
    AddRow(*dest, {91});

    // Moves the source to its second record. Copying starts at the current record, so 1 is left
    // out, and the target's old 90 and 91 give way to 2, 3, 4.
    source->First();
    source->Next();
    ReplaceRecords(dest.get(), source.get());
    QList<int> values;
    for (dest->First(); !dest->Eof(); dest->Next())
        values << dest->FieldByName(u"A")->AsInteger();
    QCOMPARE(values, (QList<int>{2, 3, 4}));
    dest->First();
    QCOMPARE(dest->RecNo(), 1);
    // The source ends on its first record, not on the second one where the copying began.
    QCOMPARE(source->RecNo(), 1);
}

void TstDataSetUtils::keyFilterOverKeyFields()
{
    auto ds = MakeDataSet(
        {{u"No"_s, ftString, 10}, {u"Name"_s, ftString, 10}, {u"Line"_s, ftInteger}, {u"Odd"_s, ftString, 10}});
    // The filter takes its fields from the pfInKey flag; Name is not flagged and therefore does
    // not appear in it, although the table lists it.
    for (const char16_t *key : {u"No", u"Line", u"Odd"})
        ds->FieldByName(QStringView(key))->SetProviderFlags(pfInKey | pfInWhere);
    AddRow(*ds, {u"A'1"_s, u"n"_s, 3, u"x"_s});

    // Two parallel lists: the entry at one index of the first is translated by the same index of
    // the second. Names match without regard to case, so "Line" fits both "LINE" (X) and "Line"
    // (DDA003).
    const TFieldTable table{{u"no"_s, u"Name"_s, u"LINE"_s, u"Line"_s}, {u"OLD"_s, u"DDA002"_s, u"X"_s, u"DDA003"_s}};
    QCOMPARE(ServerFieldName(u"Line"_s, table), u"DDA003"_s); // a later column wins
    QCOMPARE(ServerFieldName(u"Missing"_s, table), QString());
    QCOMPARE(ServerFieldName(u"Name"_s, TFieldTable{{u"Name"_s}, {}}), QString()); // ragged table
    // Values are quoted whatever their type, so the integer 3 becomes '3', and a quote inside a
    // value is doubled: A'1 becomes 'A''1'. The whole text is compared, spacing included.
    QCOMPARE(KeyFilter(ds.get(), table), u"    OLD = 'A''1'and DDA003 = '3'and  = 'x'"_s);

    auto noKeys = MakeDataSet({{u"A"_s, ftInteger}});
    QCOMPARE(KeyFilter(noKeys.get(), table), QString());
}

void TstDataSetUtils::initEmptyFieldsByType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("neutral"); // the text after InitEmptyFields; "null" when it stays null

    QTest::newRow("string") << int(ftString) << u""_s;
    QTest::newRow("wide string") << int(ftWideString) << u""_s;
    QTest::newRow("smallint") << int(ftSmallint) << u"0"_s;
    QTest::newRow("integer") << int(ftInteger) << u"0"_s;
    QTest::newRow("float") << int(ftFloat) << u"0"_s;
    QTest::newRow("bcd") << int(ftBCD) << u"0"_s;
    QTest::newRow("boolean") << int(ftBoolean) << u"False"_s;
    // From here on the types stay null, currency and word included: being numeric is not enough to
    // receive a 0.
    QTest::newRow("currency") << int(ftCurrency) << u"null"_s;
    QTest::newRow("word") << int(ftWord) << u"null"_s;
    QTest::newRow("date") << int(ftDate) << u"null"_s;
    QTest::newRow("memo") << int(ftMemo) << u"null"_s;
}

void TstDataSetUtils::initEmptyFieldsByType()
{
    QFETCH(int, type);
    QFETCH(QString, neutral);

    auto ds = MakeDataSet({{u"V"_s, TFieldType(type), DataTypes::IsStringType(TFieldType(type)) ? 10 : 0}});
    TField *field = ds->FieldByName(u"V");
    // The field is filled in spite of the read-only flag, so the rows that expect a neutral value
    // also prove that the flag does not stop the helper.
    field->SetReadOnly(true);

    InitEmptyFields(ds.get()); // browsing: nothing
    ds->Append();
    InitEmptyFields(ds.get());
    if (neutral == u"null"_s) {
        QVERIFY(field->IsNull());
    } else {
        // Matters for the text rows: an empty string and a null QString compare equal, so the text
        // comparison alone could accept a field that was never filled.
        QVERIFY(!field->IsNull());
        QCOMPARE(field->AsString(), neutral);
    }
}

void TstDataSetUtils::firstEmptyFields()
{
    // The data set's name matters here, because the listed names below consist of it and the field
    // name: "cdsMaster" + "Blank".
    auto ds = MakeDataSet(
        {{u"Locked"_s, ftString, 5}, {u"Blank"_s, ftString, 5}, {u"Key"_s, ftString, 5}, {u"Qty"_s, ftInteger}},
        u"cdsMaster"_s);
    for (TField *field : ds->FieldList())
        field->SetProviderFlags(pfInKey);
    AddRow(*ds, {QVariant(), u"   "_s, u"k"_s, 0});
    // Set only after AddRow, which writes every field of the row.
    ds->FieldByName(u"Locked")->SetReadOnly(true);

    // Locked is null and comes first but is passed over as read-only. Blank holds three spaces,
    // which count as empty.
    QCOMPARE(FirstEmptyFlaggedField(ds.get(), 2), ds->FieldByName(u"Blank"));
    QCOMPARE(FirstEmptyFlaggedField(ds.get(), 3), nullptr); // no field hidden
    QCOMPARE(FirstEmptyFlaggedField(ds.get(), 8), nullptr);
    QCOMPARE(FirstEmptyFlaggedField(ds.get(), -1), nullptr);

    // The combined name is found without regard to case.
    QCOMPARE(FirstEmptyListedField(ds.get(), {u"CDSMASTERBLANK"_s}), ds->FieldByName(u"Blank"));
    // Locked is skipped as read-only and Key has a value, so nothing is left to report.
    QCOMPARE(FirstEmptyListedField(ds.get(), {u"cdsMasterLocked"_s, u"cdsMasterKey"_s}), nullptr);
    QCOMPARE(FirstEmptyListedField(ds.get(), {u"Blank"_s}), nullptr); // without the data set's name
    QCOMPARE(FirstEmptyListedField(nullptr, {u"Blank"_s}), nullptr);
}

void TstDataSetUtils::parseOrderBy_data()
{
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QString>("converted");
    QTest::addColumn<QString>("firstField");
    QTest::addColumn<bool>("ascending");

    QTest::newRow("one field") << u"DDA001"_s << u"DDA001"_s << u"DDA001"_s << true;
    // The order text itself is rewritten: the comma becomes a semicolon and the direction word
    // goes, in either letter case. The direction of the first item comes back as the flag, here
    // false.
    QTest::newRow("first desc") << u"DDA002 desc, DDA001"_s << u"DDA002;DDA001"_s << u"DDA002"_s << false;
    QTest::newRow("later desc dropped") << u"DDA001, DDA002 DESC"_s << u"DDA001;DDA002"_s << u"DDA001"_s << true;
    QTest::newRow("asc stays ascending") << u" A ASC,B"_s << u"A ASC;B"_s << u"A"_s << true;
    // DESC counts only as a word of its own; a column whose name merely begins with it keeps its
    // full name.
    QTest::newRow("column named DESCR") << u"A DESC,DESCR"_s << u"A;DESCR"_s << u"A"_s << false;
    QTest::newRow("two spaces") << u"A  DESC"_s << u"A"_s << u"A"_s << false;
    QTest::newRow("empty") << QString() << QString() << QString() << true;
}

void TstDataSetUtils::parseOrderBy()
{
    QFETCH(QString, orderBy);
    QFETCH(QString, converted);
    QFETCH(QString, firstField);
    QFETCH(bool, ascending);

    QString first;
    // Starts as the opposite of the expected value, so the comparison passes only when
    // ParseOrderBy really sets the flag.
    bool asc = !ascending;
    ParseOrderBy(orderBy, first, asc);
    QCOMPARE(orderBy, converted);
    QCOMPARE(first, firstField);
    QCOMPARE(asc, ascending);
}

void TstDataSetUtils::sortOrderAsIndex()
{
    TClientDataSet ds(nullptr);
    ds.FieldDefs().Add(u"A"_s, ftString, 4, false);
    ds.FieldDefs().Add(u"B"_s, ftInteger, 0, false);
    ds.CreateDataSet();
    // Inserted as x2, y1, x1, which matches neither expected order, so a sort that did nothing
    // would be noticed.
    for (const auto &[a, b] : {std::pair{u"x"_s, 2}, std::pair{u"y"_s, 1}, std::pair{u"x"_s, 1}})
        AddRow(ds, {a, b});
    const auto order = [&ds] {
        QStringList rows;
        for (ds.First(); !ds.Eof(); ds.Next())
            rows.append(ds.Fields(0)->AsString() + ds.Fields(1)->AsString());
        return rows;
    };

    // Only the first item's direction counts: a later DESC is dropped.
    SetSortOrder(&ds, u"A, B DESC"_s);
    // An ascending order needs no named index; the field list alone sorts the records.
    QVERIFY(ds.IndexName().isEmpty());
    QCOMPARE(ds.IndexFieldNames(), u"A;B"_s);
    QCOMPARE(order(), (QStringList{u"x1"_s, u"x2"_s, u"y1"_s}));

    // A descending order goes through an index definition named after the first field. Its option
    // covers all fields, so B descends too and x2 comes before x1, though only A carried DESC.
    SetSortOrder(&ds, u"A DESC, B"_s);
    QCOMPARE(ds.IndexName(), u"A"_s);
    QCOMPARE(ds.IndexDefs().Count(), 1);
    QCOMPARE(ds.IndexDefs()[0].Fields, u"A;B"_s);
    QVERIFY(ds.IndexDefs()[0].Options.testFlag(ixDescending));
    QCOMPARE(order(), (QStringList{u"y1"_s, u"x2"_s, u"x1"_s}));
}

// Provides a main function with a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(TstDataSetUtils)
#include "tst_datasetutils.moc"
