// The company database on both backends: translated statements run, the log
// procedure, code requests with bound values, record-set answers.
#include "outside/host_app/HostDatabase.h"
#include "outside/host_app/HostLog.h"
#include "outside/host_app/HostPackets.h"
#include "outside/host_app/HostRequests.h"
#include "platform/data/RecordSetReader.h"
#include "platform/data/RecordStore.h"
#include "platform/os/Big5.h"

#include "tests/support/CompanyDatabases.h"
#include "tests/support/TestSupport.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class tst_HostDatabase : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    TCompanyDatabases m_databases{u"tst_hostdatabase"_s, 60};

#define DATABASE(backend) MOX_COMPANY_DATABASE(m_databases, backend)

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QString error;
        QVERIFY2(m_databases.Open(&error), qPrintable(error));
    }

    // The same statements and results for both backends: a program must not be able to tell which
    // of them answered. An empty expected text means that the value itself is not compared, only
    // that it is not null.
    void statements_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        for (const QString &backend : {u"sqlite"_s, u"postgresql"_s}) {
            // newRow takes a plain character pointer. The QByteArray built around each joined name
            // lives until the end of its statement, long enough for the pointer taken from it.
            const QByteArray b = backend.toLatin1();
            QTest::newRow(QByteArray(b + " concatenation").constData())
                << backend << u"select DDA003 +'('+DDA001+')' as X from MOXDDA where DDA001 = 'W02'"_s
                << u"桃園物流倉(W02)"_s;
            // "X = expression" in a select list names the column X; it is no comparison, so the
            // answer must be the joined text and not a truth value.
            QTest::newRow(QByteArray(b + " alias assignment").constData())
                << backend << u"select X = DDA002 + '/' + DDA001 from MOXDDA where DDA001 = 'W01'"_s << u"總倉/W01"_s;
            QTest::newRow(QByteArray(b + " isnull and len").constData())
                << backend << u"select X = LEN(ISNULL(NULL, 'abc')) from MOXDDA where DDA001 = 'W01'"_s << u"3"_s;
            // Plus sign and brackets mean something to the translation outside a literal, but here
            // they stand inside one and must survive. The doubled quote becomes a single one and
            // the N prefix disappears: a'b + [c]臺.
            QTest::newRow(QByteArray(b + " literal stays").constData())
                << backend << u"select X = 'a''b + [c]' + N'臺' from MOXDDA where DDA001 = 'W01'"_s << u"a'b + [c]臺"_s;
            // Neither backend has a sysobjects table of its own. The count is 2 because both the
            // procedure SaveToMOXBUE and the table MOXBUE must be found in it.
            QTest::newRow(QByteArray(b + " sysobjects").constData())
                << backend
                << u"SELECT X = count(*) FROM  sysobjects WHERE (name = 'SaveToMOXBUE' or  name = 'MOXBUE' )"_s
                << u"2"_s;
            QTest::newRow(QByteArray(b + " negation in a union").constData())
                << backend
                << u"select X = sum(A) from (select KEA023 as A from WVTKEA union all select KFA023*(-1) from WVTKFA) as T"_s
                << QString();
        }
    }
    void statements()
    {
        QFETCH(QString, backend);
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        DATABASE(backend);
        const TQueryAnswer answer = db->Execute(sql);
        QVERIFY2(answer.Ok, qPrintable(answer.Error));
        QVERIFY(answer.HasRows);
        QCOMPARE(answer.Rows.size(), 1);
        // PostgreSQL folds unquoted names to lower case, so an exact X shows that the column name
        // kept the case the program wrote.
        QCOMPARE(answer.Columns.first().Name, u"X"_s);
        if (!expected.isEmpty())
            QCOMPARE(answer.Rows.first().first().toString(), expected);
        else
            QVERIFY(!answer.Rows.first().first().isNull());
    }

    // SQL a user typed runs read-only: reads answer, every kind of write
    // fails and leaves nothing behind, and the connection writes again after.
    void readOnly_data()
    {
        TCompanyDatabases::AddBackends();
    }
    void readOnly()
    {
        QFETCH(QString, backend);
        DATABASE(backend);
        const auto count = [db](const QString &table) {
            return db->Query(u"SELECT count(*) FROM "_s + table).Rows.value(0).value(0).toInt();
        };
        const int warehouses = count(u"MOXDDA"_s);
        const int logRows = count(u"MOXBUE"_s);
        const TQueryAnswer read = db->ExecuteReadOnly(u"select DDA001 from MOXDDA where DDA001 = 'W01'"_s);
        QVERIFY2(read.Ok, qPrintable(read.Error));
        QCOMPARE(read.Rows.size(), 1);
        for (const QString &sql :
             {u"delete from MOXDDA"_s, u"update MOXDDA set DDA003 = 'x'"_s, u"create table EVIL (A int)"_s,
              u"insert into MOXDDA (DDA001) values ('ZZ')"_s, u"select 1 as A; commit; delete from MOXDDA"_s,
              u"select 1 as A; delete from MOXDDA"_s, u"exec dbo.SaveToMOXBUE @BUE002='READONLY'"_s}) {
            QVERIFY2(!db->ExecuteReadOnly(sql).Ok, qPrintable(sql));
        }
        QCOMPARE(count(u"MOXDDA"_s), warehouses);
        QVERIFY(!db->HasTable(u"EVIL"_s));
        QVERIFY(db->Execute(u"exec dbo.SaveToMOXBUE @BUE002='READONLY'"_s).Ok);
        QCOMPARE(count(u"MOXBUE"_s), logRows + 1);
        db->Query(u"DELETE FROM MOXBUE WHERE BUE002 = 'READONLY'"_s);
    }

    void failures_data()
    {
        TCompanyDatabases::AddBackends();
    }
    void failures()
    {
        QFETCH(QString, backend);
        DATABASE(backend);
        QVERIFY(!db->Execute(u"select * from NO_SUCH_TABLE"_s).Ok);
        QVERIFY(!db->Execute(u"select 'open"_s).Ok);
        QVERIFY(!db->Execute(u"exec dbo.NoSuchProcedure @A='1'"_s).Ok);
        QVERIFY(!db->Execute(u"exec dbo.SaveToMOXBUE @BUE999='1'"_s).Ok);
        QVERIFY(!db->Execute(u"exec dbo.SaveToMOXBUE @BUE002=DDA001"_s).Ok);
        // The answer of a failed statement, and the request handler's log.
        THostLog log;
        THostRequests requests(*db, log);
        QCOMPARE(
            requests.Answer(
                0,
                u"<MOX><ServerPack MaxRows=\"0\"><SQL><![CDATA[select * from NO_SUCH_TABLE]]></SQL></ServerPack></MOX>"_s),
            u"FALSE"_s);
        QCOMPARE(log.Warnings().size(), 1);
        QCOMPARE(requests.Answer(0, u"<MOX><ServerPack>"_s), u"FALSE"_s);
        QCOMPARE(log.ErrorCount(), 1);
    }

    void logProcedure_data()
    {
        TCompanyDatabases::AddBackends();
    }
    void logProcedure()
    {
        QFETCH(QString, backend);
        DATABASE(backend);
        const TQueryAnswer call =
            db->Execute(u"exec dbo.SaveToMOXBUE @BUE002='KQDRP11', @BUE003='x''); DELETE FROM MOXBUE; --', @BUE004='', "
                        "@BUE005='PC', @BUE006='2A', @BUE007='', @BUE008='', @BUE901='ADMIN', @BUE903='ADMIN'"_s);
        QVERIFY2(call.Ok, qPrintable(call.Error));
        const TQueryAnswer rows = db->Query(u"SELECT BUE003, BUE006, BUE902 FROM MOXBUE"_s);
        QCOMPARE(rows.Rows.size(), 1);
        QCOMPARE(rows.Rows[0][0].toString(), u"x'); DELETE FROM MOXBUE; --"_s);
        QCOMPARE(rows.Rows[0][1].toString(), u"2A"_s);
        QCOMPARE(rows.Rows[0][2].toString().size(), 14);
        db->Query(u"DELETE FROM MOXBUE"_s);
    }

    void fetchErrorFailsTheAnswer()
    {
        // Only PostgreSQL is tested, since ending the server process is what breaks the fetch;
        // SQLite has no such process.
        DATABASE(u"postgresql"_s);
        // A connection of its own: the statement ends its server process after
        // 3 000 rows, once rows are streaming to the host.
        THostDatabase doomed;
        QString error;
        QVERIFY2(doomed.Open(db->Connection(), false, &error), qPrintable(error));
        // CASE calls the function for row 3000 alone. The other rows get a null in Y, and the
        // 200000 rows make sure that many are still to come when the connection breaks.
        const QString sql = u"SELECT g AS X, CASE WHEN g = 3000 THEN pg_terminate_backend(pg_backend_pid()) END AS Y"
                            " FROM generate_series(1, 200000) AS g"_s;
        const TQueryAnswer answer = doomed.Query(sql);
        // The statement itself started well, so success cannot be judged by that. An error during
        // the fetch has to clear the rows already read too, or a program would take the first part
        // for the full result.
        QVERIFY(!answer.Ok);
        QVERIFY2(answer.Error.startsWith(u"fetching the rows failed after"_s), qPrintable(answer.Error));
        QVERIFY(answer.Rows.isEmpty());
        // Through the request handler the plug-in sees a failed statement.
        THostDatabase doomedAgain;
        // The first connection died with its server process, so the same statement needs a new one
        // here.
        QVERIFY2(doomedAgain.Open(db->Connection(), false, &error), qPrintable(error));
        THostLog log;
        THostRequests requests(doomedAgain, log);
        QCOMPARE(requests.Answer(0, u"<MOX><ServerPack MaxRows=\"0\"><SQL><![CDATA["_s + sql
                                        + u"]]></SQL></ServerPack></MOX>"_s),
                 THostRequests::FailedAnswer());
        QCOMPARE(log.Warnings().size(), 1);
    }

    void backslashesStayInTheirLiteral()
    {
        DATABASE(u"postgresql"_s);
        // A database that reads strings the old way, with backslash escapes.
        const QString name = u"tst_scs_%1"_s.arg(QCoreApplication::applicationPid());
        QVERIFY(db->Query(u"CREATE DATABASE "_s + name).Ok);
        // The setting applies to sessions that start afterwards, so it has to be made before
        // legacy is opened.
        QVERIFY(db->Query(u"ALTER DATABASE "_s + name + u" SET standard_conforming_strings = off"_s).Ok);
        {
            THostConnection connection = db->Connection();
            connection.Database = name;
            // The schema of the shared connection does not exist in the new database.
            connection.Schema.clear();
            THostDatabase legacy;
            QString error;
            QVERIFY2(legacy.Open(connection, false, &error), qPrintable(error));
            QVERIFY(legacy.Query(u"CREATE TABLE MOXDDA (DDA001 varchar(10))"_s).Ok);
            QVERIFY(legacy.Query(u"INSERT INTO MOXDDA VALUES ('W01'), ('W02')"_s).Ok);
            // A warehouse bound typed as \' or 1=1 -- arrives with its quote doubled.
            const TQueryAnswer answer =
                legacy.Execute(u"select X = count(*) from MOXDDA where DDA001 >= '\\'' or 1=1 --'"_s);
            QVERIFY2(answer.Ok, qPrintable(answer.Error));
            // Read properly, the condition is a single literal: \' or 1=1 -- with its quote
            // undoubled. If the backslash escaped the first quote, the second would close the
            // literal, "or 1=1" would become SQL and both rows would match, giving 2.
            QCOMPARE(answer.Rows.first().first().toInt(), 0);
            // With backslash escapes on, this literal would never close and the statement would
            // fail. Its success shows that the connection reads strings the standard way although
            // the database's default says otherwise.
            const TQueryAnswer backslash = legacy.Query(u"SELECT '\\' AS X"_s);
            QVERIFY2(backslash.Ok, qPrintable(backslash.Error));
            QCOMPARE(backslash.Rows.first().first().toString(), u"\\"_s);
        }
        // PostgreSQL refuses to drop a database that still has sessions, so legacy had to leave
        // its scope first.
        QVERIFY(db->Query(u"DROP DATABASE "_s + name).Ok);
    }

    // Another connection holds the file while the host tries to open it. The message must name the
    // lock, because calling a sound file unreadable would send the user looking for damage.
    void lockedSQLiteFileIsReportedAsLocked()
    {
        const QString file = m_dir.filePath(u"locked.db"_s);
        {
            QSqlDatabase writer = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"locker"_s);
            writer.setDatabaseName(file);
            writer.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=0"_s);
            QVERIFY(writer.open());
            QSqlQuery q(writer);
            QVERIFY(q.exec(u"CREATE TABLE T (A int)"_s));
            // An exclusive transaction keeps other connections from reading the new file as well,
            // so even an opening that only looks at it runs into the lock.
            QVERIFY(q.exec(u"BEGIN EXCLUSIVE"_s));
            QVERIFY(q.exec(u"INSERT INTO T VALUES (1)"_s));
            THostConnection connection;
            connection.File = file;
            THostDatabase db;
            QString error;
            QVERIFY(!db.Open(connection, false, &error));
            QVERIFY2(error.contains(u"is locked by another program"_s), qPrintable(error));
            QVERIFY(!error.contains(u"not a readable"_s));
            // Ends the transaction before the connection closes. The surrounding braces then
            // destroy query and connection ahead of removeDatabase, which would otherwise warn
            // about a connection in use.
            QVERIFY(q.exec(u"ROLLBACK"_s));
            writer.close();
        }
        QSqlDatabase::removeDatabase(u"locker"_s);
    }

    // Each row is one request for a code table: values select rows by code, filter is a condition
    // in SQL, order a sort column. A maxRows of -1 is used where the answer is not to be cut.
    void codeRequests_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("maxRows");
        QTest::addColumn<int>("rows"); // -1: the request fails
        for (const QString &backend : {u"sqlite"_s, u"postgresql"_s}) {
            const QByteArray b = backend.toLatin1();
            QTest::newRow(QByteArray(b + " filter").constData())
                << backend << u"MOXDIA"_s << QStringList() << u"DIA001='S01'"_s << QString() << -1 << 1;
            // The name ends in a blank and must still find the table MOXCCA.
            QTest::newRow(QByteArray(b + " trailing blank in name").constData())
                << backend << u"MOXCCA "_s << QStringList() << u"CCA002='KQDRP11'"_s << QString() << -1 << 1;
            QTest::newRow(QByteArray(b + " values").constData())
                << backend << u"MOXDDA"_s << QStringList{u"W01"_s, u"W03"_s} << QString() << u"DDA001 DESC"_s << -1
                << 2;
            // Pasted into the statement, this value would make the condition true for every row.
            // Bound as a value it is merely a code nobody has, so the request succeeds with 0
            // rows.
            QTest::newRow(QByteArray(b + " quote in a value").constData())
                << backend << u"MOXDDA"_s << QStringList{u"x' OR '1'='1"_s} << QString() << QString() << -1 << 0;
            // The table has at least the warehouses W01, W02 and W03, so an answer of 2 rows shows
            // that the limit was applied.
            QTest::newRow(QByteArray(b + " row limit").constData())
                << backend << u"MOXDDA"_s << QStringList() << QString() << u"DDA001"_s << 2 << 2;
            QTest::newRow(QByteArray(b + " unknown table").constData())
                << backend << u"NOSUCH"_s << QStringList() << QString() << QString() << -1 << -1;
            // Names of tables and sort columns cannot be bound like values. A text that is more
            // than a name must make the request fail instead of reaching the database.
            QTest::newRow(QByteArray(b + " table name with SQL").constData())
                << backend << u"MOXDDA; DROP TABLE MOXDDA"_s << QStringList() << QString() << QString() << -1 << -1;
            QTest::newRow(QByteArray(b + " order with SQL").constData())
                << backend << u"MOXDDA"_s << QStringList() << QString() << u"DDA001; DROP TABLE MOXDDA"_s << -1 << -1;
        }
    }
    void codeRequests()
    {
        QFETCH(QString, backend);
        QFETCH(QString, table);
        QFETCH(QStringList, values);
        QFETCH(QString, filter);
        QFETCH(QString, order);
        QFETCH(int, maxRows);
        QFETCH(int, rows);
        DATABASE(backend);
        TCodePacket packet;
        packet.Name = table;
        packet.Id = u"001"_s;
        packet.Values = values;
        packet.Filter = filter;
        packet.OrderBy = order;
        packet.MaxRows = maxRows;
        const TQueryAnswer answer = db->Code(packet);
        // Failure and an empty result are different outcomes: -1 expects the request to be
        // refused, 0 expects it to work and find nothing.
        if (rows < 0) {
            QVERIFY(!answer.Ok);
        } else {
            QVERIFY2(answer.Ok, qPrintable(answer.Error));
            QCOMPARE(answer.Rows.size(), rows);
        }
        // Checked after every request, so a DROP TABLE that got through would show at once and not
        // as a puzzling failure in a later test.
        QVERIFY(db->HasTable(u"MOXDDA"_s));
        // Of the rows with values W01 and W03, the descending order must put W03 first; without it
        // the count alone would pass.
        if (order == u"DDA001 DESC"_s)
            QCOMPARE(answer.Rows.first().first().toString(), u"W03"_s);
    }

    // The column types of answers as the data layer's reader takes them.
    // SQLite types an expression column by its first value: the column widens
    // to what later values need.
    void answerTypes_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("sql");
        // Kept as plain numbers for the data table; the test casts them back to TFieldType.
        QTest::addColumn<QList<int>>("types");  // none: the request fails
        QTest::addColumn<QStringList>("texts"); // of the last row; a null text is not compared
        for (const QString &backend : {u"sqlite"_s, u"postgresql"_s}) {
            const QByteArray b = backend.toLatin1();
            // Both columns start with a small whole number. X then meets 2.5 and has to become a
            // float; Y meets 5000000000, above the 32-bit limit of 2147483647, and has to become a
            // large integer. Sorting by X makes the second pair the last row, which is the one
            // compared.
            QTest::newRow(QByteArray(b + " widened numbers").constData())
                << backend
                << u"select X, Y from (select 1 as X, 2 as Y union all select 2.5, 5000000000) as T order by X"_s
                << QList<int>{ftFloat, ftLargeint} << QStringList{u"2.5"_s, u"5000000000"_s};
            // A number column cannot widen to text, so the whole request fails on SQLite, which
            // sorts the 1 before 'abc'. PostgreSQL refuses the statement itself, since 'abc' is no
            // integer.
            QTest::newRow(QByteArray(b + " text in a number column").constData())
                << backend << u"select X from (select 1 as X union all select 'abc') as T order by 1"_s << QList<int>()
                << QStringList();
        }
        // SQLite declares no digits of NUMERIC columns; PostgreSQL does.
        QTest::newRow("sqlite decimal column") << u"sqlite"_s << u"select KEA023, KEA001 from WVTKEA"_s
                                               << QList<int>{ftFloat, ftWideString} << QStringList();
        QTest::newRow("postgresql decimal column") << u"postgresql"_s << u"select KEA023, KEA001 from WVTKEA"_s
                                                   << QList<int>{ftBCD, ftWideString} << QStringList();
        // One column for each type the server can send. In the texts the numeric loses its padding
        // zeros (12.34, not 12.3400) and the timestamp its half second, and the null column still
        // has the type of text.
        QTest::newRow("postgresql types")
            << u"postgresql"_s
            << u"select CAST(2 AS smallint) AS S, CAST(3 AS bigint) AS L, CAST(1.25 AS float8) AS F,"
               " CAST(12.34 AS numeric(18,4)) AS D, true AS B, DATE '2024-01-02' AS DA,"
               " TIMESTAMP '2024-01-02 03:04:05.5' AS TS, TIME '03:04:05' AS TI, CAST('ab' AS varchar(10)) AS V,"
               " decode('00ff', 'hex') AS BY, CAST(NULL AS text) AS N"_s
            << QList<int>{ftInteger,   ftLargeint, ftFloat,      ftBCD,  ftBoolean,   ftDate,
                          ftTimeStamp, ftTime,     ftWideString, ftBlob, ftWideString}
            << QStringList{
                   u"2"_s,        u"3"_s,  u"1.25"_s, u"12.34"_s, u"True"_s, u"2024-01-02"_s, u"2024-01-02 03:04:05"_s,
                   u"03:04:05"_s, u"ab"_s, QString(), u""_s};
    }
    void answerTypes()
    {
        QFETCH(QString, backend);
        QFETCH(QString, sql);
        QFETCH(QList<int>, types);
        QFETCH(QStringList, texts);
        DATABASE(backend);
        THostLog log;
        THostRequests requests(*db, log);
        const QString answer = requests.Answer(0, u"<MOX><ServerPack MaxRows=\"0\"><SQL><![CDATA["_s + sql
                                                      + u"]]></SQL></ServerPack></MOX>"_s);
        // No expected types means the request must fail. The test returns here because there is no
        // record set to read.
        if (types.isEmpty()) {
            QCOMPARE(answer, THostRequests::FailedAnswer());
            QCOMPARE(log.Warnings().size(), 1);
            return;
        }
        QString error;
        // The answer goes through the reader the data layer uses, so the types checked are those a
        // program would see and not just the ones written into the XML.
        const std::shared_ptr<TRecordStore> store = TRecordSetReader::Read(answer.toUtf8(), &error);
        QVERIFY2(store, qPrintable(error + log.Warnings().join(u';') + answer.left(300)));
        QVERIFY(store->RowCount() > 0);
        QCOMPARE(store->FieldDefs().Count(), types.size());
        const int last = store->RowCount() - 1;
        for (int i = 0; i < types.size(); ++i) {
            const TFieldDef &def = store->FieldDefs()[i];
            // Comparing names makes a failure report readable type names instead of two numbers.
            QCOMPARE(DataTypes::FieldTypeName(def.DataType), DataTypes::FieldTypeName(TFieldType(types[i])));
            // Precision and scale are part of this type. The decimal columns in the data table
            // that arrive as ftBCD are all numeric(18,4).
            if (def.DataType == ftBCD)
                QCOMPARE(std::pair(def.Precision, def.Scale), std::pair(18, 4));
            // Rows of the data table without texts check the types alone.
            if (i < texts.size() && !texts[i].isNull())
                QCOMPARE(DataTypes::ValueToText(store->Column(i).Value(last)), texts[i]);
        }
    }

    void answersAreRecordSets_data()
    {
        TCompanyDatabases::AddBackends();
    }
    void answersAreRecordSets()
    {
        QFETCH(QString, backend);
        DATABASE(backend);
        THostLog log;
        THostRequests requests(*db, log);
        const QString packet = u"<MOX><ServerPack MaxRows=\"2\"><SQL><![CDATA[select DDA001, DDA003, NULL as NOVALUE, "
                               "KEB002, KEB007 from MOXDDA, WVTKEB order by DDA001]]></SQL></ServerPack></MOX>"_s;
        const QString text = requests.Answer(0, packet);
        QVERIFY2(text.startsWith(u"<xml"_s), qPrintable(text.left(300) + log.Warnings().join(u";"_s)));
        QCOMPARE(text.count(u"<z:row "_s), 2);
        QVERIFY(text.contains(u"name='DDA003'"_s));
        QVERIFY(text.contains(u"DDA003='台北總倉'"_s));
        QVERIFY(!text.contains(u"NOVALUE='"_s));
        QVERIFY(text.contains(u"dt:type='int'"_s) || text.contains(u"dt:type='i8'"_s));
        // The system's reader takes the answer as it comes.
        QString error;
        const std::shared_ptr<TRecordStore> store = TRecordSetReader::Read(text.toUtf8(), &error);
        QVERIFY2(store, qPrintable(error));
        QCOMPARE(store->RowCount(), 2);
        QCOMPARE(store->FieldDefs().Count(), 5);
        const QString report =
            requests.Answer(0, u"<MOX><ServerPack MaxRows=\"0\"><SQL><![CDATA[select KEA001, KEA023,"
                               " KEA021, KEB002, KEB007*(-1) as Q, DDA003 +'('+KEB006+')' as KEB006C from WVTKEA"
                               " left join WVTKEB on KEA001=KEB001 left join MOXDDA on DDA001=KEB006]]></SQL>"
                               "</ServerPack></MOX>"_s);
        const std::shared_ptr<TRecordStore> rows = TRecordSetReader::Read(report.toUtf8(), &error);
        QVERIFY2(rows, qPrintable(error));
        QCOMPARE(rows->RowCount(), 60);
        // The host's 8-bit form: Big5 both ways.
        const QByteArray bytes = requests.AnswerBytes(0, Big5::encode(packet));
        QCOMPARE(Big5::decode(bytes), text);
        QCOMPARE(requests.Answer(9, u"120001002"_s), u"簽核代號 [%s] 不存在，請重新輸入！"_s);
        QCOMPARE(requests.Answer(9, u"12000100"_s), QString());
        QCOMPARE(requests.Answer(8, u"NOSUCH"_s), QString());
        QVERIFY(requests.Answer(8, u"kqdrp11"_s).contains(u"收入日報表"_s));
    }
};

QTEST_GUILESS_MAIN(tst_HostDatabase)
#include "tst_hostdatabase.moc"
