/*
 * Receives D-Bus calls, finds the session behind the object path and sends one reply to each. A
 * call passes the path lookup and the sender check first; then its interface name sends it to
 * Answer() for methods or to Property() for property access. Both check the signature before
 * touching the arguments and return the reply instead of sending it, so handleMessage() is the one
 * place that sends. Sessions are looked up anew for each call and are not owned here.
 */
#include "outside/app_server/SessionDispatcher.h"

#include "outside/app_server/ServerSession.h"
#include "platform/data/DCOMConnection.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

using namespace Qt::StringLiterals;

namespace {

const QString PropertiesInterface = u"org.freedesktop.DBus.Properties"_s;

QDBusMessage BadArguments(const QDBusMessage &message, const QString &expected)
{
    return message.createErrorReply(QDBusError::InvalidArgs,
                                    u"%1 takes (%2), not (%3)"_s.arg(message.member(), expected, message.signature()));
}

} // namespace

TSessionDispatcher::TSessionDispatcher(TLookup lookup, QObject *parent)
    : QDBusVirtualObject(parent), m_lookup(std::move(lookup))
{}

// The order of the checks matters: Client() needs a session, and Answer() and Property() rely on
// the sender having been compared already. For a received call, service() is the sender's bus
// name. D-Bus lets a caller leave out the interface; such a call is taken as a server method, so a
// Get without one ends as an unknown method.
bool TSessionDispatcher::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    TServerSession *session = m_lookup(message.path());
    QDBusMessage reply;
    if (!session)
        reply =
            message.createErrorReply(QDBusError::UnknownObject, u"There is no server object %1."_s.arg(message.path()));
    else if (message.service() != session->Client())
        reply = message.createErrorReply(QDBusError::AccessDenied, u"This server object belongs to another client."_s);
    else if (message.interface() == PropertiesInterface)
        reply = Property(message, *session);
    else if (message.interface().isEmpty() || message.interface() == TDCOMConnection::ServerInterface)
        reply = Answer(message, *session);
    else
        reply = message.createErrorReply(QDBusError::UnknownInterface,
                                         u"The server object has no interface %1."_s.arg(message.interface()));
    connection.send(reply);
    // True even for an error reply: false would make Qt answer the call with an error of its own
    // as well.
    return true;
}

// An exact signature match guarantees that args has the indexed elements in the expected types, so
// each method tests it before reading them. A failure thrown by the session becomes an error
// reply, as an exception must not travel on into Qt's message delivery.
QDBusMessage TSessionDispatcher::Answer(const QDBusMessage &message, TServerSession &session)
{
    const QList<QVariant> args = message.arguments();
    const QString method = message.member();
    const QString signature = message.signature();
    try {
        if (method == u"GetFieldTable") {
            if (!signature.isEmpty())
                return BadArguments(message, QString());
            return message.createReply(QVariant::fromValue(session.GetFieldTable()));
        }
        if (method == u"DataRequest") {
            if (signature != u"ssi")
                return BadArguments(message, u"ssi"_s);
            return message.createReply(session.DataRequest(args[0].toString(), args[1].toString(), args[2].toInt()));
        }
        if (method == u"GetRecords") {
            if (signature != u"si")
                return BadArguments(message, u"si"_s);
            int records = 0;
            const QString packet = session.GetRecords(args[0].toString(), args[1].toInt(), records);
            // The two list elements become two out arguments, in the order introspect() declares:
            // packet, then count.
            return message.createReply(QList<QVariant>{packet, records});
        }
        if (method == u"ApplyUpdates") {
            if (signature != u"ssi")
                return BadArguments(message, u"ssi"_s);
            int errors = 0;
            const QString failed =
                session.ApplyUpdates(args[0].toString(), args[1].toString(), args[2].toInt(), errors);
            return message.createReply(QList<QVariant>{failed, errors});
        }
    } catch (const Exception &e) {
        return message.createErrorReply(TDCOMConnection::ErrorName, e.Message());
    }
    return message.createErrorReply(QDBusError::UnknownMethod, u"The server object has no method %1."_s.arg(method));
}

QDBusMessage TSessionDispatcher::Property(const QDBusMessage &message, TServerSession &session)
{
    const QList<QVariant> args = message.arguments();
    const QString method = message.member();
    const auto known = [&](const QString &interface) {
        return interface.isEmpty() || interface == TDCOMConnection::ServerInterface;
    };
    // Set also uses this to test whether a name exists. The connection string comes back without
    // its password, so writing back what was read loses the password.
    const auto value = [&](const QString &name) -> std::optional<QString> {
        if (name == u"ConnectionString")
            return session.ConnectionString();
        if (name == u"ProviderMetaData")
            return session.ProviderMetaData();
        return std::nullopt;
    };
    if (method == u"Set" && message.signature() == u"ssv" && known(args[0].toString())) {
        const QString name = args[1].toString();
        // The "v" argument arrives wrapped in a QDBusVariant; the type inside is the caller's
        // choice and is checked below.
        const QVariant v = args[2].value<QDBusVariant>().variant();
        if (!value(name))
            return message.createErrorReply(QDBusError::UnknownProperty, u"There is no property %1."_s.arg(name));
        if (v.metaType() != QMetaType::fromType<QString>())
            return message.createErrorReply(QDBusError::InvalidArgs, u"%1 is a string."_s.arg(name));
        if (name == u"ConnectionString")
            session.SetConnectionString(v.toString());
        else
            session.SetProviderMetaData(v.toString());
        return message.createReply();
    }
    if (method == u"Get" && message.signature() == u"ss" && known(args[0].toString())) {
        const std::optional<QString> v = value(args[1].toString());
        if (!v)
            return message.createErrorReply(QDBusError::UnknownProperty,
                                            u"There is no property %1."_s.arg(args[1].toString()));
        // Get has to answer with a variant ("v"); a bare string would go out as "s".
        return message.createReply(QVariant::fromValue(QDBusVariant(*v)));
    }
    if (method == u"GetAll" && message.signature() == u"s" && known(args[0].toString())) {
        QVariantMap all;
        all.insert(u"ConnectionString"_s, session.ConnectionString());
        all.insert(u"ProviderMetaData"_s, session.ProviderMetaData());
        return message.createReply(QVariant::fromValue(all));
    }
    // Reached for an unknown method, a wrong signature and a foreign interface name alike.
    return message.createErrorReply(QDBusError::InvalidArgs, u"Not a property call of the server object."_s);
}

// The description is kept by hand: a change to a method or signature in Answer() or to a property
// in Property() has to be repeated here. An unknown path gets an empty description.
QString TSessionDispatcher::introspect(const QString &path) const
{
    if (!m_lookup(path))
        return {};
    return uR"(<interface name="ZevuRoror.Proxy">
  <property name="ConnectionString" type="s" access="readwrite"/>
  <property name="ProviderMetaData" type="s" access="readwrite"/>
  <method name="GetFieldTable"><arg direction="out" type="aas"/></method>
  <method name="DataRequest"><arg name="provider" type="s"/><arg name="request" type="s"/><arg name="packetRecords" type="i"/><arg direction="out" type="s"/></method>
  <method name="GetRecords"><arg name="provider" type="s"/><arg name="count" type="i"/><arg direction="out" type="s"/><arg name="recordsOut" direction="out" type="i"/></method>
  <method name="ApplyUpdates"><arg name="provider" type="s"/><arg name="delta" type="s"/><arg name="maxErrors" type="i"/><arg direction="out" type="s"/><arg name="errorCount" direction="out" type="i"/></method>
</interface>
)"_s;
}
