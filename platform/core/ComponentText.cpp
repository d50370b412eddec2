#include "platform/core/ComponentText.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Colors.h"
#include "platform/core/Component.h"
#include "platform/core/Exception.h"
#include "platform/core/MethodTable.h"
#include "platform/core/TypInfo.h"
#include "platform/os/Big5.h"

#include <QFile>
#include <QHash>
#include <QMetaEnum>
#include <QMetaObject>
#include <QPointer>
#include <QSaveFile>
#include <QVariant>
#include <QWidget>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

using namespace Qt::StringLiterals;

using TKind = TComponentTextValue::TKind;

// ---------------------------------------------------------------------------
// Messages and values

QString TComponentTextError::ToString() const
{
    if (Line <= 0)
        return Message;
    return QStringLiteral("Line %1, column %2: %3").arg(Line).arg(Column).arg(Message);
}

QString TComponentTextLog::FirstError() const
{
    return Errors.isEmpty() ? QString() : Errors.constFirst().ToString();
}

TComponentTextValue TComponentTextValue::FromInteger(qint64 value)
{
    TComponentTextValue v;
    v.Kind = TKind::Integer;
    v.Integer = value;
    return v;
}

TComponentTextValue TComponentTextValue::FromReal(double value)
{
    TComponentTextValue v;
    v.Kind = TKind::Real;
    v.Real = value;
    return v;
}

TComponentTextValue TComponentTextValue::FromIdent(const QString &ident)
{
    TComponentTextValue v;
    v.Kind = TKind::Ident;
    v.Text = ident;
    return v;
}

TComponentTextValue TComponentTextValue::FromString(const QString &text)
{
    TComponentTextValue v;
    v.Kind = TKind::String;
    v.Text = text;
    return v;
}

TComponentTextValue TComponentTextValue::FromSet(const QStringList &names)
{
    TComponentTextValue v;
    v.Kind = TKind::Set;
    v.Names = names;
    return v;
}

TComponentTextValue TComponentTextValue::FromBinary(const QByteArray &bytes)
{
    TComponentTextValue v;
    v.Kind = TKind::Binary;
    v.Binary = bytes;
    return v;
}

namespace ComponentText {

namespace {

// Deep nesting only comes from junk; refuse it before the stack does.
constexpr int MaxNesting = 200;
// Characters of a string piece on one line.
constexpr int StringPieceLength = 64;
constexpr int BinaryBytesPerLine = 32;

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

bool SameText(QAnyStringView a, QAnyStringView b)
{
    return QAnyStringView::compare(a, b, Qt::CaseInsensitive) == 0;
}

QString DecodeQuoted(QByteArrayView bytes, TComponentTextEncoding encoding)
{
    return encoding == TComponentTextEncoding::Big5 ? Big5::decode(bytes) : QString::fromUtf8(bytes);
}

// ---------------------------------------------------------------------------
// Parser

class Parser
{
public:
    Parser(QByteArrayView text, TComponentTextEncoding encoding) : m_text(text), m_encoding(encoding) {}

    std::optional<TComponentTextObject> Run(TComponentTextError *error)
    {
        TComponentTextObject root;
        Next();
        if (!m_failed && !IsKeyword(u"object") && !IsKeyword(u"inherited") && !IsKeyword(u"inline"))
            Fail(u"'object' expected"_s);
        if (!m_failed)
            ParseObject(root, 0);
        if (!m_failed && m_tok.type != TokType::End)
            Fail(u"End of text expected"_s);
        if (m_failed) {
            if (error)
                *error = m_error;
            return std::nullopt;
        }
        return root;
    }

private:
    enum class TokType { End, Ident, Integer, Real, String, Symbol };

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
    bool AtEnd(qsizetype pos) const { return pos >= m_text.size(); }
    int Column(qsizetype pos) const { return int(pos - m_lineStart) + 1; }

    void SkipBlanks()
    {
        while (!AtEnd(m_pos)) {
            const char c = m_text[m_pos];
            if (c == '\r' || c == '\n') {
                ++m_pos;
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

    void FailAt(const QString &message, int line, int column)
    {
        if (m_failed)
            return;
        m_failed = true;
        m_error = TComponentTextError{message, line, column};
        m_tok = Token{};
    }
    void Fail(const QString &message) { FailAt(message, m_tok.line, m_tok.column); }

    void Next()
    {
        if (m_failed)
            return;
        SkipBlanks();
        m_tok = Token{};
        m_tok.line = m_line;
        m_tok.column = Column(m_pos);
        if (AtEnd(m_pos)) {
            m_tok.type = TokType::End;
            return;
        }
        const char c = m_text[m_pos];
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
            quint64 value = 0;
            while (HexDigit(At(m_pos)) >= 0) {
                value = value * 16 + quint64(HexDigit(At(m_pos)));
                ++m_pos;
            }
            const qsizetype count = m_pos - digits;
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
        const qsizetype end = m_pos;
        // Single, currency and date reals carry a type letter.
        if (isReal && (At(m_pos) == 's' || At(m_pos) == 'c' || At(m_pos) == 'd') && !IsIdentChar(At(m_pos + 1)))
            ++m_pos;
        if (IsIdentChar(At(m_pos)) || At(m_pos) == '.') {
            FailAt(u"Invalid number"_s, m_tok.line, m_tok.column);
            return;
        }
        const char *first = m_text.data() + start + (At(start) == '+' ? 1 : 0);
        const char *last = m_text.data() + end;
        if (isReal) {
            double value = 0;
            const auto r = std::from_chars(first, last, value);
            if (r.ec != std::errc() || r.ptr != last) {
                FailAt(u"Invalid number"_s, m_tok.line, m_tok.column);
                return;
            }
            m_tok.type = TokType::Real;
            m_tok.real = value;
        } else {
            qint64 value = 0;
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
        QString text;
        for (;;) {
            const char c = At(m_pos);
            if (c == '\'') {
                const int line = m_line;
                const int column = Column(m_pos);
                ++m_pos;
                QByteArray bytes;
                for (;;) {
                    if (AtEnd(m_pos) || At(m_pos) == '\r' || At(m_pos) == '\n') {
                        FailAt(u"Unterminated string"_s, line, column);
                        return;
                    }
                    const char b = m_text[m_pos++];
                    if (b == '\'') {
                        if (At(m_pos) != '\'')
                            break;
                        ++m_pos;
                    }
                    bytes.append(b);
                }
                text += DecodeQuoted(bytes, m_encoding);
            } else if (c == '#') {
                const int column = Column(m_pos);
                ++m_pos;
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
        const int line = m_tok.line;
        const int column = m_tok.column;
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
    bool IsKeyword(QStringView word) const { return m_tok.type == TokType::Ident && SameText(m_tok.text, word); }
    bool IsObjectKeyword() const { return IsKeyword(u"object") || IsKeyword(u"inherited") || IsKeyword(u"inline"); }

    bool Expect(char symbol)
    {
        if (!IsSymbol(symbol)) {
            Fail(u"'%1' expected"_s.arg(QLatin1Char(symbol)));
            return false;
        }
        Next();
        return !m_failed;
    }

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

    bool ParseIndex(int &index)
    {
        if (!IsSymbol('['))
            return true;
        Next();
        if (m_tok.type != TokType::Integer || m_tok.integer < 0 || m_tok.integer > std::numeric_limits<int>::max()) {
            Fail(u"Index expected"_s);
            return false;
        }
        index = int(m_tok.integer);
        Next();
        return Expect(']');
    }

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

    bool ParseProperty(TComponentTextProperty &p, int depth)
    {
        p.Line = m_tok.line;
        p.Column = m_tok.column;
        p.Path = m_tok.text;
        Next();
        if (!Expect('='))
            return false;
        return ParseValue(p.Value, depth + 1);
    }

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
            while (!m_failed && !IsSymbol(')')) {
                if (m_tok.type == TokType::End) {
                    Fail(u"')' expected"_s);
                    return false;
                }
                TComponentTextValue item;
                if (!ParseValue(item, depth + 1))
                    return false;
                v.Items.push_back(std::move(item));
            }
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
                int index = -1;
                if (!ParseIndex(index))
                    return false;
                while (m_tok.type == TokType::Ident && !IsKeyword(u"end")) {
                    TComponentTextProperty p;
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
    qsizetype m_pos = 0;
    int m_line = 1;
    qsizetype m_lineStart = 0;
    Token m_tok;
    bool m_failed = false;
    TComponentTextError m_error;
};

// ---------------------------------------------------------------------------
// Formatter

class Formatter
{
public:
    explicit Formatter(TComponentTextEncoding encoding) : m_encoding(encoding) {}

    QByteArray Run(const TComponentTextObject &tree)
    {
        Object(tree, 0);
        return m_out;
    }

    QByteArray ValueText(const TComponentTextValue &v, int level)
    {
        Value(v, level, true);
        return m_out;
    }

private:
    void Indent(int level) { m_out.append(QByteArray(qsizetype(level) * 2, ' ')); }
    void NewLine(int level)
    {
        m_out.append("\r\n");
        Indent(level);
    }

    void Object(const TComponentTextObject &o, int level)
    {
        Indent(level);
        switch (o.Kind) {
        case TComponentTextObject::TKind::Object:
            m_out.append("object ");
            break;
        case TComponentTextObject::TKind::Inherited:
            m_out.append("inherited ");
            break;
        case TComponentTextObject::TKind::Inline:
            m_out.append("inline ");
            break;
        }
        if (!o.Name.isEmpty())
            m_out.append(o.Name.toUtf8()).append(": ");
        m_out.append(o.ClassName.toUtf8());
        if (o.Index >= 0)
            m_out.append(" [").append(QByteArray::number(o.Index)).append(']');
        m_out.append("\r\n");
        for (const TComponentTextProperty &p : o.Properties)
            Property(p, level + 1);
        for (const TComponentTextObject &child : o.Children)
            Object(child, level + 1);
        Indent(level);
        m_out.append("end\r\n");
    }

    void Property(const TComponentTextProperty &p, int level)
    {
        Indent(level);
        m_out.append(p.Path.toUtf8()).append(" = ");
        Value(p.Value, level, true);
        m_out.append("\r\n");
    }

    // `level` is the level of the line the value starts on; continuation lines
    // go one level deeper.
    void Value(const TComponentTextValue &v, int level, bool longStringOnNextLine)
    {
        switch (v.Kind) {
        case TKind::Integer:
            m_out.append(QByteArray::number(v.Integer));
            break;
        case TKind::Real:
            m_out.append(Real(v.Real));
            break;
        case TKind::Ident:
            m_out.append(v.Text.toUtf8());
            break;
        case TKind::String:
            String(v.Text, level, longStringOnNextLine);
            break;
        case TKind::Set:
            m_out.append('[').append(v.Names.join(u", "_s).toUtf8()).append(']');
            break;
        case TKind::List:
            m_out.append('(');
            for (const TComponentTextValue &item : v.Items) {
                NewLine(level + 1);
                Value(item, level + 1, false);
            }
            m_out.append(')');
            break;
        case TKind::Collection:
            m_out.append('<');
            for (size_t i = 0; i < v.CollectionItems.size(); ++i) {
                NewLine(level + 1);
                m_out.append("item\r\n");
                for (const TComponentTextProperty &p : v.CollectionItems[i].Properties)
                    Property(p, level + 2);
                Indent(level + 1);
                m_out.append("end");
            }
            m_out.append('>');
            break;
        case TKind::Binary:
            m_out.append('{');
            for (qsizetype i = 0; i < v.Binary.size(); i += BinaryBytesPerLine) {
                NewLine(level + 1);
                m_out.append(v.Binary.mid(i, BinaryBytesPerLine).toHex().toUpper());
            }
            m_out.append('}');
            break;
        }
    }

    static QByteArray Real(double value)
    {
        char buffer[64];
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        QByteArray text(buffer, r.ptr - buffer);
        const qsizetype e = text.indexOf('e');
        QByteArray mantissa = e < 0 ? text : text.left(e);
        const QByteArray exponent = e < 0 ? QByteArray() : 'E' + text.mid(e + 1);
        if (!mantissa.contains('.'))
            mantissa.append(".0");
        return mantissa + exponent;
    }

    void String(const QString &text, int level, bool longStringOnNextLine)
    {
        if (text.isEmpty()) {
            m_out.append("''");
            return;
        }
        if (text.size() <= StringPieceLength) {
            Pieces(text);
            return;
        }
        if (longStringOnNextLine)
            NewLine(level + 1);
        qsizetype start = 0;
        while (start < text.size()) {
            qsizetype length = std::min<qsizetype>(StringPieceLength, text.size() - start);
            // Never split a surrogate pair.
            if (start + length < text.size() && text.at(start + length - 1).isHighSurrogate())
                --length;
            Pieces(QStringView(text).mid(start, length));
            start += length;
            if (start < text.size()) {
                m_out.append(" +");
                NewLine(level + 1);
            }
        }
    }

    // Quoted runs and #codes for one line's worth of a string.
    void Pieces(QStringView text)
    {
        const bool allEncodable = m_encoding == TComponentTextEncoding::Utf8
            || Big5::decode(Big5::encode(text)) == text;
        QString run;
        auto flush = [&] {
            if (run.isEmpty())
                return;
            m_out.append('\'');
            m_out.append(m_encoding == TComponentTextEncoding::Big5 ? Big5::encode(run) : run.toUtf8());
            m_out.append('\'');
            run.clear();
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            const char16_t u = c.unicode();
            bool quoted = u >= 32 && u != 127;
            if (quoted && u >= 128 && (c.isSurrogate() || (!allEncodable && !CharFitsBig5(c))))
                quoted = false;
            if (quoted) {
                run.append(c);
                if (c == u'\'')
                    run.append(c);
            } else {
                flush();
                m_out.append('#').append(QByteArray::number(int(u)));
            }
        }
        flush();
    }

    static bool CharFitsBig5(QChar c)
    {
        const QStringView one(&c, 1);
        return Big5::canEncode(one) && Big5::decode(Big5::encode(one)) == one;
    }

    TComponentTextEncoding m_encoding;
    QByteArray m_out;
};

// ---------------------------------------------------------------------------
// Names of integer values

struct IntegerIdents
{
    TIntToIdent toIdent;
    TIdentToInt fromIdent;
};

struct CharsetName
{
    const char16_t *name;
    int value;
};

constexpr CharsetName Charsets[] = {
    {u"ANSI_CHARSET", 0},         {u"DEFAULT_CHARSET", 1},     {u"SYMBOL_CHARSET", 2},
    {u"MAC_CHARSET", 77},         {u"SHIFTJIS_CHARSET", 128},  {u"HANGEUL_CHARSET", 129},
    {u"JOHAB_CHARSET", 130},      {u"GB2312_CHARSET", 134},    {u"CHINESEBIG5_CHARSET", 136},
    {u"GREEK_CHARSET", 161},      {u"TURKISH_CHARSET", 162},   {u"VIETNAMESE_CHARSET", 163},
    {u"HEBREW_CHARSET", 177},     {u"ARABIC_CHARSET", 178},    {u"BALTIC_CHARSET", 186},
    {u"RUSSIAN_CHARSET", 204},    {u"THAI_CHARSET", 222},      {u"EASTEUROPE_CHARSET", 238},
    {u"OEM_CHARSET", 255},
};

QHash<QString, IntegerIdents> &IdentTable()
{
    static QHash<QString, IntegerIdents> table = [] {
        QHash<QString, IntegerIdents> t;
        t.insert(u"color"_s,
                 IntegerIdents{[](qint64 value) {
                                   if (value < std::numeric_limits<qint32>::min()
                                       || value > std::numeric_limits<quint32>::max())
                                       return QString();
                                   return Colors::ColorToIdent(TColor(quint32(value)));
                               },
                               [](QStringView ident, qint64 &value) {
                                   TColor c = 0;
                                   if (!Colors::IdentToColor(ident, c))
                                       return false;
                                   value = c;
                                   return true;
                               }});
        t.insert(u"charset"_s, IntegerIdents{[](qint64 value) {
                                                 for (const CharsetName &c : Charsets) {
                                                     if (c.value == value)
                                                         return QString::fromUtf16(c.name);
                                                 }
                                                 return QString();
                                             },
                                             [](QStringView ident, qint64 &value) {
                                                 for (const CharsetName &c : Charsets) {
                                                     if (SameText(ident, QStringView(c.name))) {
                                                         value = c.value;
                                                         return true;
                                                     }
                                                 }
                                                 return false;
                                             }});
        return t;
    }();
    return table;
}

const IntegerIdents *FindIdents(const QMetaProperty &property)
{
    const auto &table = IdentTable();
    const auto it = table.constFind(QString::fromLatin1(property.name()).toLower());
    return it == table.cend() ? nullptr : &*it;
}

// ---------------------------------------------------------------------------
// Collections (see the header for the protocol)

bool IsCollection(const QObject *object)
{
    if (!object)
        return false;
    const QMetaObject *mo = object->metaObject();
    return mo->indexOfMethod("Count()") >= 0 && mo->indexOfMethod("Item(int)") >= 0
        && mo->indexOfMethod("Add()") >= 0 && mo->indexOfMethod("Clear()") >= 0;
}

int CollectionCount(const QObject *collection)
{
    int count = 0;
    QMetaObject::invokeMethod(const_cast<QObject *>(collection), "Count", Qt::DirectConnection,
                              Q_RETURN_ARG(int, count));
    return count;
}

QObject *CollectionItem(const QObject *collection, int index)
{
    QObject *item = nullptr;
    QMetaObject::invokeMethod(const_cast<QObject *>(collection), "Item", Qt::DirectConnection,
                              Q_RETURN_ARG(QObject *, item), Q_ARG(int, index));
    return item;
}

// ---------------------------------------------------------------------------
// Value conversions shared by reader and writer

bool IsStringList(const QMetaProperty &p)
{
    return p.metaType() == QMetaType::fromType<QStringList>();
}

std::optional<qint64> IntegerIdentValue(const QMetaProperty &leaf, const TComponentTextValue &v)
{
    if (v.Kind == TKind::Integer)
        return v.Integer;
    if (v.Kind != TKind::Ident)
        return std::nullopt;
    const IntegerIdents *idents = FindIdents(leaf);
    qint64 value = 0;
    if (idents && idents->fromIdent && idents->fromIdent(v.Text, value))
        return value;
    return std::nullopt;
}

std::optional<QVariant> ScalarVariant(const TComponentTextValue &v)
{
    switch (v.Kind) {
    case TKind::Integer:
        if (v.Integer >= std::numeric_limits<int>::min() && v.Integer <= std::numeric_limits<int>::max())
            return QVariant(int(v.Integer));
        return QVariant(qlonglong(v.Integer));
    case TKind::Real:
        return QVariant(v.Real);
    case TKind::String:
        return QVariant(v.Text);
    case TKind::Ident:
        if (SameText(v.Text, u"True"))
            return QVariant(true);
        if (SameText(v.Text, u"False"))
            return QVariant(false);
        return QVariant(v.Text);
    default:
        return std::nullopt;
    }
}

template <class T>
std::optional<QVariant> NumberList(const TComponentTextValue &v, bool integersOnly)
{
    if (v.Kind != TKind::List)
        return std::nullopt;
    QList<T> list;
    for (const TComponentTextValue &item : v.Items) {
        if (item.Kind == TKind::Integer)
            list.append(T(item.Integer));
        else if (item.Kind == TKind::Real && !integersOnly)
            list.append(T(item.Real));
        else
            return std::nullopt;
    }
    return QVariant::fromValue(list);
}

// The value the text gives, typed for the property; nothing when it does not fit.
std::optional<QVariant> ToVariant(const QMetaProperty &leaf, const TComponentTextValue &v)
{
    if (leaf.isEnumType()) {
        switch (v.Kind) {
        case TKind::Ident:
            return QVariant(v.Text);
        case TKind::Set:
            if (!leaf.isFlagType())
                return std::nullopt;
            return QVariant(u'[' + v.Names.join(u", "_s) + u']');
        case TKind::Integer:
            if (v.Integer < std::numeric_limits<int>::min() || v.Integer > std::numeric_limits<int>::max())
                return std::nullopt;
            return QVariant(int(v.Integer));
        default:
            return std::nullopt;
        }
    }
    const QMetaType type = leaf.metaType();
    auto ranged = [&](qint64 min, qint64 max) -> std::optional<qint64> {
        const std::optional<qint64> value = IntegerIdentValue(leaf, v);
        if (!value || *value < min || *value > max)
            return std::nullopt;
        return value;
    };
    switch (type.id()) {
    case QMetaType::Bool:
        if (v.Kind == TKind::Ident && SameText(v.Text, u"True"))
            return QVariant(true);
        if (v.Kind == TKind::Ident && SameText(v.Text, u"False"))
            return QVariant(false);
        return std::nullopt;
    case QMetaType::Int: {
        // Up to $FFFFFFFF: 32-bit patterns (colours) are stored unsigned.
        const auto value = ranged(std::numeric_limits<qint32>::min(), std::numeric_limits<quint32>::max());
        if (!value)
            return std::nullopt;
        return QVariant(int(qint32(quint32(*value))));
    }
    case QMetaType::UInt:
        if (const auto value = ranged(0, std::numeric_limits<quint32>::max()))
            return QVariant(uint(*value));
        return std::nullopt;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: {
        const bool wide = type.id() == QMetaType::Short || type.id() == QMetaType::UShort;
        const bool isSigned = type.id() == QMetaType::Short || type.id() == QMetaType::Char
            || type.id() == QMetaType::SChar;
        const qint64 min = isSigned ? (wide ? -32768 : -128) : 0;
        const qint64 max = isSigned ? (wide ? 32767 : 127) : (wide ? 65535 : 255);
        if (const auto value = ranged(min, max)) {
            QVariant typed = QVariant(qlonglong(*value));
            if (typed.convert(type))
                return typed;
        }
        return std::nullopt;
    }
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        if (const auto value = IntegerIdentValue(leaf, v)) {
            QVariant typed = QVariant(qlonglong(*value));
            if (type.id() == QMetaType::ULong || type.id() == QMetaType::ULongLong)
                typed = QVariant(qulonglong(*value));
            if (typed.convert(type))
                return typed;
        }
        return std::nullopt;
    case QMetaType::Double:
    case QMetaType::Float:
        if (v.Kind == TKind::Real)
            return QVariant(v.Real);
        if (v.Kind == TKind::Integer)
            return QVariant(double(v.Integer));
        return std::nullopt;
    case QMetaType::QString:
        if (v.Kind == TKind::String)
            return QVariant(v.Text);
        return std::nullopt;
    case QMetaType::QChar:
        if (v.Kind == TKind::String && v.Text.size() == 1)
            return QVariant(v.Text.at(0));
        if (v.Kind == TKind::Integer && v.Integer >= 0 && v.Integer <= 0xFFFF)
            return QVariant(QChar(char16_t(v.Integer)));
        return std::nullopt;
    case QMetaType::QByteArray:
        if (v.Kind == TKind::Binary)
            return QVariant(v.Binary);
        return std::nullopt;
    case QMetaType::QStringList: {
        if (v.Kind != TKind::List)
            return std::nullopt;
        QStringList list;
        for (const TComponentTextValue &item : v.Items) {
            if (item.Kind != TKind::String)
                return std::nullopt;
            list.append(item.Text);
        }
        return QVariant(list);
    }
    case QMetaType::QVariantList: {
        if (v.Kind != TKind::List)
            return std::nullopt;
        QVariantList list;
        for (const TComponentTextValue &item : v.Items) {
            const std::optional<QVariant> scalar = ScalarVariant(item);
            if (!scalar)
                return std::nullopt;
            list.append(*scalar);
        }
        return QVariant(list);
    }
    case QMetaType::QVariant:
        return ScalarVariant(v);
    default:
        break;
    }
    if (type == QMetaType::fromType<QList<double>>())
        return NumberList<double>(v, false);
    if (type == QMetaType::fromType<QList<int>>())
        return NumberList<int>(v, true);
    // Anything else Qt can convert from a plain value (a date from a string).
    std::optional<QVariant> scalar = ScalarVariant(v);
    if (scalar && scalar->convert(type))
        return scalar;
    return std::nullopt;
}

std::optional<TComponentTextValue> ScalarTextValue(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return TComponentTextValue::FromIdent(value.toBool() ? u"True"_s : u"False"_s);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return TComponentTextValue::FromInteger(value.toLongLong());
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return TComponentTextValue::FromInteger(qint64(value.toULongLong()));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d)) // the text form has no infinities
            return std::nullopt;
        return TComponentTextValue::FromReal(d);
    }
    case QMetaType::QString:
    case QMetaType::QChar:
        return TComponentTextValue::FromString(value.toString());
    default:
        return std::nullopt;
    }
}

template <class T>
TComponentTextValue NumberListValue(const QList<T> &list)
{
    TComponentTextValue v;
    v.Kind = TKind::List;
    for (const T &item : list) {
        if constexpr (std::is_floating_point_v<T>)
            v.Items.push_back(TComponentTextValue::FromReal(item));
        else
            v.Items.push_back(TComponentTextValue::FromInteger(item));
    }
    return v;
}

// The text value of a property's value; nothing for types the text form has
// no notation for.
std::optional<TComponentTextValue> ToTextValue(const QMetaProperty &leaf, const QVariant &value)
{
    if (leaf.isEnumType()) {
        const int i = value.toInt();
        const QString text = TypInfo::EnumValueToText(leaf, i);
        if (leaf.isFlagType()) {
            QStringList names;
            for (QStringView name : QStringView(text).mid(1, text.size() - 2).split(u", "_s, Qt::SkipEmptyParts))
                names.append(name.toString());
            return TComponentTextValue::FromSet(names);
        }
        bool isNumber = false;
        text.toInt(&isNumber);
        return isNumber ? TComponentTextValue::FromInteger(i) : TComponentTextValue::FromIdent(text);
    }
    const QMetaType type = leaf.metaType();
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::LongLong:
        if (const IntegerIdents *idents = FindIdents(leaf)) {
            const QString ident = idents->toIdent ? idents->toIdent(value.toLongLong()) : QString();
            if (!ident.isEmpty())
                return TComponentTextValue::FromIdent(ident);
        }
        return TComponentTextValue::FromInteger(value.toLongLong());
    case QMetaType::QByteArray:
        return TComponentTextValue::FromBinary(value.toByteArray());
    case QMetaType::QStringList: {
        TComponentTextValue v;
        v.Kind = TKind::List;
        for (const QString &s : value.toStringList())
            v.Items.push_back(TComponentTextValue::FromString(s));
        return v;
    }
    case QMetaType::QVariantList: {
        TComponentTextValue v;
        v.Kind = TKind::List;
        for (const QVariant &item : value.toList()) {
            std::optional<TComponentTextValue> t = ScalarTextValue(item);
            if (!t)
                return std::nullopt;
            v.Items.push_back(std::move(*t));
        }
        return v;
    }
    case QMetaType::QVariant:
        return ScalarTextValue(value);
    default:
        break;
    }
    if (type == QMetaType::fromType<QList<double>>())
        return NumberListValue(value.value<QList<double>>());
    if (type == QMetaType::fromType<QList<int>>())
        return NumberListValue(value.value<QList<int>>());
    return ScalarTextValue(value);
}

QString ReferenceName(const QObject *object)
{
    const TComponent *c = AsComponent(object);
    return c ? c->Name() : QString();
}

// ---------------------------------------------------------------------------
// Reader

class Reader
{
public:
    Reader(TComponent *root, TComponent *referenceRoot, TComponentTextLog *log)
        : m_root(root), m_referenceRoot(referenceRoot), m_log(log)
    {
    }

    bool Run(const TComponentTextObject &tree)
    {
        try {
            m_root->BeginLoading();
            if (m_root->Name().isEmpty() && !tree.Name.isEmpty()) {
                try {
                    m_root->SetName(tree.Name);
                } catch (const std::exception &e) {
                    Warning(QString::fromUtf8(e.what()), tree.Line, tree.Column);
                }
            }
            ApplyBlock(m_root, tree, m_root);
            ResolveReferences();
        } catch (const std::exception &e) {
            Error(QString::fromUtf8(e.what()), 0, 0);
        } catch (...) {
            Error(u"Reading failed"_s, 0, 0);
        }
        FinishLoading();
        return !m_failed;
    }

private:
    struct PendingReference
    {
        QPointer<QObject> holder;
        QString property;
        QString name;
        int line = 0;
        int column = 0;
    };

    void Error(const QString &message, int line, int column)
    {
        m_failed = true;
        if (m_log)
            m_log->Errors.append(TComponentTextError{message, line, column});
    }
    void Warning(const QString &message, int line, int column)
    {
        if (m_log)
            m_log->Warnings.append(TComponentTextError{message, line, column});
    }

    bool ApplyBlock(TComponent *component, const TComponentTextObject &node, TComponent *scope)
    {
        if (!ApplyProperties(component->Self(), node.Properties))
            return false;
        for (const TComponentTextObject &child : node.Children) {
            if (!ApplyChild(child, component, scope))
                return false;
        }
        return true;
    }

    static bool InheritsClass(const QMetaObject *mo, QStringView className)
    {
        // A class may be registered under another name than its own.
        if (const QMetaObject *registered = ClassRegistry::FindClass(className); registered && mo->inherits(registered))
            return true;
        for (; mo; mo = mo->superClass()) {
            if (SameText(QLatin1StringView(mo->className()), className))
                return true;
        }
        return false;
    }

    bool ApplyChild(const TComponentTextObject &node, TComponent *enclosing, TComponent *scope)
    {
        TComponent *component = node.Name.isEmpty() ? nullptr : scope->FindComponent(node.Name);
        if (component) {
            if (!InheritsClass(component->Self()->metaObject(), node.ClassName))
                Warning(u"%1 is a %2, the text names %3"_s.arg(node.Name, component->ClassName(), node.ClassName),
                        node.Line, node.Column);
        } else {
            std::unique_ptr<TComponent> created;
            try {
                created.reset(ClassRegistry::CreateComponent(node.ClassName, scope));
                if (!created) {
                    Error(u"Class %1 not found"_s.arg(node.ClassName), node.Line, node.Column);
                    return false;
                }
                created->SetName(node.Name);
            } catch (const std::exception &e) {
                Error(QString::fromUtf8(e.what()), node.Line, node.Column);
                return false;
            }
            component = created.release(); // owned by the scope from now on
        }
        component->BeginLoading();
        if (!m_loaded.contains(component->Self()))
            m_loaded.append(component->Self());
        SetVisualParent(component, enclosing);
        TComponent *childScope = node.Kind == TComponentTextObject::TKind::Inline ? component : scope;
        return ApplyBlock(component, node, childScope);
    }

    static void SetVisualParent(TComponent *component, TComponent *enclosing)
    {
        auto *widget = qobject_cast<QWidget *>(component->Self());
        auto *parent = qobject_cast<QWidget *>(enclosing->Self());
        // Already inside it (perhaps on an inner container of its own): leave it there.
        if (!widget || !parent || parent->isAncestorOf(widget))
            return;
        // setParent hides the widget; show it again unless it was hidden on purpose.
        const bool hiddenOnPurpose = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
        widget->setParent(parent);
        if (!hiddenOnPurpose)
            widget->show();
    }

    bool ApplyProperties(QObject *target, const std::vector<TComponentTextProperty> &properties)
    {
        for (const TComponentTextProperty &p : properties) {
            if (!ApplyProperty(target, p))
                return false;
        }
        return true;
    }

    bool ApplyProperty(QObject *target, const TComponentTextProperty &p)
    {
        QMetaProperty leaf;
        QObject *holder = TypInfo::ResolvePropPath(target, p.Path, &leaf);
        // A string list property "Lines" also answers to "Lines.Strings".
        if (!holder && p.Path.endsWith(u".Strings"_s, Qt::CaseInsensitive)) {
            const QString listPath = p.Path.chopped(8);
            holder = TypInfo::ResolvePropPath(target, listPath, &leaf);
            if (holder && !IsStringList(leaf))
                holder = nullptr;
        }
        if (!holder) {
            Warning(u"Unknown property %1 of %2"_s.arg(p.Path, QString::fromLatin1(target->metaObject()->className())),
                    p.Line, p.Column);
            return true;
        }
        try {
            return SetValue(holder, leaf, p);
        } catch (const std::exception &e) {
            Error(u"%1: %2"_s.arg(p.Path, QString::fromUtf8(e.what())), p.Line, p.Column);
            return false;
        }
    }

    bool InvalidValue(const TComponentTextProperty &p)
    {
        Error(u"Invalid value for property %1"_s.arg(p.Path), p.Value.Line, p.Value.Column);
        return false;
    }

    static bool IsNil(const TComponentTextValue &v) { return v.Kind == TKind::Ident && SameText(v.Text, u"nil"); }

    bool SetValue(QObject *holder, const QMetaProperty &leaf, const TComponentTextProperty &p)
    {
        const TComponentTextValue &v = p.Value;
        const QString name = QString::fromLatin1(leaf.name());
        switch (TypInfo::PropKind(leaf)) {
        case TypInfo::TPropKind::Event: {
            if (v.Kind != TKind::Ident)
                return InvalidValue(p);
            TMethod method;
            if (!IsNil(v)) {
                method = MethodTable::FindMethod(m_root->Self(), v.Text);
                if (method.IsEmpty() && m_referenceRoot)
                    method = MethodTable::FindMethod(m_referenceRoot->Self(), v.Text);
                if (method.IsEmpty()) {
                    Error(u"Unknown handler %1 for %2"_s.arg(v.Text, p.Path), v.Line, v.Column);
                    return false;
                }
            }
            if (!TypInfo::SetPropValue(holder, name, QVariant::fromValue(method)))
                return InvalidValue(p);
            return true;
        }
        case TypInfo::TPropKind::Object: {
            if (v.Kind == TKind::Collection) {
                QObject *collection = TypInfo::ObjectFromVariant(leaf.read(holder));
                if (!IsCollection(collection)) {
                    Error(u"Property %1 is not a collection"_s.arg(p.Path), v.Line, v.Column);
                    return false;
                }
                return ReadCollection(collection, v);
            }
            if (v.Kind != TKind::Ident)
                return InvalidValue(p);
            if (IsNil(v)) {
                if (!TypInfo::SetPropValue(holder, name, QVariant(leaf.metaType()))) // a null pointer
                    return InvalidValue(p);
                return true;
            }
            // Resolved once every component of the text exists.
            m_references.append(PendingReference{holder, name, v.Text, v.Line, v.Column});
            return true;
        }
        default:
            break;
        }
        if (!leaf.isWritable()) {
            Error(u"Property %1 is read-only"_s.arg(p.Path), p.Line, p.Column);
            return false;
        }
        const std::optional<QVariant> value = ToVariant(leaf, v);
        if (!value || !TypInfo::SetPropValue(holder, name, *value))
            return InvalidValue(p);
        return true;
    }

    bool ReadCollection(QObject *collection, const TComponentTextValue &v)
    {
        QMetaObject::invokeMethod(collection, "Clear", Qt::DirectConnection);
        for (const TComponentTextItem &item : v.CollectionItems) {
            QObject *added = nullptr;
            QMetaObject::invokeMethod(collection, "Add", Qt::DirectConnection, Q_RETURN_ARG(QObject *, added));
            if (!added) {
                Error(u"The collection refused a new item"_s, item.Line, item.Column);
                return false;
            }
            if (!ApplyProperties(added, item.Properties))
                return false;
        }
        return true;
    }

    static QObject *FindIn(TComponent *scope, QStringView name)
    {
        if (!scope)
            return nullptr;
        if (SameText(scope->Name(), name))
            return scope->Self();
        TComponent *c = scope->FindComponent(name);
        return c ? c->Self() : nullptr;
    }

    // "dsMain", or "Owner.Component" through an owned component's own components.
    QObject *FindReference(QStringView name) const
    {
        const qsizetype dot = name.indexOf(u'.');
        const QStringView head = dot < 0 ? name : name.left(dot);
        QObject *found = FindIn(m_root, head);
        if (!found)
            found = FindIn(m_referenceRoot, head);
        if (!found || dot < 0)
            return found;
        TComponent *owner = AsComponent(found);
        TComponent *c = owner ? owner->FindComponent(name.mid(dot + 1)) : nullptr;
        return c ? c->Self() : nullptr;
    }

    void ResolveReferences()
    {
        for (const PendingReference &r : std::as_const(m_references)) {
            if (!r.holder)
                continue;
            QObject *target = FindReference(r.name);
            if (!target) {
                Warning(u"Unknown component %1 for %2"_s.arg(r.name, r.property), r.line, r.column);
                continue;
            }
            try {
                if (!TypInfo::SetPropValue(r.holder, r.property, QVariant::fromValue(target)))
                    Error(u"Invalid value for property %1: %2 has another type"_s.arg(r.property, r.name), r.line,
                          r.column);
            } catch (const std::exception &e) {
                Error(u"%1: %2"_s.arg(r.property, QString::fromUtf8(e.what())), r.line, r.column);
            }
        }
    }

    void FinishLoading()
    {
        m_loaded.append(m_root->Self());
        for (const QPointer<QObject> &object : std::as_const(m_loaded)) {
            TComponent *c = object ? AsComponent(object.data()) : nullptr;
            if (!c)
                continue;
            try {
                c->EndLoading();
            } catch (const std::exception &e) {
                Error(u"%1: %2"_s.arg(c->Name(), QString::fromUtf8(e.what())), 0, 0);
            } catch (...) {
                Error(u"%1: Loaded failed"_s.arg(c->Name()), 0, 0);
            }
        }
    }

    TComponent *m_root;
    TComponent *m_referenceRoot;
    TComponentTextLog *m_log;
    bool m_failed = false;
    QList<QPointer<QObject>> m_loaded;
    QList<PendingReference> m_references;
};

// ---------------------------------------------------------------------------
// Writer

constexpr int MaxSubObjectDepth = 16;

class Writer
{
public:
    Writer(const TComponent *root, const TComponentTextWriteOptions &options)
        : m_root(root), m_ancestor(options.Ancestor), m_encoding(options.Encoding)
    {
    }

    TComponentTextObject Run()
    {
        for (TComponent *c : m_root->ComponentList())
            m_children[StreamParent(c)].append(c);
        return Block(m_root, m_ancestor, m_ancestor != nullptr);
    }

private:
    // The owned component (or the root) a component is written under.
    const TComponent *StreamParent(const TComponent *component) const
    {
        const auto *widget = qobject_cast<const QWidget *>(component->Self());
        if (!widget)
            return m_root;
        for (const QWidget *p = widget->parentWidget(); p; p = p->parentWidget()) {
            if (p == m_root->Self())
                return m_root;
            const TComponent *c = AsComponent(p);
            if (c && c->Owner() == m_root)
                return c;
        }
        return m_root;
    }

    // A fresh instance of the component's class, built once per class.
    const TComponent *FreshInstance(const TComponent *component)
    {
        const QString key = component->ClassName().toLower();
        auto it = m_fresh.find(key);
        if (it == m_fresh.end()) {
            std::unique_ptr<TComponent> fresh;
            try {
                fresh.reset(ClassRegistry::CreateComponent(component->ClassName(), nullptr));
            } catch (...) {
                fresh.reset(); // a constructor that fails leaves no reference: all is written
            }
            it = m_fresh.emplace(key, std::move(fresh)).first;
        }
        return it->second.get();
    }

    TComponentTextObject Block(const TComponent *component, const TComponent *reference, bool inherited)
    {
        TComponentTextObject obj;
        obj.Kind = inherited ? TComponentTextObject::TKind::Inherited : TComponentTextObject::TKind::Object;
        obj.Name = component->Name();
        obj.ClassName = component->ClassName();
        if (!reference)
            reference = FreshInstance(component);
        const QObject *refRoot = inherited ? m_ancestor->Self() : (reference ? reference->Self() : nullptr);
        Properties(component->Self(), reference ? reference->Self() : nullptr, QString(), component, refRoot,
                   obj.Properties, 0);
        for (const TComponent *child : m_children.value(component)) {
            const TComponent *ancestorChild = nullptr;
            if (m_ancestor && !child->Name().isEmpty()) {
                ancestorChild = m_ancestor->FindComponent(child->Name());
                if (ancestorChild && ancestorChild->ClassName() != child->ClassName())
                    ancestorChild = nullptr;
            }
            obj.Children.push_back(Block(child, ancestorChild, ancestorChild != nullptr));
        }
        return obj;
    }

    QString HandlerName(const TMethod &method, const QObject *root) const
    {
        if (method.IsEmpty() || !root || method.Data() != root)
            return {};
        return MethodTable::MethodName(method);
    }

    static bool SameValue(const QMetaProperty &p, const QVariant &a, const QVariant &b)
    {
        if (p.isEnumType())
            return a.toInt() == b.toInt();
        return a == b;
    }

    // The stored properties of `live` that differ from `ref` (all of them when
    // there is no reference), sub-objects flattened into dotted paths.
    void Properties(const QObject *live, const QObject *ref, const QString &prefix, const TComponent *storedBy,
                    const QObject *refRoot, std::vector<TComponentTextProperty> &out, int depth)
    {
        const bool isComponentLevel = prefix.isEmpty() && AsComponent(live) != nullptr;
        for (const QMetaProperty &p : TypInfo::GetPropList(live)) {
            if (!p.isReadable() || !p.isStored())
                continue;
            const QString name = QString::fromLatin1(p.name());
            const QString path = prefix + name;
            if (isComponentLevel && SameText(name, u"Name")) // the header carries it
                continue;
            if (storedBy && !storedBy->IsPropertyStored(path))
                continue;
            const std::optional<QMetaProperty> rp = ref ? TypInfo::GetPropInfo(ref, name) : std::nullopt;
            const QObject *refHolder = rp && rp->isReadable() ? ref : nullptr;
            TComponentTextProperty entry;
            entry.Path = path;
            switch (TypInfo::PropKind(p)) {
            case TypInfo::TPropKind::Event: {
                if (!p.isWritable())
                    continue;
                const TMethod method = p.read(live).value<TMethod>();
                const QString liveName = HandlerName(method, m_root->Self());
                // An event bound to something the table cannot name is left out.
                if (!method.IsEmpty() && liveName.isEmpty())
                    continue;
                if (refHolder) {
                    const QString refName = HandlerName(rp->read(refHolder).value<TMethod>(), refRoot);
                    if (SameText(liveName, refName))
                        continue;
                } else if (liveName.isEmpty()) {
                    continue;
                }
                entry.Value = TComponentTextValue::FromIdent(liveName.isEmpty() ? u"nil"_s : liveName);
                break;
            }
            case TypInfo::TPropKind::Object: {
                QObject *sub = TypInfo::ObjectFromVariant(p.read(live));
                if (sub && !AsComponent(sub)) {
                    if (sub == live || depth >= MaxSubObjectDepth)
                        continue;
                    QObject *refSub = refHolder ? TypInfo::ObjectFromVariant(rp->read(refHolder)) : nullptr;
                    if (refSub && AsComponent(refSub))
                        refSub = nullptr;
                    if (IsCollection(sub)) {
                        TComponentTextValue value = CollectionValue(sub, depth + 1);
                        if (IsCollection(refSub)) {
                            const TComponentTextValue refValue = CollectionValue(refSub, depth + 1);
                            if (Formatter(m_encoding).ValueText(value, 0) == Formatter(m_encoding).ValueText(refValue, 0))
                                continue;
                        } else if (value.CollectionItems.empty()) {
                            continue;
                        }
                        entry.Value = std::move(value);
                        break;
                    }
                    Properties(sub, refSub, path + u'.', storedBy, refRoot, out, depth + 1);
                    continue;
                }
                if (!p.isWritable())
                    continue;
                const QString liveName = ReferenceName(sub);
                if (sub && liveName.isEmpty()) // an unnamed component cannot be referred to
                    continue;
                if (refHolder) {
                    const QObject *refTarget = TypInfo::ObjectFromVariant(rp->read(refHolder));
                    if ((sub == nullptr) == (refTarget == nullptr) && SameText(liveName, ReferenceName(refTarget)))
                        continue;
                } else if (!sub) {
                    continue;
                }
                entry.Value = TComponentTextValue::FromIdent(sub ? liveName : u"nil"_s);
                break;
            }
            default: {
                if (!p.isWritable())
                    continue;
                const QVariant value = p.read(live);
                if (refHolder && SameValue(p, value, rp->read(refHolder)))
                    continue;
                std::optional<TComponentTextValue> text = ToTextValue(p, value);
                if (!text)
                    continue;
                if (IsStringList(p) && !SameText(name, u"Strings"))
                    entry.Path += u".Strings"_s;
                entry.Value = std::move(*text);
                break;
            }
            }
            out.push_back(std::move(entry));
        }
    }

    TComponentTextValue CollectionValue(const QObject *collection, int depth)
    {
        TComponentTextValue value;
        value.Kind = TKind::Collection;
        const int count = CollectionCount(collection);
        for (int i = 0; i < count; ++i) {
            const QObject *item = CollectionItem(collection, i);
            if (!item)
                continue;
            // Items compare with a default-constructed item where the class has one.
            const std::unique_ptr<QObject> fresh(item->metaObject()->newInstance());
            TComponentTextItem textItem;
            Properties(item, fresh.get(), QString(), nullptr, nullptr, textItem.Properties, depth);
            value.CollectionItems.push_back(std::move(textItem));
        }
        return value;
    }

    const TComponent *m_root;
    const TComponent *m_ancestor;
    TComponentTextEncoding m_encoding;
    QHash<const TComponent *, QList<const TComponent *>> m_children;
    std::map<QString, std::unique_ptr<TComponent>> m_fresh;
};

} // namespace

// ---------------------------------------------------------------------------
// Entry points

std::optional<TComponentTextObject> Parse(QByteArrayView text, TComponentTextError *error,
                                          TComponentTextEncoding encoding)
{
    return Parser(text, encoding).Run(error);
}

QByteArray Format(const TComponentTextObject &tree, TComponentTextEncoding encoding)
{
    return Formatter(encoding).Run(tree);
}

bool Apply(TComponent *root, const TComponentTextObject &tree, TComponentTextLog *log, TComponent *referenceRoot)
{
    if (!root) {
        if (log)
            log->Errors.append(TComponentTextError{u"No component to read into"_s, 0, 0});
        return false;
    }
    return Reader(root, referenceRoot, log).Run(tree);
}

bool Read(TComponent *root, QByteArrayView text, TComponentTextLog *log, const TComponentTextReadOptions &options)
{
    TComponentTextError error;
    const std::optional<TComponentTextObject> tree = Parse(text, &error, options.Encoding);
    if (!tree) {
        if (log)
            log->Errors.append(error);
        return false;
    }
    return Apply(root, *tree, log, options.ReferenceRoot);
}

bool ReadFile(TComponent *root, const QString &fileName, TComponentTextLog *log,
              const TComponentTextReadOptions &options)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (log)
            log->Errors.append(TComponentTextError{u"Cannot open %1: %2"_s.arg(fileName, file.errorString()), 0, 0});
        return false;
    }
    return Read(root, file.readAll(), log, options);
}

void InitFromResource(TComponent *root, const QString &resourcePath, TComponentTextEncoding encoding)
{
    TComponentTextLog log;
    TComponentTextReadOptions options;
    options.Encoding = encoding;
    if (!ReadFile(root, resourcePath, &log, options))
        throw EComponentError(u"%1: %2"_s.arg(resourcePath, log.FirstError()));
}

std::unique_ptr<TComponent> CreateFromText(QByteArrayView text, TComponentTextLog *log,
                                           const TComponentTextReadOptions &options)
{
    TComponentTextError error;
    const std::optional<TComponentTextObject> tree = Parse(text, &error, options.Encoding);
    if (!tree) {
        if (log)
            log->Errors.append(error);
        return nullptr;
    }
    std::unique_ptr<TComponent> component;
    try {
        component.reset(ClassRegistry::CreateComponent(tree->ClassName, nullptr));
    } catch (const std::exception &e) {
        if (log)
            log->Errors.append(TComponentTextError{QString::fromUtf8(e.what()), tree->Line, tree->Column});
        return nullptr;
    }
    if (!component) {
        if (log)
            log->Errors.append(TComponentTextError{u"Class %1 not found"_s.arg(tree->ClassName), tree->Line, tree->Column});
        return nullptr;
    }
    if (!Apply(component.get(), *tree, log, options.ReferenceRoot))
        return nullptr;
    return component;
}

TComponentTextObject ToTree(const TComponent *root, const TComponentTextWriteOptions &options)
{
    if (!root)
        return {};
    return Writer(root, options).Run();
}

QByteArray Write(const TComponent *root, const TComponentTextWriteOptions &options)
{
    if (!root)
        return {};
    return Format(ToTree(root, options), options.Encoding);
}

bool WriteFile(const TComponent *root, const QString &fileName, QString *errorMessage,
               const TComponentTextWriteOptions &options)
{
    const QByteArray text = Write(root, options);
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        if (errorMessage)
            *errorMessage = u"Cannot write %1: %2"_s.arg(fileName, file.errorString());
        return false;
    }
    return true;
}

void RegisterIntegerIdents(const QString &propertyName, TIntToIdent toIdent, TIdentToInt fromIdent)
{
    IdentTable().insert(propertyName.toLower(), IntegerIdents{std::move(toIdent), std::move(fromIdent)});
}

} // namespace ComponentText
