/*
 * Recognises and takes apart procedure calls written with named literal parameters. Both entry
 * points work on the lexer's significant tokens, so the parser can look at neighbouring positions
 * without skipping anything. Parse walks the list once, first the name and then one parameter per
 * round, and gives up at the first token that does not fit. Param then looks up values in the
 * result.
 */
#include "outside/host_app/ProcedureCall.h"

#include "outside/host_app/SqlLexer.h"

using namespace Qt::StringLiterals;

// The first match wins. A parameter passed as NULL and one not passed both give a null value; only
// Params itself tells them apart.
QVariant TProcedureCall::Param(QStringView name) const
{
    for (const auto &[param, value] : Params) {
        if (param.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

namespace ProcedureCall {

namespace {

QList<TSqlToken> Significant(const QString &sql, bool *ok)
{
    QList<TSqlToken> tokens;
    const QList<TSqlToken> all = SqlLexer::Tokenize(sql, ok);
    for (const TSqlToken &t : all) {
        if (t.IsSignificant())
            tokens.append(t);
    }
    return tokens;
}

} // namespace

bool IsCall(const QString &sql)
{
    // The lexer's verdict is not asked for here, so a call with an unterminated literal can still
    // count as a call; Parse is what rejects it.
    const QList<TSqlToken> tokens = Significant(sql, nullptr);
    return !tokens.isEmpty() && (tokens[0].IsWord(u"exec") || tokens[0].IsWord(u"execute"));
}

std::optional<TProcedureCall> Parse(const QString &sql, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<TProcedureCall> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    bool ok = true;
    QList<TSqlToken> tokens = Significant(sql, &ok);
    if (!ok)
        return fail(u"unterminated literal in the procedure call"_s);
    while (!tokens.isEmpty() && tokens.back().IsPunct(u';'))
        tokens.removeLast();
    if (tokens.isEmpty() || !(tokens[0].IsWord(u"exec") || tokens[0].IsWord(u"execute")))
        return fail(u"not a procedure call"_s);

    qsizetype i = 1;
    TProcedureCall call;
    // [schema .] name, each part plain or bracketed
    auto isName = [&](qsizetype k) {
        return k < tokens.size() && (tokens[k].kind == TSqlToken::Word || tokens[k].kind == TSqlToken::QuotedName);
    };
    if (!isName(i))
        return fail(u"the procedure call names no procedure"_s);
    call.Name = tokens[i++].Name();
    // Each further part replaces the one before: "dbo.Name" first gives "dbo", then "Name". A dot
    // with no name after it ends the loop and is then refused as a parameter.
    while (i + 1 < tokens.size() && tokens[i].IsPunct(u'.') && isName(i + 1)) {
        call.Name = tokens[i + 1].Name();
        i += 2;
    }

    while (i < tokens.size()) {
        if (tokens[i].kind != TSqlToken::Variable)
            return fail(u"a parameter of %1 is not written as @name=value"_s.arg(call.Name));
        const QString name = tokens[i].text.mid(1);
        if (i + 2 >= tokens.size() || tokens[i + 1].kind != TSqlToken::Operator || tokens[i + 1].text != u"="_s)
            return fail(u"parameter @%1 of %2 has no value"_s.arg(name, call.Name));
        const TSqlToken &value = tokens[i + 2];
        QVariant v;
        // A plain parameter takes three tokens, as in @P1 = 'text'. A minus sign in front of a
        // number makes it four, so -12 is joined from two tokens and next moves one further.
        qsizetype next = i + 3;
        if (value.kind == TSqlToken::String) {
            v = value.StringValue();
        } else if (value.kind == TSqlToken::Number) {
            // Numbers stay text as written, so 12.50 keeps its digits.
            v = value.text;
        } else if (value.kind == TSqlToken::Operator && value.text == u"-"_s && next < tokens.size()
                   && tokens[next].kind == TSqlToken::Number) {
            v = QString(u'-' + tokens[next].text);
            ++next;
        } else if (value.IsWord(u"NULL")) {
            v = QVariant();
        } else {
            return fail(u"parameter @%1 of %2 is not a literal"_s.arg(name, call.Name));
        }
        call.Params.append({name, v});
        i = next;
        if (i < tokens.size()) {
            if (!tokens[i].IsPunct(u','))
                return fail(u"parameters of %1 are not separated by commas"_s.arg(call.Name));
            ++i;
            // A comma promises another parameter, so a call ending in one is refused.
            if (i >= tokens.size())
                return fail(u"the procedure call ends with a comma"_s);
        }
    }
    return call;
}

} // namespace ProcedureCall
