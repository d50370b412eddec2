/*
 * Turns the text form of a component tree into a TComponentTextObject in one pass, with one token
 * of lookahead. ParseTree runs a Parser, whose Run reads the first token and descends through
 * ParseObject, ParseProperty and ParseValue. Lexer and grammar share m_pos, m_line and m_tok, so a
 * grammar method must copy what it needs from m_tok before it calls Next. The first failure sets
 * m_failed and blanks m_tok; Next then does nothing and the methods unwind with false. The caller
 * gets a complete tree or a single error with its position.
 */
#include "platform/core/ComponentText_p.h"

#include "platform/os/Big5.h"

#include <charconv>
#include <limits>

using namespace Qt::StringLiterals;

using TKind = TComponentTextValue::TKind;

namespace ComponentText::Detail {

namespace {

// Deep nesting only comes from junk; refuse it before the stack does.
constexpr int MaxNesting = 200;

// ASCII ranges only, so the result does not depend on the locale and bytes from 0x80 up are
// refused. LexIdent relies on this when it converts the token with fromLatin1.
bool IsIdentStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsIdentChar(char c)
{
    return IsIdentStart(c) || (c >= '0' && c <= '9');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for a byte that is not a hex digit, so callers can use the sign as the loop
// condition; 'f' gives 102 - 97 + 10 = 15.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Only the bytes between quotes go through the encoding; the rest of the syntax is plain ASCII.
QString DecodeQuoted(QByteArrayView bytes, TComponentTextEncoding encoding)
{
    return encoding == TComponentTextEncoding::Big5 ? Big5::decode(bytes) : QString::fromUtf8(bytes);
}

// ---------------------------------------------------------------------------
// Parser

class Parser
{
public:
    // Keeps a view, not a copy: the bytes must stay alive until Run returns.
    Parser(QByteArrayView text, TComponentTextEncoding encoding) : m_text(text), m_encoding(encoding) {}

    // Each step is guarded by m_failed because the first Next may already fail on a bad character.
    // A partly built root is dropped on failure.
    std::optional<TComponentTextObject> Run(TComponentTextError *error)
    {
        TComponentTextObject root;
        Next();
        if (!m_failed && !IsKeyword(u"object") && !IsKeyword(u"inherited") && !IsKeyword(u"inline"))
            Fail(u"'object' expected"_s);
        if (!m_failed)
            ParseObject(root, 0);
        // ParseObject has read one token past the closing 'end', so anything left here is a second
        // object or stray text.
        if (!m_failed && m_tok.type != TokType::End)
            Fail(u"End of text expected"_s);
        if (m_failed) {
            // The caller may pass null when it does not want the reason; on success its error
            // object is left untouched.
            if (error)
                *error = m_error;
            return std::nullopt;
        }
        return root;
    }

private:
    enum class TokType { End, Ident, Integer, Real, String, Symbol };

    // The type decides which value field counts: text for Ident and String, integer, real or
    // symbol for the others. A default Token is an End token, which FailAt uses to stop the
    // grammar loops.
    struct Token
    {
        TokType type = TokType::End;
        QString text;
        qint64 integer = 0;
        double real = 0;
        char symbol = 0;
        int line = 1;
        int column = 1;
    };

    // -- lexer --

    char At(qsizetype pos) const { return pos < m_text.size() ? m_text[pos] : '\0'; }
    // At() gives '\0' past the end, so look-ahead needs no bounds test. Where a real zero byte may
    // occur, as inside quotes, this test is needed to tell the two apart.
    bool AtEnd(qsizetype pos) const { return pos >= m_text.size(); }
    // Counts from 1 and in bytes: position 12 on a line that starts at 10 is column 3. A character
    // stored in several bytes moves the column by that many.
    int Column(qsizetype pos) const { return int(pos - m_lineStart) + 1; }

    // Keeps m_line and m_lineStart in step with m_pos. Tokens never span a line break, so this is
    // the one place that counts lines.
    void SkipBlanks()
    {
        while (!AtEnd(m_pos)) {
            const char c = m_text[m_pos];
            if (c == '\r' || c == '\n') {
                ++m_pos;
                // CR, LF and CR LF each count as one line end; without this step a CR LF file
                // would count every line twice.
                if (c == '\r' && At(m_pos) == '\n')
                    ++m_pos;
                ++m_line;
                m_lineStart = m_pos;
            } else if (uchar(c) <= ' ') {
                ++m_pos;
            } else {
                break;
            }
        }
    }

    // Keeps the first error only, since later ones are just its consequences. Blanking m_tok makes
    // IsSymbol and IsKeyword answer false, so loops that wait for an identifier or keyword end by
    // themselves. The position is passed by value and so survives the reset.
    void FailAt(const QString &message, int line, int column)
    {
        if (m_failed)
            return;
        m_failed = true;
        m_error = TComponentTextError{message, line, column};
        m_tok = Token{};
    }
    // Reports at the start of the current token, so call it before Next moves on.
    void Fail(const QString &message) { FailAt(message, m_tok.line, m_tok.column); }

    // Replaces m_tok with the next token and leaves m_pos just behind it. After a failure it does
    // nothing, which lets callers chain several calls and test m_failed once.
    void Next()
    {
        if (m_failed)
            return;
        SkipBlanks();
        m_tok = Token{};
        // Taken before lexing, so the token carries the position of its first byte.
        m_tok.line = m_line;
        m_tok.column = Column(m_pos);
        if (AtEnd(m_pos)) {
            m_tok.type = TokType::End;
            return;
        }
        const char c = m_text[m_pos];
        // The number test must come before the symbols, because '+' belongs to both: "+5" is a
        // number, while "+ 'abc'" gives the symbol that joins strings.
        if (IsIdentStart(c))
            LexIdent();
        else if (IsDigit(c) || c == '$' || ((c == '-' || c == '+') && (IsDigit(At(m_pos + 1)) || At(m_pos + 1) == '$')))
            LexNumber();
        else if (c == '\'' || c == '#')
            LexString();
        else if (QByteArrayView("=:[](),<>{}+").contains(c)) {
            m_tok.type = TokType::Symbol;
            m_tok.symbol = c;
            ++m_pos;
        } else {
            FailAt(u"Invalid character"_s, m_line, Column(m_pos));
        }
    }

    void LexIdent()
    {
        // A dot is taken only when an identifier start follows. In "Font." the token ends before
        // the dot, and the next call to Next rejects it as an invalid character.
        const qsizetype start = m_pos;
        for (;;) {
            while (IsIdentChar(At(m_pos)))
                ++m_pos;
            // Dotted property paths are one token: Font.Style
            if (At(m_pos) == '.' && IsIdentStart(At(m_pos + 1)))
                ++m_pos;
            else
                break;
        }
        m_tok.type = TokType::Ident;
        m_tok.text = QString::fromLatin1(m_text.sliced(start, m_pos - start));
    }

    // Accepts decimal integers, hex with '$' and reals, each with an optional sign. The number
    // must end at a character that cannot continue it, so "12abc" fails instead of becoming two
    // tokens.
    void LexNumber()
    {
        const qsizetype start = m_pos;
        bool negative = false;
        if (At(m_pos) == '-' || At(m_pos) == '+') {
            negative = At(m_pos) == '-';
            ++m_pos;
        }
        if (At(m_pos) == '$') {
            ++m_pos;
            const qsizetype digits = m_pos;
            // Unsigned, so that digits beyond 64 bits wrap without undefined behaviour; the count
            // below then refuses them.
            quint64 value = 0;
            while (HexDigit(At(m_pos)) >= 0) {
                value = value * 16 + quint64(HexDigit(At(m_pos)));
                ++m_pos;
            }
            const qsizetype count = m_pos - digits;
            // Sixteen hex digits fill 64 bits exactly. Leading zeros count too, so a 17-digit
            // number fails whatever its value.
            if (count == 0 || count > 16 || IsIdentChar(At(m_pos)) || At(m_pos) == '.') {
                FailAt(u"Invalid number"_s, m_tok.line, m_tok.column);
                return;
            }
            m_tok.type = TokType::Integer;
            // $FFFFFFFF and friends are bit patterns, as colours store them.
            m_tok.integer = qint64(negative ? quint64(0) - value : value);
            return;
        }
        while (IsDigit(At(m_pos)))
            ++m_pos;
        bool isReal = false;
        if (At(m_pos) == '.') {
            ++m_pos;
            if (!IsDigit(At(m_pos))) {
                FailAt(u"Invalid number"_s, m_tok.line, m_tok.column);
                return;
            }
            while (IsDigit(At(m_pos)))
                ++m_pos;
            isReal = true;
        }
        if (At(m_pos) == 'e' || At(m_pos) == 'E') {
            // The exponent is tried on a copy of the position. In "1e" or "1e+" no digit follows,
            // m_pos stays on the 'e', and the check for a trailing letter refuses the number.
            qsizetype p = m_pos + 1;
            if (At(p) == '+' || At(p) == '-')
                ++p;
            if (IsDigit(At(p))) {
                m_pos = p;
                while (IsDigit(At(m_pos)))
                    ++m_pos;
                isReal = true;
            }
        }
        // Marks the end before a type letter is skipped, so from_chars sees "1.5" for the text
        // "1.5d". An integer such as "15d" may not carry the letter and fails.
        const qsizetype end = m_pos;
        // Single, currency and date reals carry a type letter.
        if (isReal && (At(m_pos) == 's' || At(m_pos) == 'c' || At(m_pos) == 'd') && !IsIdentChar(At(m_pos + 1)))
            ++m_pos;
        if (IsIdentChar(At(m_pos)) || At(m_pos) == '.') {
            FailAt(u"Invalid number"_s, m_tok.line, m_tok.column);
            return;
        }
        // std::from_chars accepts a leading '-' but not a '+', so only the plus is stepped over.
        const char *first = m_text.data() + start + (At(start) == '+' ? 1 : 0);
        const char *last = m_text.data() + end;
        if (isReal) {
            double value = 0;
            // Out-of-range values come back as an error in r.ec. The pointer test makes sure the
            // whole number was used.
            const auto r = std::from_chars(first, last, value);
            if (r.ec != std::errc() || r.ptr != last) {
                FailAt(u"Invalid number"_s, m_tok.line, m_tok.column);
                return;
            }
            m_tok.type = TokType::Real;
            m_tok.real = value;
        } else {
            qint64 value = 0;
            // Unlike the hex form, decimals do not wrap: 9223372036854775807 is the largest
            // accepted, and one more fails.
            const auto r = std::from_chars(first, last, value);
            if (r.ec != std::errc() || r.ptr != last) {
                FailAt(u"Invalid number"_s, m_tok.line, m_tok.column);
                return;
            }
            m_tok.type = TokType::Integer;
            m_tok.integer = value;
        }
    }

    // 'quoted' pieces and #nnn codes written next to each other make one string.
    void LexString()
    {
        // Pieces must touch: 'a'#13'b' is one token of three characters, while a blank ends the
        // token, so ('a' 'b') is a list of two strings.
        QString text;
        for (;;) {
            const char c = At(m_pos);
            if (c == '\'') {
                // An unterminated string is reported at its opening quote, not at the line end
                // where the scan gives up.
                const int line = m_line;
                const int column = Column(m_pos);
                ++m_pos;
                QByteArray bytes;
                for (;;) {
                    if (AtEnd(m_pos) || At(m_pos) == '\r' || At(m_pos) == '\n') {
                        FailAt(u"Unterminated string"_s, line, column);
                        return;
                    }
                    // Scanning single bytes is enough to find the closing quote: neither a UTF-8
                    // multi-byte sequence nor a Big5 trail byte can contain 0x27.
                    const char b = m_text[m_pos++];
                    if (b == '\'') {
                        // Two quotes in a row stand for one: 'it''s' yields it's. The second is
                        // skipped here and b, the first, is appended below.
                        if (At(m_pos) != '\'')
                            break;
                        ++m_pos;
                    }
                    bytes.append(b);
                }
                // Each quoted piece is decoded by itself, so the bytes of one character must lie
                // within one pair of quotes.
                text += DecodeQuoted(bytes, m_encoding);
            } else if (c == '#') {
                const int column = Column(m_pos);
                ++m_pos;
                // Eight digits at most are read, which cannot overflow 64 bits. A ninth digit
                // stays unread and trips the IsIdentChar test below.
                quint64 code = 0;
                qsizetype digits = 0;
                if (At(m_pos) == '$') {
                    ++m_pos;
                    while (HexDigit(At(m_pos)) >= 0 && digits < 8) {
                        code = code * 16 + quint64(HexDigit(At(m_pos++)));
                        ++digits;
                    }
                } else {
                    while (IsDigit(At(m_pos)) && digits < 8) {
                        code = code * 10 + quint64(At(m_pos++) - '0');
                        ++digits;
                    }
                }
                if (digits == 0 || code > 0x10FFFF || IsIdentChar(At(m_pos))) {
                    FailAt(u"Invalid character code"_s, m_line, column);
                    return;
                }
                // UTF-16 code units; a surrogate pair written as two codes joins by itself.
                if (code > 0xFFFF) {
                    // Codes above 0xFFFF need two UTF-16 units: #$1F600 becomes the pair D83D
                    // DE00.
                    const char32_t ucs4 = char32_t(code);
                    text += QString::fromUcs4(&ucs4, 1);
                } else {
                    text += QChar(char16_t(code));
                }
            } else {
                break;
            }
        }
        m_tok.type = TokType::String;
        m_tok.text = text;
    }

    // "{" has been read: hex digits (blanks between lines) up to "}".
    bool LexBinary(QByteArray &out)
    {
        // Works on raw bytes from m_pos, so it must be called while '{' is still the current
        // token; a Next in between would lex the first digits as a number or identifier.
        const int line = m_tok.line;
        const int column = m_tok.column;
        // Holds the first digit of a pair, or -1 between pairs. "0A FF" gives the bytes 10 and
        // 255, and a pair may even be split by a line break.
        int high = -1;
        for (;;) {
            SkipBlanks();
            if (AtEnd(m_pos)) {
                FailAt(u"'}' expected"_s, line, column);
                return false;
            }
            const char c = m_text[m_pos];
            if (c == '}') {
                ++m_pos;
                break;
            }
            const int d = HexDigit(c);
            if (d < 0) {
                FailAt(u"Invalid binary data"_s, m_line, Column(m_pos));
                return false;
            }
            ++m_pos;
            if (high < 0) {
                high = d;
            } else {
                out.append(char(high * 16 + d));
                high = -1;
            }
        }
        if (high >= 0) {
            FailAt(u"Odd number of hex digits in binary data"_s, line, column);
            return false;
        }
        return true;
    }

    // -- grammar --

    bool IsSymbol(char c) const { return m_tok.type == TokType::Symbol && m_tok.symbol == c; }
    // Keywords are ordinary identifiers, recognised only where the grammar asks for them.
    bool IsKeyword(QStringView word) const { return m_tok.type == TokType::Ident && SameText(m_tok.text, word); }
    bool IsObjectKeyword() const { return IsKeyword(u"object") || IsKeyword(u"inherited") || IsKeyword(u"inline"); }

    // Checks the current token, then moves past it. False means either a wrong symbol or a failure
    // while lexing the token after it.
    bool Expect(char symbol)
    {
        if (!IsSymbol(symbol)) {
            Fail(u"'%1' expected"_s.arg(QLatin1Char(symbol)));
            return false;
        }
        Next();
        return !m_failed;
    }

    // Copies the text out before Next overwrites m_tok.
    bool ExpectIdent(QString &out, const QString &what)
    {
        if (m_tok.type != TokType::Ident) {
            Fail(u"%1 expected"_s.arg(what));
            return false;
        }
        out = m_tok.text;
        Next();
        return !m_failed;
    }

    // The index is optional: without '[' it returns true and leaves the caller's default in place.
    bool ParseIndex(int &index)
    {
        if (!IsSymbol('['))
            return true;
        Next();
        // Also catches a failed Next, which leaves an End token; Fail then keeps the earlier
        // error. The upper bound makes the cast to int below exact.
        if (m_tok.type != TokType::Integer || m_tok.integer < 0 || m_tok.integer > std::numeric_limits<int>::max()) {
            Fail(u"Index expected"_s);
            return false;
        }
        index = int(m_tok.integer);
        Next();
        return Expect(']');
    }

    // Reads from the object keyword through the matching 'end'. The current token must already be
    // such a keyword, because it is not checked again: anything but 'inherited' or 'inline' counts
    // as 'object'.
    bool ParseObject(TComponentTextObject &obj, int depth)
    {
        if (depth > MaxNesting) {
            Fail(u"Components nested too deeply"_s);
            return false;
        }
        obj.Line = m_tok.line;
        obj.Column = m_tok.column;
        if (IsKeyword(u"inherited"))
            obj.Kind = TComponentTextObject::TKind::Inherited;
        else if (IsKeyword(u"inline"))
            obj.Kind = TComponentTextObject::TKind::Inline;
        else
            obj.Kind = TComponentTextObject::TKind::Object;
        Next();
        // The first identifier is a name only if a colon follows: "object Button1: TButton" has
        // both, "object TButton" leaves Name empty.
        QString first;
        if (!ExpectIdent(first, u"Component name"_s))
            return false;
        if (IsSymbol(':')) {
            Next();
            obj.Name = first;
            if (!ExpectIdent(obj.ClassName, u"Class name"_s))
                return false;
        } else {
            obj.ClassName = first;
        }
        if (!ParseIndex(obj.Index))
            return false;
        // Properties come before children. One placed after a child ends both loops and is
        // reported as a missing 'end'.
        while (m_tok.type == TokType::Ident && !IsObjectKeyword() && !IsKeyword(u"end")) {
            TComponentTextProperty p;
            if (!ParseProperty(p, depth))
                return false;
            obj.Properties.push_back(std::move(p));
        }
        while (IsObjectKeyword()) {
            TComponentTextObject child;
            if (!ParseObject(child, depth + 1))
                return false;
            obj.Children.push_back(std::move(child));
        }
        if (!IsKeyword(u"end")) {
            Fail(u"'end' expected"_s);
            return false;
        }
        Next();
        return !m_failed;
    }

    // The caller has checked that the current token is an identifier; its text, dots included,
    // becomes the path.
    bool ParseProperty(TComponentTextProperty &p, int depth)
    {
        p.Line = m_tok.line;
        p.Column = m_tok.column;
        p.Path = m_tok.text;
        Next();
        if (!Expect('='))
            return false;
        // Objects and values share one depth count: a property of an object at depth 200 would
        // have its value at 201, which is refused.
        return ParseValue(p.Value, depth + 1);
    }

    // Leaves m_tok on the first token after the value. Simple values are settled by token type,
    // the bracketed ones by their opening symbol.
    bool ParseValue(TComponentTextValue &v, int depth)
    {
        if (depth > MaxNesting) {
            Fail(u"Values nested too deeply"_s);
            return false;
        }
        v.Line = m_tok.line;
        v.Column = m_tok.column;
        switch (m_tok.type) {
        case TokType::Integer:
            v.Kind = TKind::Integer;
            v.Integer = m_tok.integer;
            Next();
            return !m_failed;
        case TokType::Real:
            v.Kind = TKind::Real;
            v.Real = m_tok.real;
            Next();
            return !m_failed;
        case TokType::Ident:
            v.Kind = TKind::Ident;
            v.Text = m_tok.text;
            Next();
            return !m_failed;
        case TokType::String:
            v.Kind = TKind::String;
            v.Text = m_tok.text;
            Next();
            // Joins strings split with '+', usually over several lines. The pieces are added as
            // they are, with no line break between them.
            while (!m_failed && IsSymbol('+')) {
                Next();
                if (m_tok.type != TokType::String) {
                    Fail(u"String expected"_s);
                    return false;
                }
                v.Text += m_tok.text;
                Next();
            }
            return !m_failed;
        case TokType::Symbol:
            break;
        case TokType::End:
            Fail(u"Unexpected end of text"_s);
            return false;
        }
        switch (m_tok.symbol) {
        case '[':
            v.Kind = TKind::Set;
            Next();
            // The empty set needs its own test, as the loop below demands an element first; for
            // the same reason "[a,]" fails.
            if (IsSymbol(']')) {
                Next();
                return !m_failed;
            }
            for (;;) {
                if (m_tok.type == TokType::Ident)
                    v.Names.append(m_tok.text);
                else if (m_tok.type == TokType::Integer)
                    v.Names.append(QString::number(m_tok.integer));
                else {
                    Fail(u"Set element expected"_s);
                    return false;
                }
                // A comma must be followed by another element; anything else must be the closing
                // bracket.
                Next();
                if (IsSymbol(',')) {
                    Next();
                    continue;
                }
                return Expect(']');
            }
        case '(':
            v.Kind = TKind::List;
            Next();
            // List items are separated by blanks alone, as in (1 2 3). A comma would reach
            // ParseValue and fail as an invalid value.
            while (!m_failed && !IsSymbol(')')) {
                // Gives the missing bracket as the reason, where ParseValue would only report the
                // end of the text.
                if (m_tok.type == TokType::End) {
                    Fail(u"')' expected"_s);
                    return false;
                }
                TComponentTextValue item;
                if (!ParseValue(item, depth + 1))
                    return false;
                v.Items.push_back(std::move(item));
            }
            // Steps over the closing bracket, or does nothing if the loop ended through a failure.
            Next();
            return !m_failed;
        case '<':
            v.Kind = TKind::Collection;
            Next();
            while (!m_failed && !IsSymbol('>')) {
                if (!IsKeyword(u"item")) {
                    Fail(u"'item' expected"_s);
                    return false;
                }
                TComponentTextItem item;
                item.Line = m_tok.line;
                item.Column = m_tok.column;
                Next();
                // An item's [n] is checked for form and then dropped; items keep the order of the
                // text.
                int index = -1;
                if (!ParseIndex(index))
                    return false;
                while (m_tok.type == TokType::Ident && !IsKeyword(u"end")) {
                    TComponentTextProperty p;
                    // Nested collections use up depth faster than lists: a collection at depth 1
                    // has its items' property values at 3.
                    if (!ParseProperty(p, depth + 1))
                        return false;
                    item.Properties.push_back(std::move(p));
                }
                if (!IsKeyword(u"end")) {
                    Fail(u"'end' expected"_s);
                    return false;
                }
                Next();
                v.CollectionItems.push_back(std::move(item));
            }
            Next();
            return !m_failed;
        case '{':
            v.Kind = TKind::Binary;
            if (!LexBinary(v.Binary))
                return false;
            Next();
            return !m_failed;
        default:
            Fail(u"Invalid property value"_s);
            return false;
        }
    }

    QByteArrayView m_text;
    TComponentTextEncoding m_encoding;
    // First byte not yet consumed; m_tok lies before it.
    qsizetype m_pos = 0;
    int m_line = 1;
    // Position of the current line's first byte, the base for Column.
    qsizetype m_lineStart = 0;
    Token m_tok;
    // Never goes back to false, so a Parser serves for one Run.
    bool m_failed = false;
    TComponentTextError m_error;
};

} // namespace

// The text is read only during this call. Pass null for error if the reason does not matter.
std::optional<TComponentTextObject> ParseTree(QByteArrayView text, TComponentTextError *error,
                                              TComponentTextEncoding encoding)
{
    return Parser(text, encoding).Run(error);
}

} // namespace ComponentText::Detail
