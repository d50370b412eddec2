/*
 * Rebuilds a client's filter or sort text as SQL made only of fixed keywords and signs, names from
 * the given column list and "?" marks. Parse has the text cut into tokens and runs a recursive
 * descent parser over them, in which each grammar method consumes its tokens and returns its piece
 * of SQL, while Bind collects the values. With columns Name and Qty, the text Name LIKE 'A%' AND
 * qty >= 5 gives NAME LIKE ? AND QTY >= ? with the values A% and 5. ParseOrderBy needs no tokens:
 * it splits at commas and checks the words.
 */
#include "outside/app_server/FilterCondition.h"

#include "outside/host_app/SqlLexer.h"

using namespace Qt::StringLiterals;

namespace FilterCondition {

namespace {

// The position of a column among the table's (without regard to case), or -1.
qsizetype ColumnIndex(const QStringList &columns, const QString &name)
{
    for (qsizetype i = 0; i < columns.size(); ++i) {
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Raised inside the parser; Parse turns it into its error text.
struct TParseError
{
    QString Message;
};

class TConditionParser
{
public:
    TConditionParser(const QList<TSqlToken> &tokens, const QStringList &columns) : m_columns(columns)
    {
        // Only significant tokens are kept, so positions and look-ahead never have to step over
        // blanks. The constructor can throw, so it must run inside Parse's try block.
        for (const TSqlToken &token : tokens) {
            if (token.kind == TSqlToken::Comment)
                throw TParseError{u"comments are not allowed"_s};
            if (token.IsSignificant())
                m_tokens.append(token);
        }
    }

    TSqlCondition Run()
    {
        m_condition.Sql = Condition();
        // Condition stops at the first token it cannot use; without this test the rest would be
        // dropped silently, as Name in "Qty = 1 Name".
        if (m_pos < m_tokens.size())
            Fail(u"unexpected \"%1\""_s.arg(m_tokens[m_pos].text));
        return m_condition;
    }

private:
    // The noreturn mark matters to callers such as Operand, which ends in Fail without returning a
    // value.
    [[noreturn]] void Fail(const QString &message) { throw TParseError{message}; }

    const TSqlToken *Peek(qsizetype ahead = 0) const
    {
        // The pointer stays good after m_pos moves on, because m_tokens does not change once the
        // constructor is done.
        return m_pos + ahead < m_tokens.size() ? &m_tokens[m_pos + ahead] : nullptr;
    }
    bool PeekWord(QStringView word, qsizetype ahead = 0) const
    {
        const TSqlToken *t = Peek(ahead);
        return t && t->IsWord(word);
    }
    bool TakeWord(QStringView word)
    {
        if (!PeekWord(word))
            return false;
        ++m_pos;
        return true;
    }
    bool TakePunct(QChar c)
    {
        const TSqlToken *t = Peek();
        if (!t || !t->IsPunct(c))
            return false;
        ++m_pos;
        return true;
    }
    void ExpectPunct(QChar c)
    {
        if (!TakePunct(c))
            Fail(Peek() ? u"\"%1\" expected before \"%2\""_s.arg(c).arg(Peek()->text)
                        : u"\"%1\" expected at the end"_s.arg(c));
    }

    QString Condition()
    {
        // OR binds loosest because each side is a whole Term, which has already taken its ANDs.
        QString sql = Term();
        while (TakeWord(u"OR"))
            sql += u" OR "_s + Term();
        return sql;
    }

    QString Term()
    {
        QString sql = Factor();
        while (TakeWord(u"AND"))
            sql += u" AND "_s + Factor();
        return sql;
    }

    QString Factor()
    {
        // Each NOT or "(" adds one level, which bounds the recursion a client can cause. The
        // outermost factor counts as 1, so 199 nested parentheses pass and 200 fail.
        if (++m_depth > 200)
            Fail(u"the condition is nested too deeply"_s);
        QString sql;
        if (TakeWord(u"NOT")) {
            // NOT covers just the next factor: in NOT Qty = 1 AND Name = 'x' the second comparison
            // is not negated.
            sql = u"NOT "_s + Factor();
        } else if (TakePunct(u'(')) {
            sql = u'(' + Condition() + u')';
            ExpectPunct(u')');
        } else {
            sql = Predicate();
        }
        --m_depth;
        return sql;
    }

    QString Predicate()
    {
        const QString left = Operand();
        if (TakeWord(u"IS")) {
            const bool negated = TakeWord(u"NOT");
            if (!TakeWord(u"NULL"))
                Fail(u"NULL expected after IS"_s);
            return left + (negated ? u" IS NOT NULL"_s : u" IS NULL"_s);
        }
        const bool negated = TakeWord(u"NOT");
        const QString no = negated ? u" NOT"_s : QString();
        if (TakeWord(u"LIKE"))
            return left + no + u" LIKE "_s + Operand();
        if (TakeWord(u"BETWEEN")) {
            // The AND between the limits is consumed here, before Term can take it for a
            // conjunction: Qty BETWEEN 1 AND 5 AND Name = 'x' is two predicates.
            const QString low = Operand();
            if (!TakeWord(u"AND"))
                Fail(u"AND expected in BETWEEN"_s);
            return left + no + u" BETWEEN "_s + low + u" AND "_s + Operand();
        }
        if (TakeWord(u"IN")) {
            ExpectPunct(u'(');
            // The first item is read unconditionally, so an empty list "IN ()" is refused.
            QStringList items{Operand()};
            while (TakePunct(u','))
                items.append(Operand());
            ExpectPunct(u')');
            return left + no + u" IN ("_s + items.join(u", "_s) + u')';
        }
        if (negated)
            Fail(u"LIKE, IN or BETWEEN expected after NOT"_s);
        const TSqlToken *op = Peek();
        static const QStringList comparisons = {u"="_s, u"<>"_s, u"!="_s, u"<"_s, u"<="_s, u">"_s, u">="_s};
        if (!op || op->kind != TSqlToken::Operator || !comparisons.contains(op->text))
            Fail(op ? u"a comparison expected before \"%1\""_s.arg(op->text) : u"a comparison expected at the end"_s);
        ++m_pos;
        const QString compare = op->text == u"!=" ? u"<>"_s : op->text;
        return left + u' ' + compare + u' ' + Operand();
    }

    QString Operand()
    {
        const TSqlToken *t = Peek();
        if (!t)
            Fail(u"a column or value expected at the end"_s);
        bool negative = false;
        // A minus is taken only directly before a number. In "-Qty" the sign itself stays the
        // current token and is refused below.
        if (t->kind == TSqlToken::Operator && t->text == u"-") {
            const TSqlToken *next = Peek(1);
            if (next && next->kind == TSqlToken::Number) {
                negative = true;
                ++m_pos;
                t = next;
            }
        }
        // Step past the operand first, so that the checks for "(" and "." below look at the token
        // after the name.
        ++m_pos;
        switch (t->kind) {
        case TSqlToken::String:
            return Bind(t->StringValue());
        case TSqlToken::Number:
            return Bind(NumberValue(t->text, negative));
        case TSqlToken::Word:
        case TSqlToken::QuotedName:
            if (t->kind == TSqlToken::QuotedName && !t->text.startsWith(u'['))
                break; // "..." is a string in some dialects: not taken
            if (const qsizetype i = ColumnIndex(m_columns, t->Name()); i >= 0) {
                // A column name followed by "(" or "." would be a function call or a qualified
                // name; both are refused even when the name matches a column.
                if (PeekPunctIs(u'(') || PeekPunctIs(u'.'))
                    break;
                return m_columns[i].toUpper();
            }
            Fail(u"\"%1\" is not a column of the table"_s.arg(t->text));
        default:
            break;
        }
        Fail(u"\"%1\" is not a column or value"_s.arg(t->text));
    }

    bool PeekPunctIs(QChar c) const
    {
        const TSqlToken *t = Peek();
        return t && t->IsPunct(c);
    }

    QVariant NumberValue(const QString &text, bool negative)
    {
        bool ok = false;
        // Whole numbers are bound as integers; decimals and values too large for 64 bits fall
        // through to double. So 5 stays an integer, while 1.5 and 9223372036854775808 become
        // doubles.
        const qlonglong whole = text.toLongLong(&ok);
        if (ok)
            return negative ? -whole : whole;
        const double real = text.toDouble(&ok);
        if (!ok)
            Fail(u"\"%1\" is not a number"_s.arg(text));
        return negative ? -real : real;
    }

    QString Bind(const QVariant &value)
    {
        // Binding is by position, so operands must be parsed in the order in which their "?" marks
        // appear in the SQL.
        m_condition.Binds.append(value);
        return u"?"_s;
    }

    QList<TSqlToken> m_tokens;
    // Held by reference: the caller's list must outlive the parser.
    const QStringList &m_columns;
    qsizetype m_pos = 0;
    int m_depth = 0;
    TSqlCondition m_condition;
};

} // namespace

std::optional<TSqlCondition> Parse(const QString &text, const QStringList &columns, QString *error)
{
    if (text.trimmed().isEmpty())
        return TSqlCondition{};
    bool complete = false;
    const QList<TSqlToken> tokens = SqlLexer::Tokenize(text, &complete);
    try {
        if (!complete)
            throw TParseError{u"an open quote, bracket or comment"_s};
        return TConditionParser(tokens, columns).Run();
    } catch (const TParseError &e) {
        // Both texts go in with one arg call, so a "%2" inside the client's filter is not taken
        // for a place marker.
        if (error)
            *error = u"The filter \"%1\" is refused: %2."_s.arg(text.simplified(), e.Message);
        return std::nullopt;
    }
}

std::optional<QString> ParseOrderBy(const QString &text, const QStringList &columns, QString *error)
{
    if (text.trimmed().isEmpty())
        return QString();
    QStringList items;
    // Empty parts are kept, so a doubled or trailing comma yields a part without words and is
    // refused.
    const QStringList parts = text.split(u',');
    for (const QString &part : parts) {
        const QStringList words = part.simplified().split(u' ', Qt::SkipEmptyParts);
        // The whole first word must equal a column name; unlike in Parse, brackets are not
        // stripped.
        const qsizetype index = words.isEmpty() ? -1 : ColumnIndex(columns, words[0]);
        const QString column = index < 0 ? QString() : columns[index].toUpper();
        const bool directionOk = words.size() == 1
                                 || (words.size() == 2
                                     && (words[1].compare(u"ASC"_s, Qt::CaseInsensitive) == 0
                                         || words[1].compare(u"DESC"_s, Qt::CaseInsensitive) == 0));
        if (column.isEmpty() || !directionOk) {
            if (error)
                *error = u"The sort order \"%1\" is refused: only columns of the table, each with ASC or DESC,"
                         " separated by commas."_s.arg(text.simplified());
            return std::nullopt;
        }
        // The name comes from the column list and the direction is one of two words: "name, qty
        // desc" becomes "NAME, QTY DESC".
        items.append(words.size() == 2 ? column + u' ' + words[1].toUpper() : column);
    }
    return items.join(u", "_s);
}

} // namespace FilterCondition
