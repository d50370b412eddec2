/*
 * Runs the life of a data set: opening and closing its cursor, binding fields to store columns,
 * reading and writing field values, and notifying the attached data sources. Field reads go
 * through ActiveRecord, which picks a store row, the edit buffer, or the record being calculated
 * or filtered, depending on m_state and m_peekRow. Calculated fields live in buffer slots, while
 * data fields come from the store unless the buffer holds data. Code that evaluates another record
 * swaps these members for a while and must restore them on exceptions too. Notifications pass
 * through DataEvent, which holds them back while controls are disabled.
 */
#include "platform/data/DataSet.h"

#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/RecordStore.h"
#include "platform/data/RecordView.h"

#include <algorithm>

using namespace Qt::StringLiterals;

TDataSet::TDataSet(TComponent *owner) : TComponentObject(owner) {}

TDataSet::~TDataSet()
{
    // Derived classes have closed already (CloseSilently); what is left is to
    // let go of fields and sources before the owned components are freed.
    DetachAll();
}

void TDataSet::DetachAll()
{
    // Set directly instead of through SetState, so no UpdateState event goes out during
    // destruction.
    m_state = dsInactive;
    // The loop runs over a copy and m_fields is emptied first, so deleting a field cannot disturb
    // the iteration.
    const QList<TField *> fields = m_fields;
    m_fields.clear();
    for (TField *field : fields) {
        field->m_dataSet = nullptr;
        field->m_column = -1;
        field->m_slot = -1;
        // Default fields were created by CreateFields and end with the data set; other fields are
        // only unbound.
        if (field->m_defaultField)
            delete field;
    }
    const QList<QPointer<TDataSource>> sources = m_dataSources;
    m_dataSources.clear();
    // The handlers of the signals below may delete other sources; the QPointer then turns null and
    // the entry is skipped.
    for (const QPointer<TDataSource> &source : sources) {
        if (!source)
            continue;
        // Controls must stop showing records that are going away.
        source->m_dataSet = nullptr;
        if (source->Enabled()) {
            Q_EMIT source->StateChanged();
            Q_EMIT source->DataSetChanged();
        }
    }
}

// --- opening and state ---------------------------------------------------

void TDataSet::SetActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(u"Cannot perform this operation on a closed dataset"_s);
}

// Does nothing when already open. Sources learn of the state and the records before the after-open
// event runs, and the scroll event follows only when there is a record to stand on.
void TDataSet::Open()
{
    if (Active())
        return;
    CallEvent(m_beforeOpen);
    OpenCursor();
    SetState(dsBrowse);
    DataEvent(TDataEvent::DataSetChange);
    CallEvent(m_afterOpen);
    if (!IsEmpty())
        DoAfterScroll();
}

void TDataSet::OpenCursor()
{
    // Assigned directly so that sources hear nothing until the cursor is ready. CheckFieldsClosed
    // makes an exception for this state, which lets fields be added during opening.
    m_state = dsOpening;
    try {
        InternalOpen();
        if (TRecordView *view = CursorView()) {
            // The filter goes in before the position, so that position 0 is taken in the filtered
            // view.
            if (m_filtered)
                view->SetFilter(ActiveFilter());
            view->SetPosition(0);
        }
    } catch (...) {
        // Undoes a half-finished open. An error of the cleanup itself is swallowed, so the rethrow
        // below passes on the exception that made the open fail.
        try {
            CloseCursor();
        } catch (...) {
        }
        m_state = dsInactive;
        throw;
    }
    // The cursor stands on the first record, so bof holds at once; eof holds as well only when
    // there are no records.
    m_bof = true;
    m_eof = RecordCount() == 0;
    m_modified = false;
    RecalcCurrent();
}

void TDataSet::Close()
{
    if (!Active())
        return;
    if (!m_silent)
        CallEvent(m_beforeClose);
    m_editBuffer.clear();
    m_modified = false;
    // Sources hear of the inactive state while the fields still exist; the DataSetChange below
    // follows once the cursor and the default fields are gone.
    SetState(dsInactive);
    CloseCursor();
    m_bof = m_eof = true;
    DataEvent(TDataEvent::DataSetChange);
    if (!m_silent)
        CallEvent(m_afterClose);
}

// Closes without the close events and without notifying sources, since DataEvent returns early
// while m_silent is set. Exceptions are swallowed, so the flag is reset in either case and the
// call suits destructors.
void TDataSet::CloseSilently()
{
    m_silent = true;
    try {
        Close();
    } catch (...) {
    }
    m_silent = false;
}

void TDataSet::CloseCursor()
{
    InternalClose();
    DestroyLookupCursor();
    DestroyFields();
}

// Tells the sources about a real change of state. SetTempState is the counterpart for short
// internal switches that nobody should notice.
void TDataSet::SetState(TDataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    DataEvent(TDataEvent::UpdateState);
}

// --- fields ---------------------------------------------------------------

void TDataSet::CreateFields()
{
    // One data field made beforehand is enough to suppress the default fields; calculated fields
    // alone do not.
    bool hasDataFields = false;
    for (TField *f : std::as_const(m_fields))
        hasDataFields = hasDataFields || f->IsDataField();
    if (!hasDataFields) {
        for (int i = 0; i < m_fieldDefs.Count(); ++i) {
            const TFieldDef &def = m_fieldDefs[i];
            QString name = def.Name;
            // Field names must be unique regardless of case, as FindField ignores it. With columns
            // "ID", "id" and "ID" the fields become "ID", "id_1" and "ID_2".
            for (int n = 1; FindField(name); ++n)
                name = def.Name + u'_' + QString::number(n);
            auto *field = new TField(this, def.DataType);
            field->m_defaultField = true;
            field->m_fieldName = name;
            // For decimal types a field's size is the number of decimals, not a length.
            field->m_size = DataTypes::IsDecimalType(def.DataType) ? def.Scale : def.Size;
            field->m_precision = def.Precision;
            field->m_required = def.Required;
            field->m_readOnly = def.ReadOnly;
            field->m_dataSet = this;
            field->m_column = i;
            m_fields.append(field);
        }
    }
    m_calcFieldCount = 0;
    // Data and calculated fields alike get a slot, so one record buffer can hold a whole record.
    m_slotCount = int(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) {
        TField *field = m_fields.at(i);
        field->m_slot = i;
        if (!field->IsDataField()) {
            field->m_column = -1;
            ++m_calcFieldCount;
            continue;
        }
        // Bound by index above. A lookup by name would miss a default field that was renamed to
        // make it unique.
        if (field->m_defaultField)
            continue;
        const int column = m_fieldDefs.IndexOf(field->FieldName());
        if (column < 0)
            throw EDatabaseError(u"%1: Field '%2' not found"_s.arg(Name(), field->FieldName()));
        const TFieldType columnType = m_fieldDefs[column].DataType;
        // Only the storage has to agree, not the exact type, because values are read from the
        // column in its storage form.
        if (TColumnData::StorageOf(columnType) != TColumnData::StorageOf(field->DataType()))
            throw EDatabaseError(u"Type mismatch for field '%1', expecting: %2 actual: %3"_s.arg(
                field->FieldName(), DataTypes::FieldTypeName(field->DataType()), DataTypes::FieldTypeName(columnType)));
        field->m_column = column;
    }
    m_calcBuffer = TRecordBuffer(m_slotCount);
    DataEvent(TDataEvent::LayoutChange);
}

void TDataSet::DestroyFields()
{
    // A copy, because default fields are removed from m_fields on the way. The others keep their
    // place and lose only their binding, which the next CreateFields renews.
    const QList<TField *> fields = m_fields;
    for (TField *field : fields) {
        if (field->m_defaultField) {
            m_fields.removeOne(field);
            field->m_dataSet = nullptr;
            delete field;
        } else {
            field->m_column = -1;
            field->m_slot = -1;
        }
    }
    m_calcFieldCount = 0;
    m_slotCount = 0;
    m_calcBuffer.clear();
}

void TDataSet::CheckFieldsClosed() const
{
    if (Active() && m_state != dsOpening)
        throw EDatabaseError(u"Cannot perform this operation on an open dataset"_s);
}

void TDataSet::AddField(TField *field)
{
    CheckFieldsClosed();
    if (!m_fields.contains(field))
        m_fields.append(field);
}

void TDataSet::RemoveField(TField *field)
{
    m_fields.removeOne(field);
    if (Active())
        DataEvent(TDataEvent::LayoutChange);
}

// Changes the order of the list only. Each field keeps its m_slot, so record buffers stay valid
// when fields are moved in an open data set.
void TDataSet::MoveField(TField *field, int index)
{
    const qsizetype from = m_fields.indexOf(field);
    if (from < 0)
        return;
    // Out of range positions go to the nearest end: with four fields, 10 becomes 3 and -1 becomes
    // 0.
    index = std::clamp(index, 0, int(m_fields.size()) - 1);
    if (from == index)
        return;
    m_fields.move(from, index);
    if (Active())
        DataEvent(TDataEvent::LayoutChange);
}

TField *TDataSet::Fields(int index) const
{
    return index >= 0 && index < m_fields.size() ? m_fields.at(index) : nullptr;
}

// Ignores case and gives the first match in list order, or nullptr; FieldByName throws instead.
TField *TDataSet::FindField(QStringView name) const
{
    for (TField *field : m_fields) {
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field;
    }
    return nullptr;
}

TField *TDataSet::FieldByName(QStringView name) const
{
    TField *field = FindField(name);
    if (!field)
        throw EDatabaseError(u"%1: Field '%2' not found"_s.arg(Name(), name));
    return field;
}

// Names are separated by semicolons; blanks around them and empty parts are ignored, so "A; ;B"
// gives A and B. An unknown name throws.
QList<TField *> TDataSet::GetFieldList(QStringView fieldNames) const
{
    QList<TField *> result;
    for (QStringView name : fieldNames.split(u';')) {
        name = name.trimmed();
        if (!name.isEmpty())
            result.append(FieldByName(name));
    }
    return result;
}

QVariant TDataSet::FieldValues(QStringView fieldNames) const
{
    const QList<TField *> fields = GetFieldList(fieldNames);
    // A single name gives the bare value, anything else a list, which is empty when no name was
    // given.
    if (fields.size() == 1)
        return fields.front()->AsVariant();
    QVariantList values;
    for (TField *field : fields)
        values.append(field->AsVariant());
    return values;
}

// --- record access --------------------------------------------------------

TDataSet::TRecordRef TDataSet::ActiveRecord()
{
    TRecordRef record;
    TRecordView *view = nullptr;
    // A peeked row wins over the state, so fields can be read for another row even during an edit.
    if (m_peekRow >= 0 && (view = CursorView())) {
        record.Store = &view->Store();
        record.Row = m_peekRow;
        record.Buffer = &m_peekBuffer;
        return record;
    }
    switch (m_state) {
    case dsBrowse:
    case dsBlockRead:
    case dsOldValue:
    case dsCurValue:
        if ((view = CursorView())) {
            record.Store = &view->Store();
            // Old and current values belong to the row being edited, when there is one; browsing
            // reads the row the view stands on.
            record.Row =
                m_state == dsBrowse || m_state == dsBlockRead || m_editRow < 0 ? view->CurrentRow() : m_editRow;
            record.Buffer = &m_calcBuffer;
        }
        break;
    case dsEdit:
    case dsInsert:
    case dsNewValue:
        record.Buffer = &m_editBuffer;
        // The edit buffer holds the data fields too, so GetFieldValue must not go to the store for
        // them.
        record.BufferHoldsData = true;
        break;
    case dsCalcFields:
    case dsInternalCalc:
        return m_calcRecord;
    case dsFilter:
        return m_filterRecord;
    default:
        break;
    }
    // Without a store or buffer, as when the data set is closed, fields read as NULL.
    return record;
}

QVariant TDataSet::GetFieldValue(const TField *field)
{
    if (!field || field->m_slot < 0)
        return QVariant();
    const TRecordRef record = ActiveRecord();
    if (field->IsDataField() && field->m_column >= 0) {
        if (record.Buffer && record.BufferHoldsData)
            return record.Buffer->value(field->m_slot);
        if (record.Store && record.Row >= 0)
            return record.Store->Value(field->m_column, record.Row);
        return QVariant();
    }
    return record.Buffer ? record.Buffer->value(field->m_slot) : QVariant();
}

// Writes data fields during an edit or insert, and calculated fields while these are being
// calculated; other combinations throw.
void TDataSet::SetFieldValue(TField *field, const QVariant &value)
{
    CheckActive();
    if (field->m_slot < 0)
        throw EDatabaseError(u"Field '%1' is not bound to its dataset"_s.arg(field->FieldName()));
    TRecordBuffer *buffer = nullptr;
    const bool editing = m_state == dsEdit || m_state == dsInsert;
    if (editing) {
        if (!field->IsDataField() || field->ReadOnly())
            throw EDatabaseError(u"Field '%1' cannot be modified"_s.arg(field->DisplayLabel()));
        buffer = &m_editBuffer;
    } else if (m_state == dsCalcFields || m_state == dsInternalCalc) {
        if (field->IsDataField())
            throw EDatabaseError(u"Field '%1' cannot be modified"_s.arg(field->DisplayLabel()));
        buffer = m_calcRecord.Buffer;
    }
    if (!buffer)
        throw EDatabaseError(u"%1: Dataset not in edit or insert mode"_s.arg(Name()));
    if (buffer->size() < m_slotCount)
        buffer->resize(m_slotCount);

    // Conversion and range check come before the slot is touched, so a value that is refused
    // leaves the record as it was.
    const QVariant converted = DataTypes::ConvertValue(value, field->DataType());
    field->CheckRange(converted);
    QVariant &slot = (*buffer)[field->m_slot];
    const QVariant old = slot;
    slot = converted;
    // Calculated values end here: no validation, no change event, and no recalculation, which
    // would call itself again.
    if (!editing)
        return;
    // The handler sees the new value in the field already; if it throws, the old one goes back.
    // The slot is indexed again there because the reference would dangle if the handler resized
    // the buffer.
    try {
        field->m_onValidate.Call<TFieldNotifyEvent>(field);
    } catch (...) {
        (*buffer)[field->m_slot] = old;
        throw;
    }
    m_modified = true;
    field->m_onChange.Call<TFieldNotifyEvent>(field);
    // Calculated fields are brought up to date from the edit buffer before the sources are told,
    // so they show matching values.
    if (HasCalcFields()) {
        TRecordRef record;
        record.Buffer = &m_editBuffer;
        record.BufferHoldsData = true;
        CalculateFields(record);
    }
    DataEvent(TDataEvent::FieldChange, field);
}

// Switches the state without notifying sources. The caller keeps the result and hands it to
// RestoreState, also when an exception passes through.
TDataSetState TDataSet::SetTempState(TDataSetState state)
{
    const TDataSetState previous = m_state;
    m_state = state;
    return previous;
}

void TDataSet::RestoreState(TDataSetState state)
{
    m_state = state;
}

// Sets what ActiveRecord returns in state dsFilter. Data fields then come from the store row, and
// the buffer serves the calculated fields only.
void TDataSet::SetFilterRecord(const TRecordStore *store, int row, TRecordBuffer *buffer)
{
    m_filterRecord.Store = store;
    m_filterRecord.Row = row;
    m_filterRecord.Buffer = buffer;
    m_filterRecord.BufferHoldsData = false;
}

// A buffer of the right size is handed out again with its old contents, so callers must fill it
// before reading.
TRecordBuffer &TDataSet::TempBuffer()
{
    if (m_tempBuffer.size() != m_slotCount)
        m_tempBuffer = TRecordBuffer(m_slotCount);
    return m_tempBuffer;
}

// Copies the data fields of a store row; the slots of calculated fields stay empty until
// CalculateFields runs.
void TDataSet::FillBuffer(TRecordBuffer &buffer, const TRecordStore &store, int row) const
{
    buffer = TRecordBuffer(m_slotCount);
    for (TField *field : m_fields) {
        if (field->IsDataField() && field->m_column >= 0 && field->m_slot >= 0)
            buffer[field->m_slot] = store.Value(field->m_column, row);
    }
}

void TDataSet::CalculateFields(const TRecordRef &record)
{
    if (!record.Buffer)
        return;
    if (record.Buffer->size() < m_slotCount)
        record.Buffer->resize(m_slotCount);
    // Cleared first, so that a field the handler does not set reads as NULL instead of keeping the
    // value of an earlier record.
    for (TField *field : std::as_const(m_fields)) {
        if (!field->IsDataField() && field->m_slot >= 0)
            (*record.Buffer)[field->m_slot] = QVariant();
    }
    if (m_onCalcFields.IsEmpty())
        return;
    // In this state ActiveRecord returns m_calcRecord and SetFieldValue writes to its buffer,
    // which is how the handler works on the given record.
    const TDataSetState previous = SetTempState(dsCalcFields);
    const TRecordRef previousRecord = m_calcRecord;
    m_calcRecord = record;
    // Peeking must be off, as ActiveRecord would prefer the peeked row to the record being
    // calculated.
    const int peek = std::exchange(m_peekRow, -1);
    try {
        CallEvent(m_onCalcFields);
    } catch (...) {
        m_peekRow = peek;
        m_calcRecord = previousRecord;
        RestoreState(previous);
        throw;
    }
    m_peekRow = peek;
    m_calcRecord = previousRecord;
    RestoreState(previous);
}

// Reads fields of any record by posing as a calculation on it. The event handler is not called, so
// calculated fields give what the record's buffer already holds.
QVariant TDataSet::RecordFieldValues(const TRecordRef &record, QStringView fieldNames)
{
    const TDataSetState previous = SetTempState(dsCalcFields);
    const TRecordRef previousRecord = std::exchange(m_calcRecord, record);
    const int peek = std::exchange(m_peekRow, -1);
    QVariant values;
    try {
        values = FieldValues(fieldNames);
    } catch (...) {
        m_peekRow = peek;
        m_calcRecord = previousRecord;
        RestoreState(previous);
        throw;
    }
    m_peekRow = peek;
    m_calcRecord = previousRecord;
    RestoreState(previous);
    return values;
}

void TDataSet::RecalcCurrent()
{
    if (!HasCalcFields())
        return;
    // Blanked before the check for a current row, so an empty view shows no calculated values of
    // the last record.
    m_calcBuffer = TRecordBuffer(m_slotCount);
    TRecordView *view = CursorView();
    if (!view || view->CurrentRow() < 0)
        return;
    TRecordRef record;
    record.Store = &view->Store();
    record.Row = view->CurrentRow();
    record.Buffer = &m_calcBuffer;
    CalculateFields(record);
}

QVariant TDataSet::FieldValueAt(const TField *field, int index)
{
    TRecordView *view = CursorView();
    if (!field || !view || index < 0 || index >= view->Count())
        return QVariant();
    // The record being edited exists in the edit buffer, so its unsaved values are shown instead
    // of those in the store.
    if ((m_state == dsEdit || m_state == dsInsert) && index == view->Position())
        return GetFieldValue(field);
    const int row = view->RowAt(index);
    if (!field->IsDataField() || field->m_column < 0) {
        // Calculated fields have no column and are worked out for this row in m_peekBuffer.
        // CalculateFields suspends the peek and restores it, so GetFieldValue below finds the
        // result there.
        const int previous = std::exchange(m_peekRow, row);
        m_peekBuffer = TRecordBuffer(m_slotCount);
        TRecordRef record;
        record.Store = &view->Store();
        record.Row = row;
        record.Buffer = &m_peekBuffer;
        try {
            CalculateFields(record);
        } catch (...) {
            m_peekRow = previous;
            throw;
        }
        const QVariant value = GetFieldValue(field);
        m_peekRow = previous;
        return value;
    }
    return view->Store().Value(field->m_column, row);
}

QString TDataSet::DisplayTextAt(const TField *field, int index)
{
    TRecordView *view = CursorView();
    if (!field || !view || index < 0 || index >= view->Count())
        return QString();
    if ((m_state == dsEdit || m_state == dsInsert) && index == view->Position())
        return field->DisplayText();
    const int row = view->RowAt(index);
    // DisplayText takes no row, so the peek redirects its reads to this one without moving the
    // cursor.
    const int previous = std::exchange(m_peekRow, row);
    QString text;
    try {
        m_peekBuffer = TRecordBuffer(m_slotCount);
        if (HasCalcFields()) {
            TRecordRef record;
            record.Store = &view->Store();
            record.Row = row;
            record.Buffer = &m_peekBuffer;
            CalculateFields(record);
        }
        text = field->DisplayText();
    } catch (...) {
        m_peekRow = previous;
        throw;
    }
    m_peekRow = previous;
    return text;
}

// --- navigation -------------------------------------------------------------

void TDataSet::DisableControls()
{
    // Calls nest, and only the outermost one clears the pending flags; an inner call must not lose
    // what was noted so far.
    if (m_disableCount++ == 0) {
        m_pendingChange = false;
        m_pendingState = false;
    }
}

void TDataSet::EnableControls()
{
    // Surplus calls are ignored. After two calls of DisableControls the first call here only
    // lowers the count to 1, and the second sends what is pending.
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (m_pendingState)
        NotifySources(TDataEvent::UpdateState, nullptr, 0);
    // However many changes were held back, the sources get a single DataSetChange, without the
    // field or info of the original events.
    if (m_pendingChange)
        NotifySources(TDataEvent::DataSetChange, nullptr, 0);
    m_pendingChange = m_pendingState = false;
}

void TDataSet::DataEvent(TDataEvent event, TField *field, int info)
{
    if (m_silent)
        return;
    if (ControlsDisabled()) {
        // Anything but a state change is noted as a general data change, so that sources refresh
        // completely later.
        if (event == TDataEvent::UpdateState)
            m_pendingState = true;
        else
            m_pendingChange = true;
        return;
    }
    NotifySources(event, field, info);
}

void TDataSet::NotifySources(TDataEvent event, TField *field, int info)
{
    if (m_dataSources.isEmpty())
        return;
    // A copy, since a source may attach or detach others while it handles the event; deleted ones
    // show up as null.
    const QList<QPointer<TDataSource>> sources = m_dataSources;
    for (const QPointer<TDataSource> &source : sources) {
        if (source)
            source->DataEvent(event, field, info);
    }
}

void TDataSet::AddDataSource(TDataSource *source)
{
    if (!m_dataSources.contains(source))
        m_dataSources.append(source);
}

void TDataSet::RemoveDataSource(TDataSource *source)
{
    m_dataSources.removeAll(source);
    // Also drops entries whose source has been deleted meanwhile.
    m_dataSources.removeAll(nullptr);
}

void TDataSet::CallHandler(const TMethod &event)
{
    event.Call<TDataSetNotifyEvent>(this);
}

// --- editing ----------------------------------------------------------------

void TDataSet::DestroyLookupCursor() {}
