// moxappserver: the application server of the editing windows' data
// modules. It serves the tables of a company database to client data sets
// as the D-Bus service "ZevuRoror.Proxy": on the session bus, or on the bus
// at --address for clients on other computers. The session bus starts it
// when a client first calls the service (ZevuRoror.Proxy.service, installed
// with the programs, or by --install-service for the user); it ends after
// --idle-exit seconds without a client.

#include "outside/app_server/AppServerService.h"
#include "platform/data/DCOMConnection.h"
#include "platform/os/Files.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QStandardPaths>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Lets the user's session bus start this program: the service file in the
// user's D-Bus services folder, which the bus reads when it changes.
int InstallService(const QString &serviceName)
{
    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + u"/dbus-1/services"_s;
    const QString file = folder + u'/' + serviceName + u".service"_s;
    const QString text =
        u"[D-BUS Service]\nName=%1\nExec=%2\n"_s.arg(serviceName, QCoreApplication::applicationFilePath());
    QString error;
    if (!QDir().mkpath(folder) || !Files::writeAtomic(file, text.toUtf8(), &error)) {
        std::fprintf(stderr, "moxappserver: cannot write %s: %s\n", qUtf8Printable(file), qUtf8Printable(error));
        return 1;
    }
    std::printf("%s\n", qUtf8Printable(file));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(u"moxappserver"_s);
    QCommandLineParser options;
    options.setApplicationDescription(u"Serves company tables to client data sets over D-Bus."_s);
    options.addHelpOption();
    const QCommandLineOption address(u"address"_s, u"Serve on the bus at this D-Bus address."_s, u"address"_s);
    const QCommandLineOption name(u"name"_s, u"The service name (default ZevuRoror.Proxy)."_s, u"name"_s,
                                  TDCOMConnection::DefaultServerName);
    const QCommandLineOption install(u"install-service"_s,
                                     u"Let the session bus start this program: write the service file into the"
                                     " user's D-Bus services folder, print its name and end."_s);
    const QCommandLineOption idle(u"idle-exit"_s,
                                  u"End after this many seconds without a client (default 600; 0: never)."_s,
                                  u"seconds"_s, u"600"_s);
    options.addOption(address);
    options.addOption(name);
    options.addOption(idle);
    options.addOption(install);
    options.process(app);
    if (options.isSet(install))
        return InstallService(options.value(name));

    // A bus that started the server on a call is the one to serve, also
    // when it is not the session bus (a bus for other computers).
    QString busAddress = options.value(address);
    if (busAddress.isEmpty())
        busAddress = qEnvironmentVariable("DBUS_STARTER_ADDRESS");
    const QDBusConnection bus = busAddress.isEmpty() ? QDBusConnection::sessionBus()
                                                     : QDBusConnection::connectToBus(busAddress, u"moxappserver"_s);
    TAppServerService service(bus);
    QString error;
    if (!service.Register(options.value(name), &error)) {
        std::fprintf(stderr, "moxappserver: %s\n", qUtf8Printable(error));
        return 1;
    }
    // The server ends with its bus (the session ended, the daemon went
    // away); QtDBus announces that only as this signal, to a named slot.
    QDBusConnection(bus).connect(QString(), u"/org/freedesktop/DBus/Local"_s, u"org.freedesktop.DBus.Local"_s,
                                 u"Disconnected"_s, &app, SLOT(quit()));
    // Without clients it ends after a while; the bus starts it again. A
    // client that connected on its way out is served to its end first.
    QObject::connect(
        &service, &TAppServerService::Idle, &app,
        [&service] {
            if (service.SessionCount() == 0)
                QCoreApplication::quit();
        },
        Qt::QueuedConnection);
    service.SetIdleTimeout(int(qBound(0.0, options.value(idle).toDouble(), 86400.0) * 1000));
    return app.exec();
}
