/*
 * Parses whole texts as numbers with std::from_chars, which ignores the locale: the decimal
 * separator is always a point. Surrounding blanks are allowed; empty text gives no value.
 */
#include "platform/data/AsciiNumber.h"

#include <charconv>

namespace AsciiNumber {

namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text without surrounding blanks and without a leading "+".
std::string_view NumberPart(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    // from_chars accepts a minus but no plus sign. Only one is removed, so "++5" fails.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    return text;
}

template <class T>
std::optional<T> Parse(std::string_view text)
{
    text = NumberPart(text);
    if (text.empty())
        return std::nullopt;
    T value{};
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error code catches overflow; the end pointer catches trailing text, as in "12abc".
    if (r.ec != std::errc() || r.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<qint64> ParseInt64(std::string_view text)
{
    return Parse<qint64>(text);
}

std::optional<double> ParseDouble(std::string_view text)
{
    return Parse<double>(text);
}

} // namespace AsciiNumber
