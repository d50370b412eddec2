#pragma once

#include <QtGlobal>

#include <optional>
#include <string_view>

/// Numbers written in ASCII, as data packets, record sets and typed values
/// hold them: surrounding blanks and a leading "+" are allowed, the rest must
/// be the number and nothing else.
namespace AsciiNumber {

std::optional<qint64> ParseInt64(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);

} // namespace AsciiNumber
