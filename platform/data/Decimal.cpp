#include "platform/data/Decimal.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

using TMantissa = TDecimal::TMantissa;
using TUnsigned = unsigned __int128;

// Fits for n up to 38, since 10^38 is below 2^128 (about 3.4 × 10^38); 10^39 would wrap.
constexpr TUnsigned Pow10(int n)
{
    TUnsigned v = 1;
    for (int i = 0; i < n; ++i)
        v *= 10;
    return v;
}

constexpr TUnsigned MaxMagnitude = Pow10(TDecimal::MaxDigits) - 1;

// Powers of ten and the largest magnitude that may still be multiplied by
// each, so that rescaling needs no 128-bit division.
struct TPowerTable
{
    TUnsigned Power[TDecimal::MaxDigits + 1] = {};
    // A magnitude no larger than Limit[i] times Power[i] stays within 38 digits, e.g. Limit[37] is
    // 9.
    TUnsigned Limit[TDecimal::MaxDigits + 1] = {};
    constexpr TPowerTable()
    {
        for (int i = 0; i <= TDecimal::MaxDigits; ++i) {
            Power[i] = Pow10(i);
            Limit[i] = MaxMagnitude / Power[i];
        }
    }
};
constexpr TPowerTable Powers;

TUnsigned Magnitude(TMantissa m)
{
    // Negating after the conversion to unsigned is defined even for the most negative mantissa,
    // where a signed negation would overflow.
    return m < 0 ? TUnsigned(0) - TUnsigned(m) : TUnsigned(m);
}

// Writes the digits of v; returns the count. out needs 39 bytes.
int UnsignedDigits(TUnsigned v, char *out)
{
    // Zero must take this path: the code below writes no digit for it.
    if (v <= TUnsigned(UINT64_MAX)) {
        const auto r = std::to_chars(out, out + 39, static_cast<unsigned long long>(v));
        return int(r.ptr - out);
    }
    char tmp[40];
    int n = 0;
    // Split into 10^19 chunks so most of the work is 64-bit.
    constexpr unsigned long long Chunk = 10000000000000000000ull;
    while (v > TUnsigned(UINT64_MAX)) {
        unsigned long long low = static_cast<unsigned long long>(v % Chunk);
        v /= Chunk;
        // All 19 digits of a chunk are written, zeros included, because higher digits follow. For
        // 2^64 = 18446744073709551616 the chunk is 8446744073709551616 and the 1 is left for
        // `high`. Digits collect in reverse and are turned round at the end.
        for (int i = 0; i < 19; ++i) {
            tmp[n++] = char('0' + low % 10);
            low /= 10;
        }
    }
    unsigned long long high = static_cast<unsigned long long>(v);
    while (high) {
        tmp[n++] = char('0' + high % 10);
        high /= 10;
    }
    for (int i = 0; i < n; ++i)
        out[i] = tmp[n - 1 - i];
    return n;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

} // namespace

TDecimal::TDecimal(TMantissa mantissa, int scale) : m_mantissa(mantissa), m_scale(scale)
{
    // Only the scale is checked, and only in builds with assertions. It later indexes the power
    // table, so callers must keep it in range.
    Q_ASSERT(scale >= 0 && scale <= MaxDigits);
}

std::optional<TDecimal> TDecimal::FromText(std::string_view text)
{
    size_t i = 0;
    size_t n = text.size();
    while (i < n && IsBlank(text[i]))
        ++i;
    while (n > i && IsBlank(text[n - 1]))
        --n;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    TUnsigned mantissa = 0;
    // Nineteen nines still fit in 64 bits, so the 128-bit mantissa is needed only from the
    // twentieth digit on, which starts it from this value.
    unsigned long long small = 0; // the first 19 digits
    int digits = 0;               // significant digits taken into the mantissa
    int fraction = 0;             // decimals taken
    bool anyDigit = false;
    bool seenPoint = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            // Leading zeros use up none of the 38 digits: "0.05" gives mantissa 5, one digit and
            // two decimals.
            if (digits == 0 && c == '0') {
                if (seenPoint)
                    ++fraction; // leading zeros of the fraction still count as decimals
                continue;
            }
            // A 39th significant digit is refused even if it is a zero.
            if (digits >= MaxDigits)
                return std::nullopt;
            if (digits < 19)
                small = small * 10 + unsigned(c - '0');
            else
                mantissa = (digits == 19 ? TUnsigned(small) : mantissa) * 10 + TUnsigned(c - '0');
            ++digits;
            if (seenPoint)
                ++fraction;
        } else if (c == '.' && !seenPoint) {
            seenPoint = true;
        } else {
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    if (digits <= 19)
        mantissa = small;
    int exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        // from_chars accepts a minus but not a plus, so the plus is skipped by hand.
        if (i < n && text[i] == '+')
            ++i;
        const auto r = std::from_chars(text.data() + i, text.data() + n, exponent);
        if (r.ec != std::errc() || r.ptr == text.data() + i)
            return std::nullopt;
        i = size_t(r.ptr - text.data());
    }
    if (i != n)
        return std::nullopt;
    // "1.5e3" has mantissa 15 and scale 1 - 3 = -2; the negative scale is then multiplied out to
    // 1500 with scale 0.
    int scale = fraction - exponent;
    // Zero keeps its written decimals within the limit ("0.00" has scale 2) and is accepted with
    // exponents that would make another number fail.
    if (mantissa == 0)
        return TDecimal(0, std::clamp(scale, 0, MaxDigits));
    // Trailing zero decimals beyond the limit can go without changing the value.
    while (scale > MaxDigits && mantissa % 10 == 0) {
        mantissa /= 10;
        --scale;
    }
    if (scale > MaxDigits)
        return std::nullopt;
    if (scale < 0) {
        if (-scale > MaxDigits || mantissa > Powers.Limit[-scale])
            return std::nullopt;
        mantissa *= Powers.Power[-scale];
        scale = 0;
    }
    if (mantissa > MaxMagnitude)
        return std::nullopt;
    const TMantissa m = negative ? -TMantissa(mantissa) : TMantissa(mantissa);
    return TDecimal(m, scale);
}

std::optional<TDecimal> TDecimal::FromText(QStringView text)
{
    if (text.size() > 200)
        return std::nullopt;
    char buffer[201];
    qsizetype n = 0;
    for (QChar c : text) {
        // Refused before narrowing, which could otherwise turn another character into a digit.
        if (c.unicode() > 0x7f)
            return std::nullopt;
        buffer[n++] = char(c.unicode());
    }
    return FromText(std::string_view(buffer, size_t(n)));
}

std::optional<TDecimal> TDecimal::FromDouble(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (r.ec != std::errc())
        return std::nullopt;
    // to_chars may choose fixed or scientific notation; the parser reads both.
    std::optional<TDecimal> d = FromText(std::string_view(buffer, size_t(r.ptr - buffer)));
    if (!d) {
        // Very small magnitudes have more decimals than a decimal can hold.
        if (std::fabs(value) < 1)
            return TDecimal(0, 0);
        return std::nullopt;
    }
    return d->Scale() > 18 ? d->Rounded(18) : d;
}

std::optional<TDecimal> TDecimal::Rescaled(int scale) const
{
    if (scale < 0 || scale > MaxDigits)
        return std::nullopt;
    if (scale == m_scale)
        return *this;
    TUnsigned mag = Magnitude(m_mantissa);
    if (scale > m_scale) {
        // Tested before multiplying, so the product can neither wrap nor exceed 38 digits.
        if (mag > Powers.Limit[scale - m_scale])
            return std::nullopt;
        mag *= Powers.Power[scale - m_scale];
    } else {
        const TUnsigned factor = Powers.Power[m_scale - scale];
        // 1.50 can go to one decimal, but not to none: 150 % 100 leaves 50.
        if (mag % factor != 0)
            return std::nullopt;
        mag /= factor;
    }
    return TDecimal(m_mantissa < 0 ? -TMantissa(mag) : TMantissa(mag), scale);
}

TDecimal TDecimal::Rounded(int scale) const
{
    // Unlike Rescaled this cannot fail: an odd scale is clamped, and a scale at or above the
    // current one returns the value unpadded.
    scale = std::clamp(scale, 0, MaxDigits);
    if (scale >= m_scale)
        return *this;
    const TUnsigned factor = Powers.Power[m_scale - scale];
    TUnsigned mag = Magnitude(m_mantissa);
    // Doubling the rest stays below 2 × 10^38 and so fits. -2.345 to two decimals: 2345 leaves 234
    // and rest 5, 5 * 2 >= 10 gives 235, hence -2.35.
    const TUnsigned rest = mag % factor;
    mag /= factor;
    if (rest * 2 >= factor)
        ++mag;
    return TDecimal(m_mantissa < 0 ? -TMantissa(mag) : TMantissa(mag), scale);
}

double TDecimal::ToDouble() const
{
    const TUnsigned mag = Magnitude(m_mantissa);
    // Both operands exact: the division is correctly rounded.
    if (mag <= (TUnsigned(1) << 53) && m_scale <= 22) {
        // 10^22 is the largest power of ten a double holds exactly, hence the scale limit above.
        // This table hides the 128-bit one of the same name.
        static constexpr double Powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
        const double v = double(static_cast<unsigned long long>(mag)) / Powers[m_scale];
        return m_mantissa < 0 ? -v : v;
    }
    char buffer[48];
    const int n = ToChars(buffer);
    double v = 0;
    std::from_chars(buffer, buffer + n, v);
    return v;
}

int TDecimal::ToChars(char *out) const
{
    char digits[40];
    TUnsigned mag = Magnitude(m_mantissa);
    int scale = m_scale;
    // For zero this runs until the scale is 0, so 0.00 is written as "0".
    while (scale > 0 && mag % 10 == 0) {
        mag /= 10;
        --scale;
    }
    const int count = UnsignedDigits(mag, digits);
    int n = 0;
    if (m_mantissa < 0 && mag != 0)
        out[n++] = '-';
    if (scale == 0) {
        std::memcpy(out + n, digits, size_t(count));
        return n + count;
    }
    // Too few digits to reach the point: mantissa 5 with scale 3 becomes "0.005". The longest text
    // is sign, "0." and 38 digits, 41 characters, with no terminator.
    if (count <= scale) {
        out[n++] = '0';
        out[n++] = '.';
        for (int i = count; i < scale; ++i)
            out[n++] = '0';
        std::memcpy(out + n, digits, size_t(count));
        return n + count;
    }
    const int integerDigits = count - scale;
    std::memcpy(out + n, digits, size_t(integerDigits));
    n += integerDigits;
    out[n++] = '.';
    std::memcpy(out + n, digits + integerDigits, size_t(scale));
    return n + scale;
}

QString TDecimal::ToString() const
{
    char buffer[48];
    const int n = ToChars(buffer);
    return QString::fromLatin1(buffer, n);
}

int Compare(const TDecimal &a, const TDecimal &b)
{
    if (a.m_scale == b.m_scale)
        return a.m_mantissa < b.m_mantissa ? -1 : (a.m_mantissa > b.m_mantissa ? 1 : 0);
    // With the larger scale no decimals are dropped, so Rescaled fails only on overflow. 1.5 and
    // 1.50 become 150 and 150 and compare equal; the nested call ends at once because the scales
    // now match.
    const int scale = std::max(a.m_scale, b.m_scale);
    const std::optional<TDecimal> ra = a.Rescaled(scale);
    const std::optional<TDecimal> rb = b.Rescaled(scale);
    if (ra && rb)
        return Compare(*ra, *rb);
    // One of them is too large to be brought to the other's scale: its
    // integer part decides.
    const double da = a.ToDouble();
    const double db = b.ToDouble();
    return da < db ? -1 : (da > db ? 1 : 0);
}
