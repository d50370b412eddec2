#pragma once

#include "moxplatform_export.h"

#include <QString>
#include <QVariantList>

/// Formatting of message texts by "%" specifiers.
namespace TextFormat {

/// Formats `format` with `args`: each specifier "%" [index ":"] ["-"] [width]
/// ["." precision] type takes the next argument (or the one at index) and
/// writes it by its type; "%%" is a percent sign. Throws EConvertError when a
/// specifier is malformed or does not suit its argument.
MOXPLATFORM_EXPORT QString Format(const QString &format, const QVariantList &args);

} // namespace TextFormat
