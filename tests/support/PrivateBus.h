#pragma once

#include <QProcess>
#include <QString>

/// A session bus of the test's own: a dbus-daemon with the build tree's
/// session configuration, whose services folder starts the application
/// server on its first call. Start it before anything touches the session
/// bus: it becomes DBUS_SESSION_BUS_ADDRESS of the process (and of the
/// programs it starts). The daemon ends with the object, and with it the
/// servers it started.
class TPrivateBus
{
public:
    TPrivateBus() = default;
    ~TPrivateBus();
    TPrivateBus(const TPrivateBus &) = delete;
    TPrivateBus &operator=(const TPrivateBus &) = delete;

    /// False, with error set, when dbus-daemon is missing or does not start.
    /// Without asSessionBus the bus stands for another computer's: the
    /// process's session bus stays as it is.
    bool Start(QString *error, bool asSessionBus = true);
    QString Address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
