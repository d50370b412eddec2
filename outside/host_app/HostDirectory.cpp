/*
 * Reads the host's own tables through THostDatabase::Query and turns their rows into plain
 * structs. The methods that query ask HasTable first, so a company database that lacks the table
 * gives an empty or default result without running a statement on it. User and VersionText run no
 * SQL of their own: they build on Users and Program. No rows are kept here between calls, so a
 * change in the tables shows at the next call.
 */
#include "outside/host_app/HostDirectory.h"

#include "outside/host_app/HostDatabase.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

// Positions follow the order of ProgramColumns, so the two change together. A row that is too
// short reads as empty texts, because QList::value does not fail past the end.
TProgramInfo ProgramFromRow(const QVariantList &row)
{
    return {row.value(0).toString().trimmed(), row.value(1).toString(), row.value(2).toString().trimmed(),
            row.value(3).toString().trimmed(), row.value(4).toString().trimmed()};
}

// Callers append their own clause, which therefore starts with a blank.
const QString ProgramColumns = u"SELECT BCA002, BCA003, BCA004, BCA005, BCA006 FROM MOXBCA"_s;

} // namespace

QList<TProgramInfo> THostDirectory::Programs() const
{
    QList<TProgramInfo> programs;
    if (!m_database.HasTable(u"MOXBCA"_s))
        return programs;
    // BCA001 only sorts the list; it is not selected and shifts no position in the row.
    const TQueryAnswer answer = m_database.Query(ProgramColumns + u" ORDER BY BCA001, BCA002"_s);
    for (const QVariantList &row : answer.Rows)
        programs.append(ProgramFromRow(row));
    return programs;
}

std::optional<TProgramInfo> THostDirectory::Program(const QString &name) const
{
    if (!m_database.HasTable(u"MOXBCA"_s))
        return std::nullopt;
    // Upper case on both sides makes the match ignore case. The name is bound as a value, so
    // quotes in it cannot alter the statement.
    const TQueryAnswer answer =
        m_database.Query(ProgramColumns + u" WHERE UPPER(BCA002) = ?"_s, {name.trimmed().toUpper()}, 1);
    if (answer.Rows.isEmpty())
        return std::nullopt;
    return ProgramFromRow(answer.Rows.first());
}

QList<TUserInfo> THostDirectory::Users() const
{
    QList<TUserInfo> users;
    if (!m_database.HasTable(u"MOXBAA"_s))
        return users;
    const TQueryAnswer answer = m_database.Query(u"SELECT BAA001, BAA002 FROM MOXBAA ORDER BY BAA001"_s);
    for (const QVariantList &row : answer.Rows)
        users.append({row.value(0).toString().trimmed(), row.value(1).toString()});
    return users;
}

std::optional<TUserInfo> THostDirectory::User(const QString &id) const
{
    // Compares in memory with identifiers that Users has already trimmed, so padding in the table
    // does not matter. If two differ only in case, the first in BAA001 order wins.
    const QList<TUserInfo> users = Users();
    for (const TUserInfo &user : users) {
        if (user.Id.compare(id.trimmed(), Qt::CaseInsensitive) == 0)
            return user;
    }
    return std::nullopt;
}

TProgramRights THostDirectory::Rights(const QString &userId, const QString &program) const
{
    // The struct's defaults are the answer when the table or the row is missing.
    TProgramRights rights;
    if (!m_database.HasTable(u"MOXBAB"_s))
        return rights;
    const TQueryAnswer answer =
        m_database.Query(u"SELECT BAB003, BAB004, BAB005 FROM MOXBAB WHERE UPPER(BAB001) = ? AND UPPER(BAB002) = ?"_s,
                         {userId.trimmed().toUpper(), program.trimmed().toUpper()}, 1);
    if (answer.Rows.isEmpty())
        return rights;
    const QVariantList &row = answer.Rows.first();
    // A row that exists replaces the default AppPower even when its column is null or blank, which
    // gives an empty text.
    rights.AppPower = row.value(0).toString().trimmed();
    // Only a capital "T" grants the flag; "t", "Y" or null leaves it false.
    rights.Design = row.value(1).toString().trimmed() == u"T"_s;
    rights.DesignCuser = row.value(2).toString().trimmed() == u"T"_s;
    return rights;
}

std::optional<TCompanyInfo> THostDirectory::Company(const QString &id) const
{
    if (!m_database.HasTable(u"MOXCAA"_s))
        return std::nullopt;
    // All columns are fetched because Settings passes on the whole row.
    const TQueryAnswer answer =
        id.trimmed().isEmpty()
            ? m_database.Query(u"SELECT * FROM MOXCAA ORDER BY CAA001"_s, {}, 1)
            : m_database.Query(u"SELECT * FROM MOXCAA WHERE UPPER(CAA001) = ?"_s, {id.trimmed().toUpper()}, 1);
    if (answer.Rows.isEmpty())
        return std::nullopt;
    TCompanyInfo company;
    const QVariantList &row = answer.Rows.first();
    // Fields are found by name, since "SELECT *" promises no positions. Settings keeps each value
    // as stored while the named fields are trimmed: "DA1 " stays padded in Settings and becomes
    // "DA1" in ProductType.
    for (int i = 0; i < answer.Columns.size(); ++i) {
        const QString name = answer.Columns[i].Name.toUpper();
        const QString value = row.value(i).toString();
        company.Settings.append({name, value});
        if (name == u"CAA001"_s)
            company.Id = value.trimmed();
        else if (name == u"CAA005"_s)
            company.Name = value.trimmed();
        else if (name == u"CAA006"_s)
            company.ProductType = value.trimmed();
    }
    return company;
}

QString THostDirectory::Message(const QString &id) const
{
    if (!m_database.HasTable(u"MOXBMA"_s))
        return {};
    const TQueryAnswer answer = m_database.Query(u"SELECT BMA002 FROM MOXBMA WHERE BMA001 = ?"_s, {id.trimmed()}, 1);
    return answer.Rows.isEmpty() ? QString() : answer.Rows.first().value(0).toString();
}

QString THostDirectory::VersionText(const QString &program) const
{
    const std::optional<TProgramInfo> info = Program(program);
    if (!info)
        return {};
    // The arguments are filled in together, so a "%2" inside a caption is not expanded.
    return u"%1 %2\n版本：%3\n主程式：moxhost %4\n"_s.arg(info->Name, info->Caption, info->Version,
                                                          QCoreApplication::applicationVersion());
}

QString TTableCaptions::Column(const QString &name) const
{
    for (const auto &[column, caption] : Columns) {
        // A blank caption does not end the search, so a later entry for the same column can still
        // supply one.
        if (column.compare(name, Qt::CaseInsensitive) == 0 && !caption.trimmed().isEmpty())
            return caption.trimmed();
    }
    return name;
}

TTableCaptions THostDirectory::Captions(const QString &table) const
{
    TTableCaptions captions;
    if (!m_database.HasTable(u"MOXBFA"_s))
        return captions;
    const TQueryAnswer answer =
        m_database.Query(u"SELECT BFA002, BFA003 FROM MOXBFA WHERE UPPER(BFA001) = ?"_s, {table.trimmed().toUpper()});
    for (const QVariantList &row : answer.Rows) {
        const QString column = row.value(0).toString().trimmed().toUpper();
        // A row without a column name captions the table itself; if there are several, the last
        // one read stays.
        if (column.isEmpty())
            captions.Table = row.value(1).toString().trimmed();
        else
            captions.Columns.append({column, row.value(1).toString()});
    }
    return captions;
}
