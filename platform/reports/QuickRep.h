#pragma once

#include "moxplatform_export.h"

#include "platform/core/Method.h"
#include "platform/core/Persistent.h"
#include "platform/data/DataSet.h"
#include "platform/reports/Picture.h"
#include "platform/reports/QRPage.h"
#include "platform/reports/QRPrintable.h"
#include "platform/reports/QRPrinter.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;
class TQRCustomBand;
class TQRPreparation;

/// The printer a report prints on and what of it.
class MOXPLATFORM_EXPORT TQRPrinterSettings : public TPersistent
{
    Q_OBJECT
    Q_PROPERTY(int Copies READ Copies WRITE SetCopies)
    Q_PROPERTY(int FirstPage READ FirstPage WRITE SetFirstPage)
    Q_PROPERTY(int LastPage READ LastPage WRITE SetLastPage)
    Q_PROPERTY(int PrinterIndex READ PrinterIndex WRITE SetPrinterIndex)

public:
    explicit TQRPrinterSettings(QObject *parent = nullptr);
    ~TQRPrinterSettings() override;

    int Copies() const { return m_copies; }
    void SetCopies(int copies) { m_copies = std::max(1, copies); }
    /// First and last page to print, from 1; 0 means from the first or to the last.
    int FirstPage() const { return m_firstPage; }
    void SetFirstPage(int page) { m_firstPage = std::max(0, page); }
    int LastPage() const { return m_lastPage; }
    void SetLastPage(int page) { m_lastPage = std::max(0, page); }
    /// Position in PrinterNames(); -1 is the default printer.
    int PrinterIndex() const { return m_printerIndex; }
    void SetPrinterIndex(int index) { m_printerIndex = index < -1 ? -1 : index; }

    /// The names of the installed printers.
    static QStringList PrinterNames();
    /// Process-wide: while set, every print goes to this PDF file instead of
    /// a printer (batch runs print this way). Empty switches it off.
    static void SetPrintToPdfFile(const QString &fileName);
    static QString PrintToPdfFile();
    /// Points a printer at the chosen printer, copies and page range.
    void ApplyTo(QPrinter &printer) const;

private:
    int m_copies = 1;
    int m_firstPage = 0;
    int m_lastPage = 0;
    int m_printerIndex = -1;
};

/// The report: the page, the data set it prints, its bands (child widgets)
/// and the preparation pass that turns them into pages (TQRPrinter).
///
/// Building a layout: create the report on the layout form (owner: the
/// form), bands as its children (owner: the form), controls as children of
/// their band (owner: the form); set DataSet; call Prepare (or Preview or
/// Print). Bands print in the engine's order, whatever their place among the
/// report's children: page header (from page 2, or on every page with
/// FirstPageHeader), title (page 1), column header; per record the group
/// headers from the outermost group whose value changed, the detail and its
/// sub-details; the group footers from the innermost; at the end the summary;
/// on every page the page footer (on the last one with LastPageFooter, and
/// with LastPage() true while it prints). A band that does not fit on the
/// page starts a new one; so do ForceNewPage bands and NewPage requests,
/// unless the page holds nothing but its headers yet.
class MOXPLATFORM_EXPORT TQuickRep : public TQRPrintable
{
    Q_OBJECT
    Q_PROPERTY(TQRPage *Page READ Page WRITE SetPage)
    Q_PROPERTY(TQRUnit Units READ Units WRITE SetUnits)
    Q_PROPERTY(TDataSet *DataSet READ DataSet WRITE SetDataSet)
    Q_PROPERTY(QString ReportTitle READ ReportTitle WRITE SetReportTitle)
    Q_PROPERTY(TQuickRepOptions Options READ Options WRITE SetOptions)
    Q_PROPERTY(bool PrintIfEmpty READ PrintIfEmpty WRITE SetPrintIfEmpty)
    Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom)
    Q_PROPERTY(TQRPageStyle PageStyle READ PageStyle WRITE SetPageStyle)
    Q_PROPERTY(TPicture *Picture READ Picture WRITE SetPicture)
    Q_PROPERTY(bool PrintPicture READ PrintPicture WRITE SetPrintPicture)
    Q_PROPERTY(TQRPrinterSettings *PrinterSettings READ PrinterSettings WRITE SetPrinterSettings STORED false)
    Q_PROPERTY(TMethod BeforePrint READ BeforePrint WRITE SetBeforePrint)
    Q_PROPERTY(TMethod AfterPrint READ AfterPrint WRITE SetAfterPrint)
    Q_PROPERTY(TMethod OnPreview READ OnPreview WRITE SetOnPreview)
    Q_PROPERTY(TMethod OnNeedData READ OnNeedData WRITE SetOnNeedData)

public:
    /// Units of Size, Page and their Values: millimetres, inches, pixels
    /// (96 dpi), characters of the report font (average width, line height),
    /// and Native, tenths of a millimetre.
    enum TQRUnit { MM, Inches, Pixels, Characters, Native };
    Q_ENUM(TQRUnit)
    enum TQuickRepOption { FirstPageHeader = 0x1, LastPageFooter = 0x2, Compression = 0x4 };
    Q_DECLARE_FLAGS(TQuickRepOptions, TQuickRepOption)
    Q_FLAG(TQuickRepOptions)
    /// Kept for the layouts that choose it; the engine prints every style alike.
    enum TQRPageStyle { pstNone, pstFullPage, pstHalfPage };
    Q_ENUM(TQRPageStyle)

    /// BeforePrint: a preparation pass starts; clearing PrintReport ends it
    /// without pages.
    using TQRReportBeforePrintEvent = void(TQuickRep *Sender, bool &PrintReport);
    /// OnNeedData, for a report without data set: set MoreData to print one
    /// more detail.
    using TQROnNeedDataEvent = void(QObject *Sender, bool &MoreData);

    explicit TQuickRep(TComponent *owner, QWidget *parent = nullptr);
    ~TQuickRep() override;

    TQRPage *Page() const { return m_page; }
    void SetPage(TQRPage *page);
    TQRUnit Units() const { return m_units; }
    void SetUnits(TQRUnit units);
    TDataSet *DataSet() const;
    void SetDataSet(TDataSet *dataSet);
    QString ReportTitle() const { return m_reportTitle; }
    void SetReportTitle(const QString &title) { m_reportTitle = title; }
    TQuickRepOptions Options() const { return m_options; }
    void SetOptions(TQuickRepOptions options) { m_options = options; }
    /// Print the report (headers, summary, footers) even when the data set
    /// has no records; otherwise such a report has no pages.
    bool PrintIfEmpty() const { return m_printIfEmpty; }
    void SetPrintIfEmpty(bool value) { m_printIfEmpty = value; }
    int Zoom() const { return m_zoom; }
    void SetZoom(int zoom);
    TQRPageStyle PageStyle() const { return m_pageStyle; }
    void SetPageStyle(TQRPageStyle style) { m_pageStyle = style; }
    /// A picture printed over the whole paper of every page, under the bands,
    /// when PrintPicture is set.
    TPicture *Picture() const { return m_picture; }
    void SetPicture(TPicture *picture);
    bool PrintPicture() const { return m_printPicture; }
    void SetPrintPicture(bool value) { m_printPicture = value; }
    TQRPrinterSettings *PrinterSettings() const { return m_printerSettings; }
    void SetPrinterSettings(TQRPrinterSettings *settings);

    const TMethod &BeforePrint() const { return m_beforePrint; }
    void SetBeforePrint(const TMethod &m) { m_beforePrint = m; }
    const TMethod &AfterPrint() const { return m_afterPrint; }
    void SetAfterPrint(const TMethod &m) { m_afterPrint = m; }
    /// The preview event (TNotifyEvent): raised by Preview before the pages
    /// are prepared, so that a handler can bind a progress window or a viewer
    /// to QRPrinter().
    TMethod OnPreview() const { return m_onPreview; }
    void SetOnPreview(const TMethod &m) { m_onPreview = m; }
    TMethod OnNeedData() const { return m_onNeedData; }
    void SetOnNeedData(const TMethod &m) { m_onNeedData = m; }

    /// The bands of the report, in child order.
    QList<TQRCustomBand *> Bands() const;
    /// Stacks the bands' widgets in the order they print, inside the page's
    /// margins: the design surface the runtime designer shows.
    void ArrangeBands();
    /// The faults of every group and expression text that does not parse
    /// (names are checked when the report is prepared), one message each.
    QStringList CheckExpressions() const;

    /// Runs the preparation pass into the printer object (made on first use).
    /// Throws EQRError, before any page is made, for a layout that cannot
    /// print; the data set's own errors pass on. Returns false when the
    /// pass was cancelled.
    bool Prepare();
    /// Raises OnPreview, then prepares the pages. Returns false when cancelled.
    bool Preview();
    /// Prepares the pages and prints them as PrinterSettings says. Returns
    /// false when cancelled or when nothing could be printed; errorMessage
    /// (when given) then says why the printer or file failed, if it knows.
    bool Print(QString *errorMessage = nullptr);
    /// The printer object holding the pages; nullptr before the first
    /// preparation and after FreePrinter.
    TQRPrinter *QRPrinter() const { return m_printer; }
    /// Frees the printer object and its pages.
    void FreePrinter();

    /// During a preparation: start a new page before the next band.
    void NewPage();
    /// During a preparation: true while the last page's footer prints.
    bool LastPage() const;
    /// During a preparation: the page being filled (from 1); 0 otherwise.
    int PageNumber() const;
    bool Preparing() const { return m_preparation != nullptr; }
    TQRPreparation *Preparation() const { return m_preparation; }

    /// The report a component belongs to, or nullptr.
    static TQuickRep *ReportOf(const QWidget *widget);
    /// Conversions between a report's units and design pixels; without a
    /// report, millimetres.
    static double UnitsToPixels(const TQuickRep *report, double value, bool horizontal);
    static double PixelsToUnits(const TQuickRep *report, double pixels, bool horizontal);

protected:
    QString DesignText() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class TQRPreparation;

    TQRPage *m_page;
    TQRUnit m_units = MM;
    QPointer<QObject> m_dataSet;
    QString m_reportTitle;
    TQuickRepOptions m_options = TQuickRepOptions(FirstPageHeader | LastPageFooter);
    bool m_printIfEmpty = true;
    int m_zoom = 100;
    TQRPageStyle m_pageStyle = pstNone;
    TPicture *m_picture;
    bool m_printPicture = false;
    TQRPrinterSettings *m_printerSettings;
    TMethod m_beforePrint;
    TMethod m_afterPrint;
    TMethod m_onPreview;
    TMethod m_onNeedData;
    QPointer<TQRPrinter> m_printer;
    TQRPreparation *m_preparation = nullptr; // during Prepare
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TQuickRep::TQuickRepOptions)
