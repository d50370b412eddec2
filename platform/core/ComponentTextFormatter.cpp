/*
 * Turns a tree of blocks, properties and values into bytes by recursive descent, appending to one
 * buffer. Object writes a header, then the properties, then the nested blocks; Property hands its
 * value to Value, which calls itself for list items and Property for collection items. The level
 * passed down sets the indent. The encoding affects strings alone: names, paths and identifiers
 * are written as UTF-8.
 */
#include "platform/core/ComponentText_p.h"

#include "platform/os/Big5.h"

#include <charconv>

using namespace Qt::StringLiterals;

using TKind = TComponentTextValue::TKind;

namespace ComponentText::Detail {

namespace {

// Characters of a string piece on one line.
constexpr int StringPieceLength = 64;
constexpr int BinaryBytesPerLine = 32;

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
        // The buffer is never cleared, so a Formatter serves one call; FormatTree and FormatValue
        // each build their own. A string over 64 characters makes this result start with a line
        // break.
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
        // Name Button1, class TButton and index 2 give "object Button1: TButton [2]". An empty
        // name drops the colon too, and index 0 is still written.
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
                // False because the item already stands on its own line; another break would leave
                // that line blank.
                Value(item, level + 1, false);
            }
            m_out.append(')');
            break;
        case TKind::Collection:
            m_out.append('<');
            for (size_t i = 0; i < v.CollectionItems.size(); ++i) {
                NewLine(level + 1);
                // Property indents and ends its own line, so "item" must end its line here and
                // "end" needs Indent, not NewLine. For a collection at level 1, "item" and "end"
                // follow 4 blanks and the properties 6.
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
            // 40 bytes give a line of 64 hex digits and a line of 16; empty data gives {}.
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
        // Yields the shortest digits that read back as the same double, whatever the locale.
        const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
        QByteArray text(buffer, r.ptr - buffer);
        const qsizetype e = text.indexOf('e');
        QByteArray mantissa = e < 0 ? text : text.left(e);
        const QByteArray exponent = e < 0 ? QByteArray() : 'E' + text.mid(e + 1);
        // Without a point the number would read as an integer: 3 becomes 3.0, and 1e+30 is split
        // at the e and becomes 1.0E+30.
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
        // The limit counts UTF-16 units before quotes are doubled or codes written, so the output
        // line can be longer.
        if (text.size() <= StringPieceLength) {
            Pieces(text);
            return;
        }
        if (longStringOnNextLine)
            NewLine(level + 1);
        qsizetype start = 0;
        while (start < text.size()) {
            // 150 characters become pieces of 64, 64 and 22. A full piece shortened below still
            // has 63, so the loop moves on.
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
        // One round trip of the whole piece settles the common case; characters are tested singly
        // when it fails. UTF-8 needs no test.
        const bool allEncodable =
            m_encoding == TComponentTextEncoding::Utf8 || Big5::decode(Big5::encode(text)) == text;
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
            // Surrogates become codes in both encodings, so a pair is written as two codes.
            if (quoted && u >= 128 && (c.isSurrogate() || (!allEncodable && !CharFitsBig5(c))))
                quoted = false;
            if (quoted) {
                run.append(c);
                if (c == u'\'')
                    run.append(c);
            } else {
                // Closes the open quotes before the code: a, line feed, b gives 'a'#10'b'.
                flush();
                m_out.append('#').append(QByteArray::number(int(u)));
            }
        }
        flush();
    }

    static bool CharFitsBig5(QChar c)
    {
        const QStringView one(&c, 1);
        // Encoding is not enough: the bytes must also decode to the same character, or reading
        // back would change the text.
        return Big5::canEncode(one) && Big5::decode(Big5::encode(one)) == one;
    }

    TComponentTextEncoding m_encoding;
    QByteArray m_out;
};

} // namespace

QByteArray FormatTree(const TComponentTextObject &tree, TComponentTextEncoding encoding)
{
    return Formatter(encoding).Run(tree);
}

QByteArray FormatValue(const TComponentTextValue &value, TComponentTextEncoding encoding)
{
    return Formatter(encoding).ValueText(value, 0);
}

} // namespace ComponentText::Detail
