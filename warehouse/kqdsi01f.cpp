/*
 * Builds a window of buttons, edits and a grid that share one data source, and runs the add,
 * change, delete, save, cancel and refresh cycle on it. GetDataModule makes the data module and
 * connects its master table to that source, so edits and grid follow the same current record. The
 * button handlers use FModule without testing it: they rely on UpdateControls, which enables a
 * button only when the module exists. Code that changes the state of the table must therefore end
 * in UpdateControls, directly or through SetDataState or ReopenAt.
 */
#include "warehouse/kqdsi01f.h"

#include "base/urClientDataSet.h"
#include "controls/RPControls.h"
#include "controls/urDBGrid.h"
#include "controls/urEdit.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "warehouse/kqdsi01d.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kMargin = 8;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;
constexpr int kEditHeight = 21;
// Must stay below the last row of edits: that row starts at 100 and is 21 high, so it ends at 121
// and leaves a gap of 11.
constexpr int kGridTop = 132;

} // namespace

TfrmKQDSI01::TfrmKQDSI01(TComponent *owner, QWidget *parent) : TfrmRadical(owner, parent)
{
    setObjectName(u"frmKQDSI01"_s);
    SetCaption(u"倉庫資料維護"_s);

    const auto newButton = [&](const QString &name, const QString &caption, int index,
                               void (TfrmKQDSI01::*handler)(QObject *)) {
        auto *button = new TRPButton(this, this);
        button->SetName(name);
        button->SetCaption(caption);
        button->SetOnClick(TMethod::Bind(this, handler));
        // Buttons stand in one row with gaps of 4: index 2 starts at 8 + 2 * 84 = 176.
        ControlGeometry::SetBounds(button, kMargin + index * (kButtonWidth + 4), kMargin, kButtonWidth, kButtonHeight);
        return button;
    };
    btnAdd = newButton(u"btnAdd"_s, u"新增(&A)"_s, 0, &TfrmKQDSI01::btnAddClick);
    btnChange = newButton(u"btnChange"_s, u"修改(&E)"_s, 1, &TfrmKQDSI01::btnChangeClick);
    btnDelete = newButton(u"btnDelete"_s, u"刪除(&D)"_s, 2, &TfrmKQDSI01::btnDeleteClick);
    btnSave = newButton(u"btnSave"_s, u"存檔(&S)"_s, 3, &TfrmKQDSI01::btnSaveClick);
    btnCancel = newButton(u"btnCancel"_s, u"取消(&C)"_s, 4, &TfrmKQDSI01::btnCancelClick);
    btnRefresh = newButton(u"btnRefresh"_s, u"重新整理(&R)"_s, 5, &TfrmKQDSI01::btnRefreshClick);

    dsMaster = new TDataSource(this);
    dsMaster->SetName(u"dsMaster"_s);

    struct TEditInfo
    {
        const char16_t *Field;
        const char16_t *Caption;
        int Left, Top, Width;
    };
    // The order matters: FEdits is filled in this order, and the add and change handlers focus
    // index 1, which is DDA002.
    const TEditInfo edits[] = {
        {u"DDA001", u"倉庫代號", 80, 44, 110},
        {u"DDA002", u"倉庫簡稱", 300, 44, 160},
        {u"DDA003", u"倉庫名稱", 80, 72, 380},
        {u"DDA004", u"倉庫地址", 80, 100, 500},
    };
    for (const TEditInfo &info : edits) {
        auto *edit = new TurCustomDBEdit(this, this);
        edit->SetName(u"ed"_s + QStringView(info.Field).toString());
        edit->SetCaption(QStringView(info.Caption).toString());
        edit->SetDataSource(dsMaster);
        edit->SetDataField(QStringView(info.Field).toString());
        ControlGeometry::SetBounds(edit, info.Left, info.Top, info.Width, kEditHeight);
        FEdits.append(edit);
    }

    grMaster = new TurDBGrid(this, this);
    grMaster->SetName(u"grMaster"_s);
    grMaster->SetDataSource(dsMaster);
    grMaster->SetReadOnly(true);
    // Widths in characters; a Chinese character takes two.
    grMaster->SetSelected(
        {u"DDA001\t12\t倉庫代號"_s, u"DDA002\t16\t倉庫簡稱"_s, u"DDA003\t24\t倉庫名稱"_s, u"DDA004\t40\t倉庫地址"_s});
    grMaster->ApplyColorSettings();
    ControlGeometry::SetBounds(grMaster, kMargin, kGridTop, 583, 280);
}

TfrmKQDSI01::~TfrmKQDSI01() = default;

void TfrmKQDSI01::resizeEvent(QResizeEvent *event)
{
    TfrmRadical::resizeEvent(event);
    const QRect area = contentsRect();
    // The grid keeps a margin at the sides and the bottom, and never shrinks below 100 by 60. A
    // content area of 600 by 400 gives it 584 by 260.
    ControlGeometry::SetBounds(grMaster, kMargin, kGridTop, std::max(100, area.width() - 2 * kMargin),
                               std::max(60, area.height() - kGridTop - kMargin));
}

// Later calls return the same module. The data source is connected only after AfterConstruction,
// and until then the edits and the grid have no table behind them.
TdmRadical *TfrmKQDSI01::GetDataModule()
{
    if (!FModule) {
        FModule = new TdmKQDSI01(this);
        FModule->SetName(u"dmKQDSI01"_s);
        // The module's creation reads the context: the window has it now.
        FModule->AfterConstruction();
        dsMaster->SetDataSet(FModule->MasterDataSet());
    }
    return FModule;
}

bool TfrmKQDSI01::InitWindow()
{
    TfrmRadical::InitWindow();
    UpdateControls();
    return true;
}

// True only while a record is open for editing or inserting. Changes already posted to the client
// data set don't count here, so btnCancelClick looks at ChangeCount as well.
bool TfrmKQDSI01::Editing() const
{
    const TDataSet *master = FModule ? FModule->MasterDataSet() : nullptr;
    return master && (master->State() == dsEdit || master->State() == dsInsert);
}

void TfrmKQDSI01::SetDataState(quint8 Value)
{
    TfrmRadical::SetDataState(Value);
    UpdateControls();
}

// Derives every enabled state afresh from the module, not from the data state value. Without a
// module all buttons are off. While changes are pending only save and cancel are on, and the grid
// is disabled so that the user can't move to another row in it.
void TfrmKQDSI01::UpdateControls()
{
    const TDataSet *master = FModule ? FModule->MasterDataSet() : nullptr;
    const bool served = FModule && FModule->Server() && master && master->Active();
    const bool editing = FModule && FModule->HasPendingChanges();
    const bool hasRecord = served && !master->IsEmpty();
    btnAdd->setEnabled(served && !editing);
    btnChange->setEnabled(hasRecord && !editing);
    btnDelete->setEnabled(hasRecord && !editing);
    btnSave->setEnabled(editing);
    btnCancel->setEnabled(editing);
    btnRefresh->setEnabled(served && !editing);
    grMaster->setEnabled(!editing);
    for (TurCustomDBEdit *edit : std::as_const(FEdits)) {
        const TField *field = edit->Field();
        // A field that is itself read-only stays locked even during editing, which keeps DDA001
        // from being typed over.
        edit->SetReadOnly(!editing || !field || field->ReadOnly());
    }
}

void TfrmKQDSI01::CommitTyping()
{
    // Losing the focus is what makes the edit pass on its text, so this has to run before the save
    // reads the record.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
}

void TfrmKQDSI01::btnAddClick(QObject *)
{
    SetDataState(StateAdding);
    FModule->MasterDataSet()->Append();
    // SetDataState has already refreshed the controls, but before Append opened the new record.
    // This second call unlocks the edits, and only then is the focus set, to DDA002, because the
    // code can't be typed.
    UpdateControls();
    FEdits.at(1)->setFocus();
}

void TfrmKQDSI01::btnChangeClick(QObject *)
{
    SetDataState(StateChanging);
    FModule->MasterDataSet()->Edit();
    UpdateControls();
    FEdits.at(1)->setFocus();
}

void TfrmKQDSI01::btnDeleteClick(QObject *)
{
    TDataSet *master = FModule->MasterDataSet();
    const QString code = master->FieldByName(u"DDA001")->AsString();
    const QString question = u"確定要刪除倉庫 [%1 %2] 嗎？"_s.arg(code, master->FieldByName(u"DDA002")->AsString());
    if (Dialogs::MessageBox(question, Caption(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // Looks ahead for the row to show after the delete. With codes A, B and C, deleting B gives C;
    // deleting C reaches the end and gives an empty code, so ReopenAt looks for no row.
    master->Next();
    const QString next = master->Eof() ? QString() : master->FieldByName(u"DDA001")->AsString();
    // The look-ahead moved the cursor, so it must return to the chosen row before SaveMaster runs,
    // or the wrong warehouse would be current.
    master->Locate(u"DDA001"_s, code, {});
    FModule->SaveMaster(false);
    ReopenAt(next);
}

void TfrmKQDSI01::btnSaveClick(QObject *)
{
    CommitTyping();
    TDataSet *master = FModule->MasterDataSet();
    // A false result alone doesn't stop here. If no changes are pending any more, the window goes
    // back to browsing and fetches the rows again.
    if (!FModule->SaveMaster(true) && FModule->HasPendingChanges()) {
        // A check refused the record, or the server could not take it: the
        // user's changes stay, to be saved again or cancelled.
        UpdateControls();
        return;
    }
    // Taken before ReopenAt fetches the rows again, so that the cursor can return to the saved
    // record.
    const QString code = master->Active() ? master->FieldByName(u"DDA001")->AsString() : QString();
    SetDataState(StateBrowsing);
    ReopenAt(code);
}

void TfrmKQDSI01::btnCancelClick(QObject *)
{
    TClientDataSet *master = FModule->Master();
    // Two levels are undone in order: first the record still open, then changes already posted to
    // the local change log. SetDataState comes last so that the controls reflect the result.
    if (Editing())
        master->Cancel();
    if (master->Active() && master->ChangeCount() > 0)
        master->CancelUpdates();
    SetDataState(StateBrowsing);
}

void TfrmKQDSI01::btnRefreshClick(QObject *)
{
    const TDataSet *master = FModule->MasterDataSet();
    // An empty table has no current code to return to, so an empty string is passed and no row is
    // looked up.
    ReopenAt(master->IsEmpty() ? QString() : master->FieldByName(u"DDA001")->AsString());
}

// A failure while fetching is shown to the user and goes no further, so callers get no sign of it.
// The controls are refreshed either way, and if the table is left closed, add, change, delete and
// refresh go off.
void TfrmKQDSI01::ReopenAt(const QString &code)
{
    try {
        FModule->OpenMaster({}, {}, 0);
        if (!code.isEmpty())
            FModule->MasterDataSet()->Locate(u"DDA001"_s, code, {});
    } catch (const Exception &e) {
        Dialogs::MessageBox(e.Message(), Caption(), MB_OK | MB_ICONERROR);
    }
    UpdateControls();
}

bool TfrmKQDSI01::CloseQuery()
{
    if (!TfrmRadical::CloseQuery())
        return false;
    if (!FModule || !FModule->HasPendingChanges())
        return true;
    if (Dialogs::MessageBox(u"資料尚未存檔，確定要放棄修改嗎？"_s, Caption(), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    FModule->MasterDataSet()->Cancel();
    return true;
}
