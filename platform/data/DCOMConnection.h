#pragma once

#include "moxplatform_export.h"

#include "platform/core/Component.h"
#include "platform/data/AppServer.h"

#include <QString>

#include <memory>

class QDBusMessage;
class QVariant;

/// The connection to an application server: the D-Bus service ServerName
/// ("ZevuRoror.Proxy") on this computer's session bus when ComputerName is
/// empty or names this computer, otherwise on the bus whose address the
/// settings store gives for the computer: key "\Software\Orvanta\MOX\AppServers",
/// value named as the computer (current user first, then local machine),
/// e.g. "tcp:host=warehouse,port=55556".
///
/// Open asks the service for a server object of this connection's own, so
/// its ConnectionString and ProviderMetaData are never shared with another
/// client; the service frees the object when the connection closes or its
/// program ends. When the service is not running the bus starts it (D-Bus
/// activation). Every call waits at most Timeout milliseconds: a server that
/// is gone, hangs or was restarted meanwhile raises EServerUnreachable,
/// a call the server refuses EAppServerError with the server's reason.
///
/// The connection is the server object the client data sets call
/// (IAppServer); calls while it is closed raise EServerUnreachable.
class MOXPLATFORM_EXPORT TDCOMConnection : public TComponentObject, public IAppServer
{
    Q_OBJECT
    Q_PROPERTY(QString ServerName READ ServerName WRITE SetServerName)
    Q_PROPERTY(QString ComputerName READ ComputerName WRITE SetComputerName)
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected STORED false)
    Q_PROPERTY(int Timeout READ Timeout WRITE SetTimeout)

public:
    /// The D-Bus interface of the service's root object ("/"), which hands
    /// out server objects (Connect, Disconnect).
    static const QString ServiceInterface;
    /// The D-Bus interface of a server object: the properties
    /// "ConnectionString" and "ProviderMetaData", the methods "GetFieldTable",
    /// "DataRequest", "GetRecords" and "ApplyUpdates".
    static const QString ServerInterface;
    /// The error name of a call the server refuses.
    static const QString ErrorName;
    /// The settings key that maps computer names to bus addresses.
    static const QString AddressKey;
    static constexpr int DefaultTimeout = 30000;

    /// The default server name.
    static const QString DefaultServerName;

    explicit TDCOMConnection(TComponent *owner = nullptr);
    ~TDCOMConnection() override;

    QString ServerName() const { return m_serverName; }
    /// Takes effect at the next Open.
    void SetServerName(const QString &name) { m_serverName = name; }
    QString ComputerName() const { return m_computerName; }
    /// Takes effect at the next Open.
    void SetComputerName(const QString &name) { m_computerName = name; }
    /// Milliseconds a call may take (at least 1).
    int Timeout() const { return m_timeout; }
    void SetTimeout(int milliseconds);

    /// Connects and obtains the server object; nothing when already
    /// connected. Throws EServerUnreachable (no bus, no address for the
    /// computer, no server, no answer in time) or EAppServerError (the
    /// service refused); the connection stays closed then.
    void Open();
    /// Frees the server object; the connection can be opened again.
    void Close();
    bool Connected() const;
    /// Open or Close.
    void SetConnected(bool connected);
    /// The server object: the connection itself.
    IAppServer *AppServer() { return this; }

    void SetConnectionString(const QString &connectionString) override;
    void SetProviderMetaData(const QString &metaData) override;
    QList<QStringList> GetFieldTable() override;
    QString DataRequest(const QString &provider, const QString &request, int packetRecords) override;
    QString GetRecords(const QString &provider, int count, int &recordsOut) override;
    QString ApplyUpdates(const QString &provider, const QString &delta, int maxErrors, int &errorCount) override;

private:
    struct TBus;
    /// Calls a method of the server object; EServerUnreachable while closed.
    QDBusMessage Call(const QString &method, const QList<QVariant> &arguments,
                      const QString &interfaceName = ServerInterface);
    QDBusMessage Send(const QDBusMessage &message);
    void SetServerProperty(const QString &name, const QString &value);

    QString m_serverName;
    QString m_computerName;
    int m_timeout = DefaultTimeout;
    std::unique_ptr<TBus> m_bus;
};
