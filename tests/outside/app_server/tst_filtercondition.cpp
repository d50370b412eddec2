// Client conditions and sort orders become SQL whose structure no value can
// change: every literal a bound value, only the table's columns as names.
#include "outside/app_server/FilterCondition.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
// Names are matched without regard to case and written in upper case: [dda003] in a condition text
// finds Dda003 here and comes out as DDA003.
const QStringList Columns = {u"DDA001"_s, u"DDA002"_s, u"Dda003"_s};
}

// Qt Test runs conditions() and refused() once for each row of the slot with the same name plus
// _data. A new case there is one more row, while orders() holds its cases inline.
class tst_FilterCondition : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A row gives the client's text, the SQL it must become and the bound values in the order of
    // the question marks.
    void conditions_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("binds");
        QTest::newRow("empty") << u"  "_s << QString() << QVariantList{};
        // The doubled quote inside the literal stands for one, so 'A''1' binds as A'1. The literal
        // ends at its closing quote even though "and" follows without a space.
        QTest::newRow("key filter of two keys") << u"    DDA001 = 'A''1'and DDA002 = 'B'"_s
                                                << u"DDA001 = ? AND DDA002 = ?"_s << QVariantList{u"A'1"_s, u"B"_s};
        // The first quote opens the literal, the next two are one quote of data, and the last one
        // closes it. Everything between, comment dashes included, is a single bound value.
        QTest::newRow("value that looks like SQL")
            << u"dda001 = ''' or 1=1 --'"_s << u"DDA001 = ?"_s << QVariantList{u"' or 1=1 --"_s};
        // The N prefix and the square brackets disappear from the SQL. The minus sign belongs to
        // its number, so -2.5 is one bound value.
        QTest::newRow("precedence kept by parentheses")
            << u"NOT (DDA001 LIKE N'W%' OR [dda003] IS NULL) AND DDA002 NOT IN (1, -2.5)"_s
            << u"NOT (DDA001 LIKE ? OR DDA003 IS NULL) AND DDA002 NOT IN (?, ?)"_s << QVariantList{u"W%"_s, 1LL, -2.5};
        // A column on the right side stays a name and binds nothing, so the two values bound are
        // the bounds of BETWEEN. The != is rewritten as <>.
        QTest::newRow("column against column, between")
            << u"DDA001 != DDA002 and DDA003 between '1' and '2'"_s << u"DDA001 <> DDA002 AND DDA003 BETWEEN ? AND ?"_s
            << QVariantList{u"1"_s, u"2"_s};
    }
    void conditions()
    {
        QFETCH(QString, text);
        QFETCH(QString, sql);
        QFETCH(QVariantList, binds);
        QString error;
        const auto condition = FilterCondition::Parse(text, Columns, &error);
        // QVERIFY2 leaves the slot when the text was refused, so the result is dereferenced below
        // only if there is one.
        QVERIFY2(condition, qPrintable(error));
        QCOMPARE(condition->Sql, sql);
        QCOMPARE(condition->Binds, binds);
    }

    void refused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("unknown column") << u"DDA009 = 1"_s;
        QTest::newRow("a literal alone") << u"1"_s;
        QTest::newRow("tautology") << u"1 = 1 OR 2 = 2 --"_s;
        QTest::newRow("qualified name") << u"MOXDDA.DDA001 = 'A'"_s;
        QTest::newRow("double-quoted") << u"\"DDA001\" = 'A'"_s;
        QTest::newRow("concatenation") << u"DDA001 + DDA002 = 'A'"_s;
        QTest::newRow("exists") << u"EXISTS (SELECT 1)"_s;
        QTest::newRow("unbalanced") << u"(DDA001 = 'A'"_s;
        QTest::newRow("trailing word") << u"DDA001 = 'A' UNION SELECT 1"_s;
        // The parentheses balance, 1000 on each side, so it is the depth that has to be refused
        // and not a missing partner.
        QTest::newRow("deep nesting") << QString(1000, u'(') + u"DDA001 = 1"_s + QString(1000, u')');
    }
    void refused()
    {
        QFETCH(QString, text);
        QString error;
        QVERIFY(!FilterCondition::Parse(text, Columns, &error));
        // A refusal without a message fails as well, because the word must be in the text.
        QVERIFY(error.contains(u"refused"_s));
    }

    void orders()
    {
        QCOMPARE(FilterCondition::ParseOrderBy(u"dda002 desc, Dda001"_s, Columns), u"DDA002 DESC, DDA001"_s);
        // Blank text is accepted and gives an empty string, unlike the entries of the loop below,
        // whose result must test false.
        QCOMPARE(FilterCondition::ParseOrderBy(u" "_s, Columns), QString());
        for (const QString &bad : {u"DDA001 DESC DESC"_s, u"DDA001,"_s, u"DDA001 COLLATE x"_s, u"random()"_s}) {
            // Declared inside the loop, so the message of one entry cannot satisfy the check for
            // the next.
            QString error;
            QVERIFY2(!FilterCondition::ParseOrderBy(bad, Columns, &error), qPrintable(bad));
            QVERIFY(!error.isEmpty());
        }
    }
};

QTEST_APPLESS_MAIN(tst_FilterCondition)
#include "tst_filtercondition.moc"
