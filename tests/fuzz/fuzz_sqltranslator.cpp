// The host's SQL translator: any statement translates or is refused, and
// string literals never change structure: the translation of a statement
// whose literals hold other texts is the same statement with the same other
// texts in its literals, and every literal comes out holding what it held.
#include "FuzzSupport.h"

#include "outside/host_app/SqlLexer.h"
#include "outside/host_app/SqlTranslator.h"

using namespace Qt::StringLiterals;

namespace {

struct TShape
{
    QStringList tokens;   ///< significant tokens, literals as a mark
    QStringList literals; ///< what the literals hold
};

TShape ShapeOf(const QString &sql)
{
    TShape shape;
    for (const TSqlToken &token : SqlLexer::Tokenize(sql)) {
        if (!token.IsSignificant())
            continue;
        if (token.kind == TSqlToken::String) {
            shape.tokens.append(u"'?'"_s);
            shape.literals.append(token.StringValue());
        } else {
            shape.tokens.append(token.text);
        }
    }
    return shape;
}

// The statement with every literal's content replaced by a plain word.
QString WithOtherLiterals(const QString &sql)
{
    QString out;
    for (const TSqlToken &token : SqlLexer::Tokenize(sql))
        out += token.kind == TSqlToken::String ? u"'x'"_s : token.text;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const TSqlDialect dialects[] = {
        {TSqlBackend::SQLite, u"SELECT name, xtype FROM catalogue"_s, {u"DDA001"_s, u"KEA001"_s}},
        {TSqlBackend::PostgreSQL, u"SELECT name, xtype FROM catalogue"_s, {u"DDA003"_s}},
    };
    const QString sql = QString::fromUtf8(FuzzSupport::Bytes(data, size));
    SqlTranslator::SplitStatements(sql);
    bool lexed = false;
    SqlLexer::Tokenize(sql, &lexed);
    for (const TSqlDialect &dialect : dialects) {
        bool ok = false;
        const QString translated = SqlTranslator::Translate(sql, dialect, &ok);
        if (!ok || !lexed)
            continue;
        const QString other = WithOtherLiterals(sql);
        bool otherOk = false;
        const QString otherTranslated = SqlTranslator::Translate(other, dialect, &otherOk);
        if (!otherOk)
            FuzzSupport::Violated("the content of a literal decides whether a statement translates");
        const TShape shape = ShapeOf(translated);
        if (shape.tokens != ShapeOf(otherTranslated).tokens)
            FuzzSupport::Violated("the content of a literal changes the translated statement");
        if (shape.literals != ShapeOf(sql).literals)
            FuzzSupport::Violated("a literal holds another text after translation");
    }
    return 0;
}
