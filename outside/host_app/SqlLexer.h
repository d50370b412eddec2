#pragma once

#include <QList>
#include <QString>
#include <QStringView>

/// One lexical token of an SQL text in the dialect the plug-in speaks.
struct TSqlToken
{
    enum Kind {
        Space,      ///< blanks and line breaks
        Comment,    ///< "-- ..." to the line end, or "/* ... */"
        String,     ///< '...' with '' inside, optionally N'...'
        QuotedName, ///< [name] or "name"
        Word,       ///< identifier or keyword
        Number,     ///< 12, 1.5, .5, 1e3
        Variable,   ///< @name
        Operator,   ///< + - * / % = < > <= >= <> != || and the like
        Punct,      ///< ( ) , . ;
    };
    Kind kind = Space;
    QString text; ///< the token as written

    bool IsSignificant() const { return kind != Space && kind != Comment; }
    bool Is(Kind k, QStringView t) const;
    /// True for a Word equal to keyword, compared without regard to case.
    bool IsWord(QStringView keyword) const { return Is(Word, keyword); }
    bool IsPunct(QChar c) const { return kind == Punct && text.size() == 1 && text.at(0) == c; }
    /// The name of a Word or QuotedName without its quotes.
    QString Name() const;
    /// The content of a String token: quotes removed, doubled quotes single.
    QString StringValue() const;
};

/// Splits SQL text into tokens. Nothing is dropped: joining the tokens' texts
/// gives the input back unchanged. An unterminated string, quoted name or
/// comment runs to the end of the text (ok is then false).
namespace SqlLexer {

QList<TSqlToken> Tokenize(QStringView sql, bool *ok = nullptr);

/// An SQL string literal of the text: quoted, inner quotes doubled.
QString QuoteString(QStringView text);

/// True when the text is a plain identifier (letters, digits, "_", not
/// starting with a digit).
bool IsIdentifier(QStringView text);

} // namespace SqlLexer
