#include "platform/data/DisplayFormat.h"

#include "platform/data/Decimal.h"

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>

using namespace Qt::StringLiterals;

namespace DisplayFormat {

namespace {

// Splits a format into its ";" sections, quotes respected.
QStringList Sections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    sections.append(current);
    return sections;
}

struct TNumberPattern
{
    QString Prefix;
    QString Suffix;
    QString IntegerTemplate; // placeholders and literals before the point
    int MinInteger = 0;      // integer digits always shown
    int MinFraction = 0;
    int MaxFraction = 0;
    bool Thousands = false;
    bool HasDigits = false;
    // Scientific notation.
    bool Scientific = false;
    bool ExponentSign = false; // "E+": always a sign
    QChar ExponentChar;
    int ExponentDigits = 0;
};

TNumberPattern ParsePattern(const QString &section)
{
    TNumberPattern p;
    enum { Before, Integer, Fraction, Exponent, After } where = Before;
    QString literal;
    QChar quote;
    auto flushLiteral = [&]() {
        if (where == Before)
            p.Prefix += literal;
        else if (where == Integer)
            p.IntegerTemplate += literal;
        else
            p.Suffix += literal;
        literal.clear();
    };
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
            continue;
        }
        if ((c == u'0' || c == u'#') && where <= Fraction) {
            if (where == Before) {
                flushLiteral();
                where = Integer;
            }
            if (where == Integer) {
                flushLiteral();
                p.IntegerTemplate += c;
            } else {
                // Literals inside the fraction go after the number.
                if (!literal.isEmpty()) {
                    p.Suffix += literal;
                    literal.clear();
                }
                ++p.MaxFraction;
                if (c == u'0')
                    p.MinFraction = p.MaxFraction;
            }
            p.HasDigits = true;
            continue;
        }
        if (c == u'.' && where <= Integer) {
            flushLiteral();
            where = Fraction;
            p.HasDigits = true;
            continue;
        }
        if (c == u',' && where <= Integer) {
            p.Thousands = true;
            continue;
        }
        if ((c == u'E' || c == u'e') && where >= Integer && where <= Fraction && i + 1 < section.size()
            && (section[i + 1] == u'+' || section[i + 1] == u'-')) {
            flushLiteral();
            p.Scientific = true;
            p.ExponentChar = c;
            p.ExponentSign = section[i + 1] == u'+';
            ++i;
            while (i + 1 < section.size() && section[i + 1] == u'0' && p.ExponentDigits < 4) {
                ++p.ExponentDigits;
                ++i;
            }
            where = After;
            continue;
        }
        if (where == Fraction || where == Exponent)
            where = After;
        literal += c;
    }
    if (where == Before) {
        p.Prefix += literal;
    } else {
        if (where == Integer)
            where = After;
        p.Suffix += literal;
    }
    // Every placeholder from the first "0" on shows a digit.
    const qsizetype firstZero = p.IntegerTemplate.indexOf(u'0');
    if (firstZero >= 0) {
        for (qsizetype i = firstZero; i < p.IntegerTemplate.size(); ++i) {
            if (p.IntegerTemplate[i] == u'0' || p.IntegerTemplate[i] == u'#')
                ++p.MinInteger;
        }
    }
    return p;
}

// A format split into its sections and parsed.
struct TNumberFormat
{
    TNumberPattern Positive;
    TNumberPattern Negative;
    TNumberPattern Zero;
    bool HasNegative = false; // a second section that is not empty
    bool HasZero = false;     // a third section that is not empty
    // Texts of numbers formatted before, by the bits of the value: reports
    // show the same quantities and prices again and again. A slot keeps the
    // first number it got: replacing it would touch a text long out of the
    // cache for every number that does not repeat.
    struct TKnown
    {
        quint64 Bits = 0;
        QString Text; // null while the slot is free
    };
    std::array<TKnown, 1024> Known;
};

TNumberFormat ParseFormat(const QString &format)
{
    const QStringList sections = Sections(format);
    TNumberFormat f;
    f.Positive = ParsePattern(sections[0]);
    f.HasNegative = sections.size() >= 2 && !sections[1].isEmpty();
    if (f.HasNegative)
        f.Negative = ParsePattern(sections[1]);
    f.HasZero = sections.size() >= 3 && !sections[2].isEmpty();
    if (f.HasZero)
        f.Zero = ParsePattern(sections[2]);
    return f;
}

// Masks repeat for every number a report or a grid shows: each is parsed once
// per thread, within bounds.
TNumberFormat &CachedFormat(const QString &format)
{
    struct TRecentFormat
    {
        QString Format;
        TNumberFormat *Parsed = nullptr;
    };
    struct TCache
    {
        QHash<QString, std::shared_ptr<TNumberFormat>> Formats; // addresses stay
        // Callers switch between a few masks: those are found without hashing.
        std::array<TRecentFormat, 4> Recent;
    };
    thread_local TCache threadCache;
    TCache &cache = threadCache;
    // The same text shared is the same format; so are the same contents.
    for (const TRecentFormat &recent : cache.Recent) {
        if (recent.Parsed && recent.Format.constData() == format.constData() && recent.Format.size() == format.size())
            return *recent.Parsed;
    }
    for (const TRecentFormat &recent : cache.Recent) {
        if (recent.Parsed && recent.Format == format)
            return *recent.Parsed;
    }
    std::shared_ptr<TNumberFormat> &parsed = cache.Formats[format];
    if (!parsed) {
        if (cache.Formats.size() > 256) {
            cache.Formats.clear();
            cache.Recent.fill(TRecentFormat());
            return CachedFormat(format);
        }
        parsed = std::make_shared<TNumberFormat>(ParseFormat(format));
    }
    std::move_backward(cache.Recent.begin(), cache.Recent.end() - 1, cache.Recent.end());
    cache.Recent.front() = TRecentFormat{format, parsed.get()};
    return *parsed;
}

using TDigits = QVarLengthArray<char, 48>;
using TText = QVarLengthArray<char16_t, 64>;

void AppendLatin1(TDigits &out, const QString &text)
{
    for (QChar c : text)
        out.append(char(c.unicode()));
}

void AppendText(TText &out, const QString &text)
{
    // constData, not utf16: that one copies static text to terminate it.
    out.append(reinterpret_cast<const char16_t *>(text.constData()), text.size());
}

// The digits of a finite positive double rounded to fifteen significant
// digits: `digits` (first one not zero, at most 15), `count`, and `point`, the
// number of them before the decimal point (may be negative or beyond count).
// False where the exact value lies halfway between two fifteen-digit
// decimals, so that the tie is broken as the platform's conversion does.
bool SignificantDigits(double value, char *digits, int &count, int &point)
{
    char text[40];
    auto parse = [&](const char *end) {
        count = 0;
        const char *c = text;
        for (; c < end && *c != 'e'; ++c) {
            if (*c != '.')
                digits[count++] = *c;
        }
        int exponent = 0;
        std::from_chars(c + 1 + (c[1] == '+' ? 1 : 0), end, exponent);
        point = exponent + 1;
    };
    // A decimal of at most fifteen digits that reads back as the double is
    // its correctly rounded fifteen digits. Most numbers a report shows are
    // such a decimal with few decimals: n / 10^j, found without any text.
    static constexpr double Powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    for (int j = 0; j < int(std::size(Powers)); ++j) {
        const double scaled = value * Powers[j];
        if (scaled >= 1e15)
            break;
        const auto n = static_cast<unsigned long long>(scaled + 0.5);
        // Both operands are exact, so the quotient is the double nearest to n / 10^j.
        if (n != 0 && double(n) / Powers[j] == value) {
            count = int(std::to_chars(digits, digits + 16, n).ptr - digits);
            point = count - j;
            return true;
        }
    }
    // The shortest digits that read back as the double, when there are no
    // more than fifteen of them.
    parse(std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr);
    if (count <= 15)
        return true;
    // Only a double that is exactly a sixteen-digit decimal ending in 5 can be a tie.
    if (count == 16 && digits[15] == '5')
        return false;
    parse(std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14).ptr);
    return true;
}

// Appends the digits of a non-negative double rounded to `decimals`, through
// fifteen significant digits as DecimalDigits does. False (nothing appended)
// outside the range where the two agree by construction.
bool FastDecimalDigits(double value, int decimals, TDigits &integer, TDigits &fraction)
{
    if (decimals > 20 || !(value == 0 || (value >= 1e-20 && value < 1e20)))
        return false;
    char digits[24];
    int count = 0;
    int point = 0;
    if (value != 0 && !SignificantDigits(value, digits, count, point))
        return false;
    // The number rounded half away from zero, times 10^decimals.
    char n[48];
    int length = 0;
    const int keep = point + decimals;
    if (count > 0 && keep >= 0) {
        for (int i = 0; i < keep; ++i)
            n[length++] = i < count ? digits[i] : '0';
        if (keep < count && digits[keep] >= '5') {
            int i = length - 1;
            while (i >= 0 && n[i] == '9')
                n[i--] = '0';
            if (i >= 0) {
                ++n[i];
            } else {
                std::memmove(n + 1, n, size_t(length));
                n[0] = '1';
                ++length;
            }
        }
    }
    if (length > decimals) {
        integer.append(n, length - decimals);
        fraction.append(n + length - decimals, decimals);
    } else {
        for (int i = length; i < decimals; ++i)
            fraction.append('0');
        fraction.append(n, length);
    }
    return true;
}

// Digits of a non-negative decimal rounded to `decimals`, into empty
// buffers: the integer part (empty for zero) and exactly `decimals` fraction
// digits.
void DecimalDigits(double value, int decimals, TDigits &integer, TDigits &fraction)
{
    if (FastDecimalDigits(value, decimals, integer, fraction))
        return;
    // Fifteen significant digits first, as the platform converts doubles.
    std::optional<TDecimal> d = TDecimal::FromText(QString::number(value, 'g', 15));
    if (!d) {
        AppendLatin1(integer, QString::number(value, 'f', 0));
        fraction.resize(decimals);
        std::fill(fraction.begin(), fraction.end(), '0');
        return;
    }
    const TDecimal rounded = d->Rounded(decimals);
    QString text = rounded.ToString();
    if (text.startsWith(u'-'))
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    const QString integerText = point < 0 ? text : text.left(point);
    if (integerText != u"0"_s)
        AppendLatin1(integer, integerText);
    if (point >= 0)
        AppendLatin1(fraction, text.mid(point + 1));
    while (fraction.size() < decimals)
        fraction.append('0');
}

void FormatFixed(const TNumberPattern &p, double magnitude, bool &isZero, TText &out)
{
    TDigits integer, fraction;
    DecimalDigits(magnitude, p.MaxFraction, integer, fraction);
    isZero = integer.isEmpty() && std::all_of(fraction.cbegin(), fraction.cend(), [](char c) { return c == '0'; });
    // Trailing optional decimals.
    qsizetype fractionSize = fraction.size();
    while (fractionSize > p.MinFraction && fraction[fractionSize - 1] == '0')
        --fractionSize;

    // Integer part: the template's placeholders from the right; extra digits
    // go in front, literals stand where they are written.
    const qsizetype pad = std::max<qsizetype>(0, p.MinInteger - integer.size());
    const qsizetype size = pad + integer.size();
    auto digit = [&](qsizetype i) { return char16_t(i < pad ? '0' : integer[i - pad]); };
    if (p.Thousands) {
        for (qsizetype i = 0; i < size; ++i) {
            if (i > 0 && (size - i) % 3 == 0)
                out.append(u',');
            out.append(digit(i));
        }
    } else {
        qsizetype d = size;
        TText reversed;
        for (qsizetype t = p.IntegerTemplate.size() - 1; t >= 0; --t) {
            const char16_t c = p.IntegerTemplate[t].unicode();
            if (c == u'0' || c == u'#') {
                if (d > 0)
                    reversed.append(digit(--d));
            } else if (d > 0) {
                reversed.append(c);
            }
        }
        for (qsizetype i = 0; i < d; ++i)
            out.append(digit(i));
        for (qsizetype i = reversed.size() - 1; i >= 0; --i)
            out.append(reversed[i]);
    }
    if (fractionSize > 0) {
        out.append(u'.');
        for (qsizetype i = 0; i < fractionSize; ++i)
            out.append(char16_t(fraction[i]));
    }
}

void FormatScientific(const TNumberPattern &p, double magnitude, bool &isZero, TText &out)
{
    int exponent = 0;
    double m = magnitude;
    if (m != 0) {
        exponent = int(std::floor(std::log10(m)));
        m = m / std::pow(10.0, exponent);
        // One integer digit, as many decimals as the pattern allows.
        const double r = std::round(m * std::pow(10.0, p.MaxFraction)) / std::pow(10.0, p.MaxFraction);
        if (r >= 10) {
            m = r / 10;
            ++exponent;
        }
    }
    isZero = magnitude == 0;
    TNumberPattern fixed = p;
    fixed.Thousands = false;
    bool ignored = false;
    FormatFixed(fixed, m, ignored, out);
    out.append(p.ExponentChar.unicode());
    if (exponent < 0)
        out.append(u'-');
    else if (p.ExponentSign)
        out.append(u'+');
    char exp[16];
    const int expLength = int(std::to_chars(exp, exp + sizeof exp, std::abs(exponent)).ptr - exp);
    for (int i = expLength; i < p.ExponentDigits; ++i)
        out.append(u'0');
    for (int i = 0; i < expLength; ++i)
        out.append(char16_t(exp[i]));
}

void FormatNumber(const TNumberPattern &p, double magnitude, bool &isZero, TText &out)
{
    if (!p.HasDigits)
        isZero = magnitude == 0;
    else if (p.Scientific)
        FormatScientific(p, magnitude, isZero, out);
    else
        FormatFixed(p, magnitude, isZero, out);
}

} // namespace

QString FormatFloat(const QString &format, double value)
{
    if (format.isEmpty() || std::isnan(value) || std::isinf(value))
        return QString::number(value, 'g', 15);
    TNumberFormat &parsed = CachedFormat(format);
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    TNumberFormat::TKnown &known = parsed.Known[(bits * 0x9E3779B97F4A7C15ull) >> 54];
    if (known.Bits == bits && !known.Text.isNull())
        return known.Text;
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);

    const bool negativeSection = negative && parsed.HasNegative;
    const TNumberPattern *pattern = negativeSection ? &parsed.Negative : &parsed.Positive;
    bool isZero = false;
    TText number;
    FormatNumber(*pattern, magnitude, isZero, number);
    if (isZero && parsed.HasZero) {
        pattern = &parsed.Zero;
        number.clear();
        bool ignored = false;
        FormatNumber(*pattern, 0, ignored, number);
    }
    TText text;
    // The negative section is written without a sign; a rounded zero has none.
    if (negative && !negativeSection && !isZero)
        text.append(u'-');
    AppendText(text, pattern->Prefix);
    text.append(number.constData(), number.size());
    AppendText(text, pattern->Suffix);
    QString result(reinterpret_cast<const QChar *>(text.constData()), text.size());
    if (known.Text.isNull()) {
        known.Bits = bits;
        known.Text = result;
    }
    return result;
}

namespace {

// Literal text in a spreadsheet format: quoted, quotes inside escaped.
QString SpreadsheetLiteral(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString quoted = text;
    quoted.replace(u'"', u"\"\\\"\""_s);
    return u'"' + quoted + u'"';
}

QString SpreadsheetSection(const TNumberPattern &p)
{
    if (!p.HasDigits)
        return SpreadsheetLiteral(p.Prefix + p.Suffix);
    QString integer;
    bool literalInside = false;
    for (const QChar c : p.IntegerTemplate) {
        if (c == u'0' || c == u'#')
            integer += c;
        else
            literalInside = true;
    }
    // The digits from the first "0" on always show.
    const qsizetype firstZero = integer.indexOf(u'0');
    if (firstZero >= 0)
        integer = QString(firstZero, u'#') + QString(integer.size() - firstZero, u'0');
    if (integer.isEmpty())
        integer = u"#"_s;
    if (p.Thousands && !literalInside) {
        if (integer.size() < 4)
            integer = QString(4 - integer.size(), u'#') + integer;
        integer.insert(integer.size() - 3, u',');
    }
    QString code = SpreadsheetLiteral(p.Prefix) + integer;
    if (p.MaxFraction > 0)
        code += u'.' + QString(p.MinFraction, u'0') + QString(p.MaxFraction - p.MinFraction, u'#');
    if (p.Scientific)
        code += p.ExponentChar + QString(p.ExponentSign ? u'+' : u'-') + QString(std::max(1, p.ExponentDigits), u'0');
    return code + SpreadsheetLiteral(p.Suffix);
}

} // namespace

QString SpreadsheetFormat(const QString &format)
{
    if (format.isEmpty())
        return u"General"_s;
    const TNumberFormat parsed = ParseFormat(format);
    QString code = SpreadsheetSection(parsed.Positive);
    if (parsed.HasNegative || parsed.HasZero)
        code += u';' + SpreadsheetSection(parsed.HasNegative ? parsed.Negative : parsed.Positive);
    // Without a negative section a negative number shows its sign; a
    // spreadsheet's second section would not, so the sign goes into it.
    if (!parsed.HasNegative && parsed.HasZero)
        code.insert(code.indexOf(u';') + 1, u'-');
    if (parsed.HasZero)
        code += u';' + SpreadsheetSection(parsed.Zero);
    return code;
}

QString FormatDateTime(const QString &format, const QDateTime &value)
{
    const QDate date = value.date();
    const QTime time = value.time();
    if (format.isEmpty()) {
        if (time == QTime(0, 0))
            return date.toString(u"yyyy-MM-dd"_s);
        return value.toString(u"yyyy-MM-dd HH:mm:ss"_s);
    }
    const QLocale c = QLocale::c();
    const bool twelveHour = format.contains(u"am/pm"_s, Qt::CaseInsensitive)
                            || format.contains(u"a/p"_s, Qt::CaseInsensitive)
                            || format.contains(u"ampm"_s, Qt::CaseInsensitive);
    QString out;
    bool afterHour = false;
    auto pad2 = [](int v) { return v < 10 ? u"0"_s + QString::number(v) : QString::number(v); };
    for (qsizetype i = 0; i < format.size();) {
        const QChar ch = format[i];
        if (ch == u'\'' || ch == u'"') {
            const qsizetype close = format.indexOf(ch, i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            out += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        if (format.mid(i, 5).compare(u"am/pm"_s, Qt::CaseInsensitive) == 0) {
            const bool pm = time.hour() >= 12;
            const QString text = pm ? u"pm"_s : u"am"_s;
            out += format[i].isUpper() ? text.toUpper() : text;
            i += 5;
            continue;
        }
        if (format.mid(i, 3).compare(u"a/p"_s, Qt::CaseInsensitive) == 0) {
            const bool pm = time.hour() >= 12;
            const QString text = pm ? u"p"_s : u"a"_s;
            out += format[i].isUpper() ? text.toUpper() : text;
            i += 3;
            continue;
        }
        if (format.mid(i, 4).compare(u"ampm"_s, Qt::CaseInsensitive) == 0) {
            out += time.hour() >= 12 ? u"PM"_s : u"AM"_s;
            i += 4;
            continue;
        }
        const QChar lower = ch.toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == lower)
            ++run;
        switch (lower.unicode()) {
        case u'y':
            out += run <= 2 ? pad2(date.year() % 100) : QString::number(date.year()).rightJustified(4, u'0');
            break;
        case u'm':
            if (afterHour && run <= 2) {
                out += run == 2 ? pad2(time.minute()) : QString::number(time.minute());
            } else if (run == 1) {
                out += QString::number(date.month());
            } else if (run == 2) {
                out += pad2(date.month());
            } else if (run == 3) {
                out += c.monthName(date.month(), QLocale::ShortFormat);
            } else {
                out += c.monthName(date.month(), QLocale::LongFormat);
            }
            break;
        case u'd':
            if (run == 1)
                out += QString::number(date.day());
            else if (run == 2)
                out += pad2(date.day());
            else if (run == 3)
                out += c.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else if (run == 4)
                out += c.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else
                out += date.toString(u"yyyy-MM-dd"_s);
            break;
        case u'h': {
            int h = time.hour();
            if (twelveHour) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += run >= 2 ? pad2(h) : QString::number(h);
            break;
        }
        case u'n':
            out += run >= 2 ? pad2(time.minute()) : QString::number(time.minute());
            break;
        case u's':
            out += run >= 2 ? pad2(time.second()) : QString::number(time.second());
            break;
        case u'z':
            out += run >= 3 ? QString::number(time.msec()).rightJustified(3, u'0') : QString::number(time.msec());
            break;
        case u'c':
            out += date.toString(u"yyyy-MM-dd"_s);
            if (time != QTime(0, 0))
                out += u' ' + time.toString(u"HH:mm:ss"_s);
            break;
        case u't':
            out += run >= 2 ? time.toString(u"HH:mm:ss"_s) : time.toString(u"HH:mm"_s);
            break;
        case u'/':
            out += QString(run, u'-');
            break;
        default:
            out += format.mid(i, run);
            break;
        }
        if (lower == u'h')
            afterHour = true;
        else if (lower != u':' && lower != u' ' && !(lower == u'm' && afterHour))
            afterHour = lower == u'h';
        i += run;
    }
    return out;
}

} // namespace DisplayFormat
