/*
 * Connects the parts of the host into one session and runs it, either on the desktop or as a
 * single unattended report. Start must succeed first: it loads the installation, opens the
 * database, checks company and user, and then builds the request, form and runner objects and the
 * main form whose handlers lead back here. After that ShowMainForm serves the desktop, while
 * RunBatch turns the options into parameters, opens the program and judges the outcome by the
 * log's error count. Data and form requests arrive at LoadData and LoadForm, uncaught exceptions
 * at AppExcep; in a batch run these write to the log instead of showing message boxes.
 */
#include "outside/host_app/HostSession.h"

#include "host/HostEvents.h"
#include "outside/host_app/HostDirectory.h"
#include "outside/host_app/HostForms.h"
#include "outside/host_app/HostRequests.h"
#include "outside/host_app/HostTranslations.h"
#include "outside/host_app/MainForm.h"
#include "outside/host_app/ProgramRunner.h"
#include "platform/core/Application.h"
#include "platform/core/Exception.h"
#include "platform/core/Font.h"
#include "platform/os/Files.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"
#include "platform/ui/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

#include <cstdio>

#include <unistd.h>

using namespace Qt::StringLiterals;

// The progress of a batch run on its terminal: one line, rewritten in place,
// that makes room for the log's lines. Nothing when standard error is no terminal.
class TTerminalProgress
{
public:
    // Hooks itself into the log and the printer, both of which outlive it. With standard error
    // redirected to a file nothing is hooked and no escape sequences end up there.
    explicit TTerminalProgress(THostLog &log) : m_log(log), m_enabled(isatty(fileno(stderr)) != 0)
    {
        if (!m_enabled)
            return;
        m_log.SetBeforeEcho([this] { Clear(); });
        TQRPrinter::SetProgressObserver([this](const QString &title, int percent, int pages) {
            Show(u"%1: preparing pages %2% (%3 pages)"_s.arg(title).arg(percent).arg(pages));
        });
    }
    // Both callbacks capture this object, so they are taken back before it goes; a later log line
    // or printed page would otherwise call into a dead object.
    ~TTerminalProgress()
    {
        if (!m_enabled)
            return;
        Clear();
        TQRPrinter::SetProgressObserver({});
        m_log.SetBeforeEcho({});
    }
    TTerminalProgress(const TTerminalProgress &) = delete;
    TTerminalProgress &operator=(const TTerminalProgress &) = delete;

    void Show(const QString &text)
    {
        if (!m_enabled)
            return;
        // The carriage return goes to the start of the line and ESC[K erases to its end, so a
        // shorter text leaves no remains of a longer one. No newline is written, which lets the
        // next call overwrite the line.
        const QByteArray line = "\r\x1b[K" + text.toLocal8Bit();
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
        m_open = true;
    }
    void Clear()
    {
        if (!m_open)
            return;
        std::fputs("\r\x1b[K", stderr);
        std::fflush(stderr);
        m_open = false;
    }

private:
    THostLog &m_log;
    bool m_enabled;
    // True while a progress text stands on the terminal; Clear writes nothing otherwise, so it can
    // be called at any time.
    bool m_open = false;
};

THostSession::THostSession(const THostOptions &options, QObject *parent)
    : QObject(parent),
      m_options(options),
      m_installation(options.Install.isEmpty() ? QDir::currentPath() : options.Install)
{}

// The application holds a plain pointer to the main form. It is reset only if it still points to
// this session's form, so another form set meanwhile stays.
THostSession::~THostSession()
{
    if (Application()->MainForm() == m_mainForm.get())
        Application()->SetMainForm(nullptr);
}

// Each step relies on the ones before it, and the first failure ends the start with its reason in
// error. The main form and the objects behind it are created last, so a failed start leaves them
// unset.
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
    if (!m_options.Batch)
        HostTranslations::Install(HostTranslations::SessionLocale(m_installation.Locale()));
    m_companyId = m_options.Company.isEmpty() ? m_installation.DefaultCompany() : m_options.Company;
    // A database given in the options replaces the installation's entry, so a company unknown to
    // the installation can still be used; it must then be found in that database, which is checked
    // below.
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
        return fail(
            u"the database %1 holds no settings of company \"%2\""_s.arg(connection->DisplayText(), m_companyId));
    m_userId = m_options.User.isEmpty() ? m_installation.DefaultUser() : m_options.User;
    const std::optional<TUserInfo> user = directory.User(m_userId);
    if (!user)
        return fail(u"there is no user \"%1\" in company %2"_s.arg(m_userId, m_companyId));

    if (!m_options.FormScript.isEmpty() && !m_formScript.Load(m_options.FormScript, &why))
        return fail(why);
    m_requests = std::make_unique<THostRequests>(m_database, m_log);
    m_forms = std::make_unique<THostForms>(m_database, m_log);
    // A batch run gets the form script even when none was named, and then it is empty; on the
    // desktop the script is set only when one was given.
    if (m_options.Batch || !m_options.FormScript.isEmpty())
        m_forms->SetScript(&m_formScript);
    m_runner = std::make_unique<TProgramRunner>(m_database, m_installation, m_log);
    m_runner->SetSession({company->Id, user->Id});
    // A program opened by another one answers it: modally on the desktop,
    // without a screen in a batch run.
    m_forms->SetProgramOpener([this](const QString &program, const QList<TFormParam> &block) {
        return m_runner->Open(program, m_mainForm.get(), m_options.Batch ? 3 : 1, block);
    });

    m_mainForm = std::make_unique<TMainForm>();
    m_mainForm->SetOnLoadData(TMethod::Bind(this, &THostSession::LoadData));
    m_mainForm->SetOnLoadForm(TMethod::Bind(this, &THostSession::LoadForm));
    // Has to come before the application's exception handler is set at the end, since that one is
    // read back from the main form.
    m_mainForm->SetonAppExcep(TMethod::Bind(this, &THostSession::AppExcep));
    m_mainForm->SetSessionText(company->Name.isEmpty() ? company->Id : company->Name, user->Name);
    QList<QStringList> programs;
    const QList<TProgramInfo> list = directory.Programs();
    for (const TProgramInfo &p : list)
        programs.append({p.Name, p.Caption, p.Version});
    m_mainForm->SetPrograms(programs);
    m_forms->SetParentWidget(m_mainForm.get());
    // The setting CAA002 with the value "T" marks a company that counts years of the Republic of
    // China. BatchParams applies the same test to typed dates; the two must agree.
    for (const auto &[column, value] : company->Settings) {
        if (column.compare(u"CAA002"_s, Qt::CaseInsensitive) == 0)
            m_forms->SetRocYears(value.trimmed() == u"T"_s);
    }
    connect(m_mainForm.get(), &TMainForm::OpenRequested, this, &THostSession::OpenProgram);
    // The form is also the context object of the connection, so Qt drops it when the form is
    // destroyed and the lambda never uses a dangling pointer.
    connect(&m_log, &THostLog::Added, m_mainForm.get(),
            [form = m_mainForm.get()](THostLog::TSeverity severity, const QString &text) {
                form->AddLogLine(THostLog::Format(severity, text));
            });
    Application()->SetMainForm(m_mainForm.get());
    Application()->SetOnException(m_mainForm->onAppExcep());
    return true;
}

// Result is the only way back to the plug-in. The progress pointer is set only while RunBatch runs
// a program, so on the desktop nothing is written to the terminal.
void THostSession::LoadData(QObject *Sender, int Kind, const QString &Request, QString &Result)
{
    Q_UNUSED(Sender);
    if (m_progress && Kind == HostEvents::rkSql)
        m_progress->Show(u"%1: waiting for the database"_s.arg(m_options.Program));
    Result = m_requests ? m_requests->Answer(Kind, Request) : QString();
    if (m_progress)
        m_progress->Clear();
    // The plug-in learns only that the request failed ("FALSE"); the user is
    // told why. Batch runs have it in their log.
    if (m_requests && !m_options.Batch && !m_requests->LastFailure().isEmpty())
        Dialogs::MessageBox(u"資料庫無法完成查詢：\n"_s + m_requests->LastFailure(), u"錯誤"_s, MB_OK | MB_ICONERROR);
}

// An unexpected mode is only logged; the form is opened all the same, and its answer becomes
// Result.
void THostSession::LoadForm(const QString &FormName, QObject *Sender, QString &Result, const QString &Params, int Mode)
{
    Q_UNUSED(Sender);
    if (Mode != HostEvents::FormMode)
        m_log.AddWarning(u"form %1 requested in mode %2"_s.arg(FormName).arg(Mode));
    Result = m_forms ? m_forms->Open(FormName, Params) : QString();
}

// The log entry is an error on purpose: RunBatch compares error counts, so an exception that ends
// up here makes the batch run fail even if the program itself opened. The sender's object name, if
// it has one, is put before the logged text only.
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

// False stops the run, and that happens only in batch mode without --allow-missing-fonts, where
// nobody would see the empty boxes before the report is used. In the other cases the missing font
// is a warning and the result is true.
bool THostSession::CheckChineseFonts()
{
    if (TFont::HasTraditionalChineseFont())
        return true;
    const QString text = u"no installed font has Traditional Chinese characters: every Chinese text prints as"
                         " empty boxes (install fonts-arphic-uming)"_s;
    if (m_options.Batch && !m_options.AllowMissingFonts) {
        m_log.AddError(text + u"; --allow-missing-fonts runs anyway"_s);
        return false;
    }
    m_log.AddWarning(text);
    if (!m_options.Batch)
        Dialogs::MessageBox(text, u"警告"_s, MB_OK | MB_ICONWARNING);
    return true;
}

void THostSession::ShowMainForm()
{
    m_mainForm->show();
    CheckChineseFonts();
    if (!m_options.Program.isEmpty()) {
        const QString program = m_options.Program;
        // Opening waits for the event loop, so this method returns first and the window can appear
        // before the program takes over. The name is captured by value.
        QTimer::singleShot(0, this, [this, program] { OpenProgram(program); });
    }
}

// Builds the parameter block that makes the options window run by itself: the automatic-run
// parameters for the user's rights, then the numbered conditions, then the outputs. Gives nothing
// for a date that cannot be read or a condition file that does not exist.
std::optional<QList<TFormParam>> THostSession::BatchParams(QString *error)
{
    const auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return std::nullopt;
    };
    const THostDirectory directory(m_database);
    const TProgramRights rights = directory.Rights(m_userId, m_options.Program);
    QList<TFormParam> params = TProgramRunner::AutoRunParams(rights.AppPower);

    // The conditions, by the names the options windows know.
    const std::optional<TCompanyInfo> company = directory.Company(m_companyId);
    bool isROC = false;
    if (company) {
        for (const auto &[column, value] : company->Settings)
            isROC = isROC || (column.compare(u"CAA002"_s, Qt::CaseInsensitive) == 0 && value.trimmed() == u"T");
    }
    QList<TFormParam> keys;
    for (const auto &[option, name, typed] : {std::tuple{u"--date-from"_s, u"DateFrom"_s, m_options.DateFrom},
                                              std::tuple{u"--date-to"_s, u"DateTo"_s, m_options.DateTo}}) {
        if (typed.isEmpty())
            continue;
        // The typed text is read in the company's calendar but passed on as a western date:
        // 113/01/05 of a ROC company becomes 20240105, as 113 + 1911 = 2024.
        const std::optional<QString> date = ParseTypedDate(typed, isROC);
        if (!date)
            return fail(u"%1 \"%2\" is no date (%3)"_s.arg(
                option, typed,
                isROC ? u"this company counts ROC years: 1130105 or 113/01/05"_s : u"20240105 or 2024/01/05"_s));
        keys.append({name, *date});
    }
    if (!m_options.StoreFrom.isEmpty())
        keys.append({u"StoreFrom"_s, m_options.StoreFrom});
    if (!m_options.StoreTo.isEmpty())
        keys.append({u"StoreTo"_s, m_options.StoreTo});
    // Only the switched-off state is sent; without the flag the key is left out, and a condition
    // file or the program's own default can decide.
    if (m_options.NoDocTotals)
        keys.append({u"DocTotals"_s, u"F"_s});
    if (m_options.NoDayTotals)
        keys.append({u"DayTotals"_s, u"F"_s});
    // The automatic-run parameters may bring a count of their own. It is removed first because
    // ParamValue takes the first match, and the old count would hide the new one.
    params.removeIf([](const TFormParam &p) { return p.first == u"_KeyCount"_s; });
    params.append({u"_KeyCount"_s, QString::number(keys.size())});
    // Names and values are paired by a number from 1. With --date-from and --store-from given,
    // _KeyCount is 2, _KeyName1 is DateFrom and _KeyName2 is StoreFrom.
    for (qsizetype i = 0; i < keys.size(); ++i) {
        params.append({u"_KeyName"_s + QString::number(i + 1), keys.at(i).first});
        params.append({u"_KeyValue"_s + QString::number(i + 1), keys.at(i).second});
    }

    // The outputs, as the options window's own batch entries.
    if (!m_options.Condition.isEmpty()) {
        const QFileInfo condition(m_options.Condition);
        if (!condition.isFile())
            return fail(u"the condition file %1 does not exist"_s.arg(condition.absoluteFilePath()));
        params.append({u"_BatchCondition"_s, condition.absoluteFilePath()});
    }
    if (!m_options.Export.isEmpty()) {
        params.append({u"_BatchExport"_s, QFileInfo(m_options.Export).absoluteFilePath()});
        params.append({u"_BatchExportKind"_s, QString::number(m_options.ExportKind())});
    }
    if (!m_options.DataView.isEmpty()) {
        params.append({u"_BatchDataView"_s, QFileInfo(m_options.DataView).absoluteFilePath()});
        params.append({u"_BatchDataViewStyle"_s, m_options.DataViewStyle});
    }
    if (!m_options.Pictures.isEmpty()) {
        // Passes a path stem rather than a folder: the folder out gives the absolute path of
        // out/page.
        params.append({u"_BatchPictures"_s, QDir(m_options.Pictures).absoluteFilePath(u"page"_s)});
        // An empty picture kind gives -1, which is raised to 0, the bmp default.
        params.append(
            {u"_BatchPictureKind"_s, QString::number(std::max(0, THostOptions::PictureKindOf(m_options.PictureKind)))});
    }
    // Printing is on for a PDF file and also when no output was named, which means the default
    // printer. With --export alone it is "F"; with --pdf and --export together it is "T".
    params.append({u"_BatchPrint"_s, !m_options.Pdf.isEmpty() || !m_options.HasOutput() ? u"T"_s : u"F"_s});
    return params;
}

// Finds unusable targets before the report runs, so a long query is not wasted on a mistyped path.
// Returns the complaint, or nothing when all targets will do.
std::optional<QString> THostSession::CheckTargets() const
{
    for (const QString &file : {m_options.Pdf, m_options.Export, m_options.DataView}) {
        if (file.isEmpty())
            continue;
        const QFileInfo target(file);
        const QFileInfo folder(target.absolutePath());
        if (!folder.isDir())
            return u"cannot write %1: the folder %2 does not exist"_s.arg(target.absoluteFilePath(),
                                                                          folder.absoluteFilePath());
        if (target.isDir())
            return u"cannot write %1: it is a folder"_s.arg(target.absoluteFilePath());
    }
    if (!m_options.Pictures.isEmpty()) {
        const QString folder = QFileInfo(m_options.Pictures).absoluteFilePath();
        // Unlike the folders of the output files, which must exist, this one is created along with
        // its missing parents; mkpath also succeeds when it is already there.
        if (!QDir().mkpath(folder))
            return u"cannot create the picture folder %1"_s.arg(folder);
    }
    return std::nullopt;
}

// The exit code of the run: 2 when the options give no usable parameters, 1 for every other
// failure, 0 on success. Start must have succeeded, as the runner and the main form are used
// without a test.
int THostSession::RunBatch()
{
    m_log.SetEcho(true);
    QString why;
    const std::optional<QList<TFormParam>> params = BatchParams(&why);
    if (!params) {
        m_log.AddError(why + u" (see --help)"_s);
        return 2;
    }
    if (const std::optional<QString> bad = CheckTargets()) {
        m_log.AddError(*bad);
        return 1;
    }
    if (!CheckChineseFonts())
        return 1;

    auto dialogs = std::make_unique<TScriptedDialogService>();
    // Ownership moves to Dialogs below; this plain pointer stays valid only until the previous
    // service is put back, so the records have to be read before that.
    TScriptedDialogService *script = dialogs.get();
    // Loaded before the service is installed, so a bad script returns with the previous dialog
    // service still in place.
    if (!m_options.DialogScript.isEmpty() && !script->LoadScript(m_options.DialogScript, &why)) {
        m_log.AddError(u"the dialog script %1: %2"_s.arg(m_options.DialogScript, why));
        return 1;
    }
    std::unique_ptr<TDialogService> previous = Dialogs::SetService(std::move(dialogs));

    // The PDF file is printed beside its target and replaces it only when the
    // whole run succeeded: a failed run leaves the old report as it was.
    std::optional<Files::TReplacement> pdf;
    if (!m_options.Pdf.isEmpty()) {
        pdf.emplace(QFileInfo(m_options.Pdf).absoluteFilePath());
        TQRPrinterSettings::SetPrintToPdfFile(pdf->TempName());
        m_log.SetFileAlias(pdf->TempName(), pdf->FileName());
    }
    const auto endAlias = qScopeGuard([this] { m_log.SetFileAlias({}, {}); });
    // Errors logged earlier in the session do not count against this run; only an increase does.
    const qsizetype errorsBefore = m_log.ErrorCount();
    TTerminalProgress progress(m_log);
    m_progress = &progress;
    // Declared after the progress object and therefore run before its destructor, so LoadData
    // cannot meet a pointer to a destroyed object.
    const auto forget = qScopeGuard([this] { m_progress = nullptr; });
    bool opened = false;
    m_runner->Open(m_options.Program, m_mainForm.get(), 3, *params, &opened);
    // Windows free themselves later; let that happen before reporting.
    for (int i = 0; i < 3; ++i) {
        // Deferred deletions are sent explicitly because processEvents may hold them back when no
        // event loop is running. Several rounds are made since a destroyed window can post further
        // events and deletions.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    TQRPrinterSettings::SetPrintToPdfFile({});

    QStringList messages;
    for (const TDialogRecord &record : script->Records()) {
        if (record.kind == TDialogRecord::Message)
            messages.append(record.text);
    }
    // Without a script, only the dialogs that asked something went unanswered.
    int unanswered = script->UnansweredCount();
    if (m_options.DialogScript.isEmpty()) {
        // The low four bits of the flags hold the button set. MB_OK | MB_ICONERROR is 0x10 and
        // leaves 0, a mere notice; MB_YESNO leaves 4 and counts as a question. File dialogs and
        // other kinds always count.
        unanswered =
            int(std::count_if(script->Records().cbegin(), script->Records().cend(), [](const TDialogRecord &r) {
                return r.kind != TDialogRecord::Message || (r.flags & 0x0F) != MB_OK;
            }));
    }
    if (unanswered > 0)
        m_log.AddWarning(u"%1 dialog(s) were not answered by the dialog script"_s.arg(unanswered));
    Dialogs::SetService(std::move(previous));

    // Opening alone is not enough: a program may open and still log an error, for instance through
    // AppExcep, and then the PDF file must not replace the old one.
    bool ok = opened && m_log.ErrorCount() == errorsBefore;
    if (ok && pdf) {
        const QFileInfo printed(pdf->TempName());
        // A program can end without an error and without printing, for example when it found no
        // rows. An empty file is treated like a missing one, and the old report stays.
        if (!printed.exists() || printed.size() == 0) {
            m_log.AddError(u"%1 printed no PDF file %2"_s.arg(m_options.Program, pdf->FileName()));
            ok = false;
        } else if (!pdf->Commit(&why)) {
            m_log.AddError(u"cannot write %1: %2"_s.arg(pdf->FileName(), why));
            ok = false;
        }
    }
    // Reached after failures of the program and of the PDF file alike. The missing printer is
    // mentioned only when no output was named, since only then was the default printer needed.
    if (!ok) {
        if (!m_options.HasOutput() && TQRPrinterSettings::PrinterNames().isEmpty())
            m_log.AddNote(u"no printer is installed: name an output with --pdf, --export or --pictures"_s);
        // The program's last message to its user says why (no rows, a file it could not write).
        m_log.AddNote(messages.isEmpty() ? u"%1 failed"_s.arg(m_options.Program)
                                         : u"%1 failed: %2"_s.arg(m_options.Program, messages.constLast()));
        return 1;
    }
    for (const QString &message : std::as_const(messages))
        m_log.AddNote(u"message: %1"_s.arg(message));
    QStringList outputs;
    for (const QString &file : {m_options.Pdf, m_options.Export, m_options.Pictures}) {
        if (!file.isEmpty())
            outputs.append(file);
    }
    m_log.AddNote(outputs.isEmpty() ? u"%1 done"_s.arg(m_options.Program)
                                    : u"%1 done: %2"_s.arg(m_options.Program, outputs.join(u", "_s)));
    return 0;
}
