/*
 * Runs the modal window that shows a report's data in a grid which the user can sort and arrange.
 * ShowDataView creates it, hands it names, folder and data, loads a style and shows it. FStyle is
 * the shared state: ApplyStyle pushes it into the grid, and the grid's move and width events write
 * the user's changes back, with FApplying separating the two directions. Printing, preview and
 * sending go to the report format that owns the window, under a TGridUpdate that holds the grid
 * still. Closing the window or loading another style first asks about unsaved changes.
 */
#include "report/RPDataViewF.h"

#include "base/urADODataSet.h"
#include "report/RPBaseFmtF.h"
#include "report/RPBaseOptF.h"
#include "report/RPDataViewFmt.h"
#include "report/RPDataviewStyleListF.h"
#include "report/RPLayoutOwner.h"
#include "report/RPOutputF.h"
#include "report/RPPreviewF.h"
#include "report/RPWindowBar.h"

#include "platform/core/Colors.h"
#include "platform/core/Exception.h"
#include "platform/data/ADODataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/RecordSet.h"
#include "platform/os/Files.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString StyleExtension = u".xml"_s;
const QString AddtionInfoSuffix = u"AddtionInfo"_s;
constexpr int ColumnPadding = 8; // pixels the grid adds to a width in characters

Qt::Alignment AlignmentOf(int align)
{
    switch (align) {
    case TFieldStyle::alRight:
        return Qt::AlignRight | Qt::AlignVCenter;
    case TFieldStyle::alCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

// Stops a grid's painting for a span and restores its row on every way out.
class TGridUpdate
{
public:
    // Scopes may nest, because the view counts them and acts only on the outermost one.
    explicit TGridUpdate(TRPDataView &view) : m_view(view) { view.BeginGridUpdate(); }
    ~TGridUpdate() { m_view.EndGridUpdate(); }
    TGridUpdate(const TGridUpdate &) = delete;
    TGridUpdate &operator=(const TGridUpdate &) = delete;

private:
    TRPDataView &m_view;
};

} // namespace

// ---- creation and destruction

TRPDataView::TRPDataView(TComponent *owner, QWidget *parent) : TForm(owner, parent)
{
    SetName(u"RPDataView"_s);
    SetCaption(u"資料預覽"_s);
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    resize(800, 600);
    FStyleFolder = u"C:\\"_s;
    // Actions come first, since the buttons and the send menu made in CreateControls are built
    // from them.
    CreateActions();
    CreateControls();
    // FormCreate
    FStyle = new TDataViewFmt(this);
    // The grid handlers bound in CreateControls use FStyle, so it has to exist before data reaches
    // the grid.
    FStyle->SetName(u"FStyle"_s);
    SetWindowState(wsMaximized);
}

TRPDataView::~TRPDataView()
{
    // The grid lets go of its cursor before the cursor goes.
    DataSource1->SetDataSet(nullptr);
    // FGridData is destroyed right after this body, before the base class frees the grid and the
    // other owned components, so neither the grid nor the style may still point to it.
    FStyle->SetDataSet(nullptr);
}

void TRPDataView::CreateActions()
{
    // Makes an action whose trigger calls the given member with the action itself as Sender. The
    // inner lambda copies the action pointer and the handler, because it outlives this call.
    const auto action = [this](const QString &name, const QString &caption, void (TRPDataView::*handler)(QObject *),
                               QStyle::StandardPixmap icon) {
        auto *a = new QAction(caption, this);
        a->setObjectName(name);
        a->setIcon(style()->standardIcon(icon));
        connect(a, &QAction::triggered, this, [this, a, handler] { (this->*handler)(a); });
        return a;
    };
    actPrint = action(u"actPrint"_s, u"列印"_s, &TRPDataView::actPrintExecute, QStyle::SP_FileDialogDetailedView);
    actReportView =
        action(u"actReportView"_s, u"預覽"_s, &TRPDataView::actReportViewExecute, QStyle::SP_FileDialogContentsView);
    actSendEMail = action(u"actSendEMail"_s, u"電子郵件"_s, &TRPDataView::actSendEMailExecute, QStyle::SP_DriveNetIcon);
    actSendFax = action(u"actSendFax"_s, u"傳真"_s, &TRPDataView::actSendFaxExecute, QStyle::SP_DriveNetIcon);
    actEditStyle =
        action(u"actEditStyle"_s, u"設定"_s, &TRPDataView::actEditStyleExecute, QStyle::SP_FileDialogListView);
    actLoadStyle = action(u"actLoadStyle"_s, u"載入"_s, &TRPDataView::actLoadStyleExecute, QStyle::SP_DialogOpenButton);
    actSaveStyle = action(u"actSaveStyle"_s, u"儲存"_s, &TRPDataView::actSaveStyleExecute, QStyle::SP_DialogSaveButton);
    actSaveAsStyle =
        action(u"actSaveAsStyle"_s, u"另存"_s, &TRPDataView::actSaveAsStyleExecute, QStyle::SP_DirLinkIcon);
    actExit = action(u"actExit"_s, u"離開"_s, &TRPDataView::actExitExecute, QStyle::SP_DialogCloseButton);
}

QToolButton *TRPDataView::AddButton(const QString &Name, QAction *Action)
{
    auto *button = new QToolButton(ToolBar1);
    button->setObjectName(Name);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    // Buttons take no focus, so a click on the tool bar leaves the keyboard in the grid.
    button->setFocusPolicy(Qt::NoFocus);
    if (Action)
        button->setDefaultAction(Action);
    ToolBar1->addWidget(button);
    return button;
}

void TRPDataView::CreateControls()
{
    ToolBar1 = RPWindowBar::CreateToolBar(this);

    btnPrint = AddButton(u"btnPrint"_s, actPrint);
    btnPreview = AddButton(u"btnPreview"_s, actReportView);
    PopupMenuSendOut = RPWindowBar::CreateSendOutMenu(this, actSendEMail, actSendFax, mnuEMail, mnuFax);
    // This button has no action of its own; a click opens the menu at once, and SetSendOutFlags
    // decides whether it is enabled.
    btnSendOut = AddButton(u"btnSendOut"_s, nullptr);
    btnSendOut->setText(u"傳送"_s);
    btnSendOut->setIcon(style()->standardIcon(QStyle::SP_DriveNetIcon));
    btnSendOut->setMenu(PopupMenuSendOut);
    btnSendOut->setPopupMode(QToolButton::InstantPopup);
    ToolBar1->addSeparator();
    ToolButton1 = AddButton(u"ToolButton1"_s, actEditStyle);
    ToolButton5 = AddButton(u"ToolButton5"_s, actLoadStyle);
    ToolButton3 = AddButton(u"ToolButton3"_s, actSaveStyle);
    ToolButton2 = AddButton(u"ToolButton2"_s, actSaveAsStyle);
    ToolBar1->addSeparator();
    btnExit = AddButton(u"btnExit"_s, actExit);

    DataSource1 = new TDataSource(this);
    DataSource1->SetName(u"DataSource1"_s);
    urDBGrid1 = new TurDBGrid(this, this);
    urDBGrid1->SetName(u"urDBGrid1"_s);
    urDBGrid1->SetReadOnly(true);
    urDBGrid1->ApplyColorSettings();
    urDBGrid1->SetDataSource(DataSource1);
    urDBGrid1->setWordWrap(false);
    // One cell at a time: a title press selects no column (which would
    // scroll the grid under the pointer) and a title click sorts.
    urDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    urDBGrid1->horizontalHeader()->setSectionsClickable(true);
    urDBGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // These two events carry the user's changes of order and width back into FStyle; the drawing
    // event below repaints cells whose style differs from the grid's own look.
    urDBGrid1->SetOnColumnMoved(TMethod::Bind(this, &TRPDataView::urDBGrid1ColumnMoved));
    urDBGrid1->SetOnColWidthChanged(TMethod::Bind(this, &TRPDataView::urDBGrid1ColWidthChanged));
    urDBGrid1->SetOnDrawDataCell(TMethod::Bind(this, &TRPDataView::urDBGrid1DrawDataCell));
    connect(urDBGrid1, &QAbstractItemView::doubleClicked, this, [this] { urDBGrid1DblClick(urDBGrid1); });
    // The header reports the logical column, which stays the same when columns are dragged, so the
    // field is found correctly after a move.
    connect(urDBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (const TField *field = urDBGrid1->ColumnField(column))
            SortByField(field->FieldName());
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(urDBGrid1, 1);
}

// ---- set-up

TRPBaseFmt *TRPDataView::ReportFormat() const
{
    // Null when the owner is not a report format; the output actions then do nothing and
    // AskSaveStyle uses its own text.
    return dynamic_cast<TRPBaseFmt *>(Owner());
}

void TRPDataView::SetSendOutFlags(int Flags)
{
    // Bit 1 allows mail and bit 2 allows fax. With Flags 2 only fax is enabled and the button
    // stays usable; with 0 the button is disabled too.
    mnuEMail->setEnabled((Flags & 1) != 0);
    mnuFax->setEnabled((Flags & 2) != 0);
    btnSendOut->setEnabled((Flags & 3) != 0);
}

void TRPDataView::SetStyleFolder(const QString &Folder)
{
    FStyleFolder = Files::withTrailingSeparator(Folder);
}

void TRPDataView::SetDataSet(TDataSet *DataSet)
{
    // The grid lets go of the old data first, because the next line destroys the copy it may be
    // showing.
    DataSource1->SetDataSet(nullptr);
    FGridData.reset();
    // A data set that is not an open TADODataSet with a record set is shown directly, so the grid
    // then moves that data set's own position.
    TDataSet *shown = DataSet;
    // A cursor of the grid's own: its order and position are not the report's.
    if (auto *records = dynamic_cast<TADODataSet *>(DataSet); records && records->Active() && records->Recordset()) {
        FGridData = std::make_unique<TADODataSet>(nullptr);
        FGridData->SetLockType(TADODataSet::ltReadOnly);
        FGridData->SetRecordset(std::shared_ptr<TRecordSet>(records->Recordset()->Clone(true)));
        FGridData->Open();
        shown = FGridData.get();
    }
    FStyle->SetDataSet(shown);
    DataSource1->SetDataSet(shown);
}

TDataSet *TRPDataView::GridDataSet() const
{
    return DataSource1->DataSet();
}

// ---- style files

QString TRPDataView::StyleFileName(const QString &Name) const
{
    return RPDataViewF::StyleFileName(FStyleFolder, FReportName, Name);
}

void TRPDataView::ListStyles(QStringList &List) const
{
    List.clear();
    const QString prefix = FReportName + u'_';
    const QDir folder(Files::toPlatformPath(FStyleFolder));
    const QStringList files = folder.entryList(QDir::Files, QDir::Name);
    for (const QString &file : files) {
        if (!file.startsWith(prefix, Qt::CaseInsensitive) || !file.endsWith(StyleExtension, Qt::CaseInsensitive))
            continue;
        // For the report "Sales" the prefix has 6 characters, so "Sales_Monthly.xml" yields 17 - 6
        // - 4 = 7 characters, "Monthly". "Sales.xml", the file of the empty style name, lacks the
        // underscore and is not listed.
        const QString name = file.mid(prefix.size(), file.size() - prefix.size() - StyleExtension.size());
        if (!name.isEmpty() && !name.endsWith(AddtionInfoSuffix, Qt::CaseInsensitive))
            List.append(name);
    }
}

void TRPDataView::Inform(const QString &Text) const
{
    Dialogs::MessageBox(Text, Caption(), MB_OK | MB_ICONINFORMATION);
}

// Tries the named style, then the report's file without a style name, and finally goes on with
// what FStyle holds after the failed load. Each failure is told to the user, and the grid is
// refreshed in every case.
void TRPDataView::LoadCurrentStyle()
{
    QString why;
    TDataViewFmt::TLoadResult result = FStyle->Load(StyleFileName(FStyleName), &why);
    // Reads result and why by reference, so it has to be called before the next Load overwrites
    // them.
    const auto tell = [&](const QString &file, const QString &instead) {
        if (result == TDataViewFmt::lrUnknownFields)
            Inform(u"格式檔 %1 的欄位 %2 不在報表資料中，%3。"_s.arg(file, why, instead));
        else
            Inform(u"格式檔 %1 無法讀取（%2），%3。"_s.arg(file, why, instead));
    };
    if (result != TDataViewFmt::lrLoaded && !FStyleName.isEmpty()) {
        tell(StyleFileName(FStyleName), u"改用系統格式"_s);
        // Clearing the name also makes a later save go to the file without a style name rather
        // than to the one that could not be read.
        FStyleName.clear();
        result = FStyle->Load(StyleFileName(FStyleName), &why);
    }
    if (result != TDataViewFmt::lrLoaded)
        tell(StyleFileName(FStyleName), u"改用預設格式"_s);
    ApplyStyle();
}

// Reports a failure to the user itself; callers need the result only to decide whether to go on.
bool TRPDataView::SaveStyleAs(const QString &Name)
{
    QString why;
    const QString file = StyleFileName(Name);
    if (FStyle->Save(file, &why))
        return true;
    Dialogs::MessageBox(u"格式檔 %1 無法儲存：%2"_s.arg(file, why), Caption(), MB_OK | MB_ICONERROR);
    return false;
}

// True means the caller may go on: nothing was changed, the user declined to save, or the save
// succeeded. Cancel and a failed save both return false, which keeps the window open or stops the
// loading of another style.
bool TRPDataView::AskSaveStyle()
{
    if (!FStyle->Modified())
        return true;
    const int flags = MB_YESNOCANCEL | MB_ICONQUESTION;
    const TRPBaseFmt *format = ReportFormat();
    const int answer = format ? TRPOutput::ShowMessageByID(*format, u"120001008"_s, {}, flags, Caption())
                              : Dialogs::MessageBox(u"資料檢視格式已經修改，是否儲存？"_s, Caption(), flags);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDYES)
        return SaveStyleAs(FStyleName);
    return true;
}

// ---- the grid and the style

int TRPDataView::CharWidth() const
{
    // At least 1, because the width calculation divides by it.
    return std::max(1, urDBGrid1->fontMetrics().averageCharWidth());
}

void TRPDataView::ApplyStyle()
{
    // The earlier value is put back at the end rather than false, so a nested call does not end
    // the outer one's protection.
    const bool applying = FApplying;
    FApplying = true;
    QStringList shown;
    for (const TFieldStyle &style : FStyle->Styles().Rows()) {
        if (style.Visible)
            shown.append(style.FieldName + u'\t' + QString::number(style.Length) + u'\t' + style.Caption);
    }
    // A line that names no field: every column hidden.
    if (shown.isEmpty())
        shown.append(u"\t0\t"_s);
    urDBGrid1->SetSelected(shown);
    urDBGrid1->viewport()->update();
    FApplying = applying;
}

QStringList TRPDataView::ShownFieldOrder() const
{
    // The shown fields in the grid's order take the places the shown fields
    // had in the style; hidden fields stay where they were.
    const QHeaderView *header = urDBGrid1->horizontalHeader();
    QStringList shown;
    for (int visual = 0; visual < header->count(); ++visual) {
        // Walks the columns as they appear on screen; the logical index is needed to look up the
        // field and the hidden state.
        const int column = header->logicalIndex(visual);
        const TField *field = urDBGrid1->ColumnField(column);
        if (field && !header->isSectionHidden(column))
            shown.append(field->FieldName());
    }
    // With the style order A, B, C, D, where B is hidden, and the grid showing D, A, C, the result
    // is D, B, A, C: the places of A, C and D are filled in grid order and B keeps its own.
    QStringList order;
    qsizetype next = 0;
    for (const TFieldStyle &style : FStyle->Styles().Rows()) {
        if (shown.contains(style.FieldName))
            order.append(next < shown.size() ? shown.at(next++) : style.FieldName);
        else
            order.append(style.FieldName);
    }
    return order;
}

void TRPDataView::SortByField(const QString &FieldName)
{
    auto *records = dynamic_cast<TADODataSet *>(GridDataSet());
    if (!records || !records->Active())
        return;
    const TurGridOrder order = TurDBGrid::OrderOf(records);
    // A click on the column already sorted ascending turns it descending; a click on any other
    // column, or on a descending one, sorts ascending.
    const bool descending = order.FieldName.compare(FieldName, Qt::CaseInsensitive) == 0 && order.Ascending;
    // The scope restores the row number, not the record, so after the sort the cursor stands at
    // the same position, possibly on another record.
    const TGridUpdate update(*this);
    try {
        records->SetSort(FieldName + (descending ? u" DESC"_s : u" ASC"_s));
    } catch (const Exception &e) {
        Inform(e.Message());
    }
}

void TRPDataView::BeginGridUpdate()
{
    // Only the outermost call saves the row and stops the painting; nested calls just raise the
    // depth.
    if (FUpdateDepth++ > 0)
        return;
    const TDataSet *data = GridDataSet();
    // Holds a row number, with -1 when there is no open data to return to.
    FBookmark = data && data->Active() ? data->RecNo() : -1;
    urDBGrid1->setUpdatesEnabled(false);
}

void TRPDataView::EndGridUpdate()
{
    // A call without a matching BeginGridUpdate returns here, so the depth cannot fall below zero.
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    TDataSet *data = GridDataSet();
    // A saved row outside the present records is dropped: with row 50 saved and 30 records left,
    // the cursor stays where it is.
    if (data && data->Active() && FBookmark > 0 && FBookmark <= data->RecordCount())
        data->SetRecNo(FBookmark);
    urDBGrid1->setUpdatesEnabled(true);
    urDBGrid1->viewport()->update();
}

void TRPDataView::urDBGrid1ColumnMoved(QObject *, int, int)
{
    // Moves that ApplyStyle causes while it sets the columns are not the user's and must not be
    // written back into the style.
    if (!FApplying)
        FStyle->SeqFromOrder(ShownFieldOrder());
}

void TRPDataView::urDBGrid1ColWidthChanged(QObject *, int Column)
{
    const TField *field = urDBGrid1->ColumnField(Column);
    const int width = urDBGrid1->horizontalHeader()->sectionSize(Column);
    // A hidden section has size 0; storing that would cut the field's length to 1.
    if (FApplying || !field || width <= 0)
        return;
    // Turns pixels into characters, rounded to the nearest: 78 pixels at 7 per character give (78
    // - 8 + 3) / 7 = 10. A very narrow column still counts as 1.
    FStyle->SetFieldLength(field->FieldName(), std::max(1, (width - ColumnPadding + CharWidth() / 2) / CharWidth()));
}

void TRPDataView::urDBGrid1DrawDataCell(QObject *, const QRect &Rect, TField *Field, TurDBGrid::TGridDrawState State)
{
    QPainter *canvas = urDBGrid1->Canvas();
    const TFieldStyle *style = Field ? FStyle->GetFieldStyle(Field->FieldName()) : nullptr;
    if (!canvas || !style)
        return;
    // Row and column come from the middle of the cell's rectangle, so the text is that of the cell
    // being painted and not of the current record.
    const int row = urDBGrid1->rowAt(Rect.center().y());
    const int column = urDBGrid1->columnAt(Rect.center().x());
    if (row < 0 || column < 0)
        return;
    const QString text = urDBGrid1->model()->index(row, column).data().toString();
    const bool number = DataTypes::IsNumericType(Field->DataType());
    const bool negative = number && text.startsWith(u'-');
    const int defaultAlign = number ? TFieldStyle::alRight : TFieldStyle::alLeft;
    // The grid itself puts numbers to the right and other values to the left. A cell with that
    // alignment, a white background and no special negative style needs no second drawing.
    if (style->Align == defaultAlign && style->BGColor == TFieldStyle::White
        && !(negative && style->NegStyle != TFieldStyle::nsMinusBlack))
        return; // the grid drew it as the style has it
    // The cell again, in the style's colours and alignment.
    const bool highlight = State.testFlag(TurDBGrid::gdSelected);
    TColor brush = urDBGrid1->Color();
    // White means the style sets no colour of its own, so odd rows, counted from 0, keep the
    // grid's alternating colour.
    if (style->BGColor != TFieldStyle::White)
        brush = style->BGColor;
    else if (row % 2 == 1 && urDBGrid1->AlternatingRowColor() != clNone)
        brush = urDBGrid1->AlternatingRowColor();
    TColor font = urDBGrid1->Font()->Color();
    // Brush and font are handed over after the style's colours are chosen, so the grid can still
    // adjust both for the cell's state.
    urDBGrid1->CalcCellColor(Field, State, highlight, brush, font);
    const bool marked = highlight || State.testFlag(TurDBGrid::gdActiveRow);
    // Selected cells and the active row keep the font colour found above; red applies only to
    // unmarked cells.
    if (negative && !marked && TFieldStyle::NegativeInRed(style->NegStyle))
        font = TColor(255);
    // The painter belongs to the grid, so its pen is put back before the grid goes on with other
    // cells.
    canvas->save();
    canvas->fillRect(Rect, Colors::ToQColor(brush));
    canvas->setPen(Colors::ToQColor(font));
    canvas->drawText(Rect.adjusted(2, 0, -2, 0), int(AlignmentOf(style->Align)) | Qt::TextSingleLine,
                     number ? TFieldStyle::NegativeText(text, style->NegStyle) : text);
    canvas->restore();
}

void TRPDataView::urDBGrid1DblClick(QObject *)
{
    const TField *field = urDBGrid1->ColumnField(urDBGrid1->currentIndex().column());
    if (!OnFieldDblClick || !field)
        return;
    try {
        OnFieldDblClick(field->FieldName());
    } catch (...) {
        // The report's double-click is a courtesy: its errors stay with it.
    }
}

// ---- actions

void TRPDataView::actPrintExecute(QObject *)
{
    TRPBaseFmt *format = ReportFormat();
    QString printer;
    if (!format || !Dialogs::PrinterSetup(printer))
        return;
    // Declared outside the block so that the message appears after the TGridUpdate has ended and
    // the grid paints again.
    bool printed = false;
    {
        const TGridUpdate update(*this);
        format->SetPrinterName(printer);
        printed = format->PrintOut();
    }
    if (!printed)
        Dialogs::MessageBox(TRPOutput::NotPrintedText(), Caption(), MB_OK | MB_ICONERROR);
}

void TRPDataView::actReportViewExecute(QObject *)
{
    TRPBaseFmt *format = ReportFormat();
    if (!format)
        return;
    const TGridUpdate update(*this);
    // Locals end in reverse order, so the state scope is over before the grid gets its row and
    // painting back.
    const TRPStateScope state(*format, TRPBaseFmt::stPreviewing);
    RPPreviewF::PreviewReport(*format);
}

void TRPDataView::actSendEMailExecute(QObject *)
{
    if (TRPBaseFmt *format = ReportFormat()) {
        const TGridUpdate update(*this);
        format->SendOut(TRPOutput::skEMail);
    }
}

void TRPDataView::actSendFaxExecute(QObject *)
{
    if (TRPBaseFmt *format = ReportFormat()) {
        const TGridUpdate update(*this);
        format->SendOut(TRPOutput::skFax);
    }
}

void TRPDataView::actEditStyleExecute(QObject *)
{
    if (FStyle->EditStyles(this))
        ApplyStyle();
}

void TRPDataView::actLoadStyleExecute(QObject *)
{
    // Asked before the list opens, because loading replaces the style in memory along with any
    // unsaved changes.
    if (!AskSaveStyle())
        return;
    QStringList names;
    ListStyles(names);
    const std::optional<QString> chosen = RPDataviewStyleListF::ChooseStyle(names, FStyleName, this);
    if (!chosen)
        return;
    FStyleName = *chosen;
    LoadCurrentStyle();
}

void TRPDataView::actSaveStyleExecute(QObject *)
{
    SaveStyleAs(FStyleName);
}

void TRPDataView::actSaveAsStyleExecute(QObject *)
{
    QStringList names;
    ListStyles(names);
    const std::optional<QString> chosen = RPDataviewStyleListF::ChooseStyle(names, FStyleName, this);
    if (!chosen)
        return;
    // The name changes only after a successful save, so after a failure the window still belongs
    // to the former style file.
    if (SaveStyleAs(*chosen))
        FStyleName = *chosen;
}

void TRPDataView::actExitExecute(QObject *)
{
    Close();
}

// ---- showing and closing

void TRPDataView::DoShow()
{
    SetWindowState(wsMaximized);
    TForm::DoShow();
    urDBGrid1->setFocus(Qt::OtherFocusReason);
}

void TRPDataView::DoClose(TCloseAction &Action)
{
    // The base class runs first so that a refusal below has the last word on Action and keeps the
    // window open.
    TForm::DoClose(Action);
    // FormClose
    if (!AskSaveStyle())
        Action = caNone;
}

// Returns true for keys handled here and false to let the others take their usual way. Escape goes
// through Close, so the question about unsaved changes is still asked.
bool TRPDataView::PreviewKey(QKeyEvent *Event)
{
    if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier) {
        Close();
        return true;
    }
    // Enter moves on to the next cell, as Tab does.
    if ((Event->key() == Qt::Key_Return || Event->key() == Qt::Key_Enter)
        && (Event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // sendEvent delivers the key before it returns, so the event may live on the stack.
        QCoreApplication::sendEvent(urDBGrid1, &tab);
        return true;
    }
    return false;
}

// ---- the format's data view

namespace RPDataViewF {

QString StyleFileName(const QString &Folder, const QString &ReportName, const QString &StyleName)
{
    // A blank name gives the plain file, such as "Sales.xml"; any other name is trimmed, passed
    // through StyleFilePart and added after an underscore.
    const QString name = StyleName.trimmed();
    return Files::withTrailingSeparator(Folder) + ReportName
           + (name.isEmpty() ? QString() : u'_' + RPBaseOptF::StyleFilePart(name)) + StyleExtension;
}

void ShowDataView(TRPBaseFmt &Format)
{
    QString folder;
    Format.GetOwnerText(TRPLayoutOwner::otOutputDir1, folder);
    // The pointer turns null if the window is destroyed while it is shown, which makes the delete
    // at the end harmless.
    const QPointer<TRPDataView> view = new TRPDataView(&Format);
    view->SetSendOutFlags(Format.SendOutFlags());
    TRPBaseFmt *format = &Format;
    // The handler keeps a bare pointer to the format, which therefore has to live until ShowModal
    // returns.
    view->SetOnFieldDblClick([format](const QString &FieldName) { format->DataViewDoubleClick(FieldName); });
    // Report name, folder and style name make up the file name, and the style's fields are matched
    // with the data, so all four are set before LoadCurrentStyle.
    view->SetReportName(Format.ClassName());
    view->SetStyleFolder(folder);
    view->SetStyleName({});
    view->SetDataSet(Format.urADODataSet1());
    view->LoadCurrentStyle();
    view->ShowModal();
    delete view.data();
}

} // namespace RPDataViewF
