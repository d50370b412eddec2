/*
 * Expands a format string with percent specifiers against a list of variants. A specifier is read
 * left to right as optional index and colon, minus sign, width, point and precision, then a type
 * letter in either case. The lambdas in Format share the read position and the argument index, so
 * the order of their calls matters. A missing argument, an unknown letter or an argument of the
 * wrong kind throws EConvertError, and arguments left over are ignored.
 */
#include "platform/data/TextFormat.h"

#include "platform/core/Exception.h"

using namespace Qt::StringLiterals;

namespace TextFormat {

namespace {

[[noreturn]] void ThrowFormatError(const QString &format)
{
    throw EConvertError(u"Format '%1' invalid or incompatible with argument"_s.arg(format));
}

// Expects plain fixed notation with a point. The sign is taken off first so that it does not count
// as a digit: -1234567.50 becomes 1234567, gets commas at 4 and then 1, and returns as
// -1,234,567.50.
QString GroupThousands(const QString &fixed)
{
    const qsizetype point = fixed.indexOf(u'.');
    QString integer = point >= 0 ? fixed.left(point) : fixed;
    const QString rest = point >= 0 ? fixed.mid(point) : QString();
    const bool negative = integer.startsWith(u'-');
    if (negative)
        integer.remove(0, 1);
    for (qsizetype i = integer.size() - 3; i > 0; i -= 3)
        integer.insert(i, u',');
    return (negative ? u"-"_s : QString()) + integer + rest;
}

} // namespace

QString Format(const QString &format, const QVariantList &args)
{
    QString out;
    qsizetype argIndex = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;

    const auto nextArg = [&]() -> const QVariant & {
        if (argIndex < 0 || argIndex >= args.size())
            ThrowFormatError(format);
        return args.at(argIndex++);
    };
    // Returns false and leaves the value alone when there is no number, so the caller's -1 still
    // means not given. An asterisk takes the number from the next argument, before the one to be
    // formatted: "%*d" with 5 and 42 gives 42 padded to five characters.
    const auto readNumber = [&](int &value) {
        if (i < n && format[i] == u'*') {
            ++i;
            bool ok = false;
            value = nextArg().toInt(&ok);
            if (!ok)
                ThrowFormatError(format);
            return true;
        }
        const qsizetype start = i;
        while (i < n && format[i].isDigit())
            ++i;
        if (i == start)
            return false;
        value = format.mid(start, i - start).toInt();
        return true;
    };
    // Floating-point arguments are refused explicitly, because QVariant would round them without
    // reporting a failure.
    const auto integerArg = [&](const QVariant &arg) {
        bool ok = false;
        const qlonglong value = arg.toLongLong(&ok);
        if (!ok || arg.typeId() == QMetaType::Double || arg.typeId() == QMetaType::Float)
            ThrowFormatError(format);
        return value;
    };
    // Strings are refused even when they hold a number; integers are accepted.
    const auto floatArg = [&](const QVariant &arg) {
        bool ok = false;
        const double value = arg.toDouble(&ok);
        if (!ok || arg.typeId() == QMetaType::QString)
            ThrowFormatError(format);
        return value;
    };

    while (i < n) {
        const QChar c = format[i++];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i < n && format[i] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        int index = -1;
        int width = -1;
        int precision = -1;
        bool leftAligned = false;
        {
            // Leading digits may be an index or a width, and the colon after them decides. In
            // "%1:5d" they are index 1; in "%5d" there is no colon, so reading goes back and the 5
            // is read again as the width. A colon without digits means index 0.
            const qsizetype save = i;
            int value = 0;
            const qsizetype digitsFrom = i;
            while (i < n && format[i].isDigit())
                ++i;
            if (i < n && format[i] == u':') {
                value = i > digitsFrom ? format.mid(digitsFrom, i - digitsFrom).toInt() : 0;
                index = value;
                ++i;
            } else {
                i = save;
            }
        }
        if (i < n && format[i] == u'-') {
            leftAligned = true;
            ++i;
        }
        readNumber(width);
        if (i < n && format[i] == u'.') {
            ++i;
            if (!readNumber(precision))
                precision = 0;
        }
        if (i >= n)
            ThrowFormatError(format);
        const QChar type = format[i++].toLower();
        // An explicit index also moves the running one: with a, b, c, "%1:s %s" gives b and then
        // c.
        if (index >= 0)
            argIndex = index;
        const QVariant &arg = nextArg();

        QString piece;
        switch (type.unicode()) {
        case u'd':
        case u'u': {
            const qlonglong value = integerArg(arg);
            QString digits = QString::number(value < 0 ? -value : value);
            // Precision is a minimum number of digits and the sign is added afterwards, so -7 with
            // "%.4d" gives -0007.
            if (precision > digits.size())
                digits = QString(precision - digits.size(), u'0') + digits;
            piece = (value < 0 ? u"-"_s : QString()) + digits;
            break;
        }
        case u'x': {
            // A negative number appears as its 64-bit two's complement, so -1 gives sixteen F
            // digits.
            piece = QString::number(quint64(integerArg(arg)), 16).toUpper();
            if (precision > piece.size())
                piece = QString(precision - piece.size(), u'0') + piece;
            break;
        }
        case u'f':
            piece = QString::number(floatArg(arg), 'f', precision < 0 ? 2 : precision);
            break;
        case u'n':
        case u'm':
            piece = GroupThousands(QString::number(floatArg(arg), 'f', precision < 0 ? 2 : precision));
            break;
        case u'e': {
            // Precision counts all significant digits, while QString::number counts those after
            // the point, hence one less below.
            const int digits = precision < 0 ? 15 : qMax(precision, 1);
            piece = QString::number(floatArg(arg), 'E', digits - 1);
            // Three exponent digits, as the platform writes them.
            const qsizetype e = piece.indexOf(u'E');
            // Skips the E and the sign: 1.5E+05 has the exponent 05, which becomes 005. Infinity
            // and NaN have no E and pass unchanged.
            if (e >= 0 && e + 2 < piece.size()) {
                QString exponent = piece.mid(e + 2);
                while (exponent.size() < 3)
                    exponent.prepend(u'0');
                piece = piece.left(e + 2) + exponent;
            }
            break;
        }
        case u'g':
            piece = QString::number(floatArg(arg), 'G', precision < 0 ? 15 : qMax(precision, 1));
            break;
        case u's':
            piece = arg.toString();
            // For strings the precision is a maximum length: "%.3s" cuts abcdef to abc.
            if (precision >= 0 && precision < piece.size())
                piece.truncate(precision);
            break;
        case u'p':
            piece = QString::number(arg.toULongLong(), 16).toUpper().rightJustified(8, u'0');
            break;
        default:
            ThrowFormatError(format);
        }
        // Width only pads with spaces; a longer piece is kept whole.
        if (width > piece.size())
            piece = leftAligned ? piece.leftJustified(width) : piece.rightJustified(width);
        out += piece;
    }
    return out;
}

} // namespace TextFormat
