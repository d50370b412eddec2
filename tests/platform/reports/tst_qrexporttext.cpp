/*
 * Exports documents as plain text and compares the bytes with a character grid, where a Big5 byte
 * is one column. A full report is checked by the alignment of its captions and amounts, with
 * expected values computed from the fixture's rows. Small hand-made pages then fix the rules one
 * at a time: rounding to columns and lines, overlaps, wrapping and blank pages. All of them go
 * through one helper that writes a file and reads it back.
 */
#include "QRExportFixture.h"

#include "platform/os/Big5.h"
#include "platform/reports/QRExportText.h"

#include <QRegularExpression>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// A text item of a hand-made page.
TQRPageItem Text(float left, float top, float width, const QString &text,
                 TQRItemAlignment alignment = TQRItemAlignment::Left, quint8 flags = 0)
{
    // The height is one grid line even for a text that breaks into several; its further lines are
    // expected to print all the same.
    TQRPageItem item;
    item.Left = left;
    item.Top = top;
    item.Width = width;
    item.Height = 12;
    item.Alignment = alignment;
    item.Flags = flags;
    item.Content = TestSupport::ItemText(text);
    return item;
}

// A document with the 9-point report font (columns 4.5 points wide, lines 12 high).
TQRDocument Document()
{
    TQRDocument document;
    document.SetPageSize(QSizeF(595, 842));
    TFont font;
    font.SetName(u"細明體"_s);
    font.SetSize(9);
    document.InternFont(font);
    return document;
}

// A failed export only logs its reason, and the file is read all the same, so callers judge by the
// bytes alone.
QByteArray Export(const TQRDocument &document, const QString &name)
{
    const QString file = TestSupport::Artefact(name);
    QString error;
    if (!TQRAsciiExportFilter(file).Export(document, &error))
        qWarning("%s", qPrintable(error));
    return TestSupport::ReadAll(file);
}

} // namespace

class tst_QRExportText : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reportOnACharacterGrid()
    {
        TExportLayout layout;
        QVERIFY(layout.Report->Prepare());
        QCOMPARE(layout.PageCount(), 3);
        const QByteArray bytes = Export(layout.Document(), u"tst_qrexporttext.txt"_s);
        QVERIFY(!bytes.isEmpty());
        // CR LF line ends only, a form feed between pages.
        QVERIFY(!QByteArray(bytes).replace("\r\n", "").contains('\n'));
        QVERIFY(!QByteArray(bytes).replace("\r\n", "").contains('\r'));
        // Three pages must give three parts, so the form feed separates pages and doesn't follow
        // the last one.
        const QList<QByteArray> pages = bytes.split('\f');
        QCOMPARE(pages.size(), layout.PageCount());

        for (int page = 1; page <= layout.PageCount(); ++page) {
            const QList<QByteArray> lines = pages.at(page - 1).split('\n');
            // Lines as Big5 bytes (columns) and as text.
            QList<QByteArray> raw;
            QStringList text;
            for (QByteArray line : lines) {
                // Splitting at the line feed leaves the carriage return on each line; the empty
                // piece after the last line end has none, and nothing is cut.
                line.chop(line.endsWith('\r') ? 1 : 0);
                raw.append(line);
                text.append(Big5::decode(line));
            }
            QVERIFY2(text.first().trimmed() == u"收入日報表"_s, qPrintable(text.first()));
            QVERIFY(std::any_of(text.cbegin(), text.cend(),
                                [page](const QString &l) { return l.trimmed() == u"頁次:%1"_s.arg(page); }));
            // The caption line: three columns, the amount's right edge where the amounts end.
            const qsizetype header = text.indexOf(QRegularExpression(u"^客戶名稱 +單號 +金額$"_s));
            QVERIFY2(header > 0, qPrintable(text.join(u'|')));
            // Positions are taken from the Big5 bytes, not from the decoded text: a Chinese
            // character is one QChar but two bytes and two columns.
            const qsizetype amountEnd = raw.at(header).size();
            const qsizetype docColumn = raw.at(header).indexOf("\xb3\xe6\xb8\xb9"); // 單號
            QVERIFY(docColumn > 0);
            int details = 0;
            for (qsizetype i = header + 1; i < raw.size(); ++i) {
                // The lazy first group lets a name contain blanks, as in "A&B <C> {x}\3", and
                // still stop before the padding. Lines that don't fit, such as totals and page
                // numbers, are passed over.
                const QRegularExpressionMatch m =
                    QRegularExpression(u"^(\\S.*?) +(S\\d{4}) +(-?[0-9,]+\\.\\d\\d)$"_s).match(text.at(i));
                if (!m.hasMatch())
                    continue;
                ++details;
                QCOMPARE(raw.at(i).size(), amountEnd);
                QCOMPARE(raw.at(i).indexOf("S"), docColumn);
                // The number gives back the fixture's row, S0012 being row 12, from which the name
                // and the amount are computed anew.
                const int row = m.captured(2).mid(1).toInt();
                // Names print as Big5: 堃 and 喆 are outside code page 950.
                QCOMPARE(m.captured(1), Big5::decode(Big5::encode(TExportLayout::Name(row))));
                // The pattern puts a comma after a digit followed by whole groups of three up to
                // the point: 1234.50 becomes 1,234.50.
                QCOMPARE(m.captured(3), QString::number(TExportLayout::QuantityOf(row), 'f', 2)
                                            .replace(QRegularExpression(u"(\\d)(?=(\\d{3})+\\.)"_s), u"\\1,"_s));
            }
            // Without this, a page whose lines all failed to match the pattern would pass
            // unchecked.
            QVERIFY(details >= 10);
        }
        QVERIFY(Big5::decode(bytes).contains(u"王?0"_s));
        QVERIFY(Big5::decode(bytes).contains(u"A&B <C> {x}\\3"_s));
        // The total on the last page, in the amounts' column.
        QVERIFY(Big5::decode(pages.last()).contains(QRegularExpression(u"合計 +3,059,354\\.60\r\n"_s)));
    }

    void linesAndColumns_data()
    {
        QTest::addColumn<QList<TQRPageItem>>("items");
        QTest::addColumn<QByteArray>("expected");
        // Columns are 4.5 points, lines 12 points.
        QTest::newRow("columns from the positions")
            << QList<TQRPageItem>{Text(0, 0, 20, u"ab"_s), Text(45, 0, 20, u"cd"_s), Text(9, 12, 20, u"ef"_s)}
            << QByteArray("ab        cd\r\n  ef\r\n");
        // A width of 45 is ten columns, so "1.5" gets seven blanks before it. The centred "x"
        // would start at column 4.5 and goes to 5.
        QTest::newRow("right and centre alignment")
            << QList<TQRPageItem>{Text(0, 0, 45, u"1.5"_s, TQRItemAlignment::Right),
                                  Text(0, 12, 45, u"x"_s, TQRItemAlignment::Center), Text(0, 24, 45, u"1234567890"_s)}
            << QByteArray("       1.5\r\n     x\r\n1234567890\r\n");
        // Half a line is 6 points: the top at 5 joins the first line, the one at 7 starts the
        // next.
        QTest::newRow("tops within half a line share the line")
            << QList<TQRPageItem>{Text(0, 0, 20, u"a"_s), Text(18, 5, 20, u"b"_s), Text(0, 7, 20, u"c"_s)}
            << QByteArray("a   b\r\nc\r\n");
        QTest::newRow("gaps keep blank lines")
            << QList<TQRPageItem>{Text(0, 0, 20, u"a"_s), Text(0, 36, 20, u"b"_s)} << QByteArray("a\r\n\r\n\r\nb\r\n");
        // "xy" belongs at column 2, which is taken, so it moves behind "abcdef" with one blank
        // between.
        QTest::newRow("overlapping texts stay apart")
            << QList<TQRPageItem>{Text(0, 0, 20, u"abcdef"_s), Text(9, 0, 20, u"xy"_s)} << QByteArray("abcdef xy\r\n");
        QTest::newRow("Chinese takes two columns")
            << QList<TQRPageItem>{Text(0, 0, 20, u"收入"_s), Text(27, 0, 20, u"z"_s)}
            << QByteArray("\xa6\xac\xa4\x4a  z\r\n");
        // 27 points are six columns: "aaa bbb" needs seven and breaks, "bbb cc" just fits.
        QTest::newRow("line breaks and wrapping")
            << QList<TQRPageItem>{Text(0, 0, 27, u"one\ntwo"_s),
                                  Text(36, 0, 27, u"aaa bbb cc"_s, TQRItemAlignment::Left, ifWordWrap)}
            << QByteArray("one     aaa\r\ntwo     bbb cc\r\n");
        QTest::newRow("control characters become blanks")
            << QList<TQRPageItem>{Text(0, 0, 40, u"a\tb"_s)} << QByteArray("a b\r\n");
    }

    void linesAndColumns()
    {
        QFETCH(QList<TQRPageItem>, items);
        QFETCH(QByteArray, expected);
        TQRDocument document = Document();
        document.AddPage().Items = items;
        QCOMPARE(Export(document, u"tst_qrexporttext_grid.txt"_s), expected);
    }

    // Blank pages add no line ends but keep their form feeds, so three pages with text only on the
    // second give a feed, the line and another feed. A document without pages gives an empty file.
    void pagesWithoutText()
    {
        TQRDocument document = Document();
        QCOMPARE(Export(document, u"tst_qrexporttext_none.txt"_s), QByteArray());
        document.AddPage();
        document.AddPage().Items = {Text(0, 0, 20, u"b"_s)};
        document.AddPage();
        QCOMPARE(Export(document, u"tst_qrexporttext_blank.txt"_s), QByteArray("\fb\r\n\f"));
    }
};

QTEST_MAIN(tst_QRExportText)
#include "tst_qrexporttext.moc"
