#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

class THostDatabase;
class TTableProvider;

/// The server object of one client connection: its own connection string,
/// table description, database connection and open result. Failures raise
/// EAppServerError with a message for the user.
class TServerSession
{
public:
    /// The one provider the server has.
    static const QString ProviderName;

    explicit TServerSession(const QString &client);
    ~TServerSession();
    TServerSession(const TServerSession &) = delete;
    TServerSession &operator=(const TServerSession &) = delete;

    /// The unique bus name of the client, the only one that may use it.
    QString Client() const { return m_client; }

    /// The connection without its password.
    QString ConnectionString() const;
    void SetConnectionString(const QString &text);
    QString ProviderMetaData() const { return m_metaData; }
    void SetProviderMetaData(const QString &text);

    QList<QStringList> GetFieldTable();
    QString DataRequest(const QString &provider, const QString &request, int packetRecords);
    QString GetRecords(const QString &provider, int count, int &recordsOut);
    QString ApplyUpdates(const QString &provider, const QString &delta, int maxErrors, int &errorCount);

private:
    TTableProvider &Provider(const QString &name);
    THostDatabase &Database();

    QString m_client;
    QString m_connectionString;
    QString m_metaData;
    std::unique_ptr<THostDatabase> m_db;
    std::unique_ptr<TTableProvider> m_provider;
};
