#include "platform/data/DisplayFormat.h"

#include "platform/data/Decimal.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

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
    QString IntegerTemplate;  // placeholders and literals before the point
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
    return p;
}

// Digits of a non-negative decimal rounded to `decimals`: the integer part
// and exactly `decimals` fraction digits.
void DecimalDigits(double value, int decimals, QString &integer, QString &fraction)
{
    // Fifteen significant digits first, as the platform converts doubles.
    std::optional<TDecimal> d = TDecimal::FromText(QString::number(value, 'g', 15));
    if (!d) {
        integer = QString::number(value, 'f', 0);
        fraction = QString(decimals, u'0');
        return;
    }
    const TDecimal rounded = d->Rounded(decimals);
    QString text = rounded.ToString();
    if (text.startsWith(u'-'))
        text.remove(0, 1);
    const qsizetype point = text.indexOf(u'.');
    integer = point < 0 ? text : text.left(point);
    fraction = point < 0 ? QString() : text.mid(point + 1);
    if (fraction.size() < decimals)
        fraction += QString(decimals - fraction.size(), u'0');
    if (integer == u"0"_s)
        integer.clear();
}

QString FormatFixed(const TNumberPattern &p, double magnitude, bool &isZero)
{
    QString integer, fraction;
    DecimalDigits(magnitude, p.MaxFraction, integer, fraction);
    isZero = integer.isEmpty() && fraction.count(u'0') == fraction.size();
    // Trailing optional decimals.
    while (fraction.size() > p.MinFraction && fraction.endsWith(u'0'))
        fraction.chop(1);

    // Integer part: the template's placeholders from the right; extra digits
    // go in front, literals stand where they are written.
    int minInteger = 0;
    {
        const qsizetype firstZero = p.IntegerTemplate.indexOf(u'0');
        if (firstZero >= 0) {
            for (qsizetype i = firstZero; i < p.IntegerTemplate.size(); ++i) {
                if (p.IntegerTemplate[i] == u'0' || p.IntegerTemplate[i] == u'#')
                    ++minInteger;
            }
        }
    }
    QString digits = integer;
    if (digits.size() < minInteger)
        digits = QString(minInteger - digits.size(), u'0') + digits;
    QString integerText;
    if (p.Thousands) {
        for (qsizetype i = 0; i < digits.size(); ++i) {
            if (i > 0 && (digits.size() - i) % 3 == 0)
                integerText += u',';
            integerText += digits[i];
        }
    } else {
        qsizetype d = digits.size();
        QString reversed;
        for (qsizetype t = p.IntegerTemplate.size() - 1; t >= 0; --t) {
            const QChar c = p.IntegerTemplate[t];
            if (c == u'0' || c == u'#') {
                if (d > 0)
                    reversed.prepend(digits[--d]);
            } else if (d > 0) {
                reversed.prepend(c);
            }
        }
        integerText = digits.left(d) + reversed;
    }
    QString result = integerText;
    if (!fraction.isEmpty())
        result += u'.' + fraction;
    return result;
}

QString FormatScientific(const TNumberPattern &p, double magnitude, bool &isZero)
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
    QString mantissa = FormatFixed(fixed, m, ignored);
    QString exp = QString::number(std::abs(exponent));
    if (exp.size() < p.ExponentDigits)
        exp = QString(p.ExponentDigits - exp.size(), u'0') + exp;
    QString sign;
    if (exponent < 0)
        sign = u"-"_s;
    else if (p.ExponentSign)
        sign = u"+"_s;
    return mantissa + p.ExponentChar + sign + exp;
}

} // namespace

QString FormatFloat(const QString &format, double value)
{
    if (format.isEmpty() || std::isnan(value) || std::isinf(value))
        return QString::number(value, 'g', 15);
    const QStringList sections = Sections(format);
    const bool negative = value < 0;
    const double magnitude = std::fabs(value);

    int index = 0;
    if (negative && sections.size() >= 2 && !sections[1].isEmpty())
        index = 1;
    TNumberPattern pattern = ParsePattern(sections[index]);
    bool isZero = false;
    QString number = pattern.HasDigits ? (pattern.Scientific ? FormatScientific(pattern, magnitude, isZero)
                                                             : FormatFixed(pattern, magnitude, isZero))
                                       : QString();
    if (!pattern.HasDigits)
        isZero = magnitude == 0;
    if (isZero && sections.size() >= 3 && !sections[2].isEmpty()) {
        pattern = ParsePattern(sections[2]);
        bool ignored = false;
        number = pattern.HasDigits ? (pattern.Scientific ? FormatScientific(pattern, 0, ignored)
                                                         : FormatFixed(pattern, 0, ignored))
                                   : QString();
        return pattern.Prefix + number + pattern.Suffix;
    }
    // The negative section is written without a sign; a rounded zero has none.
    const bool sign = negative && index == 0 && !isZero;
    return (sign ? u"-"_s : QString()) + pattern.Prefix + number + pattern.Suffix;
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
        || format.contains(u"a/p"_s, Qt::CaseInsensitive) || format.contains(u"ampm"_s, Qt::CaseInsensitive);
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
