#pragma once

#include "outside/app_server/ProviderMetaData.h"
#include "platform/data/FieldDefs.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QSqlQuery;
class THostDatabase;
class TRecordStore;

/// Serves one table of a company database to a client data set: data
/// requests with a filter packet, the rest of their result in packets, and
/// optimistic updates. Failures raise EAppServerError with a message for
/// the user.
///
/// While a client reads a packet, the next one of the same size is read
/// ahead (from the event loop, once the answer is sent), so that server and
/// client work at the same time.
class TTableProvider
{
public:
    TTableProvider(THostDatabase &db, TTableInfo table, TFieldDefs fields);
    ~TTableProvider();
    TTableProvider(const TTableProvider &) = delete;
    TTableProvider &operator=(const TTableProvider &) = delete;

    const TTableInfo &Table() const { return m_table; }
    const TFieldDefs &Fields() const { return m_fields; }

    /// Runs the filter packet's request and answers its first packetRecords
    /// rows (all when packetRecords is 0 or below); the rest stays open for
    /// GetRecords until the next request.
    QString DataRequest(const QString &request, int packetRecords);
    /// The next rows of the open result, at most count (all when count is
    /// below 0); recordsOut is the number of rows in the packet.
    QString GetRecords(int count, int &recordsOut);
    /// Applies a delta packet in one transaction; see IAppServer::ApplyUpdates.
    QString ApplyUpdates(const QString &delta, int maxErrors, int &errorCount);

private:
    /// Rows read ahead, with their packet; or the error reading them gave.
    struct TReadAhead
    {
        std::unique_ptr<TRecordStore> Rows;
        QString Packet;
        QString Error;
    };

    QString Fetch(int count, int &recordsOut);
    /// The next count rows (all with count below 0), the rows read ahead first.
    std::unique_ptr<TRecordStore> TakeRows(int count);
    /// Appends up to count rows (all below 0) from the cursor.
    void ReadRows(TRecordStore &store, int count);
    /// Refuses a packet too large for one D-Bus message.
    void CheckMessageSize(const QString &packet, int records);
    void ScheduleReadAhead(int count);
    void ReadAhead(int count);
    void Reset();

    THostDatabase &m_db;
    TTableInfo m_table;
    TFieldDefs m_fields;
    QStringList m_columns;
    std::unique_ptr<QSqlQuery> m_cursor; ///< the open result's rows not yet sent
    bool m_requested = false;            ///< a data request was answered: GetRecords past its end gives no rows
    std::optional<TReadAhead> m_ahead;
    int m_aheadCount = 0;   ///< the packet size m_ahead was read for
    quint64 m_result = 0;   ///< advances with each new result, so that a late read-ahead is dropped
    QObject m_timerContext; ///< read-aheads still scheduled end with the provider
};
