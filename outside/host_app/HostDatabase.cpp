#include "outside/host_app/HostDatabase.h"

#include "outside/host_app/HostPackets.h"
#include "outside/host_app/ProcedureCall.h"
#include "outside/host_app/SqlLexer.h"
#include "platform/core/Exception.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <atomic>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

QString QuoteName(const QString &name)
{
    return u'"' + QString(name).replace(u"\""_s, u"\"\""_s) + u'"';
}

// "ident [ASC|DESC], ..." and nothing else.
bool IsOrderList(const QString &order)
{
    const QStringList items = order.split(u',');
    for (const QString &item : items) {
        const QStringList words = item.simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.isEmpty() || words.size() > 2 || !SqlLexer::IsIdentifier(words[0]))
            return false;
        if (words.size() == 2 && words[1].compare(u"ASC"_s, Qt::CaseInsensitive) != 0
            && words[1].compare(u"DESC"_s, Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

// SQLite types a column by its declaration, or by its value in the first
// row when it has none (UnknownType when that is NULL), while every value
// keeps its own storage class: an integer column may hold reals (a NUMERIC
// expression whose first value was whole) and 64-bit integers. The column's
// type becomes the first value's when it had none, and widens from integer to
// what its values need. Text in a number column is left to the conversion.
QMetaType::Type SQLiteColumnType(QMetaType::Type type, const QList<QVariantList> &rows, int column)
{
    const auto isInteger = [](int t) { return t == QMetaType::Int || t == QMetaType::LongLong; };
    if (type != QMetaType::UnknownType && !isInteger(type))
        return type;
    for (const QVariantList &row : rows) {
        const QVariant &v = row[column];
        if (v.isNull())
            continue;
        const int t = v.typeId();
        if (type == QMetaType::UnknownType) {
            type = QMetaType::Type(t);
            if (!isInteger(type))
                return type;
        } else if (t == QMetaType::Double) {
            return QMetaType::Double;
        } else if (type == QMetaType::Int && t == QMetaType::LongLong
                   && (v.toLongLong() < std::numeric_limits<qint32>::min()
                       || v.toLongLong() > std::numeric_limits<qint32>::max())) {
            type = QMetaType::LongLong;
        }
    }
    return type == QMetaType::UnknownType ? QMetaType::QString : type;
}

// Why an SQLite file could not be read. A lock held by another program (an
// open write transaction) is no sign of a damaged file.
QString SQLiteOpenError(const QString &where, const QSqlError &error)
{
    // SQLITE_BUSY and SQLITE_LOCKED, with or without their extended codes.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    if (code == 5 || code == 6)
        return u"the database %1 is locked by another program; try again when it has finished (%2)"_s.arg(
            where, SqlErrorText(error));
    return u"%1 is not a readable SQLite database: %2"_s.arg(where, SqlErrorText(error));
}

// Values reach PostgreSQL as standard string literals, where a backslash is
// an ordinary character. A database or role configured with
// standard_conforming_strings = off would read \' as an escaped quote and let
// a typed value end its literal, so every connection switches it on, and a
// connection where that does not hold is refused.
bool UseStandardStrings(const QSqlDatabase &db, QString *why)
{
    QSqlQuery q(db);
    if (!q.exec(u"SET standard_conforming_strings = on"_s)) {
        *why = u"cannot switch standard_conforming_strings on: "_s + SqlErrorText(q.lastError());
        return false;
    }
    if (!q.exec(u"SHOW standard_conforming_strings"_s) || !q.next()
        || q.value(0).toString().compare(u"on"_s, Qt::CaseInsensitive) != 0) {
        *why = u"the server does not keep standard_conforming_strings on"_s;
        return false;
    }
    return true;
}

} // namespace

QString SqlErrorText(const QSqlError &error)
{
    QString text = error.databaseText().trimmed();
    if (text.isEmpty())
        text = error.text().trimmed();
    return text;
}

std::optional<QString> TQueryAnswer::RecordSet(QString *error) const
{
    TRecordSetText text(Columns);
    for (const QVariantList &row : Rows) {
        try {
            text.AddRow(row);
        } catch (const EConvertError &e) {
            if (error)
                *error = u"row %1: %2"_s.arg(text.RowCount() + 1).arg(e.Message());
            return std::nullopt;
        }
    }
    return text.Text();
}

THostDatabase::THostDatabase()
{
    static std::atomic<int> counter{0};
    m_connectionName = u"moxhost-%1"_s.arg(++counter);
}

THostDatabase::~THostDatabase()
{
    Close();
}

QSqlDatabase THostDatabase::Sql() const
{
    return QSqlDatabase::database(m_connectionName, false);
}

bool THostDatabase::IsOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && Sql().isOpen();
}

void THostDatabase::Close()
{
    if (QSqlDatabase::contains(m_connectionName)) {
        {
            QSqlDatabase db = Sql();
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_dialect.reset();
    m_tables.reset();
}

bool THostDatabase::Open(const THostConnection &connection, bool create, QString *error)
{
    Close();
    m_connection = connection;
    QString why;
    const QString where = connection.DisplayText();
    if (connection.Backend == TSqlBackend::SQLite) {
        const QFileInfo file(connection.File);
        if (!create && !file.exists())
            why = u"the database file %1 does not exist"_s.arg(where);
        else if (!create && !file.isReadable())
            why = u"the database file %1 cannot be read"_s.arg(where);
        if (why.isEmpty()) {
            QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_connectionName);
            db.setDatabaseName(connection.File);
            if (!db.open()) {
                why = u"cannot open the database %1: %2"_s.arg(where, SqlErrorText(db.lastError()));
            } else {
                QSqlQuery probe(db);
                if (!probe.exec(u"SELECT count(*) FROM sqlite_master"_s))
                    why = SQLiteOpenError(where, probe.lastError());
                else {
                    probe.exec(u"PRAGMA foreign_keys = OFF"_s);
                    // Other programs write the file too (the application
                    // server): wait for their transactions to end.
                    probe.exec(u"PRAGMA busy_timeout = 10000"_s);
                }
            }
        }
    } else {
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QPSQL"_s, m_connectionName);
        db.setHostName(connection.Host);
        db.setPort(connection.Port);
        db.setDatabaseName(connection.Database);
        db.setUserName(connection.User);
        db.setPassword(connection.Password);
        if (!db.open()) {
            why = u"cannot connect to %1: %2"_s.arg(where, SqlErrorText(db.lastError()));
        } else if (!UseStandardStrings(db, &why)) {
            why = u"cannot use %1: %2"_s.arg(where, why);
        } else if (!connection.Schema.isEmpty()) {
            QSqlQuery q(db);
            if (create)
                q.exec(u"CREATE SCHEMA IF NOT EXISTS "_s + QuoteName(connection.Schema));
            q.prepare(u"SELECT 1 FROM information_schema.schemata WHERE schema_name = ?"_s);
            q.addBindValue(connection.Schema);
            if (!q.exec() || !q.next())
                why = u"the schema %1 does not exist in %2"_s.arg(connection.Schema, where);
            else if (!q.exec(u"SET search_path TO "_s + QuoteName(connection.Schema)))
                why = u"cannot use the schema %1: %2"_s.arg(connection.Schema, SqlErrorText(q.lastError()));
        }
    }
    if (!why.isEmpty()) {
        Close();
        if (error)
            *error = why;
        return false;
    }
    return true;
}

TQueryAnswer THostDatabase::Fail(const QString &error) const
{
    TQueryAnswer answer;
    answer.Error = error;
    return answer;
}

QStringList THostDatabase::ProcedureNames()
{
    return {u"SaveToMOXBUE"_s};
}

QStringList THostDatabase::Tables()
{
    if (m_tables)
        return *m_tables;
    QStringList tables;
    QSqlQuery q(Sql());
    q.setForwardOnly(true);
    const QString sql =
        Backend() == TSqlBackend::SQLite
            ? u"SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%' ORDER BY name"_s
            : u"SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() ORDER BY table_name"_s;
    if (q.exec(sql)) {
        while (q.next())
            tables.append(q.value(0).toString().toUpper());
    }
    // A catalogue that could not be read whole is not kept.
    if (!q.lastError().isValid())
        m_tables = tables;
    return tables;
}

bool THostDatabase::HasTable(const QString &table)
{
    return Tables().contains(table.trimmed().toUpper());
}

QStringList THostDatabase::Columns(const QString &table)
{
    QStringList columns;
    if (!HasTable(table))
        return columns;
    const QSqlRecord record = Sql().record(Backend() == TSqlBackend::SQLite ? table : table.toLower());
    for (int i = 0; i < record.count(); ++i)
        columns.append(record.fieldName(i).toUpper());
    return columns;
}

QString THostDatabase::CatalogueQuery()
{
    QString procedures;
    if (HasTable(u"MOXBUE"_s)) {
        const QStringList names = ProcedureNames();
        for (const QString &name : names)
            procedures += u" UNION ALL SELECT "_s + SqlLexer::QuoteString(name) + u", 'P'"_s;
    }
    if (Backend() == TSqlBackend::SQLite)
        return u"SELECT UPPER(name) AS name, CASE type WHEN 'view' THEN 'V' ELSE 'U' END AS xtype"
               " FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite_%'"_s
               + procedures;
    return u"SELECT CAST(UPPER(table_name) AS varchar) AS name,"
           " CAST(CASE table_type WHEN 'VIEW' THEN 'V' ELSE 'U' END AS varchar) AS xtype"
           " FROM information_schema.tables WHERE table_schema = current_schema()"_s
           + procedures;
}

const TSqlDialect &THostDatabase::Dialect()
{
    if (m_dialect)
        return *m_dialect;
    TSqlDialect dialect;
    dialect.Backend = Backend();
    dialect.CatalogueQuery = CatalogueQuery();
    QSqlQuery q(Sql());
    q.setForwardOnly(true);
    if (Backend() == TSqlBackend::SQLite) {
        const QStringList tables = Tables();
        for (const QString &table : tables) {
            if (!q.exec(u"PRAGMA table_info("_s + QuoteName(table) + u')'))
                continue;
            while (q.next()) {
                const QString type = q.value(2).toString().toUpper();
                if (type.contains(u"CHAR"_s) || type.contains(u"TEXT"_s) || type.contains(u"CLOB"_s))
                    dialect.TextColumns.insert(q.value(1).toString().toUpper());
            }
        }
    } else if (q.exec(u"SELECT column_name FROM information_schema.columns WHERE table_schema = current_schema()"
                      " AND data_type IN ('character varying', 'character', 'text')"_s)) {
        while (q.next())
            dialect.TextColumns.insert(q.value(0).toString().toUpper());
    }
    m_dialect = dialect;
    return *m_dialect;
}

void THostDatabase::InvalidateCatalogue()
{
    m_dialect.reset();
    m_tables.reset();
}

TQueryAnswer THostDatabase::Query(const QString &sql, const QVariantList &binds, int maxRows)
{
    if (!IsOpen())
        return Fail(u"the database is not open"_s);
    QSqlQuery q(Sql());
    q.setForwardOnly(true);
    bool ok = false;
    if (binds.isEmpty()) {
        ok = q.exec(sql);
    } else if (q.prepare(sql)) {
        for (const QVariant &v : binds)
            q.addBindValue(v);
        ok = q.exec();
    }
    if (!ok)
        return Fail(SqlErrorText(q.lastError()));
    TQueryAnswer answer;
    answer.Ok = true;
    answer.HasRows = q.isSelect();
    if (!answer.HasRows) {
        const QString head = sql.trimmed().section(u' ', 0, 0).toUpper();
        if (head == u"CREATE"_s || head == u"DROP"_s || head == u"ALTER"_s)
            InvalidateCatalogue();
        return answer;
    }
    const QSqlRecord record = q.record();
    const bool folded = Backend() == TSqlBackend::PostgreSQL;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        TRecordSetColumn column;
        column.Name = field.name();
        if (folded && column.Name == column.Name.toLower())
            column.Name = column.Name.toUpper();
        column.Type = QMetaType::Type(field.metaType().id());
        // Qt's drivers give a number's digits as its length and its decimals
        // as its precision.
        if (column.Type == QMetaType::Double) {
            column.Precision = field.length();
            column.Scale = field.precision();
        } else {
            column.Length = field.length();
        }
        answer.Columns.append(column);
    }
    bool cut = false;
    while (q.next()) {
        if (maxRows > 0 && answer.Rows.size() >= maxRows) {
            cut = true;
            break;
        }
        QVariantList row;
        row.reserve(record.count());
        for (int i = 0; i < record.count(); ++i)
            row.append(q.value(i));
        answer.Rows.append(std::move(row));
    }
    // next() also ends the rows when the fetch fails (a server that went away
    // while they streamed): the rows so far are not the answer.
    if (!cut && q.lastError().isValid())
        return Fail(
            u"fetching the rows failed after %1 row(s): %2"_s.arg(answer.Rows.size()).arg(SqlErrorText(q.lastError())));
    if (Backend() == TSqlBackend::SQLite) {
        for (int i = 0; i < answer.Columns.size(); ++i)
            answer.Columns[i].Type = SQLiteColumnType(answer.Columns[i].Type, answer.Rows, i);
    }
    return answer;
}

TQueryAnswer THostDatabase::Execute(const QString &sql, int maxRows)
{
    const QStringList statements = SqlTranslator::SplitStatements(sql);
    if (statements.isEmpty())
        return Fail(u"the request holds no statement"_s);
    TQueryAnswer last;
    for (const QString &statement : statements) {
        TQueryAnswer answer = RunStatement(statement, maxRows);
        if (!answer.Ok)
            return answer;
        if (answer.HasRows || !last.HasRows)
            last = std::move(answer);
    }
    return last;
}

TQueryAnswer THostDatabase::RunStatement(const QString &sql, int maxRows)
{
    if (ProcedureCall::IsCall(sql)) {
        QString error;
        const std::optional<TProcedureCall> call = ProcedureCall::Parse(sql, &error);
        if (!call)
            return Fail(error);
        return RunProcedure(*call);
    }
    bool ok = false;
    QString error;
    const QString native = SqlTranslator::Translate(sql, Dialect(), &ok, &error);
    if (!ok)
        return Fail(error);
    return Query(native, {}, maxRows);
}

TQueryAnswer THostDatabase::RunProcedure(const TProcedureCall &call)
{
    if (call.Name.compare(u"SaveToMOXBUE"_s, Qt::CaseInsensitive) != 0)
        return Fail(u"there is no procedure %1"_s.arg(call.Name));
    if (!HasTable(u"MOXBUE"_s))
        return Fail(u"the program-use log table MOXBUE does not exist"_s);
    // The program-use log: one row per call, the passed values bound as data.
    static const QStringList params = {u"BUE002"_s, u"BUE003"_s, u"BUE004"_s, u"BUE005"_s, u"BUE006"_s,
                                       u"BUE007"_s, u"BUE008"_s, u"BUE901"_s, u"BUE903"_s};
    for (const auto &[name, value] : call.Params) {
        if (!params.contains(name.toUpper()))
            return Fail(u"SaveToMOXBUE has no parameter @%1"_s.arg(name));
    }
    const QString now = QDateTime::currentDateTime().toString(u"yyyyMMddHHmmss"_s);
    QVariantList binds;
    for (const QString &p : params) {
        const QVariant v = call.Param(p);
        binds.append(v.isNull() ? QVariant(QString()) : v);
    }
    binds.append(now);
    binds.append(now);
    TQueryAnswer answer = Query(u"INSERT INTO MOXBUE (BUE002, BUE003, BUE004, BUE005, BUE006, BUE007, BUE008,"
                                " BUE901, BUE903, BUE902, BUE904) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s,
                                binds);
    answer.HasRows = false;
    return answer;
}

TQueryAnswer THostDatabase::Code(const TCodePacket &packet)
{
    const QString table = packet.Name.trimmed().toUpper();
    if (!SqlLexer::IsIdentifier(table) || !HasTable(table))
        return Fail(u"there is no code table \"%1\""_s.arg(packet.Name.trimmed()));
    QString sql = u"SELECT * FROM "_s + table;
    QStringList conditions;
    QVariantList binds;
    const QString id = packet.Id.trimmed();
    QStringList values;
    for (const QString &v : packet.Values) {
        if (!v.isEmpty())
            values.append(v);
    }
    if (!values.isEmpty()) {
        if (table.size() < 6 || id.isEmpty())
            return Fail(u"the code request on %1 gives values but no identifier"_s.arg(table));
        const QString key = table.mid(3, 3) + id.toUpper();
        if (!SqlLexer::IsIdentifier(key) || !Columns(table).contains(key))
            return Fail(u"the code table %1 has no key column %2"_s.arg(table, key));
        QStringList marks;
        for (const QString &v : std::as_const(values)) {
            marks.append(u"?"_s);
            binds.append(v);
        }
        conditions.append(key + u" IN ("_s + marks.join(u", "_s) + u')');
    }
    if (!packet.Filter.trimmed().isEmpty()) {
        bool ok = false;
        QString error;
        const QString filter = SqlTranslator::Translate(packet.Filter, Dialect(), &ok, &error);
        if (!ok)
            return Fail(u"the filter of the code request: "_s + error);
        conditions.append(u'(' + filter + u')');
    }
    if (!conditions.isEmpty())
        sql += u" WHERE "_s + conditions.join(u" AND "_s);
    if (!packet.OrderBy.trimmed().isEmpty()) {
        if (!IsOrderList(packet.OrderBy))
            return Fail(u"the sort order \"%1\" of the code request is not a column list"_s.arg(packet.OrderBy));
        sql += u" ORDER BY "_s + packet.OrderBy.simplified();
    }
    return Query(sql, binds, packet.MaxRows);
}

namespace {

// The first keyword of a statement that would end or change the read-only
// transaction it runs in (or the connection's settings), or empty.
QString TransactionControlWord(const QString &statement)
{
    static const QStringList words = {u"BEGIN"_s,  u"START"_s,     u"COMMIT"_s,  u"END"_s,    u"ROLLBACK"_s,
                                      u"ABORT"_s,  u"SAVEPOINT"_s, u"RELEASE"_s, u"SET"_s,    u"RESET"_s,
                                      u"PRAGMA"_s, u"ATTACH"_s,    u"DETACH"_s,  u"VACUUM"_s, u"PREPARE"_s};
    const QList<TSqlToken> tokens = SqlLexer::Tokenize(statement);
    for (const TSqlToken &token : tokens) {
        if (!token.IsSignificant())
            continue;
        const QString word = token.kind == TSqlToken::Word ? token.text.toUpper() : QString();
        return words.contains(word) ? word : QString();
    }
    return {};
}

} // namespace

TQueryAnswer THostDatabase::ExecuteReadOnly(const QString &sql, int maxRows)
{
    if (!IsOpen())
        return Fail(u"the database is not open"_s);
    const QStringList statements = SqlTranslator::SplitStatements(sql);
    for (const QString &statement : statements) {
        if (const QString word = TransactionControlWord(statement); !word.isEmpty())
            return Fail(u"%1 is not allowed in a read-only statement"_s.arg(word));
    }
    QSqlQuery control(Sql());
    const bool sqlite = Backend() == TSqlBackend::SQLite;
    // SQLite refuses every change while query_only is on; PostgreSQL within a
    // read-only transaction. The transaction is rolled back in every case.
    if (sqlite && !control.exec(u"PRAGMA query_only = ON"_s))
        return Fail(u"cannot start a read-only statement: "_s + SqlErrorText(control.lastError()));
    if (!control.exec(sqlite ? u"BEGIN"_s : u"BEGIN READ ONLY"_s)) {
        const QString why = SqlErrorText(control.lastError());
        if (sqlite)
            control.exec(u"PRAGMA query_only = OFF"_s);
        return Fail(u"cannot start a read-only transaction: "_s + why);
    }
    TQueryAnswer answer = Execute(sql, maxRows);
    control.exec(u"ROLLBACK"_s);
    if (sqlite)
        control.exec(u"PRAGMA query_only = OFF"_s);
    return answer;
}
