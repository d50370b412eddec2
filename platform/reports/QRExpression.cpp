/*
 * Compiles report expression text into a tree of nodes and computes its value on request. Compile
 * runs a recursive descent parser that turns names into slots of the environment and gives each
 * aggregate call a record of running totals. Evaluate walks the tree from the root and reads names
 * from the environment at that moment, so one compiled expression serves many records. Aggregates
 * don't move during Evaluate: UpdateAggregates adds the environment's current values, and
 * ResetAggregates starts a new group. A record therefore counts in a total only if
 * UpdateAggregates ran before Evaluate.
 */
#include "platform/reports/QRExpression.h"

#include "platform/data/DisplayFormat.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::StringLiterals;

TQRExprEnvironment::~TQRExprEnvironment() = default;

// ---- Values

TQRExprValue TQRExprValue::FromString(const QString &text)
{
    // The temporary copy selects the rvalue overload below; passing text itself would call this
    // same function without end.
    return FromString(QString(text));
}

TQRExprValue TQRExprValue::FromString(QString &&text)
{
    TQRExprValue v;
    v.m_kind = String;
    v.m_text = std::move(text);
    return v;
}

TQRExprValue TQRExprValue::FromNumber(double number)
{
    TQRExprValue v;
    v.m_kind = Number;
    v.m_number = number;
    return v;
}

TQRExprValue TQRExprValue::FromBoolean(bool value)
{
    TQRExprValue v;
    v.m_kind = Boolean;
    v.m_boolean = value;
    return v;
}

TQRExprValue TQRExprValue::FromDateTime(const QDateTime &value)
{
    TQRExprValue v;
    v.m_kind = DateTime;
    v.m_dateTime = value;
    return v;
}

// Hands over the text buffer instead of sharing it, so a String value must not be read again after
// this call. Other kinds go through the const overload, which leaves the value as it was.
QString TQRExprValue::ToText() &&
{
    if (m_kind == String)
        return std::move(m_text);
    return std::as_const(*this).ToText();
}

QString TQRExprValue::ToText() const &
{
    switch (m_kind) {
    case Null:
        return QString();
    case String:
        return m_text;
    case Number:
        return DisplayFormat::FormatFloat(QString(), m_number);
    case Boolean:
        return m_boolean ? u"True"_s : u"False"_s;
    case DateTime:
        return DisplayFormat::FormatDateTime(QString(), ToDateTime());
    }
    return QString();
}

// Never fails: a Boolean counts as 1 or 0, and text is trimmed and then parsed as a whole, so "
// 12.5 " gives 12.5 while "12 pcs" gives 0. Null and DateTime give 0 as well.
double TQRExprValue::ToNumber() const
{
    switch (m_kind) {
    case Number:
        return m_number;
    case Boolean:
        return m_boolean ? 1 : 0;
    case String: {
        bool ok = false;
        const double d = m_text.trimmed().toDouble(&ok);
        return ok ? d : 0;
    }
    case DateTime:
    case Null:
        break;
    }
    return 0;
}

// Text is true only when it spells "True" in some letter case; it is not trimmed, and "1" is false
// although the number 1 is true.
bool TQRExprValue::ToBoolean() const
{
    switch (m_kind) {
    case Boolean:
        return m_boolean;
    case Number:
        return m_number != 0;
    case String:
        return m_text.compare(u"True", Qt::CaseInsensitive) == 0;
    case DateTime:
    case Null:
        break;
    }
    return false;
}

// Stricter than the = operator of expressions: the kinds must match first, so the number 1 and the
// text "1" differ here while Compare finds them equal. Null equals only Null, not an empty text.
bool TQRExprValue::SameAs(const TQRExprValue &other) const
{
    if (m_kind != other.m_kind)
        return false;
    switch (m_kind) {
    case Null:
        return true;
    case String:
        return m_text == other.m_text;
    case Number:
        return m_number == other.m_number;
    case Boolean:
        return m_boolean == other.m_boolean;
    case DateTime:
        return ToDateTime() == other.ToDateTime();
    }
    return false;
}

// ---- Syntax tree

namespace {

// Two texts as one, in a buffer of their size: group expressions join
// columns for every record.
QString Joined(QString left, const QString &right)
{
    if (right.isEmpty())
        return left;
    if (left.isEmpty())
        return right;
    // The buffer starts without defined content, so the two copies below must fill it exactly:
    // left from 0, right from left.size().
    QString joined(left.size() + right.size(), Qt::Uninitialized);
    std::copy_n(left.constData(), left.size(), joined.data());
    std::copy_n(right.constData(), right.size(), joined.data() + left.size());
    return joined;
}

// A call becomes either Function or Aggregate. The split matters to Eval, which computes a
// Function from its arguments but answers an Aggregate from its stored totals without visiting the
// argument.
enum class TOp : quint8 {
    Constant,
    Name,
    Negate,
    Not,
    Add,
    Subtract,
    Multiply,
    Divide,
    Equal,
    NotEqual,
    Less,
    Greater,
    LessEqual,
    GreaterEqual,
    And,
    Or,
    Function,
    Aggregate,
};

enum class TFunc : quint8 {
    If,
    Str,
    Upper,
    Lower,
    Copy,
    Int,
    Frac,
    FormatNumeric,
    Date,
    Time,
    Sum,
    Count,
    Max,
    Min,
    Average,
};

// The argument limits are checked while parsing, which lets Eval index a function's arguments
// without testing their number. MinArgs 0 also marks the functions that may be written without
// parentheses.
struct TFuncInfo
{
    TFunc Func;
    int MinArgs;
    int MaxArgs;
    bool Aggregate;
};

// The keys are upper case and QHash compares exactly, so callers must convert a name to upper case
// before looking it up. The table is built once, on the first call.
const QHash<QString, TFuncInfo> &Functions()
{
    static const QHash<QString, TFuncInfo> functions = {
        {u"IF"_s, {TFunc::If, 3, 3, false}},          {u"STR"_s, {TFunc::Str, 1, 1, false}},
        {u"UPPER"_s, {TFunc::Upper, 1, 1, false}},    {u"LOWER"_s, {TFunc::Lower, 1, 1, false}},
        {u"COPY"_s, {TFunc::Copy, 3, 3, false}},      {u"INT"_s, {TFunc::Int, 1, 1, false}},
        {u"FRAC"_s, {TFunc::Frac, 1, 1, false}},      {u"FORMATNUMERIC"_s, {TFunc::FormatNumeric, 2, 2, false}},
        {u"DATE"_s, {TFunc::Date, 0, 0, false}},      {u"TIME"_s, {TFunc::Time, 0, 0, false}},
        {u"SUM"_s, {TFunc::Sum, 1, 1, true}},         {u"COUNT"_s, {TFunc::Count, 0, 0, true}},
        {u"MAX"_s, {TFunc::Max, 1, 1, true}},         {u"MIN"_s, {TFunc::Min, 1, 1, true}},
        {u"AVERAGE"_s, {TFunc::Average, 1, 1, true}},
    };
    return functions;
}

enum class TTok : quint8 { End, Number, String, Name, Op, LParen, RParen, Comma };

// Text is the source spelling, except that a String token holds its content without quotes and End
// holds words for error messages. Because a literal '+' has the same Text as the operator, tests
// must look at Kind too.
struct TToken
{
    TTok Kind = TTok::End;
    QString Text;
    double Number = 0;
    int Position = 0; // from 1
};

} // namespace

// Nodes refer to each other by index into one vector, since indices stay valid when the vector
// grows. Children are added before their parent: "1 + 2 * 3" gives constants 0, 1 and 2, Multiply
// 3 with arguments {1, 2}, and Add 4 with {0, 3}; node 4 is the root.
struct TQRExpression::TNode
{
    TOp Op = TOp::Constant;
    TFunc Func = TFunc::If;
    int Slot = -1; // Name: environment slot; Aggregate: aggregate index
    std::vector<int> Args;
    TQRExprValue Value; // Constant
};

// The running state of one aggregate call. Except for COUNT, Count is the number of non-Null
// values taken in, and Count 0 means that Extreme holds no value yet.
struct TQRExpression::TAggregate
{
    TFunc Func = TFunc::Sum;
    // Node index of the argument, or -1 for COUNT, which has none; -1 must not reach Eval.
    int Arg = -1;
    double Sum = 0;
    double Extreme = 0;
    qint64 Count = 0;
};

namespace {

// Recursive descent with one token of lookahead. Each Parse method starts with m_token on its
// first token, leaves it on the first token it did not use, and returns the index of the node it
// built. From loosest to tightest the levels are OR, AND, NOT, comparison, sum, product, sign.
class TParser
{
public:
    using TNode = TQRExpression::TNode;
    using TAggregate = TQRExpression::TAggregate;

    TParser(const QString &text, TQRExprEnvironment *environment, std::vector<TNode> &nodes,
            std::vector<TAggregate> &aggregates)
        : m_text(text), m_environment(environment), m_nodes(nodes), m_aggregates(aggregates)
    {}

    // Returns the root node; throws EQRError.
    int Parse()
    {
        Next();
        const int root = ParseOr();
        // The grammar stops at the first token it can't use, so leftovers as in "1 2" have to be
        // rejected here.
        if (m_token.Kind != TTok::End)
            Fail(u"unexpected \"%1\""_s.arg(m_token.Text));
        return root;
    }

private:
    // Reports the current token's position unless the caller passes one. Callers that have already
    // read past the culprit, such as a function name, must pass its own position.
    [[noreturn]] void Fail(const QString &what, int position = -1) const
    {
        throw EQRError(u"Invalid expression \"%1\": %2 at position %3"_s.arg(m_text, what)
                           .arg(position < 0 ? m_token.Position : position));
    }

    void Next()
    {
        const qsizetype n = m_text.size();
        while (m_pos < n && m_text.at(m_pos).isSpace())
            ++m_pos;
        m_token = TToken();
        m_token.Position = int(m_pos) + 1;
        if (m_pos >= n) {
            m_token.Kind = TTok::End;
            m_token.Text = u"end of text"_s;
            return;
        }
        const QChar c = m_text.at(m_pos);
        // A point starts a number only if a digit follows, so ".5" is a number and a lone "." is
        // an unexpected character.
        if (c.isDigit() || (c == u'.' && m_pos + 1 < n && m_text.at(m_pos + 1).isDigit())) {
            qsizetype end = m_pos;
            while (end < n && m_text.at(end).isDigit())
                ++end;
            if (end < n && m_text.at(end) == u'.') {
                ++end;
                while (end < n && m_text.at(end).isDigit())
                    ++end;
            }
            // The exponent is taken only when at least one digit follows it: "2e3" is 2000, while
            // "2e" is read as the number 2 followed by the name "e".
            if (end < n && (m_text.at(end) == u'e' || m_text.at(end) == u'E')) {
                qsizetype e = end + 1;
                if (e < n && (m_text.at(e) == u'+' || m_text.at(e) == u'-'))
                    ++e;
                if (e < n && m_text.at(e).isDigit()) {
                    while (e < n && m_text.at(e).isDigit())
                        ++e;
                    end = e;
                }
            }
            m_token.Kind = TTok::Number;
            m_token.Text = m_text.mid(m_pos, end - m_pos);
            m_token.Number = m_token.Text.toDouble();
            m_pos = end;
            return;
        }
        if (c == u'\'' || c == u'"') {
            QString value;
            qsizetype i = m_pos + 1;
            for (;;) {
                if (i >= n)
                    Fail(u"unterminated string"_s, int(m_pos) + 1);
                if (m_text.at(i) == c) {
                    // A doubled quote stands for one quote character, so 'It''s' yields It's. The
                    // other kind of quote needs no doubling.
                    if (i + 1 < n && m_text.at(i + 1) == c) {
                        value += c;
                        i += 2;
                        continue;
                    }
                    break;
                }
                value += m_text.at(i++);
            }
            m_token.Kind = TTok::String;
            m_token.Text = value;
            m_pos = i + 1;
            return;
        }
        if (c.isLetter() || c == u'_') {
            qsizetype end = m_pos + 1;
            // Points belong to the name, so a qualified name such as Orders.Total reaches
            // ResolveName as one piece.
            while (end < n && (m_text.at(end).isLetterOrNumber() || m_text.at(end) == u'_' || m_text.at(end) == u'.'))
                ++end;
            m_token.Kind = TTok::Name;
            m_token.Text = m_text.mid(m_pos, end - m_pos);
            m_pos = end;
            return;
        }
        m_pos += 1;
        switch (c.unicode()) {
        case u'(':
            m_token.Kind = TTok::LParen;
            break;
        case u')':
            m_token.Kind = TTok::RParen;
            break;
        case u',':
            m_token.Kind = TTok::Comma;
            break;
        case u'<':
            m_token.Kind = TTok::Op;
            // The second character is tried first; otherwise "<=" would split into "<" and "=",
            // and the comparison would lack its right operand.
            if (m_pos < n && (m_text.at(m_pos) == u'>' || m_text.at(m_pos) == u'=')) {
                m_token.Text = QString(c) + m_text.at(m_pos);
                ++m_pos;
                return;
            }
            break;
        case u'>':
            m_token.Kind = TTok::Op;
            if (m_pos < n && m_text.at(m_pos) == u'=') {
                m_token.Text = u">="_s;
                ++m_pos;
                return;
            }
            break;
        case u'+':
        case u'-':
        case u'*':
        case u'/':
        case u'=':
            m_token.Kind = TTok::Op;
            break;
        default:
            m_token.Text = QString(c);
            // m_pos has already moved past the character, so as an index from 0 it equals the
            // character's position counted from 1.
            Fail(u"unexpected character \"%1\""_s.arg(c), int(m_pos));
        }
        m_token.Text = QString(c);
    }

    bool IsKeyword(QStringView word) const
    {
        return m_token.Kind == TTok::Name && m_token.Text.compare(word, Qt::CaseInsensitive) == 0;
    }
    bool IsOp(QStringView op) const { return m_token.Kind == TTok::Op && m_token.Text == op; }

    int Add(TNode node)
    {
        m_nodes.push_back(std::move(node));
        return int(m_nodes.size()) - 1;
    }

    int Binary(TOp op, int a, int b)
    {
        TNode node;
        node.Op = op;
        node.Args = {a, b};
        return Add(std::move(node));
    }

    int ParseOr()
    {
        int left = ParseAnd();
        while (IsKeyword(u"OR")) {
            Next();
            left = Binary(TOp::Or, left, ParseAnd());
        }
        return left;
    }

    int ParseAnd()
    {
        int left = ParseNot();
        while (IsKeyword(u"AND")) {
            Next();
            left = Binary(TOp::And, left, ParseNot());
        }
        return left;
    }

    // NOT binds looser than a comparison: NOT A = B means NOT (A = B). The recursion accepts
    // repeated NOTs.
    int ParseNot()
    {
        if (IsKeyword(u"NOT")) {
            Next();
            TNode node;
            node.Op = TOp::Not;
            node.Args = {ParseNot()};
            return Add(std::move(node));
        }
        return ParseComparison();
    }

    // Takes at most one comparison, so comparisons don't chain: in "A < B < C" the second "<" is
    // left to the caller, which rejects it. Each side is a whole sum, so A = 1 AND B = 2 needs no
    // parentheses.
    int ParseComparison()
    {
        const int left = ParseSum();
        static const QHash<QString, TOp> ops = {
            {u"="_s, TOp::Equal},   {u"<>"_s, TOp::NotEqual},  {u"<"_s, TOp::Less},
            {u">"_s, TOp::Greater}, {u"<="_s, TOp::LessEqual}, {u">="_s, TOp::GreaterEqual},
        };
        if (m_token.Kind == TTok::Op) {
            const auto it = ops.constFind(m_token.Text);
            if (it != ops.cend()) {
                Next();
                return Binary(*it, left, ParseSum());
            }
        }
        return left;
    }

    int ParseSum()
    {
        int left = ParseProduct();
        // The loop makes the operators group from the left: 10 - 4 - 3 becomes (10 - 4) - 3 = 3.
        // Recursion on the right side would give 9.
        while (IsOp(u"+") || IsOp(u"-")) {
            const TOp op = IsOp(u"+") ? TOp::Add : TOp::Subtract;
            Next();
            left = Binary(op, left, ParseProduct());
        }
        return left;
    }

    int ParseProduct()
    {
        int left = ParseUnary();
        while (IsOp(u"*") || IsOp(u"/")) {
            const TOp op = IsOp(u"*") ? TOp::Multiply : TOp::Divide;
            Next();
            left = Binary(op, left, ParseUnary());
        }
        return left;
    }

    // A sign binds tighter than * and /, so -A * B is (-A) * B. A plus sign adds no node, which
    // means that it does not turn text into a number.
    int ParseUnary()
    {
        if (IsOp(u"-")) {
            Next();
            TNode node;
            node.Op = TOp::Negate;
            node.Args = {ParseUnary()};
            return Add(std::move(node));
        }
        if (IsOp(u"+")) {
            Next();
            return ParseUnary();
        }
        return ParsePrimary();
    }

    int Constant(const TQRExprValue &value)
    {
        TNode node;
        node.Op = TOp::Constant;
        node.Value = value;
        return Add(std::move(node));
    }

    int ParsePrimary()
    {
        // Copied because Next() overwrites m_token, while the value and the name's position are
        // still needed afterwards.
        const TToken token = m_token;
        switch (token.Kind) {
        case TTok::Number:
            Next();
            return Constant(TQRExprValue::FromNumber(token.Number));
        case TTok::String:
            Next();
            return Constant(TQRExprValue::FromString(token.Text));
        case TTok::LParen: {
            Next();
            const int inner = ParseOr();
            if (m_token.Kind != TTok::RParen)
                Fail(u"\")\" expected"_s);
            Next();
            return inner;
        }
        case TTok::Name:
            Next();
            return ParseName(token);
        case TTok::End:
            Fail(u"operand expected"_s);
        case TTok::Op:
        case TTok::RParen:
        case TTok::Comma:
            break;
        }
        Fail(u"unexpected \"%1\""_s.arg(token.Text));
    }

    // Called with the name already consumed, so m_token is the token after it, and a "(" there
    // makes the name a call.
    int ParseName(const TToken &name)
    {
        const QString upper = name.Text.toUpper();
        if (m_token.Kind != TTok::LParen) {
            if (upper == u"TRUE" || upper == u"FALSE")
                return Constant(TQRExprValue::FromBoolean(upper == u"TRUE"));
            // A name: a field or report variable first, then a function
            // without arguments (DATE, TIME, COUNT).
            const int slot = ResolveName(name.Text);
            if (slot >= 0)
                return NameNode(slot);
            const auto it = Functions().constFind(upper);
            if (it != Functions().cend() && it->MinArgs == 0)
                return FunctionNode(*it, {}, name);
            // Without an environment only the syntax is checked, so an unknown name is accepted as
            // a node with slot -1, which evaluates to Null.
            if (!m_environment)
                return NameNode(-1);
            Fail(u"unknown name \"%1\""_s.arg(name.Text), name.Position);
        }
        Next(); // "("
        std::vector<int> args;
        if (m_token.Kind != TTok::RParen) {
            for (;;) {
                args.push_back(ParseOr());
                if (m_token.Kind == TTok::Comma) {
                    Next();
                    continue;
                }
                break;
            }
        }
        if (m_token.Kind != TTok::RParen)
            Fail(u"\")\" expected"_s);
        Next();
        // With parentheses the function table comes before the environment, the reverse of a bare
        // name: COUNT() is the aggregate even if the environment knows a name COUNT, which plain
        // COUNT would find.
        const auto it = Functions().constFind(upper);
        if (it == Functions().cend()) {
            // PAGENUMBER() and the like: report variables with empty parentheses.
            if (args.empty()) {
                const int slot = ResolveName(name.Text);
                if (slot >= 0 || !m_environment)
                    return NameNode(slot);
            }
            Fail(u"unknown function \"%1\""_s.arg(name.Text), name.Position);
        }
        if (int(args.size()) < it->MinArgs || int(args.size()) > it->MaxArgs)
            Fail(u"%1 takes %2 argument(s), not %3"_s.arg(upper)
                     .arg(it->MinArgs == it->MaxArgs ? QString::number(it->MinArgs)
                                                     : u"%1 to %2"_s.arg(it->MinArgs).arg(it->MaxArgs))
                     .arg(args.size()),
                 name.Position);
        return FunctionNode(*it, std::move(args), name);
    }

    int ResolveName(const QString &name) { return m_environment ? m_environment->ResolveName(name) : -1; }

    int NameNode(int slot)
    {
        TNode node;
        node.Op = TOp::Name;
        node.Slot = slot;
        return Add(std::move(node));
    }

    // Searches the whole subtree, so SUM(1 + MAX(X)) is caught as well as SUM(MAX(X)).
    bool ContainsAggregate(int index) const
    {
        const TNode &node = m_nodes.at(size_t(index));
        if (node.Op == TOp::Aggregate)
            return true;
        for (int arg : node.Args) {
            if (ContainsAggregate(arg))
                return true;
        }
        return false;
    }

    int FunctionNode(const TFuncInfo &info, std::vector<int> args, const TToken &name)
    {
        TNode node;
        node.Func = info.Func;
        // Each aggregate call gets its own record, so two SUM calls in one expression keep
        // separate totals. Slot then indexes m_aggregates, not the environment.
        if (info.Aggregate) {
            if (!args.empty() && ContainsAggregate(args.front()))
                Fail(u"aggregates cannot be nested"_s, name.Position);
            node.Op = TOp::Aggregate;
            TAggregate aggregate;
            aggregate.Func = info.Func;
            aggregate.Arg = args.empty() ? -1 : args.front();
            m_aggregates.push_back(aggregate);
            node.Slot = int(m_aggregates.size()) - 1;
        } else {
            node.Op = TOp::Function;
        }
        node.Args = std::move(args);
        return Add(std::move(node));
    }

    // The text and both vectors belong to the caller and must outlive the parser; the parse
    // results are written straight into those vectors.
    const QString &m_text;
    TQRExprEnvironment *m_environment;
    std::vector<TNode> &m_nodes;
    std::vector<TAggregate> &m_aggregates;
    // Index of the first character after m_token, that is, where Next() resumes.
    qsizetype m_pos = 0;
    TToken m_token;
};

// Returns -1, 0 or 1, choosing the comparison by the kinds of both sides. Two texts compare as
// text with case significant, so '10' sorts before '9'; a text against a number compares as
// numbers, so '10' is greater than 9.
int Compare(const TQRExprValue &a, const TQRExprValue &b)
{
    if (a.Kind() == TQRExprValue::String && b.Kind() == TQRExprValue::String) {
        const int c = a.ToText().compare(b.ToText());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.Kind() == TQRExprValue::DateTime && b.Kind() == TQRExprValue::DateTime) {
        const QDateTime x = a.ToDateTime();
        const QDateTime y = b.ToDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // At least one side is Null here. Null counts as empty text, so a Null name equals ''. Against
    // a number, Null falls through to the numeric comparison and counts as 0.
    if ((a.Kind() == TQRExprValue::String || a.IsNull()) && (b.Kind() == TQRExprValue::String || b.IsNull())) {
        const int c = a.ToText().compare(b.ToText());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const double x = a.ToNumber();
    const double y = b.ToNumber();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace

// ---- The expression

TQRExpression::TQRExpression() = default;
// The destructor and the move operations are defined here because they need the complete TNode and
// TAggregate, which only this source file defines.
TQRExpression::~TQRExpression() = default;
TQRExpression::TQRExpression(TQRExpression &&) noexcept = default;
TQRExpression &TQRExpression::operator=(TQRExpression &&) noexcept = default;

// Replaces the earlier expression and its totals. The environment is kept as a plain pointer for
// later Evaluate calls, so it must stay alive as long as they are made. If the parser throws
// EQRError, m_root stays -1 and m_compiled stays false. Blank text compiles successfully and
// evaluates to Null.
void TQRExpression::Compile(const QString &text, TQRExprEnvironment *environment)
{
    m_text = text;
    m_environment = environment;
    m_nodes.clear();
    m_aggregates.clear();
    m_root = -1;
    m_compiled = false;
    if (!text.trimmed().isEmpty()) {
        TParser parser(text, environment, m_nodes, m_aggregates);
        m_root = parser.Parse();
    }
    m_compiled = true;
}

// Returns an empty string if the text parses. It works without an environment, so unknown names
// pass, while wrong argument counts and unknown functions called with arguments are still
// reported. Blank text is no error.
QString TQRExpression::SyntaxError(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QString();
    std::vector<TNode> nodes;
    std::vector<TAggregate> aggregates;
    try {
        TParser(text, nullptr, nodes, aggregates).Parse();
    } catch (const EQRError &e) {
        return e.Message();
    }
    return QString();
}

TQRExprValue TQRExpression::Evaluate() const
{
    if (m_root < 0)
        return TQRExprValue();
    return Eval(m_root);
}

bool TQRExpression::HasAggregates() const
{
    return !m_aggregates.empty();
}

// Tells whether the result depends on names and constants alone; aggregates, DATE and TIME can
// change it while every name keeps its value. Slots are appended without clearing the vector or
// dropping duplicates, and after a false result the list may be incomplete.
bool TQRExpression::NameSlots(std::vector<int> &slots) const
{
    for (const TNode &node : m_nodes) {
        if (node.Op == TOp::Aggregate
            || (node.Op == TOp::Function && (node.Func == TFunc::Date || node.Func == TFunc::Time)))
            return false;
        if (node.Op == TOp::Name && node.Slot >= 0)
            slots.push_back(node.Slot);
    }
    return true;
}

void TQRExpression::UpdateAggregates()
{
    for (TAggregate &a : m_aggregates) {
        // COUNT counts calls, not values, and must be handled before Eval because its Arg is -1.
        if (a.Func == TFunc::Count) {
            ++a.Count;
            continue;
        }
        const TQRExprValue v = Eval(a.Arg);
        // Null values are left out completely: after 4, Null and 10 the sum is 14 and the count 2,
        // so the average is 7 and not 14 / 3.
        if (v.IsNull())
            continue;
        const double x = v.ToNumber();
        // The first value replaces the initial 0; otherwise MAX over -5 and -3 would give 0
        // instead of -3.
        if (a.Count == 0)
            a.Extreme = x;
        else if (a.Func == TFunc::Max)
            a.Extreme = std::max(a.Extreme, x);
        else if (a.Func == TFunc::Min)
            a.Extreme = std::min(a.Extreme, x);
        a.Sum += x;
        ++a.Count;
    }
}

// Count 0 is what makes the next value seed Extreme afresh, so it must be cleared together with
// the sums.
void TQRExpression::ResetAggregates()
{
    for (TAggregate &a : m_aggregates) {
        a.Sum = 0;
        a.Extreme = 0;
        a.Count = 0;
    }
}

// Computes one node by evaluating its children recursively. The index is not checked, so callers
// must exclude -1 first, as Evaluate does for an empty expression.
TQRExprValue TQRExpression::Eval(int index) const
{
    const TNode &node = m_nodes[size_t(index)];
    // Evaluates an argument only when called, which lets IF compute just the chosen branch and
    // lets AND and OR stop once the left side decides.
    auto arg = [this, &node](size_t i) { return Eval(node.Args[i]); };
    switch (node.Op) {
    case TOp::Constant:
        return node.Value;
    case TOp::Name:
        return node.Slot >= 0 && m_environment ? m_environment->NameValue(node.Slot) : TQRExprValue();
    case TOp::Negate: {
        const TQRExprValue v = arg(0);
        return v.IsNull() ? v : TQRExprValue::FromNumber(-v.ToNumber());
    }
    case TOp::Not:
        return TQRExprValue::FromBoolean(!arg(0).ToBoolean());
    case TOp::Add: {
        TQRExprValue a = arg(0);
        TQRExprValue b = arg(1);
        // One text operand is enough to make + a concatenation. The kinds are read before the
        // moves below, which may empty the operands.
        if (a.Kind() == TQRExprValue::String || b.Kind() == TQRExprValue::String)
            return TQRExprValue::FromString(Joined(std::move(a).ToText(), std::move(b).ToText()));
        // Null plus Null stays Null, but a single Null counts as 0: Null + 5 is 5.
        if (a.IsNull() && b.IsNull())
            return TQRExprValue();
        return TQRExprValue::FromNumber(a.ToNumber() + b.ToNumber());
    }
    case TOp::Subtract:
        return TQRExprValue::FromNumber(arg(0).ToNumber() - arg(1).ToNumber());
    case TOp::Multiply:
        return TQRExprValue::FromNumber(arg(0).ToNumber() * arg(1).ToNumber());
    case TOp::Divide: {
        // The divisor comes first, so that a zero gives Null without evaluating the dividend.
        const double d = arg(1).ToNumber();
        if (d == 0)
            return TQRExprValue();
        return TQRExprValue::FromNumber(arg(0).ToNumber() / d);
    }
    case TOp::Equal:
        return TQRExprValue::FromBoolean(Compare(arg(0), arg(1)) == 0);
    case TOp::NotEqual:
        return TQRExprValue::FromBoolean(Compare(arg(0), arg(1)) != 0);
    case TOp::Less:
        return TQRExprValue::FromBoolean(Compare(arg(0), arg(1)) < 0);
    case TOp::Greater:
        return TQRExprValue::FromBoolean(Compare(arg(0), arg(1)) > 0);
    case TOp::LessEqual:
        return TQRExprValue::FromBoolean(Compare(arg(0), arg(1)) <= 0);
    case TOp::GreaterEqual:
        return TQRExprValue::FromBoolean(Compare(arg(0), arg(1)) >= 0);
    case TOp::And:
        return TQRExprValue::FromBoolean(arg(0).ToBoolean() && arg(1).ToBoolean());
    case TOp::Or:
        return TQRExprValue::FromBoolean(arg(0).ToBoolean() || arg(1).ToBoolean());
    case TOp::Aggregate: {
        const TAggregate &a = m_aggregates[size_t(node.Slot)];
        switch (a.Func) {
        case TFunc::Count:
            return TQRExprValue::FromNumber(double(a.Count));
        case TFunc::Sum:
            return TQRExprValue::FromNumber(a.Sum);
        case TFunc::Max:
        case TFunc::Min:
            // With no values taken in, MAX, MIN and AVERAGE give Null, whereas SUM gives 0.
            return a.Count ? TQRExprValue::FromNumber(a.Extreme) : TQRExprValue();
        case TFunc::Average:
            return a.Count ? TQRExprValue::FromNumber(a.Sum / double(a.Count)) : TQRExprValue();
        default:
            return TQRExprValue();
        }
    }
    case TOp::Function:
        break;
    }
    switch (node.Func) {
    case TFunc::If:
        return arg(0).ToBoolean() ? arg(1) : arg(2);
    case TFunc::Str:
        return TQRExprValue::FromString(arg(0).ToText());
    case TFunc::Upper:
        return TQRExprValue::FromString(arg(0).ToText().toUpper());
    case TFunc::Lower:
        return TQRExprValue::FromString(arg(0).ToText().toLower());
    case TFunc::Copy: {
        const QString s = arg(0).ToText();
        const double start = arg(1).ToNumber();
        const double count = arg(2).ToNumber();
        // Start counts from 1. The negated tests also turn away NaN, and the bound on start keeps
        // its conversion to an integer in range.
        if (!(start >= 1) || !(count > 0) || start > double(s.size()))
            return TQRExprValue::FromString(QString());
        const qsizetype from = qsizetype(start) - 1;
        // The count is limited while still a double, because converting one too large for
        // qsizetype is undefined. COPY('Invoice', 3, 2) gives from 2 and n 2, hence "vo".
        const qsizetype n = count > double(s.size()) ? s.size() : qsizetype(count);
        return TQRExprValue::FromString(s.mid(from, n));
    }
    case TFunc::Int:
        // Truncates towards zero, so INT(-2.7) is -2 rather than -3; FRAC keeps the sign and gives
        // about -0.7, so the two add up to the number again.
        return TQRExprValue::FromNumber(std::trunc(arg(0).ToNumber()));
    case TFunc::Frac: {
        const double x = arg(0).ToNumber();
        return TQRExprValue::FromNumber(x - std::trunc(x));
    }
    case TFunc::FormatNumeric:
        return TQRExprValue::FromString(DisplayFormat::FormatFloat(arg(0).ToText(), arg(1).ToNumber()));
    case TFunc::Date:
        // A DateTime at midnight, so it equals a date value only if that has no time of day. The
        // clock is read anew at each evaluation.
        return TQRExprValue::FromDateTime(QDateTime(QDate::currentDate(), QTime(0, 0)));
    case TFunc::Time:
        // Unlike DATE this is text, so + joins it to other values and comparing it with a text
        // goes character by character.
        return TQRExprValue::FromString(DisplayFormat::FormatDateTime(u"hh:nn:ss"_s, QDateTime::currentDateTime()));
    // Aggregate calls have already returned in the first switch; these cases just complete the
    // list of TFunc values.
    case TFunc::Sum:
    case TFunc::Count:
    case TFunc::Max:
    case TFunc::Min:
    case TFunc::Average:
        break;
    }
    return TQRExprValue();
}
