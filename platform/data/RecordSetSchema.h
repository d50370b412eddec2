#pragma once

#include "platform/data/DataTypes.h"
#include "platform/data/FieldDefs.h"

#include <optional>
#include <string_view>

/// Facts of the XML persistence form of record sets shared by its reader and
/// writer: the namespaces and the mapping between column types and field types.
namespace RecordSetSchema {

inline constexpr std::string_view SchemaNamespace = "uuid:BDC6E3F0-6DA3-11d1-A2A3-00AA00C14882";
inline constexpr std::string_view DataTypeNamespace = "uuid:C2F41010-65B3-11d1-A29F-00AA00C14882";
inline constexpr std::string_view RowsetNamespace = "urn:schemas-microsoft-com:rowset";
inline constexpr std::string_view RowNamespace = "#RowsetSchema";

/// How a column of a field type is described in the schema.
struct TColumnType
{
    std::string_view Type;   ///< dt:type
    std::string_view DbType; ///< rs:dbtype, empty when not written
    int MaxLength = 0;       ///< dt:maxLength; 0: the column's size
    int Precision = 0;       ///< rs:precision; 0: not written or the column's
    bool FixedLength = false;
    bool Long = false;
};
TColumnType ColumnTypeOf(TFieldType type);

/// What the schema says of a column's type.
struct TColumnTypeInfo
{
    std::string_view Type;   ///< dt:type; empty when absent
    std::string_view DbType; ///< rs:dbtype
    int Precision = 0;
    int Scale = 0;
    bool FixedLength = false;
    bool Long = false;
    bool AutoIncrement = false;
};
/// The field type of a column; nothing for a type the reader does not know.
/// Friendly and short names are both accepted (int/i4, float/r8). No type at
/// all is a variable-length Unicode text.
std::optional<TFieldType> FieldTypeOf(const TColumnTypeInfo &info);

} // namespace RecordSetSchema
