/*
 * ScanMarkup classifies the one piece of markup that starts at p, where the caller has found a
 * "<", and sets End just past it. If the buffer stops before the piece is complete, it returns the
 * TMarkup as default-constructed, without a kind or an end. Comments and processing instructions
 * both come back as Other.
 */
#include "platform/data/RecordSetReader_p.h"

#include <cstring>

namespace RecordSetReading {

namespace {

// Also true when the buffer ends inside a matching prefix: "<!-" against "<!--" compares 3 bytes
// and sets incomplete. On a mismatch, incomplete is left untouched.
bool StartsWith(const char *p, const char *end, std::string_view prefix, bool &incomplete)
{
    const size_t available = size_t(end - p);
    const size_t n = std::min(available, prefix.size());
    if (std::memcmp(p, prefix.data(), n) != 0)
        return false;
    incomplete = available < prefix.size();
    return true;
}

struct TStopTable
{
    bool Stop[256] = {};
    constexpr TStopTable()
    {
        Stop[unsigned('"')] = true;
        Stop[unsigned('\'')] = true;
        Stop[unsigned('>')] = true;
    }
};
constexpr TStopTable TagStops;

} // namespace

TMarkup ScanMarkup(const char *p, const char *end)
{
    TMarkup m;
    if (end - p < 2)
        return m;
    const char c = p[1];
    if (c == '?') {
        const char *e = Search(p + 2, end, "?>");
        if (!e)
            return m;
        m.Kind = TMarkup::Other;
        m.End = e + 2;
        return m;
    }
    if (c == '!') {
        bool incomplete = false;
        if (StartsWith(p, end, "<!--", incomplete)) {
            if (incomplete)
                return m;
            // The search starts after the opening dashes, so those in "<!-->" cannot serve as the
            // closing ones too.
            const char *e = Search(p + 4, end, "-->");
            if (!e)
                return m;
            m.Kind = TMarkup::Other;
            m.End = e + 3;
            return m;
        }
        if (StartsWith(p, end, "<![CDATA[", incomplete)) {
            if (incomplete)
                return m;
            const char *e = Search(p + 9, end, "]]>");
            if (!e)
                return m;
            m.Kind = TMarkup::CData;
            m.End = e + 3;
            return m;
        }
        // Reached as soon as the bytes rule out both prefixes, as with "<!D"; End is not set.
        m.Kind = TMarkup::Unsupported;
        return m;
    }
    if (c == '/') {
        const char *e = static_cast<const char *>(std::memchr(p + 2, '>', size_t(end - p - 2)));
        if (!e)
            return m;
        const char *n = p + 2;
        const char *ne = n;
        // The name ends at a blank, so "</row >" gives "row".
        while (ne < e && !IsBlank(*ne))
            ++ne;
        m.Kind = TMarkup::EndTag;
        m.Name = std::string_view(n, size_t(ne - n));
        m.End = e + 1;
        return m;
    }
    const char *n = p + 1;
    const char *q = n;
    while (q < end && !IsBlank(*q) && *q != '/' && *q != '>')
        ++q;
    if (q == end)
        return m;
    const std::string_view name(n, size_t(q - n));
    for (;;) {
        // The cast keeps bytes above 127 from becoming negative indexes where char is signed.
        while (q < end && !TagStops.Stop[static_cast<unsigned char>(*q)])
            ++q;
        if (q == end)
            return m;
        if (*q == '>')
            break;
        // Jumping to the matching quote keeps a ">" inside an attribute value, as in a="x>y", from
        // ending the tag.
        const char *close = static_cast<const char *>(std::memchr(q + 1, *q, size_t(end - q - 1)));
        if (!close)
            return m;
        q = close + 1;
    }
    m.Kind = TMarkup::StartTag;
    m.Name = name;
    // The slash must stand right before the ">"; one that ends a quoted value is followed by its
    // quote and does not count.
    m.SelfClosing = q > n && q[-1] == '/';
    m.End = q + 1;
    return m;
}

} // namespace RecordSetReading
