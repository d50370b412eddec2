/*
 * Tests record set XML and the cursor over it. The early tests pass rows through the writer and
 * back through the reader, or hand the reader documents built in place, whole or in pieces, and
 * check the store or the error text. The later ones drive a TRecordSet through sort, filter, find,
 * clone and save. AllTypes and FullRow are parallel lists that several round trips rely on, and
 * the sample documents are found through an environment variable that must be set before the run.
 */
#include "platform/data/Decimal.h"
#include "platform/data/RecordSet.h"
#include "platform/data/RecordSetReader.h"
#include "platform/data/RecordSetWriter.h"
#include "platform/data/RecordStore.h"
#include "platform/data/RecordView.h"

#include <QBuffer>
#include <QFile>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString Fixture(const QString &name)
{
    // With MOX_TEST_SOURCE_DIR unset the variable reads as empty and the path starts at the file
    // system root, so the fixtures are not found.
    return qEnvironmentVariable("MOX_TEST_SOURCE_DIR") + u"/platform/data/fixtures/"_s + name;
}

QByteArray ReadFixture(const QString &name)
{
    QFile f(Fixture(name));
    // QVERIFY returns without a value and so cannot be used in a function with a result. qFatal
    // ends the whole run instead of failing one test.
    if (!f.open(QIODevice::ReadOnly))
        qFatal("fixture %s missing", qPrintable(name));
    return f.readAll();
}

// The opening of a record set document up to its rows: the usual
// prefixes and a schema of these attribute types.
QByteArray SchemaHead(const QByteArray &attributeTypes)
{
    // The root element is left open. Callers add the rs:data part and the closing xml tag
    // themselves, or leave them out to get a truncated document.
    return "<xml xmlns:s='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
           "xmlns:dt='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' xmlns:rs='urn:schemas-microsoft-com:rowset' "
           "xmlns:z='#RowsetSchema'><s:Schema id='RowsetSchema'><s:ElementType name='row' content='eltOnly'>"
           + attributeTypes + "</s:ElementType></s:Schema>";
}

// Every field type, with the extremes worth keeping.
TFieldDefs AllTypes()
{
    // The order here is a contract: FullRow gives its values by position and the tests address
    // columns by number, such as 7 for F, 10 for FMT, 13 for T, 19 for WM and 22 for Unit Price. A
    // new type belongs at the end, with a value added to FullRow, or those numbers must move too.
    TFieldDefs defs;
    defs.Add(u"S"_s, ftString, 40);
    defs.Add(u"FC"_s, ftFixedChar, 5);
    defs.Add(u"WS"_s, ftWideString, 60);
    defs.Add(u"SI"_s, ftSmallint);
    defs.Add(u"I"_s, ftInteger);
    defs.Add(u"W"_s, ftWord);
    defs.Add(u"LI"_s, ftLargeint);
    defs.Add(u"F"_s, ftFloat);
    defs.Add(u"CUR"_s, ftCurrency);
    // Precision and scale are set on the definition itself. The BCD sample fills 18 digits, 16
    // before the point and 2 after; the FMTBcd sample fills 38, 28 before and 10 after.
    TFieldDef bcd;
    bcd.Name = u"BCD"_s;
    bcd.DataType = ftBCD;
    bcd.Precision = 18;
    bcd.Scale = 2;
    defs.Add(bcd);
    TFieldDef fmt;
    fmt.Name = u"FMT"_s;
    fmt.DataType = ftFMTBcd;
    fmt.Precision = 38;
    fmt.Scale = 10;
    defs.Add(fmt);
    defs.Add(u"B"_s, ftBoolean);
    defs.Add(u"D"_s, ftDate);
    defs.Add(u"T"_s, ftTime);
    defs.Add(u"DT"_s, ftDateTime);
    defs.Add(u"TS"_s, ftTimeStamp);
    defs.Add(u"M"_s, ftMemo);
    defs.Add(u"G"_s, ftGuid);
    defs.Add(u"FW"_s, ftFixedWideChar, 4);
    defs.Add(u"WM"_s, ftWideMemo);
    defs.Add(u"AI"_s, ftAutoInc);
    defs.Add(u"BL"_s, ftBlob);
    // A name that is not an XML name and one that repeats.
    defs.Add(u"Unit Price"_s, ftFloat);
    defs.Add(u"S"_s, ftInteger);
    return defs;
}

// One value for each column of AllTypes, in the same order. The types need not match exactly,
// since roundTripKeepsEveryValue converts each value to its column's type before comparing.
QVariantList FullRow()
{
    // The first text holds markup characters, both quotes, a tab and line breaks. XML turns raw
    // tabs and line breaks in an attribute into spaces, so they survive only if written as
    // character references. The trailing spaces must survive too, and U+20000 takes a surrogate
    // pair in a QString. The byte array is given its length because it starts with a zero byte.
    return {
        u"臺北 & <x> 'q' \"d\"\t\n\r end "_s,
        u"AB   "_s,
        u"\U00020000 wide 喆堃"_s,
        -32768,
        std::numeric_limits<qint32>::max(),
        65535,
        std::numeric_limits<qint64>::min(),
        0.1,
        QVariant::fromValue(*TDecimal::FromText("102.875")),
        QVariant::fromValue(*TDecimal::FromText("-1234567890123456.78")),
        QVariant::fromValue(*TDecimal::FromText("1234567890123456789012345678.0123456789")),
        true,
        QDate(2006, 1, 1),
        QTime(13, 45, 10, 500),
        QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 999)),
        QDateTime(QDate(2024, 2, 29), QTime(0, 0)),
        u"line1\r\nline2"_s,
        u"{6F9619FF-8B86-D011-B42D-00C04FC964FF}"_s,
        u"寬字 "_s,
        QString(), // empty, not null
        7,
        QByteArray("\x00\x01\xfe\xff", 4),
        -2.5e-300,
        42,
    };
}

// Writes the rows, then reads the finished text back. Returns null if either half fails, so
// callers must check the store before using it.
std::shared_ptr<TRecordStore> RoundTrip(const TFieldDefs &defs, const QList<QVariantList> &rows,
                                        QString *text = nullptr)
{
    QString xml;
    TRecordSetWriter writer(xml);
    writer.WriteSchema(defs);
    for (const QVariantList &row : rows)
        writer.WriteRow(row);
    if (!writer.Finish())
        return nullptr;
    // The text is handed over before it is read, so a caller has it even when the read fails.
    if (text)
        *text = xml;
    QString error;
    auto store = TRecordSetReader::Read(xml.toUtf8(), &error);
    // Callers see only a null store, so the reader's reason goes to the test log here.
    if (!store)
        qWarning("%s", qPrintable(error));
    return store;
}

} // namespace

// Qt Test calls the private slots one after another in the order declared. A slot whose name ends
// in _data is not a test itself: it fills the table for the slot of the same name, which then runs
// once per row.
class TstRecordSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roundTripKeepsEveryValue();
    void roundTripInPieces();
    void readsTheSample();
    void readsWhateverThePrefixes();
    void readsValuesGivenOutOfOrder();
    void readsTextsPastTheSharedOnes();
    void rejectsBadInput_data();
    void rejectsBadInput();
    void rejectsBadFixtures_data();
    void rejectsBadFixtures();
    void readsPendingChanges();
    void readsLargeTextInWindows();
    void sortFilterFind();
    void cloneSharesRecords();
    void writerRejectsBadValueWithoutWritingTheRow();
    void saveWritesTheCursorsRecords();
};

// Writes three rows: the full one, one of nulls, and the full one with special floating point
// values. Names, types and values must all come back.
void TstRecordSet::roundTripKeepsEveryValue()
{
    const TFieldDefs defs = AllTypes();
    QVariantList nulls;
    for (int i = 0; i < defs.Count(); ++i)
        nulls.append(QVariant());
    QVariantList zeros = FullRow();
    // Columns 7 and 22 are both ftFloat. Negative zero compares equal to zero, so the end of the
    // test looks at its sign bit rather than its value.
    zeros[7] = -0.0;
    zeros[22] = std::numeric_limits<double>::infinity();
    QString text;
    auto store = RoundTrip(defs, {FullRow(), nulls, zeros}, &text);
    QVERIFY(store);
    QCOMPARE(store->RowCount(), 3);
    QCOMPARE(store->ColumnCount(), defs.Count());
    // Names come back, the alias ones through rs:name.
    for (int i = 0; i < defs.Count(); ++i) {
        QCOMPARE(store->FieldDefs()[i].Name, defs[i].Name);
        QCOMPARE(store->FieldDefs()[i].DataType, defs[i].DataType);
    }
    // A field name that cannot serve as the attribute name gets a generated one, c and its
    // zero-based position, with the real name kept in rs:name. The second S is at position 23, so
    // it becomes c23.
    QVERIFY(text.contains(u"name='c22' rs:name='Unit Price'"_s));
    QVERIFY(text.contains(u"name='c23' rs:name='S'"_s));

    const QVariantList row = FullRow();
    for (int c = 0; c < defs.Count(); ++c) {
        // The samples are plain values, such as an int for a smallint column, so the expected
        // value goes through the conversion for the column's type first.
        const QVariant expected = DataTypes::ConvertValue(row[c], defs[c].DataType);
        const QVariant actual = store->Value(c, 0);
        // Either test is enough: equal variants, or values that CompareValues finds equal though
        // the variants differ.
        QVERIFY2(actual == expected || DataTypes::CompareValues(actual, expected) == 0,
                 qPrintable(defs[c].Name + u": "_s + DataTypes::ValueToText(actual)));
        QVERIFY2(store->IsNull(c, 1), qPrintable(defs[c].Name));
    }
    // Empty text is not NULL; an exact decimal keeps every digit.
    QCOMPARE(store->Value(19, 0).toString(), QString());
    // The string comparison above would also pass for NULL, as an invalid variant gives an empty
    // string. Only this check tells the two apart.
    QVERIFY(!store->IsNull(19, 0));
    // 38 digits are far more than a double can hold, so a detour through floating point would show
    // here.
    QCOMPARE(store->Value(10, 0).value<TDecimal>().ToString(), u"1234567890123456789012345678.0123456789"_s);
    QCOMPARE(store->Value(0, 0).toString(), row[0].toString());
    QCOMPARE(store->Value(13, 0).toTime(), QTime(13, 45, 10, 500));
    QVERIFY(std::signbit(store->Value(7, 2).toDouble()));
    QVERIFY(std::isinf(store->Value(22, 2).toDouble()));
}

// Feeds the same document in pieces of several sizes. Pieces of 1, 2 and 3 bytes cut through tags,
// character references and UTF-8 sequences, where U+20000 alone takes four bytes, so the reader
// has to carry unfinished input from one Feed to the next.
void TstRecordSet::roundTripInPieces()
{
    QString text;
    auto whole = RoundTrip(AllTypes(), {FullRow(), FullRow()}, &text);
    QVERIFY(whole);
    const QByteArray utf8 = text.toUtf8();
    for (int piece : {1, 2, 3, 7, 64}) {
        TRecordSetReader reader;
        for (qsizetype pos = 0; pos < utf8.size(); pos += piece)
            QVERIFY(reader.Feed(QByteArrayView(utf8).sliced(pos, std::min<qsizetype>(piece, utf8.size() - pos))));
        // The store comes from Finish, not Feed, because only then is it known that no more input
        // follows.
        auto store = reader.Finish();
        QVERIFY2(store, qPrintable(reader.ErrorString()));
        QCOMPARE(store->RowCount(), 2);
        for (int c = 0; c < store->ColumnCount(); ++c)
            QCOMPARE(store->Value(c, 1), whole->Value(c, 1));
    }
}

// Checks types, field properties and values of a fixture with nine columns and two records. The
// expected values are tied to that fixture's content, so the two must change together.
void TstRecordSet::readsTheSample()
{
    TRecordSet rs;
    QBuffer buffer;
    buffer.setData(ReadFixture(u"recordset-sample.xml"_s));
    buffer.open(QIODevice::ReadOnly);
    QString error;
    QVERIFY2(rs.Open(buffer, &error), qPrintable(error));
    QCOMPARE(rs.FieldCount(), 9);
    QCOMPARE(rs.RecordCount(), 2);
    const TFieldDefs &f = rs.Fields();
    QCOMPARE(f[0].DataType, ftAutoInc);
    QCOMPARE(f[1].DataType, ftWideString);
    QCOMPARE(f[1].Size, 40);
    QCOMPARE(f[2].DataType, ftString);
    QCOMPARE(f[3].DataType, ftSmallint);
    QCOMPARE(f[4].DataType, ftFloat);
    QCOMPARE(f[5].DataType, ftBCD);
    QCOMPARE(f[5].Scale, 2);
    QCOMPARE(f[6].Name, u"Unit Price"_s);
    QCOMPARE(f[6].DataType, ftCurrency);
    QCOMPARE(f[7].DataType, ftTimeStamp);
    QCOMPARE(f[8].DataType, ftBoolean);
    QVERIFY(f[0].Required);
    QVERIFY(!f[1].Required);
    // Property names are asked for in upper case here and in lower case below, and both must be
    // found.
    QCOMPARE(rs.FieldProperty(0, u"BASETABLENAME"_s).toString(), u"Orders"_s);
    QCOMPARE(rs.FieldProperty(6, u"basecolumnname"_s).toString(), u"Unit Price"_s);
    QCOMPARE(rs.FieldProperty(0, u"KEYCOLUMN"_s).toBool(), true);
    QCOMPARE(rs.FieldProperty(1, u"KEYCOLUMN"_s).toBool(), false);

    // Open leaves the cursor on the first record, so values can be read without a move.
    QCOMPARE(rs.Value(u"Customer"_s).toString(), u"臺北商行 & Co."_s);
    QCOMPARE(rs.Value(u"Unit Price"_s).value<TDecimal>().ToString(), u"102.875"_s);
    QCOMPARE(rs.Value(u"OrderDate"_s).toDateTime(), QDateTime(QDate(2006, 1, 1), QTime(0, 0)));
    QCOMPARE(rs.Value(u"Shipped"_s).toBool(), true);
    rs.MoveNext();
    QCOMPARE(rs.Value(u"Customer"_s).toString(), u"O'Brien"_s);
    // NULL is returned as an invalid variant.
    QVERIFY(!rs.Value(u"Region"_s).isValid());
    QVERIFY(!rs.Value(u"Weight"_s).isValid());
    QCOMPARE(rs.Value(u"Qty"_s).toInt(), -3);
    // The cursor was on the second and last record, so this move takes it past the end.
    rs.MoveNext();
    QVERIFY(rs.Eof());
}

// Elements must be matched by namespace and not by prefix: two rows use the default namespace and
// the third declares a prefix of its own. Column N has its type in a child element, while X
// carries type and length as attributes of the AttributeType.
void TstRecordSet::readsWhateverThePrefixes()
{
    // Other prefixes, a default namespace for the rows, UTF-8 BOM and an XML
    // declaration: the same record set.
    const QByteArray text =
        "\xEF\xBB\xBF<?xml version='1.0'?><root xmlns:a='uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882' "
        "xmlns:b='uuid:C2F41010-65B3-11d1-A29F-00AA00C14882' xmlns:c='urn:schemas-microsoft-com:rowset'>"
        "<!-- saved elsewhere --><a:Schema id='RowsetSchema'><a:ElementType name='row' content='eltOnly'>"
        "<a:AttributeType name='N' c:number='1'><a:datatype b:type='i4'/></a:AttributeType>"
        "<a:AttributeType name='X' c:number='2' c:nullable='true' b:type='string' c:dbtype='str' b:maxLength='8'/>"
        "</a:ElementType></a:Schema><c:data xmlns='#RowsetSchema'><row N='1' X='a'/><row X='b' N='2'/>"
        "<q:row xmlns:q='#RowsetSchema' N='3'/></c:data></root>";
    QString error;
    auto store = TRecordSetReader::Read(text, &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(store->RowCount(), 3);
    QCOMPARE(store->FieldDefs()[1].DataType, ftString);
    QCOMPARE(store->FieldDefs()[1].Size, 8);
    // This row gives X before N, so the values must be placed by name.
    QCOMPARE(store->Value(0, 1).toInt(), 2);
    QCOMPARE(store->Value(1, 1).toString(), u"b"_s);
    // The third row leaves X out, which reads as NULL.
    QVERIFY(store->IsNull(1, 2));
}

// A row's columns in any order: those given after a column that follows them
// fill the slot already added for them.
void TstRecordSet::readsValuesGivenOutOfOrder()
{
    const QByteArray head =
        SchemaHead("<s:AttributeType name='T' rs:nullable='true'><s:datatype dt:type='string'/></s:AttributeType>"
                   "<s:AttributeType name='G' rs:nullable='true'><s:datatype dt:type='uuid'/></s:AttributeType>"
                   "<s:AttributeType name='D' rs:nullable='true'><s:datatype dt:type='dateTime'/></s:AttributeType>"
                   "<s:AttributeType name='F' rs:nullable='true'><s:datatype dt:type='r8'/></s:AttributeType>"
                   "<s:AttributeType name='B' rs:nullable='true'><s:datatype dt:type='boolean'/></s:AttributeType>"
                   "<s:AttributeType name='N'><s:datatype dt:type='int'/></s:AttributeType>")
        + "<rs:data>";
    const QByteArray guid = "{6F9619FF-8B86-D011-B42D-00C04FC964FF}";
    QString error;
    // The schema order is T, G, D, F, B, N. The first row gives exactly the reverse, so N comes
    // while the five columns before it still have no value. The second row leaves out G to B,
    // which must read as NULL, and the third goes back from N to T.
    const QByteArray rows = "<z:row N='1' B='1' F='2.5' D='2024-05-01T08:30:00' G='" + guid
                            + "' T='甲'/><z:row T='甲' N='2'/><z:row N='3' T='乙'/></rs:data></xml>";
    auto store = TRecordSetReader::Read(QByteArray(head + rows), &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(store->RowCount(), 3);
    QCOMPARE(store->Value(0, 0).toString(), u"甲"_s);
    // The expected text goes through the same conversion, so the test does not depend on how a
    // GUID is spelled once stored.
    QCOMPARE(store->Value(1, 0).toString(), DataTypes::ConvertValue(QString::fromLatin1(guid), ftGuid).toString());
    QCOMPARE(store->Value(2, 0).toDateTime(), QDateTime(QDate(2024, 5, 1), QTime(8, 30)));
    QCOMPARE(store->Value(3, 0).toDouble(), 2.5);
    QCOMPARE(store->Value(4, 0).toBool(), true);
    QCOMPARE(store->Value(0, 1).toString(), u"甲"_s);
    QVERIFY(store->IsNull(1, 1));
    QCOMPARE(store->Value(5, 1).toInt(), 2);
    QCOMPARE(store->Value(0, 2).toString(), u"乙"_s);

    // A bad value fails the read wherever the column stands in its row.
    for (const QByteArray &row : {QByteArray("<z:row G='{xyz}' N='1'/>"), QByteArray("<z:row N='1' G='{xyz}'/>")}) {
        // G stands before N in the schema. The first row therefore gives it in order, while the
        // second fills it in after N, and both ways must report the same error.
        QVERIFY(!TRecordSetReader::Read(QByteArray(head + row + "</rs:data></xml>"), &error));
        QVERIFY2(error.contains(u"is not a valid GUID"_s), qPrintable(error));
    }
}

// Past the texts a column shares, new and repeated texts still read as given.
void TstRecordSet::readsTextsPastTheSharedOnes()
{
    QByteArray text =
        SchemaHead("<s:AttributeType name='T'><s:datatype dt:type='string'/></s:AttributeType>") + "<rs:data>";
    // More distinct texts than 65536, the number of values 16 bits can hold. The rows checked
    // below lie on both sides of that count.
    const int distinct = 70000;
    for (int i = 0; i < distinct; ++i)
        text += "<z:row T='t" + QByteArray::number(i) + "'/>";
    for (int i = 0; i < 10; ++i)
        text += "<z:row T='t" + QByteArray::number(i % 3) + "'/>";
    text += "</rs:data></xml>";
    QString error;
    auto store = TRecordSetReader::Read(text, &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(store->RowCount(), distinct + 10);
    QCOMPARE(store->Value(0, 65535).toString(), u"t65535"_s);
    // The last ten rows repeat t0, t1 and t2, which were first seen at the very start. Row 70004,
    // for example, has i = 4 and must read t1.
    QCOMPARE(store->Value(0, 65537).toString(), u"t65537"_s);
    QCOMPARE(store->Value(0, distinct - 1).toString(), u"t69999"_s);
    for (int i = 0; i < 10; ++i)
        QCOMPARE(store->Value(0, distinct + i).toString(), u"t%1"_s.arg(i % 3));
}

// Each row pairs a document with a fragment of the error expected for it. Rewording a message in
// the reader or converter means changing the fragment here.
void TstRecordSet::rejectsBadInput_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("message");
    const QByteArray head =
        SchemaHead("<s:AttributeType name='N'><s:datatype dt:type='int'/></s:AttributeType>"
                   "<s:AttributeType name='D' rs:nullable='true'><s:datatype dt:type='dateTime'/></s:AttributeType>");
    QTest::newRow("empty") << QByteArray() << u"no document"_s;
    QTest::newRow("plain text") << QByteArray("FALSE") << u"text outside"_s;
    QTest::newRow("other document") << QByteArray("<MOX><Response/></MOX>") << u"no rs:data"_s;
    QTest::newRow("no schema") << QByteArray("<xml xmlns:rs='urn:schemas-microsoft-com:rowset'><rs:data/></xml>")
                               << u"schema is missing"_s;
    // The part of the head before the first column is 250 bytes long, so 300 bytes end inside that
    // column's datatype tag. A much longer or shorter head would move the cut elsewhere.
    QTest::newRow("truncated in schema") << head.left(300) << u"ends before"_s;
    QTest::newRow("truncated in rows") << head + "<rs:data><z:row N='1'/><z:row N='2" << u"ends before"_s;
    QTest::newRow("truncated before root end") << head + "<rs:data><z:row N='1'/></rs:data>" << u"ends before"_s;
    // The head is copied first because replace changes the array it is called on.
    QTest::newRow("unknown type") << QByteArray(head).replace("dt:type='int'", "dt:type='vector'") + "<rs:data/></xml>"
                                  << u"Unknown data type 'vector'"_s;
    QTest::newRow("attribute not in schema")
        << head + "<rs:data><z:row N='1' Q='x'/></rs:data></xml>" << u"'Q' is not a column"_s;
    QTest::newRow("integer junk") << head + "<rs:data><z:row N='12a'/></rs:data></xml>" << u"not a valid integer"_s;
    // One more than 2147483647, the largest 32-bit signed integer.
    QTest::newRow("integer overflow") << head + "<rs:data><z:row N='2147483648'/></rs:data></xml>"
                                      << u"not a valid integer"_s;
    // The form is right but February has no 30th day, so the calendar has to be checked as well as
    // the pattern.
    QTest::newRow("bad date") << head + "<rs:data><z:row N='1' D='2006-02-30T00:00:00'/></rs:data></xml>"
                              << u"not a valid date"_s;
    QTest::newRow("column twice") << head + "<rs:data><z:row N='1' N='2'/></rs:data></xml>" << u""_s;
    QTest::newRow("mismatched tags") << head + "<rs:data><z:row N='1'></z:rox></rs:data></xml>" << u"Malformed"_s;
    QTest::newRow("unknown element") << head + "<rs:data><z:other N='1'/></rs:data></xml>" << u"Unexpected element"_s;
    QTest::newRow("text in data") << head + "<rs:data>junk<z:row N='1'/></rs:data></xml>" << u"Unexpected text"_s;
    QTest::newRow("doctype") << "<!DOCTYPE xml [<!ENTITY e 'x'>]>" + head + "<rs:data/></xml>" << u"document type"_s;
    QTest::newRow("content after") << head + "<rs:data/></xml><xml/>" << u"after the document"_s;
}

void TstRecordSet::rejectsBadInput()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, message);
    QString error;
    auto store = TRecordSetReader::Read(text, &error);
    QVERIFY(!store);
    QVERIFY2(error.contains(message), qPrintable(error));
}

void TstRecordSet::rejectsBadFixtures_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("data packet") << u"not-a-recordset.xml"_s;
    QTest::newRow("truncated") << u"truncated.xml"_s;
}

// Takes the failure through TRecordSet::Open, which must return false, give an error text and
// leave the record set closed.
void TstRecordSet::rejectsBadFixtures()
{
    QFETCH(QString, file);
    QFile f(Fixture(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    TRecordSet rs;
    QString error;
    QVERIFY(!rs.Open(f, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(rs.State(), TRecordSet::adStateClosed);
}

// Reads the current state of pending changes: an updated row counts once with its new values, an
// inserted row counts, and a deleted one does not. The rows are therefore 1, 20 and 3, without the
// original 2 and the deleted 4.
void TstRecordSet::readsPendingChanges()
{
    const QByteArray text =
        SchemaHead("<s:AttributeType name='N'><s:datatype dt:type='int'/></s:AttributeType>")
        + "<rs:data><z:row N='1'/>"
          "<rs:update><rs:original><z:row N='2'/></rs:original><z:row N='20'/></rs:update>"
          "<rs:insert><z:row N='3'/></rs:insert><rs:delete><z:row N='4'/></rs:delete></rs:data></xml>";
    QString error;
    auto store = TRecordSetReader::Read(text, &error);
    QVERIFY2(store, qPrintable(error));
    QCOMPARE(store->RowCount(), 3);
    QCOMPARE(store->Value(0, 1).toInt(), 20);
    QCOMPARE(store->Value(0, 2).toInt(), 3);
}

void TstRecordSet::readsLargeTextInWindows()
{
    // Several megabytes: rows are parsed in windows, some records wrapped in
    // rs:insert so that a window may end inside one; fed in odd pieces.
    QByteArray text =
        SchemaHead("<s:AttributeType name='N'><s:datatype dt:type='int'/></s:AttributeType>"
                   "<s:AttributeType name='T' rs:nullable='true'><s:datatype dt:type='string'/></s:AttributeType>")
        + "\n<rs:data>\n";
    const int rows = 60000;
    for (int i = 0; i < rows; ++i) {
        // The text holds named and numeric references, so decoding is checked too: &#x4E2D; must
        // read as 中. The remainder by 977 makes the texts repeat.
        const QByteArray row = "<z:row N='" + QByteArray::number(i) + "' T='臺北 &amp; &#x4E2D; "
                               + QByteArray::number(i % 977) + " &gt; ...............'/>\n";
        // Rows 0, 97, 194 and so on are wrapped. The comment after them holds a > and unpaired
        // quotes, which must not be taken for the end of a tag or the start of a value.
        if (i % 97 == 0)
            text += "<rs:insert>" + row + "<!-- > ' \" --></rs:insert>\n";
        else
            text += row;
    }
    text += "</rs:data>\n</xml>\n";
    // The text comes to about 4.2 million bytes, just over the 4194304 required, so a slightly
    // shorter row or a lower count fails here.
    QVERIFY(text.size() > 4 << 20);
    TRecordSetReader reader;
    // The size is given before the first Feed. It is optional, as the reader further down works
    // without it.
    reader.SetExpectedSize(text.size());
    for (qsizetype pos = 0; pos < text.size(); pos += 100003)
        QVERIFY(reader.Feed(QByteArrayView(text).sliced(pos, std::min<qsizetype>(100003, text.size() - pos))));
    auto store = reader.Finish();
    QVERIFY2(store, qPrintable(reader.ErrorString()));
    QCOMPARE(store->RowCount(), rows);
    // 0 and 97 are wrapped rows, 96 and 98 the plain ones next to a wrapped row, and the last
    // index shows that nothing was lost at the end.
    for (int i : {0, 1, 96, 97, 98, 12345, rows - 1}) {
        QCOMPARE(store->Value(0, i).toInt(), i);
        QCOMPARE(store->Value(1, i).toString(), u"臺北 & 中 %1 > ..............."_s.arg(i % 977));
    }
    // The same text cut short fails, however it is fed.
    TRecordSetReader cut;
    // Feed accepts the half document, since more could still follow. The cut becomes an error only
    // in Finish.
    QVERIFY(cut.Feed(QByteArrayView(text).first(text.size() / 2)));
    QVERIFY(!cut.Finish());
    QVERIFY(cut.ErrorString().contains(u"ends before"_s));
}

void TstRecordSet::sortFilterFind()
{
    TFieldDefs defs;
    defs.Add(u"Name"_s, ftWideString, 20);
    defs.Add(u"Qty"_s, ftInteger);
    defs.Add(u"Day"_s, ftDate);
    TRecordSet rs;
    rs.Open(defs);
    const QList<QVariantList> rows = {{u"beta"_s, 3, QDate(2006, 1, 2)},
                                      {u"Alpha"_s, 1, QDate(2006, 1, 1)},
                                      {u"alpha"_s, 2, QVariant()},
                                      {QVariant(), 4, QDate(2006, 1, 3)}};
    for (const QVariantList &row : rows) {
        // The values set after AddNew go to the new record, and the next AddNew needs no separate
        // call to post them.
        rs.AddNew();
        for (int c = 0; c < row.size(); ++c)
            rs.SetValue(c, row[c]);
    }
    QCOMPARE(rs.RecordCount(), 4);

    // Text without regard to case, stable, nulls first; DESC per field.
    rs.SetSort(u"Name ASC, Qty DESC"_s);
    // The order is now the null name (4), alpha (2), Alpha (1), beta (3). The two alphas are equal
    // without regard to case, so Qty DESC decides between them.
    rs.MoveFirst();
    QVERIFY(!rs.Value(0).isValid());
    rs.MoveNext();
    QCOMPARE(rs.Value(1).toInt(), 2);
    rs.MoveNext();
    QCOMPARE(rs.Value(1).toInt(), 1);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, rs.SetSort(u"Nope"_s));

    // Both alphas match the pattern, and Qty >= 2 leaves only the one with 2.
    rs.SetFilter(u"Name LIKE 'AL*' AND Qty >= 2"_s);
    QCOMPARE(rs.RecordCount(), 1);
    QCOMPARE(rs.Value(0).toString(), u"alpha"_s);
    // Matches beta by its date and alpha by its missing one. The next filter drops alpha for the
    // missing date and Alpha for its Qty of 1, which leaves beta and the null name.
    rs.SetFilter(u"[Day] = #2006-01-02# OR Day IS NULL"_s);
    QCOMPARE(rs.RecordCount(), 2);
    rs.SetFilter(u"NOT (Day IS NULL) AND (Qty <> 1)"_s);
    QCOMPARE(rs.RecordCount(), 2);
    rs.SetFilter(QString());
    QCOMPARE(rs.RecordCount(), 4);

    rs.MoveFirst();
    QVERIFY(rs.Find(u"Qty = 3"_s));
    const TBookmark mark = rs.Bookmark();
    QCOMPARE(rs.Value(0).toString(), u"beta"_s);
    // The second argument skips records from the current one. Beta is last in the sorted order, so
    // a search starting one record later finds nothing and ends at Eof.
    QVERIFY(!rs.Find(u"Qty = 3"_s, 1));
    QVERIFY(rs.Eof());
    rs.MoveLast();
    // Going back from beta, whose 3 does not match, the first record below 3 is Alpha with 1.
    QVERIFY(rs.Find(u"Qty < 3"_s, 0, TRecordSet::adSearchBackward));
    QCOMPARE(rs.Value(1).toInt(), 1);
    rs.SetSort(QString());
    // A bookmark stands for the record and not its position: without the sort beta is first again,
    // and the mark still leads to it.
    rs.SetBookmark(mark);
    QCOMPARE(rs.Value(1).toInt(), 3);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, rs.Find(u"Qty = 'x'"_s));
}

// A clone has its own position and sort order over the same records. The argument true makes it
// read-only.
void TstRecordSet::cloneSharesRecords()
{
    TFieldDefs defs;
    defs.Add(u"N"_s, ftInteger);
    TRecordSet rs;
    rs.Open(defs);
    for (int i = 0; i < 3; ++i) {
        rs.AddNew();
        rs.SetValue(0, i);
    }
    auto clone = rs.Clone(true);
    QCOMPARE(clone->RecordCount(), 3);
    // Positions count from 1. The clone starts on the first record although the record set it came
    // from stands on the third.
    QCOMPARE(clone->AbsolutePosition(), 1);
    clone->SetSort(u"N DESC"_s);
    clone->MoveFirst();
    QCOMPARE(clone->Value(0).toInt(), 2);
    // Bookmarks are shared between clones.
    rs.SetBookmark(clone->Bookmark());
    QCOMPARE(rs.Value(0).toInt(), 2);
    // A change through the record set shows in the clone, a read-only clone
    // refuses changes.
    rs.SetValue(0, 9);
    // The bookmark put both cursors on the same record, so the clone sees the new value without
    // moving.
    QCOMPARE(clone->Value(0).toInt(), 9);
    rs.AddNew();
    rs.SetValue(0, 10);
    QCOMPARE(clone->RecordCount(), 4);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, clone->SetValue(0, 1));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, clone->AddNew());
}

// A row with a value that does not fit must throw without leaving part of itself in the text, and
// the writer must stay usable. Of the four rows tried, only the first and last may be read back.
void TstRecordSet::writerRejectsBadValueWithoutWritingTheRow()
{
    TFieldDefs defs;
    defs.Add(u"N"_s, ftSmallint);
    defs.Add(u"S"_s, ftString, 10);
    QString xml;
    TRecordSetWriter writer(xml);
    writer.WriteSchema(defs);
    writer.WriteRow(QVariantList{1, u"a"_s});
    // 70000 is beyond 32767, the largest smallint. The next row fails because its text is not a
    // number.
    QVERIFY_THROWS_EXCEPTION(EConvertError, writer.WriteRow(QVariantList{70000, u"b"_s}));
    QVERIFY_THROWS_EXCEPTION(EConvertError, writer.WriteRow(QVariantList{u"x"_s, u"b"_s}));
    // Spaces around a number are accepted, so this text is stored as 2.
    writer.WriteRow(QVariantList{u" 2 "_s, QVariant()});
    QVERIFY(writer.Finish());
    auto store = TRecordSetReader::Read(xml.toUtf8());
    QVERIFY(store);
    QCOMPARE(store->RowCount(), 2);
    QCOMPARE(store->Value(0, 1).toInt(), 2);
    QVERIFY(store->IsNull(1, 1));
}

// Saves a filtered cursor and opens the result again. Only records that pass the filter may be
// written: Qty < 0 leaves O'Brien, with -3.
void TstRecordSet::saveWritesTheCursorsRecords()
{
    QBuffer in;
    in.setData(ReadFixture(u"recordset-sample.xml"_s));
    in.open(QIODevice::ReadOnly);
    TRecordSet rs;
    QVERIFY(rs.Open(in));
    rs.SetFilter(u"Qty < 0"_s);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QVERIFY(rs.Save(out));
    // The buffer was open for writing only. Closing keeps its bytes, and opening it again starts
    // reading from the beginning.
    out.close();
    out.open(QIODevice::ReadOnly);
    TRecordSet again;
    QVERIFY(again.Open(out));
    QCOMPARE(again.RecordCount(), 1);
    QCOMPARE(again.Value(u"Customer"_s).toString(), u"O'Brien"_s);
    // Compares the whole field list, so the definitions must survive saving and reading unchanged.
    QCOMPARE(again.Fields(), rs.Fields());
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TstRecordSet)
#include "tst_recordset.moc"
