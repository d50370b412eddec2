// TDataSet: editing, inserting, posting and deleting records.

#include "platform/data/DataSet.h"

#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/RecordStore.h"
#include "platform/data/RecordView.h"

#include <algorithm>

using namespace Qt::StringLiterals;

// Being active alone is not enough here: a cursor view must also exist, because the editing
// methods go through CursorView() without testing it again. Derived classes can narrow this to
// refuse changes.
bool TDataSet::CanModify() const
{
    return Active() && CursorView() != nullptr;
}

// Navigation, search, filtering and inserting call this first, so they start from a settled
// record. An error raised by Post passes through to the caller, which then stops before it moves
// the cursor, and the record stays in edit or insert state.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (m_state == dsEdit || m_state == dsInsert) {
        if (m_modified)
            Post();
        else
            Cancel();
    }
}

// Prepares a buffer with one slot per field, so edits never touch the store before Post. An
// m_editRow of -1 marks a record that has no store row yet.
void TDataSet::InitEditBuffer(bool fromCurrent)
{
    m_editBuffer = TRecordBuffer(m_slotCount);
    m_editRow = -1;
    m_modified = false;
    if (!fromCurrent)
        return;
    TRecordView *view = CursorView();
    m_editRow = view->CurrentRow();
    if (m_editRow >= 0)
        FillBuffer(m_editBuffer, view->Store(), m_editRow);
    // FillBuffer copies data fields only, so the calculated values are taken over from the browse
    // buffer. Without this they would read as null until the next calculation.
    for (TField *field : std::as_const(m_fields)) {
        if (!field->IsDataField() && field->m_slot >= 0)
            m_editBuffer[field->m_slot] = m_calcBuffer.value(field->m_slot);
    }
}

void TDataSet::Edit()
{
    if (m_state == dsEdit || m_state == dsInsert)
        return;
    CheckActive();
    // An empty data set has no record to edit, so the call turns into an append and fires the
    // insert events instead of BeforeEdit and AfterEdit.
    if (IsEmpty()) {
        Append();
        return;
    }
    if (!CanModify())
        throw EDatabaseError(u"%1: Cannot modify a read-only dataset"_s.arg(Name()));
    // The handler runs before the buffer and the state change, so an exception raised in it leaves
    // the data set browsing.
    CallEvent(m_beforeEdit);
    InitEditBuffer(true);
    SetState(dsEdit);
    DataEvent(TDataEvent::RecordChange);
    CallEvent(m_afterEdit);
}

void TDataSet::Insert()
{
    StartInsert(false);
}

void TDataSet::Append()
{
    StartInsert(true);
}

void TDataSet::StartInsert(bool append)
{
    CheckBrowseMode();
    if (!CanModify())
        throw EDatabaseError(u"%1: Cannot modify a read-only dataset"_s.arg(Name()));
    CallEvent(m_beforeInsert);
    DoBeforeScroll();
    TRecordView *view = CursorView();
    // With 5 records and the cursor at position 2, Insert takes index 2 and Append takes index 5.
    // The clamp turns a position of -1, as in an empty view, into 0.
    m_insertIndex = append ? view->Count() : std::clamp(view->Position(), 0, view->Count());
    InitEditBuffer(false);
    SetState(dsInsert);
    try {
        CallEvent(m_onNewRecord);
    } catch (...) {
        m_editBuffer.clear();
        SetState(dsBrowse);
        throw;
    }
    // Values assigned by OnNewRecord are defaults, not user changes. With the flag cleared,
    // CheckBrowseMode cancels a new record that nobody touched instead of posting it.
    m_modified = false;
    if (HasCalcFields()) {
        TRecordRef record;
        record.Buffer = &m_editBuffer;
        record.BufferHoldsData = true;
        CalculateFields(record);
    }
    m_bof = m_eof = false;
    DataEvent(TDataEvent::DataSetChange);
    CallEvent(m_afterInsert);
    DoAfterScroll();
}

void TDataSet::InternalPost()
{
    TRecordView *view = CursorView();
    TRecordStore &store = view->Store();
    // Convert first: a value the column refuses leaves the store untouched.
    QList<QPair<int, QVariant>> values;
    for (TField *field : std::as_const(m_fields)) {
        if (!field->IsDataField() || field->m_column < 0)
            continue;
        const TFieldType type = store.Column(field->m_column).DataType();
        values.append({field->m_column, DataTypes::ConvertValue(m_editBuffer.value(field->m_slot), type)});
    }
    // A row is added to the view only after every conversion has succeeded, so a refused value
    // leaves no half-filled record behind.
    const int row = m_state == dsInsert ? view->InsertRecord(m_insertIndex) : m_editRow;
    for (const auto &[column, value] : std::as_const(values))
        store.Column(column).Set(row, value);
    if (m_state == dsEdit)
        view->SetPosition(view->PositionOfRow(row));
}

void TDataSet::Post()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    CallEvent(m_beforePost);
    // This check follows BeforePost so that the handler can still fill in missing values. When it
    // raises, the buffer and the state are kept and the user can correct the record.
    for (TField *field : std::as_const(m_fields)) {
        if (field->IsDataField() && field->Required() && !field->ReadOnly() && field->IsNull())
            throw EDatabaseError(u"Field '%1' must have a value"_s.arg(field->DisplayLabel()));
    }
    InternalPost();
    // The buffer is dropped only once InternalPost has returned; if that raises, the edit goes on
    // with its values intact.
    m_editBuffer.clear();
    m_modified = false;
    m_editRow = -1;
    SetState(dsBrowse);
    RecalcCurrent();
    DataEvent(TDataEvent::DataSetChange);
    CallEvent(m_afterPost);
}

void TDataSet::Cancel()
{
    if (m_state != dsEdit && m_state != dsInsert)
        return;
    CallEvent(m_beforeCancel);
    // Clearing the buffer is enough to undo the changes, since nothing has been written to the
    // store yet.
    m_editBuffer.clear();
    m_modified = false;
    m_editRow = -1;
    SetState(dsBrowse);
    RecalcCurrent();
    DataEvent(TDataEvent::DataSetChange);
    CallEvent(m_afterCancel);
}

void TDataSet::InternalDelete()
{
    TRecordView *view = CursorView();
    view->DeleteAt(view->Position());
}

void TDataSet::Delete()
{
    CheckActive();
    // A record being inserted has no store row to delete, so deleting it means cancelling it,
    // without the delete events.
    if (m_state == dsInsert) {
        Cancel();
        return;
    }
    if (RecordCount() == 0)
        throw EDatabaseError(u"%1: Cannot perform this operation on an empty dataset"_s.arg(Name()));
    if (!CanModify())
        throw EDatabaseError(u"%1: Cannot modify a read-only dataset"_s.arg(Name()));
    if (m_state == dsEdit) {
        m_editBuffer.clear();
        m_modified = false;
        m_editRow = -1;
        SetState(dsBrowse);
    }
    CallEvent(m_beforeDelete);
    DoBeforeScroll();
    InternalDelete();
    TRecordView *view = CursorView();
    const int count = view->Count();
    // After deleting the last of 3 records, position 2 is out of range and becomes 1. After
    // deleting the only record it becomes -1, meaning no current record.
    if (view->Position() >= count)
        view->SetPosition(count - 1);
    m_bof = count == 0;
    m_eof = count == 0;
    RecalcCurrent();
    DataEvent(TDataEvent::DataSetChange);
    CallEvent(m_afterDelete);
    DoAfterScroll();
}
