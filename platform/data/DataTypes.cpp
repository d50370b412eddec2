/*
 * Converts variant values between text, numbers, dates and the form that a field type holds, and
 * compares values of different types. ConvertValue chooses by field type and passes the work to
 * the ValueTo functions and the checked helpers, which choose by the type the variant really has.
 * Null becomes an invalid value in ConvertValue and a neutral one, such as 0 or false, in the
 * ValueTo functions, while unreadable text raises EConvertError. Dates have two numeric forms:
 * fractional days from the epoch, and a code in milliseconds based on Julian days. The functions
 * keep no state between calls.
 */
#include "platform/data/DataTypes.h"

#include "platform/data/AsciiNumber.h"
#include "platform/data/Decimal.h"

#include <QMetaEnum>
#include <QUuid>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace DataTypes {

namespace {

// 24 * 60 * 60 * 1000, used to join and split day and time in both numeric date forms.
constexpr qint64 MsecsPerDay = 86400000;
// Day 0 of the platform's date-time numbers.
const QDate DelphiEpoch(1899, 12, 30);

// The noreturn mark lets functions such as ValueToBool end in this call without a return value.
[[noreturn]] void ThrowConvert(const QString &text, const QString &kind)
{
    throw EConvertError(u"'%1' is not a valid %2"_s.arg(text, kind));
}

// ASCII copy of short text for the number parsers; false when it is not ASCII.
bool ToAscii(QStringView text, std::string &out)
{
    out.clear();
    out.reserve(size_t(text.size()));
    for (QChar c : text) {
        // Refuses the text instead of dropping characters, so that digits of other scripts make
        // the parse fail rather than yield a shortened number.
        if (c.unicode() > 0x7f)
            return false;
        out.push_back(char(c.unicode()));
    }
    return true;
}

std::optional<qint64> ParseInt64(QStringView text)
{
    std::string ascii;
    if (!ToAscii(text.trimmed(), ascii))
        return std::nullopt;
    return AsciiNumber::ParseInt64(ascii);
}

std::optional<double> ParseDouble(QStringView text)
{
    std::string ascii;
    if (!ToAscii(text.trimmed(), ascii))
        return std::nullopt;
    return AsciiNumber::ParseDouble(ascii);
}

std::optional<bool> ParseBool(QStringView text)
{
    // Spaces around the word and its case are ignored: " yes " is true. Other text, such as "2",
    // gives no value, and the caller decides whether that is an error.
    text = text.trimmed();
    static const char *const trueWords[] = {"True", "T", "Yes", "Y", "1", "-1"};
    static const char *const falseWords[] = {"False", "F", "No", "N", "0"};
    for (const char *w : trueWords) {
        if (text.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0)
            return true;
    }
    for (const char *w : falseWords) {
        if (text.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0)
            return false;
    }
    return std::nullopt;
}

bool IsIntegral(const QVariant &v)
{
    // Bool is left out on purpose of the integral types, so callers that accept it test for it
    // separately.
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsFloating(const QVariant &v)
{
    return v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
}

bool IsDecimal(const QVariant &v)
{
    // TDecimal is not a built-in type with a fixed id, so the meta types themselves are compared.
    return v.metaType() == QMetaType::fromType<TDecimal>();
}

bool IsText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray || v.typeId() == QMetaType::QChar;
}

QString TextOf(const QVariant &v)
{
    // Bytes are read as UTF-8, the same encoding in which ConvertValue writes text to a blob.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

double DateTimeToDays(const QDateTime &dt)
{
    // The whole part counts days from the epoch and the fraction is the time of day: 1899-12-31
    // 18:00 gives 1.75.
    return double(DelphiEpoch.daysTo(dt.date())) + double(dt.time().msecsSinceStartOfDay()) / MsecsPerDay;
}

QDateTime DaysToDateTime(double days)
{
    // Rounding down keeps the time part positive before the epoch: -0.25 splits into day -1 and
    // 0.75, which is 1899-12-29 18:00 and matches DateTimeToDays.
    const double whole = std::floor(days);
    const qint64 ms = qint64(std::llround((days - whole) * MsecsPerDay));
    // Rounding can give a full 86400000 ms, which is no valid time of day, so the result is held
    // at 23:59:59.999.
    return QDateTime(DelphiEpoch.addDays(qint64(whole)),
                     QTime::fromMSecsSinceStartOfDay(int(std::min<qint64>(ms, MsecsPerDay - 1))));
}

qint64 ToIntegerChecked(const QVariant &value, qint64 low, qint64 high)
{
    qint64 v = 0;
    if (IsIntegral(value)) {
        // An unsigned value above the signed maximum would turn negative in toLongLong, so it is
        // refused first.
        if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            ThrowConvert(value.toString(), u"integer value"_s);
        v = value.toLongLong();
    } else if (IsFloating(value)) {
        const double d = value.toDouble();
        // The bound lies just under 2^63, about 9.22e18, so llround cannot overflow; NaN and
        // infinities are refused too. Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
        if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
            ThrowConvert(value.toString(), u"integer value"_s);
        v = std::llround(d);
    } else if (IsDecimal(value)) {
        const TDecimal d = value.value<TDecimal>().Rounded(0);
        // The mantissa is checked against the 64-bit limits before the cast, which would otherwise
        // cut off its upper part.
        if (d.Mantissa() > std::numeric_limits<qint64>::max() || d.Mantissa() < std::numeric_limits<qint64>::min())
            ThrowConvert(d.ToString(), u"integer value"_s);
        v = qint64(d.Mantissa());
    } else if (value.typeId() == QMetaType::Bool) {
        v = value.toBool() ? 1 : 0;
    } else if (IsText(value)) {
        const QString text = TextOf(value);
        const std::optional<qint64> parsed = ParseInt64(text);
        if (!parsed)
            ThrowConvert(text, u"integer value"_s);
        v = *parsed;
    } else {
        ThrowConvert(value.toString(), u"integer value"_s);
    }
    // One check for all sources, after rounding: for the range 0 to 65535 both 70000 and the text
    // "-1" are refused.
    if (v < low || v > high)
        throw EConvertError(u"%1 is out of the range %2 to %3"_s.arg(v).arg(low).arg(high));
    return v;
}

std::optional<TDecimal> ToDecimal(const QVariant &value)
{
    if (IsDecimal(value))
        return value.value<TDecimal>();
    if (IsIntegral(value)) {
        // Goes straight into the mantissa, because toLongLong would make values above the signed
        // maximum negative.
        if (value.typeId() == QMetaType::ULongLong)
            return TDecimal(TDecimal::TMantissa(value.toULongLong()), 0);
        return TDecimal::FromInt64(value.toLongLong());
    }
    if (IsFloating(value))
        return TDecimal::FromDouble(value.toDouble());
    if (value.typeId() == QMetaType::Bool)
        return TDecimal::FromInt64(value.toBool() ? 1 : 0);
    if (IsText(value))
        return TDecimal::FromText(QStringView(TextOf(value)));
    // Dates and other types have no decimal form. ConvertValue turns this into an error, while
    // CompareValues goes on to its later rules.
    return std::nullopt;
}

// Reads 1 to `maxDigits` digits at text[i]; advances i.
bool ReadNumber(QStringView text, qsizetype &i, int minDigits, int maxDigits, int &value)
{
    value = 0;
    int n = 0;
    // isDigit also accepts digits of other scripts, for which subtracting '0' would give nonsense,
    // hence the ASCII test. The index moves on even when too few digits are found, so a caller
    // trying another format must reset it.
    while (i < text.size() && n < maxDigits && text[i].isDigit() && text[i].unicode() < 0x80) {
        value = value * 10 + (text[i].unicode() - '0');
        ++i;
        ++n;
    }
    return n >= minDigits;
}

bool ParseTimePart(QStringView text, qsizetype &i, int &msecs)
{
    int h = 0, m = 0, s = 0, ms = 0;
    // Hours may have one digit, minutes and seconds need two, and seconds may be missing. Text
    // after the time is left for the caller to check through i.
    if (!ReadNumber(text, i, 1, 2, h) || i >= text.size() || text[i] != u':')
        return false;
    ++i;
    if (!ReadNumber(text, i, 2, 2, m))
        return false;
    if (i < text.size() && text[i] == u':') {
        ++i;
        if (!ReadNumber(text, i, 2, 2, s))
            return false;
        if (i < text.size() && (text[i] == u'.' || text[i] == u',')) {
            ++i;
            int digits = 0;
            while (i < text.size() && text[i].isDigit() && text[i].unicode() < 0x80) {
                // Digits after the third are read but dropped without rounding, and short
                // fractions are filled up below: ".5" gives 500 ms and ".1239" gives 123 ms.
                if (digits < 3)
                    ms = ms * 10 + (text[i].unicode() - '0');
                ++digits;
                ++i;
            }
            if (digits == 0)
                return false;
            for (int k = digits; k < 3; ++k)
                ms *= 10;
        }
    }
    if (h > 23 || m > 59 || s > 59)
        return false;
    // For 01:02:03.5 this is 3723 seconds * 1000 + 500 = 3723500.
    msecs = ((h * 60 + m) * 60 + s) * 1000 + ms;
    return true;
}

} // namespace

QString FieldTypeName(TFieldType type)
{
    const QMetaEnum e = QMetaEnum::fromType<TFieldType>();
    const char *key = e.valueToKey(int(type));
    // A value without an enum name is shown as its number, so messages still identify it.
    return key ? QString::fromLatin1(key) : QString::number(int(type));
}

qint64 DateTimeCode(QDate date, QTime time)
{
    // An invalid date counts as day 0, so a time alone gives a code below MsecsPerDay; an invalid
    // time counts as midnight.
    const qint64 day = date.isValid() ? date.toJulianDay() : 0;
    const qint64 ms = time.isValid() ? time.msecsSinceStartOfDay() : 0;
    return day * MsecsPerDay + ms;
}

QDate CodeToDate(qint64 code)
{
    return QDate::fromJulianDay(code / MsecsPerDay);
}

QTime CodeToTime(qint64 code)
{
    return QTime::fromMSecsSinceStartOfDay(int(code % MsecsPerDay));
}

QDateTime CodeToDateTime(qint64 code)
{
    const qint64 day = code / MsecsPerDay;
    // Day 0 marks a time without a date. It gets the epoch date, as ValueToDateTime does for a
    // QTime.
    const QDate date = day == 0 ? DelphiEpoch : QDate::fromJulianDay(day);
    return QDateTime(date, CodeToTime(code));
}

std::optional<qint64> ParseDateTimeCode(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    int msecs = 0;
    // A time alone.
    {
        qsizetype j = 0;
        int probe = 0;
        // One or two digits before a colon can only begin a time. The probe uses its own index, so
        // i is still 0 for the real parse.
        if (ReadNumber(text, j, 1, 2, probe) && j < text.size() && text[j] == u':') {
            if (!ParseTimePart(text, i, msecs) || i != text.size())
                return std::nullopt;
            return qint64(msecs);
        }
    }
    int y = 0, m = 0, d = 0;
    // Eight digits count as a compact date only if the text ends there or a time follows. 20240315
    // splits into day 15, month 3 and year 2024.
    if (text.size() >= 8 && ReadNumber(text, i, 8, 8, y) && (i == text.size() || text[i] == u' ' || text[i] == u'T')) {
        // yyyymmdd
        d = y % 100;
        m = (y / 100) % 100;
        // The year is cut out last, because day and month are taken from the full number in y.
        y /= 10000;
    } else {
        // The failed attempt at eight digits may have moved i, so the separated form starts again
        // from the beginning.
        i = 0;
        if (!ReadNumber(text, i, 4, 4, y) || i >= text.size() || (text[i] != u'-' && text[i] != u'/'))
            return std::nullopt;
        const QChar sep = text[i++];
        // Both separators must be the same: 2024-03-15 and 2024/3/5 are read, 2024-03/15 is not.
        if (!ReadNumber(text, i, 1, 2, m) || i >= text.size() || text[i] != sep)
            return std::nullopt;
        ++i;
        if (!ReadNumber(text, i, 1, 2, d))
            return std::nullopt;
    }
    const QDate date(y, m, d);
    // Catches numbers that form no calendar day, such as 2023-02-30.
    if (!date.isValid())
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != u'T' && text[i] != u' ')
            return std::nullopt;
        ++i;
        while (i < text.size() && text[i] == u' ')
            ++i;
        // The time must use up the rest of the text, so trailing characters make the whole value
        // unreadable.
        if (!ParseTimePart(text, i, msecs) || i != text.size())
            return std::nullopt;
    }
    return date.toJulianDay() * MsecsPerDay + msecs;
}

QVariant ConvertValue(const QVariant &value, TFieldType type)
{
    if (IsNullValue(value))
        return QVariant();
    // Empty text clears fields that are not text.
    if (!IsTextType(type) && type != ftBlob && IsText(value) && TextOf(value).trimmed().isEmpty())
        return QVariant();

    switch (type) {
    case ftUnknown:
    case ftString:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    case ftMemo:
    case ftWideMemo:
        // Text is kept as it is, including its spaces; other types take the format of ValueToText.
        return IsText(value) ? TextOf(value) : ValueToText(value);
    case ftGuid: {
        const QString text = value.metaType() == QMetaType::fromType<QUuid>()
                                 ? value.value<QUuid>().toString(QUuid::WithBraces)
                                 : TextOf(value).trimmed();
        const QUuid uuid = QUuid::fromString(text);
        const bool zeroText =
            text == u"{00000000-0000-0000-0000-000000000000}"_s || text == u"00000000-0000-0000-0000-000000000000"_s;
        // fromString returns a null id both for bad text and for the zero GUID, so the text itself
        // tells a real zero value from an error.
        if (uuid.isNull() && !zeroText)
            ThrowConvert(text, u"GUID"_s);
        // One spelling, with braces and in capitals, lets GUIDs be compared as text however they
        // were entered.
        return uuid.toString(QUuid::WithBraces).toUpper();
    }
    case ftSmallint:
        return int(ToIntegerChecked(value, -32768, 32767));
    case ftWord:
        return int(ToIntegerChecked(value, 0, 65535));
    case ftInteger:
    case ftAutoInc:
        return int(ToIntegerChecked(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
    case ftLargeint:
        return ToIntegerChecked(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
    case ftFloat:
        return ValueToDouble(value);
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        std::optional<TDecimal> d = ToDecimal(value);
        if (!d)
            ThrowConvert(ValueToText(value), u"decimal value"_s);
        // Currency is held to four decimals, so 1.23456 becomes 1.2346; the other decimal types
        // keep the digits they came with.
        if (type == ftCurrency)
            d = d->Rounded(4);
        return QVariant::fromValue(*d);
    }
    case ftBoolean:
        return ValueToBool(value);
    case ftDate:
        // The detour over date and time lets a date field accept numbers and text too; the time of
        // day is dropped.
        return ValueToDateTime(value).date();
    case ftTime:
        return ValueToDateTime(value).time();
    case ftDateTime:
    case ftTimeStamp:
        return ValueToDateTime(value);
    case ftBlob:
        if (value.typeId() == QMetaType::QByteArray)
            return value.toByteArray();
        return ValueToText(value).toUtf8();
    }
    return value;
}

QVariant StandardValue(const QVariant &value)
{
    // Gives callers an ordinary double in place of the platform's own decimal type, which may cost
    // digits beyond the precision of a double.
    if (IsDecimal(value))
        return value.value<TDecimal>().ToDouble();
    return value;
}

QString ValueToText(const QVariant &value)
{
    if (IsNullValue(value))
        return QString();
    if (IsDecimal(value))
        return value.value<TDecimal>().ToString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    case QMetaType::Bool:
        return value.toBool() ? u"True"_s : u"False"_s;
    case QMetaType::Double:
    case QMetaType::Float:
        // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 is shown as 0.3.
        return QString::number(value.toDouble(), 'g', 15);
    case QMetaType::QDate:
        return value.toDate().toString(u"yyyy-MM-dd"_s);
    case QMetaType::QTime:
        return value.toTime().toString(u"HH:mm:ss"_s);
    case QMetaType::QDateTime: {
        const QDateTime dt = value.toDateTime();
        // Midnight is written as a date alone. ParseDateTimeCode reads both forms back, but
        // milliseconds are not written.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(u"yyyy-MM-dd"_s);
        return dt.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }
    default:
        break;
    }
    if (value.metaType() == QMetaType::fromType<QUuid>())
        return value.value<QUuid>().toString(QUuid::WithBraces).toUpper();
    return value.toString();
}

double ValueToDouble(const QVariant &value)
{
    if (IsNullValue(value))
        return 0;
    if (IsDecimal(value))
        return value.value<TDecimal>().ToDouble();
    if (IsIntegral(value) || IsFloating(value) || value.typeId() == QMetaType::Bool)
        return value.toDouble();
    if (IsText(value)) {
        const QString text = TextOf(value);
        const std::optional<double> d = ParseDouble(text);
        if (!d)
            ThrowConvert(text, u"floating point value"_s);
        return *d;
    }
    switch (value.typeId()) {
    case QMetaType::QDate:
        // Dates become day numbers from the epoch, so 1900-01-01 gives 2; a time alone gives a
        // fraction, so 06:00 gives 0.25.
        return double(DelphiEpoch.daysTo(value.toDate()));
    case QMetaType::QTime:
        return double(value.toTime().msecsSinceStartOfDay()) / MsecsPerDay;
    case QMetaType::QDateTime:
        return DateTimeToDays(value.toDateTime());
    default:
        ThrowConvert(value.toString(), u"floating point value"_s);
    }
}

qint64 ValueToInt64(const QVariant &value)
{
    if (IsNullValue(value))
        return 0;
    // Shares the rules of integer fields, so fractions are rounded and text must be a whole
    // number.
    return ToIntegerChecked(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

bool ValueToBool(const QVariant &value)
{
    if (IsNullValue(value))
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (IsIntegral(value))
        return value.toLongLong() != 0;
    if (IsFloating(value))
        return value.toDouble() != 0;
    if (IsDecimal(value))
        return !value.value<TDecimal>().IsZero();
    if (IsText(value)) {
        const QString text = TextOf(value);
        const std::optional<bool> b = ParseBool(text);
        // Unknown words are an error rather than false, so a mistyped value cannot pass as a valid
        // answer.
        if (!b)
            ThrowConvert(text, u"boolean value"_s);
        return *b;
    }
    ThrowConvert(value.toString(), u"boolean value"_s);
}

QDateTime ValueToDateTime(const QVariant &value)
{
    if (IsNullValue(value))
        return QDateTime();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        // A time alone is placed on the epoch day, which makes its day number a pure fraction.
        return QDateTime(DelphiEpoch, value.toTime());
    default:
        break;
    }
    // Numbers are days from the epoch: 1.5 becomes 1899-12-31 12:00.
    if (IsFloating(value) || IsIntegral(value) || IsDecimal(value))
        return DaysToDateTime(ValueToDouble(value));
    if (IsText(value)) {
        const QString text = TextOf(value);
        const std::optional<qint64> code = ParseDateTimeCode(text);
        if (!code)
            ThrowConvert(text, u"date and time"_s);
        return CodeToDateTime(*code);
    }
    ThrowConvert(value.toString(), u"date and time"_s);
}

int CompareValues(const QVariant &a, const QVariant &b, bool caseInsensitive)
{
    // Uses just the less-than operator and reduces the result to -1, 0 or 1.
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    if (IsText(a) && IsText(b)) {
        const int c = QString::compare(TextOf(a), TextOf(b), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Integers are compared as integers before the rule for doubles is reached, since a double
    // cannot tell neighbouring values above 2^53 apart.
    if (IsIntegral(a) && IsIntegral(b))
        return sign(a.toLongLong(), b.toLongLong());
    if (IsDecimal(a) || IsDecimal(b)) {
        const std::optional<TDecimal> da = ToDecimal(a);
        const std::optional<TDecimal> db = ToDecimal(b);
        // One decimal operand is enough for a decimal comparison. If the other side cannot be
        // converted, such as the text "abc", the later rules decide.
        if (da && db)
            return Compare(*da, *db);
    }
    if ((IsIntegral(a) || IsFloating(a) || IsDecimal(a)) && (IsIntegral(b) || IsFloating(b) || IsDecimal(b)))
        return sign(ValueToDouble(a), ValueToDouble(b));
    if (a.typeId() == QMetaType::Bool && b.typeId() == QMetaType::Bool)
        return sign(a.toBool(), b.toBool());
    const bool aTime =
        a.typeId() == QMetaType::QDate || a.typeId() == QMetaType::QTime || a.typeId() == QMetaType::QDateTime;
    const bool bTime =
        b.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QTime || b.typeId() == QMetaType::QDateTime;
    if (aTime && bTime) {
        // A date counts as its midnight and a time as lying on the epoch day, so mixed kinds share
        // one scale: a QTime sorts before a QDate of 2024.
        const QDateTime x = ValueToDateTime(a);
        const QDateTime y = ValueToDateTime(b);
        return sign(DateTimeCode(x.date(), x.time()), DateTimeCode(y.date(), y.time()));
    }
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
        return sign(a.toByteArray(), b.toByteArray());
    // The last resort compares the texts of both values: a Bool true equals the text "true" if
    // case is ignored, because it is written as "True".
    const int c =
        QString::compare(ValueToText(a), ValueToText(b), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace DataTypes
