#include "outside/host_app/HostSession.h"

#include "host/HostEvents.h"
#include "outside/host_app/HostDirectory.h"
#include "outside/host_app/HostForms.h"
#include "outside/host_app/HostRequests.h"
#include "outside/host_app/MainForm.h"
#include "outside/host_app/ProgramRunner.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Where a batch run's printing goes: the report engine prints to this PDF
// file instead of a printer while it is set.
void RoutePrintingToPdf(const QString &fileName)
{
    TQRPrinterSettings::SetPrintToPdfFile(fileName);
}

} // namespace

THostSession::THostSession(const THostOptions &options, QObject *parent)
    : QObject(parent), m_options(options),
      m_installation(options.Install.isEmpty() ? QDir::currentPath() : options.Install)
{
}

THostSession::~THostSession()
{
    if (Application()->MainForm() == m_mainForm.get())
        Application()->SetMainForm(nullptr);
}

bool THostSession::Start(QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QString why;
    if (!m_installation.Load(&why))
        return fail(why);
    m_companyId = m_options.Company.isEmpty() ? m_installation.DefaultCompany() : m_options.Company;
    QString setting = m_options.Database;
    if (setting.isEmpty()) {
        setting = m_installation.DatabaseSetting(m_companyId);
        if (setting.isEmpty())
            return fail(u"the installation %1 has no company \"%2\""_s.arg(m_installation.Root(), m_companyId));
    }
    std::optional<THostConnection> connection = THostConnection::Parse(setting, m_installation.Root(), &why);
    if (!connection)
        return fail(u"the database of %1: %2"_s.arg(m_companyId, why));
    if (!m_database.Open(*connection, false, &why))
        return fail(why);

    const THostDirectory directory(m_database);
    const std::optional<TCompanyInfo> company = directory.Company(m_companyId);
    if (!company)
        return fail(u"the database %1 holds no settings of company \"%2\""_s.arg(connection->DisplayText(), m_companyId));
    m_userId = m_options.User.isEmpty() ? m_installation.DefaultUser() : m_options.User;
    const std::optional<TUserInfo> user = directory.User(m_userId);
    if (!user)
        return fail(u"there is no user \"%1\" in company %2"_s.arg(m_userId, m_companyId));

    if (!m_options.FormScript.isEmpty() && !m_formScript.Load(m_options.FormScript, &why))
        return fail(why);
    m_requests = std::make_unique<THostRequests>(m_database, m_log);
    m_forms = std::make_unique<THostForms>(m_database, m_log);
    if (m_options.Batch || !m_options.FormScript.isEmpty())
        m_forms->SetScript(&m_formScript);
    m_runner = std::make_unique<TProgramRunner>(m_database, m_installation, m_log);
    m_runner->SetSession({company->Id, user->Id});

    m_mainForm = std::make_unique<TMainForm>();
    m_mainForm->SetOnLoadData(TMethod::Bind(this, &THostSession::LoadData));
    m_mainForm->SetOnLoadForm(TMethod::Bind(this, &THostSession::LoadForm));
    m_mainForm->SetonAppExcep(TMethod::Bind(this, &THostSession::AppExcep));
    m_mainForm->SetSessionText(company->Name.isEmpty() ? company->Id : company->Name, user->Name);
    QList<QStringList> programs;
    const QList<TProgramInfo> list = directory.Programs();
    for (const TProgramInfo &p : list)
        programs.append({p.Name, p.Caption, p.Version});
    m_mainForm->SetPrograms(programs);
    m_forms->SetParentWidget(m_mainForm.get());
    connect(m_mainForm.get(), &TMainForm::OpenRequested, this, &THostSession::OpenProgram);
    connect(&m_log, &THostLog::Added, m_mainForm.get(),
            [form = m_mainForm.get()](THostLog::TSeverity severity, const QString &text) {
                form->AddLogLine(THostLog::Format(severity, text));
            });
    Application()->SetMainForm(m_mainForm.get());
    Application()->SetOnException(m_mainForm->onAppExcep());
    return true;
}

void THostSession::LoadData(QObject *Sender, int Kind, const QString &Request, QString &Result)
{
    Q_UNUSED(Sender);
    Result = m_requests ? m_requests->Answer(Kind, Request) : QString();
}

void THostSession::LoadForm(const QString &FormName, QObject *Sender, QString &Result, const QString &Params,
                            int Mode)
{
    Q_UNUSED(Sender);
    if (Mode != HostEvents::FormMode)
        m_log.AddWarning(u"form %1 requested in mode %2"_s.arg(FormName).arg(Mode));
    Result = m_forms ? m_forms->Open(FormName, Params) : QString();
}

void THostSession::AppExcep(QObject *Sender, const Exception &E)
{
    const QString where = Sender ? Sender->objectName() : QString();
    const QString text = where.isEmpty() ? E.Message() : u"%1: %2"_s.arg(where, E.Message());
    m_log.AddError(text);
    if (!m_options.Batch)
        Dialogs::MessageBox(E.Message(), u"錯誤"_s, MB_OK | MB_ICONERROR);
}

void THostSession::OpenProgram(const QString &program)
{
    m_runner->Open(program, m_mainForm.get(), 2);
}

void THostSession::ShowMainForm()
{
    m_mainForm->show();
    if (!m_options.Program.isEmpty()) {
        const QString program = m_options.Program;
        QTimer::singleShot(0, this, [this, program] { OpenProgram(program); });
    }
}

int THostSession::RunBatch()
{
    m_log.SetEcho(true);
    auto dialogs = std::make_unique<TScriptedDialogService>();
    TScriptedDialogService *script = dialogs.get();
    if (!m_options.DialogScript.isEmpty()) {
        QString why;
        if (!script->LoadScript(m_options.DialogScript, &why)) {
            m_log.AddError(u"the dialog script %1: %2"_s.arg(m_options.DialogScript, why));
            return 1;
        }
    }
    std::unique_ptr<TDialogService> previous = Dialogs::SetService(std::move(dialogs));

    if (!m_options.Pdf.isEmpty()) {
        const QString pdf = QFileInfo(m_options.Pdf).absoluteFilePath();
        QFile::remove(pdf);
        RoutePrintingToPdf(pdf);
    }
    const THostDirectory directory(m_database);
    const TProgramRights rights = directory.Rights(m_userId, m_options.Program);
    bool opened = false;
    m_runner->Open(m_options.Program, m_mainForm.get(), 3, TProgramRunner::AutoRunParams(rights.AppPower), &opened);
    // Windows free themselves later; let that happen before reporting.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    for (const TDialogRecord &record : script->Records()) {
        if (record.kind == TDialogRecord::Message)
            m_log.AddNote(u"message: %1"_s.arg(record.text));
    }
    if (script->UnansweredCount() > 0)
        m_log.AddWarning(u"%1 dialog(s) were not answered by the dialog script"_s.arg(script->UnansweredCount()));
    Dialogs::SetService(std::move(previous));

    if (opened && !m_options.Pdf.isEmpty()) {
        const QFileInfo pdf(m_options.Pdf);
        if (!pdf.exists() || pdf.size() == 0)
            m_log.AddError(u"%1 printed no PDF file %2"_s.arg(m_options.Program, pdf.absoluteFilePath()));
    }
    if (!opened || m_log.ErrorCount() > 0) {
        m_log.AddNote(u"%1 failed"_s.arg(m_options.Program));
        return 1;
    }
    m_log.AddNote(m_options.Pdf.isEmpty() ? u"%1 done"_s.arg(m_options.Program)
                                          : u"%1 done: %2"_s.arg(m_options.Program, m_options.Pdf));
    return 0;
}
