#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>

/// A stored-procedure call as the plug-in writes it:
/// "exec dbo.Name @P1='text', @P2=12, @P3=NULL".
struct TProcedureCall
{
    QString Name;                               ///< without schema and brackets
    QList<std::pair<QString, QVariant>> Params; ///< name without "@", value (null for NULL)

    /// The value passed for the parameter (compared without regard to case);
    /// null when it was not passed.
    QVariant Param(QStringView name) const;
};

namespace ProcedureCall {

/// True when the statement starts with "exec" or "execute".
bool IsCall(const QString &sql);

/// Parses an exec statement. Values must be string literals, numbers or NULL;
/// anything else gives nothing and error (when given) says why.
std::optional<TProcedureCall> Parse(const QString &sql, QString *error = nullptr);

} // namespace ProcedureCall
