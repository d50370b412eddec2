#include "platform/os/Big5.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace {

// One iconv conversion, opened per call: iconv descriptors are stateful and
// not thread-safe, and opening one is cheap next to the file work around it.
class Converter
{
public:
    Converter(const char *to, const char *from) : m_cd(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(const Converter &) = delete;
    Converter &operator=(const Converter &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts all input; on a sequence that cannot be converted, emits
    // `replacement` and skips `skipBytes` of input. Returns false when the
    // replacement was used.
    bool run(const char *in, size_t inLen, QByteArray &out, QByteArrayView replacement, size_t skipBytes)
    {
        bool clean = true;
        out.resize(qsizetype(inLen * 2 + 16));
        char *inPtr = const_cast<char *>(in);
        size_t inLeft = inLen;
        size_t used = 0;
        while (inLeft > 0) {
            char *outPtr = out.data() + used;
            size_t outLeft = size_t(out.size()) - used;
            const size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
            used = size_t(outPtr - out.data());
            if (rc != size_t(-1))
                break;
            if (errno == E2BIG) {
                out.resize(out.size() * 2);
                continue;
            }
            // EILSEQ or EINVAL (truncated sequence at the end)
            clean = false;
            if (size_t(out.size()) - used < size_t(replacement.size()))
                out.resize(out.size() * 2 + replacement.size());
            memcpy(out.data() + used, replacement.data(), size_t(replacement.size()));
            used += size_t(replacement.size());
            const size_t skip = std::min(skipBytes, inLeft);
            inPtr += skip;
            inLeft -= skip;
        }
        out.resize(qsizetype(used));
        return clean;
    }

private:
    iconv_t m_cd;
};

// Decoding is table-driven: the host's answers run to tens of megabytes, and
// iconv converts only about 100 MB/s. The tables are built once from iconv,
// so both paths agree on every code.
class Tables
{
public:
    static const Tables &Instance()
    {
        static const Tables tables;
        return tables;
    }

    // 0 when the pair is not a character.
    char16_t Pair(uchar lead, uchar trail) const { return m_pairs[size_t(lead - FirstLead) * 256 + trail]; }
    char16_t Single(uchar byte) const { return m_singles[byte - 0x80]; }
    static bool IsLead(uchar byte) { return byte >= FirstLead && byte <= LastLead; }

    // The code of a character, 0 when code page 950 has none.
    quint16 Code(char16_t c) const { return m_codes[c]; }

private:
    static constexpr uchar FirstLead = 0x81;
    static constexpr uchar LastLead = 0xFE;

    Tables() : m_pairs(size_t(LastLead - FirstLead + 1) * 256, 0), m_singles(128, 0), m_codes(65536, 0)
    {
        Converter toUtf16("UTF-16LE", "CP950");
        Converter toCp950("CP950", "UTF-16LE");
        if (!toUtf16.valid() || !toCp950.valid())
            return;
        QByteArray out;
        for (int lead = FirstLead; lead <= LastLead; ++lead) {
            for (int trail = 0x40; trail <= 0xFE; ++trail) {
                const char in[2] = {char(lead), char(trail)};
                if (toUtf16.run(in, 2, out, "", 2) && out.size() == 2)
                    m_pairs[size_t(lead - FirstLead) * 256 + size_t(trail)] =
                        char16_t(uchar(out[0]) | (uchar(out[1]) << 8));
            }
        }
        for (int byte = 0x80; byte <= 0xFF; ++byte) {
            const char in[1] = {char(byte)};
            if (toUtf16.run(in, 1, out, "", 1) && out.size() == 2)
                m_singles[size_t(byte - 0x80)] = char16_t(uchar(out[0]) | (uchar(out[1]) << 8));
        }
        // Several codes may decode to one character: take iconv's own choice.
        auto learn = [&](char16_t c) {
            if (c == 0 || m_codes[c] != 0)
                return;
            const char in[2] = {char(c & 0xFF), char(c >> 8)};
            if (toCp950.run(in, 2, out, "", 2) && !out.isEmpty() && out.size() <= 2)
                m_codes[c] = out.size() == 1 ? quint16(uchar(out[0])) : quint16((uchar(out[0]) << 8) | uchar(out[1]));
        };
        for (char16_t c : m_pairs)
            learn(c);
        for (char16_t c : m_singles)
            learn(c);
    }

    std::vector<char16_t> m_pairs;
    std::vector<char16_t> m_singles;
    std::vector<quint16> m_codes;
};

} // namespace

namespace Big5 {

QByteArray encode(QStringView text)
{
    if (text.isEmpty())
        return {};
    const Tables &tables = Tables::Instance();
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *dst = out.data();
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = src[i];
        if (c < 0x80) {
            *dst++ = char(c);
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(src[i + 1]))
            ++i; // outside the code page: one '?' for the pair
        const quint16 code = QChar::isSurrogate(c) ? 0 : tables.Code(c);
        if (code == 0) {
            *dst++ = '?';
        } else if (code < 0x100) {
            *dst++ = char(code);
        } else {
            *dst++ = char(code >> 8);
            *dst++ = char(code & 0xFF);
        }
    }
    out.truncate(dst - out.data());
    return out;
}

QString decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    const Tables &tables = Tables::Instance();
    QString out(bytes.size(), Qt::Uninitialized);
    char16_t *dst = reinterpret_cast<char16_t *>(out.data());
    const uchar *src = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype used = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const uchar b = src[i];
        if (b < 0x80) {
            dst[used++] = b;
            continue;
        }
        if (Tables::IsLead(b) && i + 1 < n) {
            if (const char16_t c = tables.Pair(b, src[i + 1])) {
                dst[used++] = c;
                ++i;
                continue;
            }
        }
        const char16_t single = tables.Single(b);
        dst[used++] = single ? single : char16_t(0xFFFD);
    }
    out.truncate(used);
    return out;
}

bool canEncode(QStringView text)
{
    const Tables &tables = Tables::Instance();
    for (QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c >= 0x80 && (QChar::isSurrogate(c) || tables.Code(c) == 0))
            return false;
    }
    return true;
}

} // namespace Big5
