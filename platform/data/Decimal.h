#pragma once

#include "moxplatform_export.h"

#include <QMetaType>
#include <QString>

#include <optional>
#include <string_view>

class TDecimal;
/// Negative, zero or positive as a is less than, equal to or greater than b.
MOXPLATFORM_EXPORT int Compare(const TDecimal &a, const TDecimal &b);

/// An exact decimal number: a mantissa of at most 38 digits and a scale (the
/// number of decimals, 0 to 38). The value of currency, BCD and FMT-BCD fields.
class MOXPLATFORM_EXPORT TDecimal
{
public:
    using TMantissa = __int128;
    static constexpr int MaxDigits = 38;

    TDecimal() = default;
    /// mantissa × 10^-scale. The mantissa must have at most MaxDigits digits.
    TDecimal(TMantissa mantissa, int scale);

    static TDecimal FromInt64(qint64 value) { return TDecimal(value, 0); }
    /// Parses "[+-]digits[.digits][e[+-]digits]" (blanks around allowed).
    /// Nothing when the text is not a number or needs more than 38 digits.
    static std::optional<TDecimal> FromText(std::string_view text);
    static std::optional<TDecimal> FromText(QStringView text);
    /// The shortest decimal that reads back as the double, rounded to 18
    /// decimals. Nothing for NaN, infinities and values beyond 38 digits.
    static std::optional<TDecimal> FromDouble(double value);

    TMantissa Mantissa() const { return m_mantissa; }
    int Scale() const { return m_scale; }
    bool IsZero() const { return m_mantissa == 0; }
    bool IsNegative() const { return m_mantissa < 0; }

    /// The same value with `scale` decimals, exactly; nothing when that needs
    /// more than 38 digits or would drop non-zero decimals.
    std::optional<TDecimal> Rescaled(int scale) const;
    /// The value rounded half away from zero to at most `scale` decimals.
    TDecimal Rounded(int scale) const;

    double ToDouble() const;
    /// Minimal text: no trailing zero decimals, "-" for negatives, "0" for zero.
    QString ToString() const;
    /// Writes the minimal text as ASCII into `out` (at least 42 bytes) and
    /// returns its length.
    int ToChars(char *out) const;

    friend int Compare(const TDecimal &a, const TDecimal &b);
    friend bool operator==(const TDecimal &a, const TDecimal &b) { return Compare(a, b) == 0; }
    friend bool operator!=(const TDecimal &a, const TDecimal &b) { return Compare(a, b) != 0; }
    friend bool operator<(const TDecimal &a, const TDecimal &b) { return Compare(a, b) < 0; }

private:
    TMantissa m_mantissa = 0;
    int m_scale = 0;
};

Q_DECLARE_METATYPE(TDecimal)
