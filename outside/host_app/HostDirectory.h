#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

class THostDatabase;

/// A program of the installation, from the program table MOXBCA.
struct TProgramInfo
{
    QString Name;        ///< BCA002, e.g. "KQDRP11"
    QString Caption;     ///< BCA003
    QString Module;      ///< BCA004: the module, named as the system names it ("kqdrp11.dll")
    QString HelpContext; ///< BCA005
    QString Version;     ///< BCA006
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

/// The captions of a table and its columns, from the caption table MOXBFA
/// (BFA001 table, BFA002 column or empty for the table itself, BFA003 caption).
struct TTableCaptions
{
    QString Table;                              ///< the table in words, e.g. "倉庫資料"
    QList<std::pair<QString, QString>> Columns; ///< column name (upper case) and caption
    /// The caption of a column; the column's name when it has none.
    QString Column(const QString &name) const;
};

/// The host's own tables of a company database: programs, users, rights,
/// messages, the company settings and the captions of tables and columns.
/// Missing tables or rows read as nothing.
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
    /// The captions of a table and its columns; empty ones without a caption table.
    TTableCaptions Captions(const QString &table) const;

private:
    THostDatabase &m_database;
};
