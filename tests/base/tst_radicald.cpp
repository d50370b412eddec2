// The data module of editing windows in a host session on the demo company:
// its table description, field display conversions, required and key
// checks, audit columns, automatic numbers and record-action log, with SQL
// answered by the host's own database.

#include "base/Radical.h"
#include "base/RadicalD.h"
#include "base/urClientDataSet.h"
#include "base/urInterpreter.h"
#include "demo/DemoInstallation.h"
#include "host/LibXML.h"
#include "host/urDecoder.h"
#include "outside/host_app/HostOptions.h"
#include "outside/host_app/HostSession.h"
#include "outside/host_app/MainForm.h"
#include "platform/data/AppServer.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/GuardedApplication.h"

#include "tests/support/TestSupport.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// All three texts go in with one arg() call, so a "%1" inside a value is not replaced again.
// Nothing is escaped: keys must be fit for an attribute, and details is taken as ready markup,
// such as a whole Details element.
QString Description(const QString &table, const QString &keys, const QString &details = {})
{
    return u"<Projects><Project><TableInfo Unique_Table=\"%1\" Unique_Keys=\"%2\">%3</TableInfo></Project></Projects>"_s
        .arg(table, keys, details);
}

// One column of a test table. Size counts for text columns; float columns leave it at 0.
struct TColumn
{
    QString Name;
    TFieldType Type = ftString;
    int Size = 0;
};

} // namespace

/// An application server over records in memory: a key filter selects the
/// records whose columns equal its values; applies fail or raise as told.
class TFakeServer : public IAppServer
{
public:
    // The columns are the key pair and the third field of TSTNUM. DataRequest copies these
    // definitions into each answer, so the answers have the same layout as Table.
    TFakeServer()
    {
        for (const char16_t *name : {u"NUM001", u"NUM002", u"NUM003"})
            Table.FieldDefs().Add(QStringView(name).toString(), ftString, 10, false);
        Table.CreateDataSet();
    }
    // Values are matched to columns by position, so there may be at most three; columns without a
    // value are left unset. Merging the change log makes the record count as stored data instead
    // of a pending insert.
    void Add(const QStringList &values)
    {
        Table.Append();
        for (int i = 0; i < values.size(); ++i)
            Table.Fields(i)->SetAsString(values.at(i));
        Table.Post();
        Table.MergeChangeLog();
    }

    void SetConnectionString(const QString &) override {}
    void SetProviderMetaData(const QString &) override {}
    QList<QStringList> GetFieldTable() override { return {}; }
    // Does not run the request as SQL: it picks out the terms of the form NAME = 'value' and keeps
    // the records that satisfy them all. A request without such terms therefore returns the whole
    // table. The names must be columns of Table, and the walk moves Table's cursor.
    QString DataRequest(const QString &, const QString &request, int) override
    {
        if (Gone)
            throw EServerUnreachable(u"the server is gone"_s);
        // The value is a run of characters other than a quote, or of doubled quotes, so 'O''Neil'
        // is read as one value. The doubling is undone before the comparison, which then sees
        // O'Neil.
        static const QRegularExpression term(u"(\\w+) = '((?:[^']|'')*)'"_s);
        TClientDataSet answer(nullptr);
        answer.FieldDefs() = Table.FieldDefs();
        answer.CreateDataSet();
        for (Table.First(); !Table.Eof(); Table.Next()) {
            bool matches = true;
            for (auto it = term.globalMatch(request); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                matches =
                    matches && Table.FieldByName(m.captured(1))->AsString() == m.captured(2).replace(u"''"_s, u"'"_s);
            }
            if (matches)
                DataSetUtils::AppendRecord(&Table, &answer, false);
        }
        // Without this the appended records would reach the module as its own pending inserts.
        answer.MergeChangeLog();
        return answer.Data();
    }
    // Hands out no records this way; the records of this server are served by DataRequest.
    QString GetRecords(const QString &, int, int &recordsOut) override
    {
        recordsOut = 0;
        return {};
    }
    // Refuses every update: it raises while Gone is set and otherwise reports one error, leaving
    // Table as it was. The call is counted before either outcome, so Applies includes the calls
    // that raise.
    QString ApplyUpdates(const QString &, const QString &, int, int &errorCount) override
    {
        ++Applies;
        if (Gone)
            throw EServerUnreachable(u"the server is gone"_s);
        errorCount = 1; // another user changed the record first
        return {};
    }

    // Public so that a test can change records behind the module's back, as another user would.
    TClientDataSet Table{nullptr};
    int Applies = 0;
    // Set after the module has loaded its records, this makes the next request or apply raise
    // EServerUnreachable.
    bool Gone = false;
};

/// A data module served by a fake server.
class TdmServed : public TdmRadical
{
    Q_OBJECT

public:
    // Only the description is set here. The records are loaded by AfterConstruction, which the
    // test calls itself once the switches below are set. The module keeps a reference, so the
    // server must be declared before the module in the test.
    TdmServed(TComponent *owner, TFakeServer &server) : TdmRadical(owner), m_server(server)
    {
        ipMaster->Metaphor().SetText(
            u"<Projects><Project><TableInfo Unique_Table=\"TSTNUM\" Unique_Keys=\"NUM001;NUM002\"/></Project></Projects>"_s);
    }
    void SetSaveOnPost() { FSaveOnPost = true; }
    void SetClearOnNew() { FClearOnNew = true; }
    // The year and month are taken from NUM003, so a test has to fill that field for a number of a
    // fixed month.
    void SetNumbering()
    {
        FAutoNumber = true;
        FNumberKind = nkYearMonth;
        FNumberDateField = u"NUM003"_s;
    }

protected:
    // The server stays the property of the test, where it lives on the stack.
    IAppServer *ConnectServer() override { return &m_server; }

private:
    TFakeServer &m_server;
};

/// An editing window of the tests; its module is made by the test.
class TfrmDmTest : public TfrmRadical
{
    Q_OBJECT

public:
    explicit TfrmDmTest(TComponent *owner) : TfrmRadical(owner) {}
    // Opens the protected state setter to the tests, which pass 2 for adding a record and 3 for
    // editing one. The window is shared, so a state set here lasts into the following tests.
    void SetState(quint8 state) { SetDataState(state); }
};

/// A data module over a test table whose fields the test gives.
class TdmTest : public TdmRadical
{
    Q_OBJECT

public:
    // Builds the master set in memory instead of loading it. The order matters: the description
    // names the keys, and the fields must exist before KeyFields can return them.
    TdmTest(TComponent *owner, const QString &description, const QList<TColumn> &columns) : TdmRadical(owner)
    {
        ipMaster->Metaphor().SetText(description);
        TClientDataSet *master = cdsMaster;
        for (const TColumn &c : columns)
            master->FieldDefs().Add(c.Name, c.Type, c.Size, false);
        master->CreateDataSet();
        const QList<TField *> keys = KeyFields(master);
        // Adds the key flag to the flags a field already has, so the others are kept.
        for (TField *key : keys)
            key->SetProviderFlags(key->ProviderFlags() | pfInKey);
    }

    // Kind is passed as a plain number so that the data rows can hold it. Without a date field the
    // number is built from the current day.
    void SetNumbering(int kind, const QString &dateField = {}, const QString &prefix = {})
    {
        FAutoNumber = true;
        FNumberKind = kind;
        FNumberDateField = dateField;
        FNumberPrefix = prefix;
    }
    // The entries are data set name and field name joined, such as cdsMasterNUM003.
    void SetRequired(const QStringList &fields) { FRequiredFields = fields; }
    void SetUser(const QString &user) { FUserID = user; }
    void SetCalendar(bool roc, const QString &separator)
    {
        FIsROC = roc;
        FDateSeparator = separator;
    }
    TDataSet *Master() const { return cdsMaster; }

protected:
    // The records are the test's own.
    IAppServer *ConnectServer() override { return nullptr; }
};

// One session, one window and one dialog recorder serve all tests, while each test makes its own
// module. Rows written to the session's database remain for later tests, so checks of the action
// log look only at the newest rows.
class TstRadicalD : public QObject
{
    Q_OBJECT

private:
    // Declared first and so destroyed last, after the session that works on the installation
    // inside it.
    QTemporaryDir m_dir;
    std::unique_ptr<THostSession> m_session;
    TScriptedDialogService *m_dialogs = nullptr;
    TfrmDmTest *m_window = nullptr;

    // A QSqlDatabase is a handle, so the returned copy works on the session's own connection.
    QSqlDatabase Db() const { return m_session->Database().Sql(); }
    // A failing statement is reported together with the error text of the database.
    void Exec(const QString &sql)
    {
        QSqlQuery q(Db());
        QVERIFY2(q.exec(sql), qPrintable(sql + u": "_s + q.lastError().text()));
    }

    // The numbered test table: NUM001 a group, NUM002 the numbered key
    // (10 characters), NUM003 a date.
    std::unique_ptr<TdmTest> NumberModule()
    {
        auto dm = std::make_unique<TdmTest>(
            m_window, Description(u"TSTNUM"_s, u"NUM001;NUM002"_s),
            QList<TColumn>{{u"NUM001"_s, ftString, 8}, {u"NUM002"_s, ftString, 10}, {u"NUM003"_s, ftString, 8}});
        // Called by hand on the finished object. During the base constructor a virtual call would
        // not yet reach the overrides of TdmTest.
        dm->AfterConstruction();
        return dm;
    }

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // Runs before each data row as well, so counts of messages start from zero in each of them.
    void init() { m_dialogs->Clear(); }

    void interpreterReadsTheDescription_data();
    void interpreterReadsTheDescription();
    void interpreterRefusesTextThatIsNotXml();

    void dateConversions_data();
    void dateConversions();
    void percentNumberAndTimeTexts();

    void nextNumberFromTheHighestStored_data();
    void nextNumberFromTheHighestStored();
    void newRecordGetsNumberAndNeutralValues();

    void copyAsksForAMissingKey();
    void auditColumnsToggle();
    void checkRequiredNamesTheFirstEmptyField();
    void unreachableServerIsReported();
    void saveGivesUpAfterTwentyCollisions();
    void serverErrorKeepsTheEdits();
    void postSavesWithSaveOnPost();
    void newRecordClearsTheMaster();
    void deleteOfARecordDeletedElsewhere();
    void postWithAnExistingKeyIsCancelled();
    void auditColumnsAreStamped();
    void recordActionsAreLogged();
};

// Sets up what the tests share, in the order of need: private settings, the demo installation, the
// dialog recorder, the session on that installation, then the test table and the window, which
// need the running session.
void TstRadicalD::initTestCase()
{
    TestSupport::UsePrivateRegistry(m_dir);
    // No application server can be reached here.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QFile::encodeName(u"unix:path="_s + m_dir.filePath(u"no-bus"_s)));
    TDemoOptions options;
    options.Out = m_dir.filePath(u"install"_s);
    options.Lines = 50;
    options.Companies = {u"DEMO1"_s};
    QString error;
    QVERIFY2(DemoInstallation::Create(options, &error), qPrintable(error));

    // In place before the session starts, so a message shown during the start is recorded too.
    m_dialogs = TestSupport::UseScriptedDialogs();

    THostOptions host;
    host.Install = options.Out;
    host.Company = u"DEMO1"_s;
    m_session = std::make_unique<THostSession>(host);
    QVERIFY2(m_session->Start(&error), qPrintable(error));
    // The primary key is the same pair that NumberModule names as its unique keys. Modules of the
    // tests may use other columns than these, as their records are kept in memory.
    Exec(u"CREATE TABLE TSTNUM (NUM001 VARCHAR(8) NOT NULL, NUM002 VARCHAR(10) NOT NULL, NUM003 VARCHAR(8),"
         " NUM901 VARCHAR(20), NUM902 VARCHAR(14), NUM903 VARCHAR(20), NUM904 VARCHAR(14),"
         " PRIMARY KEY (NUM001, NUM002))"_s);
    // Stored numbers for the tests. Group A has 0041 in May and 0099 in June 2023, B has 0077 in
    // May, and D holds a number two characters shorter than the column. Changing A's May row also
    // affects the duplicate key test.
    Exec(u"INSERT INTO TSTNUM (NUM001, NUM002) VALUES ('A', '2023050041'), ('B', '2023050077'),"
         " ('A', '2023060099'), ('D', '20230501'), ('E', '2023059999')"_s);

    // The main form of the session becomes the window's owner, as for a window opened by the host.
    m_window = new TfrmDmTest(AsComponent(static_cast<QObject *>(m_session->MainForm())));
    m_window->AfterConstruction();
    // This user and the program name on the next line come back in the rows that the record-action
    // log writes.
    m_window->Decoder()->SetValue(TurDecoder::UsrInfo, u"ID"_s, false, u"ADMIN"_s);
    m_window->Decoder()->SetValue(TurDecoder::AppInfo, u"Name"_s, false, u"DMTEST"_s);
}

void TstRadicalD::cleanupTestCase()
{
    // The window has to go first: its owner belongs to the session, and the pointer must still be
    // valid when it is deleted.
    delete m_window;
    m_session.reset();
}

// The rows cover both ways to write a description, attributes and child elements, and blanks
// around the keys, which are trimmed. Text of blanks alone is no error and yields empty values.
void TstRadicalD::interpreterReadsTheDescription_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("detail");

    QTest::newRow("empty text clears") << u"   "_s << QString() << QString() << QString();
    QTest::newRow("attributes") << Description(u"MOXDDA"_s, u"DDA001"_s) << u"MOXDDA"_s << u"DDA001"_s << QString();
    QTest::newRow("child elements")
        << u"<Projects><Project><TableInfo><Unique_Table><![CDATA[WVTKEA]]></Unique_Table>"
           "<Unique_Keys><![CDATA[KEA001;KEA002]]></Unique_Keys></TableInfo></Project></Projects>"_s
        << u"WVTKEA"_s << u"KEA001;KEA002"_s << QString();
    // Detail keys are cut to the length of the master keys' expression.
    QTest::newRow("details")
        << Description(u"WVTKEA"_s, u" KEA001;KEA002 "_s,
                       u"<Details><TableInfo Unique_Table=\"D\" Unique_Keys=\"KEB001;KEB002;KEB003\">"
                       "<SQL><![CDATA[select * from WVTKEB]]></SQL></TableInfo></Details>"_s)
        << u"WVTKEA"_s << u"KEA001;KEA002"_s
        << u"KEA001+KEA002 in ( select KEB001+KEB002 from ( select * from WVTKEB) as D where %s )"_s;
}

// For the details row the master expression KEA001+KEA002 has 6 + 1 + 6 = 13 characters.
// KEB001+KEB002+KEB003 cut to 13 leaves KEB001+KEB002, so both sides compare the same number of
// keys. The detail's table name becomes the alias, and %s stays in the result as a place for a
// condition.
void TstRadicalD::interpreterReadsTheDescription()
{
    QFETCH(QString, text);
    QFETCH(QString, table);
    QFETCH(QString, keys);
    QFETCH(QString, detail);
    TurInterpreter ip(nullptr);
    // A description is loaded first so that the empty row proves that old values are cleared, not
    // just that a new object is empty.
    ip.Metaphor().SetText(Description(u"OLD"_s, u"K"_s));
    ip.Metaphor().SetText(text);
    QCOMPARE(ip.UniqueTable(), table);
    QCOMPARE(ip.UniqueKeys(), keys);
    QCOMPARE(ip.DetailCondition(), detail);
}

void TstRadicalD::interpreterRefusesTextThatIsNotXml()
{
    TurInterpreter ip(nullptr);
    ip.Metaphor().SetText(Description(u"MOXDDA"_s, u"DDA001"_s));
    QVERIFY_THROWS_EXCEPTION(EXmlError, ip.Metaphor().SetText(u"<Projects><Project>"_s));
    // A refused text does not leave the earlier description in force: the table name is gone after
    // the exception.
    QVERIFY(ip.UniqueTable().isEmpty());
    ip.Metaphor().Clear();
    QVERIFY(ip.UniqueKeys().isEmpty());
}

// The size of the field decides what is expected: 8 characters hold yyyyMMdd, 6 hold yyyyMM. An
// ROC year is the western year less 1911, so 112/05/03 is stored as 20230503.
void TstRadicalD::dateConversions_data()
{
    QTest::addColumn<bool>("roc");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: the change is refused
    QTest::addColumn<QString>("shown");

    QTest::newRow("ROC day") << true << u"/"_s << 8 << u"112/05/03"_s << u"20230503"_s << u"112/05/03"_s;
    QTest::newRow("ROC day that does not exist") << true << u"/"_s << 8 << u"112/02/30"_s << QString() << QString();
    QTest::newRow("western day") << false << u"-"_s << 8 << u"2023-05-03"_s << u"20230503"_s << u"2023-05-03"_s;
    QTest::newRow("ROC month") << true << u"/"_s << 6 << u"112/05"_s << u"202305"_s << u"112/05"_s;
    // Seven typed characters give only the six digits 202305, which do not fill a field of 8.
    QTest::newRow("too short for the field") << false << u"/"_s << 8 << u"2023/05"_s << QString() << QString();
}

void TstRadicalD::dateConversions()
{
    QFETCH(bool, roc);
    QFETCH(QString, separator);
    QFETCH(int, size);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, shown);

    TdmTest dm(m_window, Description(u"TSTNUM"_s, u"NUM001"_s), {{u"NUM001"_s, ftString, 8}, {u"D"_s, ftString, size}});
    dm.SetCalendar(roc, separator);
    TField *date = dm.Master()->FieldByName(u"D");
    // The handlers are members of TdmRadical, so the object is cast to that class to match the
    // member pointer.
    date->SetOnGetText(TMethod::Bind(static_cast<TdmRadical *>(&dm), &TdmRadical::DateFieldGetText));
    date->SetOnSetText(TMethod::Bind(static_cast<TdmRadical *>(&dm), &TdmRadical::DateFieldSetText));
    date->SetOnValidate(TMethod::Bind(static_cast<TdmRadical *>(&dm), &TdmRadical::DateFieldValidate));
    dm.Master()->Append();
    // The key needs a value, because a record with an empty key is not posted.
    dm.Master()->FieldByName(u"NUM001")->SetAsString(u"A"_s);
    QVERIFY(date->DisplayText().isEmpty());
    if (stored.isEmpty()) {
        // A refused date raises out of SetText, and the field must still be empty afterwards:
        // nothing is stored before the check.
        QVERIFY_THROWS_EXCEPTION(EAbort, date->SetText(typed));
        QVERIFY(date->AsString().isEmpty());
        return;
    }
    date->SetText(typed);
    dm.Master()->Post();
    QCOMPARE(date->AsString(), stored);
    QCOMPARE(date->DisplayText(), shown);
    QCOMPARE(date->Text(), shown);
}

// Calls the field handlers by way of SetText and DisplayText, as an edit control would, on one
// appended record that is cancelled at the end.
void TstRadicalD::percentNumberAndTimeTexts()
{
    TdmTest dm(m_window, Description(u"TSTNUM"_s, u"NUM001"_s),
               {{u"NUM001"_s, ftString, 8}, {u"P"_s, ftFloat}, {u"N"_s, ftFloat}, {u"T"_s, ftString, 4}});
    auto *module = static_cast<TdmRadical *>(&dm);
    TDataSet *ds = dm.Master();
    TField *percent = ds->FieldByName(u"P");
    percent->SetOnGetText(TMethod::Bind(module, &TdmRadical::PercentFieldGetText));
    percent->SetOnSetText(TMethod::Bind(module, &TdmRadical::PercentFieldSetText));
    TField *number = ds->FieldByName(u"N");
    // The format also decides what is stored: 2.675 becomes 2.68, the text with two decimals, and
    // not the typed value.
    number->SetDisplayFormat(u"#,##0.00"_s);
    // The limit itself is excluded, so 10000 stores 0. The check follows the rounding: 9999.999 is
    // formatted as 10,000.00, reaches the limit and stores 0 too.
    number->SetMaxValue(10000);
    number->SetOnSetText(TMethod::Bind(module, &TdmRadical::NumberFieldSetText));
    TField *time = ds->FieldByName(u"T");
    time->SetOnGetText(TMethod::Bind(module, &TdmRadical::TimeFieldGetText));
    time->SetOnSetText(TMethod::Bind(module, &TdmRadical::TimeFieldSetText));
    time->SetOnValidate(TMethod::Bind(module, &TdmRadical::TimeFieldValidate));
    ds->Append();

    // Percentages: a null value keeps its text, the typed text before "%" is
    // hundredths, and what is not a number stores 0.
    percent->Clear();
    QCOMPARE(percent->DisplayText(), QString());
    // 12.5 divided by 100 is stored as 0.125; on display the factor is applied the other way, so
    // 0.1234 shows as 12.34%.
    percent->SetText(u"12.5%"_s);
    QCOMPARE(percent->AsFloat(), 0.125);
    percent->SetAsFloat(0.1234);
    QCOMPARE(percent->DisplayText(), u"12.34%"_s);
    percent->SetText(u"abc%"_s);
    QCOMPARE(percent->AsFloat(), 0.0);

    // Numbers go through their display format (thousands separators
    // included) and must lie strictly inside the field's range; a number the
    // field refuses (below its minimum 0) stores 0 as well.
    const QList<std::pair<QString, double>> numbers = {
        {u"2.675"_s, 2.68}, {u"1,234.5"_s, 1234.5}, {u"10000"_s, 0}, {u"9999.999"_s, 0}, {u"x"_s, 0}, {u"-3"_s, 0}};
    for (const auto &[typed, stored] : numbers) {
        number->SetText(typed);
        // qFuzzyCompare works relative to the size of its arguments and is of no use against 0.
        // Adding 1 to both sides makes the rows that expect 0 comparable.
        QVERIFY2(qFuzzyCompare(number->AsFloat() + 1, stored + 1), qPrintable(typed));
    }

    // Times are typed and shown with a colon, stored without.
    time->SetText(u"09:30"_s);
    QCOMPARE(time->AsString(), u"0930"_s);
    QCOMPARE(time->DisplayText(), u"09:30"_s);
    // Hour 25 is refused with a message, and the field keeps the time it had.
    QVERIFY_THROWS_EXCEPTION(EAbort, time->SetText(u"25:10"_s));
    QCOMPARE(time->AsString(), u"0930"_s);
    QCOMPARE(m_dialogs->Messages(), QStringList{u"時間格式錯誤，請輸入正確的時間 (時時分分)！"_s});
    // Empty text is a valid entry. It must show as nothing, not as a lone colon.
    time->SetText(QString());
    QCOMPARE(time->DisplayText(), QString());
    ds->Cancel();
}

// A number fills the 10 characters of NUM002: prefix, date part, then a counter in the remaining
// places. Kind 2 uses yyyyMM and leaves 4 digits, so A's 2023050041 is followed by 2023050042, and
// its June number does not count for May.
void TstRadicalD::nextNumberFromTheHighestStored_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("number");

    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);
    QTest::newRow("month, first of its group") << u"C"_s << u"20230503"_s << 2 << QString() << u"2023050001"_s;
    QTest::newRow("month, after the group's highest") << u"A"_s << u"20230503"_s << 2 << QString() << u"2023050042"_s;
    QTest::newRow("other group's own highest") << u"B"_s << u"20230503"_s << 2 << QString() << u"2023050078"_s;
    // The stored 20230501 has only 01 after its month. The expected 0101 follows from reading that
    // as 0100, filled up on the right, and adding 1.
    QTest::newRow("highest shorter than the column") << u"D"_s << u"20230503"_s << 2 << QString() << u"2023050101"_s;
    // With kind 3 the highest number of the whole year counts: A's 2023060099 leads to 2023060100.
    QTest::newRow("year") << u"A"_s << u"20230612"_s << 3 << QString() << u"2023060100"_s;
    // X and 202305 take 7 of the 10 places, which leaves 3 for the counter. No stored number
    // starts with X, so it begins at 001.
    QTest::newRow("prefix and month") << u"A"_s << u"20230503"_s << 5 << u"X"_s << u"X202305001"_s;
    // Kind 0 takes the full day, 8 characters, and leaves 2 digits. An empty date field falls back
    // to the current day.
    QTest::newRow("today without a date") << u"C"_s << QString() << 0 << QString() << today + u"01"_s;
}

// Group and date are filled in before NextNumber is called, since it searches within the group and
// takes the date part from the record.
void TstRadicalD::nextNumberFromTheHighestStored()
{
    QFETCH(QString, group);
    QFETCH(QString, date);
    QFETCH(int, kind);
    QFETCH(QString, prefix);
    QFETCH(QString, number);

    const std::unique_ptr<TdmTest> dm = NumberModule();
    dm->SetNumbering(kind, u"NUM003"_s, prefix);
    TDataSet *ds = dm->Master();
    ds->Append();
    ds->FieldByName(u"NUM001")->SetAsString(group);
    ds->FieldByName(u"NUM003")->SetAsString(date);
    QString next;
    dm->NextNumber(1, next);
    QCOMPARE(next, number);
    ds->Cancel();
}

void TstRadicalD::newRecordGetsNumberAndNeutralValues()
{
    const std::unique_ptr<TdmTest> dm = NumberModule();
    // No date field is given, so the number starts with the current year and month.
    dm->SetNumbering(2);
    TDataSet *ds = dm->Master();
    TField *key = ds->FieldByName(u"NUM002");
    // The module has to write its number into a key the user may not edit, and the flag must be
    // set again afterwards.
    key->SetReadOnly(true);
    ds->Append();
    QCOMPARE(key->AsString(), QDate::currentDate().toString(u"yyyyMM"_s) + u"0001"_s);
    QVERIFY(key->ReadOnly());
    QVERIFY(!ds->FieldByName(u"NUM003")->IsNull());
    ds->Cancel();
}

void TstRadicalD::copyAsksForAMissingKey()
{
    const std::unique_ptr<TdmTest> dm = NumberModule();
    TDataSet *ds = dm->Master();
    ds->FieldByName(u"NUM002")->SetDisplayLabel(u"單號"_s);
    ds->Append();
    // Nothing entered: no copy. An answer longer than the field is cut.
    QVERIFY(!dm->PrepareCopy());
    // The answer has 13 characters; the field holds 10, so XYZ is dropped.
    m_dialogs->AnswerInput(u"2023050099XYZ"_s);
    QVERIFY(dm->PrepareCopy());
    QCOMPARE(ds->FieldByName(u"NUM002")->AsString(), u"2023050099"_s);
    // The question is built from the display label of the field, not from its name.
    QCOMPARE(m_dialogs->Records().constLast().text, u"請輸入單號"_s);
    QCOMPARE(m_dialogs->Records().constLast().caption, u"複製"_s);
    // A key that has its value needs no question.
    QVERIFY(dm->PrepareCopy());
    // Two dialogs in all: one for each of the first two calls and none for the third, although
    // NUM001 was never given a value.
    QCOMPARE(m_dialogs->Records().size(), 2);
    ds->Cancel();
}

void TstRadicalD::auditColumnsToggle()
{
    // A first field "KA001" gives the prefix "KA" (its third character is "0").
    TdmTest dm(
        m_window, Description(u"TSTNUM"_s, u"KA001"_s),
        {{u"KA001"_s, ftString, 8}, {u"KA901"_s, ftString, 20}, {u"KA904"_s, ftString, 14}, {u"KA002"_s, ftString, 8}});
    TDataSet *ds = dm.Master();
    // Writes the field list as text, in its current order: + for visible, - for hidden, and r for
    // read-only. KA901-r is a hidden, read-only field.
    const auto order = [ds] {
        QStringList names;
        for (const TField *f : ds->FieldList())
            names.append(f->FieldName() + (f->Visible() ? u"+"_s : u"-"_s) + (f->ReadOnly() ? u"r"_s : QString()));
        return names;
    };
    // The first call hides the audit columns, makes them read-only and moves them behind KA002,
    // which was last before.
    dm.ToggleAuditFields();
    QCOMPARE(order(), (QStringList{u"KA001+"_s, u"KA002+"_s, u"KA901-r"_s, u"KA904-r"_s}));
    // The second call only shows them again: their place at the end and the read-only flag remain.
    dm.ToggleAuditFields();
    QCOMPARE(order(), (QStringList{u"KA001+"_s, u"KA002+"_s, u"KA901+r"_s, u"KA904+r"_s}));
}

void TstRadicalD::checkRequiredNamesTheFirstEmptyField()
{
    const std::unique_ptr<TdmTest> dm = NumberModule();
    dm->SetRequired({u"cdsMasterNUM003"_s});
    TDataSet *ds = dm->Master();
    ds->FieldByName(u"NUM002")->SetDisplayLabel(u"單號"_s);
    ds->FieldByName(u"NUM003")->SetDisplayLabel(u"日期"_s);
    ds->Append();
    ds->FieldByName(u"NUM001")->SetAsString(u"A"_s);
    // A blank counts as empty, so this field still fails the check.
    ds->FieldByName(u"NUM003")->SetAsString(u" "_s);

    // An empty key comes before an empty listed field; without the message
    // nothing is shown.
    QVERIFY(!dm->CheckRequired(ds, false));
    QVERIFY(m_dialogs->Messages().isEmpty());
    QVERIFY(!dm->CheckRequired(ds, true));
    ds->FieldByName(u"NUM002")->SetAsString(u"X1"_s);
    QVERIFY(!dm->CheckRequired(ds, true));
    // Compared before the Post below, which runs the same check itself and would add to the
    // messages.
    QCOMPARE(m_dialogs->Messages(),
             (QStringList{u"欄位 [單號] 不可空白，請輸入資料！"_s, u"欄位 [日期] 不可空白，請輸入資料！"_s}));
    // Posting cannot bypass the check: it aborts, and the record stays open so that the missing
    // value can be entered.
    QVERIFY_THROWS_EXCEPTION(EAbort, ds->Post());
    ds->FieldByName(u"NUM003")->SetAsString(u"20230503"_s);
    QVERIFY(dm->CheckRequired(ds, true));
    ds->Post();
}

void TstRadicalD::postWithAnExistingKeyIsCancelled()
{
    const std::unique_ptr<TdmTest> dm = NumberModule();
    TDataSet *ds = dm->Master();
    // The lookup for an existing key is done only while the window is in its adding state.
    m_window->SetState(2);
    ds->Append();
    ds->FieldByName(u"NUM001")->SetAsString(u"A"_s);
    ds->FieldByName(u"NUM002")->SetAsString(u"2023050041"_s);
    QVERIFY_THROWS_EXCEPTION(EAbort, ds->Post());
    QCOMPARE(m_dialogs->Messages(), QStringList{u"鍵值 [NUM001-NUM002] 已經存在，不可重複輸入！"_s});
    // Only the post is given up. The record remains in insert state with its values, and the key
    // can be corrected and posted again, as the next lines do.
    QCOMPARE(ds->State(), dsInsert);
    // A key with a quote is matched as a value, not as SQL.
    ds->FieldByName(u"NUM002")->SetAsString(u"x' or '1'='1"_s);
    ds->Post();
    QCOMPARE(ds->RecordCount(), 1);
    // Outside adding (editing a record) the key is not looked up.
    m_window->SetState(3);
    ds->Edit();
    // The same key that was refused above now goes through, and the message count stays at 1.
    ds->FieldByName(u"NUM002")->SetAsString(u"2023050041"_s);
    ds->Post();
    QCOMPARE(m_dialogs->Messages().size(), 1);
}

void TstRadicalD::auditColumnsAreStamped()
{
    TdmTest dm(m_window, Description(u"TSTNUM"_s, u"NUM001"_s),
               {{u"NUM001"_s, ftString, 8},
                {u"NUM901"_s, ftString, 20},
                {u"NUM902"_s, ftString, 14},
                {u"NUM903"_s, ftString, 20},
                {u"NUM904"_s, ftString, 14}});
    dm.SetUser(u"USER01"_s);
    TDataSet *ds = dm.Master();
    // The audit columns are read-only for the user, so the stamping has to get past that flag.
    for (TField *field : ds->FieldList())
        field->SetReadOnly(field->FieldName() != u"NUM001"_s);
    const QString today = QDate::currentDate().toString(u"yyyyMMdd"_s);

    ds->Append();
    ds->FieldByName(u"NUM001")->SetAsString(u"A"_s);
    // A new record gets all four stamps: the user in NUM901 and NUM903, the time in NUM902 and
    // NUM904.
    ds->Post();
    QCOMPARE(ds->FieldByName(u"NUM901")->AsString(), u"USER01"_s);
    QCOMPARE(ds->FieldByName(u"NUM903")->AsString(), u"USER01"_s);
    QVERIFY(ds->FieldByName(u"NUM902")->AsString().startsWith(today));
    QCOMPARE(ds->FieldByName(u"NUM904")->AsString().size(), 14);

    // A later change by someone else keeps the creator and the creation time
    // and stamps the change again.
    const QString created = ds->FieldByName(u"NUM902")->AsString();
    dm.SetUser(u"ADMIN"_s);
    ds->Edit();
    ds->FieldByName(u"NUM001")->SetAsString(u"B"_s);
    ds->Post();
    QCOMPARE(ds->FieldByName(u"NUM901")->AsString(), u"USER01"_s);
    QCOMPARE(ds->FieldByName(u"NUM902")->AsString(), created);
    QCOMPARE(ds->FieldByName(u"NUM903")->AsString(), u"ADMIN"_s);
    QVERIFY(ds->FieldByName(u"NUM904")->AsString().startsWith(today));
}

void TstRadicalD::recordActionsAreLogged()
{
    QSqlQuery last(Db());
    // Other tests write to this log as well, so only rows after the current highest number are
    // read. An empty log gives NULL, which becomes 0.
    QVERIFY(last.exec(u"SELECT MAX(BUE001) FROM MOXBUE"_s) && last.next());
    const int before = last.value(0).toInt();
    const std::unique_ptr<TdmTest> dm = NumberModule();
    // In the expected rows the digit stands for the action, 3 for adding and 5 for deleting, and
    // the letter for the outcome, A for success and B for failure.
    dm->LogRecordAction(TdmRadical::raAdd, u"NUM001;NUM002"_s, true, u"組;單號"_s, u"A;2023050042"_s);
    // The doubled quote must come back doubled: the key text is logged as given, neither unescaped
    // nor able to end the statement.
    dm->LogRecordAction(TdmRadical::raDelete, u"NUM001;NUM002"_s, false, u"組;單號"_s, u"A;O''Neil"_s);
    // An action of raNone writes no row, which is why only two are expected.
    dm->LogRecordAction(TdmRadical::raNone, u"NUM001;NUM002"_s, true, {}, {});

    QSqlQuery q(Db());
    QVERIFY(q.exec(u"SELECT BUE002, BUE003, BUE004, BUE006, BUE007, BUE008, BUE901 FROM MOXBUE"
                   " WHERE BUE001 > %1 ORDER BY BUE001"_s.arg(before)));
    QStringList rows;
    while (q.next()) {
        QStringList values;
        for (int i = 0; i < 7; ++i)
            values.append(q.value(i).toString());
        rows.append(values.join(u'|'));
    }
    QCOMPARE(rows, (QStringList{u"DMTEST|NUM001;NUM002|A;2023050042|3A|TSTNUM|組;單號|ADMIN"_s,
                                u"DMTEST|NUM001;NUM002|A;O''Neil|5B|TSTNUM|組;單號|ADMIN"_s}));
}

void TstRadicalD::unreachableServerIsReported()
{
    // A plain TdmRadical, so its own ConnectServer runs and meets the bus address without a
    // listener that initTestCase has set.
    TdmRadical dm(m_window);
    dm.Interpreter()->Metaphor().SetText(Description(u"MOXDDA"_s, u"DDA001"_s));
    dm.AfterConstruction();
    // The failed connection is reported once and not raised. The module lives on without a server,
    // with its master closed.
    QVERIFY(!dm.Server());
    QVERIFY(!dm.Master()->Active());
    QCOMPARE(m_dialogs->Messages().size(), 1);
    QVERIFY2(m_dialogs->Messages().constFirst().startsWith(u"無法連線到應用程式伺服器"_s),
             qPrintable(m_dialogs->Messages().constFirst()));
    // Nothing to save to: the save fails with a message, nothing is raised.
    QVERIFY(!dm.SaveMaster(true));
    QCOMPARE(m_dialogs->Messages().size(), 2);
    QVERIFY(!dm.SaveMaster(false));
}

// The server refuses each apply, which the module takes as a number already used by someone else,
// so it tries again up to its limit.
void TstRadicalD::saveGivesUpAfterTwentyCollisions()
{
    TFakeServer server;
    TdmServed dm(m_window, server);
    dm.SetNumbering();
    dm.AfterConstruction();
    QVERIFY(dm.Master()->Active());
    m_window->SetState(2);
    dm.Master()->Append();
    dm.Master()->FieldByName(u"NUM001")->SetAsString(u"A"_s);
    // Gives the numbering its month; the module built by TdmServed numbers by NUM003.
    dm.Master()->FieldByName(u"NUM003")->SetAsString(u"20230503"_s);
    // The apply reported its errors: the result stays true, the user is told once.
    QVERIFY(dm.SaveMaster(true));
    // Puts the shared window back from adding to editing before the checks, since a failed check
    // would leave the test early.
    m_window->SetState(3);
    QCOMPARE(server.Applies, TdmRadical::MaxSaveAttempts);
    QCOMPARE(m_dialogs->Messages(), QStringList{u"資料存檔失敗，可能已被其他使用者修改，系統將重新讀取資料。"_s});
    QSqlQuery q(Db());
    QVERIFY(q.exec(u"SELECT BUE006 FROM MOXBUE WHERE BUE007 = 'TSTNUM' ORDER BY BUE001 DESC"_s) && q.next());
    // The adding is logged as failed, although SaveMaster returned true.
    QCOMPARE(q.value(0).toString(), u"3B"_s);
}

// An exception from the server is treated differently from reported errors: SaveMaster returns
// false and the records are not read again, so nothing the user typed is lost.
void TstRadicalD::serverErrorKeepsTheEdits()
{
    TFakeServer server;
    server.Add({u"A"_s, u"1"_s, u"old"_s});
    TdmServed dm(m_window, server);
    dm.AfterConstruction();
    TClientDataSet *ds = dm.Master();
    QCOMPARE(ds->RecordCount(), 1);
    ds->Edit();
    ds->FieldByName(u"NUM003")->SetAsString(u"typed"_s);
    // Only now, after AfterConstruction has loaded the record from the server.
    server.Gone = true;
    QVERIFY(!dm.SaveMaster(true));
    QCOMPARE(m_dialogs->Messages(), QStringList{u"無法連線到應用程式伺服器：\r\nthe server is gone"_s});
    QCOMPARE(ds->FieldByName(u"NUM003")->AsString(), u"typed"_s);
    QVERIFY(dm.HasPendingChanges());
}

void TstRadicalD::postSavesWithSaveOnPost()
{
    TFakeServer server;
    server.Add({u"A"_s, u"1"_s, u"old"_s});
    TdmServed dm(m_window, server);
    // Set before AfterConstruction, like the other switches of the served module.
    dm.SetSaveOnPost();
    dm.AfterConstruction();
    TClientDataSet *ds = dm.Master();
    ds->Edit();
    ds->FieldByName(u"NUM003")->SetAsString(u"new"_s);
    // One post, one save: the save's own posts do not save again.
    ds->Post();
    // A changed record is applied once; the repeated attempts belong to new records with automatic
    // numbers.
    QCOMPARE(server.Applies, 1);
    QCOMPARE(m_dialogs->Messages(), QStringList{u"資料存檔失敗，可能已被其他使用者修改，系統將重新讀取資料。"_s});
}

void TstRadicalD::newRecordClearsTheMaster()
{
    TFakeServer server;
    server.Add({u"A"_s, u"1"_s, u"one"_s});
    server.Add({u"A"_s, u"2"_s, u"two"_s});
    TdmServed dm(m_window, server);
    dm.SetClearOnNew();
    dm.AfterConstruction();
    TClientDataSet *ds = dm.Master();
    ds->Append();
    // Clearing the master must not end the insert that caused it.
    QCOMPARE(ds->State(), dsInsert);
    ds->FieldByName(u"NUM001")->SetAsString(u"B"_s);
    ds->FieldByName(u"NUM002")->SetAsString(u"1"_s);
    ds->Post();
    // The posted record stands alone in the master, while Phantom() still holds the two that were
    // loaded.
    QCOMPARE(ds->RecordCount(), 1);
    QCOMPARE(dm.Phantom()->RecordCount(), 2);
}

void TstRadicalD::deleteOfARecordDeletedElsewhere()
{
    TFakeServer server;
    server.Add({u"A"_s, u"1"_s, u"gone"_s});
    server.Add({u"A"_s, u"2"_s, u"kept"_s});
    TdmServed dm(m_window, server);
    dm.AfterConstruction();
    TClientDataSet *ds = dm.Master();
    QCOMPARE(ds->RecordCount(), 2);
    // Another user deletes the first record; deleting it here must not
    // delete the record the refresh moves on to.
    server.Table.First();
    // Deletes on the server only; the module still shows both records and stands on the first.
    server.Table.Delete();
    ds->First();
    // The argument false asks for a delete, true for a save. The result is true here as well, as
    // the trouble was reported to the user.
    QVERIFY(dm.SaveMaster(false));
    // The missing record is noticed before anything is sent, so no apply takes place.
    QCOMPARE(server.Applies, 0);
    QCOMPARE(m_dialogs->Messages(), QStringList{u"資料存檔失敗，可能已被其他使用者修改，系統將重新讀取資料。"_s});
    // The refresh found the record gone and moved on to the next one.
    QCOMPARE(ds->RecordCount(), 1);
    QCOMPARE(ds->FieldByName(u"NUM003")->AsString(), u"kept"_s);
    QSqlQuery q(Db());
    QVERIFY(q.exec(u"SELECT BUE006, BUE004 FROM MOXBUE ORDER BY BUE001 DESC"_s) && q.next());
    QCOMPARE(q.value(0).toString(), u"5B"_s);
    // The failed delete is logged under the key of the record that was to be deleted, not of the
    // one the module stands on after the refresh.
    QCOMPARE(q.value(1).toString(), u"A;1"_s);
}

// The .moc file is included below because the Q_OBJECT classes are defined in this source file and
// not in a header.
MOX_GUARDED_TEST_MAIN(TstRadicalD)
#include "tst_radicald.moc"
