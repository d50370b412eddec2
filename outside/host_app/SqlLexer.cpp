/*
 * Cuts SQL text into tokens and converts names and string literals between their quoted and plain
 * forms. Tokenize goes through the text once, chooses the kind from the current character and the
 * one after it, and copies the exact slice. The order of its tests matters, because comments,
 * N'...' strings and numbers like .5 begin with characters that later branches would claim. Quotes
 * stay in the token text and are removed only when Name or StringValue is asked, and QuoteString
 * does the reverse of StringValue.
 */
#include "outside/host_app/SqlLexer.h"

using namespace Qt::StringLiterals;

bool TSqlToken::Is(Kind k, QStringView t) const
{
    return kind == k && text.compare(t, Qt::CaseInsensitive) == 0;
}

QString TSqlToken::Name() const
{
    // The size test covers a lone opening quote at the end of the text, which is returned as it
    // stands. An unterminated [abc has no closing bracket to drop and gives abc.
    if (kind == QuotedName && text.size() >= 2) {
        const QChar close = text.back();
        if ((text.front() == u'[' && close == u']') || (text.front() == u'"' && close == u'"'))
            return text.mid(1, text.size() - 2);
        return text.mid(1);
    }
    return text;
}

QString TSqlToken::StringValue() const
{
    if (kind != String)
        return {};
    // Searching for the quote skips an N prefix: N'it''s' starts at index 1 and yields it's.
    qsizetype start = text.indexOf(u'\'');
    if (start < 0)
        return {};
    QStringView body = QStringView(text).mid(start + 1);
    // An unterminated literal may have no closing quote, so it is removed only if present.
    if (body.endsWith(u'\''))
        body.chop(1);
    QString value = body.toString();
    value.replace(u"''"_s, u"'"_s);
    return value;
}

namespace SqlLexer {

namespace {

// A digit or $ can continue a name but not begin one; # can do both, which keeps #tmp a single
// Word.
bool IsNameStart(QChar c)
{
    return c.isLetter() || c == u'_' || c == u'#';
}

bool IsNamePart(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'$';
}

} // namespace

QList<TSqlToken> Tokenize(QStringView sql, bool *ok)
{
    QList<TSqlToken> tokens;
    bool complete = true;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // The range is half open, and the text is copied, so the tokens do not depend on the caller's
    // buffer.
    auto push = [&](TSqlToken::Kind kind, qsizetype from, qsizetype to) {
        tokens.append(TSqlToken{kind, sql.mid(from, to - from).toString()});
    };
    // Scans a quoted run from `from` (the opening quote) with the closing
    // character `close`, a doubled closing character standing for itself.
    auto scanQuoted = [&](qsizetype from, QChar close) {
        qsizetype j = from + 1;
        while (j < n) {
            // For 'a''b' the quote at index 2 is followed by another, so the scan jumps to 4; the
            // quote at 5 stands alone and the result is 6, just past the literal.
            if (sql[j] == close) {
                if (j + 1 < n && sql[j + 1] == close) {
                    j += 2;
                    continue;
                }
                return j + 1;
            }
            ++j;
        }
        complete = false;
        return n;
    };

    while (i < n) {
        const QChar c = sql[i];
        // At the end of the text this is a null character, which matches none of the lookahead
        // tests.
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && sql[j].isSpace())
                ++j;
            push(TSqlToken::Space, i, j);
            i = j;
        } else if (c == u'-' && next == u'-') {
            qsizetype j = i;
            while (j < n && sql[j] != u'\n' && sql[j] != u'\r')
                ++j;
            push(TSqlToken::Comment, i, j);
            i = j;
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            const qsizetype j = end < 0 ? n : end + 2;
            if (end < 0)
                complete = false;
            push(TSqlToken::Comment, i, j);
            i = j;
        } else if (c == u'\'') {
            const qsizetype j = scanQuoted(i, u'\'');
            push(TSqlToken::String, i, j);
            i = j;
        } else if ((c == u'N' || c == u'n') && next == u'\'') {
            // This test has to precede the one for names, or N would become a Word of its own. The
            // scan starts at the quote, but the token includes the prefix.
            const qsizetype j = scanQuoted(i + 1, u'\'');
            push(TSqlToken::String, i, j);
            i = j;
        } else if (c == u'[') {
            const qsizetype j = scanQuoted(i, u']');
            push(TSqlToken::QuotedName, i, j);
            i = j;
        } else if (c == u'"') {
            const qsizetype j = scanQuoted(i, u'"');
            push(TSqlToken::QuotedName, i, j);
            i = j;
        } else if (c == u'@') {
            qsizetype j = i + 1;
            // Accepting @ inside the name keeps @@ROWCOUNT in one token.
            while (j < n && (IsNamePart(sql[j]) || sql[j] == u'@'))
                ++j;
            push(TSqlToken::Variable, i, j);
            i = j;
        } else if (IsNameStart(c)) {
            qsizetype j = i + 1;
            while (j < n && IsNamePart(sql[j]))
                ++j;
            push(TSqlToken::Word, i, j);
            i = j;
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            qsizetype j = i;
            while (j < n && sql[j].isDigit())
                ++j;
            if (j < n && sql[j] == u'.') {
                ++j;
                while (j < n && sql[j].isDigit())
                    ++j;
            }
            // The exponent is taken only when a digit follows: 1e3 is one Number, while 1e+ gives
            // the Number 1, the Word e and the Operator +.
            if (j < n && (sql[j] == u'e' || sql[j] == u'E')) {
                qsizetype k = j + 1;
                if (k < n && (sql[k] == u'+' || sql[k] == u'-'))
                    ++k;
                if (k < n && sql[k].isDigit()) {
                    j = k;
                    while (j < n && sql[j].isDigit())
                        ++j;
                }
            }
            push(TSqlToken::Number, i, j);
            i = j;
        } else if (c == u'(' || c == u')' || c == u',' || c == u'.' || c == u';') {
            push(TSqlToken::Punct, i, i + 1);
            ++i;
        } else {
            // Pairs are tried before falling back to one character, otherwise <= would split in
            // two. Any character no other branch knows becomes an Operator of length 1, so the
            // loop moves forward on every input.
            static const QStringView twoChar[] = {u"<=", u">=", u"<>", u"!=", u"!<", u"!>", u"||"};
            qsizetype len = 1;
            for (QStringView op : twoChar) {
                if (sql.mid(i).startsWith(op)) {
                    len = 2;
                    break;
                }
            }
            push(TSqlToken::Operator, i, i + len);
            i += len;
        }
    }
    if (ok)
        *ok = complete;
    return tokens;
}

QString QuoteString(QStringView text)
{
    QString quoted = text.toString();
    // The text it's becomes 'it''s'.
    quoted.replace(u"'"_s, u"''"_s);
    return u'\'' + quoted + u'\'';
}

bool IsIdentifier(QStringView text)
{
    // Stricter than the Word rule of Tokenize: # and $ are refused, so the translator keeps a name
    // such as [#tmp] in quotes.
    if (text.isEmpty() || text.front().isDigit())
        return false;
    for (QChar c : text) {
        if (!(c.isLetterOrNumber() || c == u'_'))
            return false;
    }
    return true;
}

} // namespace SqlLexer
