#pragma once

#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class THostDatabase;
class TTableProvider;

/// The server object of one client connection: its own connection string,
/// table description, database connection and open result. Only the client
/// that asked for it may call it.
class TServerSession : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ZevuRoror.Proxy")
    /// Reads give the connection without its password.
    Q_PROPERTY(QString ConnectionString READ ConnectionString WRITE SetConnectionString)
    Q_PROPERTY(QString ProviderMetaData READ ProviderMetaData WRITE SetProviderMetaData)

public:
    /// The one provider the server has.
    static const QString ProviderName;

    TServerSession(const QString &client, QObject *parent = nullptr);
    ~TServerSession() override;

    /// The unique bus name of the client.
    QString Client() const { return m_client; }

    QString ConnectionString() const;
    void SetConnectionString(const QString &text);
    QString ProviderMetaData() const { return m_metaData; }
    void SetProviderMetaData(const QString &text);

public Q_SLOTS:
    QList<QStringList> GetFieldTable();
    QString DataRequest(const QString &provider, const QString &request, int packetRecords);
    QString GetRecords(const QString &provider, int count, int &recordsOut);
    QString ApplyUpdates(const QString &provider, const QString &delta, int maxErrors, int &errorCount);

private:
    bool FromOtherPeer();
    TTableProvider &Provider(const QString &name);
    THostDatabase &Database();
    template <typename T>
    T Answer(T fallback, const std::function<T()> &work);

    QString m_client;
    QString m_connectionString;
    QString m_metaData;
    std::unique_ptr<THostDatabase> m_db;
    std::unique_ptr<TTableProvider> m_provider;
};
