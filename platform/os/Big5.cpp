#include "platform/os/Big5.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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
    bool run(const char *in, size_t inLen, QByteArray &out, QByteArrayView replacement,
             size_t skipBytes)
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

} // namespace

namespace Big5 {

QByteArray encode(QStringView text)
{
    if (text.isEmpty())
        return {};
    const QList<uint> ucs4 = text.toUcs4();
    Converter cv("CP950", "UTF-32LE");
    QByteArray out;
    if (!cv.valid())
        return text.toLatin1();
    cv.run(reinterpret_cast<const char *>(ucs4.constData()), size_t(ucs4.size()) * 4, out, "?", 4);
    return out;
}

QString decode(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return {};
    Converter cv("UTF-8", "CP950");
    QByteArray out;
    if (!cv.valid())
        return QString::fromLatin1(bytes);
    cv.run(bytes.data(), size_t(bytes.size()), out, "\xEF\xBF\xBD", 1);
    return QString::fromUtf8(out);
}

bool canEncode(QStringView text)
{
    if (text.isEmpty())
        return true;
    const QList<uint> ucs4 = text.toUcs4();
    Converter cv("CP950", "UTF-32LE");
    QByteArray out;
    return cv.valid()
        && cv.run(reinterpret_cast<const char *>(ucs4.constData()), size_t(ucs4.size()) * 4, out,
                  "?", 4);
}

} // namespace Big5
