#pragma once

#include "moxplatform_export.h"

#include "platform/reports/QRDocument.h"
#include "platform/reports/QRPdfWriter.h"

#include <QImage>
#include <QObject>
#include <QString>

#include <functional>

class QIODevice;
class QPagedPaintDevice;
class QPainter;
class QPrinter;

/// The printer object of a report: the prepared pages and their status while
/// and after the preparation pass runs, and the outputs made from them
/// (printer, PDF file, page pictures). A report makes one when it prepares its
/// pages; previews, progress windows and export filters bind to it.
class MOXPLATFORM_EXPORT TQRPrinter : public QObject
{
    Q_OBJECT

public:
    enum TQRPrinterStatus { mpReady, mpBusy, mpFinished };
    Q_ENUM(TQRPrinterStatus)

    explicit TQRPrinter(QObject *parent = nullptr);
    ~TQRPrinter() override;

    TQRPrinterStatus Status() const { return m_status; }
    int PageCount() const { return m_document.PageCount(); }
    /// Stops a preparation under way at the next record; the pages made so
    /// far are kept, and Cancelled() stays true until the next preparation.
    void Cancel();
    bool Cancelled() const { return m_cancelled; }
    /// Progress of the preparation in per cent (records done), 100 when finished.
    int Progress() const { return m_progress; }
    QString Title() const { return m_document.Title(); }

    const TQRDocument &Document() const { return m_document; }
    /// Paper width and length as the pages print, in tenths of a millimetre.
    int PaperWidth() const;
    int PaperLength() const;

    /// Draws page `pageNumber` (from 1) on a painter: `origin` in the
    /// painter's coordinates, `scale` painter units per point.
    void RenderPage(QPainter &painter, int pageNumber, const QPointF &origin, double scale) const;
    /// The page as a picture of `dpi` dots per inch on white paper; a null
    /// image for a page number out of range.
    QImage PageImage(int pageNumber, double dpi = 96) const;
    /// Prints pages to a printer, its page range honoured (fromPage/toPage;
    /// 0 means all). A PDF printer gets a file of the engine's own writer; a
    /// printer of the system gets that PDF through the print spooler (lp)
    /// where there is one, with the page range and copies, and otherwise the
    /// pages drawn through QPrinter (paper size and orientation taken from
    /// the pages). Returns false, with the reason when known, when nothing
    /// could be printed.
    bool Print(QPrinter &printer, QString *errorMessage = nullptr) const;
    /// Sends the pages as a PDF print job to the spooler (lp): to the named
    /// printer (empty: the default one), `copies` times, pages firstPage to
    /// lastPage (from 1). False with the spooler's reason when it refuses.
    bool SpoolPdf(const QString &printerName, int copies, int firstPage, int lastPage,
                  QString *errorMessage = nullptr) const;
    /// The print spooler's program found on the PATH; empty when there is none.
    static QString PrintSpooler();
    /// Writes the pages to a PDF file with the engine's own writer
    /// (QRPdfWriter; Qt's PDF engine for fonts it cannot embed), fonts
    /// embedded; the file is replaced only when writing succeeds. Returns
    /// false with a message otherwise.
    bool ExportToPdf(const QString &fileName, QString *errorMessage = nullptr, const TQRPdfOptions &options = {}) const;
    /// The pages drawn into Qt's PDF engine (QPdfWriter) on the device.
    bool WritePdfWithQt(QIODevice &device) const;
    /// Draws pages firstPage..lastPage (from 1) on a paged device, one device
    /// page each, the painter already begun on it. Stops when the device
    /// cannot start a new page.
    bool PaintPages(QPainter &painter, QPagedPaintDevice &device, int firstPage, int lastPage) const;

    /// For the preparation pass: starts a new document.
    TQRDocument &BeginPreparation(TQRDocument &&document);
    TQRDocument &PreparationDocument() { return m_document; }
    void SetProgress(int percent);
    /// A process-wide watcher of every preparation's progress (the document's
    /// title, the share of records done, the pages so far): a batch run shows
    /// it on its terminal. Empty: none.
    using TProgressObserver = std::function<void(const QString &title, int percent, int pageCount)>;
    static void SetProgressObserver(TProgressObserver observer);
    /// Announces a finished page (PageAvailable).
    void PageFinished();
    void EndPreparation();
    /// Drops the pages (status back to ready).
    void Clear();

Q_SIGNALS:
    void StatusChanged(TQRPrinter::TQRPrinterStatus status);
    /// The preparation went on: `percent` of the records are done.
    void ProgressChanged(int percent);
    /// A page was finished; `pageCount` pages exist now.
    void PageAvailable(int pageCount);

private:
    void SetStatus(TQRPrinterStatus status);

    TQRDocument m_document;
    TQRPrinterStatus m_status = mpReady;
    bool m_cancelled = false;
    int m_progress = 0;
};
