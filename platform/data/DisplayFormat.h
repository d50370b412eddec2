#pragma once

#include "moxplatform_export.h"

#include <QDateTime>
#include <QString>

/// Formatting by the platform's format strings, as field display formats and
/// number masks use them.
namespace DisplayFormat {

/// Formats a number by a mask: "0" a digit always shown, "#" a digit shown
/// when significant, "." the decimal point, "," anywhere in the integer part
/// groups thousands, "E+"/"E-"/"e+"/"e-" scientific notation, text in quotes
/// copied, other characters copied. Up to three sections separated by ";":
/// positive, negative (written without a sign), zero. An empty mask gives the
/// number with 15 significant digits. Digits are rounded half away from zero.
MOXPLATFORM_EXPORT QString FormatFloat(const QString &format, double value);

/// The number format code of a spreadsheet (Excel's) that shows numbers as
/// FormatFloat(format, ...) does: "General" for an empty mask, thousands
/// grouping as "#,##0", literal text quoted.
MOXPLATFORM_EXPORT QString SpreadsheetFormat(const QString &format);

/// Formats a date-time: y/yy/yyyy year, m/mm month (minutes after h or hh),
/// mmm/mmmm short/long month name, d/dd day, ddd/dddd day name, h/hh hour,
/// n/nn minutes, s/ss seconds, z/zzz milliseconds, am/pm and a/p with a
/// twelve-hour clock, "c" date and time, "/" the date separator "-", text in
/// quotes copied. An empty format gives "yyyy-mm-dd hh:nn:ss" (the time left
/// out at midnight).
MOXPLATFORM_EXPORT QString FormatDateTime(const QString &format, const QDateTime &value);

} // namespace DisplayFormat
