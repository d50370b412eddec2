// Data view styles: the style table kept in step with a result set's fields
// (fields added, missing, hidden, reordered), the defaults by field type, the
// style file (round trip, atomic replacement, files that do not read or name
// fields the result set lacks), per-field queries and negative number styles.

#include "report/RPDataViewFmt.h"

#include "platform/data/ADODataSet.h"
#include "platform/data/Field.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::ReadAll;
using TestSupport::WriteFile;

// Checks data view styles against result sets that have fields but no rows. Helpers build the
// result set, the style rows and the bytes of a style file; a test writes the file, attaches the
// data set, loads, and compares the table as name:seq pairs. The data set is attached before Load,
// because the outcome depends on both: matching fields take the file's values, otherwise the
// defaults stand. One temporary folder serves all tests, so each uses file names of its own, and
// none.xml is left unwritten to get the defaults.
struct TColumn
{
    QString Name;
    TFieldType Type;
    // Stays 0 for types without a width, so a column can be given as just name and type.
    int Size = 0;
};

std::unique_ptr<TADODataSet> ResultSet(const QList<TColumn> &columns)
{
    auto data = std::make_unique<TADODataSet>(nullptr);
    for (const TColumn &column : columns)
        data->FieldDefs().Add(column.Name, column.Type, column.Size);
    data->CreateDataSet();
    return data;
}

// Every field is a string of width 10, whose default length would be 10 and whose default caption
// is the field name. Row differs from both on purpose.
std::unique_ptr<TADODataSet> ResultSet(const QStringList &names)
{
    QList<TColumn> columns;
    for (const QString &name : names)
        columns.append({name, ftString, 10});
    return ResultSet(columns);
}

// Caption "A?" and length 7 are not what a field A gets by default, so a test can tell values read
// from a file from defaults.
TFieldStyle Row(int seq, const QString &name, bool visible = true)
{
    TFieldStyle style;
    style.Seq = seq;
    style.FieldName = name;
    style.Caption = name + u"?"_s;
    style.Length = 7;
    style.Visible = visible;
    return style;
}

// name:seq pairs in table order.
QStringList Order(const TDataViewStyleTable &table)
{
    QStringList order;
    for (const TFieldStyle &row : table.Rows())
        order.append(row.FieldName + u':' + QString::number(row.Seq));
    return order;
}

// The rows go into the packet as given, without a result set to check them against. That is how
// files with unknown fields or wild values come about.
QByteArray StyleFile(const QList<TFieldStyle> &rows)
{
    TDataViewStyleTable table;
    for (const TFieldStyle &row : rows)
        table.Append(row);
    return table.ToPacket().toUtf8();
}

} // namespace

class tst_RPDataViewFmt : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QString File(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    void defaultsByFieldType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("length");
        // Align is 1 for the number types and 0 for texts, dates and times. A text takes its
        // field's width, so 30 gives 30, but 4000 is held to 40.
        QTest::newRow("currency") << int(ftCurrency) << 0 << 1 << 12;
        QTest::newRow("string 30") << int(ftString) << 30 << 0 << 30;
        // The host declares texts of unknown width 4000 characters wide.
        QTest::newRow("string 4000") << int(ftString) << 4000 << 0 << 40;
        QTest::newRow("date-time") << int(ftDateTime) << 0 << 0 << 20;
        QTest::newRow("small integer") << int(ftSmallint) << 0 << 1 << 6;
        QTest::newRow("integer") << int(ftInteger) << 0 << 1 << 10;
        QTest::newRow("word") << int(ftWord) << 0 << 1 << 5;
        QTest::newRow("float") << int(ftFloat) << 0 << 1 << 12;
        QTest::newRow("date") << int(ftDate) << 0 << 0 << 10;
        QTest::newRow("time") << int(ftTime) << 0 << 0 << 8;
        // No size of its own: still a column one can see.
        QTest::newRow("64-bit integer") << int(ftLargeint) << 0 << 1 << 10;
    }
    void defaultsByFieldType()
    {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(int, align);
        QFETCH(int, length);
        // KEY stands first so that F gets Seq 2, which shows that numbering starts at 1 and
        // follows the fields.
        const auto data = ResultSet(QList<TColumn>{{u"KEY"_s, ftString, 4}, {u"F"_s, TFieldType(type), size}});
        TDataViewFmt style(nullptr);
        style.SetDataSet(data.get());
        // The file does not exist. That is no failure: the defaults are taken and the result is
        // lrLoaded.
        QCOMPARE(style.Load(File(u"none.xml"_s)), TDataViewFmt::lrLoaded);
        const TFieldStyle *field = style.GetFieldStyle(u"F");
        QVERIFY(field);
        QCOMPARE(field->Seq, 2);
        QCOMPARE(field->Caption, u"F"_s);
        QCOMPARE(field->Align, align);
        QCOMPARE(field->Length, length);
        QCOMPARE(field->BGColor, TFieldStyle::White);
        QVERIFY(field->Visible);
        QCOMPARE(field->NegStyle, 0);
        // Filling in defaults does not count as a change to be saved.
        QVERIFY(!style.Modified());
    }

    // A style file read for result sets that differ from the one it was saved for.
    void fileAgainstResultSet_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QList<TFieldStyle>>("file");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("same fields") << QStringList{u"A"_s, u"B"_s} << QList{Row(1, u"A"_s), Row(2, u"B"_s)}
                                     << int(TDataViewFmt::lrLoaded) << QStringList{u"A:1"_s, u"B:2"_s};
        // C lies between A and B in the result set, yet goes to the end with 3, since the file's
        // order comes first and new fields follow.
        QTest::newRow("a field added last")
            << QStringList{u"A"_s, u"C"_s, u"B"_s} << QList{Row(1, u"A"_s), Row(2, u"B"_s)}
            << int(TDataViewFmt::lrLoaded) << QStringList{u"A:1"_s, u"B:2"_s, u"C:3"_s};
        QTest::newRow("order of the file kept")
            << QStringList{u"A"_s, u"B"_s, u"C"_s} << QList{Row(1, u"C"_s), Row(2, u"A"_s), Row(3, u"B"_s)}
            << int(TDataViewFmt::lrLoaded) << QStringList{u"C:1"_s, u"A:2"_s, u"B:3"_s};
        // A hidden field keeps its row and its number; the test body compares Visible separately.
        QTest::newRow("hidden field kept")
            << QStringList{u"A"_s, u"B"_s} << QList{Row(1, u"A"_s, false), Row(2, u"B"_s)}
            << int(TDataViewFmt::lrLoaded) << QStringList{u"A:1"_s, u"B:2"_s};
        // The file is not the result set's: the defaults, and the file as it was.
        QTest::newRow("a field in another case")
            << QStringList{u"A"_s, u"B"_s} << QList{Row(1, u"A"_s), Row(2, u"b"_s)}
            << int(TDataViewFmt::lrUnknownFields) << QStringList{u"A:1"_s, u"B:2"_s};
        // One unknown field turns down the whole file. The result is not the file's rows without B
        // but the defaults, where C has number 2.
        QTest::newRow("a field missing") << QStringList{u"A"_s, u"C"_s}
                                         << QList{Row(1, u"A"_s), Row(2, u"B"_s), Row(3, u"C"_s)}
                                         << int(TDataViewFmt::lrUnknownFields) << QStringList{u"A:1"_s, u"C:2"_s};
    }
    void fileAgainstResultSet()
    {
        QFETCH(QStringList, fields);
        QFETCH(QList<TFieldStyle>, file);
        QFETCH(int, result);
        QFETCH(QStringList, order);
        // The row's tag names the file, so the data rows do not share one.
        const QString fileName = File(QString::fromLatin1(QTest::currentDataTag()) + u".xml"_s);
        // Kept to show after loading that Load leaves the file on disk untouched.
        const QByteArray bytes = StyleFile(file);
        QVERIFY(WriteFile(fileName, bytes));
        const auto data = ResultSet(fields);
        TDataViewFmt style(nullptr);
        style.SetDataSet(data.get());
        QString why;
        QCOMPARE(int(style.Load(fileName, &why)), result);
        QCOMPARE(Order(style.Styles()), order);
        QVERIFY(!style.Modified());
        QCOMPARE(ReadAll(fileName), bytes);
        if (result == TDataViewFmt::lrUnknownFields) {
            // The reason is the bare name of the offending field, "b" in one row and "B" in the
            // other, hence the comparison without case.
            QVERIFY(why.compare(u"B"_s, Qt::CaseInsensitive) == 0);
            // The file says "A?", so a plain "A" proves that none of its values were taken, not
            // even for a field that matches.
            QCOMPARE(style.GetFieldStyle(u"A")->Caption, u"A"_s);
            return;
        }
        // What the file says of the fields it knows.
        for (const TFieldStyle &row : file) {
            const TFieldStyle *loaded = style.GetFieldStyle(row.FieldName);
            QVERIFY(loaded);
            QCOMPARE(loaded->Caption, row.Caption);
            QCOMPARE(loaded->Length, row.Length);
            QCOMPARE(loaded->Visible, row.Visible);
        }
    }

    // Unlike Load, which refuses a file with an unknown field, SyncWithData mends the table in
    // place: B is dropped, C moves up from 3 to 2 and the new D is added as 3.
    void syncDropsRowsOfLostFields()
    {
        const auto data = ResultSet(QStringList{u"A"_s, u"C"_s, u"D"_s});
        TDataViewFmt style(nullptr);
        style.SetDataSet(data.get());
        TDataViewStyleTable table;
        for (const TFieldStyle &row : {Row(1, u"A"_s), Row(2, u"B"_s), Row(3, u"C"_s)})
            table.Append(row);
        style.SetStyles(table);
        style.SyncWithData();
        QCOMPARE(Order(style.Styles()), (QStringList{u"A:1"_s, u"C:2"_s, u"D:3"_s}));
        QVERIFY(style.Modified());
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no XML") << QByteArray("not a style");
        // The first 120 bytes end before the closing tags, so the XML is not well formed.
        QTest::newRow("cut short") << StyleFile({Row(1, u"A"_s)}).left(120);
        // This one is a well-formed packet, but its single column X is none of the style's.
        QTest::newRow("no style columns")
            << QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
                          "<FIELD attrname=\"X\" fieldtype=\"i4\"/></FIELDS><PARAMS/></METADATA><ROWDATA/>"
                          "</DATAPACKET>");
        QByteArray twice = StyleFile({Row(1, u"A"_s), Row(2, u"B"_s)});
        // The second row now names A as well, while its caption stays "B?". A field may have one
        // row in a file, so the file is refused.
        twice.replace("FieldName=\"B\"", "FieldName=\"A\"");
        QTest::newRow("a field twice") << twice;
    }
    void unreadableFiles()
    {
        QFETCH(QByteArray, bytes);
        const QString fileName = File(u"broken.xml"_s);
        // Each data row overwrites the same file before loading it.
        QVERIFY(WriteFile(fileName, bytes));
        const auto data = ResultSet(QStringList{u"A"_s, u"B"_s});
        TDataViewFmt style(nullptr);
        style.SetDataSet(data.get());
        QString why;
        QCOMPARE(style.Load(fileName, &why), TDataViewFmt::lrUnreadable);
        QVERIFY(!why.isEmpty());
        // After a refusal the style is still usable: it holds the defaults for the result set.
        QCOMPARE(Order(style.Styles()), (QStringList{u"A:1"_s, u"B:2"_s}));
        QCOMPARE(ReadAll(fileName), bytes);
    }

    // Values outside their range do not make a file unreadable; each is replaced on its own.
    // Length 100000 is cut to the upper limit of 255, while Align 7 and NegStyle -2 fall back to
    // left and to black with a minus.
    void valuesOutOfRange()
    {
        TFieldStyle wild = Row(1, u"A"_s);
        wild.Length = 100000;
        wild.Align = 7;
        wild.NegStyle = -2;
        const QString fileName = File(u"wild.xml"_s);
        QVERIFY(WriteFile(fileName, StyleFile({wild})));
        const auto data = ResultSet(QStringList{u"A"_s});
        TDataViewFmt style(nullptr);
        style.SetDataSet(data.get());
        QCOMPARE(style.Load(fileName), TDataViewFmt::lrLoaded);
        const TFieldStyle *loaded = style.GetFieldStyle(u"A");
        QCOMPARE(loaded->Length, 255);
        QCOMPARE(loaded->Align, int(TFieldStyle::alLeft));
        QCOMPARE(loaded->NegStyle, int(TFieldStyle::nsMinusBlack));
    }

    void saveAndLoadAgain()
    {
        const auto data = ResultSet(QList<TColumn>{{u"DOC"_s, ftString, 12}, {u"AMOUNT"_s, ftCurrency}});
        TDataViewFmt style(nullptr);
        style.SetDataSet(data.get());
        // Loading a file that is not there fills the table with defaults, giving DOC number 1 and
        // AMOUNT number 2.
        style.Load(File(u"none.xml"_s));
        TDataViewStyleTable table = style.Styles();
        TFieldStyle amount = table.At(1);
        amount.Seq = 0; // first
        amount.Caption = u"金額（含稅）"_s;
        amount.BGColor = 0x00C0FFFF;
        amount.NegStyle = TFieldStyle::nsParenthesesRed;
        // Replace puts the row in its place by Seq. With 0 it comes before DOC's 1, so AMOUNT
        // moves to index 0 and DOC is what At(1) returns next.
        table.Replace(1, amount);
        TFieldStyle doc = table.At(1);
        doc.Visible = false;
        table.Replace(1, doc);
        style.SetStyles(table);
        QVERIFY(style.Modified());
        const QString fileName = File(u"saved.xml"_s);
        QString why;
        QVERIFY2(style.Save(fileName, &why), qPrintable(why));
        // A successful save clears the flag, and the failed one below must not.
        QVERIFY(!style.Modified());
        // A plain data packet: the eight columns, rows without pending changes.
        const QByteArray saved = ReadAll(fileName);
        // Visible is stored as a text of one character, not as a boolean.
        QVERIFY(saved.contains("<FIELD attrname=\"Visible\" fieldtype=\"string\" WIDTH=\"1\"/>"));
        QVERIFY(!saved.contains("RowState"));

        // A second object on the same data set can know the style through the file alone.
        TDataViewFmt again(nullptr);
        again.SetDataSet(data.get());
        QCOMPARE(again.Load(fileName), TDataViewFmt::lrLoaded);
        QCOMPARE(again.Styles(), style.Styles());
        // The tables being equal would also hold if a value were lost on both sides, so two values
        // are compared with what was set.
        QCOMPARE(again.GetFieldStyle(u"AMOUNT")->Caption, u"金額（含稅）"_s);
        QVERIFY(!again.GetFieldStyle(u"DOC")->Visible);

        // A file that cannot be written leaves the old one and the flag.
        again.SetFieldLength(u"DOC", 30);
        QVERIFY(again.Modified());
        // Save does not create folders, so this path cannot be opened for writing.
        QVERIFY(!again.Save(File(u"no/such/folder/x.xml"_s), &why));
        QVERIFY(!why.isEmpty());
        QVERIFY(again.Modified());
    }

    // Style files of the client data set's own loader in Big5.
    void big5File()
    {
        QByteArray bytes = StyleFile({Row(1, u"A"_s)});
        // XML without a declared encoding counts as UTF-8, and the bytes put in below are not
        // valid UTF-8. Load therefore has to recognise the file as Big5 by other means.
        bytes.replace("encoding=\"UTF-8\" ", "");
        // "A?" is the caption Row gives; the field name is a plain A and is not touched. Each
        // character takes two bytes.
        bytes.replace("A?", "\xaa\xf7\xc3\x42"); // 金額
        const QString fileName = File(u"big5.xml"_s);
        QVERIFY(WriteFile(fileName, bytes));
        const auto data = ResultSet(QStringList{u"A"_s});
        TDataViewFmt style(nullptr);
        style.SetDataSet(data.get());
        QCOMPARE(style.Load(fileName), TDataViewFmt::lrLoaded);
        QCOMPARE(style.GetFieldStyle(u"A")->Caption, u"金額"_s);
    }

    void fieldQueries()
    {
        const auto data = ResultSet(QStringList{u"A"_s, u"B"_s, u"C"_s});
        TDataViewFmt style(nullptr);
        style.SetDataSet(data.get());
        style.Load(File(u"none.xml"_s));
        // An unknown field gives a null pointer, not a default style.
        QVERIFY(!style.GetFieldStyle(u"Z"));
        QVERIFY(!style.GetFieldStyle(u"a")); // exact comparison
        const TFieldStyle *first = style.GetFieldStyle(u"A");
        // The caption is copied before the next call. GetFieldStyle returns the same address each
        // time and overwrites what is there, so a pointer kept from an earlier call shows the
        // field asked for last.
        const QString caption = first->Caption;
        const TFieldStyle *second = style.GetFieldStyle(u"B");
        QCOMPARE(first, second);
        QCOMPARE(second->FieldName, u"B"_s);
        QCOMPARE(caption, u"A"_s);

        // Setting the length of an unknown field does nothing and leaves the flag alone.
        style.SetFieldLength(u"Z", 3);
        QVERIFY(!style.Modified());
        style.SetFieldLength(u"B", 3);
        QVERIFY(style.Modified());
        QCOMPARE(style.GetFieldStyle(u"B")->Length, 3);

        // Numbers are given out from 1 along the list, and the table is put in that order.
        style.SeqFromOrder({u"C"_s, u"A"_s, u"B"_s});
        QCOMPARE(Order(style.Styles()), (QStringList{u"C:1"_s, u"A:2"_s, u"B:3"_s}));
        // This goes back to the order of the result set's fields, whatever the order before.
        style.SeqFromFieldOrder();
        QCOMPARE(Order(style.Styles()), (QStringList{u"A:1"_s, u"B:2"_s, u"C:3"_s}));
    }

    void exchangeRows_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("order");
        // From and to are Seq numbers counted from 1, so in a table of three 0 and 4 lie outside,
        // and nothing moves.
        const QStringList unchanged{u"A:1"_s, u"B:2"_s, u"C:3"_s};
        QTest::newRow("first up") << 1 << 0 << unchanged;
        QTest::newRow("last down") << 3 << 4 << unchanged;
        QTest::newRow("second up") << 2 << 1 << QStringList{u"B:1"_s, u"A:2"_s, u"C:3"_s};
        QTest::newRow("second down") << 2 << 3 << QStringList{u"A:1"_s, u"C:2"_s, u"B:3"_s};
    }
    void exchangeRows()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, order);
        TDataViewStyleTable table;
        for (const TFieldStyle &row : {Row(1, u"A"_s), Row(2, u"B"_s), Row(3, u"C"_s)})
            table.Append(row);
        // Worked out before the exchange changes the table: true where the expected order differs
        // from A, B, C. Exchange must return the same.
        const bool moves = order != Order(table);
        QCOMPARE(table.Exchange(from, to), moves);
        QCOMPARE(Order(table), order);
    }

    void negativeStyles_data()
    {
        QTest::addColumn<int>("negStyle");
        QTest::addColumn<QString>("negative");
        QTest::addColumn<bool>("red");
        QTest::newRow("-1 black") << 0 << u"-1,234.50"_s << false;
        QTest::newRow("-1 red") << 1 << u"-1,234.50"_s << true;
        QTest::newRow("(1) black") << 2 << u"(1,234.50)"_s << false;
        QTest::newRow("(1) red") << 3 << u"(1,234.50)"_s << true;
        // This style drops the minus without putting anything in its place, so the red is the one
        // sign of a negative number.
        QTest::newRow("1 red") << 4 << u"1,234.50"_s << true;
    }
    void negativeStyles()
    {
        QFETCH(int, negStyle);
        QFETCH(QString, negative);
        QFETCH(bool, red);
        // The input is text already formatted, with its separators. Only the sign is reworked:
        // style 2 turns -1,234.50 into (1,234.50).
        QCOMPARE(TFieldStyle::NegativeText(u"-1,234.50"_s, negStyle), negative);
        // Text without a leading minus comes back as it was, whatever the style.
        QCOMPARE(TFieldStyle::NegativeText(u"1,234.50"_s, negStyle), u"1,234.50"_s);
        QCOMPARE(TFieldStyle::NegativeInRed(negStyle), red);
    }
};

// No window is opened here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(tst_RPDataViewFmt)
#include "tst_rpdataviewfmt.moc"
