// The host's SQL translator: any statement translates or is refused, and
// string literals never change structure: the translation of a statement
// whose literals hold other texts is the same statement with the same other
// texts in its literals, and every literal comes out once, holding what it
// held, in the place the same literal with another text would have gone.
#include "FuzzSupport.h"

#include "outside/host_app/SqlLexer.h"
#include "outside/host_app/SqlTranslator.h"
#include "tests/support/SqlLiterals.h"

using namespace Qt::StringLiterals;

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
    if (!lexed)
        return 0;
    const QString numbered = SqlLiterals::Numbered(sql);
    const qsizetype literals = SqlLiterals::Values(sql).size();
    for (const TSqlDialect &dialect : dialects) {
        bool ok = false;
        const QString translated = SqlTranslator::Translate(sql, dialect, &ok);
        bool numberedOk = false;
        const QString numberedTranslated = SqlTranslator::Translate(numbered, dialect, &numberedOk);
        if (ok != numberedOk)
            FuzzSupport::Violated("the content of a literal decides whether a statement translates");
        if (!ok)
            continue;
        if (SqlLiterals::Shape(translated) != SqlLiterals::Shape(numberedTranslated))
            FuzzSupport::Violated("the content of a literal changes the translated statement");
        const std::optional<QList<int>> placement = SqlLiterals::Placement(numberedTranslated, literals);
        if (!placement)
            FuzzSupport::Violated("a literal is lost, doubled or made up by the translation");
        if (!SqlLiterals::CarriedOver(sql, translated, *placement))
            FuzzSupport::Violated("a literal holds another text after translation");
    }
    return 0;
}
