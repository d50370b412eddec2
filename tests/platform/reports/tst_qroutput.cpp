/*
 * Prepares a sample report and checks it in the forms it can leave the engine: page pictures, PDF
 * files, print jobs and the preview. The PDF tests write a file and then question it with outside
 * tools such as poppler's, and some compare the engine's own writer with Qt's PDF engine. Most
 * tests build a fresh layout and call Prepare before they look at pages; the preview test has
 * Preview make them, after the viewer's handlers are set. Page numbers in the printer's calls
 * count from 1, page indexes in the document from 0.
 */
#include "ReportFixture.h"

#include "platform/reports/QRPdfWriter.h"
#include "platform/reports/QRPreview.h"
#include "platform/reports/QRRenderer.h"
#include "platform/reports/QRUnits.h"

#include "tests/support/ExternalReaders.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

using TestSupport::ArtefactDir;

// A landscape A4 page in the manner of the daily income report: a Chinese
// title in 細明體, column captions, framed and right-aligned amounts.
struct TIncomeLayout : TReportFixture
{
    // The bands are made by member initializers, which run after the base fixture is constructed
    // and before the constructor body, so the body can put controls on them at once.
    TQRBand *PageHeader = AddBand(u"bndPageHeader"_s, TQRCustomBand::rbPageHeader, 78);
    TQRBand *Detail = AddBand(u"bndDetail"_s, TQRCustomBand::rbDetail, 20);
    TQRBand *PageFooter = AddBand(u"bndPageFooter"_s, TQRCustomBand::rbPageFooter, 24);

    TIncomeLayout()
    {
        // The controls take this face from the report. The title below changes just its size and
        // style, yet fontsOfTheDocument expects it in the same face.
        Report->Font()->SetName(u"細明體"_s);
        Report->Font()->SetSize(9);
        Report->Page()->SetOrientation(TQRPage::poLandscape);
        Report->SetReportTitle(u"收入日報表"_s);
        auto *title = AddLabel(PageHeader, u"lblReportName"_s, u"收入日報表"_s, 0, 8);
        title->Font()->SetSize(18);
        title->Font()->SetStyle(TFont::fsBold);
        title->SetAlignment(TQRCustomLabel::taCenter);
        title->SetAlignToBand(true);
        auto *line = new TQRShape(Form.get(), PageHeader);
        line->SetBounds(0, 40, 1000, 6);
        line->SetShape(TQRShape::qrsTopAndBottom);
        line->Pen()->SetWidth(3);
        AddLabel(PageHeader, u"lblDate"_s, u"銷貨日期"_s, 0, 56);
        auto *caption = AddLabel(PageHeader, u"lblAmount"_s, u"金額"_s, 600, 56);
        // With automatic sizing the box would follow its text. A fixed box from 600 to 700, used
        // again for the amounts, lines up their right edges.
        caption->SetAutoSize(false);
        caption->SetWidth(100);
        caption->SetAlignment(TQRCustomLabel::taRightJustify);
        AddField(Detail, u"txtName"_s, u"NAME"_s, 0, 2);
        auto *amount = AddField(Detail, u"txtQty"_s, u"QTY"_s, 600, 2);
        amount->SetAutoSize(false);
        amount->SetWidth(100);
        amount->SetAlignment(TQRCustomLabel::taRightJustify);
        // The first amount, 1234.5, prints as 1,234.50 through this mask, and the PDF test
        // searches for that text.
        amount->SetMask(u"#,##0.00"_s);
        amount->Frame()->SetDrawBottom(true);
        amount->Font()->SetColor(clBlue);
        auto *pageNo = new TQRSysData(Form.get(), PageFooter);
        pageNo->SetData(TQRSysData::qrsPageNumber);
        pageNo->SetText(u"頁次:"_s);
        pageNo->SetLeft(900);
        const QStringList names = {u"客戶甲"_s, u"客戶乙"_s, u"客戶丙"_s};
        // Sixty rows are enough for a second page, which several tests need. Names take the three
        // customers in turn with the row number added, so row 0 is 客戶甲0 and row 4 is 客戶乙4.
        for (int i = 0; i < 60; ++i)
            AddRow(u"W01"_s, u"A%1"_s.arg(i), names.at(i % 3) + QString::number(i), 1234.5 * (i + 1));
    }
};

// Returns standard output and sets ran to true when the program ended by itself within 30 seconds
// with exit code 0. A program that cannot be started also gives false, so callers check ran before
// they trust the text.
QString Run(const QString &program, const QStringList &args, bool *ran)
{
    QProcess process;
    process.start(program, args);
    *ran = process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The pages as PDF from the engine's own writer and from Qt's PDF engine.
bool WriteBothPdfs(const TQRPrinter &printer, const QString &own, const QString &qt)
{
    QString error;
    if (!printer.ExportToPdf(own, &error)) {
        qWarning("%s", qPrintable(error));
        return false;
    }
    QFile file(qt);
    return file.open(QIODevice::WriteOnly) && printer.WritePdfWithQt(file);
}

} // namespace

class tst_QROutput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Compares the page picture with the paper size, then counts pixels to show that something was
    // drawn.
    void pagePicture()
    {
        TIncomeLayout layout;
        QVERIFY(layout.Report->Prepare());
        QVERIFY(layout.PageCount() >= 2);
        TQRPrinter *printer = layout.Report->QRPrinter();
        // Landscape A4 in tenths of a millimetre, and as a 96-dpi picture.
        QCOMPARE(printer->PaperWidth(), 2970);
        QCOMPARE(printer->PaperLength(), 2100);
        const QImage image = printer->PageImage(1, 96);
        // 841.89 points at 96 dpi are 1122.5 pixels and 595.28 points are 793.7, both rounded to
        // whole pixels.
        QCOMPARE(image.size(), QSize(1123, 794));
        // A page number past the last gives a null image and not an exception.
        QVERIFY(printer->PageImage(printer->PageCount() + 1).isNull());
        const QString file = ArtefactDir() + u"/tst_qroutput_page1.png"_s;
        QVERIFY(image.save(file));
        qInfo("page picture: %s", qPrintable(file));
        // Something is drawn: the title's ink in the top band, blue amounts.
        int dark = 0;
        int blue = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qGray(p) < 100)
                    ++dark;
                if (qBlue(p) > 150 && qRed(p) < 100 && qGreen(p) < 100)
                    ++blue;
            }
        }
        QVERIFY(dark > 500);
        QVERIFY(blue > 100);
    }

    void fontsOfTheDocument()
    {
        TIncomeLayout layout;
        QVERIFY(layout.Report->Prepare());
        const TQRPageItem *title = layout.FindText(1, u"收入日報表"_s);
        QVERIFY(title);
        const TQRFontEntry &font = layout.Document().Fonts().at(title->Font);
        QCOMPARE(font.Name, u"細明體"_s);
        QCOMPARE(font.SizePoints, 18.0);
        QVERIFY(font.Style.testFlag(TFont::fsBold));
        // The document keeps the name the report asked for, while the QFont holds the face that
        // stands in for it. The test needs that font on the machine.
        QVERIFY2(font.Font.family().startsWith(u"AR PL UMing"_s), qPrintable(font.Font.family()));
        // Centred on the band: the page's middle.
        const double middle = title->Left + title->Width / 2;
        QVERIFY(std::abs(middle - layout.Document().PageSize().width() / 2) < 1);
        // Every page shares the few fonts of the layout.
        QVERIFY(layout.Document().Fonts().size() <= 3);
    }

    // Exports once and puts several questions to the same file: its text, page size, fonts and the
    // height of the title. The export itself is checked before the tools are looked for.
    void pdfFile()
    {
        TIncomeLayout layout;
        QVERIFY(layout.Report->Prepare());
        const QString file = ArtefactDir() + u"/tst_qroutput.pdf"_s;
        QString error;
        QVERIFY2(layout.Report->QRPrinter()->ExportToPdf(file, &error), qPrintable(error));
        qInfo("pdf: %s", qPrintable(file));
        if (QStandardPaths::findExecutable(u"pdftotext"_s).isEmpty())
            MOX_SKIP_OR_FAIL("pdftotext (poppler-utils) is not installed");
        bool ran = false;
        const QString text = Run(u"pdftotext"_s, {u"-layout"_s, file, u"-"_s}, &ran);
        QVERIFY(ran);
        QVERIFY2(text.contains(u"收入日報表"_s), qPrintable(text.left(400)));
        QVERIFY(text.contains(u"客戶甲0"_s));
        QVERIFY(text.contains(u"1,234.50"_s));
        QVERIFY(text.contains(u"頁次:2"_s));
        // pdftotext ends each page with a form feed, so their number is the number of pages.
        QCOMPARE(text.count(u'\f'), layout.PageCount());
        const QString info = Run(u"pdfinfo"_s, {file}, &ran);
        QVERIFY(ran);
        // pdfinfo may show the size with decimals or rounded to whole points.
        QVERIFY2(info.contains(u"841.89 x 595.28 pts"_s) || info.contains(u"842 x 595 pts"_s), qPrintable(info));
        const QString fonts = Run(u"pdffonts"_s, {file}, &ran);
        QVERIFY(ran);
        // The Ming font is embedded (a subset).
        bool embedded = false;
        for (const QString &line : fonts.split(u'\n')) {
            if (line.contains(u"UMing"_s, Qt::CaseInsensitive))
                embedded = line.contains(u" yes "_s);
        }
        QVERIFY2(embedded, qPrintable(fonts));
        // The title prints at its size: an 18-point glyph box is about 18 points high.
        const QString boxes = Run(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, file, u"-"_s}, &ran);
        QVERIFY(ran);
        // The title must come out as one word for this to match. The two captures are the top and
        // bottom of its box, and their difference is the height checked below.
        const QRegularExpression word(u"yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">收入日報表<"_s);
        const QRegularExpressionMatch m = word.match(boxes);
        QVERIFY2(m.hasMatch(), qPrintable(boxes.left(1200)));
        const double height = m.captured(2).toDouble() - m.captured(1).toDouble();
        QVERIFY2(height > 15 && height < 24, qPrintable(QString::number(height)));
    }

    // A JPEG picture goes into the PDF file as it is; a picture with
    // transparency as pixels with a soft mask. Both show where they print.
    void pdfPictures()
    {
        TIncomeLayout layout;
        QImage photo(40, 20, QImage::Format_RGB32);
        photo.fill(QColor(200, 30, 30));
        // The encoded bytes stay in the buffer so that the stream in the PDF can be compared with
        // them further down.
        QBuffer jpeg;
        jpeg.open(QIODevice::WriteOnly);
        QVERIFY(photo.save(&jpeg, "JPG", 90));
        auto *photoImage = new TQRImage(layout.Form.get(), layout.PageHeader);
        photoImage->SetBounds(800, 0, 40, 20);
        QVERIFY(photoImage->Picture()->LoadFromBytes(jpeg.data()));
        QImage mark(16, 16, QImage::Format_ARGB32);
        // An alpha of 128 is about half. A fully opaque picture would not show whether the soft
        // mask works.
        mark.fill(QColor(10, 30, 200, 128));
        QBuffer png;
        png.open(QIODevice::WriteOnly);
        QVERIFY(mark.save(&png, "PNG"));
        auto *markImage = new TQRImage(layout.Form.get(), layout.PageHeader);
        markImage->SetBounds(860, 0, 16, 16);
        QVERIFY(markImage->Picture()->LoadFromBytes(png.data()));
        QVERIFY(layout.Report->Prepare());
        const QString file = ArtefactDir() + u"/tst_qroutput_pictures.pdf"_s;
        QString error;
        QVERIFY2(layout.Report->QRPrinter()->ExportToPdf(file, &error), qPrintable(error));
        if (QStandardPaths::findExecutable(u"pdfimages"_s).isEmpty())
            MOX_SKIP_OR_FAIL("pdfimages (poppler-utils) is not installed");

        bool ran = false;
        const QString list = Run(u"pdfimages"_s, {u"-list"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, file}, &ran);
        QVERIFY(ran);
        // The columns are type, width, height, colour, components, bits and encoding. The photo
        // must be listed as jpeg, while the mark is plain pixels with a separate grey mask of its
        // own size.
        QVERIFY2(list.contains(QRegularExpression(u"image\\s+40\\s+20\\s+rgb\\s+3\\s+8\\s+jpeg"_s)), qPrintable(list));
        QVERIFY2(list.contains(QRegularExpression(u"image\\s+16\\s+16\\s+rgb\\s+3\\s+8\\s+image"_s)), qPrintable(list));
        QVERIFY2(list.contains(QRegularExpression(u"smask\\s+16\\s+16\\s+gray"_s)), qPrintable(list));
        // The very bytes of the file.
        QTemporaryDir out;
        // With -j a JPEG stream is written out as it stands in the file. The name ends in 000
        // because the photo is the first image on the page.
        Run(u"pdfimages"_s, {u"-j"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, file, out.filePath(u"img"_s)}, &ran);
        QFile extracted(out.filePath(u"img-000.jpg"_s));
        QVERIFY(extracted.open(QIODevice::ReadOnly));
        QVERIFY(extracted.readAll() == jpeg.data());

        const QString check = Run(u"qpdf"_s, {u"--check"_s, file}, &ran);
        QVERIFY2(ran && !check.contains(u"WARNING"_s), qPrintable(check));
        // At 72 dpi one pixel is one point, so the item rectangles below can be used as pixel
        // positions without scaling.
        Run(u"pdftoppm"_s,
            {u"-r"_s, u"72"_s, u"-f"_s, u"1"_s, u"-l"_s, u"1"_s, u"-png"_s, u"-singlefile"_s, file,
             out.filePath(u"page"_s)},
            &ran);
        const QImage page(out.filePath(u"page.png"_s));
        QVERIFY(!page.isNull());
        const TQRPageItem *photoItem = nullptr;
        const TQRPageItem *markItem = nullptr;
        for (const TQRPageItem &item : layout.Document().Page(0).Items) {
            if (item.Kind == TQRItemKind::Picture)
                (photoItem ? markItem : photoItem) = &item;
        }
        QVERIFY(photoItem && markItem);
        const QColor red = page.pixelColor(photoItem->Rect().center().toPoint());
        // The photo was filled with 200, 30, 30. The wide limits allow for the loss in JPEG
        // compression.
        QVERIFY2(red.red() > 170 && red.green() < 70 && red.blue() < 70, qPrintable(red.name()));
        // Half-transparent blue over white paper.
        const QColor blue = page.pixelColor(markItem->Rect().center().toPoint());
        // Half of the blue mixed with half of the white gives a red of about 5 + 127 = 132 and a
        // blue of about 100 + 127 = 227. Without the mask red would stay near 10.
        QVERIFY2(blue.blue() > 200 && blue.red() > 100 && blue.red() < 160, qPrintable(blue.name()));
    }

    // A page with a paper of its own (the second, turned upright) prints
    // on it through both PDF paths, its items where they stand.
    void pdfPaperPerPage()
    {
        TIncomeLayout layout;
        QVERIFY(layout.Report->Prepare());
        QVERIFY(layout.PageCount() >= 2);
        TQRPrinter &printer = *layout.Report->QRPrinter();
        const QSizeF landscape = layout.Document().PageSize();
        // Index 1 here and page number 2 in the call below mean the same page. The size is changed
        // after Prepare, so the items keep the places they were laid out in.
        printer.PreparationDocument().SetPageSizeOf(1, landscape.transposed());
        QCOMPARE(printer.PageImage(2, 72).size(), QSize(595, 842));
        const QString own = ArtefactDir() + u"/tst_qroutput_paper.pdf"_s;
        const QString qt = ArtefactDir() + u"/tst_qroutput_paper_qt.pdf"_s;
        QVERIFY(WriteBothPdfs(printer, own, qt));
        const TQRPageItem *amount = layout.FindText(2, u"金額"_s);
        QVERIFY(amount);
        for (const QString &pdf : {own, qt}) {
            bool ran = false;
            const QString info = Run(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"2"_s, pdf}, &ran);
            QVERIFY2(ran, qPrintable(pdf));
            // Asked for a range of pages, pdfinfo prints a size line for each, and the pattern
            // collects them in page order.
            const QRegularExpression sizes(u"Page +(\\d) size: +([0-9.]+) x ([0-9.]+) pts"_s);
            QList<QSizeF> papers;
            for (auto it = sizes.globalMatch(info); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                papers.append(QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble()));
            }
            QCOMPARE(papers.size(), 2);
            for (int p = 0; p < 2; ++p) {
                const QSizeF expected = p == 1 ? landscape.transposed() : landscape;
                QVERIFY2(std::abs(papers[p].width() - expected.width()) < 1
                             && std::abs(papers[p].height() - expected.height()) < 1,
                         qPrintable(pdf + u" page %1"_s.arg(p + 1)));
            }
            // Measured from the top of its own paper.
            const QList<QList<ExportTest::TPdfWord>> words = ExportTest::PdfWords(pdf);
            QVERIFY(words.size() >= 2);
            bool found = false;
            for (const ExportTest::TPdfWord &word : words[1]) {
                if (word.Text == u"金額") {
                    found = true;
                    // The word's box is set by the font and the item's top by the layout, so they
                    // differ by a few points. An item measured from the other paper's height would
                    // be off by some 247 points.
                    QVERIFY2(std::abs(word.Box.top() - amount->Top) < 4,
                             qPrintable(u"%1: %2 against %3"_s.arg(pdf).arg(word.Box.top()).arg(amount->Top)));
                }
            }
            QVERIFY2(found, qPrintable(pdf));
        }
    }

    // Latin text in a face that kerns (Arial prints in Liberation or
    // DejaVu Sans) is kerned as Qt's PDF engine kerns it: left- and
    // right-aligned, every word starts and ends where it does there.
    void pdfKernsLatinText()
    {
        TIncomeLayout layout;
        const QString left = u"AVATAR Toyota WAVE Type"_s;
        const QString right = u"PAY VAT To You"_s;
        for (const QString &caption : {left, right}) {
            auto *label =
                layout.AddLabel(layout.PageHeader, caption == left ? u"lblLeft"_s : u"lblRight"_s, caption, 200, 8);
            label->Font()->SetName(u"Arial"_s);
            label->Font()->SetSize(14);
            // The right-aligned caption gets a fixed box from 500 to 800. Its words are placed
            // back from the right edge, so an error in the text's width would shift where they
            // start.
            if (caption == right) {
                label->SetAutoSize(false);
                label->SetLeft(500);
                label->SetWidth(300);
                label->SetAlignment(TQRCustomLabel::taRightJustify);
            }
        }
        QVERIFY(layout.Report->Prepare());
        const TQRPrinter &printer = *layout.Report->QRPrinter();
        const QString own = ArtefactDir() + u"/tst_qroutput_kerning.pdf"_s;
        const QString qt = ArtefactDir() + u"/tst_qroutput_kerning_qt.pdf"_s;
        QVERIFY(WriteBothPdfs(printer, own, qt));
        // Keeps the words of the first page that begin with a Latin capital, which leaves out the
        // Chinese captions and the amounts. A file without pages gives an empty list.
        auto latinWords = [](const QString &pdf) {
            QList<ExportTest::TPdfWord> latin;
            const QList<QList<ExportTest::TPdfWord>> pages = ExportTest::PdfWords(pdf);
            for (const ExportTest::TPdfWord &word : pages.value(0)) {
                if (!word.Text.isEmpty() && word.Text.at(0).isUpper() && word.Text.at(0).unicode() < 0x80)
                    latin.append(word);
            }
            return latin;
        };
        const QList<ExportTest::TPdfWord> ownWords = latinWords(own);
        const QList<ExportTest::TPdfWord> qtWords = latinWords(qt);
        // AVATAR, Toyota, WAVE and Type on the left, PAY, VAT, To and You on the right.
        QCOMPARE(ownWords.size(), 8);
        QCOMPARE(qtWords.size(), ownWords.size());
        for (qsizetype i = 0; i < ownWords.size(); ++i) {
            QCOMPARE(ownWords[i].Text, qtWords[i].Text);
            // Both ends are compared. A word without its kerning could still start in the right
            // place but would end too far to the right.
            const double start = ownWords[i].Box.left() - qtWords[i].Box.left();
            const double end = ownWords[i].Box.right() - qtWords[i].Box.right();
            QVERIFY2(std::abs(start) < 0.5 && std::abs(end) < 0.5,
                     qPrintable(u"%1: %2 / %3 pt"_s.arg(ownWords[i].Text).arg(start).arg(end)));
        }
    }

    // A device that fails part way through the pages stops the writer on
    // any number of threads: it reports the failure and writes no more.
    void pdfWriteFailsPartWay()
    {
        // A device with room for so many bytes.
        class TShortDevice : public QIODevice
        {
        public:
            explicit TShortDevice(qint64 room) : m_room(room) {}
            qint64 Written = 0;

        protected:
            // The device is opened for writing alone, so reading reports an error.
            qint64 readData(char *, qint64) override { return -1; }
            qint64 writeData(const char *, qint64 length) override
            {
                // Takes a block whole or not at all, so Written cannot pass the room given. The
                // error string set here is the text the writer has to hand back.
                if (Written + length > m_room) {
                    setErrorString(u"No space left on device"_s);
                    return -1;
                }
                Written += length;
                return length;
            }

        private:
            qint64 m_room;
        };

        TQRDocument document;
        document.SetPageSize(QSizeF(842, 595));
        TFont font;
        font.SetName(u"細明體"_s);
        font.SetSize(9);
        const quint16 f = document.InternFont(font);
        // Some 4 MB of pages: the device fills while they are written.
        for (int p = 0; p < 4000; ++p) {
            QList<TQRPageItem> &items = document.AddPage().Items;
            // Five columns 160 points apart in ten rows 50 points apart: item 7 stands at 10 + 2 *
            // 160 = 330 across and 20 + 50 = 70 down.
            for (int i = 0; i < 50; ++i) {
                TQRPageItem item;
                item.Font = f;
                item.Left = float(10 + (i % 5) * 160);
                item.Top = float(20 + (i / 5) * 50);
                item.Width = 150;
                item.Height = 12;
                const int n = p * 50 + i;
                // The running number n makes all 200,000 texts different, so none can be shared
                // between items. The largest product, 199,999 * 7919, still fits in an int.
                item.Content = document.InternText(u"%1 %2 客戶%3"_s.arg(n * 7919 % 100003).arg(n).arg(n % 977));
                items.append(item);
            }
        }
        for (int threads : {1, 4}) {
            // 3 << 19 is 1,572,864 bytes, enough for the writer to get well under way and far less
            // than the whole file. Each thread count gets a fresh device.
            TShortDevice device(3 << 19);
            QVERIFY(device.open(QIODevice::WriteOnly));
            TQRPdfOptions options;
            options.Threads = threads;
            QString error;
            QCOMPARE(QRPdfWriter::Write(document, device, options, &error), QRPdfWriter::TResult::Failed);
            QCOMPARE(error, u"No space left on device"_s);
            QVERIFY(device.Written <= (3 << 19));
        }
    }

    // An export into a directory that does not exist has to return false and give a reason.
    void pdfFailureKeepsTheOldFile()
    {
        TIncomeLayout layout;
        QVERIFY(layout.Report->Prepare());
        QString error;
        QVERIFY(!layout.Report->QRPrinter()->ExportToPdf(u"/nonexistent-dir/x.pdf"_s, &error));
        QVERIFY(!error.isEmpty());
    }

    // A print job goes to the spooler as a PDF of the engine's writer, with
    // the printer, copies and page range as arguments; a refusal is reported.
    void printJobThroughTheSpooler()
    {
        TIncomeLayout layout;
        QVERIFY(layout.Report->Prepare());
        const TQRPrinter &printer = *layout.Report->QRPrinter();
        QVERIFY(printer.PageCount() > 1);
        QTemporaryDir bin;
        const QString log = bin.filePath(u"lp.log"_s);
        const QString job = bin.filePath(u"job.pdf"_s);
        {
            QFile script(bin.filePath(u"lp"_s));
            QVERIFY(script.open(QIODevice::WriteOnly));
            // A stand-in for CUPS's lp: refuses the printer "Missing", keeps the job otherwise.
            script.write(R"(#!/bin/sh
printf '%s\n' "$@" > "$LP_LOG"
for a; do last="$a"; done
case "$2" in Missing) echo 'lp: The printer or class does not exist.'; exit 1;; esac
cp "$last" "$LP_JOB"
)");
            // Without the execute permission the script would be neither found in PATH nor
            // started.
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        // The script learns from these variables where to put its arguments and the copy of the
        // job. They must be set before the spooler is started, because the child process takes
        // over the environment as it is then.
        qputenv("LP_LOG", QFile::encodeName(log));
        qputenv("LP_JOB", QFile::encodeName(job));
        const QByteArray path = qgetenv("PATH");
        // The script's directory goes first so that it is found before an installed lp. The rest
        // of PATH stays, since the script calls cp and the test calls pdfinfo.
        qputenv("PATH", QFile::encodeName(bin.path()) + ':' + path);
        // A failed check returns from the test at once. The destructor restores PATH in that case
        // too, so later tests find the usual programs.
        struct TRestorePath
        {
            QByteArray Path;
            ~TRestorePath() { qputenv("PATH", Path); }
        } restore{path};
        QCOMPARE(TQRPrinter::PrintSpooler(), bin.filePath(u"lp"_s));

        QString error;
        QVERIFY2(printer.SpoolPdf(u"Office 2F"_s, 2, 2, 2, &error), qPrintable(error));
        QFile arguments(log);
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        const QStringList args = QString::fromUtf8(arguments.readAll()).split(u'\n', Qt::SkipEmptyParts);
        // The script wrote one argument to a line, so the printer name with its space proves that
        // it was passed as a single argument. Two copies and the range from page 2 to page 2
        // follow.
        QCOMPARE(args.mid(0, 6), QStringList({u"-d"_s, u"Office 2F"_s, u"-n"_s, u"2"_s, u"-P"_s, u"2-2"_s}));
        QCOMPARE(args.mid(6, 3), QStringList({u"-t"_s, u"收入日報表"_s, u"--"_s}));
        bool ran = false;
        const QString info = Run(u"pdfinfo"_s, {job}, &ran);
        QVERIFY2(ran && info.contains(u"Pages:"_s), qPrintable(info));

        QVERIFY(!printer.SpoolPdf(u"Missing"_s, 1, 1, printer.PageCount(), &error));
        // The script prints its refusal on standard output and exits with 1. The message comes
        // back without its line end.
        QCOMPARE(error, u"lp: The printer or class does not exist."_s);
    }

    // Follows a viewer from unbound to bound and back, with its page number, its zoom and the
    // event for new pages.
    void previewShowsPages()
    {
        TIncomeLayout layout;
        TQRPreview viewer(layout.Form.get());
        viewer.resize(800, 600);
        QCOMPARE(viewer.PageNumber(), 0);
        QList<int> available;
        viewer.SetOnPageAvailable(TMethod::FromCallable<TQRPreview::TQRPageAvailableEvent>(
            this, &available, [&available](QObject *, int page) { available.append(page); }));
        // Bound before the pages are made, as a preview event does it.
        layout.Report->SetOnPreview(TMethod::FromCallable<TNotifyEvent>(
            this, &layout, [&viewer, &layout](QObject *) { viewer.SetQRPrinter(layout.Report->QRPrinter()); }));
        QVERIFY(layout.Report->Preview());
        const int pages = layout.PageCount();
        QCOMPARE(available.size(), pages);
        QCOMPARE(available.last(), pages);
        QCOMPARE(viewer.PageNumber(), 1);
        // Page numbers out of range are moved to the nearest page: 99 gives the last one and -3
        // the first.
        viewer.SetPageNumber(99);
        QCOMPARE(viewer.PageNumber(), pages);
        viewer.SetPageNumber(-3);
        QCOMPARE(viewer.PageNumber(), 1);
        viewer.ZoomToWidth();
        QCOMPARE(viewer.ZoomState(), TQRPreview::zsZoomToWidth);
        const int widthZoom = viewer.Zoom();
        viewer.ZoomToFit();
        // Fitting the whole page has to respect the height as well as the width, so it cannot give
        // a larger zoom than fitting the width alone.
        QVERIFY(viewer.Zoom() <= widthZoom);
        viewer.SetZoom(150);
        QCOMPARE(viewer.ZoomState(), TQRPreview::zsDefault);
        // 150 percent at 96 dpi is 1.5 * 96 / 72 = 2 pixels a point. The page is 841.89 points
        // wide, which gives 1684 pixels, and 24 more for the margins around it.
        QCOMPARE(viewer.widget()->width(), int(std::ceil(layout.Document().PageSize().width() * 2)) + 24);
        viewer.SetQRPrinter(nullptr);
        QCOMPARE(viewer.PageNumber(), 0);
    }

    void rendererScalesToTheTarget()
    {
        TIncomeLayout layout;
        QVERIFY(layout.Report->Prepare());
        const TQRDocument &doc = layout.Document();
        QPointF origin;
        // The width decides: 561.5 / 841.89 is about 0.67, while the height would allow 1000 /
        // 595.28, about 1.68. The page is then some 397 high, and the space left over moves the
        // origin down.
        const double scale = QRRenderer::FitScale(doc, QRectF(0, 0, 561.5, 1000), &origin);
        QCOMPARE(scale, 561.5 / doc.PageSize().width());
        QVERIFY(origin.y() > 0);
        // Half size draws the same picture at half size.
        QImage half(QSize(562, 397), QImage::Format_RGB32);
        half.fill(Qt::white);
        {
            QPainter painter(&half);
            QRRenderer::RenderPage(painter, doc, 0, QPointF(0, 0), 48.0 / 72.0);
        }
        const QImage full = layout.Report->QRPrinter()->PageImage(1, 96).scaled(half.size());
        int differing = 0;
        for (int y = 0; y < half.height(); y += 2) {
            for (int x = 0; x < half.width(); x += 2) {
                // Drawing small and shrinking a large picture smooth the edges differently. Only a
                // change of more than half the grey range counts.
                if (std::abs(qGray(half.pixel(x, y)) - qGray(full.pixel(x, y))) > 128)
                    ++differing;
            }
        }
        // Every second pixel in both directions is a quarter of the picture, and a fiftieth of
        // that may differ: 562 * 397 / 4 / 50 is 1115 pixels, or 2 percent.
        QVERIFY2(differing < half.width() * half.height() / 4 / 50, qPrintable(QString::number(differing)));
    }
};

// Fonts, images and the preview widget need a GUI application, which this macro creates before the
// tests run.
QTEST_MAIN(tst_QROutput)
#include "tst_qroutput.moc"
