#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <QTimer>

#include <map>
#include <memory>

class QDBusServiceWatcher;
class TServerSession;
class TSessionDispatcher;

/// The root object ("/") of the application server: hands each client a
/// server object of its own below "/connections" and frees it when the
/// client disconnects or its bus name goes away.
class TAppServerService : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ZevuRoror.Proxy.Service")

public:
    explicit TAppServerService(const QDBusConnection &bus, QObject *parent = nullptr);
    ~TAppServerService() override;

    /// Registers the root object and the service name. False, with error set,
    /// when the name is taken (a server already runs) or the bus refuses.
    bool Register(const QString &serviceName, QString *error);
    int SessionCount() const { return int(m_sessions.size()); }
    /// Milliseconds without a server object after which the service gives
    /// up its name and emits Idle; 0 (the default): never.
    void SetIdleTimeout(int milliseconds);

Q_SIGNALS:
    /// No client for the idle time-out: the name is given up (a new call
    /// starts a new server), so the program may end.
    void Idle();

public Q_SLOTS:
    QDBusObjectPath Connect();
    void Disconnect(const QDBusObjectPath &path);

private:
    void ClientGone(const QString &client);
    void Free(const QString &path);
    void WatchIdle();
    void EndIdle();

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher;
    TSessionDispatcher *m_dispatcher;
    std::map<QString, std::unique_ptr<TServerSession>> m_sessions; // by object path
    quint64 m_next = 0;
    QString m_serviceName;
    QTimer m_idle;
};
