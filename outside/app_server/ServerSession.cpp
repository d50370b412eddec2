/*
 * Holds what one client has set and turns it into a working table provider on demand. The setters
 * only store text and drop whatever was built from the old text; the first data call then opens
 * the database, reads the table's columns and builds the provider, and later calls reuse both. A
 * client therefore has to set both texts before its first data call, in either order.
 */
#include "outside/app_server/ServerSession.h"

#include "outside/app_server/ProviderMetaData.h"
#include "outside/app_server/TableFields.h"
#include "outside/app_server/TableProvider.h"
#include "outside/host_app/HostDatabase.h"
#include "platform/data/AppServer.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

const QString TServerSession::ProviderName = u"dspProxy"_s;

TServerSession::TServerSession(const QString &client) : m_client(client) {}

// Defaulted here and not in the header because the unique_ptr members need the complete types to
// delete them. The provider is declared after the database and so is destroyed first.
TServerSession::~TServerSession() = default;

QString TServerSession::ConnectionString() const
{
    const std::optional<THostConnection> connection = THostConnection::Parse(m_connectionString, QString());
    return connection ? connection->DisplayText() : QString();
}

void TServerSession::SetConnectionString(const QString &text)
{
    // The provider works on the open database, so it has to go first. The new text is not checked
    // until Database() parses it.
    m_provider.reset();
    m_db.reset();
    m_connectionString = text;
}

void TServerSession::SetProviderMetaData(const QString &text)
{
    m_provider.reset();
    m_metaData = text;
}

THostDatabase &TServerSession::Database()
{
    if (m_db)
        return *m_db;
    if (m_connectionString.trimmed().isEmpty())
        throw EAppServerError(u"No ConnectionString is set: the server does not know the company database."_s);
    QString error;
    const std::optional<THostConnection> connection = THostConnection::Parse(m_connectionString, QString(), &error);
    if (!connection)
        throw EAppServerError(u"The ConnectionString is refused: "_s + error);
    // A relative path would be looked up in the server's working directory, which need not be the
    // folder the client means.
    if (connection->Backend == TSqlBackend::SQLite && QFileInfo(connection->File).isRelative())
        throw EAppServerError(
            u"The ConnectionString names the database file %1 without its folder."_s.arg(connection->File));
    auto db = std::make_unique<THostDatabase>();
    if (!db->Open(*connection, false, &error))
        throw EAppServerError(error);
    // Readers and writers of the file (moxhost, other clients) do not block
    // each other; writers wait for each other (THostDatabase's busy timeout).
    if (connection->Backend == TSqlBackend::SQLite)
        db->Query(u"PRAGMA journal_mode = WAL"_s);
    // Stored only once open: after a failure m_db stays empty and the next call tries again.
    m_db = std::move(db);
    return *m_db;
}

TTableProvider &TServerSession::Provider(const QString &name)
{
    if (name.compare(ProviderName, Qt::CaseInsensitive) != 0)
        throw EAppServerError(u"The server has no provider \"%1\"."_s.arg(name));
    if (m_provider)
        return *m_provider;
    if (m_metaData.trimmed().isEmpty())
        throw EAppServerError(u"No ProviderMetaData is set: the provider %1 serves no table."_s.arg(ProviderName));
    QString error;
    std::optional<TTableInfo> table = TTableInfo::Read(m_metaData, &error);
    if (!table)
        throw EAppServerError(error);
    // The description is read before the database is opened, so a bad one is reported without a
    // connection.
    THostDatabase &db = Database();
    std::optional<TFieldDefs> fields = TableFields::Read(db, *table, &error);
    if (!fields)
        throw EAppServerError(error);
    m_provider = std::make_unique<TTableProvider>(db, std::move(*table), std::move(*fields));
    return *m_provider;
}

QList<QStringList> TServerSession::GetFieldTable()
{
    QStringList names;
    for (const TFieldDef &def : Provider(ProviderName).Fields())
        names.append(def.Name);
    // Client fields carry the names of the table's columns.
    return {names, names};
}

QString TServerSession::DataRequest(const QString &provider, const QString &request, int packetRecords)
{
    return Provider(provider).DataRequest(request, packetRecords);
}

QString TServerSession::GetRecords(const QString &provider, int count, int &recordsOut)
{
    // Set before Provider() can throw, so the caller's count is defined on a failure too.
    recordsOut = 0;
    return Provider(provider).GetRecords(count, recordsOut);
}

QString TServerSession::ApplyUpdates(const QString &provider, const QString &delta, int maxErrors, int &errorCount)
{
    errorCount = 0;
    return Provider(provider).ApplyUpdates(delta, maxErrors, errorCount);
}
