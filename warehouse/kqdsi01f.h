#pragma once

#include "base/Radical.h"

class TDataSource;
class TdmKQDSI01;
class TRPButton;
class TurCustomDBEdit;
class TurDBGrid;

/// The warehouse master window (倉庫資料維護, program KQDSI01): the warehouses
/// of the company in a grid, the current one in edits below it, and buttons
/// to add, change, delete, save and cancel. New warehouses get their code
/// from the data module; saving goes through the application server, and
/// a change another user saved first is reported and shown as it now is.
class TfrmKQDSI01 : public TfrmRadical
{
    Q_OBJECT

public:
    /// Data states of the window (FDataState).
    enum : quint8 { StateChanging = 1, StateAdding = 2, StateBrowsing = 3 };

    explicit TfrmKQDSI01(TComponent *owner, QWidget *parent = nullptr);
    ~TfrmKQDSI01() override;

    TdmKQDSI01 *Module() const { return FModule; }

    // The buttons' actions.
    void btnAddClick(QObject *Sender);
    void btnChangeClick(QObject *Sender);
    void btnDeleteClick(QObject *Sender);
    void btnSaveClick(QObject *Sender);
    void btnCancelClick(QObject *Sender);
    void btnRefreshClick(QObject *Sender);

protected:
    /// The warehouse data module, made on first use.
    TdmRadical *GetDataModule() override;
    /// The inherited step; then the server's field table and the buttons.
    bool InitWindow() override;
    /// Unsaved changes are confirmed before the window closes.
    bool CloseQuery() override;
    void SetDataState(quint8 Value) override;
    /// The grid takes the room the window gives it.
    void resizeEvent(QResizeEvent *event) override;

private:
    void UpdateControls();
    /// Fetches the warehouses again and goes to the one with the code.
    void ReopenAt(const QString &code);
    bool Editing() const;
    /// Hands a typed text still in an edit to its field.
    void CommitTyping();

    TdmKQDSI01 *FModule = nullptr; ///< owned component
    TDataSource *dsMaster = nullptr;
    TurDBGrid *grMaster = nullptr;
    QList<TurCustomDBEdit *> FEdits;
    TRPButton *btnAdd = nullptr;
    TRPButton *btnChange = nullptr;
    TRPButton *btnDelete = nullptr;
    TRPButton *btnSave = nullptr;
    TRPButton *btnCancel = nullptr;
    TRPButton *btnRefresh = nullptr;
};
