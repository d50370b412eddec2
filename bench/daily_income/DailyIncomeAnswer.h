#pragma once

#include <QString>

/// What the daily income benchmarks share.
namespace DailyIncomeAnswer {

/// The host's answer to the report's query: `lines` sales lines over five
/// warehouses and a month, four or five lines a document, with gifts, untaxed
/// documents and documents in another currency.
QString AnswerText(int lines);

} // namespace DailyIncomeAnswer
