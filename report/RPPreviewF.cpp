/*
 * Shows a report's prepared pages in a modal window where the user can page, zoom, search, print,
 * save and send. PreviewReport is the way in: it has TRPOutput prepare the pages, CreatePreview
 * connects the printer object to the viewer, and the printer object is freed after the window has
 * gone. Buttons, boxes, keys and the page strip all act on QRPreview, and the controls are then
 * refreshed from the page and zoom it holds, so the viewer is the one place for both. Printing and
 * saving read the same pages, while sending is passed on to the report format. The viewer must be
 * detached from the printer object before that object is freed.
 */
#include "report/RPPreviewF.h"

#include "report/RPBaseFmtF.h"
#include "report/RPFindBar.h"
#include "report/RPLayoutOwner.h"
#include "report/RPOutputF.h"
#include "report/RPWindowBar.h"

#include "platform/core/Application.h"
#include "platform/os/Files.h"
#include "platform/reports/QRCtrls.h"
#include "platform/reports/QRExportFilterLibrary.h"
#include "platform/reports/QRExportSavedReport.h"
#include "platform/reports/QRPage.h"
#include "platform/reports/QRPageStrip.h"
#include "platform/reports/QRPreview.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QRTextSearch.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The order matters: the report's paper size number is used as an index into this list, so 0 shows
// "Default", 8 "A3" and 9 "A4". An entry inserted in the middle would shift the names of all sizes
// after it.
const QStringList PaperSizeNames = {
    u"Default"_s,   u"Letter"_s, u"LetterSmall"_s, u"Tabloid"_s, u"Ledger"_s, u"Legal"_s,  u"Statement"_s,
    u"Executive"_s, u"A3"_s,     u"A4"_s,          u"A4Small"_s, u"A5"_s,     u"B4"_s,     u"B5"_s,
    u"Folio"_s,     u"Quarto"_s, u"qr10X14"_s,     u"qr11X17"_s, u"Note"_s,   u"Env9"_s,   u"Env10"_s,
    u"Env11"_s,     u"Env12"_s,  u"Env14"_s,       u"CSheet"_s,  u"DSheet"_s, u"ESheet"_s, u"Custom"_s};
// Indexed by the report's unit number in the same way: 0 is "MM", 1 is "Inches".
const QStringList UnitNames = {u"MM"_s, u"Inches"_s, u"Pixels"_s, u"Characters"_s, u"Native"_s};

const QString PaperPanelText = u" 紙張格式 : "_s;

bool DefaultPrintSetup(QPrinter &printer, int pageCount, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                      | QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    // A report without pages gets the range 1 to 1, since a maximum of 0 would lie below the
    // minimum.
    dialog.setMinMax(1, std::max(1, pageCount));
    return dialog.exec() == QDialog::Accepted;
}

TRPPreview::TPrintSetup &PrintSetup()
{
    // One set-up for all preview windows of the program. It is made on the first call, so it is
    // ready whenever it is asked for, and it is returned by reference so that SetPrintSetup can
    // replace it.
    static TRPPreview::TPrintSetup setup = DefaultPrintSetup;
    return setup;
}

// A floating-point number as plain text: no exponent, no trailing zeros.
QString FloatText(double value)
{
    // Fifteen significant digits hide the rounding noise of binary numbers: 0.1 + 0.2 shows as
    // "0.3", and 297.0 as "297".
    return QString::number(value, 'g', 15);
}

// The line of a hidden memo at an ordinal; empty beyond its lines.
QString MemoLine(const QPlainTextEdit *memo, int index)
{
    return memo->toPlainText().split(u'\n').value(index);
}

} // namespace

// The first item must stay the largest and the last the smallest, because ZoomBySteps and
// cboZoomExit take the two ends of the list as the zoom limits, here 200 and 20.
const QStringList TRPPreview::ZoomItems = {u"200"_s, u"150"_s, u"100"_s, u"75"_s, u"50"_s, u"20"_s};

// ---- creation and destruction

TRPPreview::TRPPreview(TComponent *owner, QWidget *parent) : TForm(owner, parent)
{
    SetName(u"RPPreview"_s);
    SetCaption(u"預覽"_s);
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    resize(800, 600);
    // The actions come first, because CreateControls puts them on the buttons and into the send
    // menu.
    CreateActions();
    CreateControls();

    // FormCreate
    SetZoom(100);
    // No printer object is set yet at this point, so this just puts "0" into the page box;
    // CreatePreview goes to page 1 later.
    GotoPage(0);
    SetWindowState(wsMaximized);
}

TRPPreview::~TRPPreview()
{
    // The boxes lose the focus while the window goes: their handlers must
    // not run on a window half destroyed.
    disconnect(cboZoom, nullptr, this, nullptr);
    // These are the objects CreateControls put the event filter on. The line edit is tested for
    // null because only an editable combo box has one.
    for (QObject *box : {static_cast<QObject *>(cboZoom), static_cast<QObject *>(cboZoom->lineEdit()),
                         static_cast<QObject *>(edtPageNo)}) {
        if (box)
            box->removeEventFilter(this);
    }
    // FormDestroy
    DetachPrinter();
}

void TRPPreview::CreateActions()
{
    // One helper builds each action alike: object name, caption, a tool tip that falls back to the
    // caption, and a connection that calls the given method with the action as sender.
    const auto action = [this](const QString &name, const QString &caption, const QString &hint,
                               void (TRPPreview::*handler)(QObject *)) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        a->setToolTip(hint.isEmpty() ? caption : hint);
        connect(a, &QAction::triggered, this, [this, a, handler] { (this->*handler)(a); });
        return a;
    };
    actZoomToPage = action(u"actZoomToPage"_s, u"整頁"_s, u"自動縮放至整頁"_s, &TRPPreview::actZoomToPageExecute);
    actZoomToWidth = action(u"actZoomToWidth"_s, u"頁寬"_s, u"自動縮放至頁寬"_s, &TRPPreview::actZoomToWidthExecute);
    actFirstPage = action(u"actFirstPage"_s, u"第一頁"_s, {}, &TRPPreview::actFirstPageExecute);
    actPriorPage = action(u"actPriorPage"_s, u"前頁"_s, {}, &TRPPreview::actPriorPageExecute);
    actNextPage = action(u"actNextPage"_s, u"下一頁"_s, {}, &TRPPreview::actNextPageExecute);
    actLastPage = action(u"actLastPage"_s, u"最後一頁"_s, {}, &TRPPreview::actLastPageExecute);
    actPrint = action(u"actPrint"_s, u"列印"_s, {}, &TRPPreview::actPrintExecute);
    actSendOut = action(u"actSendOut"_s, u"傳送"_s, {}, &TRPPreview::actSendOutExecute);
    actSendEMail = action(u"actSendEMail"_s, u"電子郵件"_s, {}, &TRPPreview::actSendEMailExecute);
    actSendFax = action(u"actSendFax"_s, u"傳真"_s, {}, &TRPPreview::actSendFaxExecute);
    actSave = action(u"actSave"_s, u"儲存"_s, {}, &TRPPreview::actSaveExecute);
    actExit = action(u"actExit"_s, u"離開"_s, {}, &TRPPreview::actExitExecute);
    // A click on a checkable action flips its mark before the handler runs. The two zoom handlers
    // therefore set both marks themselves, and a second click on the active mode leaves it
    // checked.
    actZoomToPage->setCheckable(true);
    actZoomToWidth->setCheckable(true);
    QStyle *style = this->style();
    actZoomToPage->setIcon(style->standardIcon(QStyle::SP_TitleBarMaxButton));
    actZoomToWidth->setIcon(style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    actFirstPage->setIcon(style->standardIcon(QStyle::SP_MediaSkipBackward));
    actPriorPage->setIcon(style->standardIcon(QStyle::SP_MediaSeekBackward));
    actNextPage->setIcon(style->standardIcon(QStyle::SP_MediaSeekForward));
    actLastPage->setIcon(style->standardIcon(QStyle::SP_MediaSkipForward));
    actPrint->setIcon(style->standardIcon(QStyle::SP_FileDialogDetailedView));
    actSendOut->setIcon(style->standardIcon(QStyle::SP_DriveNetIcon));
    actSave->setIcon(style->standardIcon(QStyle::SP_DialogSaveButton));
    actExit->setIcon(style->standardIcon(QStyle::SP_DialogCloseButton));
}

QToolButton *TRPPreview::AddButton(const QString &Name, QAction *Action, const QString &Caption)
{
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(Name);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumSize(31, 35);
    // Tool buttons never take the focus from the boxes and the pages.
    button->setFocusPolicy(Qt::NoFocus);
    // Without a caption the button mirrors its action, including text and enabled state. With one
    // it does not follow the action, which is why UpdatePageState switches the four page buttons
    // and PreviewKey asks those buttons whether a move is possible.
    if (Caption.isEmpty()) {
        button->setDefaultAction(Action);
    } else {
        // A caption of its own over the action's; the button alone is
        // switched on and off, never the action.
        button->setText(Caption);
        button->setIcon(Action->icon());
        button->setToolTip(Action->toolTip());
        connect(button, &QToolButton::clicked, Action, &QAction::trigger);
    }
    ToolBar1->addWidget(button);
    return button;
}

void TRPPreview::CreateControls()
{
    ToolBar1 = RPWindowBar::CreateToolBar(this);

    btnZoomToPage = AddButton(u"btnZoomToPage"_s, actZoomToPage);
    btnZoomToWidth = AddButton(u"btnZoomToWidth"_s, actZoomToWidth);
    lblScale = new QLabel(u"  縮放比率(%)"_s, ToolBar1);
    lblScale->setObjectName(u"lblScale"_s);
    ToolBar1->addWidget(lblScale);
    cboZoom = new QComboBox(ToolBar1);
    cboZoom->setObjectName(u"cboZoom"_s);
    cboZoom->setEditable(true);
    cboZoom->setInsertPolicy(QComboBox::NoInsert);
    // Typing "5" means 5, not the item "50".
    cboZoom->setCompleter(nullptr);
    cboZoom->addItems(ZoomItems);
    cboZoom->setMinimumWidth(64);
    ToolBar1->addWidget(cboZoom);
    ToolBar1->addSeparator();
    btnFirstPage = AddButton(u"btnFirstPage"_s, actFirstPage, u"首頁"_s);
    btnPreviousPage = AddButton(u"btnPreviousPage"_s, actPriorPage, u"上頁"_s);
    lblPageNo = new QLabel(u"  頁次："_s, ToolBar1);
    lblPageNo->setObjectName(u"lblPageNo"_s);
    ToolBar1->addWidget(lblPageNo);
    edtPageNo = new QLineEdit(ToolBar1);
    edtPageNo->setObjectName(u"edtPageNo"_s);
    edtPageNo->setFixedWidth(48);
    ToolBar1->addWidget(edtPageNo);
    btnNextPage = AddButton(u"btnNextPage"_s, actNextPage, u"下頁"_s);
    btnLastPage = AddButton(u"btnLastPage"_s, actLastPage, u"末頁"_s);
    ToolBar1->addSeparator();

    // This call also sets mnuEMail and mnuFax, which SetSendOutFlags relies on.
    PopupMenuSendOut = RPWindowBar::CreateSendOutMenu(this, actSendEMail, actSendFax, mnuEMail, mnuFax);
    btnSend = AddButton(u"btnSend"_s, actSendOut);
    btnSend->setMenu(PopupMenuSendOut);
    // In this mode the arrow opens the menu and the button itself triggers actSendOut, whose
    // handler opens the same menu.
    btnSend->setPopupMode(QToolButton::MenuButtonPopup);
    btnPrint = AddButton(u"btnPrint"_s, actPrint);
    ToolButton1 = AddButton(u"ToolButton1"_s, actSave);
    btnExit = AddButton(u"btnExit"_s, actExit);

    QRPreview = new TQRPreview(this, this);
    QRPreview->SetName(u"QRPreview"_s);
    QRPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QRPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QRPreview->SetOnPageAvailable(TMethod::Bind(this, &TRPPreview::QRPreviewPageAvailable));

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(u"StatusBar"_s);
    StatusBar->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar);
    StatusPanel0->setObjectName(u"StatusPanel0"_s);
    StatusPanel0->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    StatusPanel0->setMinimumWidth(40);
    StatusPanel0->setFrameShape(QFrame::StyledPanel);
    StatusPanel1 = new QLabel(PaperPanelText, StatusBar);
    StatusPanel1->setObjectName(u"StatusPanel1"_s);
    StatusPanel1->setMinimumWidth(50);
    StatusPanel1->setFrameShape(QFrame::StyledPanel);
    StatusBar->addWidget(StatusPanel0);
    StatusBar->addWidget(StatusPanel1, 1);

    // The two name lists live as texts of hidden editors, one name per line; ShowPaperInfo reads
    // them back by line number through MemoLine.
    moPaperSize = new QPlainTextEdit(PaperSizeNames.join(u'\n'), this);
    moPaperSize->setObjectName(u"moPaperSize"_s);
    moPaperSize->hide();
    moUnits = new QPlainTextEdit(UnitNames.join(u'\n'), this);
    moUnits->setObjectName(u"moUnits"_s);
    moUnits->hide();

    PageStrip = new TQRPageStrip(this);
    PageStrip->setObjectName(u"PageStrip"_s);
    PageStrip->setFocusPolicy(Qt::ClickFocus);
    // The strip learns of a new or removed printer object through this signal, so nothing else
    // here has to set or clear its pages.
    connect(QRPreview, &TQRPreview::PrinterChanged, PageStrip, &TQRPageStrip::SetQRPrinter);
    connect(PageStrip, &TQRPageStrip::PageChosen, this, &TRPPreview::GotoPage);
    connect(QRPreview, &TQRPreview::ZoomStepRequested, this, &TRPPreview::ZoomBySteps);
    // The pages take the focus, so that the page keys reach the window, not the boxes.
    QRPreview->setFocusPolicy(Qt::StrongFocus);

    FindBar = new TRPFindBar(this);
    FindBar->hide();
    // The bar needs no return value from the search, since FindText reports the outcome through
    // SetResult.
    connect(FindBar, &TRPFindBar::FindRequested, this,
            [this](const QString &text, bool backward) { FindText(text, backward); });

    auto *pages = new QHBoxLayout;
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(0);
    pages->addWidget(PageStrip);
    pages->addWidget(QRPreview, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addLayout(pages, 1);
    layout->addWidget(FindBar);
    layout->addWidget(StatusBar);

    for (QWidget *box : {static_cast<QWidget *>(cboZoom), static_cast<QWidget *>(edtPageNo)})
        box->installEventFilter(this);
    // The line edit inside the combo box is an object of its own with its own events. Watching
    // both makes sure that leaving the box is noticed whichever of them gets the focus event.
    if (cboZoom->lineEdit())
        cboZoom->lineEdit()->installEventFilter(this);
    // This signal comes when the user picks an item, not when SetZoom writes the edit text, so the
    // two do not call each other in a loop.
    connect(cboZoom, &QComboBox::activated, this, [this](int) { cboZoomClick(cboZoom); });
}

// ---- the owner and the report

TRPBaseFmt *TRPPreview::ReportFormat() const
{
    // Gives nullptr when the window has no report format as its owner; the print, send and save
    // handlers test for that.
    return dynamic_cast<TRPBaseFmt *>(Owner());
}

TQuickRep *TRPPreview::Report() const
{
    return FReport;
}

void TRPPreview::SetReport(TQuickRep *Report)
{
    FReport = Report;
    // ShowPaperInfo appends to the panel's text, so a second run would show the paper twice. The
    // flag also means that the panel keeps the paper of the first report set.
    if (Report && !FPaperInfoShown) {
        FPaperInfoShown = true;
        ShowPaperInfo();
    }
}

void TRPPreview::SetSendOutFlags(int Flags)
{
    // Bit 1 stands for e-mail and bit 2 for fax, as in TSendKind. Flags of 2 leave only the fax
    // entry enabled; flags of 0 turn off the send button as well.
    mnuEMail->setEnabled((Flags & 1) != 0);
    mnuFax->setEnabled((Flags & 2) != 0);
    btnSend->setEnabled((Flags & 3) != 0);
}

// ---- pages and zoom

void TRPPreview::ScrollHome()
{
    QRPreview->horizontalScrollBar()->setValue(0);
    QRPreview->verticalScrollBar()->setValue(0);
}

// The click covers of the page shown and their places after a zoom change
// are the format's to make; the format has no covers to give yet, so these
// are the one place the preview asks for them.
void TRPPreview::ShowCovers() {}

void TRPPreview::PlaceCovers() {}

void TRPPreview::GotoPage(int Page)
{
    const TQRPrinter *printer = QRPreview->QRPrinter();
    if (!printer || printer->PageCount() < 1) {
        edtPageNo->setText(u"0"_s);
        return;
    }
    // A number outside the report moves to the nearest page: of 12 pages, 0 gives page 1 and 99
    // gives page 12. The return above is needed for this, because std::clamp requires an upper
    // limit not below the lower one.
    QRPreview->SetPageNumber(std::clamp(Page, 1, printer->PageCount()));
    UpdatePageState();
}

void TRPPreview::SetZoom(int Zoom)
{
    cboZoom->setEditText(QString::number(Zoom));
    ScrollHome();
    QRPreview->SetZoom(Zoom);
    // A fixed zoom ends both fitting modes, so neither button may stay pressed. Changing the mark
    // in code does not emit the triggered signal, so the zoom handlers do not run.
    actZoomToPage->setChecked(false);
    actZoomToWidth->setChecked(false);
    PlaceCovers();
}

void TRPPreview::UpdatePageState()
{
    ScrollHome();
    const int count = QRPreview->PageCount();
    if (count < 1) {
        // With no pages there is nowhere to go, so all four page buttons are off.
        for (QToolButton *button : {btnFirstPage, btnPreviousPage, btnNextPage, btnLastPage})
            button->setEnabled(false);
        StatusPanel0->clear();
    } else {
        const int page = QRPreview->PageNumber();
        // The panel is widened before the text is set, so the text fits at once.
        FitPagePanel(count);
        StatusPanel0->setText(QString::number(page) + u" / "_s + QString::number(count));
        PageStrip->SetCurrentPage(page);
        edtPageNo->setText(QString::number(page));
        cboZoom->setEditText(QString::number(QRPreview->Zoom()));
        // Of 5 pages, page 1 leaves only next and last enabled, page 5 only first and previous,
        // and a report of one page none of the four.
        btnFirstPage->setEnabled(page > 1);
        btnPreviousPage->setEnabled(page > 1);
        btnNextPage->setEnabled(page < count);
        btnLastPage->setEnabled(page < count);
    }
    ShowCovers();
}

void TRPPreview::FitPagePanel(int PageCount)
{
    // Measures the text with the total on both sides, "120 / 120" for 120 pages, so the panel need
    // not grow while the user moves towards the last page.
    const QString widest = QString::number(PageCount) + u" / "_s + QString::number(PageCount);
    const int margins = 2 * StatusPanel0->frameWidth() + StatusPanel0->margin() * 2 + 12;
    StatusPanel0->setMinimumWidth(std::max(40, StatusPanel0->fontMetrics().horizontalAdvance(widest) + margins));
}

void TRPPreview::ZoomBySteps(int Steps)
{
    // The limits come from the two ends of the box's list, and the result goes through SetZoom, so
    // stepping also ends a fitting mode.
    const int maximum = ZoomOfText(cboZoom->itemText(0));
    const int minimum = ZoomOfText(cboZoom->itemText(cboZoom->count() - 1));
    SetZoom(TQRPreview::SteppedZoom(QRPreview->Zoom(), Steps, minimum, maximum));
}

bool TRPPreview::FindText(const QString &Text, bool Backward)
{
    const TQRPrinter *pages = QRPreview->QRPrinter();
    if (!pages || Text.isEmpty())
        return false;
    // From the hit shown last while its page is still shown, else from the page shown.
    QRTextSearch::THit from{QRPreview->PageNumber(), -1, {}};
    if (FHitPage == QRPreview->PageNumber())
        from.Item = FHitItem;
    const std::optional<QRTextSearch::THit> hit = QRTextSearch::Find(pages->Document(), Text, from, Backward);
    if (!hit) {
        // Page 0 matches no page shown, so the next search starts from the page on screen without
        // a former hit. The old highlight is removed as well, since it belongs to an earlier
        // search.
        FHitPage = 0;
        FHitItem = -1;
        QRPreview->SetHighlight(0, {});
        FindBar->SetResult(u"找不到「%1」"_s.arg(Text), false);
        return false;
    }
    // A page move scrolls to the top left; the hit is scrolled into view after it.
    GotoPage(hit->Page);
    FHitPage = hit->Page;
    FHitItem = hit->Item;
    QRPreview->SetHighlight(hit->Page, hit->Rect);
    // The count covers the whole document, not the rest after this hit: the second of 7 hits,
    // found on page 3, reads "第 3 頁，共 7 處".
    FindBar->SetResult(u"第 %1 頁，共 %2 處"_s.arg(hit->Page).arg(QRTextSearch::Count(pages->Document(), Text)), true);
    return true;
}

void TRPPreview::ShowPaperInfo()
{
    if (!FReport)
        return;
    const TQRPage *page = FReport->Page();
    // Appends to the label already there, with the length before the width. Paper size 9, length
    // 297, width 210 and unit 0 add "A4 ( 297 x 210 / MM ) ".
    StatusPanel1->setText(StatusPanel1->text() + MemoLine(moPaperSize, page->PaperSize()) + u" ( "_s
                          + FloatText(page->Length()) + u" x "_s + FloatText(page->Width()) + u" / "_s
                          + MemoLine(moUnits, FReport->Units()) + u" ) "_s);
}

void TRPPreview::DetachPrinter()
{
    // Has to happen before the report frees its printer object, so that the viewer no longer
    // refers to it. Both PreviewReport and the destructor get here, and a repeated call just sets
    // null again.
    QRPreview->SetQRPrinter(nullptr);
}

int TRPPreview::ZoomOfText(const QString &Text)
{
    bool ok = false;
    const int zoom = Text.trimmed().toInt(&ok);
    // Applies no limits: "75" gives 75, while "75%" or an empty text is no number and gives 100.
    return ok ? zoom : 100;
}

int TRPPreview::BoundedZoomOfText(const QString &Text, const QStringList &Items)
{
    bool ok = false;
    const int zoom = Text.trimmed().toInt(&ok);
    if (!ok)
        return 100;
    // The list's first item is the largest zoom, its last the smallest.
    const int maximum = Items.isEmpty() ? zoom : ZoomOfText(Items.constFirst());
    const int minimum = Items.isEmpty() ? zoom : ZoomOfText(Items.constLast());
    // With a list from 200 down to 20, "500" gives 200, "5" gives 20 and "120" stays as typed. An
    // empty list makes the number its own lower and upper limit, so it passes unchanged.
    if (zoom < minimum)
        return minimum;
    if (zoom > maximum)
        return maximum;
    return zoom;
}

int TRPPreview::PageOfText(const QString &Text, int Current)
{
    bool ok = false;
    const int page = Text.trimmed().toInt(&ok);
    // The number is not checked against the report here; GotoPage brings it into range.
    return ok ? page : Current;
}

void TRPPreview::actZoomToPageExecute(QObject *)
{
    // Lets waiting messages, such as a pending resize, be handled first, so the fit is worked out
    // for the size the viewer really has.
    Application()->ProcessMessages();
    QRPreview->ZoomToFit();
    // The viewer works out the fitted zoom, so the box is filled from it afterwards. Going through
    // SetZoom instead would clear the mark set below and scroll the page back to its start.
    cboZoom->setEditText(QString::number(QRPreview->Zoom()));
    actZoomToPage->setChecked(true);
    actZoomToWidth->setChecked(false);
    PlaceCovers();
}

void TRPPreview::actZoomToWidthExecute(QObject *)
{
    Application()->ProcessMessages();
    QRPreview->ZoomToWidth();
    // Read back from the viewer as in actZoomToPageExecute; the marks below are set the other way
    // round, so one fitting mode at most is shown as active.
    cboZoom->setEditText(QString::number(QRPreview->Zoom()));
    actZoomToWidth->setChecked(true);
    actZoomToPage->setChecked(false);
    PlaceCovers();
}

void TRPPreview::actFirstPageExecute(QObject *)
{
    QRPreview->SetPageNumber(1);
    UpdatePageState();
}

void TRPPreview::actPriorPageExecute(QObject *)
{
    // There is no range check here: the previous button is disabled on page 1, and PreviewKey asks
    // that button before it calls this.
    QRPreview->SetPageNumber(QRPreview->PageNumber() - 1);
    UpdatePageState();
}

void TRPPreview::actNextPageExecute(QObject *)
{
    QRPreview->SetPageNumber(QRPreview->PageNumber() + 1);
    UpdatePageState();
}

void TRPPreview::actLastPageExecute(QObject *)
{
    QRPreview->SetPageNumber(QRPreview->PageCount());
    UpdatePageState();
}

void TRPPreview::cboZoomClick(QObject *)
{
    // An item of the list lies within the limits already, so the plain conversion is enough here.
    SetZoom(ZoomOfText(cboZoom->currentText()));
}

void TRPPreview::cboZoomExit(QObject *)
{
    // The limits are taken from the box as it is now, not from ZoomItems, so they follow the items
    // it really holds.
    QStringList items;
    for (int i = 0; i < cboZoom->count(); ++i)
        items.append(cboZoom->itemText(i));
    // Runs each time the box is left, even with its text unchanged. Since it ends in SetZoom,
    // leaving the box also ends a fitting mode and scrolls to the top left.
    SetZoom(BoundedZoomOfText(cboZoom->currentText(), items));
}

void TRPPreview::edtPageNoExit(QObject *)
{
    // A text that is no number turns into the page shown, and GotoPage then writes that number
    // back into the box.
    GotoPage(PageOfText(edtPageNo->text(), QRPreview->PageNumber()));
}

void TRPPreview::QRPreviewPageAvailable(QObject *, int)
{
    UpdatePageState();
}

// ---- print

TRPPreview::TPrintSetup TRPPreview::SetPrintSetup(TPrintSetup Setup)
{
    TPrintSetup previous = PrintSetup();
    // An empty function brings back the standard print dialog. The former set-up was copied
    // beforehand and is returned, so a caller can put it back later.
    PrintSetup() = Setup ? std::move(Setup) : TPrintSetup(DefaultPrintSetup);
    return previous;
}

void TRPPreview::actPrintExecute(QObject *)
{
    TQRPrinter *pages = QRPreview->QRPrinter();
    if (!FReport || !pages)
        return;
    raise();
    activateWindow();
    TQRPrinterSettings *settings = FReport->PrinterSettings();
    QPrinter printer(QPrinter::HighResolution);
    // Applied before the dialog opens, so it starts from the choices kept with the report.
    settings->ApplyTo(printer);
    // Leaves before anything is stored, so a cancelled dialog changes none of the report's print
    // settings.
    if (!PrintSetup()(printer, pages->PageCount(), this))
        return;
    // The choices stay with the report, as the engine's set-up keeps them.
    const bool range = printer.printRange() == QPrinter::PageRange;
    settings->SetCopies(printer.copyCount());
    // Printing pages 3 to 5 stores 3 and 5. For any other choice both become 0, so an earlier
    // range does not come back with the next print.
    settings->SetFirstPage(range ? printer.fromPage() : 0);
    settings->SetLastPage(range ? printer.toPage() : 0);
    // Output to a PDF file has no printer to look up, so the printer chosen before stays in the
    // settings.
    if (printer.outputFormat() == QPrinter::NativeFormat)
        settings->SetPrinterIndex(int(TQRPrinterSettings::PrinterNames().indexOf(printer.printerName())));
    // Zero for both is Qt's way of saying no range; page numbers left from the settings or the
    // dialog then cannot cut the print short.
    if (!range)
        printer.setFromTo(0, 0);
    // The state is set before printing begins, so code that runs during the print finds the format
    // in stPrinting already.
    if (TRPBaseFmt *format = ReportFormat())
        format->SetState(TRPBaseFmt::stPrinting);
    pages->Print(printer);
}

// ---- send

void TRPPreview::actSendOutExecute(QObject *)
{
    // Sends nothing itself: the user still has to choose e-mail or fax from the menu.
    btnSend->showMenu();
}

void TRPPreview::actSendEMailExecute(QObject *)
{
    if (TRPBaseFmt *format = ReportFormat())
        format->SendOut(TRPOutput::skEMail);
}

void TRPPreview::actSendFaxExecute(QObject *)
{
    if (TRPBaseFmt *format = ReportFormat())
        format->SendOut(TRPOutput::skFax);
}

// ---- save

bool TRPPreview::SavedReportSwitch()
{
    const QStringList arguments = QCoreApplication::arguments();
    for (const QString &argument : arguments) {
        // The whole argument is compared without regard to case: "/q" and "/Q" count, "/quiet"
        // does not.
        if (argument.toLower() == u"/q"_s)
            return true;
    }
    return false;
}

QString TRPPreview::SaveFilter(const QString &LibraryFilter, bool SavedReportLast, QStringList *SavedReport)
{
    const QStringList pieces = LibraryFilter.split(u'|');
    // The first description and mask of the library's filter text are taken as the saved-report
    // entry. They are kept here because the cut below removes them.
    const QString description = pieces.value(0);
    const QString mask = pieces.value(1);
    if (SavedReport)
        *SavedReport = {description, mask};
    QString filter = LibraryFilter;
    const QString cut = u"*.QRP|"_s;
    // For "Saved (*.QRP)|*.QRP|RTF file|*.RTF" the bar in the search text skips the mask inside
    // the description. The cut leaves "RTF file|*.RTF", which the next step turns into "Word RTF
    // file|*.RTF".
    const qsizetype at = filter.indexOf(cut, 0, Qt::CaseInsensitive);
    if (at >= 0)
        filter = filter.mid(at + cut.size());
    const qsizetype rtf = filter.indexOf(u"RTF"_s, 0, Qt::CaseInsensitive);
    if (rtf >= 0)
        filter.replace(rtf, 3, u"Word RTF"_s);
    // The saved-report entry goes to the very end, so the other entries keep their numbers;
    // SavePages finds the right filter by that order.
    if (SavedReportLast)
        filter += u'|' + description + u'|' + mask;
    return filter;
}

bool TRPPreview::SavePages(const QString &FileName, int FilterIndex, bool SavedReportLast)
{
    const TQRPrinter *pages = QRPreview->QRPrinter();
    if (!pages)
        return false;
    const TQRExportFilterLibrary &library = TQRExportFilterLibrary::Instance();
    const QString target = Files::toPlatformPath(FileName);
    // Dialog filters count from 1 and library entries from 0. With 5 entries in the library, 1 to
    // 5 choose entries 0 to 4, and 6 is the saved report appended by SaveFilter.
    if (SavedReportLast && FilterIndex == library.Count() + 1)
        return TQRSavedReportFilter(target).Export(pages->Document());
    const std::unique_ptr<TQRExportFilter> filter = library.CreateFilter(FilterIndex - 1, target);
    return filter && filter->Export(pages->Document());
}

void TRPPreview::actSaveExecute(QObject *)
{
    TRPBaseFmt *format = ReportFormat();
    TFileDialogRequest request;
    request.Title = format ? TRPOutput::MessageText(*format, u"120001007"_s) : QString();
    request.DefaultExt = u"rtf"_s;
    // The start folder and the suggested name come from the layout owner; without a format or an
    // owner the dialog opens without them.
    if (const TRPLayoutOwner *owner = format ? format->LayoutOwner() : nullptr) {
        QString tempDir;
        owner->GetOwnerText(TRPLayoutOwner::otTempDir, tempDir);
        request.InitialDir = Files::toPlatformPath(tempDir);
        request.FileName = owner->SuggestedFileName(request.DefaultExt);
    }
    // Asked once and used for both the filter text and SavePages, which must agree on whether the
    // last entry is the saved report.
    const bool savedReportLast = SavedReportSwitch();
    request.Filter = SaveFilter(TQRExportFilterLibrary::Instance().SaveDialogFilterString(), savedReportLast);
    // Pictures do not go into the exported files: every enabled one asks.
    if (FReport && format) {
        if (const TComponent *owner = FReport->Owner()) {
            for (int i = 0; i < owner->ComponentCount(); ++i) {
                auto *image = qobject_cast<TQRImage *>(owner->Components(i)->Self());
                // Asks once for each enabled image among the components of the report's owner. The
                // first No ends the save before the file dialog opens; any other answer goes on.
                if (image && image->Enabled()
                    && TRPOutput::ShowMessageByID(*format, u"110001032"_s, {}, MB_YESNO, Caption()) == IDNO)
                    return;
            }
        }
    }
    // The question below stands for the dialog's own overwrite prompt.
    request.OverwritePrompt = false;
    // Starts as the requested filter and comes back as the one the user chose. SavePages picks the
    // format by this number alone and does not look at the file's extension.
    int filterIndex = request.FilterIndex;
    const QString fileName = Dialogs::GetSaveFileName(request, &filterIndex);
    if (fileName.isEmpty())
        return;
    // Here only a clear Yes goes on, while the picture question stops only at No: going on at this
    // point replaces a file.
    if (QFileInfo::exists(Files::toPlatformPath(fileName)) && format
        && TRPOutput::ShowMessageByID(*format, u"120001009"_s, {fileName}, MB_YESNO | MB_ICONQUESTION, Caption())
               != IDYES)
        return;
    bool ok = false;
    try {
        ok = SavePages(fileName, filterIndex, savedReportLast);
    } catch (const std::exception &) {
        // A filter that throws is reported like one that returns false, and the exception does not
        // leave the action's handler.
        ok = false;
    }
    Dialogs::ShowMessage(u"匯出檔案"_s + fileName + (ok ? u"成功"_s : u"失敗"_s));
}

// ---- closing and keys

void TRPPreview::actExitExecute(QObject *)
{
    Close();
}

void TRPPreview::DoShow()
{
    // FormShow
    SetWindowState(wsMaximized);
    TForm::DoShow();
    // The pages take the focus from the start; a box that had it would apply its text as soon as
    // the user left it.
    QRPreview->setFocus(Qt::OtherFocusReason);
}

void TRPPreview::DoClose(TCloseAction &Action)
{
    // The base runs first and the action is set after it, so the window is freed whatever the base
    // chose. This is why PreviewReport keeps only a guarded pointer to it.
    TForm::DoClose(Action);
    // FormClose
    Action = caFree;
}

bool TRPPreview::PreviewKey(QKeyEvent *Event)
{
    // FormKeyDown: Escape closes the window and the key goes no further.
    if (Event->key() == Qt::Key_Escape) {
        Close();
        return true;
    }
    // Here Ctrl must be the only modifier, so Ctrl+Shift+End is not taken. For a plain key the
    // keypad flag is ignored, so Page Up and Page Down of the number pad work too.
    const bool ctrl = Event->modifiers() == Qt::ControlModifier;
    const bool plain = (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (Event->key() == Qt::Key_PageDown && plain) {
        // On the last page the button is off: the key then moves nothing but is still used up, so
        // the focused control does not act on it.
        if (btnNextPage->isEnabled())
            actNextPageExecute(actNextPage);
        return true;
    }
    if (Event->key() == Qt::Key_PageUp && plain) {
        if (btnPreviousPage->isEnabled())
            actPriorPageExecute(actPriorPage);
        return true;
    }
    if (ctrl && (Event->key() == Qt::Key_Home || Event->key() == Qt::Key_End)) {
        if (QRPreview->PageCount() > 0)
            GotoPage(Event->key() == Qt::Key_Home ? 1 : QRPreview->PageCount());
        return true;
    }
    if (ctrl && Event->key() == Qt::Key_F) {
        FindBar->Open();
        return true;
    }
    if (Event->key() == Qt::Key_F3 && (plain || Event->modifiers() == Qt::ShiftModifier)) {
        // F3 repeats the search with the text in the bar, backwards with Shift; with no text yet
        // it opens the bar instead.
        if (FindBar->Text().isEmpty())
            FindBar->Open();
        else
            FindText(FindBar->Text(), Event->modifiers() == Qt::ShiftModifier);
        return true;
    }
    if (Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter) {
        QWidget *focus = QApplication::focusWidget();
        // Enter counts only in the two boxes, so other controls still get it. Moving the focus on
        // sends a FocusOut event to eventFilter, which applies the text the user typed.
        if (focus && (focus == edtPageNo || focus == cboZoom || focus == cboZoom->lineEdit())) {
            // Enter moves on, which leaves the box.
            focusNextChild();
            return true;
        }
    }
    return false;
}

bool TRPPreview::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(Event)->reason();
        // The focus also goes when the box opens its list or another window becomes active. The
        // user is not done with the box then, so a half-typed number must not be applied.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
            if (Watched == edtPageNo)
                edtPageNoExit(edtPageNo);
            else if (Watched == cboZoom || Watched == cboZoom->lineEdit())
                cboZoomExit(cboZoom);
        }
    }
    // The event is not held back here, so the box still handles its own loss of focus.
    return TForm::eventFilter(Watched, Event);
}

void TRPPreview::resizeEvent(QResizeEvent *Event)
{
    TForm::resizeEvent(Event);
    // FormResize: the viewer re-fits itself in a fitting zoom mode; the
    // covers follow once it has.
    if (QRPreview->ZoomState() != TQRPreview::zsDefault) {
        // A timer of 0 runs once the waiting events are handled, when the viewer has had its own
        // resize; read now, the zoom could still be the old one. The mode is tested again because
        // a fixed zoom may have been set meanwhile, and the timer's tie to this window drops the
        // call if the window goes first.
        QTimer::singleShot(0, this, [this] {
            if (QRPreview->ZoomState() != TQRPreview::zsDefault) {
                cboZoom->setEditText(QString::number(QRPreview->Zoom()));
                PlaceCovers();
            }
        });
    }
}

// ---- the format's preview

namespace RPPreviewF {

TRPPreview *CreatePreview(TRPBaseFmt &Format)
{
    TQuickRep *report = Format.QuickRep1();
    // The format becomes the window's owner, which is what ReportFormat looks up later.
    auto *preview = new TRPPreview(&Format);
    preview->SetSendOutFlags(Format.SendOutFlags());
    preview->SetReport(report);
    // The printer object must be set before GotoPage, which without pages would only write "0"
    // into the page box.
    preview->QRPreview->SetQRPrinter(report->QRPrinter());
    preview->GotoPage(1);
    preview->SetZoom(100);
    return preview;
}

bool PreviewReport(TRPBaseFmt &Format)
{
    if (!TRPOutput::Of(Format).PreparePages())
        return false;
    TQuickRep *report = Format.QuickRep1();
    // The window frees itself when it closes; the format frees it otherwise.
    const QPointer<TRPPreview> preview = CreatePreview(Format);
    // The format knows its preview window only for the time of the modal run. The entry is cleared
    // right afterwards, because the window may be gone by then.
    Format.SetCurrentPreview(preview);
    preview->ShowModal();
    Format.SetCurrentPreview(nullptr);
    // The modal run handles events, and closing the window may free it there, which makes the
    // guarded pointer null. If it is still alive, it is detached and deleted here.
    if (preview) {
        preview->DetachPrinter();
        delete preview.data();
    }
    // Comes last, when no viewer refers to the pages any more.
    report->FreePrinter();
    return true;
}

} // namespace RPPreviewF
