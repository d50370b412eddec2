#pragma once

#include "outside/host_app/FormScript.h"
#include "outside/host_app/HostDatabase.h"
#include "outside/host_app/HostLog.h"
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostPackets.h"
#include "outside/host_app/Installation.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Exception;
class TMainForm;
class THostForms;
class THostRequests;
class TProgramRunner;
class TTerminalProgress;

/// One run of the host: the installation, the company database, the main
/// form with its three events bound to the host's answers, and the programs
/// opened from it, on the desktop or in a batch run.
class THostSession : public QObject
{
    Q_OBJECT

public:
    explicit THostSession(const THostOptions &options, QObject *parent = nullptr);
    ~THostSession() override;

    /// Reads the installation, opens the company database and builds the main
    /// form (the application's main form). False with error set otherwise.
    bool Start(QString *error = nullptr);
    /// Desktop: shows the main form and opens --program when given.
    void ShowMainForm();
    /// Batch: opens --program to produce its outputs at once, without a
    /// screen, and reports. Returns the exit code: 0 when it ran without error
    /// (and wrote the PDF file when one was asked for), 1 on a failure, 2 on
    /// a bad argument (a malformed date).
    int RunBatch();

    TMainForm *MainForm() const { return m_mainForm.get(); }
    THostLog &Log() { return m_log; }
    THostDatabase &Database() { return m_database; }

    // The main form's events.
    void LoadData(QObject *Sender, int Kind, const QString &Request, QString &Result);
    void LoadForm(const QString &FormName, QObject *Sender, QString &Result, const QString &Params, int Mode);
    void AppExcep(QObject *Sender, const Exception &E);

private:
    // Says once that Chinese texts will print as boxes when no font has
    // them; false when a batch run must stop for it.
    bool CheckChineseFonts();
    void OpenProgram(const QString &program);
    /// The parameter block of a batch run: auto-run, the conditions as keys
    /// (DateFrom, DateTo, StoreFrom, StoreTo, DocTotals, DayTotals) and the
    /// outputs as the options window's "_Batch" entries. Nothing, with error
    /// set, for a malformed date or a missing condition file.
    std::optional<QList<TFormParam>> BatchParams(QString *error);
    /// Why an output target cannot be written (a missing folder, a folder
    /// named as the file), or nothing; creates the picture folder.
    std::optional<QString> CheckTargets() const;

    THostOptions m_options;
    THostLog m_log;
    TInstallation m_installation;
    THostDatabase m_database;
    TFormScript m_formScript;
    QString m_companyId;
    QString m_userId;
    std::unique_ptr<THostRequests> m_requests;
    std::unique_ptr<THostForms> m_forms;
    // Declared before the main form: the form (owner of the program windows)
    // goes first, the runner with the modules after it.
    std::unique_ptr<TProgramRunner> m_runner;
    std::unique_ptr<TMainForm> m_mainForm;
    TTerminalProgress *m_progress = nullptr; ///< a batch run's terminal line, while it runs
};
