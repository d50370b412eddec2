/*
 * Rewrites SQL Server statements for another database such as SQLite or PostgreSQL, and splits a
 * text into its statements. A statement is cut into tokens, and the significant ones are built
 * into a tree in which each parenthesised group is a node with its own level. The passes decide
 * from the tokens as they were written, but put their changes into output texts kept beside them,
 * one set per token, so whatever no pass touches comes out as it went in, comments and blanks
 * included. Inner levels are rewritten before outer ones, and the passes within a level have a
 * fixed order because later ones read what earlier ones wrote. A statement that cannot be
 * translated comes back unchanged with an error.
 */
#include "outside/host_app/SqlTranslator.h"

#include "outside/host_app/SqlLexer.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace SqlTranslator {

namespace {

/// A significant token, or a parenthesised group with its content.
struct TNode
{
    int Token = -1; ///< the token, or the "(" of a group
    int Close = -1; ///< the ")" of a group; -1 for a plain token
    QList<TNode> Children;

    bool IsGroup() const { return Close >= 0; }
    int LastToken() const { return IsGroup() ? Close : Token; }
};

using TLevel = QList<TNode>;

// The top level has depth 0, so 256 nested parentheses are accepted and the 257th is refused.
// Parsing and the later passes recurse once per level, so this also bounds their use of the stack.
constexpr int kMaxDepth = 256;

/// An additive chain: operands (node ranges of one level) joined by binary + or -.
struct TChain
{
    // These are positions in the level's node list, not token indexes: in "a + -b" the operands
    // are [0, 1) and [2, 4), and the operator is 1.
    QList<std::pair<int, int>> Operands; ///< [begin, end) in the level
    QList<int> Operators;                ///< level indices of the binary operators
};

// Words that cannot stand for a value and so end an operand. LEFT and RIGHT are here as join words
// although they are also functions; IsCall tells the two uses apart. NULL is not listed, so it
// passes as a name.
bool IsKeyword(const QString &word)
{
    static const QSet<QString> keywords = {
        u"SELECT"_s, u"FROM"_s,   u"WHERE"_s,    u"AND"_s,       u"OR"_s,     u"NOT"_s,    u"AS"_s,
        u"ON"_s,     u"WHEN"_s,   u"THEN"_s,     u"ELSE"_s,      u"END"_s,    u"CASE"_s,   u"BETWEEN"_s,
        u"LIKE"_s,   u"IN"_s,     u"IS"_s,       u"UNION"_s,     u"ALL"_s,    u"ORDER"_s,  u"BY"_s,
        u"GROUP"_s,  u"HAVING"_s, u"JOIN"_s,     u"LEFT"_s,      u"RIGHT"_s,  u"INNER"_s,  u"OUTER"_s,
        u"CROSS"_s,  u"FULL"_s,   u"DISTINCT"_s, u"TOP"_s,       u"ASC"_s,    u"DESC"_s,   u"INTO"_s,
        u"VALUES"_s, u"SET"_s,    u"INSERT"_s,   u"UPDATE"_s,    u"DELETE"_s, u"EXISTS"_s, u"ESCAPE"_s,
        u"LIMIT"_s,  u"OFFSET"_s, u"EXCEPT"_s,   u"INTERSECT"_s, u"WITH"_s,   u"EXEC"_s,   u"EXECUTE"_s,
    };
    return keywords.contains(word.toUpper());
}

// Functions whose result is text whatever their arguments are. A keyword that is also in this set
// counts as a function when a parenthesis follows it.
bool IsTextFunction(const QString &name)
{
    static const QSet<QString> functions = {
        u"SUBSTRING"_s, u"SUBSTR"_s,  u"LEFT"_s, u"RIGHT"_s, u"LTRIM"_s, u"RTRIM"_s, u"TRIM"_s,      u"UPPER"_s,
        u"LOWER"_s,     u"REPLACE"_s, u"CHAR"_s, u"NCHAR"_s, u"STR"_s,   u"SPACE"_s, u"REPLICATE"_s, u"CONCAT"_s,
    };
    return functions.contains(name.toUpper());
}

// Takes the bare type word. The length in "varchar(20)" is a group node of its own, so callers
// compare just the word before it.
bool IsTextType(const QString &name)
{
    static const QSet<QString> types = {
        u"CHAR"_s, u"VARCHAR"_s, u"NCHAR"_s, u"NVARCHAR"_s, u"TEXT"_s, u"NTEXT"_s,
    };
    return types.contains(name.toUpper());
}

// Serves one statement: the constructor fills the output texts and Run changes them in place. The
// dialect is held by reference and must outlive the object.
class TTranslator
{
public:
    TTranslator(const QString &sql, const TSqlDialect &dialect) : m_dialect(dialect)
    {
        m_tokens = SqlLexer::Tokenize(sql, &m_ok);
        m_out.reserve(m_tokens.size());
        // Output starts as a copy of the input. Passes replace an entry here or add text around it
        // in the prefix and suffix lists, which must keep the same length as the token list.
        for (const TSqlToken &t : std::as_const(m_tokens))
            m_out.append(t.text);
        m_prefix.resize(m_tokens.size());
        m_suffix.resize(m_tokens.size());
    }

    /// Why Run failed.
    QString Error() const
    {
        // The passes set m_error for a construct they cannot translate, and Parse sets it for
        // excessive nesting. When it is empty, the lexer or the parenthesis matching failed.
        return m_error.isEmpty() ? u"the statement is not complete (an open quote, comment or parenthesis)"_s : m_error;
    }

    // On failure the result is left untouched and Error tells why.
    bool Run(QString &result)
    {
        if (!m_ok)
            return false;
        int pos = 0;
        TLevel top;
        // Parse stops at a ")" without consuming it and reports success, so a stray one at the top
        // level shows as a position before the end: "a) b" stops at token 1.
        if (!Parse(pos, top) || pos != m_tokens.size())
            return false;
        Process(top);
        // The passes return nothing and go on after an error, so it is checked once when all of
        // them are done.
        if (!m_error.isEmpty())
            return false;
        result.clear();
        for (qsizetype i = 0; i < m_tokens.size(); ++i)
            result += m_prefix[i] + m_out[i] + m_suffix[i];
        return true;
    }

private:
    // Builds the nodes of one level up to its ")" (not consumed) or the end.
    // Levels nest only so deep: the passes over them recurse.
    bool Parse(int &pos, TLevel &level, int depth = 0)
    {
        if (depth > kMaxDepth) {
            m_error = u"the statement nests parentheses deeper than %1 levels"_s.arg(kMaxDepth);
            return false;
        }
        while (pos < m_tokens.size()) {
            const TSqlToken &t = m_tokens[pos];
            // Blanks and comments get no node, so passes can look at neighbouring nodes directly.
            // Their text still reaches the output through m_out.
            if (!t.IsSignificant()) {
                ++pos;
                continue;
            }
            if (t.IsPunct(u')'))
                return true;
            TNode node;
            node.Token = pos++;
            if (t.IsPunct(u'(')) {
                // The nested call also succeeds at the end of the text, so the position must be
                // checked before a ")" is taken.
                if (!Parse(pos, node.Children, depth + 1) || pos >= m_tokens.size())
                    return false; // "(" without ")"
                node.Close = pos++;
            }
            level.append(std::move(node));
        }
        return true;
    }

    // For a group this is its "(" token, so a test for a comma, a dot or a word simply fails on a
    // group.
    const TSqlToken &Tok(const TNode &node) const { return m_tokens[node.Token]; }

    bool IsWordNode(const TNode &node, QStringView word) const { return !node.IsGroup() && Tok(node).IsWord(word); }

    // True when the node is a name that stands for a value (no keyword).
    bool IsNameNode(const TNode &node) const
    {
        if (node.IsGroup())
            return false;
        const TSqlToken &t = Tok(node);
        return t.kind == TSqlToken::QuotedName || (t.kind == TSqlToken::Word && !IsKeyword(t.text));
    }

    // A word directly followed by a group, with blanks between them ignored. "IN (1, 2)" is no
    // call because IN is a keyword, while "LEFT(Name, 2)" is one because LEFT is also a text
    // function.
    bool IsCall(const TLevel &level, int i) const
    {
        return i + 1 < level.size() && level[i + 1].IsGroup() && !level[i].IsGroup()
               && Tok(level[i]).kind == TSqlToken::Word
               && (!IsKeyword(Tok(level[i]).text) || IsTextFunction(Tok(level[i]).text));
    }

    // Removes the tokens from..to, blanks between them included.
    void ClearRange(int from, int to)
    {
        // Both ends are included, and a range whose end lies before its start does nothing;
        // callers rely on that when no blanks stand between two nodes.
        for (int i = from; i <= to; ++i) {
            m_out[i].clear();
            m_prefix[i].clear();
            m_suffix[i].clear();
        }
    }
    void Clear(const TNode &node) { ClearRange(node.Token, node.LastToken()); }

    // Reads the text as rewritten so far, not as written, so a part that is moved elsewhere keeps
    // the changes made inside it.
    QString OutText(int from, int to) const
    {
        QString text;
        for (int i = from; i <= to; ++i)
            text += m_prefix[i] + m_out[i] + m_suffix[i];
        return text.trimmed();
    }

    void Process(TLevel &level)
    {
        // Children come first so that text added by an outer pass lands outside theirs. In
        // CONVERT(varchar(10), 'x' + a * b) the inner level first gives 'x' || (a * b); then " AS
        // varchar(10)" is put after that closing parenthesis.
        for (TNode &node : level) {
            if (node.IsGroup())
                Process(node.Children);
        }
        // Must run before the alias pass, which takes the alias from the output text and so needs
        // bracketed names already converted.
        RewriteTokens(level);
        RewriteSelectAliases(level);
        RewriteConcatenation(level);
    }

    // Whether two texts written side by side would read as one token: two
    // words, or two literals (or quoted names) whose quotes double.
    static bool Fuse(QStringView left, QStringView right)
    {
        // An emptied token has no character to run into.
        if (left.isEmpty() || right.isEmpty())
            return false;
        const auto wordChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'@' || c == u'#'; };
        const QChar l = left.back();
        const QChar r = right.front();
        return (wordChar(l) && wordChar(r)) || (l == r && (l == u'\'' || l == u'"'));
    }

    // Rewrites a token; a space keeps it apart from a neighbour it would
    // otherwise run into ("[a]b" is two names, 'a'N'b' two literals).
    void Replace(int token, const QString &text)
    {
        // Neighbours are tokens, so a blank token already separates. The left one may have been
        // rewritten by now, the right one not yet: for "[a][b]", a gets no space before "[b]",
        // then b finds "a" on its left and becomes " b".
        const bool before = token > 0 && Fuse(m_out[token - 1], text);
        const bool after = token + 1 < m_out.size() && Fuse(text, m_out[token + 1]);
        m_out[token] = (before ? u" "_s : QString()) + text + (after ? u" "_s : QString());
    }

    void RewriteTokens(TLevel &level)
    {
        for (int i = 0; i < level.size(); ++i) {
            const TNode &node = level[i];
            if (node.IsGroup())
                continue;
            const TSqlToken &t = Tok(node);
            if (t.kind == TSqlToken::QuotedName && t.text.startsWith(u'[')) {
                const QString name = t.Name();
                // [Price] becomes Price, while [Unit Price] needs quotes and becomes "Unit Price".
                // A quote inside is doubled, so [a"b] gives "a""b". Names already in double quotes
                // do not come here.
                if (SqlLexer::IsIdentifier(name))
                    Replace(node.Token, name);
                else
                    Replace(node.Token, u'"' + QString(name).replace(u"\""_s, u"\"\""_s) + u'"');
            } else if (t.kind == TSqlToken::String && !t.text.startsWith(u'\'')) {
                Replace(node.Token, t.text.mid(1)); // N'...': the literal itself is kept
            } else if (t.kind == TSqlToken::Word) {
                RewriteWord(level, i);
            }
        }
    }

    void RewriteWord(TLevel &level, int i)
    {
        const TNode &node = level[i];
        const QString word = Tok(node).text.toUpper();
        // Any word before a group counts here, keywords too, unlike in IsCall: WITH has to be
        // recognised. Without a group, a column named LEN keeps its name.
        const bool call = i + 1 < level.size() && level[i + 1].IsGroup();
        if (word == u"SYSOBJECTS"_s) {
            RewriteSysobjects(level, i);
        } else if (call && word == u"ISNULL"_s) {
            m_out[node.Token] = u"COALESCE"_s;
        } else if (call && word == u"LEN"_s) {
            m_out[node.Token] = u"LENGTH"_s;
        } else if (call && word == u"GETDATE"_s && level[i + 1].Children.isEmpty()) {
            // CURRENT_TIMESTAMP is written without parentheses, so the empty pair is removed as
            // well.
            m_out[node.Token] = u"CURRENT_TIMESTAMP"_s;
            Clear(level[i + 1]);
        } else if (call && word == u"CONVERT"_s) {
            RewriteConvert(node, level[i + 1]);
        } else if (call && word == u"WITH"_s && i > 0) {
            // A WITH at the start of a level opens a common table expression and is kept, hence
            // the test for i > 0. The hint is dropped when it stands alone in the parentheses; a
            // list such as (NOLOCK, ROWLOCK) stays as written.
            const TLevel &hint = level[i + 1].Children;
            if (hint.size() == 1 && (IsWordNode(hint[0], u"NOLOCK") || IsWordNode(hint[0], u"READUNCOMMITTED")))
                ClearRange(node.Token, level[i + 1].Close);
        }
    }

    void RewriteSysobjects(const TLevel &level, int i)
    {
        // dbo.sysobjects and [dbo].[sysobjects] name the same catalogue.
        if (i >= 2 && Tok(level[i - 1]).IsPunct(u'.') && IsNameNode(level[i - 2])
            && Tok(level[i - 2]).Name().compare(u"dbo"_s, Qt::CaseInsensitive) == 0) {
            Clear(level[i - 1]);
            Clear(level[i - 2]);
        }
        // The catalogue query must supply the columns name and xtype; xtype is offered under the
        // name type as well, so statements may use either.
        QString replacement =
            u"(SELECT name, xtype, xtype AS type FROM ("_s + m_dialect.CatalogueQuery + u") mox_catalogue)"_s;
        // A derived table needs a name on PostgreSQL before version 16, so one is added unless the
        // statement brings its own. In "sysobjects o" the o is kept; in "sysobjects WHERE" the
        // next word is a keyword, so " sysobjects" is appended.
        const bool hasAlias = i + 1 < level.size() && (IsWordNode(level[i + 1], u"AS") || IsNameNode(level[i + 1]));
        if (!hasAlias)
            replacement += u" sysobjects"_s;
        m_out[level[i].Token] = replacement;
    }

    void RewriteConvert(const TNode &convert, const TNode &args)
    {
        // Only commas of this level count. CONVERT(decimal(10, 2), x) has one, because the other
        // lies inside the type's own group.
        QList<int> commas;
        for (int k = 0; k < args.Children.size(); ++k) {
            if (!args.Children[k].IsGroup() && Tok(args.Children[k]).IsPunct(u','))
                commas.append(k);
        }
        // CONVERT(type, expr); another shape is left for the database to refuse.
        const int exprEnd = commas.size() > 1 ? commas[1] : int(args.Children.size());
        // Returns without a change when there is no comma, more than two, or nothing where the
        // type or the value should be.
        if (commas.isEmpty() || commas.first() == 0 || commas.size() > 2 || exprEnd == commas.first() + 1)
            return;
        if (commas.size() == 2) {
            // The style decides the text (112 is yyyymmdd); CAST has none.
            m_error = u"CONVERT with a style (%1) cannot be translated for this database: use CONVERT(type, value)"
                      " or CAST(value AS type)"_s.arg(OutText(args.Children[commas[1]].Token + 1, args.Close - 1));
            return;
        }
        const TNode &typeFirst = args.Children.first();
        const TNode &typeLast = args.Children[commas.first() - 1];
        const TNode &exprFirst = args.Children[commas.first() + 1];
        const TNode &exprLast = args.Children[exprEnd - 1];
        // The type must be read before its tokens are cleared. For CONVERT(varchar(10), Price)
        // this is "varchar(10)"; everything between "(" and Price is then emptied, the type
        // follows Price as a suffix, and the result is CAST(Price AS varchar(10)).
        const QString type = OutText(typeFirst.Token, typeLast.LastToken());
        ClearRange(args.Token + 1, exprFirst.Token - 1);
        ClearRange(exprLast.LastToken() + 1, args.Close - 1);
        m_suffix[exprLast.LastToken()] += u" AS "_s + type;
        m_out[convert.Token] = u"CAST"_s;
    }

    // Turns "Total = Price * 2" in a select list into "Price * 2 AS Total". Select lists inside
    // parentheses were handled when their own level was processed.
    void RewriteSelectAliases(const TLevel &level)
    {
        for (int i = 0; i < level.size(); ++i) {
            if (!IsWordNode(level[i], u"SELECT"))
                continue;
            int k = i + 1;
            if (k < level.size() && (IsWordNode(level[k], u"DISTINCT") || IsWordNode(level[k], u"ALL")))
                ++k;
            // Skips TOP and the count after it, which is one node whether written 10 or (10). If
            // nothing follows TOP, k passes the end and the loop below does not run.
            if (k < level.size() && IsWordNode(level[k], u"TOP"))
                k += 2;
            int itemStart = k;
            // Runs one step past the last node so that an item ending with the level is closed
            // too. The end test comes first and keeps level[k] from being read there.
            for (; k <= level.size(); ++k) {
                const bool end = k == level.size() || EndsSelectList(level[k]);
                if (end || Tok(level[k]).IsPunct(u',')) {
                    RewriteAliasItem(level, itemStart, k);
                    itemStart = k + 1;
                }
                if (end)
                    break;
            }
            // The outer loop continues at the node that ended the list, so the SELECT after a
            // UNION is found as well.
            i = k - 1;
        }
    }

    bool EndsSelectList(const TNode &node) const
    {
        if (node.IsGroup())
            return false;
        const TSqlToken &t = Tok(node);
        if (t.IsPunct(u';'))
            return true;
        static const QStringView ends[] = {u"FROM",  u"INTO",  u"UNION",  u"EXCEPT", u"INTERSECT",
                                           u"ORDER", u"GROUP", u"HAVING", u"WHERE"};
        for (QStringView e : ends) {
            if (t.IsWord(e))
                return true;
        }
        return false;
    }

    // An alias needs a name, "=" and at least one node of value. The "=" must be the second node,
    // so the comparison in "CASE WHEN a = 1" is not mistaken for one.
    void RewriteAliasItem(const TLevel &level, int begin, int end)
    {
        if (end - begin < 3 || level[begin + 1].IsGroup())
            return;
        const TNode &name = level[begin];
        const TSqlToken &eq = Tok(level[begin + 1]);
        if (eq.kind != TSqlToken::Operator || eq.text != u"="_s)
            return;
        QString alias;
        if (IsNameNode(name)) {
            alias = m_out[name.Token];
        } else if (!name.IsGroup() && Tok(name).kind == TSqlToken::String) {
            // A literal stays a literal, whatever it holds: SQLite takes one
            // as a column's name, PostgreSQL has no such form.
            if (m_dialect.Backend != TSqlBackend::SQLite) {
                m_error = u"a column cannot be named by a text in quotes (%1 = ...) on this database: "
                          "name it without quotes or with [ ]"_s.arg(Tok(name).text);
                return;
            }
            alias = m_out[name.Token];
        } else {
            // Anything else before the "=", such as the variable in "@n = Price", is an assignment
            // or unknown and stays as written.
            return;
        }
        // Empties the name, the "=" and the blanks up to the value; the alias then follows the
        // item's last token, ahead of any blank or comment before the comma.
        ClearRange(name.Token, level[begin + 2].Token - 1);
        m_suffix[level[end - 1].LastToken()] += u" AS "_s + alias;
    }

    // Additive chains of a level, split at keywords, commas, comparisons and
    // aliases.
    QList<TChain> Chains(const TLevel &level) const
    {
        QList<TChain> chains;
        TChain chain;
        int operandStart = -1; // first node of the operand being read
        auto finishOperand = [&](int end) {
            if (operandStart >= 0)
                chain.Operands.append({operandStart, end});
            operandStart = -1;
        };
        // A chain of one operand without operators is kept too, because LevelIsText has to see
        // single values such as the arguments of ISNULL(Name, '').
        auto finishChain = [&](int end) {
            finishOperand(end);
            if (!chain.Operands.isEmpty())
                chains.append(chain);
            chain = TChain();
        };
        for (int i = 0; i < level.size(); ++i) {
            const TNode &node = level[i];
            const TSqlToken &t = Tok(node);
            const bool inOperand = operandStart >= 0;
            if (!node.IsGroup() && t.kind == TSqlToken::Operator) {
                // A sign is binary when an operand is open before it. In "a + -b * c" the first
                // sign closes a, the second opens a new operand, and "*" stays inside it, giving
                // the operands a and -b * c.
                if ((t.text == u"+"_s || t.text == u"-"_s || t.text == u"||"_s) && inOperand) {
                    finishOperand(i);
                    chain.Operators.append(i);
                } else if (t.text == u"*"_s || t.text == u"/"_s || t.text == u"%"_s || t.text == u"+"_s
                           || t.text == u"-"_s) {
                    if (!inOperand)
                        operandStart = i; // unary sign, or a stray operator
                } else {
                    finishChain(i); // comparison and the like
                }
                continue;
            }
            if (!node.IsGroup() && (t.kind == TSqlToken::Punct && !t.IsPunct(u'.'))) {
                finishChain(i);
                continue;
            }
            // LEFT( and RIGHT( are calls and stay in the chain; as join words they end it.
            if (!node.IsGroup() && t.kind == TSqlToken::Word && IsKeyword(t.text) && !IsCall(level, i)) {
                finishChain(i);
                continue;
            }
            if (inOperand && !ContinuesOperand(level, i)) {
                finishChain(i); // an alias after an expression
                operandStart = i;
                continue;
            }
            if (!inOperand)
                operandStart = i;
        }
        finishChain(level.size());
        return chains;
    }

    // True when node i belongs to the operand that node i-1 is part of.
    bool ContinuesOperand(const TLevel &level, int i) const
    {
        // Needs i > 0, which holds because an operand is already open when this is asked.
        const TNode &prev = level[i - 1];
        const TNode &node = level[i];
        if (!prev.IsGroup() && Tok(prev).kind == TSqlToken::Operator)
            return true; // after * / % or a unary sign
        if (!prev.IsGroup() && Tok(prev).IsPunct(u'.'))
            return true;
        if (!node.IsGroup() && Tok(node).IsPunct(u'.'))
            return true;
        // A group continues the operand when it holds the arguments of a call; two values side by
        // side do not belong together.
        return node.IsGroup() && IsCall(level, i - 1);
    }

    // Judges by form and by column names, with no knowledge of real types. What is not recognised
    // counts as not text. TextColumns must hold its names in upper case, without a table name.
    bool OperandIsText(const TLevel &level, int begin, int end) const
    {
        const int count = end - begin;
        const TNode &first = level[begin];
        if (count == 1) {
            if (first.IsGroup())
                return LevelIsText(first.Children);
            const TSqlToken &t = Tok(first);
            if (t.kind == TSqlToken::String)
                return true;
            return IsNameNode(first) && m_dialect.TextColumns.contains(t.Name().toUpper());
        }
        if (count == 2 && IsCall(level, begin)) {
            const QString name = Tok(first).text.toUpper();
            const TLevel &args = level[begin + 1].Children;
            if (IsTextFunction(name))
                return true;
            // One text argument is enough: ISNULL(Name, '') is text, ISNULL(Qty, 0) is not.
            if (name == u"ISNULL"_s || name == u"COALESCE"_s)
                return LevelIsText(args);
            // CONVERT may already read CAST in the output, but the nodes still describe the
            // statement as written, with the type as first argument.
            if (name == u"CONVERT"_s)
                return !args.isEmpty() && !args[0].IsGroup() && IsTextType(Tok(args[0]).text);
            if (name == u"CAST"_s) {
                for (int k = 0; k + 1 < args.size(); ++k) {
                    if (IsWordNode(args[k], u"AS"))
                        return !args[k + 1].IsGroup() && IsTextType(Tok(args[k + 1]).text);
                }
            }
            return false;
        }
        // a qualified column name: table.column
        bool qualified = count % 2 == 1;
        for (int k = begin; qualified && k < end; ++k)
            qualified = (k - begin) % 2 == 0 ? IsNameNode(level[k]) : Tok(level[k]).IsPunct(u'.');
        if (qualified)
            return m_dialect.TextColumns.contains(Tok(level[end - 1]).Name().toUpper());
        return false;
    }

    // Tells whether an operand holds together without parentheses: a single node, a call, or a
    // dotted name. "a * 2" and "-b" do not qualify.
    bool IsSimpleOperand(const TLevel &level, int begin, int end) const
    {
        const int count = end - begin;
        if (count == 1)
            return true;
        if (count == 2 && IsCall(level, begin))
            return true;
        for (int k = begin; k < end; ++k) {
            const bool ok = (k - begin) % 2 == 0 ? IsNameNode(level[k]) : Tok(level[k]).IsPunct(u'.');
            if (!ok)
                return false;
        }
        return count % 2 == 1;
    }

    // One text operand anywhere in the level makes it text; an empty level is not. Calls itself
    // through OperandIsText, one level deeper each time.
    bool LevelIsText(const TLevel &level) const
    {
        const QList<TChain> chains = Chains(level);
        for (const TChain &chain : chains) {
            for (const auto &[begin, end] : chain.Operands) {
                if (OperandIsText(level, begin, end))
                    return true;
            }
        }
        return false;
    }

    // SQL Server uses "+" both to add and to join text, where the other databases join with "||".
    // If one operand of a chain is text, each "+" in it is changed: 'A' + Code + No becomes 'A' ||
    // Code || No. Chains without a text operand keep their "+".
    void RewriteConcatenation(const TLevel &level)
    {
        const QList<TChain> chains = Chains(level);
        for (const TChain &chain : chains) {
            bool hasPlus = false;
            for (int op : chain.Operators)
                hasPlus = hasPlus || Tok(level[op]).text == u"+"_s;
            if (!hasPlus)
                continue;
            bool text = false;
            for (const auto &[begin, end] : chain.Operands)
                text = text || OperandIsText(level, begin, end);
            if (!text)
                continue;
            for (int op : chain.Operators) {
                if (Tok(level[op]).text == u"+"_s)
                    m_out[level[op].Token] = u"||"_s;
            }
            // "||" does not rank like "+" among the operators. SQLite binds it tighter than "*",
            // so 'x' || a * 2 would join first and multiply afterwards; as 'x' || (a * 2) it keeps
            // the order "+" had.
            for (const auto &[begin, end] : chain.Operands) {
                if (!IsSimpleOperand(level, begin, end)) {
                    m_prefix[level[begin].Token].prepend(u'(');
                    m_suffix[level[end - 1].LastToken()] += u')';
                }
            }
        }
    }

    const TSqlDialect &m_dialect;
    QList<TSqlToken> m_tokens;
    QStringList m_out;
    QStringList m_prefix;
    QStringList m_suffix;
    bool m_ok = true;
    QString m_error; ///< why a complete statement cannot be translated
};

} // namespace

// On failure the statement is returned as given, so the caller needs ok or error to tell this from
// a statement that required no change. Either pointer may be null; error is emptied on success.
QString Translate(const QString &sql, const TSqlDialect &dialect, bool *ok, QString *error)
{
    TTranslator translator(sql, dialect);
    QString result;
    const bool translated = translator.Run(result);
    if (ok)
        *ok = translated;
    if (error)
        *error = translated ? QString() : translator.Error();
    return translated ? result : sql;
}

// Works on tokens, so a ";" inside a string, quoted name or comment does not split. The pieces
// come without their ";" but otherwise as written. Unterminated text is not reported; it ends up
// in the last piece.
QStringList SplitStatements(const QString &sql)
{
    QStringList statements;
    const QList<TSqlToken> tokens = SqlLexer::Tokenize(sql);
    QString current;
    int depth = 0;
    auto flush = [&] {
        // Blank pieces are dropped: "a; ;b" gives "a" and "b". A piece holding just a comment is
        // not blank and is kept.
        if (!current.trimmed().isEmpty())
            statements.append(current);
        current.clear();
    };
    // A ";" within parentheses stays in its statement. The depth does not go below zero, so a
    // stray ")" cannot keep later statements from being split.
    for (const TSqlToken &t : tokens) {
        if (t.IsPunct(u'('))
            ++depth;
        else if (t.IsPunct(u')'))
            depth = qMax(0, depth - 1);
        if (depth == 0 && t.IsPunct(u';')) {
            flush();
            continue;
        }
        current += t.text;
    }
    flush();
    return statements;
}

} // namespace SqlTranslator
