/*
 * Checks the saved report format by writing documents, reading them back and comparing them field
 * by field. One hand-built document serves several tests: its encoding must equal a stored file
 * byte for byte, it is the target that a failed load must leave alone, and it is the good input
 * that gets damaged. Other tests take a laid-out report through a file, into a fresh document or
 * into a printer with a viewer attached. Damaged input has to be refused with a message, not just
 * fail.
 */
#include "QRExportFixture.h"

#include "platform/reports/QRExportSavedReport.h"
#include "platform/reports/QRPreview.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// The directory comes from the environment; with MOX_TEST_SOURCE_DIR unset the path starts at the
// root and the fixtures are not found. "saved-v1.qrp" becomes
// ".../fixtures/qrexport-saved-v1.qrp".
QString Fixture(const QString &name)
{
    return qEnvironmentVariable("MOX_TEST_SOURCE_DIR") + u"/platform/reports/fixtures/qrexport-"_s + name;
}

// Fields not set here keep the defaults of TQRPageItem, and a caller that names no font gets index
// 0, the first entry of the font table.
TQRPageItem Item(float left, float top, float width, float height, const QString &text, quint16 font = 0)
{
    TQRPageItem item;
    item.Left = left;
    item.Top = top;
    item.Width = width;
    item.Height = height;
    item.Font = font;
    item.Content = TestSupport::ItemText(text);
    return item;
}

// The document of the fixture qrexport-saved-v1.qrp, built by hand.
TQRDocument FixtureDocument()
{
    // Fonts, pens, pages and items are added in a fixed order because the encoding is compared
    // with the stored file byte for byte. Any change of a value or of the order here needs a
    // matching change of that fixture.
    TQRDocument document;
    document.SetPageSize(QSizeF(842, 595));
    document.SetLandscape(true);
    document.SetPaperSize(9);
    document.SetTitle(u"收入日報表"_s);
    TFont font;
    font.SetName(u"細明體"_s);
    font.SetHeight(-12);
    font.SetCharset(TFont::CHINESEBIG5_CHARSET);
    const quint16 plain = document.InternFont(font);
    // The same font object is changed and interned again, so the second entry keeps the name and
    // charset and differs in height and style.
    font.SetHeight(-24);
    font.SetStyle(TFont::fsBold);
    const quint16 bold = document.InternFont(font);
    const quint16 pen = document.InternPen(TQRPenEntry{0xFF000000, 0.75f, Qt::SolidLine});
    TQRPageItem title = Item(300, 20, 241.5, 24, u"收入日報表"_s, bold);
    title.Alignment = TQRItemAlignment::Center;
    TQRPageItem amount = Item(400, 60, 75, 12.75, u"1,234.50"_s, plain);
    amount.Flags = ifNumber | ifFrameBottom;
    amount.Alignment = TQRItemAlignment::Right;
    amount.Pen = pen;
    amount.Color = 0xFF0000FF;
    // Replaces the content set by Item to add the number: the text stays "1,234.50" while 1234.5
    // travels beside it.
    amount.Content = TestSupport::ItemText(amount.Text(), 1234.5);
    // A line has no text and no height: it covers the item kind that is not text and an empty
    // string in the encoding.
    TQRPageItem line = Item(36, 50, 700, 0, QString());
    line.Kind = TQRItemKind::Line;
    line.Pen = pen;
    document.AddPage().Items = {title, Item(36, 60, 60, 12.75, u"王堃"_s, plain), amount, line};
    // These two items name neither font nor pen, so the defaults are encoded as well.
    document.AddPage().Items = {Item(36, 60, 60, 12.75, u"李喆"_s), Item(700, 560, 60, 12.75, u"頁次:2"_s)};
    return document;
}

// A failing QCOMPARE leaves only this function, not the test that called it. The failure is still
// recorded, but the caller goes on, so the tests here call it as their last step.
void CompareDocuments(const TQRDocument &actual, const TQRDocument &expected)
{
    QCOMPARE(actual.PageSize(), expected.PageSize());
    QCOMPARE(actual.Landscape(), expected.Landscape());
    QCOMPARE(actual.PaperSize(), expected.PaperSize());
    QCOMPARE(actual.Title(), expected.Title());
    // Each size is compared before the loop over its list, since a mismatch returns at once and
    // keeps the at() calls in range.
    QCOMPARE(actual.Fonts().size(), expected.Fonts().size());
    for (qsizetype i = 0; i < expected.Fonts().size(); ++i) {
        QCOMPARE(actual.Fonts().at(i).Name, expected.Fonts().at(i).Name);
        QCOMPARE(actual.Fonts().at(i).Height, expected.Fonts().at(i).Height);
        QCOMPARE(actual.Fonts().at(i).SizePoints, expected.Fonts().at(i).SizePoints);
        QCOMPARE(actual.Fonts().at(i).Style, expected.Fonts().at(i).Style);
        QCOMPARE(actual.Fonts().at(i).Charset, expected.Fonts().at(i).Charset);
        QCOMPARE(actual.Fonts().at(i).Font.family(), expected.Fonts().at(i).Font.family());
    }
    QCOMPARE(actual.Pens(), expected.Pens());
    QCOMPARE(actual.Pictures().size(), expected.Pictures().size());
    // QImage treats images of different formats as unequal, and decoding a picture may yield
    // another format than the source had. Converting both sides leaves only the pixels to compare.
    for (qsizetype i = 0; i < expected.Pictures().size(); ++i)
        QCOMPARE(actual.Pictures().at(i).convertToFormat(QImage::Format_ARGB32),
                 expected.Pictures().at(i).convertToFormat(QImage::Format_ARGB32));
    QCOMPARE(actual.PageCount(), expected.PageCount());
    for (int p = 0; p < expected.PageCount(); ++p) {
        const QList<TQRPageItem> &a = actual.Page(p).Items;
        const QList<TQRPageItem> &e = expected.Page(p).Items;
        QCOMPARE(a.size(), e.size());
        for (qsizetype i = 0; i < e.size(); ++i) {
            QCOMPARE(a.at(i).Rect(), e.at(i).Rect());
            QCOMPARE(a.at(i).Kind, e.at(i).Kind);
            QCOMPARE(a.at(i).Flags, e.at(i).Flags);
            QCOMPARE(a.at(i).Alignment, e.at(i).Alignment);
            QCOMPARE(a.at(i).Font, e.at(i).Font);
            QCOMPARE(a.at(i).Pen, e.at(i).Pen);
            QCOMPARE(a.at(i).Color, e.at(i).Color);
            QCOMPARE(a.at(i).Background, e.at(i).Background);
            QCOMPARE(a.at(i).Picture, e.at(i).Picture);
            QCOMPARE(a.at(i).Number(), e.at(i).Number());
            QCOMPARE(a.at(i).Text(), e.at(i).Text());
        }
    }
}

} // namespace

class tst_QRExportSavedReport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The picture must be in place before Prepare, which lays out the pages. Its half-transparent
    // fill makes the round trip cover the alpha channel too.
    void reportRoundTrip()
    {
        TExportLayout layout;
        // A picture on every page header.
        QImage picture(16, 8, QImage::Format_ARGB32);
        picture.fill(QColor(10, 200, 30, 128));
        auto *image = new TQRImage(layout.Form.get(), layout.PageHeader);
        image->SetBounds(900, 0, 16, 8);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        QVERIFY(image->Picture()->LoadFromBytes(buffer.data()));
        QVERIFY(layout.Report->Prepare());
        // The header repeats on each page but the document holds one picture, so the items share a
        // single table entry.
        QCOMPARE(layout.Document().Pictures().size(), 1);

        const QString file = TestSupport::Artefact(u"tst_qrexportsavedreport.QRP"_s);
        TQRSavedReportFilter filter(file);
        QCOMPARE(filter.FilterName(), u"Report File"_s);
        QCOMPARE(filter.Extension(), u"QRP"_s);
        QString error;
        QVERIFY2(filter.Export(layout.Document(), &error), qPrintable(error));
        TQRDocument loaded;
        QVERIFY2(QRExportSavedReport::Load(file, loaded, &error), qPrintable(error));
        CompareDocuments(loaded, layout.Document());
    }

    // The viewer is attached to the printer before the file is loaded, so its page number and
    // count show that loading reaches a viewer already open.
    void viewerShowsTheSamePages()
    {
        TExportLayout layout(40);
        QVERIFY(layout.Report->Prepare());
        const QString file = TestSupport::Artefact(u"tst_qrexportsavedreport_view.QRP"_s);
        QVERIFY(TQRSavedReportFilter(file).Export(layout.Document()));
        TQRPrinter printer;
        TQRPreview viewer(layout.Form.get());
        viewer.SetQRPrinter(&printer);
        QString error;
        QVERIFY2(QRExportSavedReport::LoadIntoPrinter(file, printer, &error), qPrintable(error));
        QCOMPARE(printer.Status(), TQRPrinter::mpFinished);
        QCOMPARE(printer.PageCount(), layout.PageCount());
        QCOMPARE(printer.Title(), u"收入日報表"_s);
        QCOMPARE(viewer.PageNumber(), 1);
        QCOMPARE(viewer.PageCount(), layout.PageCount());
        // Renders each page from the loaded file and from the report's own printer; equal images
        // cover what a comparison of fields could miss in the drawing.
        for (int page = 1; page <= layout.PageCount(); ++page)
            QCOMPARE(printer.PageImage(page, 72), layout.Report->QRPrinter()->PageImage(page, 72));
        // A file that cannot be read leaves the pages shown.
        QVERIFY(!QRExportSavedReport::LoadIntoPrinter(Fixture(u"saved-truncated.qrp"_s), printer, &error));
        QCOMPARE(printer.PageCount(), layout.PageCount());
    }

    void fileOfTheFormatDescription()
    {
        // The fixture was written from the description of the format.
        const QByteArray bytes = TestSupport::ReadAll(Fixture(u"saved-v1.qrp"_s));
        QVERIFY(!bytes.isEmpty());
        const TQRDocument expected = FixtureDocument();
        // A round trip alone would pass if writer and reader shared the same mistake. Comparing
        // with stored bytes, and decoding those bytes below, checks each direction by itself.
        QCOMPARE(QRExportSavedReport::Encode(expected), bytes);
        TQRDocument document;
        QString error;
        QVERIFY2(QRExportSavedReport::Decode(bytes, document, &error), qPrintable(error));
        CompareDocuments(document, expected);
    }

    // The error column holds a fragment that the message must contain, whatever the case of its
    // letters. It separates a foreign file, an unsupported version, bad paper and a bad picture
    // from general damage.
    void malformedFiles_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << u"saved-empty.qrp"_s << u"not a saved report"_s;
        QTest::newRow("another kind of file") << u"saved-bad-magic.qrp"_s << u"not a saved report"_s;
        QTest::newRow("later version") << u"saved-version2.qrp"_s << u"version 2"_s;
        QTest::newRow("truncated") << u"saved-truncated.qrp"_s << u"damaged"_s;
        QTest::newRow("bytes after the pages") << u"saved-trailing.qrp"_s << u"damaged"_s;
        QTest::newRow("no paper") << u"saved-paper.qrp"_s << u"paper size"_s;
        QTest::newRow("font out of the table") << u"saved-font-index.qrp"_s << u"damaged"_s;
        QTest::newRow("pen out of the table") << u"saved-pen-index.qrp"_s << u"damaged"_s;
        QTest::newRow("unknown item kind") << u"saved-kind.qrp"_s << u"damaged"_s;
        QTest::newRow("position not a number") << u"saved-nan.qrp"_s << u"damaged"_s;
        QTest::newRow("page count beyond the file") << u"saved-page-count.qrp"_s << u"damaged"_s;
        QTest::newRow("text length beyond the file") << u"saved-title-length.qrp"_s << u"damaged"_s;
        QTest::newRow("picture that does not decode") << u"saved-picture.qrp"_s << u"picture"_s;
        QTest::newRow("missing file") << u"saved-none.qrp"_s << u"No such file"_s;
    }

    void malformedFiles()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, error);
        // Starts from a filled document instead of an empty one, so that a load that fails halfway
        // and has already changed something is noticed.
        TQRDocument document = FixtureDocument();
        QString message;
        QVERIFY(!QRExportSavedReport::Load(Fixture(fixture), document, &message));
        QVERIFY2(message.contains(error, Qt::CaseInsensitive), qPrintable(message));
        // The document given is left as it was.
        CompareDocuments(document, FixtureDocument());
    }

    void geometryBeyondAnyPaperIsRefused_data()
    {
        QTest::addColumn<int>("field"); // left, top, width, height
        QTest::addColumn<double>("value");
        // 3.0e38 still fits a float, whose limit is about 3.4e38, so the value arrives as a finite
        // number and must be refused for its size, not as infinity.
        QTest::newRow("width past an int of text columns") << 2 << 3.0e38;
        QTest::newRow("left far off the page") << 0 << -3.0e38;
        QTest::newRow("height beyond the largest paper") << 3 << 2.0e5;
    }

    void geometryBeyondAnyPaperIsRefused()
    {
        QFETCH(int, field);
        QFETCH(double, value);
        TQRDocument document = FixtureDocument();
        TQRPageItem &item = document.Page(0).Items[0];
        // The order must match the field column: 0 left, 1 top, 2 width, 3 height. The pointers go
        // into the document's first item and stay valid because no item is added before the write.
        float *geometry[] = {&item.Left, &item.Top, &item.Width, &item.Height};
        *geometry[field] = float(value);
        TQRDocument read;
        QString error;
        QVERIFY(!QRExportSavedReport::Decode(QRExportSavedReport::Encode(document), read, &error));
        QVERIFY2(error.contains(u"damaged"_s), qPrintable(error));
    }

    void damagedBytesNeverCrash()
    {
        const QByteArray good = QRExportSavedReport::Encode(FixtureDocument());
        TQRDocument document;
        // Every proper prefix, from no bytes to all but the last, must be refused: a document that
        // is cut short may not pass as a shorter one.
        for (qsizetype size = 0; size < good.size(); ++size)
            QVERIFY(!QRExportSavedReport::Decode(good.left(size), document));
        // The fixed seed repeats the same 2000 variants in every run, so a failure can be
        // reproduced.
        QRandomGenerator random(7);
        for (int round = 0; round < 2000; ++round) {
            QByteArray bytes = good;
            // The three positions may coincide and a new byte may equal the old one, so a round
            // can leave the bytes valid. That is why a successful read is accepted below.
            for (int k = 0; k < 3; ++k)
                bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
            QString error;
            // Either read or refused with a reason; never a crash.
            if (!QRExportSavedReport::Decode(bytes, document, &error))
                QVERIFY(!error.isEmpty());
        }
    }
};

QTEST_MAIN(tst_QRExportSavedReport)
#include "tst_qrexportsavedreport.moc"
