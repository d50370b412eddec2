#pragma once

#include "platform/core/Component.h"
#include "platform/core/Method.h"

#include <QJsonArray>
#include <QString>
#include <QWidget>

/// A program window for the host's end-to-end tests: it publishes Metaphor
/// and onVkShowIt as a real program window does, and when shown sends every
/// kind of request to the host's main form and writes what it got back into
/// "hosttest.json" in the context's Temp folder. The environment variable
/// MOX_TEST_SCENARIO picks a misbehaviour instead: "badpacket", "badkind",
/// "throw" or "nowindow"; or "openprogram": the window opens HOSTTEST again
/// and an unknown program through "OnLoadForm". A window opened by HOSTTEST
/// only writes "hosttest-opened.json".
class TTestProgram : public QWidget, public TComponent
{
    Q_OBJECT
    Q_PROPERTY(QString Metaphor READ Metaphor WRITE SetMetaphor)
    Q_PROPERTY(TMethod onVkShowIt READ onVkShowIt WRITE SetonVkShowIt)

public:
    explicit TTestProgram(TComponent *owner);

    QString Metaphor() const { return m_metaphor; }
    void SetMetaphor(const QString &text) { m_metaphor = text; }
    TMethod onVkShowIt() const { return m_onVkShowIt; }
    void SetonVkShowIt(const TMethod &handler) { m_onVkShowIt = handler; }

    void DoShowIt(qint32 ShowStyle, QString &Return);

private:
    QString Data(int kind, const QString &request);
    QString Form(const QString &name, const QString &params);
    QString ContextValue(const QString &section, const QString &key) const;

    QString m_metaphor;
    TMethod m_onVkShowIt;
    QJsonArray m_exchanges;
};
