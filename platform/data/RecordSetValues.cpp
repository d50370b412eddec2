/*
 * Turns the text of XML attributes into flags, numbers, bytes and date codes. The parsers that can
 * fail return false and hand the value back through a reference, which the caller should use only
 * after true. Most trim blanks first and then require the whole text to fit the form.
 * IntegerInRange is a separate check on an integer that has already been parsed.
 */
#include "platform/data/RecordSetReader_p.h"

#include <QDate>

#include <charconv>
#include <limits>

namespace RecordSetReading {

// Any text not listed counts as false, unlike ParseBoolean, which rejects what it does not know.
bool IsTrue(std::string_view v)
{
    v = Trimmed(v);
    return v == "true" || v == "True" || v == "TRUE" || v == "1" || v == "-1";
}

// Empty text, text without a leading number, and a number too large for int all give the fallback.
// A leading plus sign does too, since from_chars does not accept one.
int ToInt(std::string_view v, int fallback)
{
    v = Trimmed(v);
    int n = fallback;
    const auto r = std::from_chars(v.data(), v.data() + v.size(), n);
    return r.ec == std::errc() ? n : fallback;
}

// Empty text succeeds with an empty array. An odd length leaves `out` as it was, but a bad digit
// is found only after the resize, so `out` is then partly filled.
bool ParseHexBytes(std::string_view v, QByteArray &out)
{
    v = Trimmed(v);
    if (v.size() % 2 != 0)
        return false;
    out.resize(qsizetype(v.size() / 2));
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < v.size(); i += 2) {
        const int hi = nibble(v[i]);
        const int lo = nibble(v[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // The first digit is the high half of the byte: "4F" gives 4 * 16 + 15 = 79.
        out[qsizetype(i / 2)] = char(hi * 16 + lo);
    }
    return true;
}

namespace {

// Reads exactly `count` digits and does its own bounds check, so callers may pass a position past
// the end. On a bad digit `value` is left partly built.
bool Digits(std::string_view s, size_t pos, size_t count, int &value)
{
    if (pos + count > s.size())
        return false;
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        const char c = s[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
    }
    return true;
}

// "hh:mm[:ss[.fff]]" at s[pos], to the end.
bool ParseTime(std::string_view s, size_t pos, qint64 &msecs)
{
    int h = 0, m = 0, sec = 0, ms = 0;
    // The length test has to precede the look at s[pos + 2], because the first Digits call only
    // proves that two characters exist.
    if (!Digits(s, pos, 2, h) || pos + 2 >= s.size() || s[pos + 2] != ':' || !Digits(s, pos + 3, 2, m))
        return false;
    pos += 5;
    if (pos < s.size() && s[pos] == ':') {
        if (!Digits(s, pos + 1, 2, sec))
            return false;
        pos += 3;
        if (pos < s.size() && s[pos] == '.') {
            ++pos;
            int digits = 0;
            while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
                // Digits after the third are read but dropped without rounding, so ".1239" gives
                // 123.
                if (digits < 3)
                    ms = ms * 10 + (s[pos] - '0');
                ++digits;
                ++pos;
            }
            if (digits == 0)
                return false;
            // Pads a short fraction to milliseconds: ".5" has collected 5 and becomes 500.
            for (int k = digits; k < 3; ++k)
                ms *= 10;
        }
    }
    // Anything left over after the time, such as a zone suffix, fails here, as does second 60.
    if (pos != s.size() || h > 23 || m > 59 || sec > 59)
        return false;
    msecs = ((h * 60 + m) * 60 + sec) * 1000 + ms;
    return true;
}

} // namespace

// "yyyy-mm-dd[Thh:mm:ss[.fff]]", a time alone for time columns.
bool ParseDateTimeValue(std::string_view s, TFieldType type, qint64 &code)
{
    s = Trimmed(s);
    constexpr qint64 MsecsPerDay = 86400000;
    qint64 msecs = 0;
    // A colon in third place marks a time alone, since a date has a year digit there.
    if (s.size() >= 5 && s[2] == ':') {
        if (!ParseTime(s, 0, msecs))
            return false;
        code = msecs;
        return true;
    }
    int y = 0, m = 0, d = 0;
    // The length test comes first and makes the fixed positions 4 and 7 readable.
    if (s.size() < 10 || !Digits(s, 0, 4, y) || s[4] != '-' || !Digits(s, 5, 2, m) || s[7] != '-'
        || !Digits(s, 8, 2, d))
        return false;
    const QDate date(y, m, d);
    // Rejects days the calendar lacks, such as 2023-02-30.
    if (!date.isValid())
        return false;
    if (s.size() > 10) {
        if ((s[10] != 'T' && s[10] != ' ') || !ParseTime(s, 11, msecs))
            return false;
    }
    // The time part was still parsed above, so a malformed time fails a date column too.
    if (type == ftDate)
        msecs = 0;
    // The code counts milliseconds from Julian day 0. For 2000-01-01T12:00 that is 2451545 *
    // 86400000 + 43200000 = 211813531200000. A time column keeps only the milliseconds of the day.
    code = type == ftTime ? msecs : date.toJulianDay() * MsecsPerDay + msecs;
    return true;
}

// A plain "[-]digits[.digits]" of at most 18 digits, with no more decimals
// than `scale`: its mantissa at that scale. Anything else goes the general way.
bool PlainDecimal(std::string_view v, int scale, TDecimal::TMantissa &mantissa)
{
    static constexpr unsigned long long Powers[] = {1ull,
                                                    10ull,
                                                    100ull,
                                                    1000ull,
                                                    10000ull,
                                                    100000ull,
                                                    1000000ull,
                                                    10000000ull,
                                                    100000000ull,
                                                    1000000000ull,
                                                    10000000000ull,
                                                    100000000000ull,
                                                    1000000000000ull,
                                                    10000000000000ull,
                                                    100000000000000ull,
                                                    1000000000000000ull,
                                                    10000000000000000ull,
                                                    100000000000000000ull,
                                                    1000000000000000000ull};
    size_t i = 0;
    const size_t n = v.size();
    const bool negative = n > 0 && v[0] == '-';
    if (negative)
        ++i;
    unsigned long long m = 0;
    int digits = 0;
    int decimals = 0;
    bool point = false;
    bool any = false;
    for (; i < n; ++i) {
        const char c = v[i];
        if (c >= '0' && c <= '9') {
            m = m * 10 + unsigned(c - '0');
            any = true;
            // Leading zeros count as digits too. The limit keeps `m` below 10^18, well inside 64
            // bits.
            if (++digits > 18)
                return false;
            if (point)
                ++decimals;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // The last test counts the zeros still to be appended, so the multiplication cannot overflow
    // and the index stays inside the table. For "-12.5" at scale 4 there are 3 digits and 1
    // decimal, and 125 * 1000 gives the mantissa -125000.
    if (!any || decimals > scale || digits + (scale - decimals) > 18)
        return false;
    m *= Powers[scale - decimals];
    mantissa = negative ? -TDecimal::TMantissa(m) : TDecimal::TMantissa(m);
    return true;
}

// Leaves `out` untouched when the text is none of the known spellings.
bool ParseBoolean(std::string_view v, bool &out)
{
    v = Trimmed(v);
    if (v == "True" || v == "true" || v == "TRUE" || v == "1" || v == "-1") {
        out = true;
        return true;
    }
    if (v == "False" || v == "false" || v == "FALSE" || v == "0") {
        out = false;
        return true;
    }
    return false;
}

bool IntegerInRange(TFieldType type, qint64 v)
{
    switch (type) {
    case ftSmallint:
        return v >= -32768 && v <= 32767;
    case ftWord:
        return v >= 0 && v <= 65535;
    case ftInteger:
    case ftAutoInc:
        return v >= std::numeric_limits<qint32>::min() && v <= std::numeric_limits<qint32>::max();
    // Types without a narrower range accept whatever fits the 64-bit argument.
    default:
        return true;
    }
}

} // namespace RecordSetReading
