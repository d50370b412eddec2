/*
 * Compiles report expressions against a small in-memory environment and checks their results,
 * their error messages and their running aggregates. Compiling asks the environment for a slot for
 * each name, and evaluating reads the value through that slot, so values may change between the
 * two. The evaluation and error tests share one environment filled before the first test, while
 * the aggregate test uses its own because it changes a value as it goes.
 */
#include "platform/reports/QRExpression.h"

#include <QHash>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Names of a small record: text, number and date fields.
class TTestEnvironment : public TQRExprEnvironment
{
public:
    // Hands out a new slot for each successful lookup, even of a name seen before, and -1 for an
    // unknown name. Slots are not removed, so one held by a compiled expression stays valid for
    // the life of the environment.
    int ResolveName(const QString &name) override
    {
        const QString key = name.toUpper();
        if (!m_values.contains(key))
            return -1;
        m_slots.append(key);
        return int(m_slots.size()) - 1;
    }
    // Looks the value up at the time of the call. An expression compiled once therefore sees what
    // a later Set stored, which the aggregate test depends on.
    TQRExprValue NameValue(int slot) const override { return m_values.value(m_slots.at(slot)); }

    // The name is stored in upper case as in ResolveName, so lookups ignore case: keb006 finds
    // KEB006.
    void Set(const QString &name, const TQRExprValue &value) { m_values.insert(name.toUpper(), value); }

private:
    QHash<QString, TQRExprValue> m_values;
    QList<QString> m_slots;
};

} // namespace

class tst_QRExpression : public QObject
{
    Q_OBJECT

private:
    TTestEnvironment m_env;

private Q_SLOTS:
    // KEA003 holds digits but is text, so adding it to another text joins the two. Names have to
    // be set before an expression that uses them is compiled, or ResolveName reports them as
    // unknown.
    void initTestCase()
    {
        m_env.Set(u"KEB006"_s, TQRExprValue::FromString(u"W01"_s));
        m_env.Set(u"KEA003"_s, TQRExprValue::FromString(u"20240503"_s));
        m_env.Set(u"QTY"_s, TQRExprValue::FromNumber(12.5));
        m_env.Set(u"PRICE"_s, TQRExprValue::FromNumber(4));
        m_env.Set(u"EMPTY"_s, TQRExprValue::FromString(QString()));
        m_env.Set(u"PAGENUMBER"_s, TQRExprValue::FromNumber(3));
        m_env.Set(u"Sales.Amount"_s, TQRExprValue::FromNumber(100));
    }

    void evaluate_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("field concatenation") << u"KEB006+KEA003"_s << u"W0120240503"_s;
        QTest::newRow("literal concatenation") << u"'No. ' + KEB006"_s << u"No. W01"_s;
        QTest::newRow("quote inside") << u"'it''s'"_s << u"it's"_s;
        QTest::newRow("double quotes") << u"\"a\" + 'b'"_s << u"ab"_s;
        QTest::newRow("number arithmetic") << u"QTY * PRICE + 1"_s << u"51"_s;
        // Multiplication and division bind first: 1 + 6 - 2 gives 5.
        QTest::newRow("precedence") << u"1 + 2 * 3 - 4 / 2"_s << u"5"_s;
        QTest::newRow("parentheses") << u"(1 + 2) * 3"_s << u"9"_s;
        QTest::newRow("unary minus") << u"-QTY"_s << u"-12.5"_s;
        QTest::newRow("text plus number") << u"'Q' + QTY"_s << u"Q12.5"_s;
        QTest::newRow("comparison true") << u"QTY > 10"_s << u"True"_s;
        QTest::newRow("comparison text") << u"KEB006 = 'W01'"_s << u"True"_s;
        QTest::newRow("not equal") << u"KEB006 <> 'W01'"_s << u"False"_s;
        // QTY is 12.5, so the first part is false. PRICE is 4, so the comparison with 5 is false
        // and not turns it into true, which and keeps and or passes on.
        QTest::newRow("and or not") << u"(QTY > 20) or not (PRICE >= 5) and true"_s << u"True"_s;
        QTest::newRow("if") << u"IF(QTY > 100, 'big', 'small')"_s << u"small"_s;
        QTest::newRow("str") << u"STR(PRICE) + '%'"_s << u"4%"_s;
        QTest::newRow("upper lower") << u"UPPER('ab') + lower('CD')"_s << u"ABcd"_s;
        QTest::newRow("copy") << u"COPY(KEA003, 5, 2)"_s << u"05"_s;
        QTest::newRow("copy past end") << u"COPY('abc', 2, 10)"_s << u"bc"_s;
        // Positions in COPY count from 1. A start of 0 gives empty text and is not moved up to the
        // first character.
        QTest::newRow("copy start zero") << u"COPY('abc', 0, 2)"_s << QString();
        // 12 from INT and 0.5 from FRAC add up to the original 12.5.
        QTest::newRow("int frac") << u"INT(QTY) + FRAC(QTY)"_s << u"12.5"_s;
        QTest::newRow("formatnumeric") << u"FORMATNUMERIC('#,##0.00', QTY * 1000)"_s << u"12,500.00"_s;
        // No exception is raised; the result is null, and null turns into empty text.
        QTest::newRow("division by zero is null") << u"QTY / 0"_s << QString();
        QTest::newRow("report variable") << u"'Page ' + STR(PAGENUMBER)"_s << u"Page 3"_s;
        QTest::newRow("report variable with parentheses") << u"PAGENUMBER()"_s << u"3"_s;
        QTest::newRow("dotted field") << u"Sales.Amount * 2"_s << u"200"_s;
        QTest::newRow("empty field") << u"EMPTY + 'x'"_s << u"x"_s;
        QTest::newRow("empty field after") << u"KEB006 + EMPTY + KEA003"_s << u"W0120240503"_s;
        QTest::newRow("exponent") << u"1.5E2"_s << u"150"_s;
        QTest::newRow("case-insensitive names") << u"keb006"_s << u"W01"_s;
        QTest::newRow("empty expression") << u"  "_s << QString();
    }

    void evaluate()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        TQRExpression expression;
        expression.Compile(text, &m_env);
        QCOMPARE(expression.Evaluate().ToText(), expected);
    }

    void errors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fault");
        // Positions count from 1. The text has 8 characters, so position 9 is just past its end,
        // where the missing operand should have begun.
        QTest::newRow("dangling operator") << u"KEB006 +"_s << u"operand expected at position 9"_s;
        QTest::newRow("unknown name") << u"KEB006 + NOSUCH"_s << u"unknown name \"NOSUCH\""_s;
        QTest::newRow("unknown function") << u"FOO(1)"_s << u"unknown function \"FOO\""_s;
        QTest::newRow("argument count") << u"COPY('a', 1)"_s << u"COPY takes 3 argument(s), not 2"_s;
        // Here the position is that of the opening quote and not the end of the text where the
        // search for its partner gave up.
        QTest::newRow("unterminated string") << u"'abc"_s << u"unterminated string at position 1"_s;
        QTest::newRow("missing parenthesis") << u"(1 + 2"_s << u"\")\" expected"_s;
        QTest::newRow("stray character") << u"QTY # 2"_s << u"unexpected character \"#\""_s;
        QTest::newRow("two operands") << u"QTY PRICE"_s << u"unexpected \"PRICE\""_s;
        QTest::newRow("nested aggregate") << u"SUM(SUM(QTY))"_s << u"aggregates cannot be nested"_s;
    }

    void errors()
    {
        QFETCH(QString, text);
        QFETCH(QString, fault);
        TQRExpression expression;
        // Compile must throw, so reaching the line after it is the failure. An exception of
        // another type is not caught here and fails the test as well.
        try {
            expression.Compile(text, &m_env);
            QFAIL("the expression compiled");
        } catch (const EQRError &e) {
            // The message names the expression and the fault.
            QVERIFY2(e.Message().contains(u'"' + text + u'"'), qPrintable(e.Message()));
            QVERIFY2(e.Message().contains(fault), qPrintable(e.Message()));
        }
    }

    // The check takes no environment, so unknown names cannot count as faults. An empty result
    // means that the syntax is right.
    void syntaxCheckIgnoresNames()
    {
        QVERIFY(TQRExpression::SyntaxError(u"ANY + THING"_s).isEmpty());
        QVERIFY(TQRExpression::SyntaxError(u"ANY +"_s).contains(u"operand expected"_s));
    }

    void aggregates()
    {
        TTestEnvironment env;
        TQRExpression sum;
        TQRExpression stats;
        // The name must exist before compiling. This 0 does not enter the results, because values
        // are counted by UpdateAggregates and not by Compile.
        env.Set(u"X"_s, TQRExprValue::FromNumber(0));
        sum.Compile(u"SUM(X * 2)"_s, &env);
        stats.Compile(u"STR(COUNT) + ' ' + STR(MIN(X)) + ' ' + STR(MAX(X)) + ' ' + STR(AVERAGE(X))"_s, &env);
        QVERIFY(sum.HasAggregates());
        // Doubled, the values are 6, -2 and 8, which add up to 12. The plain values give a count
        // of 3, a minimum of -1, a maximum of 4 and an average of 6 / 3 = 2.
        for (double x : {3.0, -1.0, 4.0}) {
            env.Set(u"X"_s, TQRExprValue::FromNumber(x));
            sum.UpdateAggregates();
            stats.UpdateAggregates();
        }
        QCOMPARE(sum.Evaluate().ToNumber(), 12.0);
        QCOMPARE(stats.Evaluate().ToText(), u"3 -1 4 2"_s);
        sum.ResetAggregates();
        QCOMPARE(sum.Evaluate().ToNumber(), 0.0);
    }

    // Equality here takes case and type into account: the text 1 differs from the number 1. Two
    // null values count as the same.
    void groupValuesCompareExactly()
    {
        QVERIFY(TQRExprValue::FromString(u"A"_s).SameAs(TQRExprValue::FromString(u"A"_s)));
        QVERIFY(!TQRExprValue::FromString(u"A"_s).SameAs(TQRExprValue::FromString(u"a"_s)));
        QVERIFY(!TQRExprValue::FromString(u"1"_s).SameAs(TQRExprValue::FromNumber(1)));
        QVERIFY(TQRExprValue().SameAs(TQRExprValue()));
    }
};

// Starts a core application without a GUI, so tests added here cannot use fonts, images on screen
// or widgets.
QTEST_GUILESS_MAIN(tst_QRExpression)
#include "tst_qrexpression.moc"
