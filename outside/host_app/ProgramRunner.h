#pragma once

#include "outside/host_app/HostPackets.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class DynamicModule;
class TComponent;
class THostDatabase;
class THostLog;
class TInstallation;

/// The signature of a program window's published "onVkShowIt" event (the
/// base window's show operation): ShowStyle 0 frees the window, 1 shows it
/// modally, 2 as a child window, 3 frees it handing back its return value.
using TVkShowitEvent = void(qint32 ShowStyle, QString &Return);

/// Opens the programs of an installation: loads the program's module by name
/// (from BIN, the installation folder or beside the host), calls its
/// StartPlug with the owner, hands the returned window its context document
/// through the published string property "Metaphor", writes the program's
/// row of the running-program table MOXBWA and shows the window through its
/// published event "onVkShowIt". Every failure is an error in the log.
class TProgramRunner
{
public:
    /// The company, user and folders programs are opened for.
    struct TSession
    {
        QString CompanyId;
        QString UserId;
    };

    TProgramRunner(THostDatabase &database, const TInstallation &installation, THostLog &log);
    ~TProgramRunner();

    void SetSession(const TSession &session) { m_session = session; }

    /// Opens the program; recive is the parameter block it is opened with
    /// (its Recive section). Returns the window's Return text; ok (when given)
    /// tells whether the window was created and shown without error. A
    /// program whose window is still shown is not opened again: its window
    /// comes to the front.
    QString Open(const QString &program, TComponent *owner, qint32 showStyle, const QList<TFormParam> &recive = {},
                 bool *ok = nullptr);

    /// The context document the program would get now; empty (error logged)
    /// when the program, user or company is unknown.
    QString ContextFor(const QString &program, const QList<TFormParam> &recive = {});

    /// Windows opened and still alive.
    QList<QPointer<QWidget>> Windows() const;

    /// The parameter block of a program opened to print at once (its options
    /// window's auto-run): opened by the host, with one parameter value 1.
    static QList<TFormParam> AutoRunParams(const QString &appPower);

private:
    using TStartPlug = quintptr (*)(quintptr, const unsigned char *);
    TStartPlug LoadEntry(const QString &program, const QString &module);
    void RegisterRunning(const QString &program);

    THostDatabase &m_database;
    const TInstallation &m_installation;
    THostLog &m_log;
    TSession m_session;
    // Modules stay loaded while the host runs: their windows and classes may outlive an Open.
    std::vector<std::unique_ptr<DynamicModule>> m_modules;
    QList<QPointer<QWidget>> m_windows;
    QHash<QString, QPointer<QWidget>> m_open; ///< the last window of each program, by upper-case name
};
