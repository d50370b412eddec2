/*
 * Checks the SQL translator from the outside: a statement goes in, and the returned text, the
 * success flag and the error message are compared with what a table row expects. The tables cover
 * exact rewriting, the survival of quoted texts, refusals per backend and incomplete statements.
 * Two smaller tests cover the lexer and the splitting of a script into statements. The translation
 * tests share one hand-made dialect, so their expected texts depend on its column list and
 * catalogue query.
 */
#include "outside/host_app/SqlLexer.h"
#include "outside/host_app/SqlTranslator.h"
#include "tests/support/SqlLiterals.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Qt Test runs the private slots as tests, and a slot named like a test plus _data fills its table
// first. The column names and types given there must match the QFETCH lines, or the test aborts.
class tst_SqlTranslator : public QObject
{
    Q_OBJECT

private:
    // The rows depend on these values. KEA003+KEA001 becomes a concatenation only because both are
    // listed as text columns, while KFA023 and a are not listed and keep their arithmetic.
    // CATALOGUE is a marker that reappears inside the expected sysobjects subquery.
    static TSqlDialect Dialect(TSqlBackend backend = TSqlBackend::SQLite)
    {
        TSqlDialect d;
        d.Backend = backend;
        d.CatalogueQuery = u"CATALOGUE"_s;
        d.TextColumns = {u"DDA003"_s, u"KEB006"_s, u"KEA001"_s, u"KEA003"_s};
        return d;
    }

private Q_SLOTS:
    void lexerKeepsText_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("plain") << u"select a, b from t where x = 'y'"_s;
        QTest::newRow("quotes and comments") << u"select 'it''s' -- note\n/* block */ [a b] \"c\" N'x'"_s;
        QTest::newRow("unterminated") << u"select 'abc"_s;
    }
    // The tokens must add up to the input exactly, so blanks, comments and even an unclosed quote
    // have to come back as token text.
    void lexerKeepsText()
    {
        QFETCH(QString, sql);
        QString joined;
        const QList<TSqlToken> tokens = SqlLexer::Tokenize(sql);
        for (const TSqlToken &t : tokens)
            joined += t.text;
        QCOMPARE(joined, sql);
    }

    // Expected texts are compared character for character, spacing included.
    void translate_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        // A fragment that starts with a comma is accepted too, not just a whole select.
        QTest::newRow("report warehouse label")
            << u" ,DDA003 +'('+KEB006+')'  as  KEB006C "_s << u" ,DDA003 ||'('||KEB006||')'  as  KEB006C "_s;
        QTest::newRow("numbers stay numbers")
            << u"select KFA023*(-1), a + 1 from t"_s << u"select KFA023*(-1), a + 1 from t"_s;
        QTest::newRow("text columns join") << u"select KEA003+KEA001 from t"_s << u"select KEA003||KEA001 from t"_s;
        QTest::newRow("qualified text column")
            << u"select x.KEB006 + 'a' from t x"_s << u"select x.KEB006 || 'a' from t x"_s;
        // In SQLite || binds tighter than *, so without the added parentheses the result would be
        // read as ('n=' || a) * 2.
        QTest::newRow("compound operand parenthesised")
            << u"select 'n=' + a*2 from t"_s << u"select 'n=' || (a*2) from t"_s;
        // Neither a nor b is a listed text column; the function's result makes the + a
        // concatenation, and one text operand is enough.
        QTest::newRow("text function") << u"select SUBSTRING(a, 1, 2) + b from t"_s
                                       << u"select SUBSTRING(a, 1, 2) || b from t"_s;
        QTest::newRow("isnull") << u"select ISNULL(DDA003, '') + '!' from t"_s
                                << u"select COALESCE(DDA003, '') || '!' from t"_s;
        // The name moves behind its expression but stays in front of the comma that ends the item.
        QTest::newRow("alias assignment")
            << u"select Total = a + 1, b from t"_s << u"select a + 1 AS Total, b from t"_s;
        QTest::newRow("alias assignment with text")
            << u"select Name = DDA003 + 'x' from t"_s << u"select DDA003 || 'x' AS Name from t"_s;
        QTest::newRow("comparison is no alias") << u"select a from t where a = 1"_s << u"select a from t where a = 1"_s;
        QTest::newRow("brackets") << u"select [KEA001], [Unit Price] from [WVTKEA]"_s
                                  << u"select KEA001, \"Unit Price\" from WVTKEA"_s;
        QTest::newRow("national literal") << u"select N'臺北' from t"_s << u"select '臺北' from t"_s;
        // With no alias in the statement, the subquery takes the name sysobjects, so references by
        // that name still resolve. The next row has its own alias, which is used instead.
        QTest::newRow("sysobjects")
            << u"SELECT * FROM  sysobjects WHERE (name = 'SaveToMOXBUE' or  name = 'MOXBUE' )"_s
            << u"SELECT * FROM  (SELECT name, xtype, xtype AS type FROM (CATALOGUE) mox_catalogue) sysobjects"
               " WHERE (name = 'SaveToMOXBUE' or  name = 'MOXBUE' )"_s;
        QTest::newRow("dbo.sysobjects with alias")
            << u"select s.name from dbo.sysobjects s"_s
            << u"select s.name from (SELECT name, xtype, xtype AS type FROM (CATALOGUE) mox_catalogue) s"_s;
        QTest::newRow("functions") << u"select LEN(a), GETDATE() from t"_s
                                   << u"select LENGTH(a), CURRENT_TIMESTAMP from t"_s;
        // The arguments change places, and the comma inside decimal(10, 2) must not be taken for
        // the one between them. The cast to varchar also counts as text for the + that follows.
        QTest::newRow("convert") << u"select CONVERT(varchar(8), a) + 'x', CONVERT(decimal(10, 2), b) from t"_s
                                 << u"select CAST(a AS varchar(8)) || 'x', CAST(b AS decimal(10, 2)) from t"_s;
        QTest::newRow("column named by a literal")
            << u"select 'Net total' = a + 1, b from t"_s << u"select a + 1 AS 'Net total', b from t"_s;
        // Only the hint goes; the blanks on both sides stay, hence the two spaces.
        QTest::newRow("nolock") << u"select a from t WITH (NOLOCK) where b = 1"_s << u"select a from t  where b = 1"_s;
        QTest::newRow("literal holding SQL stays") << u"select 'a + b' + KEB006, '[x]', 'sysobjects' from t"_s
                                                   << u"select 'a + b' || KEB006, '[x]', 'sysobjects' from t"_s;
        QTest::newRow("comment stays") << u"select a -- 'x' + b\n from t"_s << u"select a -- 'x' + b\n from t"_s;
        // 256 levels is the deepest nesting accepted, and the + inside must still be recognised as
        // text.
        QTest::newRow("parentheses deep enough")
            << u"select "_s + QString(256, u'(') + u"a + 'x'"_s + QString(256, u')') + u" from t"_s
            << u"select "_s + QString(256, u'(') + u"a || 'x'"_s + QString(256, u')') + u" from t"_s;
        QTest::newRow("case end") << u"select case when a = 1 then 'x' else 'y' end from t"_s
                                  << u"select case when a = 1 then 'x' else 'y' end from t"_s;
        // Rewritten tokens never run into their neighbours.
        QTest::newRow("national literal after a literal") << u"select 'a'N'b' from t"_s << u"select 'a' 'b' from t"_s;
        // Dropping the brackets alone would turn [a][b] into the single name ab.
        QTest::newRow("bracketed names side by side")
            << u"select [a][b], x[c], [d]y from t"_s << u"select a b, x c, d y from t"_s;
        // Without the space, "a b""c d" would be one name containing a doubled quote.
        QTest::newRow("quoted names side by side")
            << u"select [a b][c d] from t"_s << u"select \"a b\" \"c d\" from t"_s;
        // LEFT is also a string function, so the word alone must not decide.
        QTest::newRow("left join is no function")
            << u"select a from t left join u on t.a = u.a"_s << u"select a from t left join u on t.a = u.a"_s;
    }
    void translate()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        // Starts as the opposite of the expected result, so the check fails if Translate leaves it
        // unset.
        bool ok = false;
        const QString translated = SqlTranslator::Translate(sql, Dialect(), &ok);
        QVERIFY(ok);
        QCOMPARE(translated, expected);
        // An alias may move its literal to the end of the item.
        QStringList before = SqlLiterals::Values(sql);
        QStringList after = SqlLiterals::Values(translated);
        before.sort();
        after.sort();
        QCOMPARE(after, before);
    }

    void literalsNeverChange_data()
    {
        QTest::addColumn<QString>("sql");
        // The doubled quote keeps the literal open, so the semicolon and the dashes are text, not
        // a statement end and a comment.
        QTest::newRow("quote inside") << u"select 'O''Brien' + KEB006 from t where a = 'x''; drop table t; --'"_s;
        QTest::newRow("brackets inside") << u"select '[a]' + '+' + N'N''x' from t"_s;
        // The backslash before the closing quote is plain text and must not escape it.
        QTest::newRow("backslash") << u"select 'C:\\MOX\\' + KEB006 from t"_s;
        QTest::newRow("alias text") << u"select A = 'B = C' from t"_s;
        QTest::newRow("alias named by a literal")
            << u"select 'Say \"hi\"' = DDA003 + '(' + KEB006 + ')' from t where KEB006 >= N'W01'"_s;
        QTest::newRow("alias named by an empty literal") << u"select''=\uFFFD"_s;
        QTest::newRow("national literal after a literal") << u"select 'a'N'b' + KEB006, ''N'' from t"_s;
        QTest::newRow("undecodable text beside a concatenation")
            << u"select X = DDA003 + '(' + KEB006 +\uFFFD')' from MOXDDA where DDA001 >= 'W0''9'"_s;
    }
    // Literals come out holding what they held, and what they hold decides
    // nothing else: with other texts in them the translation is the same.
    void literalsNeverChange()
    {
        QFETCH(QString, sql);
        for (const TSqlBackend backend : {TSqlBackend::SQLite, TSqlBackend::PostgreSQL}) {
            bool ok = false;
            const QString native = SqlTranslator::Translate(sql, Dialect(backend), &ok);
            // SQLite has to accept every row. PostgreSQL may refuse one, such as a column named by
            // a literal, but must then refuse the numbered form as well.
            QVERIFY(ok || backend != TSqlBackend::SQLite);
            bool numberedOk = false;
            const QString numbered =
                SqlTranslator::Translate(SqlLiterals::Numbered(sql), Dialect(backend), &numberedOk);
            QCOMPARE(numberedOk, ok);
            if (!ok)
                continue;
            QCOMPARE(SqlLiterals::Shape(native), SqlLiterals::Shape(numbered));
            // Where each literal ended up is worked out from the numbered translation, then used
            // to check that the native one carries the original texts in those places.
            const std::optional<QList<int>> placement =
                SqlLiterals::Placement(numbered, SqlLiterals::Values(sql).size());
            QVERIFY(placement);
            QVERIFY(SqlLiterals::CarriedOver(sql, native, *placement));
        }
    }

    // Forms a backend has no translation for are refused, saying why.
    void refused_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<TSqlBackend>("backend");
        QTest::addColumn<QString>("reason");
        QTest::newRow("column named by a literal")
            << u"select 'Net total' = a + 1, b from t"_s << TSqlBackend::PostgreSQL
            << u"a column cannot be named by a text in quotes ('Net total' = ...)"_s;
        QTest::newRow("parentheses too deep")
            << u"select "_s + QString(100000, u'(') + u'1' + QString(100000, u')') << TSqlBackend::SQLite
            << u"the statement nests parentheses deeper than 256 levels"_s;
        // Both backends refuse a style, and the backend number keeps the row names distinct.
        for (const TSqlBackend backend : {TSqlBackend::SQLite, TSqlBackend::PostgreSQL}) {
            QTest::addRow("convert with a style %d", int(backend))
                << u"select CONVERT(varchar(8), GETDATE(), 112) from t"_s << backend
                << u"CONVERT with a style (112) cannot be translated"_s;
        }
    }
    void refused()
    {
        QFETCH(QString, sql);
        QFETCH(TSqlBackend, backend);
        QFETCH(QString, reason);
        bool ok = true;
        QString error;
        // A refused statement comes back unchanged, so callers must look at the flag, not at the
        // text.
        QCOMPARE(SqlTranslator::Translate(sql, Dialect(backend), &ok, &error), sql);
        QVERIFY(!ok);
        // Only the start is compared, which lets the message go on after the reason.
        QVERIFY2(error.startsWith(reason), qPrintable(error));
    }

    void malformed_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("open quote") << u"select 'abc from t"_s;
        QTest::newRow("open parenthesis") << u"select (a from t"_s;
        // Counting must also notice a parenthesis closed before any was opened, not just one left
        // open at the end.
        QTest::newRow("stray close") << u"select a) from t"_s;
        QTest::newRow("open comment") << u"select a /* from t"_s;
    }
    void malformed()
    {
        QFETCH(QString, sql);
        bool ok = true;
        QString error;
        QCOMPARE(SqlTranslator::Translate(sql, Dialect(), &ok, &error), sql);
        QVERIFY(!ok);
        QCOMPARE(error, u"the statement is not complete (an open quote, comment or parenthesis)"_s);
    }

    void splitStatements()
    {
        // The semicolon inside 'x;y' does not split, the empty pieces after the last two
        // semicolons are dropped, and the blank before insert is kept.
        const QStringList parts = SqlTranslator::SplitStatements(u"delete from a; insert into b values ('x;y');;"_s);
        QCOMPARE(parts, QStringList({u"delete from a"_s, u" insert into b values ('x;y')"_s}));
    }
};

// Runs without a GUI application. The moc include below is needed because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(tst_SqlTranslator)
#include "tst_sqltranslator.moc"
