/*
 * Opens programs that live in loadable modules and keeps track of their windows. Open looks the
 * program up, reuses a visible window or builds the context document, loads the module, calls its
 * entry and drives the new window through properties found by name. The session must be set
 * before, since the context and the running-program row are made from it. Modules, windows and the
 * window of each program are kept in three members, and windows have to go before modules.
 */
#include "outside/host_app/ProgramRunner.h"

#include "host/PluginEntry.h"
#include "outside/host_app/ContextDocument.h"
#include "outside/host_app/HostDatabase.h"
#include "outside/host_app/HostDirectory.h"
#include "outside/host_app/HostLog.h"
#include "outside/host_app/Installation.h"
#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/core/Method.h"
#include "platform/core/TypInfo.h"
#include "platform/os/ComputerName.h"
#include "platform/os/DynamicModule.h"

#include <QDateTime>
#include <QDir>

using namespace Qt::StringLiterals;

// The entry is resolved by name at run time, where no compiler can check its type. This stops the
// build if the signature declared for plug-ins changes while the host's does not.
static_assert(std::is_same_v<PluginEntry::TStartPlugProc, quintptr (*)(quintptr, const unsigned char *)>,
              "the host calls StartPlug with the plug-in entry's signature");

namespace {

// A component crosses the module boundary as the address of its QObject.
quintptr Handle(TComponent *component)
{
    // Self() matters here: a component that is also a widget has two base classes, and the
    // TComponent address need not equal the QObject address. ComponentOf casts back to QObject, so
    // both sides must use that one. Zero stands for no component.
    return component ? reinterpret_cast<quintptr>(component->Self()) : 0;
}

TComponent *ComponentOf(quintptr handle)
{
    return handle ? AsComponent(reinterpret_cast<QObject *>(handle)) : nullptr;
}

// The name of this computer as the programs write it into MOXBWA.
QString ComputerNameOrDefault()
{
    const QString name = ComputerName::localName();
    return name.isEmpty() ? u"VK"_s : name;
}

} // namespace

// The three references are kept, so the database, installation and log must outlive the runner.
TProgramRunner::TProgramRunner(THostDatabase &database, const TInstallation &installation, THostLog &log)
    : m_database(database), m_installation(installation), m_log(log)
{}

// The destructor body runs before the members are destroyed, so m_modules still holds the modules
// here. A window already gone, perhaps deleted along with its parent, is a null pointer, and
// deleting that does nothing.
TProgramRunner::~TProgramRunner()
{
    // Windows of a module must go before the module does.
    for (const QPointer<QWidget> &window : std::as_const(m_windows))
        delete window.data();
}

QList<QPointer<QWidget>> TProgramRunner::Windows() const
{
    QList<QPointer<QWidget>> alive;
    // Entries of destroyed windows stay in m_windows as null pointers and are left out here.
    for (const QPointer<QWidget> &w : m_windows) {
        if (w)
            alive.append(w);
    }
    return alive;
}

QList<TFormParam> TProgramRunner::AutoRunParams(const QString &appPower)
{
    return {{u"_Parent"_s, u"MOXHOST"_s},
            {u"_ParentLimit"_s, appPower},
            {u"_KeyCount"_s, u"0"_s},
            {u"_ParamCount"_s, u"1"_s},
            {u"_ParamValue1"_s, u"1"_s}};
}

// Program, user and company are checked in that order, and the first one missing is logged and
// ends the work. The empty string returned then is what Open takes as failure.
QString TProgramRunner::ContextFor(const QString &program, const QList<TFormParam> &recive)
{
    const THostDirectory directory(m_database);
    const std::optional<TProgramInfo> info = directory.Program(program);
    if (!info) {
        m_log.AddError(u"there is no program \"%1\" in this installation's program table"_s.arg(program));
        return {};
    }
    const std::optional<TUserInfo> user = directory.User(m_session.UserId);
    if (!user) {
        m_log.AddError(u"there is no user \"%1\""_s.arg(m_session.UserId));
        return {};
    }
    const std::optional<TCompanyInfo> company = directory.Company(m_session.CompanyId);
    if (!company) {
        m_log.AddError(u"the database holds no settings of company \"%1\""_s.arg(m_session.CompanyId));
        return {};
    }
    TContextInfo context;
    context.ConnectString = m_database.Connection().DisplayText();
    context.User = *user;
    context.Company = *company;
    context.Installation = m_installation;
    context.Program = *info;
    // Uses the identifiers from the records found, not the spelling the caller or session gave.
    context.Rights = directory.Rights(user->Id, info->Name);
    context.Recive = recive;
    return ContextDocument::Build(context);
}

TProgramRunner::TStartPlug TProgramRunner::LoadEntry(const QString &program, const QString &module)
{
    if (module.trimmed().isEmpty()) {
        m_log.AddError(u"program %1 names no module"_s.arg(program));
        return nullptr;
    }
    const QStringList folders = m_installation.ModuleFolders();
    QStringList tried;
    for (const QString &folder : folders) {
        // Only the file name of the module entry counts: "sub/ABC.dll" is looked for as "ABC.dll"
        // in each module folder.
        const QString name = folder + QFileInfo(module.trimmed()).fileName();
        const QStringList files = DynamicModule::platformFileNames(name);
        bool present = false;
        for (const QString &f : files)
            present = present || QFileInfo::exists(f);
        tried += files;
        // Only an absent file moves the search to the next folder. A module that is present but
        // does not load, or lacks the entry, ends it with an error, so a later folder never hides
        // a broken module.
        if (!present)
            continue;
        auto loaded = std::make_unique<DynamicModule>();
        if (!loaded->load(name, DynamicModule::Residence::Resident)) {
            m_log.AddError(u"cannot load the module of %1: %2"_s.arg(program, loaded->errorString()));
            return nullptr;
        }
        const auto entry = loaded->resolveAs<TStartPlug>(PluginEntry::StartPlugName);
        if (!entry) {
            m_log.AddError(u"the module %1 of %2 exports no %3"_s.arg(loaded->fileName(), program,
                                                                      QLatin1StringView(PluginEntry::StartPlugName)));
            return nullptr;
        }
        // The module object is kept because the entry returned points into its code.
        m_modules.push_back(std::move(loaded));
        return entry;
    }
    m_log.AddError(u"the module %1 of %2 is missing (looked for %3)"_s.arg(module, program, tried.join(u", "_s)));
    return nullptr;
}

void TProgramRunner::RegisterRunning(const QString &program)
{
    // The table is optional and a failed insert is only a warning: neither keeps the program from
    // opening.
    if (!m_database.HasTable(u"MOXBWA"_s))
        return;
    const TQueryAnswer written =
        m_database.Query(u"INSERT INTO MOXBWA (BWA001, BWA002, BWA003, BWA004, BWA005) VALUES (?, ?, ?, ?, ?)"_s,
                         {ComputerNameOrDefault(), m_session.UserId, program.toUpper(),
                          QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s), m_session.CompanyId});
    if (!written.Ok)
        m_log.AddWarning(u"cannot write the running-program row of %1: %2"_s.arg(program, written.Error));
}

QString TProgramRunner::Open(const QString &program, TComponent *owner, qint32 showStyle,
                             const QList<TFormParam> &recive, bool *ok)
{
    // Cleared first, so each early return below reports failure without further code.
    if (ok)
        *ok = false;
    const std::optional<TProgramInfo> info = THostDirectory(m_database).Program(program);
    if (!info) {
        m_log.AddError(u"there is no program \"%1\" in this installation's program table"_s.arg(program));
        return {};
    }
    // One window per program: a program that is open comes to the front.
    const QString key = info->Name.toUpper();
    // The key is the table's name in upper case, so "abc" and "ABC" find the same window. A
    // destroyed window reads as null and a hidden one is not reused; in both cases a new window is
    // made and takes over the entry. For a reused window recive has no effect and the returned
    // text is empty.
    if (QWidget *open = m_open.value(key); open && open->isVisible()) {
        open->showNormal();
        open->raise();
        open->activateWindow();
        if (ok)
            *ok = true;
        return {};
    }
    // Built before the module is loaded, so an unknown user or company fails without running any
    // code of the program.
    const QString context = ContextFor(info->Name, recive);
    if (context.isEmpty())
        return {};
    const TStartPlug startPlug = LoadEntry(info->Name, info->Module);
    if (!startPlug)
        return {};

    const unsigned char params[256] = {}; // an empty short string: StartPlug copies and ignores it
    const quintptr handle = startPlug(Handle(owner), params);
    TComponent *component = ComponentOf(handle);
    QWidget *window = component ? qobject_cast<QWidget *>(component->Self()) : nullptr;
    if (!window) {
        m_log.AddError(u"StartPlug of %1 created no window"_s.arg(info->Name));
        return {};
    }
    // Recorded before the window is used: a modal show may hold this call until the window closes,
    // and another Open meanwhile must find it.
    m_windows.append(window);
    m_open.insert(key, window);
    // The show handler may free the window itself, as styles 0 and 3 do. The guard then turns
    // null, so the deletes below cannot free it twice.
    const QPointer<QWidget> guard(window);

    QString result;
    try {
        // A missing property becomes an empty QMetaProperty, which fails the kind check, so the
        // value is set only on a string property. The context goes in before the show handler
        // runs.
        if (TypInfo::PropKind(TypInfo::GetPropInfo(window, u"Metaphor").value_or(QMetaProperty()))
                != TypInfo::TPropKind::String
            || !TypInfo::SetPropValue(window, u"Metaphor", context)) {
            m_log.AddError(u"the window of %1 publishes no string property Metaphor"_s.arg(info->Name));
            delete guard.data();
            return {};
        }
        const TMethod show = TypInfo::GetPropValue(window, u"onVkShowIt").value<TMethod>();
        if (show.IsEmpty()) {
            m_log.AddError(u"the window of %1 has no onVkShowIt handler"_s.arg(info->Name));
            delete guard.data();
            return {};
        }
        // Written before the show, which may return only after a modal window has closed.
        RegisterRunning(info->Name);
        // The handler fills result by reference; a false return means its parameters do not match
        // TVkShowitEvent.
        if (!show.Call<TVkShowitEvent>(showStyle, result)) {
            m_log.AddError(u"the onVkShowIt handler of %1 does not take (ShowStyle, var Return)"_s.arg(info->Name));
            delete guard.data();
            return {};
        }
    } catch (const Exception &e) {
        // The window is not deleted here; it stays in m_windows, and the destructor frees it if it
        // still exists.
        m_log.AddError(u"%1: %2"_s.arg(info->Name, e.Message()));
        return {};
    } catch (const std::exception &e) {
        m_log.AddError(u"%1: %2"_s.arg(info->Name, QString::fromUtf8(e.what())));
        return {};
    }
    if (ok)
        *ok = true;
    return result;
}
