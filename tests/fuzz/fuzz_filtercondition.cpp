// The application server's conditions, sort orders and filter packets: any
// input is taken or refused, and what is taken is SQL over the table's
// columns whose every value is bound: no literal or number reaches the
// statement, the marks match the values, and other texts in the literals
// give the same statement.
#include "FuzzSupport.h"

#include "outside/app_server/FilterCondition.h"
#include "outside/host_app/HostPackets.h"
#include "outside/host_app/SqlLexer.h"
#include "tests/support/SqlLiterals.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList Columns = {u"DDA001"_s, u"DDA002"_s, u"DDA003"_s, u"DDA004"_s};

// Only column names, keywords, comparisons, marks and punctuation.
void CheckStructure(const QString &sql, qsizetype binds)
{
    static const QStringList words = {u"AND"_s, u"OR"_s, u"NOT"_s,  u"LIKE"_s, u"IN"_s,
                                      u"BETWEEN"_s, u"IS"_s, u"NULL"_s, u"ASC"_s, u"DESC"_s};
    qsizetype marks = 0;
    bool complete = false;
    for (const TSqlToken &token : SqlLexer::Tokenize(sql, &complete)) {
        if (!token.IsSignificant())
            continue;
        if (token.kind == TSqlToken::Word) {
            if (!Columns.contains(token.text) && !words.contains(token.text))
                FuzzSupport::Violated("a word that is neither a column nor a keyword reached the statement");
        } else if (token.kind == TSqlToken::Operator && token.text == u"?") {
            ++marks;
        } else if (token.kind != TSqlToken::Operator && token.kind != TSqlToken::Punct) {
            FuzzSupport::Violated("a literal, name or comment reached the statement");
        } else if (token.IsPunct(u';') || token.IsPunct(u'.')) {
            FuzzSupport::Violated("a statement separator or qualified name reached the statement");
        }
    }
    if (!complete)
        FuzzSupport::Violated("the statement has an open quote or comment");
    if (marks != binds)
        FuzzSupport::Violated("the marks do not match the bound values");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::Bytes(data, size));
    HostPackets::ParseFilter(text);
    if (const auto order = FilterCondition::ParseOrderBy(text, Columns))
        CheckStructure(*order, 0);
    const auto condition = FilterCondition::Parse(text, Columns);
    bool lexed = false;
    SqlLexer::Tokenize(text, &lexed);
    const auto numbered = lexed ? FilterCondition::Parse(SqlLiterals::Numbered(text), Columns) : condition;
    if (bool(condition) != bool(numbered))
        FuzzSupport::Violated("the content of a literal decides whether a condition is taken");
    if (!condition)
        return 0;
    CheckStructure(condition->Sql, condition->Binds.size());
    if (numbered->Sql != condition->Sql)
        FuzzSupport::Violated("the content of a literal changes the statement");
    return 0;
}
