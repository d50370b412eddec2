#pragma once

#include "outside/host_app/SqlLexer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a test needs to show that string literals never change the structure
// of a translated statement: the statement with other, numbered texts in its
// literals translates to the same tokens, and each literal of the real
// translation holds what the literal of the same number held.
namespace SqlLiterals {

/// The significant tokens of a statement, every literal as one mark.
inline QStringList Shape(const QString &sql)
{
    QStringList shape;
    for (const TSqlToken &token : SqlLexer::Tokenize(sql)) {
        if (token.IsSignificant())
            shape.append(token.kind == TSqlToken::String ? QStringLiteral("'?'") : token.text);
    }
    return shape;
}

/// What the literals of a statement hold, in order.
inline QStringList Values(const QString &sql)
{
    QStringList values;
    for (const TSqlToken &token : SqlLexer::Tokenize(sql)) {
        if (token.kind == TSqlToken::String)
            values.append(token.StringValue());
    }
    return values;
}

/// The statement with literal i holding "#i" instead; an N prefix stays, so
/// that 'a'N'b' stays two literals.
inline QString Numbered(const QString &sql)
{
    QString out;
    int number = 0;
    for (const TSqlToken &token : SqlLexer::Tokenize(sql)) {
        if (token.kind == TSqlToken::String)
            out += token.text.first(token.text.indexOf(u'\'')) + QStringLiteral("'#%1'").arg(number++);
        else
            out += token.text;
    }
    return out;
}

/// Where the literals of the source went: for each literal of the
/// translation of Numbered(source), the number of the source's literal it
/// holds. Nothing when a literal is missing, doubled or unknown.
inline std::optional<QList<int>> Placement(const QString &numberedTranslation, qsizetype sourceLiterals)
{
    QList<int> placement;
    for (const QString &value : Values(numberedTranslation)) {
        bool isNumber = false;
        const int number = value.startsWith(u'#') ? value.mid(1).toInt(&isNumber) : -1;
        if (!isNumber || number < 0 || number >= sourceLiterals || placement.contains(number))
            return std::nullopt;
        placement.append(number);
    }
    if (placement.size() != sourceLiterals)
        return std::nullopt;
    return placement;
}

/// True when the translation's literals hold what the source's held, placed
/// as the numbered translation placed them.
inline bool CarriedOver(const QString &source, const QString &translation, const QList<int> &placement)
{
    const QStringList before = Values(source);
    QStringList expected;
    for (const int number : placement)
        expected.append(before.at(number));
    return Values(translation) == expected;
}

} // namespace SqlLiterals
