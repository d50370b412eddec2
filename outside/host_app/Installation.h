#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

/// An installation folder of the host: its standard folders and its settings
/// file "MOX.ini", which lists the companies with their databases
/// ([Companies] ID=database setting) and the defaults ([Host] DefaultCompany,
/// DefaultUser, Locale).
class TInstallation
{
public:
    /// The folders of an installation, as the programs expect them.
    enum TFolder { RptFormat, LastCnd, Modify, Temp, Fax, Log, Bin, Data };

    explicit TInstallation(const QString &root = {});

    /// The installation folder, absolute, without a trailing separator.
    QString Root() const { return m_root; }
    /// A folder of the installation, with a trailing "/".
    QString Folder(TFolder folder) const;
    /// The folder's name in the installation ("RPTFORMAT", "LASTCND", ...).
    static QString FolderName(TFolder folder);
    static QList<TFolder> AllFolders();
    /// Creates the installation folder and its standard folders.
    bool CreateFolders(QString *error = nullptr) const;

    QString SettingsFile() const;
    /// Reads MOX.ini. False when it is missing or lists no company.
    bool Load(QString *error = nullptr);
    /// Writes MOX.ini (atomically) with the companies and defaults given.
    bool Save(QString *error = nullptr) const;

    /// Company identifiers in file order, with their database settings.
    const QList<std::pair<QString, QString>> &Companies() const { return m_companies; }
    void SetCompanies(const QList<std::pair<QString, QString>> &companies) { m_companies = companies; }
    /// The database setting of a company (compared without regard to case); empty when unknown.
    QString DatabaseSetting(const QString &company) const;
    QString DefaultCompany() const;
    void SetDefaultCompany(const QString &id) { m_defaultCompany = id; }
    QString DefaultUser() const { return m_defaultUser; }
    void SetDefaultUser(const QString &id) { m_defaultUser = id; }
    /// The language of the host's windows and Qt's dialogs ("zh_TW"); empty:
    /// the user's own locale.
    QString Locale() const { return m_locale; }
    void SetLocale(const QString &locale) { m_locale = locale; }

    /// Where program modules are looked for, in order: BIN, the installation
    /// folder, and the folder of the running host.
    QStringList ModuleFolders() const;

private:
    QString m_root;
    QList<std::pair<QString, QString>> m_companies;
    QString m_defaultCompany;
    QString m_defaultUser;
    QString m_locale;
};
