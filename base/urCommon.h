#pragma once

#include "moxframework_export.h"

#include "platform/os/Registry.h"

#include <QString>
#include <QVariant>

// Common utilities of the system: text tokens, stored and displayed dates,
// number masks, SQL range conditions, float comparison and rounding, the
// computer name, registry values under the system's key, per-user paths and
// file operations that ignore read-only flags. None of them raises except
// TruncText3 (and RoundTo) for numbers beyond 64 bits.
namespace urCommon {

// ---- Tokens (delimiters are whole texts; an empty delimiter never matches)

/// Cuts the text before the first delimiter off text and returns it; without
/// a delimiter returns all of text and leaves it empty.
MOXFRAMEWORK_EXPORT QString FetchToken(QString &text, const QString &delimiter);

/// The index-th token (from 1) of text, or empty when there are fewer tokens
/// or index < 1. The text after the last delimiter is the last token.
MOXFRAMEWORK_EXPORT QString GetToken(const QString &text, const QString &delimiter, int index);

/// How many times FetchToken() applies until the text is empty ("a;b;c;" is 3).
MOXFRAMEWORK_EXPORT int TokenCount(const QString &text, const QString &delimiter);

// ---- Dates and times

/// Stored date "yyyymmdd" (Gregorian) from a displayed date: "/" and "-"
/// removed, the leading 4 digits (3 for a ROC year + 1911) form the year,
/// the rest is kept digit by digit (other characters become "0"). Short
/// texts are not padded: "112/5/3" with isROC gives "202353".
MOXFRAMEWORK_EXPORT QString DateTextToAD(const QString &text, bool isROC);

/// Displayed date from a stored "yyyymmdd", "yyyymm" or "yyyy" text: the year
/// (ROC: year - 1911, at least 3 digits; else at least 4), then month and day
/// as two digits, joined by separator. A text of 3 characters or fewer, or
/// one without a positive year, is returned trimmed.
MOXFRAMEWORK_EXPORT QString FormatDateText(const QString &text, bool isROC, const QString &separator);

/// True when text has exactly length characters and is a valid date in the
/// form of that length: "yyyy" (4), "yyyymm" (6) or "yyyymmdd" (8); an
/// empty text is valid for length 0. Other lengths are invalid.
MOXFRAMEWORK_EXPORT bool IsValidDateText(const QString &text, int length);

/// True for an empty text or "hhmm..." with hours 0-23 and minutes 0-59;
/// a space among the first four characters makes it invalid.
MOXFRAMEWORK_EXPORT bool IsValidTimeText(const QString &text);

// ---- Numbers

/// The float display mask prefix + "##0" [+ ","] [+ "." + decimals zeros].
MOXFRAMEWORK_EXPORT QString NumberMask(const QString &prefix, int decimals, bool thousands);

/// The value as an SQL string literal: in single quotes, inner quotes doubled.
MOXFRAMEWORK_EXPORT QString QuotedStr(const QString &value);

/// condition extended by the SQL range condition of fieldName between the
/// trimmed values (as SQL string literals): an equality, a lower or an upper
/// bound, or a between that also matches a reversed range. Both empty:
/// condition unchanged.
MOXFRAMEWORK_EXPORT QString AddRangeCondition(const QString &condition, const QString &fieldName,
                                              const QString &fromValue, const QString &toValue);

/// 0 when a and b differ by less than 0.00001, else 1 when a > b, else -1.
MOXFRAMEWORK_EXPORT int CompareFloat(double a, double b);

/// x rounded to three decimals, then truncated toward zero (2.9999 gives 3,
/// -2.5 gives -2). Throws EConvertError when that does not fit in 64 bits.
MOXFRAMEWORK_EXPORT qint64 TruncText3(double x);

/// value rounded to digits decimals, halves away from zero; a decimal half
/// that binary cannot hold exactly rounds as the half (2.675 to 2 digits
/// gives 2.68). Results below 0.00001 in magnitude become 0. Throws
/// EConvertError when the rounded value times 10^digits exceeds 64 bits.
MOXFRAMEWORK_EXPORT double RoundTo(double value, int digits);

/// trueValue when condition holds, else falseValue.
QVariant IfThenVar(bool condition, const QVariant &trueValue, const QVariant &falseValue);

// ---- Computer

/// The name of the computer the user sits at: the terminal-services client's
/// name, else the local computer name, else defaultName (callers pass "VK").
MOXFRAMEWORK_EXPORT QString ComputerName(const QString &defaultName);

// ---- Registry under "Software\Orvanta\MOX"

/// The local-machine root when its "Software\Orvanta\MOX" key can be opened
/// for writing and written, else the current-user root.
MOXFRAMEWORK_EXPORT Registry::Root RegistryRoot();

/// read: the value name of key, the current user's own where it has one, else
/// the local machine's; empty when neither holds it. Otherwise writes value
/// as name into key (created when missing) under the local-machine root, or
/// under the current user's when the machine store refuses the write, and
/// returns empty; error (when given) says why when both refuse it and is
/// emptied otherwise.
MOXFRAMEWORK_EXPORT QString RegistryString(const QString &key, const QString &name, const QString &value, bool read,
                                           QString *error = nullptr);

// ---- Files and folders (system paths such as "C:\MOX\" are accepted, see Files)

/// The per-user place of path (its drive or root replaced by the per-user
/// base folder, see VirtualStore). Without mustExist (to write) its folder
/// is created and the place returned. With mustExist (to read): the per-user
/// place when that file exists, else the same place under the TEMP folder
/// when that exists, else path unchanged.
MOXFRAMEWORK_EXPORT QString VirtualStorePath(const QString &path, bool mustExist);

/// Creates the folder with all missing levels; failures are not reported.
MOXFRAMEWORK_EXPORT void ForceFolders(const QString &path);

/// Removes the read-only flag of an existing file.
MOXFRAMEWORK_EXPORT void ClearReadOnly(const QString &fileName);

/// Copies source over dest even when dest is read-only. True when copied.
MOXFRAMEWORK_EXPORT bool CopyFileOver(const QString &source, const QString &dest);

/// Deletes the file even when read-only. True when it no longer exists.
MOXFRAMEWORK_EXPORT bool DeleteFileForced(const QString &fileName);

} // namespace urCommon
