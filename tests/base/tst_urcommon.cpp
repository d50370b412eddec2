/*
 * Checks the urCommon functions that split text, convert dates, round numbers, build SQL range
 * conditions, read and write settings and handle files. Pure functions are mostly tested by
 * tables: a method ending in _data fills the rows and its namesake runs once for each. The
 * registry and file tests work on real files below one temporary folder, to which initTestCase()
 * points the environment variables before the first test. Tests that move a registry store put the
 * variable back at their end, because the next ones count on the usual folders.
 */
#include "base/LibWTS.h"
#include "base/urCommon.h"
#include "platform/core/Exception.h"
#include "platform/os/Files.h"
#include "platform/os/Registry.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using namespace urCommon;

// QTest runs the private slots in the order declared here, initTestCase() before the others, and
// treats the slots ending in _data as sources of rows and not as tests.
class tst_urCommon : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void fetchToken_data();
    void fetchToken();
    void tokenCount_data();
    void tokenCount();
    void getToken_data();
    void getToken();

    void dateTextToAD_data();
    void dateTextToAD();
    void formatDateText_data();
    void formatDateText();
    void isValidDateText_data();
    void isValidDateText();
    void isValidTimeText_data();
    void isValidTimeText();

    void numberMask_data();
    void numberMask();
    void addRangeCondition_data();
    void addRangeCondition();
    void addRangeConditionInSql_data();
    void addRangeConditionInSql();

    void compareFloat_data();
    void compareFloat();
    void truncText3_data();
    void truncText3();
    void truncText3Overflow();
    void roundTo_data();
    void roundTo();

    void computerName();
    void registryRoot();
    void registryString();
    void registryStringReadOnlyMachineStore();
    void virtualStorePath();
    void fileHelpersTakeSystemPaths();

private:
    void setMachineFolder(const QString &folder);
    // One folder serves the whole run and files stay in it from test to test, which is why the
    // blocker files have different names or places.
    QTemporaryDir m_dir;
};

void tst_urCommon::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // virtualStorePath() expects its per-user place below this data folder, so the two have to
    // agree.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(u"config"_s).toLocal8Bit());
    qputenv("XDG_DATA_HOME", m_dir.filePath(u"data"_s).toLocal8Bit());
    qputenv("MOX_REGISTRY_USER_DIR", m_dir.filePath(u"registry/user"_s).toLocal8Bit());
    setMachineFolder(m_dir.filePath(u"registry/machine"_s));
    qputenv("TEMP", m_dir.filePath(u"temp"_s).toLocal8Bit());
    // Removed so that results do not depend on a value inherited from the calling shell.
    qunsetenv("USERPROFILE");
    QVERIFY(QDir().mkpath(m_dir.filePath(u"temp"_s)));
}

// Tests change the folder in the middle of a run and expect the very next RegistryRoot() to
// follow, so the location must be looked up on use and not kept from the start.
void tst_urCommon::setMachineFolder(const QString &folder)
{
    qputenv("MOX_REGISTRY_MACHINE_DIR", folder.toLocal8Bit());
}

// ---- Tokens

void tst_urCommon::fetchToken_data()
{
    // Token is what FetchToken returns, rest what it leaves in the text passed to it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("rest");

    QTest::newRow("first of three") << u"a;b;c"_s << u";"_s << u"a"_s << u"b;c"_s;
    QTest::newRow("no delimiter") << u"abc"_s << u";"_s << u"abc"_s << QString();
    QTest::newRow("leading delimiter") << u";x"_s << u";"_s << QString() << u"x"_s;
    // A delimiter counts only as a whole: the single semicolon between a and b does not match, so
    // the first token is a;b.
    QTest::newRow("two-character delimiter") << u"a;b;;c"_s << u";;"_s << u"a;b"_s << u"c"_s;
    // With no delimiter to look for, the whole text is the token and nothing remains, so a loop
    // that fetches until the text is empty still ends.
    QTest::newRow("empty delimiter") << u"a;b"_s << QString() << u"a;b"_s << QString();
    QTest::newRow("chinese") << u"收入、日報"_s << u"、"_s << u"收入"_s << u"日報"_s;
}

void tst_urCommon::fetchToken()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(QString, token);
    QFETCH(QString, rest);

    // FetchToken shortens text in place, so the remainder can be compared only after the call.
    QCOMPARE(FetchToken(text, delimiter), token);
    QCOMPARE(text, rest);
}

void tst_urCommon::tokenCount_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("count");

    QTest::newRow("a;b;c") << u"a;b;c"_s << u";"_s << 3;
    // A final delimiter closes the last token and opens no further one. This agrees with calling
    // FetchToken until the text is empty: two semicolons yield an empty token twice, hence 2 in
    // the next row.
    QTest::newRow("a;b;c;") << u"a;b;c;"_s << u";"_s << 3;
    QTest::newRow(";;") << u";;"_s << u";"_s << 2;
    QTest::newRow("empty") << QString() << u";"_s << 0;
    QTest::newRow("two-character delimiter") << u"a<b<>c"_s << u"<>"_s << 2;
}

void tst_urCommon::tokenCount()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(int, count);

    QCOMPARE(TokenCount(text, delimiter), count);
}

void tst_urCommon::getToken_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("delimiter");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("token");

    QTest::newRow("first") << u"a;b;c"_s << u";"_s << 1 << u"a"_s;
    QTest::newRow("last") << u"a;b;c"_s << u";"_s << 3 << u"c"_s;
    QTest::newRow("past the end") << u"a;b;c"_s << u";"_s << 4 << QString();
    // The index counts from 1, and an index outside the text gives an empty string and no error.
    // An empty result therefore does not tell a missing token from an empty one.
    QTest::newRow("empty after final delimiter") << u"a;b;c;"_s << u";"_s << 4 << QString();
    QTest::newRow("index 0") << u"a;b;c"_s << u";"_s << 0 << QString();
    // Empty tokens keep their place: a is 1, the empty one 2 and c 3.
    QTest::newRow("empty middle token") << u"a;;c"_s << u";"_s << 3 << u"c"_s;
    QTest::newRow("whole delimiter only") << u"a<b<>c"_s << u"<>"_s << 1 << u"a<b"_s;
    // The last character is only half of the delimiter and so stays in the token.
    QTest::newRow("whole delimiter, second") << u"a<b<>c>"_s << u"<>"_s << 2 << u"c>"_s;
}

void tst_urCommon::getToken()
{
    QFETCH(QString, text);
    QFETCH(QString, delimiter);
    QFETCH(int, index);
    QFETCH(QString, token);

    QCOMPARE(GetToken(text, delimiter, index), token);
}

// ---- Dates and times

void tst_urCommon::dateTextToAD_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isROC");
    QTest::addColumn<QString>("result");

    // A ROC year becomes an AD year by adding 1911: 112 + 1911 = 2023. Separators are dropped.
    QTest::newRow("112/05/03 roc") << u"112/05/03"_s << true << u"20230503"_s;
    QTest::newRow("2023-05-03") << u"2023-05-03"_s << false << u"20230503"_s;
    // Month and day are taken over as typed, so 5 and 3 give 202353, six digits that look like a
    // year and a month. Callers have to pad them first.
    QTest::newRow("112/5/3 roc, not padded") << u"112/5/3"_s << true << u"202353"_s;
    QTest::newRow("99 roc") << u"99"_s << true << u"2010"_s;
    QTest::newRow("23") << u"23"_s << false << u"2300"_s;
    // With digits following, the first three are the ROC year: 990 + 1911 = 2901, and 503 is left
    // over. A two-digit year needs a leading zero here, whereas 99 alone gives 2010.
    QTest::newRow("990503 roc") << u"990503"_s << true << u"2901503"_s;
    QTest::newRow("letters become zeros") << u" 112/0x/a3 "_s << true << u"20230003"_s;
    QTest::newRow("year not a number") << u"abcd0503"_s << false << u"00000503"_s;
    // When nothing is left after the separators are dropped, the result is empty and not the year
    // 1911.
    QTest::newRow("separators only") << u"/-/"_s << true << QString();
    QTest::newRow("empty") << QString() << false << QString();
}

void tst_urCommon::dateTextToAD()
{
    QFETCH(QString, text);
    QFETCH(bool, isROC);
    QFETCH(QString, result);

    QCOMPARE(DateTextToAD(text, isROC), result);
}

void tst_urCommon::formatDateText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isROC");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("result");

    // The way back from DateTextToAD: 2023 - 1911 = 112, with ROC years padded to three digits and
    // AD years to four.
    QTest::newRow("20230503 roc") << u"20230503"_s << true << u"/"_s << u"112/05/03"_s;
    QTest::newRow("20230503") << u"20230503"_s << false << u"/"_s << u"2023/05/03"_s;
    QTest::newRow("202305") << u"202305"_s << false << u"/"_s << u"2023/05"_s;
    QTest::newRow("2023 roc") << u"2023"_s << true << u"/"_s << u"112"_s;
    QTest::newRow("19110101 roc") << u"19110101"_s << true << u"/"_s << u"000/01/01"_s;
    // A date of zeros comes back unchanged, without separators, and is not turned into a negative
    // ROC year.
    QTest::newRow("zeros roc") << u"00000000"_s << true << u"/"_s << u"00000000"_s;
    QTest::newRow("zeros") << u"00000000"_s << false << u"/"_s << u"00000000"_s;
    // Text shorter than a four-digit year is only trimmed, in both calendars.
    QTest::newRow("123 roc") << u"123"_s << true << u"/"_s << u"123"_s;
    QTest::newRow("123") << u"123"_s << false << u"/"_s << u"123"_s;
    QTest::newRow("trimmed, other separator") << u" 20230503 "_s << false << u"-"_s << u"2023-05-03"_s;
    QTest::newRow("short text trimmed") << u" 12 "_s << false << u"/"_s << u"12"_s;
    QTest::newRow("roc year 1") << u"19120101"_s << true << u"."_s << u"001.01.01"_s;
    // Digits are padded after the sign, as printf pads them.
    QTest::newRow("before the roc era") << u"19100101"_s << true << u"/"_s << u"-001/01/01"_s;
    // A part that is no number counts as -1 and is printed as -01. Unreadable text is not refused
    // here; IsValidDateText is the function that tells.
    QTest::newRow("month not a number") << u"2023ab05"_s << false << u"/"_s << u"2023/-01/05"_s;
    // The first four characters are read as a signed number, so +023 is 23 and is padded to 0023.
    // In the next row -123 becomes -0123, the sign standing before the four digits.
    QTest::newRow("signed years") << u"+0230503"_s << false << u"/"_s << u"0023/05/03"_s;
    QTest::newRow("negative year") << u"-1230503"_s << false << u"/"_s << u"-0123/05/03"_s;
}

void tst_urCommon::formatDateText()
{
    QFETCH(QString, text);
    QFETCH(bool, isROC);
    QFETCH(QString, separator);
    QFETCH(QString, result);

    QCOMPARE(FormatDateText(text, isROC, separator), result);
}

void tst_urCommon::isValidDateText_data()
{
    // The text must have exactly the given length, and that length must be one with a meaning: 4
    // for a year, 6 with a month, 8 with a day, or 0 for a field left empty.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("valid");

    QTest::newRow("date") << u"20230503"_s << 8 << true;
    QTest::newRow("29 february, no leap year") << u"20230229"_s << 8 << false;
    QTest::newRow("29 february, leap year") << u"20240229"_s << 8 << true;
    QTest::newRow("year") << u"2023"_s << 4 << true;
    QTest::newRow("year and month") << u"202305"_s << 6 << true;
    QTest::newRow("month 13") << u"202313"_s << 6 << false;
    QTest::newRow("empty for length 0") << QString() << 0 << true;
    QTest::newRow("length differs") << u"2023"_s << 8 << false;
    // The text does have seven characters, but a year and a month with half a day is no date.
    QTest::newRow("length 7") << u"2023050"_s << 7 << false;
    QTest::newRow("not a number") << u"abcd0101"_s << 8 << false;
    QTest::newRow("year 0") << u"00000101"_s << 8 << false;
    QTest::newRow("day 0") << u"20230500"_s << 8 << false;
}

void tst_urCommon::isValidDateText()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(bool, valid);

    QCOMPARE(IsValidDateText(text, length), valid);
}

void tst_urCommon::isValidTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");

    // An empty time is valid, so a caller that requires one has to test for that itself.
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("0959") << u"0959"_s << true;
    QTest::newRow("2359") << u"2359"_s << true;
    QTest::newRow("hour 24") << u"2400"_s << false;
    QTest::newRow("minute 60") << u"0960"_s << false;
    QTest::newRow("space in the first four") << u"09 5"_s << false;
    QTest::newRow("leading space") << u" 959"_s << false;
    QTest::newRow("space in a short text") << u"9 "_s << false;
    // Minutes may be missing. Where they are given, 59 is the highest, as 23 is for the hours.
    QTest::newRow("hours only") << u"23"_s << true;
    // Only the first four characters are judged, so the impossible 99 seconds do not matter.
    QTest::newRow("seconds ignored") << u"235999"_s << true;
}

void tst_urCommon::isValidTimeText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);

    QCOMPARE(IsValidTimeText(text), valid);
}

// ---- Numbers

void tst_urCommon::numberMask_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("thousands");
    QTest::addColumn<QString>("mask");

    // The mask is the prefix, then ##0, a comma for grouping, and a point with one zero per
    // decimal. Grouped with two decimals that makes ##0 and , and .00 in a row.
    QTest::newRow("grouped, 2 decimals") << QString() << 2 << true << u"##0,.00"_s;
    QTest::newRow("integer") << QString() << 0 << false << u"##0"_s;
    QTest::newRow("grouped integer") << QString() << 0 << true << u"##0,"_s;
    QTest::newRow("prefix, 3 decimals") << u"#,"_s << 3 << false << u"#,##0.000"_s;
    // A negative count is treated like 0, so no point is left dangling at the end.
    QTest::newRow("negative decimals") << QString() << -1 << false << u"##0"_s;
}

void tst_urCommon::numberMask()
{
    QFETCH(QString, prefix);
    QFETCH(int, decimals);
    QFETCH(bool, thousands);
    QFETCH(QString, mask);

    QCOMPARE(NumberMask(prefix, decimals, thousands), mask);
}

void tst_urCommon::addRangeCondition_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("result");

    // Both bounds are trimmed before they are looked at. A bound of blanks is no bound, and with
    // neither given the condition comes back as it was.
    QTest::newRow("both empty") << u"A = 1"_s << u" "_s << QString() << u"A = 1"_s;
    // Bounds that are equal after trimming give a plain comparison. The expected texts are
    // compared character by character, so the two blanks before the equals sign count as well.
    QTest::newRow("equal") << QString() << u"W01"_s << u" W01 "_s << u" ( DDA001  = 'W01' )"_s;
    QTest::newRow("from only, after a condition")
        << u"A = 1"_s << u"20230501"_s << QString() << u"A = 1 and  ( DDA001 >= '20230501' )"_s;
    QTest::newRow("to only") << QString() << QString() << u"20230531"_s << u" ( DDA001 <= '20230531' )"_s;
    // SQL finds nothing with between when the higher value stands first. Both orders are written
    // and joined by or, so the user may enter the bounds either way round.
    QTest::newRow("range") << QString() << u"1"_s << u"9"_s
                           << u" (( DDA001 between '1' and '9' ) or ( DDA001 between '9' and '1' ))"_s;
    // A condition of blanks counts as none; otherwise the result would start with a stray and.
    QTest::newRow("blank condition") << u"  "_s << u"1"_s << QString() << u" ( DDA001 >= '1' )"_s;
    QTest::newRow("quote doubled") << QString() << u"O'Neil"_s << QString() << u" ( DDA001 >= 'O''Neil' )"_s;
    // Each quote in the value is doubled, so x' or '1'='1 turns into x'' or ''1''=''1 and stays
    // one string between the outer quotes.
    QTest::newRow("injection stays a literal")
        << QString() << u"x' or '1'='1"_s << QString() << u" ( DDA001 >= 'x'' or ''1''=''1' )"_s;
}

void tst_urCommon::addRangeCondition()
{
    QFETCH(QString, condition);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, result);

    QCOMPARE(AddRangeCondition(condition, u"DDA001"_s, from, to), result);
}

void tst_urCommon::addRangeConditionInSql_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QStringList>("matches");

    // O'Neil is in the table too, but sorts before the W codes and stays out of these ranges.
    const QStringList middle{u"W02"_s, u"W03"_s, u"W04"_s};
    QTest::newRow("in order") << u"W02"_s << u"W04"_s << middle;
    QTest::newRow("reversed") << u"W04"_s << u"W02"_s << middle;
    QTest::newRow("equal") << u"W03"_s << u"W03"_s << QStringList{u"W03"_s};
    QTest::newRow("quoted value") << u"O'Neil"_s << u"O'Neil"_s << QStringList{u"O'Neil"_s};
    // If the quotes ended the literal, '1'='1' would hold for every row and all six codes would
    // come back.
    QTest::newRow("injection matches nothing") << u"x' or '1'='1"_s << u"x' or '1'='1"_s << QStringList();
}

void tst_urCommon::addRangeConditionInSql()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QStringList, matches);

    // Passing false looks the connection up without opening it. The first data row finds none and
    // builds the table; later rows reuse it, since an in-memory SQLite database lasts as long as
    // its connection.
    QSqlDatabase db = QSqlDatabase::database(u"range"_s, false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"range"_s);
        db.setDatabaseName(u":memory:"_s);
        QVERIFY(db.open());
        QSqlQuery create(db);
        QVERIFY(create.exec(u"create table MOXDDA (DDA001 varchar(10))"_s));
        for (const QString &code : {u"W01"_s, u"W02"_s, u"W03"_s, u"W04"_s, u"W05"_s, u"O'Neil"_s}) {
            QSqlQuery insert(db);
            // Values are bound here, so that O'Neil gets into the table without the quoting that
            // is being tested.
            insert.prepare(u"insert into MOXDDA values (?)"_s);
            insert.addBindValue(code);
            QVERIFY(insert.exec());
        }
    }
    QSqlQuery query(db);
    // Starting from a condition that is always true lets the database parse the joining and as
    // well.
    const QString where = AddRangeCondition(u"1 = 1"_s, u"DDA001"_s, from, to);
    // The order by makes the list comparable, and the condition is printed if the database rejects
    // it.
    QVERIFY2(query.exec(u"select DDA001 from MOXDDA where "_s + where + u" order by DDA001"_s), qPrintable(where));
    QStringList found;
    while (query.next())
        found.append(query.value(0).toString());
    QCOMPARE(found, matches);
}

void tst_urCommon::compareFloat_data()
{
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<int>("result");

    // Differences below the tolerance count as equal: 0.000009 gives 0, while 0.00002 in the next
    // row gives -1.
    QTest::newRow("within 0.00001") << 1.0 << 1.000009 << 0;
    QTest::newRow("less") << 1.0 << 1.00002 << -1;
    QTest::newRow("greater") << 2.0 << 1.0 << 1;
}

void tst_urCommon::compareFloat()
{
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(int, result);

    QCOMPARE(CompareFloat(a, b), result);
}

void tst_urCommon::truncText3_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<qint64>("result");

    // Rounding to three decimals comes before cutting: 2.9999 becomes 3.000 and then 3, but 2.999
    // is kept as it is and cut to 2. This absorbs small errors from earlier arithmetic.
    QTest::newRow("rounds to three decimals first") << 2.9999 << qint64(3);
    // The cut goes towards zero, so -2.5 gives -2 and not -3.
    QTest::newRow("negative half") << -2.5 << qint64(-2);
    QTest::newRow("positive") << 2.999 << qint64(2);
    QTest::newRow("beyond 32 bits") << 12345678901.25 << qint64(12345678901);
    QTest::newRow("negative beyond 32 bits") << -9876543210.9 << qint64(-9876543210);
    QTest::newRow("tiny negative") << -0.0004 << qint64(0);
    // NaN gives 0 without an exception, unlike a value that is too large.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << qint64(0);
}

void tst_urCommon::truncText3()
{
    QFETCH(double, x);
    QFETCH(qint64, result);

    QCOMPARE(TruncText3(x), result);
}

void tst_urCommon::truncText3Overflow()
{
    // A qint64 ends near 9.2e18, so 1e30 has no valid result and both functions must throw instead
    // of returning a wrapped number.
    QVERIFY_THROWS_EXCEPTION(EConvertError, TruncText3(1e30));
    QVERIFY_THROWS_EXCEPTION(EConvertError, RoundTo(-1e30, 2));
}

void tst_urCommon::roundTo_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("result");

    // The double nearest to 2.675 lies slightly below it, so simple rounding would give 2.67. The
    // function has to make up for that, and for 1.005 likewise.
    QTest::newRow("2.675 to 2 digits") << 2.675 << 2 << 2.68;
    QTest::newRow("1.005 to 2 digits") << 1.005 << 2 << 1.01;
    QTest::newRow("-2.675 to 2 digits") << -2.675 << 2 << -2.68;
    // Halves go away from zero on both sides, so -2.5 gives -3 where TruncText3 gives -2.
    QTest::newRow("-2.5 to 0 digits") << -2.5 << 0 << -3.0;
    QTest::newRow("2.5 to 0 digits") << 2.5 << 0 << 3.0;
    QTest::newRow("0.000001 to 2 digits") << 0.000001 << 2 << 0.0;
    // Guards against correcting too much. Adding a half gives 2.9999, which TruncText3 would lift
    // to 3, but the right answer is 2. The next row is the same trap after scaling by 100:
    // 123.4996 must go to 123, not 124.
    QTest::newRow("2.4999 to 0 digits") << 2.4999 << 0 << 2.0;
    QTest::newRow("1.234996 to 2 digits") << 1.234996 << 2 << 1.23;
    QTest::newRow("-1.005 to 2 digits") << -1.005 << 2 << -1.01;
    QTest::newRow("large amount") << 123456789.125 << 2 << 123456789.13;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 2 << 0.0;
    // Negative digits round to the left of the point: 1250 / 100 = 12.5, which becomes 13 and then
    // 1300.
    QTest::newRow("to hundreds") << 1250.0 << -2 << 1300.0;
}

void tst_urCommon::roundTo()
{
    QFETCH(double, value);
    QFETCH(int, digits);
    QFETCH(double, result);

    // QCOMPARE allows doubles a tiny relative difference, so the last bit does not matter. Against
    // 0.0 that allowance is nothing, and the result must be exactly zero.
    QCOMPARE(RoundTo(value, digits), result);
}

// ---- Computer and registry

void tst_urCommon::computerName()
{
    QString address = u"a"_s, client = u"c"_s, user = u"u"_s, session = u"s"_s;
    // The test expects no terminal session client. QueryClient then returns false and leaves
    // client alone, so a caller can put a default there before asking.
    QVERIFY(!TWTSInfo().QueryClient(address, client, user, session));
    QCOMPARE(client, u"c"_s);

    const QString host = QSysInfo::machineHostName();
    // The argument is the fallback for a machine without a name, and the test accepts either case
    // because it cannot know where it runs.
    QCOMPARE(ComputerName(u"VK"_s), host.isEmpty() ? u"VK"_s : host);
}

void tst_urCommon::registryRoot()
{
    QCOMPARE(RegistryRoot(), Registry::Root::LocalMachine);
    Registry machine(Registry::Root::LocalMachine);
    // The key can be opened although the test never made it, so RegistryRoot() creates it. It must
    // not leave a WriteTest value behind there.
    QVERIFY(machine.openKeyReadOnly(u"Software\\Orvanta\\MOX"_s));
    QVERIFY(!machine.valueExists(u"WriteTest"_s));

    // A machine folder that cannot be written falls back to the user's root.
    const QString blocker = m_dir.filePath(u"blocker"_s);
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    setMachineFolder(blocker + u"/machine"_s);
    QCOMPARE(RegistryRoot(), Registry::Root::CurrentUser);
    setMachineFolder(m_dir.filePath(u"registry/machine"_s));
}

void tst_urCommon::registryString()
{
    const QString key = u"\\Software\\Orvanta\\MOX"_s;
    // The last argument selects reading (true) or writing (false). A missing value reads as empty,
    // and a write returns an empty string too, not the text it stored.
    QCOMPARE(RegistryString(key, u"ShowPrinterSetup"_s, QString(), true), QString());
    QCOMPARE(RegistryString(key, u"ShowPrinterSetup"_s, u"TRUE"_s, false), QString());
    // Value names are found regardless of case.
    QCOMPARE(RegistryString(key, u"showprintersetup"_s, QString(), true), u"TRUE"_s);
    Registry machine(Registry::Root::LocalMachine);
    QVERIFY(machine.openKeyReadOnly(key));
    QCOMPARE(machine.readString(u"ShowPrinterSetup"_s), u"TRUE"_s);

    // With the machine root unwritable, values go to and come from the user's root.
    const QString blocker = m_dir.filePath(u"blocker2"_s);
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    setMachineFolder(blocker + u"/machine"_s);
    // Study is in neither store yet, so the T read back below can only come from the write in
    // between.
    QCOMPARE(RegistryString(key, u"Study"_s, QString(), true), QString());
    RegistryString(key, u"Study"_s, u"T"_s, false);
    QCOMPARE(RegistryString(key, u"Study"_s, QString(), true), u"T"_s);
    Registry user(Registry::Root::CurrentUser);
    QVERIFY(user.openKeyReadOnly(key));
    QCOMPARE(user.readString(u"Study"_s), u"T"_s);
    setMachineFolder(m_dir.filePath(u"registry/machine"_s));
}

// An administrator's machine-wide "Study" in a store that ordinary users
// cannot write: every user reads it, a user's own value stands over it, and
// a write goes to the user's store, reported when that refuses it too.
void tst_urCommon::registryStringReadOnlyMachineStore()
{
    const QString key = u"\\Software\\Orvanta\\MOX"_s;
    const QString machineFolder = m_dir.filePath(u"readonly/machine"_s);
    const QString userFolder = m_dir.filePath(u"readonly/user"_s);
    // Both stores move to new folders, because ShowPrinterSetup and Study from the earlier tests
    // would otherwise show through.
    setMachineFolder(machineFolder);
    qputenv("MOX_REGISTRY_USER_DIR", userFolder.toLocal8Bit());
    // Preset so that the next check proves that a successful write clears the text.
    QString error = u"stale"_s;
    // Written while the folder still takes it, in the part of the administrator.
    RegistryString(key, u"Study"_s, u"/opt/study/player"_s, false, &error);
    QCOMPARE(error, QString());
    const QString machineFile = Registry::storeFileName(Registry::Root::LocalMachine);
    QVERIFY(QFile::exists(machineFile));
    const auto readOnly = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(machineFile, readOnly));
    // The folder loses its write permission along with the file, since a writable folder would
    // still let the file be replaced. The execute bits stay, as without them nothing inside could
    // be opened. Root is not held back by these bits, so the test needs an ordinary user.
    QVERIFY(QFile::setPermissions(machineFolder,
                                  readOnly | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    // The raw bytes are kept for comparison at the end, which shows any change to the machine
    // store and not just one to Study.
    const QByteArray machineBefore = [&] {
        QFile f(machineFile);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    QCOMPARE(RegistryRoot(), Registry::Root::CurrentUser);
    // The user's root is now the one for writing, but reading still falls through to the machine's
    // value.
    QCOMPARE(RegistryString(key, u"Study"_s, QString(), true), u"/opt/study/player"_s);
    QCOMPARE(RegistryString(key, u"ShowPrinterSetup"_s, QString(), true), QString());

    RegistryString(key, u"Study"_s, u"/home/clerk/player"_s, false, &error);
    QCOMPARE(error, QString());
    QCOMPARE(RegistryString(key, u"Study"_s, QString(), true), u"/home/clerk/player"_s);
    Registry user(Registry::Root::CurrentUser);
    QVERIFY(user.openKeyReadOnly(key));
    QCOMPARE(user.readString(u"Study"_s), u"/home/clerk/player"_s);

    // Neither store takes it: the failure is reported, nothing is changed.
    const QString blocker = m_dir.filePath(u"readonly/blocker"_s);
    QFile file(blocker);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The user's store now lies below a plain file and cannot be created. This also puts the
    // clerk's value out of reach, so the read below gives the machine's value again.
    qputenv("MOX_REGISTRY_USER_DIR", (blocker + u"/user"_s).toLocal8Bit());
    // A failed write does not throw; the caller learns of it only through the error text.
    RegistryString(key, u"Study"_s, u"lost"_s, false, &error);
    QVERIFY(!error.isEmpty());
    QCOMPARE(RegistryString(key, u"Study"_s, QString(), true), u"/opt/study/player"_s);
    QFile machine(machineFile);
    QVERIFY(machine.open(QIODevice::ReadOnly));
    QCOMPARE(machine.readAll(), machineBefore);

    // Deleting a file needs write permission on its folder, so the temporary folder could not be
    // cleaned up without this.
    QFile::setPermissions(machineFolder, QFile::permissions(machineFolder) | QFileDevice::WriteOwner);
    QFile::setPermissions(machineFile, readOnly | QFileDevice::WriteOwner);
    qputenv("MOX_REGISTRY_USER_DIR", m_dir.filePath(u"registry/user"_s).toLocal8Bit());
    setMachineFolder(m_dir.filePath(u"registry/machine"_s));
}

// ---- Files and folders

void tst_urCommon::virtualStorePath()
{
    const QString base = m_dir.filePath(u"data/orvanta-mox/VirtualStore"_s);
    const QString temp = m_dir.filePath(u"temp"_s);
    const QString system = u"C:\\MOX\\LOG\\Sendout.Log"_s;

    // Nowhere yet: reading keeps the path, writing gives the per-user place.
    QCOMPARE(VirtualStorePath(system, true), system);
    // The drive letter is dropped and backslashes become slashes, so C:\MOX\LOG lands in MOX/LOG
    // below the base.
    QCOMPARE(VirtualStorePath(system, false), base + u"/MOX/LOG/Sendout.Log"_s);
    // Writing creates the folder but not the file. If it made the file too, the copy under TEMP
    // would not be found below.
    QVERIFY(QDir(base + u"/MOX/LOG"_s).exists());

    // Only under TEMP.
    QVERIFY(QDir().mkpath(temp + u"/MOX/LOG"_s));
    QFile inTemp(temp + u"/MOX/LOG/Sendout.Log"_s);
    QVERIFY(inTemp.open(QIODevice::WriteOnly));
    inTemp.close();
    QCOMPARE(VirtualStorePath(system, true), inTemp.fileName());

    // The per-user place wins once it exists.
    QFile perUser(base + u"/MOX/LOG/Sendout.Log"_s);
    QVERIFY(perUser.open(QIODevice::WriteOnly));
    perUser.close();
    QCOMPARE(VirtualStorePath(system, true), perUser.fileName());

    // A platform path is moved below the base as a whole.
    const QString platformPath = u"/opt/mox/MarginSettings.ini"_s;
    // With no drive letter to drop, the path is added to the base in full, opt included.
    QCOMPARE(VirtualStorePath(platformPath, false), base + platformPath);
    // The call above may have made the folder for this path, but it is the file that counts:
    // none.ini is nowhere, so the path comes back unchanged.
    QCOMPARE(VirtualStorePath(u"/opt/mox/none.ini"_s, true), u"/opt/mox/none.ini"_s);
}

void tst_urCommon::fileHelpersTakeSystemPaths()
{
    const QString folder = m_dir.filePath(u"files"_s);
    // Takes backslashes and a final separator, and creates the missing levels in one call.
    ForceFolders(folder + u"\\a\\b\\"_s);
    QVERIFY(QDir(folder + u"/a/b"_s).exists());

    const QString source = folder + u"/a/source.txt"_s;
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("content");
    file.close();
    const QString dest = folder + u"\\a\\b\\dest.txt"_s;
    QVERIFY(CopyFileOver(source, dest));
    // The target exists and is read-only when it is copied over a second time, so CopyFileOver has
    // to lift the protection first. The copy ends up writable.
    QVERIFY(Files::setReadOnly(folder + u"/a/b/dest.txt"_s, true));
    QVERIFY(CopyFileOver(source, dest));
    QVERIFY(!Files::isReadOnly(folder + u"/a/b/dest.txt"_s));

    QVERIFY(Files::setReadOnly(source, true));
    ClearReadOnly(source);
    QVERIFY(!Files::isReadOnly(source));
    QVERIFY(Files::setReadOnly(source, true));
    QVERIFY(DeleteFileForced(source));
    QVERIFY(!QFile::exists(source));
    // The file is already gone. Success means that it does not exist afterwards, so a second call
    // returns true as well.
    QVERIFY(DeleteFileForced(source));
}

// The guiless main still creates a QCoreApplication, which Qt needs to load the SQLite driver
// plugin, but asks for no display.
QTEST_GUILESS_MAIN(tst_urCommon)
#include "tst_urcommon.moc"
