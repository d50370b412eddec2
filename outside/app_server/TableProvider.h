#pragma once

#include "outside/app_server/ProviderMetaData.h"
#include "platform/data/FieldDefs.h"

#include <QString>

#include <memory>

class QSqlQuery;
class THostDatabase;

/// Serves one table of a company database to a client data set: data
/// requests with a filter packet, the rest of their result in packets, and
/// optimistic updates. Failures raise EAppServerError with a message for
/// the user.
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
    QString Fetch(int count, int &recordsOut);

    THostDatabase &m_db;
    TTableInfo m_table;
    TFieldDefs m_fields;
    QStringList m_columns;
    std::unique_ptr<QSqlQuery> m_cursor; ///< the open result's rows not yet sent
    bool m_requested = false;            ///< a data request was answered: GetRecords past its end gives no rows
};
