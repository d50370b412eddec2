// moxappserver: the application server of the editing windows' data
// modules. It serves the tables of a company database to client data sets
// as the D-Bus service "ZevuRoror.Proxy": on the session bus, or on the bus
// at --address for clients on other computers. The session bus starts it
// when a client first calls the service (ZevuRoror.Proxy.service).

#include "outside/app_server/AppServerService.h"
#include "platform/data/DCOMConnection.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

using namespace Qt::StringLiterals;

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
    options.addOption(address);
    options.addOption(name);
    options.process(app);

    const QDBusConnection bus = options.isSet(address)
                                    ? QDBusConnection::connectToBus(options.value(address), u"moxappserver"_s)
                                    : QDBusConnection::sessionBus();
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
    return app.exec();
}
