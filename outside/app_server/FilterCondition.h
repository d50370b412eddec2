#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>

/// A condition ready to run: SQL text with "?" where its values go, and the
/// values to bind, in order.
struct TSqlCondition
{
    QString Sql;
    QVariantList Binds;
};

/// Reads the conditions and sort orders clients send in their data requests,
/// in a restricted grammar, so that nothing a client writes can change the
/// structure of the statement the server runs:
///
///   condition  := term { OR term }
///   term       := factor { AND factor }
///   factor     := NOT factor | "(" condition ")" | predicate
///   predicate  := operand ( compare operand | [NOT] LIKE operand
///                 | [NOT] IN "(" operand { "," operand } ")"
///                 | [NOT] BETWEEN operand AND operand | IS [NOT] NULL )
///   compare    := "=" | "<>" | "!=" | "<" | "<=" | ">" | ">="
///   operand    := column | 'text' | N'text' | [-]number
///
/// A column is one of the given column names (without regard to case),
/// written plain or in brackets; every literal becomes a bound value.
/// Anything else (sub-selects, functions, comments, ";") is refused.
namespace FilterCondition {

/// The condition as SQL over the columns (upper case, unquoted); an empty
/// text gives an empty condition. Nothing, with error set, when the text is
/// not in the grammar.
std::optional<TSqlCondition> Parse(const QString &text, const QStringList &columns, QString *error = nullptr);

/// A sort order "column [ASC|DESC] {, column [ASC|DESC]}" as SQL; empty for
/// an empty text. Nothing, with error set, for anything else.
std::optional<QString> ParseOrderBy(const QString &text, const QStringList &columns, QString *error = nullptr);

} // namespace FilterCondition
