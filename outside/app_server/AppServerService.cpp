/*
 * Keeps one session for each Connect call, keyed by its object path, and lets the dispatcher find
 * the session for a call below "/connections" through a look-up in that map. Disconnect and the
 * bus watcher's ClientGone both end sessions through Free. Connect, Free, Register and
 * SetIdleTimeout each call WatchIdle after changing what it tests, so the idle timer runs only
 * while the map is empty.
 */
#include "outside/app_server/AppServerService.h"

#include "outside/app_server/ServerSession.h"
#include "outside/app_server/SessionDispatcher.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusServiceWatcher>

using namespace Qt::StringLiterals;

TAppServerService::TAppServerService(const QDBusConnection &bus, QObject *parent)
    : QObject(parent),
      m_bus(bus),
      m_watcher(new QDBusServiceWatcher(this)),
      m_dispatcher(new TSessionDispatcher(
          [this](const QString &path) {
              // The map owns the session; the pointer handed out is valid only until Free erases
              // that path.
              const auto it = m_sessions.find(path);
              return it == m_sessions.end() ? nullptr : it->second.get();
          },
          this))
{
    qDBusRegisterMetaType<QList<QStringList>>();
    m_watcher->setConnection(m_bus);
    m_watcher->setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this, &TAppServerService::ClientGone);
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, &TAppServerService::EndIdle);
}

void TAppServerService::SetIdleTimeout(int milliseconds)
{
    m_idle.setInterval(qMax(0, milliseconds));
    WatchIdle();
}

void TAppServerService::WatchIdle()
{
    // Interval 0 means no time-out; started with it, the timer would fire at once.
    if (m_sessions.empty() && m_idle.interval() > 0 && !m_serviceName.isEmpty())
        m_idle.start();
    else
        m_idle.stop();
}

void TAppServerService::EndIdle()
{
    if (!m_sessions.empty())
        return;
    m_bus.unregisterService(m_serviceName);
    Q_EMIT Idle();
}

TAppServerService::~TAppServerService()
{
    // The dispatcher is a child object, deleted after m_sessions is gone, so its tree leaves the
    // bus while the look-up still works.
    m_bus.unregisterObject(u"/connections"_s, QDBusConnection::UnregisterTree);
}

bool TAppServerService::Register(const QString &serviceName, QString *error)
{
    if (!m_bus.isConnected()) {
        *error = u"there is no bus: "_s + m_bus.lastError().message();
        return false;
    }
    if (!m_bus.registerObject(u"/"_s, this, QDBusConnection::ExportAllSlots)) {
        *error = u"the root object cannot be registered: "_s + m_bus.lastError().message();
        return false;
    }
    if (!m_bus.registerVirtualObject(u"/connections"_s, m_dispatcher, QDBusConnection::SubPath)) {
        *error = u"the server objects cannot be registered: "_s + m_bus.lastError().message();
        return false;
    }
    // The name comes last: a client that sees it finds both objects in place.
    if (!m_bus.registerService(serviceName)) {
        *error = m_bus.lastError().isValid() ? m_bus.lastError().message()
                                             : u"the name %1 is taken: the server already runs"_s.arg(serviceName);
        return false;
    }
    m_serviceName = serviceName;
    WatchIdle();
    return true;
}

QDBusObjectPath TAppServerService::Connect()
{
    // A direct call inside the program has no bus sender; its session gets an empty client and is
    // not watched.
    const QString client = calledFromDBus() ? message().service() : QString();
    // Numbers are not reused, so an old path cannot reach a later session.
    const QString path = u"/connections/%1"_s.arg(++m_next);
    m_sessions.emplace(path, std::make_unique<TServerSession>(client));
    if (!client.isEmpty())
        m_watcher->addWatchedService(client);
    WatchIdle();
    return QDBusObjectPath(path);
}

void TAppServerService::Disconnect(const QDBusObjectPath &path)
{
    const auto it = m_sessions.find(path.path());
    if (it == m_sessions.end())
        return;
    if (calledFromDBus() && message().service() != it->second->Client()) {
        sendErrorReply(QDBusError::AccessDenied, u"This server object belongs to another client."_s);
        return;
    }
    Free(path.path());
}

void TAppServerService::ClientGone(const QString &client)
{
    // Free erases from the map, so the paths are collected before the first one is freed.
    QStringList paths;
    for (const auto &[path, session] : m_sessions) {
        if (session->Client() == client)
            paths.append(path);
    }
    for (const QString &path : std::as_const(paths))
        Free(path);
    m_watcher->removeWatchedService(client);
}

void TAppServerService::Free(const QString &path)
{
    m_sessions.erase(path);
    WatchIdle();
}
