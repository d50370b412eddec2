#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

/// The database systems the host runs on.
enum class TSqlBackend { SQLite, PostgreSQL };

/// What the translator needs to know of the database it translates for.
struct TSqlDialect
{
    TSqlBackend Backend = TSqlBackend::SQLite;
    /// A query with the columns name and xtype that stands for "sysobjects":
    /// the backend's catalogue (see THostDatabase::CatalogueQuery).
    QString CatalogueQuery;
    /// Upper-case names of the text columns of the database's tables: a "+"
    /// next to one of them joins texts.
    QSet<QString> TextColumns;
};

/// Translates the SQL Server dialect that the plug-in speaks into SQLite's or
/// PostgreSQL's. String literals are copied as written, so translation never
/// changes what a literal holds; comments and spacing stay.
///
/// Rewritten: "+" between texts (a string literal, a text column or a text
/// function on either side of an additive chain) becomes "||", operands being
/// parenthesised where precedence would differ; "select X = expr" becomes
/// "expr AS X" (on SQLite also "select 'X' = expr", which stays a literal:
/// "expr AS 'X'"; PostgreSQL refuses it); [name] becomes name (or "name" when it is no plain
/// identifier); N'...' becomes '...'; sysobjects (also dbo.sysobjects) becomes
/// the backend's catalogue; ISNULL becomes COALESCE, LEN becomes LENGTH,
/// GETDATE() becomes CURRENT_TIMESTAMP, CONVERT(type, x) becomes
/// CAST(x AS type) (one with a style is refused: CAST has none); table hints "WITH (NOLOCK)" are dropped.
namespace SqlTranslator {

/// The translated statement. ok (when given) is false when the text has an
/// unterminated literal, name or comment, or unbalanced parentheses, or
/// uses a form the backend has no translation for; the text is then
/// returned as it came, and error (when given) says why.
QString Translate(const QString &sql, const TSqlDialect &dialect, bool *ok = nullptr, QString *error = nullptr);

/// The statements of a text separated by ";" outside literals, comments and
/// parentheses; empty statements are dropped.
QStringList SplitStatements(const QString &sql);

} // namespace SqlTranslator
