/*
 * Keeps the prepared document of one report and makes its outputs. A preparation pass calls
 * BeginPreparation, fills the document it returns while reporting progress and finished pages, and
 * closes with EndPreparation; signals carry each step to bound viewers. Page pictures, QPrinter
 * output and Qt's PDF engine share RenderPage and differ in device and scale, while PDF files are
 * first tried with the engine's own writer. Page numbers count from 1 here and are turned into
 * document indexes, which count from 0, at each access.
 */
#include "platform/reports/QRPrinter.h"

#include "platform/os/Files.h"
#include "platform/reports/QRPdfWriter.h"
#include "platform/reports/QRRenderer.h"
#include "platform/reports/QRUnits.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A page of 842 x 595 points becomes the portrait size 595 x 842 with Landscape; a square page
// counts as portrait. The margins are zero, so page coordinates start at the paper's corner.
QPageLayout LayoutOf(const QSizeF &page)
{
    // QPageSize wants the portrait size; the orientation turns it.
    const QSizeF portrait = page.width() > page.height() ? page.transposed() : page;
    // ExactMatch keeps a custom paper at its own size instead of snapping it to a standard size
    // nearby.
    const QPageSize size(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch);
    const auto orientation = page.width() > page.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

} // namespace

TQRPrinter::TQRPrinter(QObject *parent) : QObject(parent) {}

TQRPrinter::~TQRPrinter() = default;

// Only raises a flag that the running pass has to poll; EndPreparation reads it too, to leave the
// progress where it stopped.
void TQRPrinter::Cancel()
{
    m_cancelled = true;
}

// Measures the document's general page size, not a page with a paper of its own: 612 points are
// 215.9 mm, which gives 2159.
int TQRPrinter::PaperWidth() const
{
    return int(std::lround(QRUnits::PointsToMM(m_document.PageSize().width()) * 10));
}

int TQRPrinter::PaperLength() const
{
    return int(std::lround(QRUnits::PointsToMM(m_document.PageSize().height()) * 10));
}

void TQRPrinter::RenderPage(QPainter &painter, int pageNumber, const QPointF &origin, double scale) const
{
    QRRenderer::RenderPage(painter, m_document, pageNumber - 1, origin, scale);
}

// The picture's size is rounded to whole pixels: at 96 dpi the scale is 96/72, so a page 612
// points wide becomes 816 pixels.
QImage TQRPrinter::PageImage(int pageNumber, double dpi) const
{
    if (pageNumber < 1 || pageNumber > PageCount() || dpi <= 0)
        return {};
    const double scale = dpi / QRUnits::PointsPerInch;
    const QSizeF page = m_document.PageSizeOf(pageNumber - 1);
    QImage image(int(std::lround(page.width() * scale)), int(std::lround(page.height() * scale)), QImage::Format_RGB32);
    // The resolution must be set before the painter begins, because the renderer reads the
    // device's dpi to size its fonts. 96 dpi gives 3780 dots per metre.
    const int dotsPerMeter = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new QImage holds undefined pixels, and the renderer skips white fills, so the paper has to
    // be painted here.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    RenderPage(painter, pageNumber, QPointF(0, 0), scale);
    return image;
}

// The caller sets the layout of firstPage before it begins the painter, since begin already opens
// that page. The loop therefore changes layout and calls newPage only from the second page on:
// pages 3 to 5 need two newPage calls.
bool TQRPrinter::PaintPages(QPainter &painter, QPagedPaintDevice &device, int firstPage, int lastPage) const
{
    const int dpi = device.logicalDpiX();
    const double scale = double(dpi) / QRUnits::PointsPerInch;
    bool first = true;
    for (int page = firstPage; page <= lastPage; ++page) {
        // A page with a paper of its own: the device takes it for the next page.
        const QPageLayout layout = LayoutOf(m_document.PageSizeOf(page - 1));
        // A new layout applies from the next page, so it has to be set before newPage. Comparing
        // with the device's current layout also turns the paper back after a single odd page.
        if (!first && !layout.isEquivalentTo(device.pageLayout()) && !device.setPageLayout(layout))
            return false;
        if (!first && !device.newPage())
            return false;
        first = false;
        RenderPage(painter, page, QPointF(0, 0), scale);
    }
    return true;
}

bool TQRPrinter::Print(QPrinter &printer, QString *errorMessage) const
{
    if (PageCount() == 0)
        return false;
    // An unset bound is 0 and means the first or last page. With 3 pages, 2 to 0 prints pages 2
    // and 3, while a start at page 5 leaves nothing and returns false.
    int firstPage = printer.fromPage() > 0 ? printer.fromPage() : 1;
    int lastPage = printer.toPage() > 0 ? printer.toPage() : PageCount();
    lastPage = std::min(lastPage, PageCount());
    if (firstPage > lastPage)
        return false;
    TQRPdfOptions options;
    options.FirstPage = firstPage;
    options.LastPage = lastPage;
    // A PDF file, and a print job the spooler takes as PDF, come from the
    // engine's own writer.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
        return ExportToPdf(printer.outputFileName(), errorMessage, options);
    // Once a spooler is found its result is final: a refused job is not drawn through QPrinter
    // afterwards.
    if (printer.outputFormat() == QPrinter::NativeFormat && !PrintSpooler().isEmpty())
        return SpoolPdf(printer.printerName(), printer.copyCount(), firstPage, lastPage, errorMessage);
    // Full page and layout come before begin, which opens the first page with them.
    printer.setFullPage(true);
    printer.setPageLayout(LayoutOf(m_document.PageSizeOf(firstPage - 1)));
    if (printer.docName().isEmpty())
        printer.setDocName(m_document.Title());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // With fullPage the painter's origin is the paper's corner.
    const bool ok = PaintPages(painter, printer, firstPage, lastPage);
    painter.end();
    return ok;
}

QString TQRPrinter::PrintSpooler()
{
    return QStandardPaths::findExecutable(u"lp"_s);
}

bool TQRPrinter::SpoolPdf(const QString &printerName, int copies, int firstPage, int lastPage,
                          QString *errorMessage) const
{
    auto fail = [errorMessage](const QString &text) {
        if (errorMessage)
            *errorMessage = text;
        return false;
    };
    const QString lp = PrintSpooler();
    if (lp.isEmpty())
        return fail(u"No print spooler (lp) is installed"_s);
    // The folder and the PDF in it are deleted when this function returns, so lp must have ended
    // by then.
    QTemporaryDir folder;
    if (!folder.isValid())
        return fail(u"No temporary folder for the print job: %1"_s.arg(folder.errorString()));
    const QString pdf = folder.filePath(u"report.pdf"_s);
    // All pages are exported and lp selects the range, so the numbers given to -P are those of the
    // whole document. Exporting just the range as well would apply it twice.
    if (!ExportToPdf(pdf, errorMessage))
        return false;
    // Arguments, not a command line: a printer or title is never read as
    // anything else.
    QStringList arguments;
    if (!printerName.isEmpty())
        arguments << u"-d"_s << printerName;
    arguments << u"-n"_s << QString::number(std::max(1, copies));
    if (firstPage > 1 || lastPage < PageCount())
        arguments << u"-P"_s << u"%1-%2"_s.arg(firstPage).arg(lastPage);
    if (!m_document.Title().isEmpty())
        arguments << u"-t"_s << m_document.Title();
    arguments << u"--"_s << pdf;
    QProcess spooler;
    // Merging the channels lets readAll below return what lp wrote to its error output.
    spooler.setProcessChannelMode(QProcess::MergedChannels);
    spooler.start(lp, arguments);
    // Waits up to two minutes and blocks the calling thread. The result is also false when lp
    // could not be started.
    if (!spooler.waitForFinished(120000)) {
        spooler.kill();
        // Collects the killed process before the QProcess object is destroyed.
        spooler.waitForFinished();
        return fail(u"The print spooler did not answer"_s);
    }
    if (spooler.exitStatus() != QProcess::NormalExit || spooler.exitCode() != 0) {
        const QString reason = QString::fromLocal8Bit(spooler.readAll()).trimmed();
        return fail(reason.isEmpty() ? u"The print spooler refused the job"_s : reason);
    }
    return true;
}

bool TQRPrinter::ExportToPdf(const QString &fileName, QString *errorMessage, const TQRPdfOptions &options) const
{
    // QSaveFile writes to a temporary file beside the target, which stays untouched until the
    // commit at the end.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        if (errorMessage)
            *errorMessage = file.errorString();
        return false;
    }
    QString error;
    QRPdfWriter::TResult result = QRPdfWriter::Write(m_document, file, options, &error);
    if (result == QRPdfWriter::TResult::Unsupported) {
        // Fonts the writer cannot embed go through Qt's PDF engine (nothing
        // was written yet).
        result = WritePdfWithQt(file) ? QRPdfWriter::TResult::Written : QRPdfWriter::TResult::Failed;
        if (result == QRPdfWriter::TResult::Failed) {
            error = u"The PDF file could not be written"_s;
            if (file.error() != QFileDevice::NoError)
                error += u": "_s + file.errorString();
        }
    }
    // The writer's own failure names the file's error itself.
    if (result != QRPdfWriter::TResult::Written) {
        if (errorMessage)
            *errorMessage = error;
        // Drops the temporary file, so an earlier file of this name survives a failed export.
        file.cancelWriting();
        return false;
    }
    return Files::commit(file, errorMessage);
}

bool TQRPrinter::WritePdfWithQt(QIODevice &device) const
{
    QPdfWriter writer(&device);
    writer.setResolution(1200);
    writer.setTitle(m_document.Title());
    writer.setCreator(u"MOX report engine"_s);
    // Set before begin so that the first page already has the right paper; PaintPages handles the
    // later ones.
    writer.setPageLayout(LayoutOf(m_document.PageSizeOf(0)));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    // A document without pages counts as written, with nothing drawn.
    const bool ok = PageCount() == 0 || PaintPages(painter, writer, 1, PageCount());
    painter.end();
    return ok;
}

// The returned reference is the member itself, so pages added to it are visible to bound viewers
// at once. The flag and the progress are reset before the status signal, so its receivers see the
// new state; the reset to 0 sends no ProgressChanged.
TQRDocument &TQRPrinter::BeginPreparation(TQRDocument &&document)
{
    m_document = std::move(document);
    m_cancelled = false;
    m_progress = 0;
    SetStatus(mpBusy);
    return m_document;
}

namespace {

// A local static is constructed on first use, so it exists whenever it is first asked for, even
// during static initialisation.
TQRPrinter::TProgressObserver &ProgressObserver()
{
    static TQRPrinter::TProgressObserver observer;
    return observer;
}

} // namespace

void TQRPrinter::SetProgressObserver(TProgressObserver observer)
{
    ProgressObserver() = std::move(observer);
}

void TQRPrinter::SetProgress(int percent)
{
    percent = std::clamp(percent, 0, 100);
    // Repeated calls within the same per cent announce nothing, so a long run of records does not
    // flood the receivers.
    if (percent == m_progress)
        return;
    m_progress = percent;
    Q_EMIT ProgressChanged(percent);
    // An empty std::function tests false, which is how no observer is expressed.
    if (const TProgressObserver &observer = ProgressObserver())
        observer(m_document.Title(), percent, PageCount());
}

// Call it after the page is in the document, since the count sent is read from there and is also
// the new page's number.
void TQRPrinter::PageFinished()
{
    Q_EMIT PageAvailable(PageCount());
}

// Late-bound content is resolved before the status changes, so whoever reacts to mpFinished reads
// final pages. A cancelled pass also ends as mpFinished, but keeps its last percentage.
void TQRPrinter::EndPreparation()
{
    m_document.ResolveLateBound();
    if (!m_cancelled)
        SetProgress(100);
    SetStatus(mpFinished);
}

// The cancelled flag stays as it is; BeginPreparation resets it.
void TQRPrinter::Clear()
{
    m_document = TQRDocument();
    m_progress = 0;
    SetStatus(mpReady);
}

void TQRPrinter::SetStatus(TQRPrinterStatus status)
{
    if (m_status == status)
        return;
    // Stored before the signal, so a slot that reads Status() gets the new value.
    m_status = status;
    Q_EMIT StatusChanged(status);
}
