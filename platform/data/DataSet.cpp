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
    m_state = dsInactive;
    const QList<TField *> fields = m_fields;
    m_fields.clear();
    for (TField *field : fields) {
        field->m_dataSet = nullptr;
        field->m_column = -1;
        field->m_slot = -1;
        if (field->m_defaultField)
            delete field;
    }
    const QList<QPointer<TDataSource>> sources = m_dataSources;
    m_dataSources.clear();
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
    m_state = dsOpening;
    try {
        InternalOpen();
        if (TRecordView *view = CursorView()) {
            if (m_filtered)
                view->SetFilter(ActiveFilter());
            view->SetPosition(0);
        }
    } catch (...) {
        try {
            CloseCursor();
        } catch (...) {
        }
        m_state = dsInactive;
        throw;
    }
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
    SetState(dsInactive);
    CloseCursor();
    m_bof = m_eof = true;
    DataEvent(TDataEvent::DataSetChange);
    if (!m_silent)
        CallEvent(m_afterClose);
}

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
    bool hasDataFields = false;
    for (TField *f : std::as_const(m_fields))
        hasDataFields = hasDataFields || f->IsDataField();
    if (!hasDataFields) {
        for (int i = 0; i < m_fieldDefs.Count(); ++i) {
            const TFieldDef &def = m_fieldDefs[i];
            QString name = def.Name;
            for (int n = 1; FindField(name); ++n)
                name = def.Name + u'_' + QString::number(n);
            auto *field = new TField(this, def.DataType);
            field->m_defaultField = true;
            field->m_fieldName = name;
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
    m_slotCount = int(m_fields.size());
    for (int i = 0; i < m_fields.size(); ++i) {
        TField *field = m_fields.at(i);
        field->m_slot = i;
        if (!field->IsDataField()) {
            field->m_column = -1;
            ++m_calcFieldCount;
            continue;
        }
        if (field->m_defaultField)
            continue;
        const int column = m_fieldDefs.IndexOf(field->FieldName());
        if (column < 0)
            throw EDatabaseError(u"%1: Field '%2' not found"_s.arg(Name(), field->FieldName()));
        const TFieldType columnType = m_fieldDefs[column].DataType;
        if (TColumnData::StorageOf(columnType) != TColumnData::StorageOf(field->DataType()))
            throw EDatabaseError(u"Type mismatch for field '%1', expecting: %2 actual: %3"_s.arg(
                field->FieldName(), DataTypes::FieldTypeName(field->DataType()),
                DataTypes::FieldTypeName(columnType)));
        field->m_column = column;
    }
    m_calcBuffer = TRecordBuffer(m_slotCount);
    DataEvent(TDataEvent::LayoutChange);
}

void TDataSet::DestroyFields()
{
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

void TDataSet::MoveField(TField *field, int index)
{
    const qsizetype from = m_fields.indexOf(field);
    if (from < 0)
        return;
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
    TRecordView *view = CursorView();
    if (m_peekRow >= 0 && view) {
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
        if (view) {
            record.Store = &view->Store();
            record.Row = m_state == dsBrowse || m_state == dsBlockRead || m_editRow < 0 ? view->CurrentRow()
                                                                                        : m_editRow;
            record.Buffer = &m_calcBuffer;
        }
        break;
    case dsEdit:
    case dsInsert:
    case dsNewValue:
        record.Buffer = &m_editBuffer;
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

    const QVariant converted = DataTypes::ConvertValue(value, field->DataType());
    field->CheckRange(converted);
    QVariant &slot = (*buffer)[field->m_slot];
    const QVariant old = slot;
    slot = converted;
    if (!editing)
        return;
    try {
        field->m_onValidate.Call<TFieldNotifyEvent>(field);
    } catch (...) {
        (*buffer)[field->m_slot] = old;
        throw;
    }
    m_modified = true;
    field->m_onChange.Call<TFieldNotifyEvent>(field);
    if (HasCalcFields()) {
        TRecordRef record;
        record.Buffer = &m_editBuffer;
        record.BufferHoldsData = true;
        CalculateFields(record);
    }
    DataEvent(TDataEvent::FieldChange, field);
}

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

void TDataSet::SetFilterRecord(const TRecordStore *store, int row, TRecordBuffer *buffer)
{
    m_filterRecord.Store = store;
    m_filterRecord.Row = row;
    m_filterRecord.Buffer = buffer;
    m_filterRecord.BufferHoldsData = false;
}

TRecordBuffer &TDataSet::TempBuffer()
{
    if (m_tempBuffer.size() != m_slotCount)
        m_tempBuffer = TRecordBuffer(m_slotCount);
    return m_tempBuffer;
}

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
    for (TField *field : std::as_const(m_fields)) {
        if (!field->IsDataField() && field->m_slot >= 0)
            (*record.Buffer)[field->m_slot] = QVariant();
    }
    if (m_onCalcFields.IsEmpty())
        return;
    const TDataSetState previous = SetTempState(dsCalcFields);
    const TRecordRef previousRecord = m_calcRecord;
    m_calcRecord = record;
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
    if ((m_state == dsEdit || m_state == dsInsert) && index == view->Position())
        return GetFieldValue(field);
    const int row = view->RowAt(index);
    if (!field->IsDataField() || field->m_column < 0) {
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

bool TDataSet::IsEmpty() const
{
    return RecordCount() == 0 && m_state != dsInsert;
}

int TDataSet::RecordCount() const
{
    const TRecordView *view = Active() ? CursorView() : nullptr;
    return view ? view->Count() : 0;
}

int TDataSet::RecNo() const
{
    const TRecordView *view = Active() ? CursorView() : nullptr;
    if (!view || view->CurrentRow() < 0)
        return 0;
    return view->Position() + 1;
}

void TDataSet::AfterCursorMoved(bool fireDataEvent)
{
    RecalcCurrent();
    if (fireDataEvent)
        DataEvent(TDataEvent::DataSetScroll);
}

void TDataSet::First()
{
    CheckBrowseMode();
    DoBeforeScroll();
    CursorView()->SetPosition(0);
    m_bof = true;
    m_eof = RecordCount() == 0;
    AfterCursorMoved(true);
    DoAfterScroll();
}

void TDataSet::Last()
{
    CheckBrowseMode();
    DoBeforeScroll();
    TRecordView *view = CursorView();
    view->SetPosition(view->Count() - 1);
    m_eof = true;
    m_bof = view->Count() == 0;
    AfterCursorMoved(true);
    DoAfterScroll();
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    TRecordView *view = CursorView();
    const int count = view->Count();
    if (count == 0) {
        m_bof = m_eof = true;
        return 0;
    }
    DoBeforeScroll();
    m_bof = m_eof = false;
    const int from = std::clamp(view->Position(), 0, count - 1);
    qint64 target = qint64(from) + distance;
    if (target >= count) {
        target = count - 1;
        m_eof = true;
    } else if (target < 0) {
        target = 0;
        m_bof = true;
    }
    view->SetPosition(int(target));
    const int moved = int(target) - from;
    AfterCursorMoved(false);
    DataEvent(TDataEvent::DataSetScroll, nullptr, moved);
    DoAfterScroll();
    return moved;
}

void TDataSet::SetRecNo(int recNo)
{
    CheckBrowseMode();
    TRecordView *view = CursorView();
    if (view->Count() == 0)
        return;
    const int target = std::clamp(recNo, 1, view->Count()) - 1;
    if (target == view->Position())
        return;
    DoBeforeScroll();
    view->SetPosition(target);
    m_bof = m_eof = false;
    AfterCursorMoved(true);
    DoAfterScroll();
}

void TDataSet::CursorPosChanged()
{
    TRecordView *view = CursorView();
    if (!view)
        return;
    const int count = view->Count();
    if (count == 0) {
        m_bof = m_eof = true;
        return;
    }
    if (view->Position() < 0)
        view->SetPosition(0);
    else if (view->Position() >= count)
        view->SetPosition(count - 1);
}

void TDataSet::Resync()
{
    CheckActive();
    CursorPosChanged();
    if (RecordCount() > 0)
        m_bof = m_eof = false;
    RecalcCurrent();
    DataEvent(TDataEvent::DataSetChange);
}

// --- bookmarks ------------------------------------------------------------

TBookmark TDataSet::GetBookmark() const
{
    const TRecordView *view = Active() ? CursorView() : nullptr;
    return TBookmark{view ? view->CurrentRow() : -1};
}

bool TDataSet::BookmarkValid(const TBookmark &bookmark) const
{
    const TRecordView *view = Active() ? CursorView() : nullptr;
    return view && !bookmark.IsNull() && view->PositionOfRow(bookmark.Row) >= 0;
}

void TDataSet::GotoBookmark(const TBookmark &bookmark)
{
    CheckBrowseMode();
    TRecordView *view = CursorView();
    const int position = view->PositionOfRow(bookmark.Row);
    if (position < 0)
        throw EDatabaseError(u"%1: Record not found"_s.arg(Name()));
    DoBeforeScroll();
    view->SetPosition(position);
    m_bof = m_eof = false;
    AfterCursorMoved(true);
    DoAfterScroll();
}

// --- locating -------------------------------------------------------------

bool TDataSet::RecordMatches(const QList<TField *> &fields, const QVariantList &values, int position,
                             TLocateOptions options)
{
    for (int i = 0; i < fields.size(); ++i) {
        TField *field = fields.at(i);
        const QVariant key = values.value(i);
        const QVariant value = FieldValueAt(field, position);
        const bool keyNull = !key.isValid() || key.isNull();
        if (keyNull || !value.isValid()) {
            if (keyNull != !value.isValid())
                return false;
            continue;
        }
        if (DataTypes::IsTextType(field->DataType())) {
            const QString text = value.toString();
            const QString keyText = DataTypes::ValueToText(key);
            const Qt::CaseSensitivity cs = options.testFlag(loCaseInsensitive) ? Qt::CaseInsensitive
                                                                               : Qt::CaseSensitive;
            const bool match = options.testFlag(loPartialKey) ? text.startsWith(keyText, cs)
                                                              : text.compare(keyText, cs) == 0;
            if (!match)
                return false;
            continue;
        }
        QVariant typedKey;
        try {
            typedKey = DataTypes::ConvertValue(key, field->DataType());
        } catch (const EConvertError &) {
            return false;
        }
        if (!typedKey.isValid() || DataTypes::CompareValues(value, typedKey) != 0)
            return false;
    }
    return true;
}

int TDataSet::FindRecord(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    CheckBrowseMode();
    const QList<TField *> fields = GetFieldList(keyFields);
    if (fields.isEmpty())
        return -1;
    QVariantList values;
    if (fields.size() == 1)
        values.append(keyValues);
    else
        values = keyValues.toList();
    TRecordView *view = CursorView();
    for (int i = 0; i < view->Count(); ++i) {
        if (RecordMatches(fields, values, i, options))
            return i;
    }
    return -1;
}

bool TDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    const int position = FindRecord(keyFields, keyValues, options);
    if (position < 0)
        return false;
    DoBeforeScroll();
    CursorView()->SetPosition(position);
    m_bof = m_eof = false;
    AfterCursorMoved(true);
    DoAfterScroll();
    return true;
}

QVariant TDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    const int position = FindRecord(keyFields, keyValues, TLocateOptions());
    if (position < 0)
        return QVariant();
    const QList<TField *> fields = GetFieldList(resultFields);
    if (fields.size() == 1)
        return DataTypes::StandardValue(FieldValueAt(fields.front(), position));
    QVariantList values;
    for (TField *field : fields)
        values.append(DataTypes::StandardValue(FieldValueAt(field, position)));
    return values;
}

// --- filtering ------------------------------------------------------------

std::shared_ptr<const TFilterExpression> TDataSet::ActiveFilter() const
{
    const TRecordView *view = CursorView();
    if (!m_filtered || m_filter.trimmed().isEmpty() || !view)
        return nullptr;
    return std::make_shared<TFilterExpression>(m_filter, view->Store().FieldDefs(), m_filterOptions);
}

void TDataSet::ApplyFilter()
{
    TRecordView *view = Active() ? CursorView() : nullptr;
    if (!view)
        return;
    CheckBrowseMode();
    view->SetFilter(ActiveFilter());
    view->SetPosition(0);
    m_bof = true;
    m_eof = view->Count() == 0;
    RecalcCurrent();
    DataEvent(TDataEvent::DataSetChange);
}

void TDataSet::SetFilter(const QString &filter)
{
    if (filter == m_filter)
        return;
    const QString previous = m_filter;
    m_filter = filter;
    if (m_filtered) {
        try {
            ApplyFilter();
        } catch (...) {
            m_filter = previous;
            throw;
        }
    }
}

void TDataSet::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    m_filtered = filtered;
    try {
        ApplyFilter();
    } catch (...) {
        m_filtered = !filtered;
        throw;
    }
}

void TDataSet::SetFilterOptions(TFilterOptions options)
{
    if (options == m_filterOptions)
        return;
    m_filterOptions = options;
    if (m_filtered)
        ApplyFilter();
}

// --- data-aware controls ----------------------------------------------------

void TDataSet::DisableControls()
{
    if (m_disableCount++ == 0) {
        m_pendingChange = false;
        m_pendingState = false;
    }
}

void TDataSet::EnableControls()
{
    if (m_disableCount == 0 || --m_disableCount > 0)
        return;
    if (m_pendingState)
        NotifySources(TDataEvent::UpdateState, nullptr, 0);
    if (m_pendingChange)
        NotifySources(TDataEvent::DataSetChange, nullptr, 0);
    m_pendingChange = m_pendingState = false;
}

void TDataSet::DataEvent(TDataEvent event, TField *field, int info)
{
    if (m_silent)
        return;
    if (ControlsDisabled()) {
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
    m_dataSources.removeAll(nullptr);
}

void TDataSet::CallEvent(const TMethod &event)
{
    event.Call<TDataSetNotifyEvent>(this);
}

void TDataSet::DoBeforeScroll()
{
    CallEvent(m_beforeScroll);
}

void TDataSet::DoAfterScroll()
{
    CallEvent(m_afterScroll);
}

// --- editing ----------------------------------------------------------------

bool TDataSet::CanModify() const
{
    return Active() && CursorView() != nullptr;
}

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
    if (IsEmpty()) {
        Append();
        return;
    }
    if (!CanModify())
        throw EDatabaseError(u"%1: Cannot modify a read-only dataset"_s.arg(Name()));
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
    for (TField *field : std::as_const(m_fields)) {
        if (field->IsDataField() && field->Required() && !field->ReadOnly() && field->IsNull())
            throw EDatabaseError(u"Field '%1' must have a value"_s.arg(field->DisplayLabel()));
    }
    InternalPost();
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
    if (view->Position() >= count)
        view->SetPosition(count - 1);
    m_bof = count == 0;
    m_eof = count == 0;
    RecalcCurrent();
    DataEvent(TDataEvent::DataSetChange);
    CallEvent(m_afterDelete);
    DoAfterScroll();
}

void TDataSet::DestroyLookupCursor() {}
