#pragma once

#include "moxplatform_export.h"

#include "platform/core/Exception.h"

#include <QDate>
#include <QDateTime>
#include <QFlags>
#include <QObject>
#include <QString>
#include <QTime>
#include <QVariant>

#include <optional>

/// Raised by data sets and fields: wrong state, unknown field, bad filter.
MOX_DECLARE_EXCEPTION(EDatabaseError, Exception, MOXPLATFORM_EXPORT)

/// The enumerations shared by fields, data sets and record sets, and the value
/// conversions every field type goes through. The enumerators are also
/// available unqualified (ftString, dsBrowse, pfInKey, loPartialKey).
namespace DataTypes {
Q_NAMESPACE_EXPORT(MOXPLATFORM_EXPORT)

/// Type of a field's values.
enum TFieldType {
    ftUnknown,
    ftString,     ///< 8-bit text of at most Size characters
    ftFixedChar,  ///< 8-bit text padded to Size characters
    ftWideString, ///< Unicode text of at most Size characters
    ftSmallint,   ///< 16-bit signed integer
    ftInteger,    ///< 32-bit signed integer
    ftWord,       ///< 16-bit unsigned integer
    ftLargeint,   ///< 64-bit signed integer
    ftFloat,      ///< double precision
    ftCurrency,   ///< exact decimal with four decimals
    ftBCD,        ///< exact decimal, at most 18 digits and 4 decimals
    ftFMTBcd,     ///< exact decimal, up to 38 digits
    ftBoolean,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
    ftMemo,          ///< 8-bit text without a length limit
    ftGuid,          ///< GUID text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
    ftFixedWideChar, ///< Unicode text padded to Size characters
    ftWideMemo,      ///< Unicode text without a length limit
    ftAutoInc,       ///< 32-bit integer numbered by the database
    ftBlob,          ///< bytes
};
Q_ENUM_NS(TFieldType)

/// Where a field's value comes from.
enum TFieldKind { fkData, fkCalculated, fkLookup, fkInternalCalc, fkAggregate };
Q_ENUM_NS(TFieldKind)

/// How a field takes part in the updates a provider writes. Flag number n of
/// the system is the bit 1 << n.
enum TProviderFlag { pfInUpdate = 0x1, pfInWhere = 0x2, pfInKey = 0x4, pfHidden = 0x8 };
Q_DECLARE_FLAGS(TProviderFlags, TProviderFlag)
Q_FLAG_NS(TProviderFlags)

/// State of a data set. The states after dsInsert are temporary: a data set is
/// in one of them only while it evaluates a key, a filter or calculated fields.
enum TDataSetState {
    dsInactive,
    dsBrowse,
    dsEdit,
    dsInsert,
    dsSetKey,
    dsCalcFields,
    dsFilter,
    dsNewValue,
    dsOldValue,
    dsCurValue,
    dsBlockRead,
    dsInternalCalc,
    dsOpening,
};
Q_ENUM_NS(TDataSetState)

enum TLocateOption { loCaseInsensitive = 0x1, loPartialKey = 0x2 };
Q_DECLARE_FLAGS(TLocateOptions, TLocateOption)
Q_FLAG_NS(TLocateOptions)

enum TFilterOption { foCaseInsensitive = 0x1, foNoPartialCompare = 0x2 };
Q_DECLARE_FLAGS(TFilterOptions, TFilterOption)
Q_FLAG_NS(TFilterOptions)

/// Name of a field type ("ftString").
MOXPLATFORM_EXPORT QString FieldTypeName(TFieldType type);

// Kinds of field types; asked for every value a report prints: inline.
/// ftString, ftFixedChar, ftWideString, ftFixedWideChar
constexpr bool IsStringType(TFieldType type)
{
    return type == ftString || type == ftFixedChar || type == ftWideString || type == ftFixedWideChar;
}
/// ftMemo, ftWideMemo
constexpr bool IsMemoType(TFieldType type)
{
    return type == ftMemo || type == ftWideMemo;
}
/// Strings, memos and GUIDs: values held as text.
constexpr bool IsTextType(TFieldType type)
{
    return IsStringType(type) || IsMemoType(type) || type == ftGuid || type == ftUnknown;
}
/// ftSmallint, ftInteger, ftWord, ftLargeint, ftAutoInc
constexpr bool IsIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint || type == ftAutoInc;
}
/// ftCurrency, ftBCD, ftFMTBcd
constexpr bool IsDecimalType(TFieldType type)
{
    return type == ftCurrency || type == ftBCD || type == ftFMTBcd;
}
/// Integers, ftFloat and decimals.
constexpr bool IsNumericType(TFieldType type)
{
    return IsIntegerType(type) || type == ftFloat || IsDecimalType(type);
}
/// ftDate, ftTime, ftDateTime, ftTimeStamp
constexpr bool IsDateTimeType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

/// Whether a value is NULL: invalid, or the null value of its type.
inline bool IsNullValue(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

/// Date-time values are kept as one number: Julian day × 86 400 000 plus the
/// milliseconds of the day. Dates have no time, times have day 0. The value
/// is local clock time; it carries no time zone.
MOXPLATFORM_EXPORT qint64 DateTimeCode(QDate date, QTime time);
QDate CodeToDate(qint64 code);
QTime CodeToTime(qint64 code);
/// The QDateTime of a code (local time); a time alone lies on 1899-12-30.
MOXPLATFORM_EXPORT QDateTime CodeToDateTime(qint64 code);

/// Parses date and time text: "yyyy-MM-dd", "yyyy/MM/dd", ISO "yyyy-MM-ddThh:mm:ss[.zzz]",
/// "yyyy-MM-dd hh:mm[:ss[.zzz]]" and a time alone "hh:mm[:ss[.zzz]]".
/// Blanks around are allowed. Nothing when the text is none of these.
MOXPLATFORM_EXPORT std::optional<qint64> ParseDateTimeCode(QStringView text);

/// Converts a value to the representation of the field type: QString for text
/// and GUIDs, int for the integer types up to 32 bits, qint64 for ftLargeint,
/// double for ftFloat, TDecimal for the decimal types, bool, QDate for ftDate,
/// QTime for ftTime, QDateTime for date-times and QByteArray for ftBlob. A null
/// or invalid value gives an invalid QVariant. Throws EConvertError when the
/// value does not convert or is out of the type's range.
MOXPLATFORM_EXPORT QVariant ConvertValue(const QVariant &value, TFieldType type);

/// The value as a standard variant for callers: decimals become double,
/// everything else is kept.
QVariant StandardValue(const QVariant &value);

/// Text of a value in the platform's form: dates "yyyy-MM-dd", times
/// "hh:mm:ss", date-times "yyyy-MM-dd hh:mm:ss" (the time left out at
/// midnight), floats with 15 significant digits, decimals exactly, booleans
/// "True"/"False". Null gives an empty text.
MOXPLATFORM_EXPORT QString ValueToText(const QVariant &value);

/// Numeric, boolean and date-time readings of a value; null gives 0, false and
/// an invalid QDateTime. Text is parsed; throws EConvertError when it does not.
MOXPLATFORM_EXPORT double ValueToDouble(const QVariant &value);
qint64 ValueToInt64(const QVariant &value);
bool ValueToBool(const QVariant &value);
QDateTime ValueToDateTime(const QVariant &value);

/// Ordering of two values of the same field type (both not null): negative,
/// zero or positive.
MOXPLATFORM_EXPORT int CompareValues(const QVariant &a, const QVariant &b, bool caseInsensitive = false);

} // namespace DataTypes

Q_DECLARE_OPERATORS_FOR_FLAGS(DataTypes::TProviderFlags)
Q_DECLARE_OPERATORS_FOR_FLAGS(DataTypes::TLocateOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(DataTypes::TFilterOptions)

using DataTypes::TDataSetState;
using DataTypes::TFieldKind;
using DataTypes::TFieldType;
using DataTypes::TFilterOption;
using DataTypes::TFilterOptions;
using DataTypes::TLocateOption;
using DataTypes::TLocateOptions;
using DataTypes::TProviderFlag;
using DataTypes::TProviderFlags;
using enum DataTypes::TFieldType;
using enum DataTypes::TFieldKind;
using enum DataTypes::TProviderFlag;
using enum DataTypes::TDataSetState;
using enum DataTypes::TLocateOption;
using enum DataTypes::TFilterOption;
