// End to end: moxhost in batch mode opens the test program, which exchanges
// every kind of request with it, on SQLite and on PostgreSQL.
#include "demo/DemoInstallation.h"
#include "outside/host_app/HostConnection.h"
#include "outside/host_app/HostDatabase.h"

#include "tests/support/PgTestDatabase.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

using TRows = QList<QMap<QString, QString>>;

// The rows of a record-set answer, by attribute name; nothing when it is none.
std::optional<TRows> Rows(const QString &answer)
{
    // QXmlStreamReader's name() is the local name without a prefix, so a prefixed element or
    // attribute is found by its bare name. Plain text such as "FALSE" is not XML and ends as an
    // error.
    QXmlStreamReader xml(answer);
    TRows rows;
    // Row elements count only once a data element has started; those ahead of it are passed over.
    bool data = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"data"_s)
            data = true;
        if (xml.isStartElement() && xml.name() == u"row"_s && data) {
            QMap<QString, QString> row;
            for (const QXmlStreamAttribute &a : xml.attributes())
                row.insert(a.name().toString(), a.value().toString());
            rows.append(row);
        }
    }
    // No data element means that the answer is no record set. A data element without rows gives an
    // empty list instead, and the tests rely on this difference.
    if (xml.hasError() || !data)
        return std::nullopt;
    return rows;
}

// What one moxhost process leaves behind: its exit code, its merged output and the transcript the
// test program wrote. Exchanges and Context stay empty when there is no transcript.
struct TRun
{
    int Exit = -1;
    QString Output;
    QJsonArray Exchanges;
    QString Context;
};

} // namespace

// initTestCase() builds the demo installations once, and the slots then start moxhost or moxdemo
// as separate processes on them. Most go through Run(), which collects output and transcript,
// while commandLine() starts its processes itself. The installations are shared, so rows written
// by one run are still there for the next.
class tst_HostApp : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_sqliteInstall;
    // Empty as long as no PostgreSQL server was found; Install() passes that on, and the
    // PostgreSQL rows test for it.
    QString m_pgInstall;
    QString m_pgConnection;
    TPgTestDatabase m_pgDatabase;

    // The programs under test are taken from the build folder named in the environment, and
    // initTestCase() checks that the file is there before anything is started.
    static QString Moxhost() { return qEnvironmentVariable("MOX_BUILD_DIR") + u"/bin/moxhost"_s; }

    // Registers three programs in one company database: HOSTTEST for the normal runs, NOENTRY and
    // NOMODULE for the failures in badInput(). It returns false as soon as the connection or one
    // of the inserts fails.
    static bool AddTestPrograms(const QString &install, const QString &connectionText)
    {
        const std::optional<THostConnection> c = THostConnection::Parse(connectionText, install);
        THostDatabase db;
        if (!c || !db.Open(*c, false))
            return false;
        for (const auto &[name, module] :
             {std::pair{u"HOSTTEST"_s, u"hosttestplugin.dll"_s}, std::pair{u"NOENTRY"_s, u"hostnoentry.dll"_s},
              std::pair{u"NOMODULE"_s, u"nosuchmodule.dll"_s}}) {
            // The second insert runs only if the first succeeded. Both carry the program's name,
            // as BCA002 in one table and BAB002 in the other, with ADMIN beside it in the second.
            if (!db.Query(
                       u"INSERT INTO MOXBCA (BCA001, BCA002, BCA003, BCA004, BCA005, BCA006) VALUES (9, ?, ?, ?, '0', '0.9')"_s,
                       {name, u"測試程式"_s, module})
                     .Ok
                || !db.Query(
                          u"INSERT INTO MOXBAB (BAB001, BAB002, BAB003, BAB004, BAB005) VALUES ('ADMIN', ?, 'TTTTTTTTTT', 'T', 'T')"_s,
                          {name})
                        .Ok)
                return false;
        }
        return true;
    }

    // Starts moxhost in batch mode on the installation and waits for it. The scenario and the
    // environment entries reach the child process only; the environment of the test itself stays
    // as it is.
    TRun Run(const QString &install, const QStringList &extra, const QString &scenario = {},
             const QMap<QString, QString> &environment = {})
    {
        TRun run;
        // A transcript left by an earlier run would otherwise be read as the result of this one if
        // the program stops before it writes its own.
        QFile::remove(install + u"/Temp/hosttest.json"_s);
        QFile script(install + u"/forms.txt"_s);
        // These answers come back in everyRequestKind() as numbers 13 and 14: the calendar's date,
        // and W02 ahead of W01. A change here must be made there too.
        if (script.open(QIODevice::WriteOnly))
            script.write("UWCALENDAR text 20240115\nUWcommon select DDA001=W02,W01\n");
        script.close();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Set even when it is empty, so a scenario in the caller's own environment cannot leak
        // into a normal run.
        env.insert(u"MOX_TEST_SCENARIO"_s, scenario);
        // Inserted last, so an entry given by the caller replaces an inherited one of the same
        // name.
        for (auto it = environment.cbegin(); it != environment.cend(); ++it)
            env.insert(it.key(), it.value());
        p.setProcessEnvironment(env);
        // Errors and normal output end up in one text, so the tests need not know which stream a
        // message was written to.
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(Moxhost(),
                QStringList{u"--install"_s, install, u"--batch"_s, u"--form-script"_s, script.fileName()} + extra);
        if (!p.waitForFinished(120000))
            p.kill();
        // exitCode() has a meaning only after a normal exit, so a crash is reported as -1, which
        // no test here accepts.
        run.Exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        run.Output = QString::fromLocal8Bit(p.readAll());
        QFile transcript(install + u"/Temp/hosttest.json"_s);
        if (transcript.open(QIODevice::ReadOnly)) {
            // Text that is not valid JSON gives an empty object, so a damaged transcript shows up
            // as missing exchanges.
            const QJsonObject o = QJsonDocument::fromJson(transcript.readAll()).object();
            run.Exchanges = o.value(u"exchanges"_s).toArray();
            run.Context = o.value(u"context"_s).toString();
        }
        return run;
    }

    // The installation folder for a backend named in a data row. An empty string means PostgreSQL
    // without a server; a name other than "postgresql" gives the SQLite folder.
    QString Install(const QString &backend)
    {
        if (backend == u"postgresql"_s) {
            if (m_pgInstall.isEmpty())
                return {};
            return m_pgInstall;
        }
        return m_sqliteInstall;
    }

private Q_SLOTS:
    // Creates the SQLite installation first and the PostgreSQL one only if a server is configured.
    // Each member that holds a folder is set after its databases are ready. A failed check here
    // makes Qt Test skip the test slots.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY2(QFile::exists(Moxhost()), qPrintable(Moxhost()));
        TDemoOptions options;
        options.Out = m_dir.filePath(u"sqlite"_s);
        // everyRequestKind() expects a count of at least this many in the first answer.
        options.Lines = 300;
        QString error;
        QVERIFY2(DemoInstallation::Create(options, &error), qPrintable(error));
        // Each company has a database of its own, so the test programs have to be registered in
        // both.
        QVERIFY(AddTestPrograms(options.Out, u"DATA/DEMO1.db"_s));
        QVERIFY(AddTestPrograms(options.Out, u"DATA/DEMO2.db"_s));
        m_sqliteInstall = options.Out;

        // Without a server the remaining setup is left out. The SQLite tests still run, and
        // m_pgInstall stays empty.
        if (TPgTestDatabase::Server().isEmpty())
            return;
        QVERIFY2(m_pgDatabase.Create(u"moxhosttest"_s, &error), qPrintable(error));
        m_pgConnection = m_pgDatabase.ConnectionString();
        // The options are reused, so the PostgreSQL installation gets the same number of lines;
        // only the folder and the database change.
        options.Out = m_dir.filePath(u"postgresql"_s);
        options.Database = m_pgConnection;
        QVERIFY2(DemoInstallation::Create(options, &error), qPrintable(error));
        // Here the companies are schemas of one database, selected by appending the schema to the
        // shared connection string.
        QVERIFY(AddTestPrograms(options.Out, m_pgConnection + u" schema=demo1"_s));
        QVERIFY(AddTestPrograms(options.Out, m_pgConnection + u" schema=demo2"_s));
        m_pgInstall = options.Out;
    }

    // Qt Test calls this even when initTestCase() returned early, so Drop() also runs when
    // Create() was not called.
    void cleanupTestCase() { m_pgDatabase.Drop(); }

    // Both companies on both backends. The row names carry the product type, DA1 for DEMO1 and DA2
    // for DEMO2, which is checked in the context below.
    void everyRequestKind_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("company");
        QTest::newRow("sqlite DA1") << u"sqlite"_s << u"DEMO1"_s;
        QTest::newRow("sqlite DA2") << u"sqlite"_s << u"DEMO2"_s;
        QTest::newRow("postgresql DA1") << u"postgresql"_s << u"DEMO1"_s;
        QTest::newRow("postgresql DA2") << u"postgresql"_s << u"DEMO2"_s;
    }
    void everyRequestKind()
    {
        QFETCH(QString, backend);
        QFETCH(QString, company);
        const QString install = Install(backend);
        if (install.isEmpty())
            MOX_SKIP_OR_FAIL("no PostgreSQL server: set MOX_PG_HOST (and MOX_PG_PORT, MOX_PG_USER), e.g. through "
                             "scripts/pg-test-server.sh");
        const TRun run = Run(install, {u"--company"_s, company, u"--program"_s, u"HOSTTEST"_s});
        QVERIFY2(run.Exit == 0, qPrintable(run.Output));
        // The answers are addressed by position, in the order in which the transcript lists the
        // exchanges. A request added in the middle shifts the numbers below it. QCOMPARE leaves
        // the slot on another size, so those indexes stay in range.
        QCOMPARE(run.Exchanges.size(), 15);
        auto answer = [&](int i) { return run.Exchanges[i].toObject().value(u"answer"_s).toString(); };

        const std::optional<TRows> count = Rows(answer(0));
        QVERIFY(count && count->size() == 1);
        QVERIFY(count->first().value(u"N"_s).toInt() >= 300);
        // This answer is a plain word and no record set, so it is compared as text.
        QCOMPARE(answer(1), u"FALSE"_s);
        const std::optional<TRows> objects = Rows(answer(2));
        QVERIFY(objects);
        QCOMPARE(objects->size(), 2);
        QVERIFY(Rows(answer(3))); // the log procedure: an empty record set

        // The report must have rows, and the first is checked for columns by name. On failure the
        // start of the raw answer is printed, since an error text would not parse as a record set.
        const std::optional<TRows> report = Rows(answer(4));
        QVERIFY2(report && !report->isEmpty(), qPrintable(answer(4).left(400)));
        const QMap<QString, QString> &line = report->first();
        QVERIFY(line.contains(u"KEA001"_s) && line.contains(u"KEB011"_s) && line.contains(u"DFA002"_s));
        // The companies differ in the report. For DEMO2 the text in KEB006C must end with the
        // value of KEB006 in parentheses: a KEB006 of 10 needs an ending of "(10)". For DEMO1 at
        // least one row must have 34 as its SOURCE.
        if (company == u"DEMO2"_s)
            QVERIFY2(line.value(u"KEB006C"_s).endsWith(u'(' + line.value(u"KEB006"_s) + u')'),
                     qPrintable(line.value(u"KEB006C"_s)));
        else
            QVERIFY(std::any_of(report->begin(), report->end(),
                                [](const auto &r) { return r.value(u"SOURCE"_s) == u"34"_s; }));

        const std::optional<TRows> label = Rows(answer(5));
        QVERIFY(label && label->size() == 1);
        // Keys of a QMap are case-sensitive, so both spellings of the column name are accepted.
        // The label contains "]]>", which would end a CDATA section early, and it must arrive
        // unchanged.
        QCOMPARE(label->first().value(u"LABEL"_s, label->first().value(u"Label"_s)), u"台北總倉 ]]> W01"_s);

        const std::optional<TRows> signoff = Rows(answer(6));
        QVERIFY(signoff && signoff->size() == 1);
        QCOMPARE(signoff->first().value(u"DIA003"_s), u"總經理"_s);
        const std::optional<TRows> settings = Rows(answer(7));
        QVERIFY(settings && settings->size() == 1);
        QCOMPARE(settings->first().value(u"CCA005"_s), u"S01"_s);
        const std::optional<TRows> customer = Rows(answer(8));
        QVERIFY(customer && customer->size() == 1);
        const std::optional<TRows> quoted = Rows(answer(9));
        // The answer must still be a record set, so an SQL error caused by the quote would fail
        // here; the next check then wants it without rows.
        QVERIFY(quoted);
        QVERIFY2(quoted->isEmpty(), "a quote in a code value must stay data");

        QVERIFY(answer(10).contains(u"HOSTTEST"_s));
        QCOMPARE(answer(11), u"查無符合條件的資料！"_s);
        QCOMPARE(answer(12), QString());
        QCOMPARE(answer(13), u"20240115"_s);
        // A tab separates the columns of a picked row and a carriage return separates the rows.
        // W02 comes first because the form script names it first.
        QCOMPARE(answer(14), u"W02\t桃園物流倉\rW01\t台北總倉"_s);

        // The context is the text the program was given at its start. The product type in it must
        // follow from the company chosen on the command line.
        QVERIFY(run.Context.contains(u"ProductType=\"%1\""_s.arg(company == u"DEMO1"_s ? u"DA1"_s : u"DA2"_s)));
        QVERIFY(run.Context.contains(u"<_ParamValue1><![CDATA[1]]></_ParamValue1>"_s));
        QVERIFY(run.Context.contains(u"CAA004=\"NTD\""_s));
        // Checked without regard to case, so the word must not appear in the context as an
        // element, an attribute or a value.
        QVERIFY(!run.Context.contains(u"password"_s, Qt::CaseInsensitive));

        // The log procedure wrote its row with the quote kept as data.
        const QString setting = backend == u"sqlite"_s ? QString(install + u"/DATA/"_s + company + u".db"_s)
                                                       : QString(m_pgConnection + u" schema="_s + company.toLower());
        // Opens the database the run has just used: a file under DATA for SQLite, or the company's
        // schema for PostgreSQL, whose name is in lower case, so DEMO1 becomes demo1.
        const std::optional<THostConnection> c = THostConnection::Parse(setting, install);
        THostDatabase db;
        QVERIFY(c && db.Open(*c, false));
        const TQueryAnswer logged = db.Query(u"SELECT BUE003, BUE006 FROM MOXBUE WHERE BUE002 = 'HOSTTEST'"_s);
        QVERIFY(logged.Ok && !logged.Rows.isEmpty());
        QCOMPARE(logged.Rows.last().value(0).toString(), u"O'Brien"_s);
    }

    // Each row has the arguments after the fixed ones, the scenario for the test program and a
    // part of the message that must be printed. The scenario is empty where the arguments alone
    // cause the failure.
    void badInput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("message");
        const QStringList test = {u"--program"_s, u"HOSTTEST"_s};
        QTest::newRow("malformed packet") << test << u"badpacket"_s << u"malformed SQL packet"_s;
        QTest::newRow("unknown kind") << test << u"badkind"_s << u"unknown data request kind 5"_s;
        QTest::newRow("program throws") << test << u"throw"_s << u"failed on purpose"_s;
        QTest::newRow("no window") << test << u"nowindow"_s << u"created no window"_s;
        // NOMODULE and NOENTRY depend on AddTestPrograms(): they must be registered, or the host
        // would stop at "no program", as it does for NOSUCH.
        QTest::newRow("missing module") << QStringList{u"--program"_s, u"NOMODULE"_s} << QString() << u"is missing"_s;
        QTest::newRow("no StartPlug") << QStringList{u"--program"_s, u"NOENTRY"_s} << QString()
                                      << u"exports no StartPlug"_s;
        QTest::newRow("unknown program") << QStringList{u"--program"_s, u"NOSUCH"_s} << QString() << u"no program"_s;
        QTest::newRow("missing database")
            << QStringList{u"--program"_s, u"HOSTTEST"_s, u"--db"_s, u"/nonexistent/x.db"_s} << QString()
            << u"does not exist"_s;
        // A file that is there but is no database must get a different message from the missing
        // file above.
        QTest::newRow("unreadable database") << QStringList{u"--program"_s, u"HOSTTEST"_s, u"--db"_s, u"MOX.ini"_s}
                                             << QString() << u"not a readable SQLite database"_s;
        QTest::newRow("unknown company") << QStringList{u"--program"_s, u"HOSTTEST"_s, u"--company"_s, u"NONE"_s}
                                         << QString() << u"no company"_s;
    }
    void badInput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, scenario);
        QFETCH(QString, message);
        const TRun run = Run(m_sqliteInstall, arguments, scenario);
        // Greater than zero and not just unequal to it, because Run() reports a crash as -1, and a
        // crash is no proper way to refuse bad input.
        QVERIFY2(run.Exit > 0, qPrintable(run.Output));
        QVERIFY2(run.Output.contains(message), qPrintable(run.Output));
    }

    // What moxhost and moxdemo say about their command lines: usage errors
    // exit 2 naming the one bad argument, failures 1 with a one-line reason,
    // and no warnings of Qt's reach the user.
    void commandLine_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        // {install} and {new} stand for folders; commandLine() puts the real paths in before it
        // starts the process.
        const QString install = u"{install}"_s;
        // A complete batch command on its own, so in the rows that extend it the added argument is
        // what must be refused.
        const QStringList batch = {u"--install"_s, install, u"--batch"_s, u"--program"_s, u"HOSTTEST"_s};
        // Adds a moxhost row. The display is there by default, so a row has to ask for a run
        // without one.
        const auto host = [](const char *name, const QStringList &arguments, int exitCode, const QString &message,
                             bool display = true) {
            QTest::newRow(name) << u"moxhost"_s << arguments << display << exitCode << message;
        };
        host("unknown option", {u"--bogus"_s}, 2, u"moxhost: Unknown option 'bogus'. (see --help)"_s);
        host("batch without program", {u"--batch"_s}, 2, u"--batch needs --program (see --help)"_s);
        host("batch option without batch", {u"--date-from"_s, u"20240105"_s}, 2, u"--date-from needs --batch"_s);
        // The date has the right form, but February has no 31st day, so checking the pattern alone
        // would let it through.
        host("malformed date", batch + QStringList{u"--date-from"_s, u"2024/02/31"_s}, 2,
             u"--date-from \"2024/02/31\" is no date (20240105 or 2024/01/05) (see --help)"_s);
        // Read as an ROC date, 1130105 would be 5 January 2024, since year 113 plus 1911 is 2024.
        // This company uses western dates, so it must be refused.
        host("ROC date of a western company", batch + QStringList{u"--date-to"_s, u"1130105"_s}, 2,
             u"--date-to \"1130105\" is no date"_s);
        host("unknown export format", batch + QStringList{u"--export"_s, u"x.doc"_s}, 2,
             u"--export x.doc: unknown format \"doc\""_s);
        host("format without export", batch + QStringList{u"--format"_s, u"xls"_s}, 2, u"--format needs --export"_s);
        host("unknown picture kind", batch + QStringList{u"--pictures"_s, u"p"_s, u"--picture-kind"_s, u"png"_s}, 2,
             u"unknown picture kind \"png\""_s);
        host("missing condition file", batch + QStringList{u"--condition"_s, u"/no/such/cond.xml"_s}, 2,
             u"the condition file /no/such/cond.xml does not exist"_s);
        // The option itself is well formed and the folder is what is missing, so this is a failure
        // with exit code 1 and no usage error with 2.
        host("missing folder", batch + QStringList{u"--pdf"_s, u"/no/such/dir/x.pdf"_s}, 1,
             u"the folder /no/such/dir does not exist"_s);
        host("missing installation", {u"--install"_s, u"/nonexistent"_s, u"--batch"_s, u"--program"_s, u"X"_s}, 1,
             u"moxhost: the installation folder /nonexistent does not exist"_s);
        // The one row with display set to false. It also leaves out --batch, so moxhost has to
        // show its own window.
        host("no display", {u"--install"_s, install}, 1, u"moxhost: there is no display"_s, false);
        const auto demo = [](const char *name, const QStringList &arguments, int exitCode, const QString &message) {
            QTest::newRow(name) << u"moxdemo"_s << arguments << true << exitCode << message;
        };
        demo("demo: unknown option", {u"--bogus"_s}, 2, u"moxdemo: Unknown option 'bogus'. (see --help)"_s);
        demo("demo: no folder", {}, 2, u"moxdemo: --out is required (see --help)"_s);
        demo("demo: lines", {u"--out"_s, u"{new}"_s, u"--lines"_s, u"many"_s}, 2,
             u"moxdemo: --lines \"many\" is not a number of lines (see --help)"_s);
        demo("demo: date", {u"--out"_s, u"{new}"_s, u"--from"_s, u"2024-01-01"_s}, 2,
             u"moxdemo: --from \"2024-01-01\" is not a date yyyymmdd (see --help)"_s);
        demo("demo: company", {u"--out"_s, u"{new}"_s, u"--company"_s, u"DEMO9"_s}, 2,
             u"moxdemo: --company \"DEMO9\" is not a demo company (DEMO1 or DEMO2) (see --help)"_s);
        // No server is expected on port 1, so connecting must fail. Only the prefix is compared,
        // because the rest of the message depends on what the connection attempt reports.
        demo("demo: no server", {u"--out"_s, u"{new}"_s, u"--db"_s, u"postgresql://nobody@127.0.0.1:1/none"_s}, 1,
             u"moxdemo: "_s);
    }
    void commandLine()
    {
        QFETCH(QString, program);
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        // Handed to moxdemo as its target folder. The commands given this folder are all meant to
        // fail, so it must not exist after any row.
        const QString fresh = m_dir.filePath(u"fresh-installation"_s);
        arguments.replaceInStrings(u"{install}"_s, m_sqliteInstall).replaceInStrings(u"{new}"_s, fresh);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Qt warns on its own when this variable is missing. Removing it provokes the warning, and
        // the check of the output below then shows that it does not reach the user.
        env.remove(u"XDG_RUNTIME_DIR"_s);
        // QT_QPA_PLATFORM has to go as well: a value such as offscreen would let Qt start without
        // any display server.
        if (!display) {
            env.remove(u"QT_QPA_PLATFORM"_s);
            env.remove(u"DISPLAY"_s);
            env.remove(u"WAYLAND_DISPLAY"_s);
        }
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(qEnvironmentVariable("MOX_BUILD_DIR") + u"/bin/"_s + program, arguments);
        QVERIFY(p.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(p.readAll());
        // Checked ahead of the message, so a wrong exit code ends the row first. The message only
        // has to be part of the output, as other text may surround it.
        QCOMPARE(p.exitCode(), exitCode);
        QVERIFY2(output.contains(message), qPrintable(output));
        QVERIFY2(!output.contains(u"XDG_RUNTIME_DIR"_s) && !output.contains(u"QPainter"_s), qPrintable(output));
        // A failed moxdemo leaves no half-made installation.
        QVERIFY(!QFileInfo::exists(fresh));
    }

    // "OnLoadForm" with a program's name opens that program with the block as
    // its Recive section and answers its return text; an unknown name answers
    // empty and is an error of the run.
    void openProgramByName()
    {
        // Run() removes hosttest.json only. This second transcript comes from the opened window
        // and has to be cleared here, or an old one could pass for a new one.
        QFile::remove(m_sqliteInstall + u"/Temp/hosttest-opened.json"_s);
        const TRun run = Run(m_sqliteInstall, {u"--program"_s, u"HOSTTEST"_s}, u"openprogram"_s);
        // One exchange for opening HOSTTEST again and one for the unknown name. The second must
        // still take place after the first has succeeded.
        QCOMPARE(run.Exchanges.size(), 2);
        QVERIFY2(run.Exchanges[0].toObject().value(u"answer"_s).toString() == u"opened done"_s, qPrintable(run.Output));
        QCOMPARE(run.Exchanges[1].toObject().value(u"answer"_s).toString(), QString());
        QCOMPARE(run.Exit, 1);
        QVERIFY2(run.Output.contains(u"no form or program \"NOSUCHPROGRAM\""_s), qPrintable(run.Output));

        QFile opened(m_sqliteInstall + u"/Temp/hosttest-opened.json"_s);
        QVERIFY(opened.open(QIODevice::ReadOnly));
        const QJsonObject transcript = QJsonDocument::fromJson(opened.readAll()).object();
        QCOMPARE(transcript.value(u"showStyle"_s).toInt(), 3);
        const QString context = transcript.value(u"context"_s).toString();
        // The key value holds characters with a meaning in XML and must stand unescaped inside its
        // CDATA section. _ParamValue1 is 0 for a program opened by another, against the 1 that
        // everyRequestKind() expects for one started from the command line.
        for (const QString &element :
             {u"<_Parent><![CDATA[HOSTTEST]]></_Parent>"_s, u"<_KeyName1><![CDATA[KEA001]]></_KeyName1>"_s,
              u"<_KeyValue1><![CDATA[SA<01> & 'x']]></_KeyValue1>"_s, u"<_ParamValue1><![CDATA[0]]></_ParamValue1>"_s})
            QVERIFY2(context.contains(element), qPrintable(context));
        QVERIFY(context.contains(u"Name=\"HOSTTEST\""_s));
    }

    // A machine whose only fonts are Latin ones: a batch run says so and
    // fails, unless told to run anyway.
    void noChineseFont()
    {
        const QString folder = m_dir.filePath(u"latin-fonts"_s);
        QVERIFY(QDir().mkpath(folder));
        QFile config(folder + u"/fonts.conf"_s);
        QVERIFY(config.open(QIODevice::WriteOnly));
        // This configuration replaces the system's, so fontconfig sees the one folder listed here.
        // The cache is kept inside the temporary folder and goes away with it.
        config.write("<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                     "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n  <cachedir>"
                     + QFile::encodeName(folder) + "/cache</cachedir>\n</fontconfig>\n");
        config.close();
        // Passed through Run() to the moxhost process alone, so the third run below sees the
        // installed fonts again.
        const QMap<QString, QString> latinOnly = {{u"FONTCONFIG_FILE"_s, config.fileName()}};
        const QString pdf = m_dir.filePath(u"fonts.pdf"_s);
        const QStringList arguments = {u"--program"_s, u"HOSTTEST"_s, u"--pdf"_s, pdf};

        // The message must also name the option that lets the run go on, so a user can act on it.
        const TRun refused = Run(m_sqliteInstall, arguments, {}, latinOnly);
        QCOMPARE(refused.Exit, 1);
        QVERIFY2(refused.Output.contains(u"no installed font has Traditional Chinese characters"_s),
                 qPrintable(refused.Output));
        QVERIFY2(refused.Output.contains(u"--allow-missing-fonts"_s), qPrintable(refused.Output));

        // The exit code is not compared here: HOSTTEST prints no PDF, so a run with --pdf fails
        // anyway, as noPdfIsAFailure() shows.
        const TRun allowed = Run(m_sqliteInstall, arguments + QStringList{u"--allow-missing-fonts"_s}, {}, latinOnly);
        // Exactly one, so the warning must not be repeated during the run.
        QCOMPARE(allowed.Output.count(u"no installed font has Traditional Chinese characters"_s), 1);
        QVERIFY2(allowed.Output.contains(u"warning:"_s), qPrintable(allowed.Output));
        // The hint about the option belongs to the refusal and must be gone once the option is
        // given.
        QVERIFY2(!allowed.Output.contains(u"--allow-missing-fonts runs anyway"_s), qPrintable(allowed.Output));

        // With the installed fonts nothing is said.
        const TRun normal = Run(m_sqliteInstall, arguments);
        QVERIFY2(!normal.Output.contains(u"Traditional Chinese"_s), qPrintable(normal.Output));
    }

    // The same program exits with 0 in everyRequestKind(), where no PDF is asked for. With --pdf
    // the missing file alone turns the run into a failure.
    void noPdfIsAFailure()
    {
        const TRun run =
            Run(m_sqliteInstall, {u"--program"_s, u"HOSTTEST"_s, u"--pdf"_s, m_dir.filePath(u"none.pdf"_s)});
        QCOMPARE(run.Exit, 1);
        QVERIFY2(run.Output.contains(u"printed no PDF file"_s), qPrintable(run.Output));
    }
};

// The test itself needs no GUI application, because the windows are opened in the moxhost
// processes it starts.
QTEST_GUILESS_MAIN(tst_HostApp)
#include "tst_hostapp.moc"
