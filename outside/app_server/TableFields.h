#pragma once

#include "platform/data/FieldDefs.h"

#include <QString>
#include <QVariant>

#include <optional>

class THostDatabase;
struct TTableInfo;

/// The columns of a company table as the fields client data sets get:
/// types, widths, decimals, NOT NULL as required, the description's key
/// columns marked as keys.
namespace TableFields {

/// The fields in table order. Nothing, with error set, when the table or a
/// key column does not exist.
std::optional<TFieldDefs> Read(THostDatabase &db, const TTableInfo &info, QString *error = nullptr);

/// The field type of a declared column type ("VARCHAR(10)", "NUMERIC(18,4)",
/// "INTEGER", "character varying", ...); size, precision and scale are
/// filled from the declaration or the given numbers.
TFieldDef FieldOf(const QString &name, const QString &declaredType, int length = 0, int precision = 0, int scale = 0);

/// A field value as the database binds it: decimals as their exact text,
/// everything else as it is; NULL for an invalid value.
QVariant BindValue(const QVariant &value);

} // namespace TableFields
