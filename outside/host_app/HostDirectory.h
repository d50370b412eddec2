#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class THostDatabase;

/// A program of the installation, from the program table MOXBCA.
struct TProgramInfo
{
    QString Name;    ///< BCA002, e.g. "KQDRP11"
    QString Caption; ///< BCA003
    QString Module;  ///< BCA004: the module, named as the system names it ("kqdrp11.dll")
    QString HelpContext; ///< BCA005
    QString Version; ///< BCA006
};

/// The signed-in user, from MOXBAA.
struct TUserInfo
{
    QString Id;
    QString Name;
};

/// A user's rights on a program, from MOXBAB.
struct TProgramRights
{
    QString AppPower = QStringLiteral("FFFFFFFFFF");
    bool Design = false;
    bool DesignCuser = false;
};

/// The company in use, from the company settings table MOXCAA.
struct TCompanyInfo
{
    QString Id;          ///< CAA001
    QString Name;        ///< CAA005
    QString ProductType; ///< CAA006: "DA1" or "DA2"
    /// Every column of the settings row, by column name (CAA002, CAA003, ...).
    QList<std::pair<QString, QString>> Settings;
};

/// The host's own tables of a company database: programs, users, rights,
/// messages and the company settings. Missing tables or rows read as nothing.
class THostDirectory
{
public:
    explicit THostDirectory(THostDatabase &database) : m_database(database) {}

    QList<TProgramInfo> Programs() const;
    std::optional<TProgramInfo> Program(const QString &name) const;
    QList<TUserInfo> Users() const;
    std::optional<TUserInfo> User(const QString &id) const;
    /// A user without a rights row has none on the program.
    TProgramRights Rights(const QString &userId, const QString &program) const;
    /// The company of that identifier; with an empty identifier the first one.
    std::optional<TCompanyInfo> Company(const QString &id) const;
    /// The message text of a nine-digit identifier; empty when unknown.
    QString Message(const QString &id) const;
    /// The descriptive text of a program (request kind 8); empty when unknown.
    QString VersionText(const QString &program) const;

private:
    THostDatabase &m_database;
};
