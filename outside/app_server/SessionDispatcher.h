#pragma once

#include <QDBusVirtualObject>

#include <functional>

class TServerSession;

/// Delivers the D-Bus calls to the server objects below "/connections": the
/// methods of the "ZevuRoror.Proxy" interface and the properties
/// "ConnectionString" and "ProviderMetaData" (org.freedesktop.DBus.Properties).
/// A call from any program but the object's client is refused (AccessDenied),
/// property writes included; a failure of the session is answered with the
/// server's error and its message.
class TSessionDispatcher : public QDBusVirtualObject
{
    Q_OBJECT

public:
    /// The session of an object path, or nullptr.
    using TLookup = std::function<TServerSession *(const QString &path)>;

    explicit TSessionDispatcher(TLookup lookup, QObject *parent = nullptr);

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;
    QString introspect(const QString &path) const override;

private:
    QDBusMessage Answer(const QDBusMessage &message, TServerSession &session);
    QDBusMessage Property(const QDBusMessage &message, TServerSession &session);

    TLookup m_lookup;
};
