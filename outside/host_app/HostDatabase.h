#pragma once

#include "outside/host_app/HostConnection.h"
#include "outside/host_app/RecordSetText.h"
#include "outside/host_app/SqlTranslator.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class QSqlError;
struct TCodePacket;
struct TProcedureCall;

/// The outcome of a statement: its rows when it returns any.
struct TQueryAnswer
{
    bool Ok = false;
    QString Error;
    bool HasRows = false; ///< the statement returns rows (possibly none)
    QList<TRecordSetColumn> Columns;
    QList<QVariantList> Rows;

    /// The answer as record-set text (an empty record set without rows);
    /// nothing, with error set, when a value does not convert to its column's
    /// type.
    std::optional<QString> RecordSet(QString *error = nullptr) const;
};

/// A company database, on SQLite or PostgreSQL, that runs the plug-in's SQL.
///
/// Statements arrive in the SQL Server dialect and are translated
/// (SqlTranslator); "exec" of the procedures the host provides (SaveToMOXBUE)
/// runs here with the passed values bound as data. Table and column names
/// come back in upper case as the company's schema declares them, also from
/// PostgreSQL, which folds unquoted names to lower case.
class THostDatabase
{
public:
    THostDatabase();
    ~THostDatabase();
    THostDatabase(const THostDatabase &) = delete;
    THostDatabase &operator=(const THostDatabase &) = delete;

    /// Connects. With create an SQLite file or PostgreSQL schema is created
    /// when missing; without it they must exist. False with error set (the
    /// password never appears in it).
    bool Open(const THostConnection &connection, bool create, QString *error = nullptr);
    void Close();
    bool IsOpen() const;
    const THostConnection &Connection() const { return m_connection; }
    TSqlBackend Backend() const { return m_connection.Backend; }
    /// The Qt connection (valid while open).
    QSqlDatabase Sql() const;

    /// Runs statements of the plug-in's dialect, separated by ";": the answer
    /// is that of the last statement that returns rows, cut to maxRows when
    /// that is above 0. The first failing statement ends the run.
    TQueryAnswer Execute(const QString &sql, int maxRows = 0);
    /// Execute inside a read-only transaction that is rolled back afterwards:
    /// a statement that would change the database (or a procedure that
    /// writes) fails and nothing is written.
    TQueryAnswer ExecuteReadOnly(const QString &sql, int maxRows = 0);
    /// Runs one native statement with bound values.
    TQueryAnswer Query(const QString &sql, const QVariantList &binds = {}, int maxRows = 0);
    /// Resolves a code packet: the rows of the code table whose key column
    /// (the table's three-letter code followed by the identifier) holds one of
    /// the values, that satisfy the filter, in the packet's order.
    TQueryAnswer Code(const TCodePacket &packet);

    /// Upper-case names of the tables and views.
    QStringList Tables();
    bool HasTable(const QString &table);
    /// Upper-case column names of a table, in table order.
    QStringList Columns(const QString &table);
    /// The query that stands for "sysobjects": tables ("U"), views ("V") and
    /// the host's procedures ("P").
    QString CatalogueQuery();
    /// What the translator needs of this database; refreshed after DDL.
    const TSqlDialect &Dialect();
    /// Forgets the cached catalogue (after the schema changed).
    void InvalidateCatalogue();

    /// The procedures the host provides.
    static QStringList ProcedureNames();

private:
    TQueryAnswer RunStatement(const QString &sql, int maxRows);
    TQueryAnswer RunProcedure(const TProcedureCall &call);
    TQueryAnswer Fail(const QString &error) const;

    QString m_connectionName;
    THostConnection m_connection;
    std::optional<TSqlDialect> m_dialect;
    std::optional<QStringList> m_tables;
};

/// The database's own text of an error, or Qt's when the driver gives none.
QString SqlErrorText(const QSqlError &error);
