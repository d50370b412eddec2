/*
 * Turns an installation root into absolute folder paths and keeps the contents of its MOX.ini in
 * memory. Paths are computed from the root on demand, so they work before Load. Load replaces the
 * company list and the defaults from the file, setters may change them, and Save writes the result
 * back. The company list is shared state: database lookups search it in order, and its first entry
 * stands in when no default company is set.
 */
#include "outside/host_app/Installation.h"

#include "platform/os/Files.h"
#include "platform/os/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {
const QString HostSection = u"Host"_s;
const QString CompaniesSection = u"Companies"_s;
} // namespace

// cleanPath drops a trailing separator, so "/opt/mox/" becomes "/opt/mox" and Folder(Bin) gives
// "/opt/mox/BIN/". An empty root stays empty and fails the folder check in Load.
TInstallation::TInstallation(const QString &root)
    : m_root(root.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(root).absoluteFilePath()))
{}

QString TInstallation::FolderName(TFolder folder)
{
    switch (folder) {
    case RptFormat:
        return u"RPTFORMAT"_s;
    case LastCnd:
        return u"LASTCND"_s;
    case Modify:
        return u"modify"_s;
    case Temp:
        return u"Temp"_s;
    case Fax:
        return u"FAX"_s;
    case Log:
        return u"LOG"_s;
    case Bin:
        return u"BIN"_s;
    case Data:
        return u"DATA"_s;
    }
    return {};
}

QList<TInstallation::TFolder> TInstallation::AllFolders()
{
    // CreateFolders creates just what is listed here, so a value added to TFolder needs an entry
    // here as well as a case in FolderName.
    return {RptFormat, LastCnd, Modify, Temp, Fax, Log, Bin, Data};
}

QString TInstallation::Folder(TFolder folder) const
{
    return m_root + u'/' + FolderName(folder) + u'/';
}

bool TInstallation::CreateFolders(QString *error) const
{
    const QList<TFolder> folders = AllFolders();
    for (TFolder f : folders) {
        if (!Files::forceFolders(Folder(f))) {
            if (error)
                *error = u"cannot create the folder %1"_s.arg(Folder(f));
            return false;
        }
    }
    return true;
}

QString TInstallation::SettingsFile() const
{
    return m_root + u"/MOX.ini"_s;
}

bool TInstallation::Load(QString *error)
{
    // Cleared before the checks, so a failed Load leaves no companies of an earlier one.
    m_companies.clear();
    if (!QFileInfo(m_root).isDir()) {
        if (error)
            *error = u"the installation folder %1 does not exist"_s.arg(m_root);
        return false;
    }
    if (!QFileInfo::exists(SettingsFile())) {
        if (error)
            *error = u"%1 is no installation folder: it has no MOX.ini"_s.arg(m_root);
        return false;
    }
    IniFile ini;
    if (!ini.load(SettingsFile(), error))
        return false;
    const QStringList ids = ini.readSection(CompaniesSection);
    for (const QString &id : ids)
        m_companies.append({id, ini.readString(CompaniesSection, id)});
    m_defaultCompany = ini.readString(HostSection, u"DefaultCompany"_s);
    m_defaultUser = ini.readString(HostSection, u"DefaultUser"_s);
    m_locale = ini.readString(HostSection, u"Locale"_s).trimmed();
    if (m_companies.isEmpty()) {
        if (error)
            *error = u"%1 lists no company"_s.arg(SettingsFile());
        return false;
    }
    return true;
}

bool TInstallation::Save(QString *error) const
{
    IniFile ini;
    // Writes the effective default: with companies "A01" and "B02" and no default set, "A01" goes
    // into the file.
    ini.writeString(HostSection, u"DefaultCompany"_s, DefaultCompany());
    ini.writeString(HostSection, u"DefaultUser"_s, m_defaultUser);
    if (!m_locale.isEmpty())
        ini.writeString(HostSection, u"Locale"_s, m_locale);
    for (const auto &[id, setting] : m_companies)
        ini.writeString(CompaniesSection, id, setting);
    return ini.saveAs(SettingsFile(), error);
}

QString TInstallation::DatabaseSetting(const QString &company) const
{
    for (const auto &[id, setting] : m_companies) {
        // Only the argument is trimmed: " a01 " finds the identifier "A01". The first match in
        // list order wins.
        if (id.compare(company.trimmed(), Qt::CaseInsensitive) == 0)
            return setting;
    }
    return {};
}

QString TInstallation::DefaultCompany() const
{
    if (!m_defaultCompany.isEmpty() || m_companies.isEmpty())
        return m_defaultCompany;
    return m_companies.first().first;
}

QStringList TInstallation::ModuleFolders() const
{
    QStringList folders = {Folder(Bin), m_root + u'/'};
    if (QCoreApplication::instance())
        folders.append(QCoreApplication::applicationDirPath() + u'/');
    return folders;
}
