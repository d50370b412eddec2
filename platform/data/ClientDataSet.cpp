/*
 * Holds a data set's records in a TRecordStore, presents them through a TRecordView that applies
 * index and filter, and logs edits in m_changes under the store's row number. Packets come in
 * through SetData, InternalOpen and FetchPacket; InternalPost and InternalDelete add to the log,
 * and ApplyUpdates sends it as a delta and removes what the server accepted. Because row numbers
 * are the log's keys, they must stay stable while changes are pending. Replacing the store
 * requires a new view, and code that alters the rows or their order outside an edit is followed by
 * Resync.
 */
#include "platform/data/ClientDataSet.h"

#include "platform/data/AppServer.h"
#include "platform/data/FilterExpression.h"
#include "platform/data/RecordStore.h"
#include "platform/data/RecordView.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace {

// Columns are compared by position, so the same columns in another order count as different.
bool SameColumns(const TFieldDefs &a, const TFieldDefs &b)
{
    if (a.Count() != b.Count())
        return false;
    for (int i = 0; i < a.Count(); ++i) {
        if (a[i].Name.compare(b[i].Name, Qt::CaseInsensitive) != 0 || a[i].DataType != b[i].DataType)
            return false;
    }
    return true;
}

} // namespace

TClientDataSet::TClientDataSet(TComponent *owner) : TDataSet(owner) {}

TClientDataSet::~TClientDataSet()
{
    // Closing has to happen here: once the base destructor runs, virtual calls no longer reach
    // this class's overrides.
    CloseSilently();
}

// --- the server -------------------------------------------------------------

QString TClientDataSet::DataRequest(const QString &request)
{
    if (!m_server)
        throw EDatabaseError(u"%1: No remote server to send the data request to"_s.arg(Name()));
    QString answer = m_server->DataRequest(m_providerName, request, m_packetRecords);
    // Kept only when the packet size is limited, since an unlimited answer leaves nothing to fetch
    // later.
    m_openAnswer = m_packetRecords > 0 ? answer : QString();
    return answer;
}

void TClientDataSet::ForgetAnswer()
{
    m_openAnswer.clear();
}

// --- the data ---------------------------------------------------------------

std::shared_ptr<TRecordStore> TClientDataSet::ReadPacket(const QString &packet, DataPacket::TRowChanges &changes) const
{
    QString error;
    auto store = DataPacket::ReadSnapshot(packet, changes, &error);
    if (!store)
        throw EDatabaseError(u"%1: %2"_s.arg(Name(), error));
    return store;
}

QString TClientDataSet::Data() const
{
    if (!Active() || !m_store)
        return {};
    return DataPacket::WriteSnapshot(*m_store, m_changes);
}

void TClientDataSet::SetData(const QString &data)
{
    // Identical text marks the packet as the start of the provider's open result, which lets
    // fetching continue. The comparison must come before ForgetAnswer clears the text.
    const bool continues = !m_openAnswer.isEmpty() && data == m_openAnswer;
    ForgetAnswer();
    if (data.isEmpty()) {
        Close();
        m_store.reset();
        m_changes.clear();
        m_moreRecords = false;
        return;
    }
    DataPacket::TRowChanges changes;
    // Parsed before Close, so a malformed packet throws while the old records and log are still in
    // place.
    auto store = ReadPacket(data, changes);
    Close();
    m_store = std::move(store);
    m_changes = std::move(changes);
    // A full packet suggests that more follows: with PacketRecords 50, 50 rows keep fetching open
    // and 49 end it.
    m_moreRecords = continues && m_store->RowCount() >= m_packetRecords;
    m_updateErrors.clear();
    Open();
}

void TClientDataSet::CreateDataSet()
{
    Close();
    ForgetAnswer();
    // With m_store set, InternalOpen skips the server and opens over these empty records.
    m_store = std::make_shared<TRecordStore>(FieldDefs());
    m_changes.clear();
    m_moreRecords = false;
    Open();
}

void TClientDataSet::EmptyDataSet()
{
    CheckActive();
    // A pending edit belongs to the store about to be replaced, so it is cancelled first.
    Cancel();
    ForgetAnswer();
    m_store = std::make_shared<TRecordStore>(m_store->FieldDefs());
    m_changes.clear();
    m_moreRecords = false;
    // The current view was built on the old store and must be replaced before the cursor is
    // synchronised.
    ResetView();
    Resync();
}

void TClientDataSet::InternalOpen()
{
    // Records kept from an earlier open are reused; the server is asked only when there are none.
    if (!m_store) {
        if (!m_server || m_providerName.isEmpty())
            throw EDatabaseError(u"%1: Missing data provider or data packet"_s.arg(Name()));
        const QString answer = DataRequest(QString());
        DataPacket::TRowChanges changes;
        m_store = ReadPacket(answer, changes);
        m_changes = std::move(changes);
        m_moreRecords = m_packetRecords > 0 && m_store->RowCount() >= m_packetRecords;
        // The answer is used up here; the same text passed to SetData later counts as an unrelated
        // packet.
        ForgetAnswer();
    }
    FieldDefs() = m_store->FieldDefs();
    ResetView();
    CreateFields();
}

void TClientDataSet::InternalClose()
{
    // The records stay for the next Open; SetData and EmptyDataSet drop them.
    m_view.reset();
}

TRecordView *TClientDataSet::CursorView() const
{
    return m_view.get();
}

void TClientDataSet::ResetView()
{
    auto view = std::make_unique<TRecordView>(m_store);
    // ApplyIndex works on m_view, so the new view has to be in place first. The old one is
    // released on return.
    std::swap(m_view, view);
    ApplyIndex();
    if (Filtered())
        m_view->SetFilter(ActiveFilter());
}

// --- editing ------------------------------------------------------------------

void TClientDataSet::InternalPost()
{
    // A newly appended row takes the old row count as its number: with 10 rows before, the insert
    // is logged under 10. If the count does not grow, nothing is logged.
    const int rowsBefore = m_store->RowCount();
    if (State() == dsInsert) {
        TDataSet::InternalPost();
        if (m_store->RowCount() > rowsBefore)
            m_changes.insert(rowsBefore, {DataPacket::TChangeKind::Insert, {}});
    } else {
        const int row = m_view->CurrentRow();
        // Original values are captured once, before the base class writes the record. A second
        // edit keeps the first originals, and an edited new record stays an Insert.
        const bool logged = m_changes.contains(row);
        if (!logged)
            m_changes.insert(row, {DataPacket::TChangeKind::Modify, m_store->RowValues(row)});
        try {
            TDataSet::InternalPost();
        } catch (...) {
            // Only an entry added by this call is taken back; an earlier one still describes a
            // real change.
            if (!logged)
                m_changes.remove(row);
            throw;
        }
    }
    // The record moves to its place in the index; the cursor stays on it.
    if (!m_view->SortKeys().isEmpty())
        m_view->Rebuild();
}

void TClientDataSet::InternalDelete()
{
    // The log is updated before the base class deletes, while the cursor still stands on the row
    // and its values can be read.
    const int row = m_view->CurrentRow();
    const auto change = m_changes.find(row);
    if (change == m_changes.end())
        m_changes.insert(row, {DataPacket::TChangeKind::Delete, m_store->RowValues(row)});
    else if (change->Kind == DataPacket::TChangeKind::Insert)
        m_changes.erase(change); // never reached the server
    else
        change->Kind = DataPacket::TChangeKind::Delete; // keeps the original values
    TDataSet::InternalDelete();
}

int TClientDataSet::ChangeCount() const
{
    return m_store ? int(DataPacket::DeltaOf(*m_store, m_changes).Rows.size()) : 0;
}

int TClientDataSet::ApplyUpdates(int maxErrors)
{
    CheckActive();
    CheckBrowseMode();
    m_updateErrors.clear();
    const DataPacket::TDelta delta = DataPacket::DeltaOf(*m_store, m_changes);
    // The log can hold entries although the delta is empty, for example an edit that was changed
    // back by hand; they are dropped.
    if (delta.Rows.isEmpty()) {
        m_changes.clear();
        return 0;
    }
    if (!m_server)
        throw EDatabaseError(u"%1: No remote server to apply the updates to"_s.arg(Name()));
    int errorCount = 0;
    const QString answer = m_server->ApplyUpdates(m_providerName, DataPacket::WriteDelta(delta), maxErrors, errorCount);
    DataPacket::TDelta failed;
    if (!answer.trimmed().isEmpty()) {
        QString error;
        auto read = DataPacket::ReadDelta(answer, &error);
        if (!read)
            throw EDatabaseError(u"%1: The server's answer to the updates is not valid: %2"_s.arg(Name(), error));
        failed = std::move(*read);
    }
    for (const DataPacket::TDeltaRow &row : std::as_const(failed.Rows))
        m_updateErrors.append(row.Error);
    // With maxErrors 2, three errors leave the whole log in place, while two go on to the sorting
    // below.
    if (maxErrors >= 0 && errorCount > maxErrors)
        return errorCount; // the server applied nothing
    // Delta ids start at 1 and log keys at 0, so id 5 means row 4. Ids that match no logged change
    // are left out, which makes the count test below keep the log.
    QSet<int> failedRows;
    for (const DataPacket::TDeltaRow &row : std::as_const(failed.Rows)) {
        if (m_changes.contains(int(row.Id - 1)))
            failedRows.insert(int(row.Id - 1));
    }
    // Errors the answer does not name: no change may be taken as made.
    if (failedRows.size() < errorCount)
        return errorCount;
    for (auto it = m_changes.begin(); it != m_changes.end();) {
        if (failedRows.contains(it.key()))
            ++it;
        else
            it = m_changes.erase(it);
    }
    return errorCount;
}

void TClientDataSet::MergeChangeLog()
{
    m_changes.clear();
}

void TClientDataSet::CancelUpdates()
{
    CheckActive();
    Cancel();
    for (auto it = m_changes.cbegin(); it != m_changes.cend(); ++it) {
        const int row = it.key();
        if (it->Kind == DataPacket::TChangeKind::Insert) {
            // The remaining log keys are used after this call, so the loop relies on deletion
            // leaving other row numbers unchanged.
            m_store->DeleteRow(row);
            continue;
        }
        for (int column = 0; column < m_store->ColumnCount(); ++column)
            m_store->SetValue(column, row, it->Original.value(column));
        // Runs for modified and deleted rows alike, after their original values are back.
        m_store->RestoreRow(row);
    }
    m_changes.clear();
    m_updateErrors.clear();
    // The store was changed underneath the view, so order and filter are worked out again before
    // the cursor is synchronised.
    m_view->Rebuild();
    Resync();
}

// --- fetching -----------------------------------------------------------------

int TClientDataSet::FetchPacket(int count)
{
    if (!m_moreRecords || !m_server || !m_store)
        return 0;
    int records = 0;
    const QString packet = m_server->GetRecords(m_providerName, count, records);
    QString error;
    const auto rows = DataPacket::Read(packet, &error);
    if (!rows)
        throw EDatabaseError(u"%1: %2"_s.arg(Name(), error));
    // Checked before the first append, so a packet with other columns adds no rows at all.
    if (!SameColumns(rows->FieldDefs(), m_store->FieldDefs()))
        throw EDatabaseError(u"%1: The server's packet does not have the columns of the data set"_s.arg(Name()));
    m_store->Reserve(m_store->RowCount() + rows->RowCount());
    for (int row = 0; row < rows->RowCount(); ++row)
        m_store->AppendRowFrom(*rows, row);
    // A request for all rows passes a negative count and so ends fetching; otherwise a packet
    // shorter than count does. Appended rows get no log entry and count as unchanged.
    m_moreRecords = count > 0 && rows->RowCount() >= count;
    return rows->RowCount();
}

int TClientDataSet::GetNextPacket()
{
    CheckActive();
    const int fetched = FetchPacket(m_packetRecords > 0 ? m_packetRecords : -1);
    if (fetched > 0)
        Resync();
    return fetched;
}

void TClientDataSet::FetchAll()
{
    CheckActive();
    if (FetchPacket(-1) > 0)
        Resync();
}

bool TClientDataSet::FetchMoreRecords(bool all)
{
    if (!m_fetchOnDemand)
        return false;
    // Unlike GetNextPacket, this does not call Resync; it only reports whether rows arrived.
    return FetchPacket(all || m_packetRecords <= 0 ? -1 : m_packetRecords) > 0;
}

// --- order ----------------------------------------------------------------------

void TClientDataSet::ApplyIndex()
{
    if (!m_view)
        return;
    const TFieldDefs &defs = m_store->FieldDefs();
    const TIndexDef *index = nullptr;
    // A field list takes precedence over an index name. It leaves index null, so its keys are
    // ascending and case-sensitive.
    QString fields = m_indexFieldNames;
    if (fields.isEmpty() && !m_indexName.isEmpty()) {
        index = m_indexDefs.Find(m_indexName);
        if (!index)
            throw EDatabaseError(u"%1: Index '%2' not found"_s.arg(Name(), m_indexName));
        fields = index->Fields;
    }
    QList<TSortKey> keys;
    for (const QStringView item : QStringView(fields).split(u';', Qt::SkipEmptyParts)) {
        const QStringView name = item.trimmed();
        TSortKey key;
        key.Column = defs.IndexOf(name);
        if (key.Column < 0)
            throw EDatabaseError(u"%1: Field '%2' not found"_s.arg(Name(), name));
        key.Descending = index && index->IsDescending(name);
        key.CaseInsensitive = index && index->IsCaseInsensitive(name);
        keys.append(key);
    }
    // Reached only when all fields were found, so an unknown name throws before the view's order
    // changes.
    m_view->SetSort(keys);
}

void TClientDataSet::SetIndexName(const QString &name)
{
    ChangeIndex(name, {});
}

void TClientDataSet::SetIndexFieldNames(const QString &fieldNames)
{
    ChangeIndex({}, fieldNames);
}

void TClientDataSet::ChangeIndex(const QString &name, const QString &fieldNames)
{
    if (Active())
        CheckBrowseMode();
    const QString previousName = std::exchange(m_indexName, name);
    const QString previousFields = std::exchange(m_indexFieldNames, fieldNames);
    // While closed, the names are only stored; an unknown index or field shows at the next open,
    // when ResetView applies them.
    if (!Active())
        return;
    try {
        ApplyIndex();
    } catch (...) {
        // Puts both names back and sorts by them again, so the properties and the view agree when
        // the error passes on.
        m_indexName = previousName;
        m_indexFieldNames = previousFields;
        ApplyIndex();
        throw;
    }
    Resync();
}

// --- locating -------------------------------------------------------------------

void TClientDataSet::PrepareLocate()
{
    CheckBrowseMode();
    // Without this, a search could miss a matching record that is still on the server.
    if (m_fetchOnDemand && m_moreRecords)
        FetchAll();
}

bool TClientDataSet::Locate(const QString &keyFields, const QVariant &keyValues, TLocateOptions options)
{
    PrepareLocate();
    return TDataSet::Locate(keyFields, keyValues, options);
}

QVariant TClientDataSet::Lookup(const QString &keyFields, const QVariant &keyValues, const QString &resultFields)
{
    PrepareLocate();
    return TDataSet::Lookup(keyFields, keyValues, resultFields);
}

QVariant TClientDataSet::RecordValuesAt(int position, QStringView fieldNames)
{
    TRecordRef record;
    record.Store = m_store.get();
    // The position counts in view order; RowAt turns it into the store's row number.
    record.Row = m_view->RowAt(position);
    record.Buffer = &TempBuffer();
    CalculateFields(record);
    return RecordFieldValues(record, fieldNames);
}
