#pragma once

// What the record-set reader's parts share: the value parsers and the
// markup scanner that find the rows in the stream.

#include "platform/data/DataTypes.h"
#include "platform/data/Decimal.h"

#include <QByteArray>
#include <QString>

#include <cstring>
#include <string_view>

namespace RecordSetReading {

inline bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

inline std::string_view Trimmed(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Values of attributes

bool IsTrue(std::string_view v);
int ToInt(std::string_view v, int fallback = 0);
bool ParseHexBytes(std::string_view v, QByteArray &out);
// A date, time or date-time text of the given type as its stored code.
bool ParseDateTimeValue(std::string_view s, TFieldType type, qint64 &code);
bool PlainDecimal(std::string_view v, int scale, TDecimal::TMantissa &mantissa);
bool ParseBoolean(std::string_view v, bool &out);
bool IntegerInRange(TFieldType type, qint64 v);

// Markup

// The kind of markup at a '<' and where it ends.
struct TMarkup
{
    enum TKind { Incomplete, StartTag, EndTag, Other, CData, Unsupported } Kind = Incomplete;
    const char *End = nullptr; // one past '>'
    std::string_view Name;
    bool SelfClosing = false;
};

// The first occurrence of `what` in [p, end), or nullptr.
inline const char *Search(const char *p, const char *end, std::string_view what)
{
    if (end - p < qsizetype(what.size()))
        return nullptr;
    return static_cast<const char *>(memmem(p, size_t(end - p), what.data(), what.size()));
}
TMarkup ScanMarkup(const char *p, const char *end);

} // namespace RecordSetReading
