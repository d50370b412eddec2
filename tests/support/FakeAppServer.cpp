/*
 * Plays an application server in memory: tables handed in as data packets are read out packet by
 * packet and changed by deltas. DataRequest opens a provider's result at the first row and
 * GetRecords continues from there, both through Packet, which moves the provider's row position.
 * ApplyUpdates works on a copy of the table and swaps it in when few enough changes failed.
 * Requests, counts and deltas are logged for the caller to inspect, and the Unreachable,
 * NextAnswer and OmitFailedRows settings bend the answers. An unknown provider or an unreadable
 * delta raises EAppServerError.
 */
#include "tests/support/FakeAppServer.h"

#include "platform/data/DataPacket.h"
#include "platform/data/DataTypes.h"
#include "platform/data/RecordStore.h"

using namespace Qt::StringLiterals;

struct TFakeAppServer::TProvider
{
    std::shared_ptr<TRecordStore> Store;
    QList<int> KeyColumns;
    // Index into Store with deleted rows counted, so it can run ahead of the number of records
    // sent.
    int NextRow = 0; // of the open result
};

namespace {

// Null equals only null; CompareValues is reached with two non-null values.
bool SameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = DataTypes::IsNullValue(a);
    const bool bNull = DataTypes::IsNullValue(b);
    if (aNull || bNull)
        return aNull == bNull;
    return DataTypes::CompareValues(a, b) == 0;
}

// The round trip through the packet format gives a store that shares no rows with the source, so
// edits to it can be thrown away.
std::shared_ptr<TRecordStore> Copy(const TRecordStore &store)
{
    return DataPacket::Read(DataPacket::Write(store));
}

// The live row whose values equal the given ones in the columns listed.
int FindRow(const TRecordStore &store, const QVariantList &values, const QList<int> &columns)
{
    for (int row = 0; row < store.RowCount(); ++row) {
        if (store.IsDeleted(row))
            continue;
        bool match = true;
        for (const int column : columns)
            match = match && SameValue(store.Value(column, row), values.value(column));
        if (match)
            return row;
    }
    return -1;
}

QList<int> AllColumns(const TRecordStore &store)
{
    QList<int> columns;
    for (int column = 0; column < store.ColumnCount(); ++column)
        columns.append(column);
    return columns;
}

} // namespace

TFakeAppServer::TFakeAppServer() = default;
TFakeAppServer::~TFakeAppServer() = default;

// The new entry replaces one of the same name and starts with its row position at 0. A packet that
// can't be read ends the process through qFatal.
void TFakeAppServer::SetTable(const QString &provider, const QString &dataPacket, const QString &keyFields)
{
    QString error;
    auto store = DataPacket::Read(dataPacket, &error);
    if (!store)
        qFatal("TFakeAppServer: %s", qPrintable(error));
    auto entry = std::make_shared<TProvider>();
    entry->Store = std::move(store);
    for (const QString &name : keyFields.split(u';', Qt::SkipEmptyParts))
        entry->KeyColumns.append(entry->Store->FieldDefs().IndexOf(name.trimmed()));
    m_providers.insert(provider, entry);
}

QString TFakeAppServer::Table(const QString &provider) const
{
    return DataPacket::Write(Store(provider));
}

// The reference lasts until SetTable or ApplyUpdates puts another store in place; fetch it again
// after those calls.
const TRecordStore &TFakeAppServer::Store(const QString &provider) const
{
    return *Provider(provider).Store;
}

TFakeAppServer::TProvider &TFakeAppServer::Provider(const QString &provider)
{
    const auto it = m_providers.constFind(provider);
    if (it == m_providers.cend())
        throw EAppServerError(u"Provider '%1' not found"_s.arg(provider));
    return **it;
}

const TFakeAppServer::TProvider &TFakeAppServer::Provider(const QString &provider) const
{
    return const_cast<TFakeAppServer *>(this)->Provider(provider);
}

// Callers run this before they log or store something, so a call that fails here leaves no trace.
void TFakeAppServer::CheckReachable() const
{
    if (Unreachable)
        throw EServerUnreachable(u"The application server does not answer"_s);
}

void TFakeAppServer::SetConnectionString(const QString &connectionString)
{
    CheckReachable();
    ConnectionString = connectionString;
}

void TFakeAppServer::SetProviderMetaData(const QString &metaData)
{
    CheckReachable();
    ProviderMetaData = metaData;
}

QList<QStringList> TFakeAppServer::GetFieldTable()
{
    CheckReachable();
    QStringList names;
    if (!m_providers.isEmpty()) {
        for (const TFieldDef &def : m_providers.cbegin().value()->Store->FieldDefs())
            names.append(def.Name);
    }
    return {names, names};
}

QString TFakeAppServer::Packet(TProvider &provider, int count, int &recordsOut)
{
    recordsOut = 0;
    // A prepared answer is used up by one call, reports 0 records and leaves the row position
    // where it was.
    if (!NextAnswer.isNull())
        return std::exchange(NextAnswer, QString());
    const TRecordStore &table = *provider.Store;
    TRecordStore packet(table.FieldDefs());
    // A negative count means all remaining rows. With five rows, row 1 deleted and a count of 2,
    // the first packet takes rows 0 and 2 and stops at position 3; the next takes rows 3 and 4,
    // and the one after is empty.
    for (; provider.NextRow < table.RowCount() && (count < 0 || recordsOut < count); ++provider.NextRow) {
        if (table.IsDeleted(provider.NextRow))
            continue;
        packet.AppendRowFrom(table, provider.NextRow);
        ++recordsOut;
    }
    return DataPacket::Write(packet);
}

QString TFakeAppServer::DataRequest(const QString &provider, const QString &request, int packetRecords)
{
    CheckReachable();
    Requests.append(request);
    TProvider &entry = Provider(provider);
    entry.NextRow = 0;
    int records = 0;
    // Zero means all rows here, while in GetRecords a count of 0 fetches none.
    return Packet(entry, packetRecords > 0 ? packetRecords : -1, records);
}

QString TFakeAppServer::GetRecords(const QString &provider, int count, int &recordsOut)
{
    CheckReachable();
    GetRecordsCounts.append(count);
    return Packet(Provider(provider), count, recordsOut);
}

QString TFakeAppServer::ApplyUpdates(const QString &provider, const QString &delta, int maxErrors, int &errorCount)
{
    CheckReachable();
    Deltas.append(delta);
    TProvider &entry = Provider(provider);
    QString error;
    const auto changes = DataPacket::ReadDelta(delta, &error);
    if (!changes)
        throw EAppServerError(error);
    // One transaction: the changes go to a copy that replaces the table
    // only when few enough of them failed.
    const auto work = Copy(*entry.Store);
    // Updates and deletes must match the original values in all columns, so a row changed since it
    // was read is not found and the change is refused. Inserts compare the key columns alone.
    const QList<int> all = AllColumns(*work);
    DataPacket::TDelta failed;
    failed.Fields = changes->Fields;
    // Changes are applied in order to the same copy, so a later one sees the effect of those
    // before it: an insert can reuse a key that an earlier row of the delta deleted.
    for (const DataPacket::TDeltaRow &change : changes->Rows) {
        QString reason;
        if (change.Kind == DataPacket::TChangeKind::Insert) {
            if (FindRow(*work, change.Values, entry.KeyColumns) >= 0) {
                reason = u"The key exists already"_s;
            } else {
                const int row = work->AppendRow();
                for (int column = 0; column < work->ColumnCount(); ++column)
                    work->SetValue(column, row, change.Values.value(column));
            }
        } else {
            const int row = FindRow(*work, change.Original, all);
            if (row < 0) {
                reason = u"The record was changed or deleted by another user"_s;
            } else if (change.Kind == DataPacket::TChangeKind::Delete) {
                work->DeleteRow(row);
            } else {
                for (int column = 0; column < work->ColumnCount(); ++column) {
                    // Columns the delta leaves unchanged keep their value in the table.
                    if (change.IsChanged(column))
                        work->SetValue(column, row, change.Values.value(column));
                }
            }
        }
        if (!reason.isEmpty()) {
            DataPacket::TDeltaRow row = change;
            row.Error = reason;
            failed.Rows.append(row);
        }
    }
    errorCount = int(failed.Rows.size());
    // With three changes of which one fails, maxErrors 0 leaves the table as it was, while 1 or a
    // negative value keeps the two good ones.
    if (maxErrors < 0 || errorCount <= maxErrors)
        entry.Store = work;
    // The failed rows go back with their reasons; errorCount is set even when OmitFailedRows holds
    // them back.
    return failed.Rows.isEmpty() || OmitFailedRows ? QString() : DataPacket::WriteDelta(failed);
}
