/*
 * Drives TurADODataSet from record set texts built in memory. Answer turns column descriptions and
 * rows into such a text through TRecordSetWriter, and Customers supplies the five rows that most
 * tests load with LoadFromText. The tests then look at the cursor, the fields, Locate, Lookup and
 * the saved stream. Every test makes its own data set, so no state passes from one to the next,
 * but many expected numbers are tied to the order and values of the rows in Customers.
 */
#include "base/urADODataSet.h"

#include "platform/data/Field.h"
#include "platform/data/RecordSet.h"
#include "platform/data/RecordSetWriter.h"
#include "platform/os/Big5.h"

#include <QBuffer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Describes one column for Answer. The defaults let a plain column be written as name and type;
// applyKeyInfo is the test that fills Table, Base and Key.
struct TColumn
{
    // Not owned: the pointer must outlive the column, which holds for the string literals used
    // here.
    const char16_t *Name;
    TFieldType Type;
    int Size = 0;
    QString Table = QString();
    QString Base = QString();
    bool Key = false;
};

// Builds the text of a record set. The values of a row are matched to the columns by position, so
// a row must follow the order of the column list.
QString Answer(const QList<TColumn> &columns, const QList<QVariantList> &rows)
{
    TFieldDefs defs;
    for (const TColumn &c : columns) {
        TFieldDef d;
        d.Name = QString::fromUtf16(c.Name);
        d.DataType = c.Type;
        d.Size = c.Size;
        // Decimal columns get 18 digits with 2 after the point; other types have no use for either
        // number and get 0.
        d.Scale = DataTypes::IsDecimalType(c.Type) ? 2 : 0;
        d.Precision = DataTypes::IsDecimalType(c.Type) ? 18 : 0;
        d.BaseTable = c.Table;
        d.BaseColumn = c.Base;
        d.KeyColumn = c.Key;
        defs.Add(d);
    }
    QString text;
    TRecordSetWriter writer(text);
    writer.WriteSchema(defs);
    for (const QVariantList &row : rows)
        writer.WriteRow(row);
    // The writer fills text by reference, so it has to finish before the text is returned.
    writer.Finish();
    return text;
}

// Customers: a code of width 6, a name, a quantity, a day.
QString Customers()
{
    // The quantities are all different, so a search for one names a single row. "  A1" is stored
    // with two leading blanks and is shorter than its width of 6, which the alignment test needs.
    // C3 has a null name for the null comparison, and O'Brien brings the apostrophe.
    return Answer({{u"Code", ftString, 6},
                   {u"Name", ftWideString, 20},
                   {u"Qty", ftInteger},
                   {u"Day", ftDate},
                   {u"Unit Price", ftBCD}},
                  {{u"  A1"_s, u"Apple"_s, 3, QDate(2006, 1, 1), 1.5},
                   {u"B2"_s, u"O'Brien"_s, 7, QDate(2006, 1, 2), 2},
                   {u"C3"_s, QVariant(), 1, QVariant(), QVariant()},
                   {u"D4"_s, u"Banana"_s, 5, QDate(2006, 1, 3), 0.25},
                   {u"E5"_s, u"臺北商行"_s, 9, QDate(2006, 1, 4), 100}});
}

// Receives the data set's events. The counts add up until a test sets them back to 0.
class TCounter : public QObject
{
    Q_OBJECT
public:
    int BeforeScroll = 0;
    int AfterScroll = 0;
    void OnBeforeScroll(TDataSet *) { ++BeforeScroll; }
    void OnAfterScroll(TDataSet *) { ++AfterScroll; }
    // Runs on the row being calculated, so the result follows Qty of that row: 3 gives 6, 5 gives
    // 10.
    void Calc(TDataSet *ds) { ds->FieldByName(u"Twice"_s)->SetAsInteger(ds->FieldByName(u"Qty"_s)->AsInteger() * 2); }
};

// Reads the current row, so the tests use it to tell where the cursor stands.
QString NameOf(TDataSet &ds)
{
    return ds.FieldByName(u"Name"_s)->AsString();
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and the ending _data.
class TstUrADODataSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cursorSettings();
    void loadsDecodedText();
    void loadsBig5Text();
    void emptyAnswerChangesNothing();
    void badAnswerClosesTheDataSet_data();
    void badAnswerClosesTheDataSet();
    void saveAndLoadKeepEveryValue();
    void saveWithoutRecordSet();
    void locateExactScan();
    void locatePartialFallBack();
    void locateRightAlignsSeveralKeys();
    void scrollEventsOfLocateAndLookup();
    void lookupWithCalculatedFields();
    void reloadDropsTheLookupCursor();
    void applyKeyInfo();
    void filterTerm_data();
    void filterTerm();
};

// The settings are checked on a fresh data set, before any load, so they must come from
// construction.
void TstUrADODataSet::cursorSettings()
{
    TurADODataSet ds(nullptr);
    QCOMPARE(ds.CommandType(), TADODataSet::cmdText);
    QCOMPARE(ds.CursorLocation(), TADODataSet::clUseClient);
    QCOMPARE(ds.CursorType(), TADODataSet::ctStatic);
    QCOMPARE(ds.LockType(), TADODataSet::ltBatchOptimistic);
}

void TstUrADODataSet::loadsDecodedText()
{
    TurADODataSet ds(nullptr);
    QVERIFY2(ds.LoadFromText(Customers()), qPrintable(ds.LastError()));
    QVERIFY(ds.Active());
    QCOMPARE(ds.RecordCount(), 5);
    // A load leaves the cursor on the first row, and rows are numbered from 1.
    QCOMPARE(ds.RecNo(), 1);
    QCOMPARE(ds.FieldCount(), 5);
    QCOMPARE(ds.FieldByName(u"Code"_s)->Size(), 6);
    // The leading blanks must survive the load, as a search with a single key compares them.
    QCOMPARE(ds.FieldByName(u"Code"_s)->AsString(), u"  A1"_s);
    QCOMPARE(ds.FieldByName(u"Unit Price"_s)->AsFloat(), 1.5);
    ds.Last();
    QCOMPARE(NameOf(ds), u"臺北商行"_s);
}

void TstUrADODataSet::loadsBig5Text()
{
    // Long enough to be decoded in several pieces, with the characters whose
    // second byte is a backslash.
    QList<QVariantList> rows;
    // The number in the text is one less than the row's RecNo, since i starts at 0.
    for (int i = 0; i < 8000; ++i)
        rows.append({u"許功蓋%1"_s.arg(i), u"臺北市信義區松高路%1號"_s.arg(i)});
    const QString text = Answer({{u"A", ftString, 20}, {u"B", ftString, 40}}, rows);
    // Guards the premise of the test: a shorter text might not be split, and the test would then
    // pass without trying the joins.
    QVERIFY(text.size() > 300000);
    TurADODataSet ds(nullptr);
    QVERIFY2(ds.LoadFromText(Big5::encode(text)), qPrintable(ds.LastError()));
    QCOMPARE(ds.RecordCount(), 8000);
    // Row 2718 was appended with i = 2717. A character lost or doubled in decoding the earlier
    // rows would show up here or in the count.
    ds.SetRecNo(2718);
    QCOMPARE(ds.Fields(0)->AsString(), u"許功蓋2717"_s);
    QCOMPARE(ds.Fields(1)->AsString(), u"臺北市信義區松高路2717號"_s);
}

void TstUrADODataSet::emptyAnswerChangesNothing()
{
    TurADODataSet ds(nullptr);
    QVERIFY(ds.LoadFromText(Customers()));
    // Moves off row 1, because a reload would put the cursor back there and the last check would
    // miss it.
    ds.Next();
    QVERIFY(!ds.LoadFromText(QString()));
    QVERIFY(!ds.LoadFromText(QByteArray()));
    QVERIFY(ds.Active());
    QCOMPARE(ds.RecordCount(), 5);
    QCOMPARE(ds.RecNo(), 2);
}

// Each text is refused for a different reason. Several are made by replacing a piece of the good
// text, so they depend on how the writer spells attributes: if a replacement found nothing, the
// text would stay good and the test would fail.
void TstUrADODataSet::badAnswerClosesTheDataSet_data()
{
    QTest::addColumn<QString>("text");
    const QString good = Customers();
    QTest::newRow("host failure") << u"FALSE"_s;
    QTest::newRow("not a record set") << u"<MOX><Response>x</Response></MOX>"_s;
    QTest::newRow("truncated") << good.left(good.size() - 40);
    QTest::newRow("unknown type") << QString(good).replace(u"dt:type='int'"_s, u"dt:type='quaternion'"_s);
    QTest::newRow("attribute the schema lacks") << QString(good).replace(u"Qty='7'"_s, u"Qty='7' Extra='1'"_s);
    // One value in one row is wrong and the others are good, yet the whole answer is refused.
    QTest::newRow("value not its type") << QString(good).replace(u"Qty='7'"_s, u"Qty='seven'"_s);
    QTest::newRow("date not a date") << QString(good).replace(u"Day='2006-01-02'"_s, u"Day='02/01/2006'"_s);
}

// Unlike an empty answer, a bad one drops the rows that were there. The good load comes first so
// that there is something to drop.
void TstUrADODataSet::badAnswerClosesTheDataSet()
{
    QFETCH(QString, text);
    TurADODataSet ds(nullptr);
    QVERIFY(ds.LoadFromText(Customers()));
    QVERIFY(!ds.LoadFromText(text));
    QVERIFY(!ds.Active());
    QCOMPARE(ds.FieldCount(), 0);
    QVERIFY(!ds.LastError().isEmpty());
    QVERIFY(!ds.Locate(u"Name"_s, u"Apple"_s, {}));
    QBuffer out;
    // The buffer is open, so the refusal to save comes from the closed data set and not from the
    // stream.
    out.open(QIODevice::WriteOnly);
    QVERIFY(!ds.SaveToStream(out));
    // The same data set loads the next good answer.
    QVERIFY(ds.LoadFromText(Customers()));
    QCOMPARE(ds.RecordCount(), 5);
}

// Loads a row of values and a row of nulls, saves them to a stream, loads that into a second data
// set and compares field by field.
void TstUrADODataSet::saveAndLoadKeepEveryValue()
{
    QList<TColumn> columns;
    // The types, the names and the values in full belong together by position, and the loops count
    // to 18. A new type needs an entry in all three and a higher count.
    const TFieldType types[] = {ftString,   ftFixedChar, ftWideString, ftSmallint,  ftInteger, ftWord,
                                ftLargeint, ftFloat,     ftCurrency,   ftBCD,       ftFMTBcd,  ftBoolean,
                                ftDate,     ftTime,      ftDateTime,   ftTimeStamp, ftMemo,    ftGuid};
    static const char16_t *names[] = {u"S",   u"FC",  u"WS", u"SI", u"I", u"W",  u"LI", u"F", u"CUR",
                                      u"BCD", u"FMT", u"B",  u"D",  u"T", u"DT", u"TS", u"M", u"G"};
    for (int i = 0; i < 18; ++i)
        columns.append({names[i], types[i], 20});
    // The values sit at the edges: markup characters that need escaping, 65000 which is too big
    // for a signed 16-bit number, a large integer (2^53 + 1, negated) that a double cannot hold,
    // false as distinct from null, milliseconds, and a line break inside a memo.
    const QVariantList full = {u"a&b<c>'d'"_s,
                               u"FIXED"_s,
                               u"寬 字"_s,
                               -7,
                               123456789,
                               65000,
                               Q_INT64_C(-9007199254740993),
                               3.141592653589793,
                               u"-12.3456"_s,
                               u"99.99"_s,
                               u"12345678901234567.89"_s,
                               false,
                               QDate(1911, 1, 1),
                               QTime(8, 30, 0, 250),
                               QDateTime(QDate(2023, 5, 3), QTime(9, 30)),
                               QDateTime(QDate(2000, 2, 29), QTime(23, 59, 59, 999)),
                               u"第一行\r\n第二行"_s,
                               u"{00000000-0000-0000-0000-000000000001}"_s};
    QVariantList nulls;
    for (int i = 0; i < 18; ++i)
        nulls.append(QVariant());
    TurADODataSet ds(nullptr);
    QVERIFY2(ds.LoadFromText(Answer(columns, {full, nulls})), qPrintable(ds.LastError()));

    // An earlier, longer content of the stream does not survive the save.
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    stream.write(QByteArray(1 << 20, 'x'));
    QVERIFY(ds.SaveToStream(stream));
    // The save leaves the stream at its start, so it can be handed to LoadFromStream with no seek
    // in between.
    QCOMPARE(stream.pos(), 0);
    QVERIFY(!stream.data().contains("xxx"));

    TurADODataSet again(nullptr);
    QVERIFY2(again.LoadFromStream(stream), qPrintable(again.LastError()));
    QCOMPARE(again.RecordCount(), 2);
    for (int i = 0; i < 18; ++i) {
        TField *a = ds.Fields(i);
        TField *b = again.Fields(i);
        QCOMPARE(b->DataType(), a->DataType());
        QCOMPARE(b->AsString(), a->AsString());
        QCOMPARE(b->AsVariant(), a->AsVariant());
    }
    // Checked against literals as well, because comparing the two data sets would not notice
    // digits that both loads lost in the same way.
    QCOMPARE(again.FieldByName(u"LI"_s)->AsLargeInt(), Q_INT64_C(-9007199254740993));
    QCOMPARE(again.FieldByName(u"FMT"_s)->AsBCD().ToString(), u"12345678901234567.89"_s);
    QCOMPARE(again.FieldByName(u"T"_s)->AsDateTime().time(), QTime(8, 30, 0, 250));
    again.Next();
    ds.Next();
    // A null must come back as null, not as an empty text or a zero.
    for (int i = 0; i < 18; ++i)
        QVERIFY2(again.Fields(i)->IsNull(), names[i] ? qPrintable(QString::fromUtf16(names[i])) : "");
}

// Covers saving with nothing loaded, then both directions with a stream that was never opened.
void TstUrADODataSet::saveWithoutRecordSet()
{
    TurADODataSet ds(nullptr);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(!ds.SaveToStream(out));
    // Closed streams: nothing read or written, the data set closed.
    QVERIFY(ds.LoadFromText(Customers()));
    QBuffer closed;
    QVERIFY(!ds.SaveToStream(closed));
    // A save that fails leaves the rows open, whereas the failed load after it closes the data
    // set.
    QVERIFY(ds.Active());
    QVERIFY(!ds.LoadFromStream(closed));
    QVERIFY(!ds.Active());
}

void TstUrADODataSet::locateExactScan()
{
    TurADODataSet ds(nullptr);
    QVERIFY(ds.LoadFromText(Customers()));
    // An apostrophe needs no quoting in the exact scan.
    QVERIFY(ds.Locate(u"Name"_s, u"O'Brien"_s, {}));
    QCOMPARE(ds.RecNo(), 2);
    QVERIFY(ds.Locate(u"Qty"_s, 5, {}));
    QCOMPARE(NameOf(ds), u"Banana"_s);
    // Case-insensitive without the partial option still compares case.
    QVERIFY(!ds.Locate(u"Name"_s, u"apple"_s, loCaseInsensitive));
    // A search that finds nothing leaves the cursor on the row of the last hit.
    QCOMPARE(NameOf(ds), u"Banana"_s);
    // A null value is never equal, not even to an empty key.
    QVERIFY(!ds.Locate(u"Name"_s, QString(), {}));
    // A field name that does not exist gives false, not an exception.
    QVERIFY(!ds.Locate(u"Missing"_s, 1, {}));
    QCOMPARE(NameOf(ds), u"Banana"_s);
}

void TstUrADODataSet::locatePartialFallBack()
{
    TurADODataSet ds(nullptr);
    QVERIFY(ds.LoadFromText(Customers()));
    // Only with the partial option, and then without regard to case.
    QVERIFY(!ds.Locate(u"Name"_s, u"Ban"_s, {}));
    QVERIFY(ds.Locate(u"Name"_s, u"ban"_s, loPartialKey));
    QCOMPARE(NameOf(ds), u"Banana"_s);
    // An apostrophe in a partial value: delimited with "#".
    QVERIFY(ds.Locate(u"Name"_s, u"o'b"_s, loPartialKey));
    QCOMPARE(NameOf(ds), u"O'Brien"_s);
    // Several keys: the filter, partial for the last only.
    QVERIFY(ds.Locate(u"Qty;Name"_s, QVariantList{9, u"臺北"_s}, loPartialKey));
    QCOMPARE(ds.FieldByName(u"Code"_s)->AsString(), u"E5"_s);
    // Name is not the last key here, so "Ban" has to match whole and does not equal "Banana",
    // although that row has the quantity 5.
    QVERIFY(!ds.Locate(u"Name;Qty"_s, QVariantList{u"Ban"_s, 5}, loPartialKey));
    QCOMPARE(ds.FieldByName(u"Code"_s)->AsString(), u"E5"_s);
}

void TstUrADODataSet::locateRightAlignsSeveralKeys()
{
    TurADODataSet ds(nullptr);
    QVERIFY(ds.LoadFromText(Customers()));
    // "A1" right-aligned in 6 characters equals the stored "  A1" aligned.
    QVERIFY(ds.Locate(u"Code;Name"_s, QVariantList{u"A1"_s, u"Apple"_s}, {}));
    QCOMPARE(ds.RecNo(), 1);
    // Leaves row 1 first, so that finding it again takes a real move.
    ds.Last();
    QVERIFY(ds.Locate(u"Code;Qty"_s, QVariantList{u"    A1"_s, 3}, {}));
    QCOMPARE(ds.RecNo(), 1);
    // The code fits row 1 but its quantity is 3, so one matching key out of two is not enough.
    QVERIFY(!ds.Locate(u"Code;Qty"_s, QVariantList{u"A1"_s, 4}, {}));
    // One key compares the texts as they are.
    QVERIFY(!ds.Locate(u"Code"_s, u"A1"_s, {}));
    QVERIFY(ds.Locate(u"Code"_s, u"  A1"_s, {}));
}

// Fixes how often the events fire: Locate raises BeforeScroll twice, with AfterScroll once on a
// hit and not at all on a miss; Lookup raises BeforeScroll once and AfterScroll never.
void TstUrADODataSet::scrollEventsOfLocateAndLookup()
{
    // Declared before the data set so that it is destroyed after it; the handlers point at this
    // object.
    TCounter counter;
    TurADODataSet ds(nullptr);
    QVERIFY(ds.LoadFromText(Customers()));
    // Attached after the load, so the counts start with the first Locate.
    ds.SetBeforeScroll(TMethod::Bind(&counter, &TCounter::OnBeforeScroll));
    ds.SetAfterScroll(TMethod::Bind(&counter, &TCounter::OnAfterScroll));
    QVERIFY(ds.Locate(u"Qty"_s, 7, {}));
    QCOMPARE(counter.BeforeScroll, 2);
    QCOMPARE(counter.AfterScroll, 1);
    counter.BeforeScroll = counter.AfterScroll = 0;
    QVERIFY(!ds.Locate(u"Qty"_s, 70, {}));
    QCOMPARE(counter.BeforeScroll, 2);
    QCOMPARE(counter.AfterScroll, 0);
    counter.BeforeScroll = 0;
    // Several result fields come back as a list in the order asked for; a single one comes back as
    // the plain value.
    QCOMPARE(ds.Lookup(u"Code"_s, u"D4"_s, u"Name;Qty"_s), QVariant(QVariantList{u"Banana"_s, 5}));
    QCOMPARE(counter.BeforeScroll, 1);
    QCOMPARE(counter.AfterScroll, 0);
    // Still the row that Locate found for quantity 7: Lookup does not move the cursor.
    QCOMPARE(ds.RecNo(), 2);
    QVERIFY(!ds.Lookup(u"Code"_s, u"ZZ"_s, u"Name"_s).isValid());
}

void TstUrADODataSet::lookupWithCalculatedFields()
{
    TCounter counter;
    TurADODataSet ds(nullptr);
    QVERIFY(ds.LoadFromText(Customers()));
    // The calculated field is added while the data set is closed. Open then brings back the rows
    // already loaded, without a new text.
    ds.Close();
    auto *twice = new TField(&ds, ftInteger);
    twice->SetFieldName(u"Twice"_s);
    twice->SetFieldKind(fkCalculated);
    twice->SetDataSet(&ds);
    ds.SetOnCalcFields(TMethod::Bind(&counter, &TCounter::Calc));
    ds.Open();
    QCOMPARE(ds.FieldByName(u"Twice"_s)->AsInteger(), 6);
    QCOMPARE(ds.Lookup(u"Name"_s, u"Banana"_s, u"Twice"_s), QVariant(10));
    // Lookup calculated 10 for Banana's row; the current row must show its own 6 again afterwards.
    QCOMPARE(ds.FieldByName(u"Twice"_s)->AsInteger(), 6);
}

void TstUrADODataSet::reloadDropsTheLookupCursor()
{
    TurADODataSet ds(nullptr);
    QVERIFY(ds.LoadFromText(Customers()));
    // Searches once before the reload, so that anything kept from the old rows would be in place
    // to do harm.
    QVERIFY(ds.Locate(u"Name"_s, u"Banana"_s, {}));
    QVERIFY(ds.LoadFromText(Answer({{u"Name", ftString, 10}}, {{u"Cherry"_s}, {u"Banana"_s}})));
    QVERIFY(ds.Locate(u"Name"_s, u"Banana"_s, {}));
    // Banana was row 4 before and is row 2 now. A search in the old rows would give 4, and would
    // also still find Apple.
    QCOMPARE(ds.RecNo(), 2);
    QVERIFY(!ds.Locate(u"Name"_s, u"Apple"_s, {}));
}

void TstUrADODataSet::applyKeyInfo()
{
    // The columns vary one thing at a time: the case of the table name, a field name unlike its
    // base column, and a key column of another table.
    const QString text = Answer({{u"DDA001", ftString, 10, u"MOXDDA"_s, u"DDA001"_s, true},
                                 {u"DDA003", ftString, 40, u"moxdda"_s, u"DDA003"_s},
                                 {u"Alias", ftString, 40, u"MOXDDA"_s, u"DDA004"_s},
                                 {u"DEA002", ftString, 40, u"MOXDEA"_s, u"DEA002"_s, true},
                                 {u"DDA902", ftString, 10, u"MOXDDA"_s, u"DDA902"_s},
                                 {u"DDA904", ftString, 20, u"MOXDDA"_s, u"DDA904"_s}},
                                {{u"W01"_s, u"台北總倉"_s, u"x"_s, u"y"_s, u"u"_s, u"t"_s}});
    TurADODataSet ds(nullptr);
    QVERIFY(ds.LoadFromText(text));
    // Without an update table the flags stay as they are.
    QCOMPARE(ds.Fields(3)->ProviderFlags(), TProviderFlags(pfInUpdate | pfInWhere));
    // The blanks around the name must not matter, since the columns below still count as belonging
    // to this table.
    ds.SetUpdateTable(u" MOXDDA "_s);
    QVERIFY(ds.LoadFromText(text));
    QCOMPARE(ds.FieldByName(u"DDA001"_s)->ProviderFlags(), TProviderFlags(pfInUpdate | pfInWhere | pfInKey));
    // Its base table is spelled "moxdda", so the comparison of table names disregards case.
    QCOMPARE(ds.FieldByName(u"DDA003"_s)->ProviderFlags(), TProviderFlags(pfInUpdate));
    // No flags: the field is called Alias but its base column is DDA004.
    QCOMPARE(ds.FieldByName(u"Alias"_s)->ProviderFlags(), TProviderFlags());
    // Marked as a key, but of MOXDEA, so it gets no flags either.
    QCOMPARE(ds.FieldByName(u"DEA002"_s)->ProviderFlags(), TProviderFlags());
    // DDA902 and DDA904 are both non-key columns of the update table, yet their flags differ from
    // each other and from those of DDA003.
    QCOMPARE(ds.FieldByName(u"DDA902"_s)->ProviderFlags(), TProviderFlags(pfInWhere));
    QCOMPARE(ds.FieldByName(u"DDA904"_s)->ProviderFlags(), TProviderFlags(pfInUpdate | pfInWhere));
}

void TstUrADODataSet::filterTerm_data()
{
    // Index into the columns of Customers from 0: 1 is Name, 2 Qty, 3 Day, 4 Unit Price.
    QTest::addColumn<int>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("partial");
    QTest::addColumn<QString>("term");
    QTest::newRow("text") << 1 << QVariant(u"Apple"_s) << false << u"(Name='Apple')"_s;
    QTest::newRow("text, partial") << 1 << QVariant(u"Ap"_s) << true << u"(Name like 'Ap*')"_s;
    QTest::newRow("apostrophe") << 1 << QVariant(u"O'B"_s) << true << u"(Name like #O'B*#)"_s;
    // An empty partial value becomes an equality; like '*' would accept any text.
    QTest::newRow("empty partial") << 1 << QVariant(u""_s) << true << u"(Name='')"_s;
    QTest::newRow("null") << 1 << QVariant() << true << u"(Name=Null)"_s;
    // The partial option has no effect on a number.
    QTest::newRow("number") << 2 << QVariant(5) << true << u"(Qty=5)"_s;
    QTest::newRow("date") << 3 << QVariant(QDate(2006, 1, 2)) << false << u"(Day=#2006-01-02#)"_s;
    QTest::newRow("name with a space") << 4 << QVariant(1.5) << false << u"([Unit Price]=1.5)"_s;
}

void TstUrADODataSet::filterTerm()
{
    QFETCH(int, field);
    QFETCH(QVariant, value);
    QFETCH(bool, partial);
    QFETCH(QString, term);
    // The data set only supplies the field, whose name and type shape the term; FilterTerm itself
    // is static.
    TurADODataSet ds(nullptr);
    QVERIFY(ds.LoadFromText(Customers()));
    QCOMPARE(TurADODataSet::FilterTerm(ds.Fields(field), value, partial), term);
}

// Runs without a GUI. The include below is needed because classes with Q_OBJECT are defined in a
// source file.
QTEST_GUILESS_MAIN(TstUrADODataSet)
#include "tst_uradodataset.moc"
