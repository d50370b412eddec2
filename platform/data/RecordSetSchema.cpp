/*
 * Maps field types to the type descriptions of the XML schema and back. ColumnTypeOf describes a
 * field type for the schema, and FieldTypeOf works out a field type from the type name, the
 * database type and the flags found there. Both are stateless and must be changed together,
 * because a column keeps its type over a round trip only while they agree. Some names narrow or
 * widen on the way in, so the mapping is not one to one.
 */
#include "platform/data/RecordSetSchema.h"

namespace RecordSetSchema {

namespace {

// Compares without regard to case for ASCII letters only. Other bytes must match exactly, and the
// locale plays no part.
bool Same(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

} // namespace

TColumnType ColumnTypeOf(TFieldType type)
{
    switch (type) {
    case ftString:
        return {"string", "str", 0, 0, false, false};
    case ftFixedChar:
        return {"string", "str", 0, 0, true, false};
    // For strings the empty DbType is what marks Unicode text. FieldTypeOf takes a column as
    // narrow only when it finds "str".
    case ftFixedWideChar:
        return {"string", "", 0, 0, true, false};
    case ftMemo:
        return {"string", "str", 2147483647, 0, false, true};
    case ftWideMemo:
        return {"string", "", 1073741823, 0, false, true};
    case ftGuid:
        return {"uuid", "", 16, 0, true, false};
    case ftSmallint:
        return {"i2", "", 2, 5, true, false};
    case ftInteger:
    case ftAutoInc:
        return {"int", "", 4, 10, true, false};
    case ftWord:
        return {"ui2", "", 2, 5, true, false};
    case ftLargeint:
        return {"i8", "", 8, 19, true, false};
    case ftFloat:
        return {"float", "", 8, 15, true, false};
    case ftCurrency:
        return {"number", "currency", 8, 19, true, false};
    // The default precision of 18 is the highest FieldTypeOf still reads as ftBCD. A scale above 4
    // comes back as ftFMTBcd.
    case ftBCD:
        return {"number", "numeric", 19, 18, true, false};
    case ftFMTBcd:
        return {"number", "decimal", 19, 38, true, false};
    case ftBoolean:
        return {"boolean", "", 2, 0, true, false};
    case ftDate:
        return {"date", "", 6, 0, true, false};
    case ftTime:
        return {"time", "", 6, 0, true, false};
    case ftDateTime:
        return {"dateTime", "variantdate", 16, 0, true, false};
    case ftTimeStamp:
        return {"dateTime", "timestamp", 16, 23, true, false};
    case ftBlob:
        return {"bin.hex", "", 2147483647, 0, false, true};
    // These two share the plain variable-length string below, so an ftUnknown column reads back as
    // ftWideString.
    case ftUnknown:
    case ftWideString:
        break;
    }
    return {"string", "", 0, 0, false, false};
}

std::optional<TFieldType> FieldTypeOf(const TColumnTypeInfo &info)
{
    const std::string_view t = info.Type;
    const std::string_view db = info.DbType;
    if (t.empty() || Same(t, "string")) {
        // Long is tested before FixedLength, so a column with both flags becomes a memo.
        const bool narrow = Same(db, "str");
        if (info.Long)
            return narrow ? ftMemo : ftWideMemo;
        if (info.FixedLength)
            return narrow ? ftFixedChar : ftFixedWideChar;
        return narrow ? ftString : ftWideString;
    }
    if (Same(t, "i1") || Same(t, "i2"))
        return ftSmallint;
    if (Same(t, "ui1") || Same(t, "ui2"))
        return ftWord;
    if (Same(t, "int") || Same(t, "i4"))
        return info.AutoIncrement ? ftAutoInc : ftInteger;
    // An unsigned 32-bit value can exceed ftInteger, so ui4 takes the 64-bit type.
    if (Same(t, "ui4") || Same(t, "i8") || Same(t, "ui8"))
        return ftLargeint;
    if (Same(t, "float") || Same(t, "r8") || Same(t, "r4"))
        return ftFloat;
    if (Same(t, "fixed.14.4"))
        return ftCurrency;
    if (Same(t, "number")) {
        // The database type outranks the precision. With precision 10 and scale 2, "decimal" gives
        // ftFMTBcd while "numeric" gives ftBCD. A missing precision is 0 and also ends in
        // ftFMTBcd.
        if (Same(db, "currency"))
            return ftCurrency;
        if (Same(db, "decimal") || Same(db, "varnumeric"))
            return ftFMTBcd;
        if (info.Precision > 0 && info.Precision <= 18 && info.Scale <= 4)
            return ftBCD;
        return ftFMTBcd;
    }
    if (Same(t, "boolean"))
        return ftBoolean;
    if (Same(t, "date"))
        return ftDate;
    if (Same(t, "time") || Same(t, "time.tz"))
        return ftTime;
    if (Same(t, "dateTime") || Same(t, "dateTime.tz"))
        return Same(db, "timestamp") || Same(db, "dbtimestamp") ? ftTimeStamp : ftDateTime;
    if (Same(t, "uuid"))
        return ftGuid;
    if (Same(t, "bin.hex"))
        return ftBlob;
    return std::nullopt;
}

} // namespace RecordSetSchema
