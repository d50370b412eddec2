/*
 * Reaches an application server over D-Bus and turns each client request into one blocking message
 * with a time limit. Open picks the bus, asks the service's root object for a server object and
 * keeps both in m_bus. The request methods then go through Call, which addresses that object, and
 * Send, which waits for the reply and turns failures into exceptions. A held m_bus is what counts
 * as open; a failed request leaves it in place, so a fresh server object takes a Close and another
 * Open.
 */
#include "platform/data/DCOMConnection.h"

#include "platform/os/ComputerName.h"
#include "platform/os/Registry.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

#include <atomic>

using namespace Qt::StringLiterals;

const QString TDCOMConnection::DefaultServerName = u"ZevuRoror.Proxy"_s;
const QString TDCOMConnection::ServiceInterface = u"ZevuRoror.Proxy.Service"_s;
const QString TDCOMConnection::ServerInterface = u"ZevuRoror.Proxy"_s;
const QString TDCOMConnection::ErrorName = u"ZevuRoror.Proxy.Error"_s;
const QString TDCOMConnection::AddressKey = u"\\Software\\Orvanta\\MOX\\AppServers"_s;

namespace {

// The bus address the settings give for a computer, or empty.
QString ConfiguredAddress(const QString &computer)
{
    // A blank value counts as none: if the current user has two spaces for the computer, the
    // trimmed text is empty and the search goes on to the local machine.
    for (const Registry::Root root : {Registry::Root::CurrentUser, Registry::Root::LocalMachine}) {
        Registry registry(root);
        if (registry.openKeyReadOnly(TDCOMConnection::AddressKey)) {
            const QString address = registry.readString(computer).trimmed();
            if (!address.isEmpty())
                return address;
        }
    }
    return {};
}

bool IsThisComputer(const QString &computer)
{
    const QString name = computer.trimmed();
    return name.isEmpty() || name.compare(ComputerName::localName(), Qt::CaseInsensitive) == 0;
}

// D-Bus errors that mean the server is there but does not take the call as
// sent (another version of the interface): refused, not unreachable.
bool IsRefusal(const QString &errorName)
{
    static const QStringList names = {
        u"org.freedesktop.DBus.Error.InvalidArgs"_s,      u"org.freedesktop.DBus.Error.UnknownMethod"_s,
        u"org.freedesktop.DBus.Error.UnknownInterface"_s, u"org.freedesktop.DBus.Error.UnknownProperty"_s,
        u"org.freedesktop.DBus.Error.PropertyReadOnly"_s, u"org.freedesktop.DBus.Error.NotSupported"_s,
    };
    return names.contains(errorName);
}

void RegisterTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<QList<QStringList>>();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

/// The bus the connection talks on and the server object it holds there.
struct TDCOMConnection::TBus
{
    QDBusConnection Connection{QString()};
    QString PrivateName; ///< set for a bus of its own (a named computer)
    QString Peer;        ///< the unique bus name of the server process
    QString ObjectPath;  ///< the server object of this connection

    ~TBus()
    {
        // The session bus is shared by the whole process and leaves PrivateName empty, so it stays
        // open for its other users. A private bus would stay registered with Qt under its name if
        // it were not disconnected here.
        if (!PrivateName.isEmpty())
            QDBusConnection::disconnectFromBus(PrivateName);
    }
};

TDCOMConnection::TDCOMConnection(TComponent *owner) : TComponentObject(owner), m_serverName(DefaultServerName)
{
    RegisterTypes();
}

TDCOMConnection::~TDCOMConnection()
{
    Close();
}

void TDCOMConnection::SetTimeout(int milliseconds)
{
    // Zero and negative values become 1. QtDBus takes -1 as its own default time limit, so the
    // wait would differ from what Timeout reports.
    m_timeout = qMax(1, milliseconds);
}

bool TDCOMConnection::Connected() const
{
    // Tells whether a server object is held, without asking the server: after the server has died
    // this stays true until Close.
    return m_bus != nullptr;
}

void TDCOMConnection::SetConnected(bool connected)
{
    if (connected)
        Open();
    else
        Close();
}

void TDCOMConnection::Open()
{
    if (m_bus)
        return;
    const QString server = m_serverName.trimmed();
    if (server.isEmpty())
        throw EServerUnreachable(u"No application server is named."_s);
    auto bus = std::make_unique<TBus>();
    if (IsThisComputer(m_computerName)) {
        bus->Connection = QDBusConnection::sessionBus();
        if (!bus->Connection.isConnected())
            throw EServerUnreachable(
                u"The application server %1 cannot be reached: there is no session bus (%2)."_s.arg(
                    server, bus->Connection.lastError().message()));
    } else {
        const QString computer = m_computerName.trimmed();
        const QString address = ConfiguredAddress(computer);
        if (address.isEmpty())
            throw EServerUnreachable(
                u"The application server %1 on the computer %2 cannot be reached: the settings give no bus address for %2 (%3)."_s
                    .arg(server, computer, AddressKey));
        // connectToBus returns the existing connection when a name is already in use, so each open
        // takes a new number. Two connections to one computer get, say, mox-appserver-1 and
        // mox-appserver-2 and can be closed apart.
        static std::atomic<int> counter{0};
        bus->PrivateName = u"mox-appserver-%1"_s.arg(++counter);
        bus->Connection = QDBusConnection::connectToBus(address, bus->PrivateName);
        if (!bus->Connection.isConnected())
            throw EServerUnreachable(u"The application server %1 on the computer %2 cannot be reached at %3: %4"_s.arg(
                server, computer, address, bus->Connection.lastError().message()));
    }
    // Automatic starting is left on, as QtDBus has it by default, so this is the call that can
    // start the service.
    QDBusMessage connect = QDBusMessage::createMethodCall(server, u"/"_s, ServiceInterface, u"Connect"_s);
    // Send works on m_bus, so the new bus has to be in place before the first call, with Peer and
    // ObjectPath still empty. The catch block empties m_bus again, which leaves a failed Open
    // closed and ends a private bus.
    std::swap(m_bus, bus);
    try {
        const QDBusMessage reply = Send(connect);
        const QString path = reply.arguments().value(0).value<QDBusObjectPath>().path();
        if (path.isEmpty() || reply.service().isEmpty())
            throw EAppServerError(u"The application server %1 gave no server object."_s.arg(server));
        // The sender of the reply is the unique name of the process, such as :1.42, not the
        // well-known name that was called. A restarted server gets another one.
        m_bus->Peer = reply.service();
        m_bus->ObjectPath = path;
    } catch (...) {
        m_bus.reset();
        throw;
    }
}

void TDCOMConnection::Close()
{
    if (!m_bus)
        return;
    // The server frees the object; nobody waits for its answer.
    QDBusMessage disconnect = QDBusMessage::createMethodCall(m_bus->Peer, u"/"_s, ServiceInterface, u"Disconnect"_s);
    disconnect.setArguments({QVariant::fromValue(QDBusObjectPath(m_bus->ObjectPath))});
    // Closing is no reason to start a server: when the process is gone, its object is gone too.
    disconnect.setAutoStartService(false);
    m_bus->Connection.send(disconnect);
    m_bus.reset();
}

QDBusMessage TDCOMConnection::Send(const QDBusMessage &message)
{
    // QDBus::Block waits without running the event loop, so this thread handles no events until
    // the reply or the time limit. m_bus must be set, which Call checks and Open provides.
    const QDBusMessage reply = m_bus->Connection.call(message, QDBus::Block, m_timeout);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return reply;
    const QString server = m_serverName.trimmed();
    if (reply.type() != QDBusMessage::ErrorMessage)
        throw EAppServerError(u"The application server %1 gave an answer that is not a reply."_s.arg(server));
    // Tested before the general D-Bus errors so that the server's own message reaches the caller
    // unchanged.
    if (reply.errorName() == ErrorName)
        throw EAppServerError(reply.errorMessage());
    if (IsRefusal(reply.errorName()))
        throw EAppServerError(
            u"The application server %1 refused the call %2: %3"_s.arg(server, message.member(), reply.errorMessage()));
    // Takes the part after the last dot: org.freedesktop.DBus.Error.NoReply becomes NoReply.
    const QString kind = reply.errorName().section(u'.', -1);
    if (kind == u"ServiceUnknown" || kind.startsWith(u"Spawn"))
        throw EServerUnreachable(u"The application server %1 is not running and the bus cannot start it (is its"
                                 " D-Bus service file installed?): %2"_s.arg(server, reply.errorMessage()));
    if (kind == u"NoReply" || kind == u"Timeout" || kind == u"TimedOut")
        throw EServerUnreachable(u"The application server %1 did not answer within %2 seconds or went away: %3"_s.arg(
            server, QString::number(m_timeout / 1000.0), reply.errorMessage()));
    throw EServerUnreachable(
        u"The application server %1 cannot be reached (%2): %3"_s.arg(server, kind, reply.errorMessage()));
}

QDBusMessage TDCOMConnection::Call(const QString &method, const QList<QVariant> &arguments,
                                   const QString &interfaceName)
{
    if (!m_bus)
        throw EServerUnreachable(
            u"The connection to the application server %1 is not open."_s.arg(m_serverName.trimmed()));
    // Calls go to the process that made the server object, never to a
    // server started anew meanwhile, which would not know it.
    QDBusMessage call = QDBusMessage::createMethodCall(m_bus->Peer, m_bus->ObjectPath, interfaceName, method);
    call.setArguments(arguments);
    call.setAutoStartService(false);
    return Send(call);
}

void TDCOMConnection::SetServerProperty(const QString &name, const QString &value)
{
    // The call goes to the standard Properties interface of the server object, and the interface
    // that owns the property is its first argument. QDBusVariant makes the value travel as a D-Bus
    // variant, as Set requires, instead of a bare string.
    Call(u"Set"_s, {ServerInterface, name, QVariant::fromValue(QDBusVariant(value))},
         u"org.freedesktop.DBus.Properties"_s);
}

void TDCOMConnection::SetConnectionString(const QString &connectionString)
{
    SetServerProperty(u"ConnectionString"_s, connectionString);
}

void TDCOMConnection::SetProviderMetaData(const QString &metaData)
{
    SetServerProperty(u"ProviderMetaData"_s, metaData);
}

QList<QStringList> TDCOMConnection::GetFieldTable()
{
    const QDBusMessage reply = Call(u"GetFieldTable"_s, {});
    const QVariant value = reply.arguments().value(0);
    // QtDBus hands over nested containers undecoded as a QDBusArgument. A missing result or a
    // plain string fails this test and gives a clear error instead of an empty table.
    if (!value.canConvert<QDBusArgument>())
        throw EAppServerError(u"The application server's field table is not a list of name lists."_s);
    return qdbus_cast<QList<QStringList>>(value.value<QDBusArgument>());
}

QString TDCOMConnection::DataRequest(const QString &provider, const QString &request, int packetRecords)
{
    return Call(u"DataRequest"_s, {provider, request, packetRecords}).arguments().value(0).toString();
}

QString TDCOMConnection::GetRecords(const QString &provider, int count, int &recordsOut)
{
    const QList<QVariant> answer = Call(u"GetRecords"_s, {provider, count}).arguments();
    // The reply carries the text first and the count second. A missing count reads as 0, and
    // recordsOut keeps its old value when Call throws.
    recordsOut = answer.value(1).toInt();
    return answer.value(0).toString();
}

QString TDCOMConnection::ApplyUpdates(const QString &provider, const QString &delta, int maxErrors, int &errorCount)
{
    const QList<QVariant> answer = Call(u"ApplyUpdates"_s, {provider, delta, maxErrors}).arguments();
    errorCount = answer.value(1).toInt();
    return answer.value(0).toString();
}
