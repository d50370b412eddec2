#pragma once

#include "moxframework_export.h"

#include "platform/ui/Forms.h"

#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPrinter;
class QStatusBar;
class QToolBar;
class QToolButton;
class TQRPageStrip;
class TQRPreview;
class TRPFindBar;
class TQuickRep;
class TRPBaseFmt;

/// The preview window "預覽": the prepared pages of a report, one at a time,
/// with zoom, page moves, printing, saving in another format and sending by
/// e-mail or fax.
///
/// Besides the buttons: PageDown and PageUp turn the pages, Ctrl+Home and
/// Ctrl+End go to the first and last page, Ctrl+wheel zooms, Ctrl+F finds
/// text of the report (F3 and Shift+F3 the next and previous hit), and a
/// strip of page thumbnails beside the pages goes to the page clicked.
///
/// Its owner is the report format (TRPBaseFmt), which creates it after
/// preparing the pages, sets the report (SetReport), the send-out flags
/// (SetSendOutFlags), binds QRPreview to the report's printer object, goes to
/// page 1 at zoom 100 and shows it modally (RPPreviewF::PreviewReport does all
/// of it); afterwards it detaches the printer and frees the window.
class MOXFRAMEWORK_EXPORT TRPPreview : public TForm
{
    Q_OBJECT

public:
    /// The print set-up: shows a printer dialog for Printer over Parent, for a
    /// report of PageCount pages, and tells whether it was confirmed. The
    /// default is Qt's printer dialog (real printers and PDF files).
    using TPrintSetup = std::function<bool(QPrinter &Printer, int PageCount, QWidget *Parent)>;

    /// The items of the zoom box, in this order.
    static const QStringList ZoomItems;

    explicit TRPPreview(TComponent *owner, QWidget *parent = nullptr);
    ~TRPPreview() override;

    /// The owner as report format, or nullptr.
    TRPBaseFmt *ReportFormat() const;
    /// The report whose pages are shown; its owner's components are searched
    /// on save. Setting it the first time shows the paper information.
    TQuickRep *Report() const;
    void SetReport(TQuickRep *Report);

    /// Bit 0 enables the e-mail item, bit 1 the fax item of the send menu;
    /// the send button is enabled when either is set.
    void SetSendOutFlags(int Flags);
    /// Shows the page, clamped to 1..page count, and updates the page state;
    /// without pages (or printer object) only puts "0" in the page box.
    void GotoPage(int Page);
    /// Shows the zoom in the zoom box and sets it on the viewer, scrolled to
    /// the top left; the click covers follow.
    void SetZoom(int Zoom);
    /// The page position in the status bar, the page and zoom boxes and the
    /// page buttons after a page change; then the click covers of the page.
    void UpdatePageState();
    /// Appends the paper size, length and width, and units of the report's
    /// page to the paper panel of the status bar.
    void ShowPaperInfo();
    /// Unbinds the viewer from its printer object.
    void DetachPrinter();
    /// Finds the text in the report's pages from the hit shown last (or the
    /// page shown), goes to the hit's page and marks it. False, with the find
    /// bar saying so, when no text item holds it.
    bool FindText(const QString &Text, bool Backward = false);

    /// The zoom box's fallbacks. The text as a number, 100 when it is none.
    static int ZoomOfText(const QString &Text);
    /// ZoomOfText kept within the last (minimum) and first (maximum) of Items.
    static int BoundedZoomOfText(const QString &Text, const QStringList &Items);
    /// The page box's fallback: the text as a number, Current when it is none.
    static int PageOfText(const QString &Text, int Current);
    /// The save dialog's filter from the filter library's combined filter:
    /// the saved-report entry (the first pair) is taken off, "RTF" becomes
    /// "Word RTF" once, and with SavedReportLast the saved-report entry is
    /// appended. SavedReport receives the removed entry as description and mask.
    static QString SaveFilter(const QString &LibraryFilter, bool SavedReportLast, QStringList *SavedReport = nullptr);
    /// True when an argument of the program's command line is "/q" in any case.
    static bool SavedReportSwitch();

    /// Replaces the print set-up; an empty one restores the default. Returns
    /// the one that was set.
    static TPrintSetup SetPrintSetup(TPrintSetup Setup);

    // ---- the actions' handlers

    void actZoomToPageExecute(QObject *Sender);
    void actZoomToWidthExecute(QObject *Sender);
    void actFirstPageExecute(QObject *Sender);
    void actPriorPageExecute(QObject *Sender);
    void actNextPageExecute(QObject *Sender);
    void actLastPageExecute(QObject *Sender);
    /// The print set-up, then the pages printed from the viewer's printer
    /// object (the format's state becomes printing).
    void actPrintExecute(QObject *Sender);
    /// Drops the send menu under the send button.
    void actSendOutExecute(QObject *Sender);
    void actSendEMailExecute(QObject *Sender);
    void actSendFaxExecute(QObject *Sender);
    /// Saves the pages in a format of the filter library (or, with "/q", the
    /// engine's saved-report format), after a question for every enabled
    /// picture of the format; an existing file is replaced only after
    /// "120001009" is answered yes.
    void actSaveExecute(QObject *Sender);
    void actExitExecute(QObject *Sender);

    // ---- the controls' handlers

    /// An item of the zoom box chosen: its number, unbounded.
    void cboZoomClick(QObject *Sender);
    /// Leaving the zoom box: its number within the items' range.
    void cboZoomExit(QObject *Sender);
    /// Leaving the page box: its number, or the current page.
    void edtPageNoExit(QObject *Sender);
    void QRPreviewPageAvailable(QObject *Sender, int PageNum);

    // ---- the controls (owned by the window)

    TQRPreview *QRPreview;
    QToolBar *ToolBar1;
    QToolButton *btnZoomToPage;
    QToolButton *btnZoomToWidth;
    QLabel *lblScale;
    QComboBox *cboZoom;
    QToolButton *btnFirstPage;
    QToolButton *btnPreviousPage;
    QLabel *lblPageNo;
    QLineEdit *edtPageNo;
    QToolButton *btnNextPage;
    QToolButton *btnLastPage;
    QToolButton *btnSend;
    QMenu *PopupMenuSendOut;
    QAction *mnuEMail;
    QAction *mnuFax;
    QToolButton *btnPrint;
    QToolButton *ToolButton1;
    QToolButton *btnExit;
    QStatusBar *StatusBar;
    QLabel *StatusPanel0;    ///< the page position
    QLabel *StatusPanel1;    ///< the paper information
    TQRPageStrip *PageStrip; ///< the thumbnails beside the pages
    TRPFindBar *FindBar;     ///< Ctrl+F
    QPlainTextEdit *moPaperSize;
    QPlainTextEdit *moUnits;

    QAction *actZoomToPage;
    QAction *actZoomToWidth;
    QAction *actFirstPage;
    QAction *actPriorPage;
    QAction *actNextPage;
    QAction *actLastPage;
    QAction *actPrint;
    QAction *actSendOut;
    QAction *actSendEMail;
    QAction *actSendFax;
    QAction *actSave;
    QAction *actExit;

protected:
    void DoShow() override;
    void DoClose(TCloseAction &Action) override;
    bool PreviewKey(QKeyEvent *Event) override;
    bool eventFilter(QObject *Watched, QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void CreateActions();
    void CreateControls();
    QToolButton *AddButton(const QString &Name, QAction *Action, const QString &Caption = {});
    void ScrollHome();
    /// Sizes panel 0 to its widest text, "count / count".
    void FitPagePanel(int PageCount);
    void ZoomBySteps(int Steps);
    void ShowCovers();
    void PlaceCovers();
    /// Saves the viewer's pages to FileName as the chosen save-dialog entry.
    bool SavePages(const QString &FileName, int FilterIndex, bool SavedReportLast);

    QPointer<TQuickRep> FReport;
    bool FPaperInfoShown = false;
    int FHitPage = 0;  ///< the page of the hit shown last
    int FHitItem = -1; ///< its item on that page
};

/// The preview of a report format.
namespace RPPreviewF {

/// A preview window of the format's prepared pages, owned by the format: the
/// format's send-out flags and report, the viewer bound to the report's
/// printer object, page 1 at zoom 100.
MOXFRAMEWORK_EXPORT TRPPreview *CreatePreview(TRPBaseFmt &Format);

/// The preview step of TRPBaseFmt::ShowReport: prepares the pages
/// (TRPOutput::PreparePages) and, when that succeeds, shows them in a
/// TRPPreview owned by the format (the format's current preview meanwhile)
/// with its send-out flags, at page 1 and zoom 100; afterwards the window is
/// freed and so are the pages. False when the pages could not be prepared.
MOXFRAMEWORK_EXPORT bool PreviewReport(TRPBaseFmt &Format);

} // namespace RPPreviewF
