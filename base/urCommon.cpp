/*
 * Collects stateless helpers for delimited text, dates, times, numbers, SQL conditions, registry
 * values and files. Dates are kept as AD digits, year first: DateTextToAD turns typed text into
 * that form, FormatDateText turns it back for display, and IsValidDateText checks it. These rest
 * on toIntDef and appendPadded, which read and write the single numbers. The file helpers
 * translate the path to the platform's form before they act on it.
 */
#include "base/urCommon.h"

#include "base/LibWTS.h"
#include "platform/core/Exception.h"
#include "platform/os/ComputerName.h"
#include "platform/os/Files.h"
#include "platform/os/VirtualStore.h"

#include <QDate>
#include <QFileInfo>

#include <array>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// An integer as the system reads one: leading blanks, an optional sign and
// decimal digits; anything else (or overflow) gives defaultValue.
int toIntDef(QStringView text, int defaultValue)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    const QStringView number = text.sliced(i);
    qsizetype digitsFrom = number.startsWith(u'+') || number.startsWith(u'-') ? 1 : 0;
    if (number.size() <= digitsFrom)
        return defaultValue;
    // Digits add up here: dates read three numbers each, by the thousand.
    const bool negative = number.startsWith(u'-');
    // The negative side reaches one further: -2147483648 is read, while 2147483648 gives the
    // default. Checking after each digit also keeps the 64-bit sum from overflowing.
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min()) : std::numeric_limits<int>::max();
    qint64 value = 0;
    for (qsizetype j = digitsFrom; j < number.size(); ++j) {
        if (number[j] < u'0' || number[j] > u'9')
            return defaultValue;
        value = value * 10 + (number[j].unicode() - u'0');
        if (value > limit)
            return defaultValue;
    }
    return int(negative ? -value : value);
}

// printf's "%.*d": at least `digits` (one or more) digits, the sign in
// front. Dates print by the thousand: no format parser.
void appendPadded(QString &out, int value, int digits)
{
    // Widened first, because the smallest int has no positive counterpart in 32 bits.
    qint64 rest = value;
    if (rest < 0) {
        out += u'-';
        rest = -rest;
    }
    std::array<char16_t, 20> reversed{};
    int count = 0;
    // Digits come out last one first, hence the reversed buffer. The loop runs at least once so
    // that 0 prints a digit. With three digits, 7 gives 007 and -5 gives -005.
    do {
        reversed[size_t(count++)] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest > 0);
    for (int i = count; i < digits; ++i)
        out += u'0';
    while (count > 0)
        out += QChar(reversed[size_t(--count)]);
}

QString padded(int value, int digits)
{
    QString out;
    appendPadded(out, value, digits);
    return out;
}

[[noreturn]] void throwNotAnInteger(const QString &text)
{
    throw EConvertError(u"'%1' is not a valid integer value"_s.arg(text));
}

} // namespace

namespace urCommon {

// Removes the first token and its delimiter from text and returns the token. When the delimiter is
// empty or not found, the whole text is the token and text becomes empty, which is what ends the
// loop in TokenCount.
QString FetchToken(QString &text, const QString &delimiter)
{
    const qsizetype pos = delimiter.isEmpty() ? -1 : text.indexOf(delimiter);
    QString token;
    if (pos < 0) {
        token = text;
        text.clear();
    } else {
        token = text.left(pos);
        text.remove(0, pos + delimiter.size());
    }
    return token;
}

// Tokens count from 1: in a;b;c index 2 gives b. An index below 1 or past the last token gives an
// empty text, the same as an empty token does.
QString GetToken(const QString &text, const QString &delimiter, int index)
{
    if (index < 1)
        return {};
    QStringView rest = text;
    for (int n = 1;; ++n) {
        const qsizetype pos = delimiter.isEmpty() ? -1 : rest.indexOf(delimiter);
        if (pos < 0)
            return n == index ? rest.toString() : QString();
        if (n == index)
            return rest.left(pos).toString();
        rest = rest.sliced(pos + delimiter.size());
    }
}

// A delimiter at the very end adds no token: a;b; counts 2, while ;a also counts 2 because its
// first token is empty.
int TokenCount(const QString &text, const QString &delimiter)
{
    QString rest = text;
    int count = 0;
    while (!rest.isEmpty()) {
        FetchToken(rest, delimiter);
        ++count;
    }
    return count;
}

// For an ROC date the first three digits are the year, counted from 1911: 113/03/15 becomes
// 1130315, then 113 + 1911 = 2024, giving 20240315.
QString DateTextToAD(const QString &text, bool isROC)
{
    QString cleaned = text;
    cleaned.remove(u'/');
    cleaned.remove(u'-');
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty())
        return {};
    // A short ROC year is read as it stands, so 93 gives 2004. A short AD year is filled with
    // zeros on the right, so 20 gives 2000.
    const qsizetype yearLength = isROC ? std::min<qsizetype>(cleaned.size(), 3) : 4;
    const QString withZeros = cleaned + u"0000";
    const int year = toIntDef(QStringView(withZeros).left(yearLength), 0) + (isROC ? 1911 : 0);
    QString result = padded(year, 4);
    // Other characters become 0 instead of being dropped, so the digits after them keep their
    // places. The start is capped at the text's length because sliced must not go past the end.
    for (const QChar c : QStringView(cleaned).sliced(std::min(yearLength, cleaned.size())))
        result += (c >= u'0' && c <= u'9') ? c : u'0';
    return result;
}

// The reverse of DateTextToAD for display: 20240315 with ROC years and a slash gives 113/03/15.
QString FormatDateText(const QString &text, bool isROC, const QString &separator)
{
    const QString trimmed = text.trimmed();
    // Three characters or fewer cannot hold a year and come back unchanged. From four on, the
    // added zeros guarantee the eight characters sliced below; 202403 then has day 0 and shows as
    // 2024/03.
    if (trimmed.size() <= 3)
        return trimmed;
    // A shorter text reads as if zeros followed it.
    const QString full = trimmed.size() >= 8 ? trimmed : trimmed + u"00000000";
    const QStringView view(full);
    int year = toIntDef(view.sliced(0, 4), -1);
    const int month = toIntDef(view.sliced(4, 2), -1);
    const int day = toIntDef(view.sliced(6, 2), -1);
    int yearDigits = 4;
    if (isROC) {
        year -= 1911;
        yearDigits = 3;
    }
    // Nothing usable was read, so the text is shown as it is. Parts that are not numbers read as
    // -1 and end up here too when all three fail.
    if (day <= 0 && month <= 0 && year <= 0)
        return trimmed;
    QString date;
    date.reserve(yearDigits + 2 * separator.size() + 5);
    appendPadded(date, year, yearDigits);
    // The month is written even when only the day is set, so that the day is not taken for a
    // month: 20240015 gives 2024/00/15.
    if (month > 0 || day > 0) {
        date += separator;
        appendPadded(date, month, 2);
    }
    if (day > 0) {
        date += separator;
        appendPadded(date, day, 2);
    }
    return date;
}

// The text must fill the length exactly, and only lengths 0, 4, 6 and 8 are known. Missing parts
// are completed with 01 so that one calendar check serves all: 202402 is tested as 20240201, and
// 20230229 fails.
bool IsValidDateText(const QString &text, int length)
{
    if (text.size() != length)
        return false;
    QString date;
    switch (length) {
    case 0:
        return true;
    case 4:
        date = text + u"0101";
        break;
    case 6:
        date = text + u"01";
        break;
    case 8:
        date = text;
        break;
    default:
        return false;
    }
    const QStringView view(date);
    // A part that is not a number reads as 0, which is not a valid year, month or day, so the
    // check below rejects it.
    const int year = toIntDef(view.sliced(0, 4), 0);
    const int month = toIntDef(view.sliced(4, 2), 0);
    const int day = toIntDef(view.sliced(6, 2), 0);
    return year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
}

bool IsValidTimeText(const QString &text)
{
    if (text.isEmpty())
        return true;
    const QStringView view(text);
    // toIntDef skips leading blanks, so without this test a blank followed by 930 would pass as
    // 09:30.
    if (view.left(4).contains(u' '))
        return false;
    const int hours = toIntDef(view.left(2), 0);
    const int minutes = toIntDef(view.mid(2, 2), 0);
    return hours >= 0 && hours <= 23 && minutes >= 0 && minutes <= 59;
}

// With an empty prefix, two decimals and thousands the mask is ##0,.00; with no decimals the point
// is left out as well.
QString NumberMask(const QString &prefix, int decimals, bool thousands)
{
    QString mask = prefix + u"##0";
    if (thousands)
        mask += u',';
    if (decimals > 0)
        mask += u'.' + QString(decimals, u'0');
    return mask;
}

// SQL writes an apostrophe inside a literal as two, so it's becomes 'it''s'.
QString QuotedStr(const QString &value)
{
    QString escaped = value;
    escaped.replace(u'\'', u"''"_s);
    return u'\'' + escaped + u'\'';
}

// Appends a range test to the condition. With both ends blank the condition comes back unchanged;
// one blank end leaves the range open on that side, and equal ends become a plain equality.
QString AddRangeCondition(const QString &condition, const QString &fieldName, const QString &fromValue,
                          const QString &toValue)
{
    const QString from = fromValue.trimmed();
    const QString to = toValue.trimmed();
    if (from.isEmpty() && to.isEmpty())
        return condition;
    const QString start = condition.trimmed().isEmpty() ? QString() : condition + u" and ";
    const QString quotedFrom = QuotedStr(from);
    const QString quotedTo = QuotedStr(to);
    if (from == to)
        return start + u" ( " + fieldName + u"  = " + quotedFrom + u" )";
    if (to.isEmpty())
        return start + u" ( " + fieldName + u" >= " + quotedFrom + u" )";
    if (from.isEmpty())
        return start + u" ( " + fieldName + u" <= " + quotedTo + u" )";
    // SQL's between matches nothing when its first bound is the larger, so both orders are tested
    // and the ends may be given either way round.
    return start + u" (( " + fieldName + u" between " + quotedFrom + u" and " + quotedTo + u" ) or ( " + fieldName
           + u" between " + quotedTo + u" and " + quotedFrom + u" ))";
}

int CompareFloat(double a, double b)
{
    // Differences under 0.00001 count as equal, so 1.000001 and 1 compare as 0.
    if (std::fabs(a - b) < 0.00001)
        return 0;
    return a > b ? 1 : -1;
}

// Rounds to three decimals first and then drops them: 2.9996 becomes 3.000 and gives 3, while
// 2.9994 becomes 2.999 and gives 2.
qint64 TruncText3(double x)
{
    const QString text = QString::number(x, 'f', 3);
    const qsizetype point = text.indexOf(u'.');
    const QString integerPart = point < 0 ? text : text.left(point);
    // Nine characters, sign included, fit an int. Infinity and NaN also come this way as short
    // words and give 0. Longer texts are read as 64-bit, and one beyond that range throws.
    if (integerPart.size() <= 9)
        return toIntDef(integerPart, 0);
    bool ok = false;
    const qint64 value = integerPart.toLongLong(&ok);
    if (!ok)
        throwNotAnInteger(integerPart);
    return value;
}

// A positive digits counts decimals to keep. Rounding works on the absolute value and puts the
// sign back, so halves move away from zero: -2.5 with 0 digits gives -3.
double RoundTo(double value, int digits)
{
    // pow() is exact for integral powers of ten, so 268 / 100 gives the
    // double nearest 2.68.
    const double factor = std::pow(10.0, digits);
    const double shifted = std::fabs(value * factor);
    if (std::isnan(shifted))
        return 0.0;
    // A decimal half that binary cannot hold (2.675 is 2.67499999...) is
    // short of the half by a few units in the last place: the relative
    // allowance rounds it as the half without moving 2.4999 up to 3.
    const double rounded = std::floor(shifted + 0.5 + shifted * 1e-12);
    // The bound is 2 to the 63rd, the first value too large for a signed 64-bit integer. Infinity
    // is caught here too; NaN was dealt with above because it would pass this comparison.
    if (rounded >= 9223372036854775808.0)
        throwNotAnInteger(QString::number(std::copysign(rounded, value), 'f', 0));
    const double result = std::copysign(rounded, value) / factor;
    // Tiny results become a plain 0, which also removes a negative zero: -0.001 to two digits
    // would otherwise give -0.
    return std::fabs(result) < 0.00001 ? 0.0 : result;
}

// Both values are evaluated before the call, whichever one is returned.
QVariant IfThenVar(bool condition, const QVariant &trueValue, const QVariant &falseValue)
{
    return condition ? trueValue : falseValue;
}

// The client name reported by the session query comes first, then the local machine's name;
// defaultName is used only when both are empty.
QString ComputerName(const QString &defaultName)
{
    QString name;
    QString address;
    QString clientName;
    QString userName;
    QString sessionId;
    const TWTSInfo info;
    if (info.QueryClient(address, clientName, userName, sessionId))
        name = clientName;
    if (name.isEmpty()) {
        name = defaultName;
        const QString local = ::ComputerName::localName();
        if (!local.isEmpty())
            name = local;
    }
    return name;
}

Registry::Root RegistryRoot()
{
    // A machine key that cannot be opened for writing falls back as well:
    // every later write through the machine root would be lost.
    Registry registry(Registry::Root::LocalMachine);
    // A value is really written and deleted again, and all three steps must succeed. The result is
    // not kept, so each call repeats the test.
    if (registry.openKey(u"Software\\Orvanta\\MOX"_s, true, Registry::Access::ReadWrite)
        && registry.writeString(u"WriteTest"_s, u"Test"_s) && registry.deleteValue(u"WriteTest"_s))
        return Registry::Root::LocalMachine;
    return Registry::Root::CurrentUser;
}

// Reads try the user's root before the machine's, writes the machine's before the user's, and each
// stops at the first success. A write returns an empty text, so only error tells whether it
// worked; a read leaves error untouched.
QString RegistryString(const QString &key, const QString &name, const QString &value, bool read, QString *error)
{
    if (read) {
        // Machine-wide settings are read by every user; a user's own value
        // stands over them.
        for (const Registry::Root root : {Registry::Root::CurrentUser, Registry::Root::LocalMachine}) {
            Registry registry(root);
            if (registry.openKeyReadOnly(key) && registry.valueExists(name))
                return registry.readString(name);
        }
        return {};
    }
    QString refused;
    for (const Registry::Root root : {Registry::Root::LocalMachine, Registry::Root::CurrentUser}) {
        Registry registry(root);
        if (registry.openKey(key, true, Registry::Access::ReadWrite) && registry.writeString(name, value)) {
            if (error)
                error->clear();
            return {};
        }
        // Overwritten on each pass, so when both roots refuse, the caller gets the reason from the
        // user's root.
        refused = registry.errorString();
    }
    if (error)
        *error = refused;
    return {};
}

// Without mustExist the redirected path is returned for writing, and its folder is created first.
// With it, the redirected file is preferred, then the one under the temporary folder, and last the
// original path, which is returned without checking that it exists.
QString VirtualStorePath(const QString &path, bool mustExist)
{
    const QString candidate = VirtualStore::redirect(path, VirtualStore::baseFolder());
    if (!mustExist) {
        ForceFolders(QFileInfo(candidate).path());
        return candidate;
    }
    if (Files::fileExists(candidate))
        return candidate;
    const QString inTemp = VirtualStore::redirect(path, VirtualStore::tempFolder());
    if (Files::fileExists(inTemp))
        return inTemp;
    return path;
}

void ForceFolders(const QString &path)
{
    Files::forceFolders(Files::toPlatformPath(path));
}

void ClearReadOnly(const QString &fileName)
{
    Files::clearReadOnly(Files::toPlatformPath(fileName));
}

bool CopyFileOver(const QString &source, const QString &dest)
{
    return Files::copyFileOver(Files::toPlatformPath(source), Files::toPlatformPath(dest));
}

bool DeleteFileForced(const QString &fileName)
{
    return Files::deleteFileForced(Files::toPlatformPath(fileName));
}

} // namespace urCommon
