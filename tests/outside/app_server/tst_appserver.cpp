// The application server through its connection, on a private session bus
// that starts it on the first call: reads with filter packets, packets on
// demand, hostile filters, optimistic updates, bad packets, and a server
// that hangs, dies or is not there.
#include "outside/host_app/HostDatabase.h"
#include "platform/data/DCOMConnection.h"
#include "platform/data/DataPacket.h"
#include "platform/data/RecordStore.h"
#include "platform/os/Registry.h"

#include "tests/support/CompanyDatabases.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <csignal>

using namespace Qt::StringLiterals;
using DataPacket::TChangeKind;
using DataPacket::TDelta;
using DataPacket::TDeltaRow;

namespace {

// Tells the server which table to serve and which column identifies a row when changes are
// applied. Connect() uses it unless a test passes other settings.
const QString Warehouses =
    u"<Projects><Project><TableInfo Unique_Table=\"MOXDDA\"><Unique_Keys>DDA001</Unique_Keys></TableInfo></Project></Projects>"_s;

// The number is filled in first, then both texts in a single pass. A percent sign inside a filter,
// as in LIKE 'W0%', is therefore not taken for a placeholder. Neither text may contain the
// sequence that closes a CDATA section.
QString FilterPacket(const QString &filter, const QString &orderBy = QString(), int maxRows = 0)
{
    return u"<MOX><ServerPack MaxRows=\"%1\"><Filter><![CDATA[%2]]></Filter><OrderBy><![CDATA[%3]]></OrderBy>"
           "</ServerPack></MOX>"_s.arg(maxRows)
               .arg(filter, orderBy);
}

// Gives null for a packet that cannot be read and writes the reason to the test log, so callers
// have to check the result.
std::shared_ptr<TRecordStore> ReadPacket(const QString &packet)
{
    QString error;
    auto store = DataPacket::Read(packet, &error);
    if (!store)
        qWarning("%s", qPrintable(error));
    return store;
}

// The first column of every row.
QStringList Keys(const QString &packet)
{
    QStringList keys;
    const auto store = ReadPacket(packet);
    // A packet that cannot be read ends the loop at once and gives an empty list, like a packet
    // without rows; the logged warning tells the two apart.
    for (int row = 0; store && row < store->RowCount(); ++row)
        keys.append(store->Value(0, row).toString());
    return keys;
}

// Copies one row in column order, so an index into the result is also a field index. Delta rows
// take their Original and Values in this form.
QVariantList StoreRow(const TRecordStore &store, int row)
{
    QVariantList values;
    for (int c = 0; c < store.ColumnCount(); ++c)
        values.append(store.Value(c, row));
    return values;
}

} // namespace

// One bus and one set of databases serve all the test functions, which Qt Test runs in the order
// they are declared. A function that changes MOXDDA therefore puts the table back, because others
// count on its five rows.
class tst_AppServer : public QObject
{
    Q_OBJECT

private:
    // Declared before the databases, so it is destroyed after them.
    TPrivateBus m_bus;
    TCompanyDatabases m_databases{u"tst_appserver"_s, 20};
    QList<QVariantList> m_warehouses; ///< MOXDDA as seeded

    THostDatabase &SQLite() { return m_databases.SQLite(); }
    QString ConnectionString(const QString &backend) { return m_databases.ConnectionString(backend); }

    // Opens the connection first and then hands over the database and the table settings.
    // serverGone() keeps the same order when it opens a connection again.
    std::unique_ptr<TDCOMConnection> Connect(const QString &backend, const QString &metaData = Warehouses)
    {
        auto connection = std::make_unique<TDCOMConnection>();
        connection->Open();
        connection->SetConnectionString(ConnectionString(backend));
        connection->SetProviderMetaData(metaData);
        return connection;
    }

    // Puts the warehouses back as seeded.
    void ResetWarehouses(THostDatabase &db)
    {
        // A failed check in this helper returns from the helper only; the test is marked as failed
        // but its caller runs on.
        QVERIFY(db.Query(u"DELETE FROM MOXDDA"_s).Ok);
        for (const QVariantList &row : std::as_const(m_warehouses)) {
            // One placeholder per column, so a row of eight values gives eight question marks. The
            // values are bound rather than written into the statement, so quotes and Chinese text
            // need no escaping.
            QStringList marks(row.size(), u"?"_s);
            const TQueryAnswer inserted = db.Query(u"INSERT INTO MOXDDA VALUES (%1)"_s.arg(marks.join(u',')), row);
            QVERIFY2(inserted.Ok, qPrintable(inserted.Error));
        }
    }

    // The first column of the first row, or an invalid QVariant when the query fails or finds
    // nothing. Its toInt() is then 0, which the counts expected here never are.
    static QVariant Value(THostDatabase &db, const QString &sql)
    {
        const TQueryAnswer answer = db.Query(sql);
        return answer.Ok && !answer.Rows.isEmpty() ? answer.Rows[0][0] : QVariant();
    }

// Gives the test function a pointer named db to the chosen database. It has to stand in the test
// function itself, after backend has been fetched.
#define DATABASE(backend) MOX_COMPANY_DATABASE(m_databases, backend)

private Q_SLOTS:
    void initTestCase()
    {
        QString error;
        if (!m_bus.Start(&error)) {
            // Kept in a variable of its own so that the pointer from constData() stays valid while
            // the macro uses it.
            const QByteArray why = error.toUtf8();
            MOX_SKIP_OR_FAIL(why.constData());
        }
        QVERIFY2(m_databases.Open(&error), qPrintable(error));
        // Taken before any test changes the table. These rows, read from SQLite, are also what
        // ResetWarehouses() writes to PostgreSQL.
        m_warehouses = SQLite().Query(u"SELECT * FROM MOXDDA ORDER BY DDA001"_s).Rows;
        QCOMPARE(m_warehouses.size(), 5);
    }

    void cleanupTestCase()
    {
        // The server ends before the database folder goes.
        const uint server = QDBusConnection::sessionBus().interface()->servicePid(TDCOMConnection::DefaultServerName);
        // The process id is 0 when no server runs, and kill() with 0 would signal the test's own
        // process group. Signal 0 sends nothing and only asks whether the process still exists, so
        // the retry waits for the real end.
        if (server > 0 && ::kill(pid_t(server), SIGTERM) == 0)
            QTRY_VERIFY(::kill(pid_t(server), 0) != 0);
    }

    // Nine cases for each of two backends, 18 runs in all; both databases have to give the same
    // keys in the same order.
    void reads_data()
    {
        QTest::addColumn<QString>("backend");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("orderBy");
        QTest::addColumn<int>("maxRows");
        QTest::addColumn<QStringList>("expected");
        for (const QString &backend : {u"sqlite"_s, u"postgresql"_s}) {
            // Starts a row with the backend, both in its name and as its first value, and returns
            // it so that the other four columns can follow.
            const auto row = [&](const char *name) -> QTestData & {
                return QTest::newRow((backend + u' ' + QLatin1StringView(name)).toLatin1().constData()) << backend;
            };
            row("everything") << QString() << u"DDA001"_s << 0
                              << QStringList{u"W01"_s, u"W02"_s, u"W03"_s, u"W04"_s, u"W05"_s};
            row("key filter") << u"    DDA001 = 'W02'"_s << QString() << 0 << QStringList{u"W02"_s};
            // LIKE matches all five keys, NOT IN takes out W02 and W04, and the descending order
            // gives W05, W03, W01.
            row("like, not in, descending") << u"DDA001 LIKE 'W0%' AND NOT DDA001 IN ('W02', 'W04')"_s
                                            << u"DDA001 DESC"_s << 0 << QStringList{u"W05"_s, u"W03"_s, u"W01"_s};
            // The limit counts after sorting: the two rows are the last keys, not W01 and W02. The
            // column name in lower case is accepted as well.
            row("row limit") << QString() << u"dda001 desc"_s << 2 << QStringList{u"W05"_s, u"W04"_s};
            row("no limit below 0") << u"DDA001 <> 'W01'"_s << u"DDA001"_s << -1
                                    << QStringList{u"W02"_s, u"W03"_s, u"W04"_s, u"W05"_s};
            // AND binds tighter than OR, so the parentheses must survive the translation. The name
            // in square brackets has to work on PostgreSQL too.
            row("parentheses, or, is not null") << u"(DDA001 = 'W01' OR [DDA001] = 'W03') AND DDA004 IS NOT NULL"_s
                                                << u"DDA001 ASC"_s << 0 << QStringList{u"W01"_s, u"W03"_s};
            row("between") << u"DDA001 BETWEEN 'W02' AND 'W03'"_s << u"DDA001"_s << 0
                           << QStringList{u"W02"_s, u"W03"_s};
            // The doubled quotes belong to one value, O'Brien' or 1=1 --, which no warehouse has.
            // If the value ended early, the condition 1=1 would let all five rows through.
            row("quote inside a value") << u"DDA002 = 'O''Brien'' or 1=1 --'"_s << QString() << 0 << QStringList{};
            row("unicode value") << u"DDA002 = '桃園倉'"_s << QString() << 0 << QStringList{u"W02"_s};
        }
    }
    void reads()
    {
        QFETCH(QString, backend);
        QFETCH(QString, filter);
        QFETCH(QString, orderBy);
        QFETCH(int, maxRows);
        QFETCH(QStringList, expected);
        DATABASE(backend);
        const auto connection = Connect(backend);
        // A count of -1 asks for all rows in one packet, so only MaxRows can shorten the answer.
        QCOMPARE(Keys(connection->DataRequest(u"dspProxy"_s, FilterPacket(filter, orderBy, maxRows), -1)), expected);
    }

    // Reads five rows in packets of changing size. The server has to remember how far this client
    // has read, because GetRecords() passes only a count and no position.
    void packetsOnDemand()
    {
        const auto connection = Connect(u"sqlite"_s);
        const QString first = connection->DataRequest(u"dspProxy"_s, FilterPacket(QString(), u"DDA001"_s), 2);
        QCOMPARE(Keys(first), (QStringList{u"W01"_s, u"W02"_s}));
        // The packet describes the table's columns.
        const auto store = ReadPacket(first);
        QVERIFY(store);
        const TFieldDef &key = store->FieldDefs()[0];
        QCOMPARE(key.Name, u"DDA001"_s);
        QCOMPARE(key.DataType, ftString);
        QCOMPARE(key.Size, 10);
        QVERIFY(key.Required);
        QCOMPARE(store->FieldDefs().Count(), 8);

        // Starts at -1, a value no call here should report, so a call that leaves it unset is
        // noticed.
        int records = -1;
        QCOMPARE(Keys(connection->GetRecords(u"dspProxy"_s, 2, records)), (QStringList{u"W03"_s, u"W04"_s}));
        QCOMPARE(records, 2);
        QCOMPARE(Keys(connection->GetRecords(u"dspProxy"_s, 2, records)), QStringList{u"W05"_s});
        QCOMPARE(records, 1);
        // Reading past the end is no error: the packet is empty and the count is 0.
        QCOMPARE(Keys(connection->GetRecords(u"dspProxy"_s, 2, records)), QStringList{});
        QCOMPARE(records, 0);

        // A new request starts over; a negative count fetches the rest.
        connection->DataRequest(u"dspProxy"_s, FilterPacket(QString(), u"DDA001 DESC"_s), 1);
        // The first packet took W05, so four of the five rows are left.
        QCOMPARE(Keys(connection->GetRecords(u"dspProxy"_s, -1, records)),
                 (QStringList{u"W04"_s, u"W03"_s, u"W02"_s, u"W01"_s}));
        QCOMPARE(records, 4);

        // Packets of other sizes than the one before, and an apply between
        // two packets: no row is lost or sent twice.
        const auto read = ReadPacket(connection->DataRequest(u"dspProxy"_s, FilterPacket(QString(), u"DDA001"_s), 2));
        QCOMPARE(Keys(connection->GetRecords(u"dspProxy"_s, 1, records)), QStringList{u"W03"_s});
        TDeltaRow rename;
        rename.Kind = TChangeKind::Modify;
        // Both lists start as the row was read. Original lets the server find out whether the row
        // has changed since, and Values carries the new content.
        rename.Original = rename.Values = StoreRow(*read, 0);
        rename.Changed = QList<bool>(read->ColumnCount(), false);
        rename.Values[1] = u"改名"_s;
        rename.Changed[1] = true;
        int errors = -1;
        connection->ApplyUpdates(u"dspProxy"_s, DataPacket::WriteDelta({read->FieldDefs(), {rename}}), 0, errors);
        QCOMPARE(errors, 0);
        // Two rows and then one have been sent, so asking for five gives the remaining two. The
        // update in between must not move the reading position.
        QCOMPARE(Keys(connection->GetRecords(u"dspProxy"_s, 5, records)), (QStringList{u"W04"_s, u"W05"_s}));
        ResetWarehouses(SQLite());

        const QList<QStringList> fieldTable = connection->GetFieldTable();
        // Two lists with the same eight entries for this table, beginning with its key column.
        QCOMPARE(fieldTable.size(), 2);
        QCOMPARE(fieldTable[0].value(0), u"DDA001"_s);
        QCOMPARE(fieldTable[0], fieldTable[1]);
        QCOMPARE(fieldTable[0].size(), 8);
    }

    // Each row fills either the filter or the order and leaves the other empty, so a refusal can
    // be put down to one text.
    void hostileRequestsRefused_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("orderBy");
        QTest::newRow("quote and comment") << u"' or 1=1 --"_s << QString();
        QTest::newRow("always true after a value") << u"DDA001 = 'W01' OR 1=1 --"_s << QString();
        QTest::newRow("sub-select") << u"DDA001 IN (SELECT DDA001 FROM MOXDDA)"_s << QString();
        QTest::newRow("semicolon") << u"DDA001 = 'W01'; DELETE FROM MOXDDA"_s << QString();
        QTest::newRow("function") << u"upper(DDA001) = 'W01'"_s << QString();
        // Correct as SQL, but the column is not one of MOXDDA: names have to be checked against
        // the table served.
        QTest::newRow("other table's column") << u"DIA001 = 'W01'"_s << QString();
        QTest::newRow("open quote") << u"DDA001 = 'W01"_s << QString();
        QTest::newRow("block comment") << u"DDA001 = 'W01' /* */"_s << QString();
        QTest::newRow("order with a statement") << QString() << u"DDA001; DROP TABLE MOXDDA"_s;
        QTest::newRow("order by a sub-select") << QString() << u"(SELECT 1)"_s;
        // SQL would take the number as the position of an output column; only column names are
        // accepted here.
        QTest::newRow("order by a number") << QString() << u"1"_s;
    }
    void hostileRequestsRefused()
    {
        QFETCH(QString, filter);
        QFETCH(QString, orderBy);
        const auto connection = Connect(u"sqlite"_s);
        // A refusal has to be an answer from the server. EServerUnreachable is caught on its own
        // and fails the test, since a server that went down over the request has not refused it.
        try {
            connection->DataRequest(u"dspProxy"_s, FilterPacket(filter, orderBy), -1);
            QFAIL("the request was answered");
        } catch (const EServerUnreachable &e) {
            QFAIL(qPrintable(e.Message()));
        } catch (const EAppServerError &e) {
            QVERIFY2(e.Message().contains(u"refused"_s), qPrintable(e.Message()));
        }
        // Asked of the database directly and not through the server: none of the refused texts may
        // have removed a row.
        QCOMPARE(Value(SQLite(), u"SELECT count(*) FROM MOXDDA"_s).toInt(), 5);
    }

    void malformedPacketsRefused_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("delta");
        QTest::newRow("not XML") << u"<MOX><ServerPack"_s << QString();
        QTest::newRow("row limit not a number") << u"<MOX><ServerPack MaxRows=\"x\"/></MOX>"_s << QString();
        QTest::newRow("not a filter packet") << u"<DATAPACKET Version=\"2.0\"/>"_s << QString();
        QTest::newRow("element inside the filter")
            << u"<MOX><ServerPack MaxRows=\"0\"><Filter><SQL>1</SQL></Filter></ServerPack></MOX>"_s << QString();
        QTest::newRow("delta not XML") << QString() << u"garbage"_s;
        // A well-formed delta, but its only field belongs to another table than the one the
        // connection was set up for.
        QTest::newRow("delta of another table")
            << QString()
            << u"<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"DIA001\" fieldtype=\"string\" "
               "WIDTH=\"10\"/></FIELDS><PARAMS DATASET_DELTA=\"1\"/></METADATA><ROWDATA><ROW RowState=\"4\" "
               "DIA001=\"X\"/></ROWDATA></DATAPACKET>"_s;
    }
    void malformedPacketsRefused()
    {
        QFETCH(QString, request);
        QFETCH(QString, delta);
        const auto connection = Connect(u"sqlite"_s);
        try {
            int errors = 0;
            // The filled column decides which call is made. Updates go out with -1, which allows
            // any number of errors, so an exception must come from the packet itself and not from
            // an error limit.
            if (delta.isEmpty())
                connection->DataRequest(u"dspProxy"_s, request, -1);
            else
                connection->ApplyUpdates(u"dspProxy"_s, delta, -1, errors);
            QFAIL("the packet was taken");
        } catch (const EServerUnreachable &e) {
            QFAIL(qPrintable(e.Message()));
        } catch (const EAppServerError &e) {
            QVERIFY2(!e.Message().isEmpty(), "no reason given");
        }
        // The server goes on serving.
        QCOMPARE(Keys(connection->DataRequest(u"dspProxy"_s, FilterPacket(u"DDA001 = 'W01'"_s), -1)).size(), 1);
        QCOMPARE(Value(SQLite(), u"SELECT count(*) FROM MOXDDA"_s).toInt(), 5);
    }

    void applyUpdates_data()
    {
        TCompanyDatabases::AddBackends();
    }
    // Sends an insert of W06, a change of W01, a deletion of W05 and a stale change of W02. The
    // first try allows no error, the second any number, and the third repeats the first three
    // changes after they have been applied.
    void applyUpdates()
    {
        QFETCH(QString, backend);
        DATABASE(backend);
        // An earlier run that failed halfway returns before its own reset, so the table is put
        // back at the start as well.
        ResetWarehouses(*db);
        const auto connection = Connect(backend);
        const auto store = ReadPacket(connection->DataRequest(u"dspProxy"_s, FilterPacket({}, u"DDA001"_s), -1));
        QVERIFY(store);
        QCOMPARE(store->RowCount(), 5);
        const int name = store->FieldDefs().IndexOf(u"DDA002");
        const int address = store->FieldDefs().IndexOf(u"DDA004");

        TDelta delta;
        delta.Fields = store->FieldDefs();
        TDeltaRow insert;
        insert.Kind = TChangeKind::Insert;
        // Creates one empty value for each field; only the key and the name are filled in.
        insert.Values = QVariantList(delta.Fields.Count());
        insert.Values[0] = u"W06"_s;
        insert.Values[name] = u"新倉"_s;
        insert.Id = 1;
        TDeltaRow rename;
        rename.Kind = TChangeKind::Modify;
        rename.Original = StoreRow(*store, 0); // W01
        rename.Values = rename.Original;
        rename.Values[name] = u"總倉二"_s;
        rename.Values[address] = QVariant(); // set to NULL
        // The flags tell a column set to NULL from one that was not touched: an empty value alone
        // could mean either.
        rename.Changed = QList<bool>(delta.Fields.Count(), false);
        rename.Changed[name] = rename.Changed[address] = true;
        rename.Id = 2;
        TDeltaRow remove;
        remove.Kind = TChangeKind::Delete;
        remove.Original = StoreRow(*store, 4); // W05
        remove.Id = 3;
        // The copy also takes the kind and the flags, so the address is marked as changed although
        // it keeps the value that was read.
        TDeltaRow stale = rename; // W02, changed by someone else meanwhile
        stale.Original = StoreRow(*store, 1);
        stale.Values = stale.Original;
        stale.Values[name] = u"我的"_s;
        stale.Id = 4;
        // Done after the rows were read, so the name in the stale row's Original no longer matches
        // the table.
        QVERIFY(db->Query(u"UPDATE MOXDDA SET DDA002 = 'theirs' WHERE DDA001 = 'W02'"_s).Ok);

        // One error is more than none allowed: nothing is applied.
        delta.Rows = {insert, rename, remove, stale};
        int errors = -1;
        // The stale row comes last, so the three good changes before it must not remain in the
        // table when the limit is exceeded.
        QString failed = connection->ApplyUpdates(u"dspProxy"_s, DataPacket::WriteDelta(delta), 0, errors);
        QCOMPARE(errors, 1);
        std::optional<TDelta> answer = DataPacket::ReadDelta(failed);
        QVERIFY(answer);
        // The answer holds only the rows that failed; the Id leads back to the change that was
        // sent.
        QCOMPARE(answer->Rows.size(), 1);
        QCOMPARE(answer->Rows[0].Id, 4);
        QVERIFY(answer->Rows[0].Error.contains(u"another user"_s));
        QCOMPARE(Value(*db, u"SELECT count(*) FROM MOXDDA"_s).toInt(), 5);
        QCOMPARE(Value(*db, u"SELECT DDA002 FROM MOXDDA WHERE DDA001 = 'W01'"_s).toString(), u"總倉"_s);
        QCOMPARE(Value(*db, u"SELECT DDA002 FROM MOXDDA WHERE DDA001 = 'W02'"_s).toString(), u"theirs"_s);

        // Any number allowed: the others are applied, the stale one is not.
        failed = connection->ApplyUpdates(u"dspProxy"_s, DataPacket::WriteDelta(delta), -1, errors);
        QCOMPARE(errors, 1);
        // W06 has come and W05 has gone, which leaves one of the two; the next check shows that it
        // is W06.
        QCOMPARE(Value(*db, u"SELECT count(*) FROM MOXDDA WHERE DDA001 IN ('W06', 'W05')"_s).toInt(), 1);
        QCOMPARE(Value(*db, u"SELECT DDA002 FROM MOXDDA WHERE DDA001 = 'W06'"_s).toString(), u"新倉"_s);
        QCOMPARE(Value(*db, u"SELECT DDA002 FROM MOXDDA WHERE DDA001 = 'W01'"_s).toString(), u"總倉二"_s);
        QVERIFY(Value(*db, u"SELECT DDA004 FROM MOXDDA WHERE DDA001 = 'W01'"_s).isNull());
        QCOMPARE(Value(*db, u"SELECT DDA002 FROM MOXDDA WHERE DDA001 = 'W02'"_s).toString(), u"theirs"_s);

        // The same changes again: the rows are no longer as read, the
        // duplicate key fails; all of them count.
        delta.Rows = {insert, rename, remove};
        failed = connection->ApplyUpdates(u"dspProxy"_s, DataPacket::WriteDelta(delta), -1, errors);
        // W06 exists already, W01 no longer has the name that was read, and W05 is gone: three
        // errors, and the table keeps its five rows.
        QCOMPARE(errors, 3);
        QCOMPARE(Value(*db, u"SELECT count(*) FROM MOXDDA"_s).toInt(), 5);
        ResetWarehouses(*db);
    }

    // An update sent while another connection holds SQLite's write lock has to wait for the lock
    // and then succeed, not report a busy database as an error.
    void waitsForAnotherWriter()
    {
        ResetWarehouses(SQLite());
        const auto connection = Connect(u"sqlite"_s);
        const auto read = ReadPacket(connection->DataRequest(u"dspProxy"_s, FilterPacket(u"DDA001 = 'W01'"_s), -1));
        QVERIFY(read && read->RowCount() == 1);
        TDeltaRow rename;
        rename.Kind = TChangeKind::Modify;
        rename.Original = rename.Values = StoreRow(*read, 0);
        rename.Changed = QList<bool>(read->ColumnCount(), false);
        rename.Values[1] = u"改名"_s;
        rename.Changed[1] = true;

        // Another program holds a write transaction for a while.
        QSemaphore locked;
        // Read here and captured by value, so the thread needs nothing from the test's own
        // database object. Qt allows a database connection to be used only in the thread that
        // created it.
        const QString file = SQLite().Connection().File;
        std::unique_ptr<QThread> writer(QThread::create([&locked, file] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"writer"_s);
                db.setDatabaseName(file);
                db.open();
                QSqlQuery q(db);
                // Takes the write lock at once, where a plain BEGIN would wait until the first
                // write.
                q.exec(u"BEGIN IMMEDIATE"_s);
                q.exec(u"UPDATE MOXDDA SET DDA003 = 'theirs' WHERE DDA001 = 'W03'"_s);
                // Only now may the test go on: the lock is held and stays held for another second,
                // so the update is sent into it.
                locked.release();
                QThread::msleep(1000);
                q.exec(u"COMMIT"_s);
            }
            // The query and the connection must be gone before the name is removed, hence the
            // inner block around them.
            QSqlDatabase::removeDatabase(u"writer"_s);
        }));
        writer->start();
        locked.acquire();
        int errors = -1;
        connection->ApplyUpdates(u"dspProxy"_s, DataPacket::WriteDelta({read->FieldDefs(), {rename}}), 0, errors);
        QCOMPARE(errors, 0);
        // The thread has to end before its object is deleted.
        writer->wait();
        QCOMPARE(Value(SQLite(), u"SELECT DDA002 FROM MOXDDA WHERE DDA001 = 'W01'"_s).toString(), u"改名"_s);
        QCOMPARE(Value(SQLite(), u"SELECT DDA003 FROM MOXDDA WHERE DDA001 = 'W03'"_s).toString(), u"theirs"_s);
        ResetWarehouses(SQLite());
    }

    void settingsPerClient()
    {
        const auto warehouses = Connect(u"sqlite"_s);
        // Gives the table as a child element where the default settings use an attribute; both
        // forms have to be understood. The first connection is still open and must keep its own
        // table.
        const auto signOffs = Connect(
            u"sqlite"_s,
            u"<Projects><Project><TableInfo><Unique_Table>MOXDIA</Unique_Table><Unique_Keys>DIA001</Unique_Keys></TableInfo></Project></Projects>"_s);
        QCOMPARE(warehouses->GetFieldTable().value(0).value(0), u"DDA001"_s);
        QCOMPARE(signOffs->GetFieldTable().value(0).value(0), u"DIA001"_s);

        // Another program cannot use a client's server object.
        QDBusMessage connect = QDBusMessage::createMethodCall(TDCOMConnection::DefaultServerName, u"/"_s,
                                                              TDCOMConnection::ServiceInterface, u"Connect"_s);
        // Called by hand to learn the path of a server object that belongs to this bus connection.
        const QDBusMessage made = QDBusConnection::sessionBus().call(connect);
        QCOMPARE(made.type(), QDBusMessage::ReplyMessage);
        const QString path = made.arguments().value(0).value<QDBusObjectPath>().path();
        // A second connection to the same bus gets a unique name of its own, so the server sees
        // another client although the process is the same.
        QDBusConnection other = QDBusConnection::connectToBus(m_bus.Address(), u"other"_s);
        QVERIFY(other.isConnected());
        const QDBusMessage call = QDBusMessage::createMethodCall(TDCOMConnection::DefaultServerName, path,
                                                                 TDCOMConnection::ServerInterface, u"GetFieldTable"_s);
        const QDBusMessage refused = other.call(call);
        QCOMPARE(refused.type(), QDBusMessage::ErrorMessage);
        QCOMPARE(refused.errorName(), u"org.freedesktop.DBus.Error.AccessDenied"_s);
        // Properties are written through the standard D-Bus interface and not the server's own, so
        // that way in has to be refused separately.
        QDBusMessage set = QDBusMessage::createMethodCall(TDCOMConnection::DefaultServerName, path,
                                                          u"org.freedesktop.DBus.Properties"_s, u"Set"_s);
        set.setArguments({TDCOMConnection::ServerInterface, u"ProviderMetaData"_s,
                          QVariant::fromValue(QDBusVariant(u"<Projects/>"_s))});
        QCOMPARE(other.call(set).errorName(), u"org.freedesktop.DBus.Error.AccessDenied"_s);
        QDBusConnection::disconnectFromBus(u"other"_s);
    }

    // The three ways to fail: a computer without a stored address, an address where nothing
    // answers, and an unknown server name with no computer given. Each has to give its own
    // message.
    void unreachable_data()
    {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::newRow("computer without an address")
            << TDCOMConnection::DefaultServerName << u"WAREHOUSE9"_s << QString() << u"give no bus address"_s;
        QTest::newRow("nothing listens at the address") << TDCOMConnection::DefaultServerName << u"WAREHOUSE9"_s
                                                        << u"unix:path=/nonexistent/bus"_s << u"cannot be reached at"_s;
        QTest::newRow("no such server") << u"ZevuRoror.Nobody"_s << QString() << QString() << u"is not running"_s;
    }
    void unreachable()
    {
        QFETCH(QString, serverName);
        QFETCH(QString, computer);
        QFETCH(QString, address);
        QFETCH(QString, expected);
        Registry settings(Registry::Root::CurrentUser);
        QVERIFY(settings.openKey(TDCOMConnection::AddressKey, true));
        // Settings outlive a single run, so a row without an address removes the entry instead of
        // relying on its absence.
        if (address.isEmpty())
            settings.deleteValue(computer);
        else
            settings.writeString(computer, address);
        TDCOMConnection connection;
        connection.SetServerName(serverName);
        connection.SetComputerName(computer);
        try {
            connection.Open();
            QFAIL("opened");
        } catch (const EServerUnreachable &e) {
            QVERIFY2(e.Message().contains(expected), qPrintable(e.Message()));
        }
        // After a failed Open() the object stays usable: it reports that it is closed, and a call
        // throws the same exception type.
        QVERIFY(!connection.Connected());
        QVERIFY_THROWS_EXCEPTION(EServerUnreachable, connection.GetFieldTable());
    }

    void namedComputer()
    {
        // The other computer's bus, which starts a server there.
        TPrivateBus remote;
        QString error;
        QVERIFY2(remote.Start(&error, false), qPrintable(error));
        Registry settings(Registry::Root::CurrentUser);
        QVERIFY(settings.openKey(TDCOMConnection::AddressKey, true));
        QVERIFY(settings.writeString(u"WAREHOUSE2"_s, remote.Address()));
        TDCOMConnection connection;
        // The address was stored under the name in capitals, so the lookup must not depend on
        // case.
        connection.SetComputerName(u"warehouse2"_s);
        connection.Open();
        connection.SetConnectionString(SQLite().Connection().File);
        connection.SetProviderMetaData(Warehouses);
        QCOMPARE(Keys(connection.DataRequest(u"dspProxy"_s, FilterPacket(u"DDA001 = 'W04'"_s), -1)),
                 QStringList{u"W04"_s});
        // The server that answered is the one on that bus.
        QDBusConnection probe = QDBusConnection::connectToBus(remote.Address(), u"probe"_s);
        // The server has the same name on every bus, so the rows alone do not show which bus
        // answered.
        QVERIFY(probe.interface()->isServiceRegistered(TDCOMConnection::DefaultServerName));
        QDBusConnection::disconnectFromBus(u"probe"_s);
    }

    // The process has to outlast its idle limit of one second as long as a client is connected,
    // which the wait of 1800 ms shows, and to end by itself once the client has closed.
    void idleServerEnds()
    {
        // A server of its own on a bus of its own, ending after a second
        // without clients.
        TPrivateBus bus;
        QString error;
        QVERIFY2(bus.Start(&error, false), qPrintable(error));
        QProcess server;
        server.setProcessChannelMode(QProcess::ForwardedChannels);
        server.start(QDir(qEnvironmentVariable("MOX_BUILD_DIR")).filePath(u"bin/moxappserver"_s),
                     {u"--address"_s, bus.Address(), u"--idle-exit"_s, u"1"_s});
        QVERIFY(server.waitForStarted());
        Registry settings(Registry::Root::CurrentUser);
        QVERIFY(settings.openKey(TDCOMConnection::AddressKey, true));
        QVERIFY(settings.writeString(u"IDLE"_s, bus.Address()));
        {
            // The block ends the probe's use of the connection before it is disconnected by name.
            // Waiting for the server name makes sure that Open() finds the process started above.
            QDBusConnection probe = QDBusConnection::connectToBus(bus.Address(), u"probe"_s);
            QTRY_VERIFY(probe.interface()->isServiceRegistered(TDCOMConnection::DefaultServerName));
        }
        QDBusConnection::disconnectFromBus(u"probe"_s);
        TDCOMConnection connection;
        connection.SetComputerName(u"IDLE"_s);
        connection.Open();
        // A client keeps it.
        QVERIFY(!server.waitForFinished(1800));
        connection.SetConnectionString(SQLite().Connection().File);
        connection.SetProviderMetaData(Warehouses);
        QCOMPARE(connection.GetFieldTable().value(0).value(0), u"DDA001"_s);
        connection.Close();
        // The idle second starts after Close(); ten seconds leave room for a slow machine.
        QVERIFY(server.waitForFinished(10000));
        // A normal exit with code 0 shows that the server ended by itself and did not crash.
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
    }

    // Stops and then kills the server the earlier tests were using, so it starts with a connection
    // of its own. The server started afterwards is the one cleanupTestCase() finds under the name.
    void serverGone()
    {
        const auto connection = Connect(u"sqlite"_s);
        // In milliseconds; the message expected below gives it as 1.5 seconds.
        connection->SetTimeout(1500);
        QCOMPARE(Keys(connection->DataRequest(u"dspProxy"_s, FilterPacket(u"DDA001 = 'W01'"_s), -1)).size(), 1);
        // Read while the server still answers, because the same process is first stopped and later
        // killed.
        const uint pid = QDBusConnection::sessionBus().interface()->servicePid(TDCOMConnection::DefaultServerName);
        QVERIFY(pid > 0);

        // A server that hangs: the call ends at its time-out.
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        // A stopped process keeps its bus connection and its name, so nothing but the time-out can
        // end this call.
        try {
            connection->GetFieldTable();
            QFAIL("a server that hangs answered");
        } catch (const EServerUnreachable &e) {
            QVERIFY2(e.Message().contains(u"did not answer within 1.5 seconds"_s), qPrintable(e.Message()));
        }
        // A server that died: the call fails at once, also after a new
        // server took the name.
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        // The bus needs a moment to notice the death. Waiting for the name to be free makes sure
        // that the next Connect() gets a new server.
        QTRY_VERIFY(
            !QDBusConnection::sessionBus().interface()->isServiceRegistered(TDCOMConnection::DefaultServerName));
        QVERIFY_THROWS_EXCEPTION(EServerUnreachable, connection->GetFieldTable());
        // Brings up a new server under the same name. The old connection must not slip over to it,
        // because its connection string and table settings were given to the server that died.
        const auto other = Connect(u"sqlite"_s);
        QVERIFY_THROWS_EXCEPTION(EServerUnreachable,
                                 connection->DataRequest(u"dspProxy"_s, FilterPacket(QString()), -1));

        // Opened again, the connection reaches the new server.
        connection->Close();
        connection->Open();
        // The new server knows nothing of the earlier settings, so both are sent again before data
        // is requested.
        connection->SetConnectionString(ConnectionString(u"sqlite"_s));
        connection->SetProviderMetaData(Warehouses);
        QCOMPARE(Keys(connection->DataRequest(u"dspProxy"_s, FilterPacket(QString()), -1)).size(), 5);
    }
};

// No windows are used here, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(tst_AppServer)
#include "tst_appserver.moc"
