/*
 * Compiles a filter text into a tree of conditions and tests single rows of a record store against
 * it. TLexer cuts the text into tokens, and TParser turns them into TNode objects by recursive
 * descent, with one token of lookahead. Field names become column indexes and literals are
 * converted to the column's type while parsing, so errors in the text surface on construction and
 * testing a row repeats none of that work. Matches then walks the tree from its root. The store
 * must have its columns in the order of the definitions the filter was built from.
 */
#include "platform/data/FilterExpression.h"

#include "platform/data/Decimal.h"
#include "platform/data/RecordStore.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

enum class TTok { End, LParen, RParen, Name, Text, Hash, Number, Op, Word };
enum class TOp { Eq, Ne, Lt, Gt, Le, Ge };

struct TToken
{
    TTok Kind = TTok::End;
    QString Text;
    qsizetype Pos = 0;
};

// The dot and the dollar sign count as part of a name, so a qualified name such as T.Code is one
// token.
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'.' || c == u'$';
}

// Splits the filter text on demand, one token per call of Next. It holds a view, so the text must
// outlive the lexer, while tokens carry their own copies. At the end of the text Next keeps
// returning End.
class TLexer
{
public:
    explicit TLexer(QStringView text) : m_text(text) {}

    TToken Next()
    {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        TToken t;
        t.Pos = m_pos;
        if (m_pos >= m_text.size())
            return Remember(t);
        const QChar c = m_text[m_pos];
        if (c == u'(') {
            ++m_pos;
            t.Kind = TTok::LParen;
        } else if (c == u')') {
            ++m_pos;
            t.Kind = TTok::RParen;
        } else if (c == u'[') {
            // The content is taken as it stands up to the first closing bracket and skips the
            // keyword test below. This lets a filter name fields like [Order No] or [AND].
            const qsizetype end = m_text.indexOf(u']', m_pos + 1);
            if (end < 0)
                Fail(u"missing ]"_s);
            t.Kind = TTok::Name;
            t.Text = m_text.mid(m_pos + 1, end - m_pos - 1).toString();
            m_pos = end + 1;
        } else if (c == u'\'') {
            t.Kind = TTok::Text;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_text.size())
                    Fail(u"unterminated text"_s);
                if (m_text[m_pos] == u'\'') {
                    // A doubled quote stands for one quote inside the text: 'it''s' gives it's. A
                    // single one ends the literal.
                    if (m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\'') {
                        t.Text += u'\'';
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                t.Text += m_text[m_pos++];
            }
        } else if (c == u'#') {
            const qsizetype end = m_text.indexOf(u'#', m_pos + 1);
            if (end < 0)
                Fail(u"unterminated #"_s);
            t.Kind = TTok::Hash;
            t.Text = m_text.mid(m_pos + 1, end - m_pos - 1).toString();
            m_pos = end + 1;
        } else if (c == u'=' || c == u'<' || c == u'>' || c == u'!') {
            t.Kind = TTok::Op;
            t.Text = c;
            ++m_pos;
            // Takes the longest operator, so "<=" is one token and not "<" followed by "=".
            if (m_pos < m_text.size()
                && ((c == u'<' && (m_text[m_pos] == u'>' || m_text[m_pos] == u'='))
                    || (c == u'>' && m_text[m_pos] == u'=') || (c == u'!' && m_text[m_pos] == u'='))) {
                t.Text += m_text[m_pos++];
            }
            if (t.Text == u"!"_s)
                Fail(u"unexpected !"_s);
        } else if (c.isDigit()
                   || ((c == u'-' || c == u'+') && SignAllowed() && m_pos + 1 < m_text.size()
                       && (m_text[m_pos + 1].isDigit() || m_text[m_pos + 1] == u'.'))
                   || (c == u'.' && m_pos + 1 < m_text.size() && m_text[m_pos + 1].isDigit())) {
            // A sign belongs to the number only where an operand may start: in "A = -5" the token
            // is -5, while in "A -5" the minus is an unexpected character. The scan checks the
            // form loosely; converting the text to the column's type decides whether it is a
            // number.
            t.Kind = TTok::Number;
            qsizetype i = m_pos + 1;
            while (i < m_text.size()) {
                const QChar d = m_text[i];
                if (d.isDigit() || d == u'.') {
                    ++i;
                } else if ((d == u'e' || d == u'E') && i + 1 < m_text.size()) {
                    ++i;
                    // A sign directly after the exponent letter is part of the number, as in 1e-3.
                    if (m_text[i] == u'+' || m_text[i] == u'-')
                        ++i;
                } else {
                    break;
                }
            }
            t.Text = m_text.mid(m_pos, i - m_pos).toString();
            m_pos = i;
        } else if (IsNameChar(c)) {
            qsizetype i = m_pos;
            while (i < m_text.size() && IsNameChar(m_text[i]))
                ++i;
            t.Text = m_text.mid(m_pos, i - m_pos).toString();
            static const char *const words[] = {"AND", "OR", "NOT", "IS", "NULL", "LIKE", "TRUE", "FALSE"};
            // A word is a name unless it matches a keyword in any case. Keywords are stored in the
            // table's upper case, which lets the parser compare them exactly.
            t.Kind = TTok::Name;
            for (const char *w : words) {
                if (t.Text.compare(QLatin1StringView(w), Qt::CaseInsensitive) == 0) {
                    t.Kind = TTok::Word;
                    t.Text = QString::fromLatin1(w);
                }
            }
            m_pos = i;
        } else {
            Fail(u"unexpected character %1"_s.arg(c));
        }
        return Remember(t);
    }

    [[noreturn]] void Fail(const QString &what) const
    {
        throw EDatabaseError(
            u"Filter expression \"%1\": %2 at position %3"_s.arg(m_text.toString(), what).arg(m_pos + 1));
    }

private:
    TToken Remember(const TToken &t)
    {
        // Keeps the last token for SignAllowed, so each return from Next has to pass through here.
        m_previous = t.Kind;
        m_previousText = t.Text;
        return t;
    }
    // A sign starts a number where an operand is expected.
    bool SignAllowed() const
    {
        // End is also the state before the first token, so a filter may begin with a signed
        // number. NULL, TRUE and FALSE are operands themselves, so no sign can follow them, unlike
        // AND or NOT.
        return m_previous == TTok::Op || m_previous == TTok::LParen || m_previous == TTok::End
               || (m_previous == TTok::Word && m_previousText != u"NULL"_s && m_previousText != u"TRUE"_s
                   && m_previousText != u"FALSE"_s);
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    TTok m_previous = TTok::End;
    QString m_previousText;
};

// "*" and "%" match any text.
bool WildcardMatch(QStringView text, QStringView pattern, Qt::CaseSensitivity cs)
{
    // Only the latest wildcard needs remembering, with the text position where its match began. On
    // a mismatch it takes in one more character and the rest of the pattern is tried again. For
    // "abcbd" and "a*bd", the star first matches nothing, "b" fits but "c" is not "d"; the star
    // then grows to "bc" and the remaining "bd" matches.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        // Wildcards are tested before plain characters, so a star in the pattern is not taken as a
        // literal star in the text.
        if (p < pattern.size() && (pattern[p] == u'*' || pattern[p] == u'%')) {
            starP = p++;
            starT = t;
        } else if (p < pattern.size()
                   && (cs == Qt::CaseSensitive ? pattern[p] == text[t]
                                               : pattern[p].toCaseFolded() == text[t].toCaseFolded())) {
            ++p;
            ++t;
        } else if (starP >= 0) {
            p = starP + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // Wildcards left over match nothing, so "ab" fits "ab*".
    while (p < pattern.size() && (pattern[p] == u'*' || pattern[p] == u'%'))
        ++p;
    return p == pattern.size();
}

} // namespace

// One node of the condition tree; Kind decides which members count. And and Or use both children,
// Not only the left one, and the remaining kinds are leaves that test Column. Each node owns its
// children.
struct TFilterExpression::TNode
{
    enum class TKind { And, Or, Not, Compare, IsNull, Like };
    TKind Kind = TKind::Compare;
    std::unique_ptr<TNode> Left;
    std::unique_ptr<TNode> Right;
    int Column = -1;
    TOp Op = TOp::Eq;
    bool Negate = false;  // IS NOT NULL, NOT LIKE
    bool Partial = false; // text prefix comparison
    Qt::CaseSensitivity Case = Qt::CaseSensitive;
    QVariant Literal; // in the column type's representation
    QString Text;     // text literal, prefix or pattern
    // These hold the literal already unpacked for the column's storage, so that comparing a row
    // need not convert a variant.
    qint64 IntLiteral = 0;
    bool IntExact = false;
    double FloatLiteral = 0;
    qint64 CodeLiteral = 0;

    bool Eval(const TRecordStore &store, int row) const;
    bool EvalCompare(const TColumnData &column, int row) const;
};

namespace {

// Derives all six comparisons from == and <, the only operators a value type has to offer.
template <class T>
bool Apply(TOp op, const T &a, const T &b)
{
    switch (op) {
    case TOp::Eq:
        return a == b;
    case TOp::Ne:
        return !(a == b);
    case TOp::Lt:
        return a < b;
    case TOp::Gt:
        return b < a;
    case TOp::Le:
        return !(b < a);
    case TOp::Ge:
        return !(a < b);
    }
    return false;
}

// Turns a three-way result into the answer for an operator: -1, meaning less, satisfies Lt, Le and
// Ne.
bool ApplySign(TOp op, int c)
{
    return Apply(op, c, 0);
}

} // namespace

bool TFilterExpression::TNode::Eval(const TRecordStore &store, int row) const
{
    switch (Kind) {
    case TKind::And:
        // The right side is evaluated only when the left one has not settled the result.
        return Left->Eval(store, row) && Right->Eval(store, row);
    case TKind::Or:
        return Left->Eval(store, row) || Right->Eval(store, row);
    case TKind::Not:
        // Logic has two values here. A comparison with a null value is false, so NOT (A = 1) holds
        // for a row where A is null.
        return !Left->Eval(store, row);
    case TKind::IsNull:
        // Negate flips the test: for a null value, IS NULL gives true and IS NOT NULL gives true
        // != true, which is false.
        return store.IsNull(Column, row) != Negate;
    case TKind::Like: {
        const TColumnData &c = store.Column(Column);
        // Tested before Negate is applied, so a null value satisfies neither LIKE nor NOT LIKE.
        if (c.IsNull(row))
            return false;
        const QString value =
            c.Storage() == TColumnData::TStorage::Text ? c.Text(row) : DataTypes::ValueToText(c.Value(row));
        return WildcardMatch(value, Text, Case) != Negate;
    }
    case TKind::Compare:
        return EvalCompare(store.Column(Column), row);
    }
    return false;
}

bool TFilterExpression::TNode::EvalCompare(const TColumnData &column, int row) const
{
    // A null value fails every comparison, <> included; IS NULL and = NULL become IsNull nodes and
    // do not come here.
    if (column.IsNull(row))
        return false;
    using S = TColumnData::TStorage;
    switch (column.Storage()) {
    case S::Text: {
        const QString &value = column.Text(row);
        if (Partial) {
            // BindLiteral sets Partial only for = and <>, so anything other than Ne means equality
            // here.
            const bool match = value.startsWith(Text, Case);
            return Op == TOp::Ne ? !match : match;
        }
        // Orders by character codes and not by the rules of a language, ignoring case when the
        // filter was built that way.
        return ApplySign(Op, QString::compare(value, Text, Case));
    }
    case S::Integer:
        if (IntExact)
            return Apply(Op, column.Integer(row), IntLiteral);
        return Apply(Op, double(column.Integer(row)), FloatLiteral);
    case S::Float:
        return Apply(Op, column.Float(row), FloatLiteral);
    case S::Decimal:
        return ApplySign(Op, Compare(column.Decimal(row), Literal.value<TDecimal>()));
    case S::Boolean:
        return Apply(Op, column.Boolean(row), Literal.toBool());
    case S::DateTime:
        return Apply(Op, column.DateTime(row), CodeLiteral);
    case S::Bytes:
        return Apply(Op, column.Bytes(row), Literal.toByteArray());
    }
    return false;
}

namespace {

// Each Parse function starts with m_token on the first token of its part and leaves it on the
// first token after it. Precedence follows from the nesting: OR calls AND, AND calls NOT, and NOT
// calls a comparison or a parenthesis. The definitions are held by reference and needed only
// during parsing.
class TParser
{
public:
    TParser(QStringView text, const TFieldDefs &defs, TFilterOptions options)
        : m_lexer(text), m_defs(defs), m_options(options)
    {
        Advance();
    }

    std::unique_ptr<TFilterExpression::TNode> Parse()
    {
        auto node = ParseOr();
        // Text left over is an error; otherwise "A = 1 B = 2" would pass as its first half.
        if (m_token.Kind != TTok::End)
            m_lexer.Fail(u"unexpected \"%1\""_s.arg(m_token.Text));
        return node;
    }

private:
    using TNode = TFilterExpression::TNode;

    void Advance() { m_token = m_lexer.Next(); }
    bool IsWord(const char *w) const { return m_token.Kind == TTok::Word && m_token.Text == QLatin1StringView(w); }

    std::unique_ptr<TNode> Join(TNode::TKind kind, std::unique_ptr<TNode> l, std::unique_ptr<TNode> r)
    {
        auto n = std::make_unique<TNode>();
        n->Kind = kind;
        n->Left = std::move(l);
        n->Right = std::move(r);
        return n;
    }

    std::unique_ptr<TNode> ParseOr()
    {
        auto left = ParseAnd();
        while (IsWord("OR")) {
            Advance();
            // Taking a whole AND chain as the right side makes AND bind tighter: "A = 1 OR B = 2
            // AND C = 3" becomes A = 1 OR (B = 2 AND C = 3).
            left = Join(TNode::TKind::Or, std::move(left), ParseAnd());
        }
        return left;
    }

    std::unique_ptr<TNode> ParseAnd()
    {
        auto left = ParseNot();
        while (IsWord("AND")) {
            Advance();
            left = Join(TNode::TKind::And, std::move(left), ParseNot());
        }
        return left;
    }

    std::unique_ptr<TNode> ParseNot()
    {
        if (IsWord("NOT")) {
            Advance();
            // The recursion lets NOT repeat and keeps it tighter than AND: "NOT A = 1 AND B = 2"
            // negates only the first comparison.
            return Join(TNode::TKind::Not, ParseNot(), nullptr);
        }
        if (m_token.Kind == TTok::LParen) {
            Advance();
            auto inner = ParseOr();
            if (m_token.Kind != TTok::RParen)
                m_lexer.Fail(u"missing )"_s);
            Advance();
            return inner;
        }
        return ParseComparison();
    }

    struct TOperand
    {
        bool IsField = false;
        int Column = -1;
        TTok Kind = TTok::End;
        QString Text;
        bool IsNull = false;
    };

    // Reads a field, a literal or NULL and moves past it. An empty filter ends up here as well and
    // fails with "operand expected".
    TOperand ParseOperand()
    {
        TOperand o;
        switch (m_token.Kind) {
        case TTok::Name: {
            o.IsField = true;
            // The name is resolved once, so rows are tested by column index.
            o.Column = m_defs.IndexOf(m_token.Text);
            if (o.Column < 0)
                throw EDatabaseError(u"Field '%1' not found"_s.arg(m_token.Text));
            break;
        }
        case TTok::Text:
        case TTok::Hash:
        case TTok::Number:
            o.Kind = m_token.Kind;
            o.Text = m_token.Text;
            break;
        case TTok::Word:
            if (m_token.Text == u"NULL"_s) {
                o.IsNull = true;
                break;
            }
            if (m_token.Text == u"TRUE"_s || m_token.Text == u"FALSE"_s) {
                o.Kind = TTok::Word;
                o.Text = m_token.Text;
                break;
            }
            [[fallthrough]];
        default:
            m_lexer.Fail(u"operand expected"_s);
        }
        Advance();
        return o;
    }

    // Keeps the meaning when the sides are exchanged: "5 < A" becomes "A > 5". Equality and
    // inequality read the same both ways.
    static TOp Mirror(TOp op)
    {
        switch (op) {
        case TOp::Lt:
            return TOp::Gt;
        case TOp::Gt:
            return TOp::Lt;
        case TOp::Le:
            return TOp::Ge;
        case TOp::Ge:
            return TOp::Le;
        default:
            return op;
        }
    }

    std::unique_ptr<TNode> ParseComparison()
    {
        TOperand left = ParseOperand();
        auto node = std::make_unique<TNode>();
        // Set before the kinds branch off, as LIKE and text comparisons both use it.
        node->Case = m_options.testFlag(foCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (IsWord("IS")) {
            if (!left.IsField)
                m_lexer.Fail(u"field expected before IS"_s);
            Advance();
            node->Kind = TNode::TKind::IsNull;
            node->Column = left.Column;
            if (IsWord("NOT")) {
                node->Negate = true;
                Advance();
            }
            if (!IsWord("NULL"))
                m_lexer.Fail(u"NULL expected"_s);
            Advance();
            return node;
        }
        bool notLike = false;
        if (IsWord("NOT")) {
            notLike = true;
            Advance();
            if (!IsWord("LIKE"))
                m_lexer.Fail(u"LIKE expected"_s);
        }
        if (IsWord("LIKE")) {
            Advance();
            TOperand right = ParseOperand();
            // The pattern may be any literal, since only its text is used: A LIKE 12 works like A
            // LIKE '12'.
            if (!left.IsField || right.IsField || right.IsNull)
                m_lexer.Fail(u"LIKE needs a field and a text"_s);
            node->Kind = TNode::TKind::Like;
            node->Column = left.Column;
            node->Negate = notLike;
            node->Text = right.Text;
            return node;
        }
        if (m_token.Kind != TTok::Op)
            m_lexer.Fail(u"comparison expected"_s);
        static const struct
        {
            const char *Text;
            TOp Op;
        } ops[] = {
            {"=", TOp::Eq}, {"<>", TOp::Ne}, {"!=", TOp::Ne}, {"<", TOp::Lt},
            {">", TOp::Gt}, {"<=", TOp::Le}, {">=", TOp::Ge},
        };
        TOp op = TOp::Eq;
        for (const auto &o : ops) {
            if (m_token.Text == QLatin1StringView(o.Text))
                op = o.Op;
        }
        Advance();
        TOperand right = ParseOperand();
        // The evaluator expects the column on the left. If both sides are literals, the swap does
        // not help and the check below refuses them.
        if (!left.IsField) {
            std::swap(left, right);
            op = Mirror(op);
        }
        if (!left.IsField || right.IsField)
            m_lexer.Fail(u"a comparison needs a field and a literal"_s);
        node->Column = left.Column;
        // = NULL and <> NULL become the tests of IS NULL and IS NOT NULL, because an ordinary
        // comparison is false for null values.
        if (right.IsNull) {
            if (op != TOp::Eq && op != TOp::Ne)
                m_lexer.Fail(u"Null compares only with = or <>"_s);
            node->Kind = TNode::TKind::IsNull;
            node->Negate = op == TOp::Ne;
            return node;
        }
        node->Kind = TNode::TKind::Compare;
        node->Op = op;
        BindLiteral(*node, right);
        return node;
    }

    // Prepares the literal for the column's storage. The column's type decides the conversion, not
    // the way the literal was written, so 5 and '5' mean the same for an integer column.
    void BindLiteral(TNode &node, const TOperand &literal)
    {
        const TFieldDef &def = m_defs[node.Column];
        const TColumnData::TStorage storage = TColumnData::StorageOf(def.DataType);
        QString text = literal.Text;
        if (storage == TColumnData::TStorage::Text) {
            // For = and <> a trailing star asks for a prefix comparison: 'Ab*' is stored as the
            // prefix "Ab". With other operators, or with foNoPartialCompare, the star stays an
            // ordinary character.
            if ((node.Op == TOp::Eq || node.Op == TOp::Ne) && !m_options.testFlag(foNoPartialCompare)
                && text.endsWith(u'*')) {
                node.Partial = true;
                text.chop(1);
            }
            node.Text = text;
            return;
        }
        try {
            node.Literal = DataTypes::ConvertValue(text, def.DataType);
        } catch (const EConvertError &) {
            throw EDatabaseError(u"Type mismatch in expression: '%1' for field '%2'"_s.arg(text, def.Name));
        }
        // A literal that converts to null is refused too, as there would be no value to compare
        // with.
        if (!node.Literal.isValid())
            throw EDatabaseError(u"Type mismatch in expression: '%1' for field '%2'"_s.arg(text, def.Name));
        switch (storage) {
        case TColumnData::TStorage::Integer:
        case TColumnData::TStorage::Float: {
            const double d = DataTypes::ValueToDouble(node.Literal);
            node.FloatLiteral = d;
            node.IntExact = storage == TColumnData::TStorage::Integer;
            node.IntLiteral = node.Literal.toLongLong();
            break;
        }
        case TColumnData::TStorage::DateTime: {
            // A date or time alone is encoded with the other half invalid; a full date-time passes
            // both halves. The resulting code is compared as an integer with the column's own.
            if (node.Literal.typeId() == QMetaType::QDate)
                node.CodeLiteral = DataTypes::DateTimeCode(node.Literal.toDate(), QTime());
            else if (node.Literal.typeId() == QMetaType::QTime)
                node.CodeLiteral = DataTypes::DateTimeCode(QDate(), node.Literal.toTime());
            else
                node.CodeLiteral =
                    DataTypes::DateTimeCode(node.Literal.toDateTime().date(), node.Literal.toDateTime().time());
            break;
        }
        // Decimal, boolean and bytes columns compare with Literal itself and need no unpacking.
        default:
            break;
        }
    }

    TLexer m_lexer;
    const TFieldDefs &m_defs;
    TFilterOptions m_options;
    TToken m_token;
};

} // namespace

TFilterExpression::TFilterExpression(QStringView text, const TFieldDefs &defs, TFilterOptions options)
    : m_text(text.toString()), m_options(options)
{
    // The parser is a temporary that lives only for this statement; the finished tree keeps no
    // reference to it, to the text view or to the definitions.
    m_root = TParser(text, defs, options).Parse();
}

// Defined here because TNode is a complete type only after its definition above.
TFilterExpression::~TFilterExpression() = default;

bool TFilterExpression::Matches(const TRecordStore &store, int row) const
{
    return m_root->Eval(store, row);
}
