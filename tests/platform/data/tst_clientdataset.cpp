#include "platform/data/ClientDataSet.h"

#include "platform/data/DataPacket.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/Field.h"
#include "platform/data/RecordStore.h"
#include "tests/support/FakeAppServer.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString Provider = u"dspProxy"_s;

// Rows ID 1..count, NAME "N<id>", QTY id % 3 (NULL for every fourth row).
QString Table(int count)
{
    TFieldDefs defs;
    defs.Add(u"ID"_s, ftInteger, 0, true);
    defs.Add(u"NAME"_s, ftString, 20);
    defs.Add(u"QTY"_s, ftSmallint);
    TRecordStore store(defs);
    for (int id = 1; id <= count; ++id) {
        const int row = store.AppendRow();
        store.SetValue(0, row, id);
        store.SetValue(1, row, u"N%1"_s.arg(id));
        store.SetValue(2, row, id % 4 == 0 ? QVariant() : QVariant(id % 3));
    }
    return DataPacket::Write(store);
}

// The IDs of the records in their order.
QList<int> Ids(TClientDataSet &data)
{
    QList<int> ids;
    const TBookmark here = data.GetBookmark();
    for (data.First(); !data.Eof(); data.Next())
        ids.append(data.FieldByName(u"ID")->AsInteger());
    if (!here.IsNull())
        data.GotoBookmark(here);
    return ids;
}

// The IDs of the rows a server table holds.
QList<int> StoredIds(const TRecordStore &table)
{
    QList<int> ids;
    for (int row = 0; row < table.RowCount(); ++row) {
        if (!table.IsDeleted(row))
            ids.append(table.Value(0, row).toInt());
    }
    return ids;
}

// A client over the fake server's provider, opened through a data request.
struct TClient
{
    TClient(TFakeAppServer &server, int packetRecords = -1) : Data(nullptr)
    {
        Data.SetRemoteServer(&server);
        Data.SetProviderName(Provider);
        Data.SetPacketRecords(packetRecords);
        Data.SetData(Data.DataRequest(u"<MOX/>"_s));
    }
    TClientDataSet Data;
};

} // namespace

class TstClientDataSet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fetchesOnDemandInPackets();
    void appliesTheChangeLog();
    void failedChangesStayInTheLog();
    void cancelUpdatesUndoesEveryChange();
    void snapshotCarriesPendingChanges();
    void malformedPacketsAreRefused();
    void ordersByIndex_data();
    void ordersByIndex();
    void emptyDataSetDropsRecordsAndLog();
};

void TstClientDataSet::fetchesOnDemandInPackets()
{
    TFakeAppServer server;
    server.SetTable(Provider, Table(10), u"ID"_s);
    {
        TClient client(server, 3);
        TClientDataSet &data = client.Data;
        QCOMPARE(data.RecordCount(), 3);
        QVERIFY(data.HasMoreRecords());
        data.SetRecNo(2);
        const TBookmark second = data.GetBookmark();
        QCOMPARE(Ids(data), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
        QCOMPARE(server.GetRecordsCounts, (QList<int>{3, 3, 3}));
        QVERIFY(!data.HasMoreRecords());
        // Bookmarks taken before a fetch still lead to their records.
        data.GotoBookmark(second);
        QCOMPARE(data.FieldByName(u"ID")->AsInteger(), 2);
    }
    server.GetRecordsCounts.clear();
    {
        // Last and Locate fetch everything that is left in one call.
        TClient client(server, 4);
        QVERIFY(client.Data.Locate(u"NAME"_s, u"N9"_s, {}));
        QCOMPARE(server.GetRecordsCounts, (QList<int>{-1}));
        QCOMPARE(client.Data.RecordCount(), 10);
    }
    {
        // Without fetching on demand the records come only when asked for.
        TClient client(server, 4);
        client.Data.SetFetchOnDemand(false);
        client.Data.Last();
        QCOMPARE(client.Data.RecordCount(), 4);
        QCOMPARE(client.Data.GetNextPacket(), 4);
        QCOMPARE(client.Data.GetNextPacket(), 2);
        QCOMPARE(client.Data.GetNextPacket(), 0);
        QCOMPARE(client.Data.RecordCount(), 10);
    }
    {
        // A grid scrolled to the last record fetched brings the next packet.
        TClient client(server, 4);
        TDataSetModel model;
        model.SetDataSet(&client.Data);
        QCOMPARE(model.rowCount(), 4);
        QVERIFY(model.canFetchMore({}));
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 8);
        model.fetchMore({});
        QCOMPARE(model.rowCount(), 10);
        QVERIFY(!model.canFetchMore({}));
    }
    {
        // A packet exactly as large as the rest leaves one empty fetch.
        TClient client(server, 5);
        QCOMPARE(Ids(client.Data).size(), 10);
        QVERIFY(!client.Data.HasMoreRecords());
    }
}

void TstClientDataSet::appliesTheChangeLog()
{
    TFakeAppServer server;
    server.SetTable(Provider, Table(4), u"ID"_s);
    TClient client(server);
    TClientDataSet &data = client.Data;

    QVERIFY(data.Locate(u"ID"_s, 1, {}));
    data.Edit();
    data.FieldByName(u"NAME")->Clear(); // set to NULL; QTY stays
    data.Post();
    QVERIFY(data.Locate(u"ID"_s, 2, {}));
    data.Edit();
    data.FieldByName(u"QTY")->SetAsInteger(9);
    data.Post();
    data.Edit();
    data.FieldByName(u"QTY")->SetAsInteger(2); // back to the original: no change
    data.Post();
    QVERIFY(data.Locate(u"ID"_s, 3, {}));
    data.Delete();
    data.Append();
    data.FieldByName(u"ID")->SetAsInteger(5);
    data.FieldByName(u"NAME")->SetAsString(u"O'Neil"_s);
    data.Post();
    data.Append();
    data.FieldByName(u"ID")->SetAsInteger(6);
    data.Post();
    data.Delete(); // an insert deleted again never reaches the server
    QCOMPARE(data.ChangeCount(), 3);

    QCOMPARE(data.ApplyUpdates(0), 0);
    QCOMPARE(data.ChangeCount(), 0);
    QCOMPARE(server.Deltas.size(), 1);
    const auto sent = DataPacket::ReadDelta(server.Deltas.first());
    QVERIFY(sent);
    QCOMPARE(sent->Rows.size(), 3);
    QVERIFY(sent->Rows[0].IsChanged(1) && !sent->Rows[0].IsChanged(2));

    const TRecordStore &table = server.Store(Provider);
    QCOMPARE(StoredIds(table), (QList<int>{1, 2, 4, 5}));
    QVERIFY(table.IsNull(1, 0));
    QCOMPARE(table.Value(2, 0).toInt(), 1);
    QCOMPARE(table.Value(1, 4).toString(), u"O'Neil"_s);

    // Nothing left to send: no call at all.
    QCOMPARE(data.ApplyUpdates(0), 0);
    QCOMPARE(server.Deltas.size(), 1);
}

void TstClientDataSet::failedChangesStayInTheLog()
{
    TFakeAppServer server;
    server.SetTable(Provider, Table(3), u"ID"_s);
    TClient mine(server);
    TClient other(server);
    const auto rename = [](TClientDataSet &data, int id, const QString &name) {
        QVERIFY(data.Locate(u"ID"_s, id, {}));
        data.Edit();
        data.FieldByName(u"NAME")->SetAsString(name);
        data.Post();
    };
    rename(other.Data, 1, u"theirs"_s);
    QCOMPARE(other.Data.ApplyUpdates(0), 0);
    rename(mine.Data, 1, u"mine"_s);
    rename(mine.Data, 2, u"also mine"_s);

    // More errors than allowed: nothing is applied, everything stays.
    QCOMPARE(mine.Data.ApplyUpdates(0), 1);
    QCOMPARE(mine.Data.ChangeCount(), 2);
    QCOMPARE(server.Store(Provider).Value(1, 1).toString(), u"N2"_s);

    // Errors allowed: the other change is made, the failed one stays logged.
    QCOMPARE(mine.Data.ApplyUpdates(-1), 1);
    QCOMPARE(mine.Data.ChangeCount(), 1);
    QCOMPARE(mine.Data.UpdateErrors().size(), 1);
    QVERIFY(mine.Data.UpdateErrors().first().contains(u"another user"_s));
    QCOMPARE(server.Store(Provider).Value(1, 1).toString(), u"also mine"_s);
    QCOMPARE(server.Store(Provider).Value(1, 0).toString(), u"theirs"_s);
    QVERIFY(mine.Data.Locate(u"ID"_s, 1, {}));
    QCOMPARE(mine.Data.FieldByName(u"NAME")->AsString(), u"mine"_s);

    // An answer that counts a failure it does not name: nothing is taken as made.
    rename(mine.Data, 3, u"mine too"_s);
    server.OmitFailedRows = true;
    QCOMPARE(mine.Data.ApplyUpdates(-1), 1);
    QCOMPARE(mine.Data.ChangeCount(), 2);
    server.OmitFailedRows = false;

    // A server that does not answer: the log is kept as it was.
    server.Unreachable = true;
    QVERIFY_THROWS_EXCEPTION(EServerUnreachable, mine.Data.ApplyUpdates(-1));
    QCOMPARE(mine.Data.ChangeCount(), 2);
}

void TstClientDataSet::cancelUpdatesUndoesEveryChange()
{
    TFakeAppServer server;
    server.SetTable(Provider, Table(3), u"ID"_s);
    TClient client(server);
    TClientDataSet &data = client.Data;
    data.SetIndexFieldNames(u"NAME"_s);
    const QString before = data.Data();

    QVERIFY(data.Locate(u"ID"_s, 1, {}));
    data.Edit();
    data.FieldByName(u"NAME")->SetAsString(u"Z"_s);
    data.Post();
    QCOMPARE(Ids(data), (QList<int>{2, 3, 1})); // moved to its place in the index, still current
    data.Delete();
    QVERIFY(data.Locate(u"ID"_s, 2, {}));
    data.Edit();
    data.FieldByName(u"QTY")->Clear();
    data.Post();
    data.Append();
    data.FieldByName(u"ID")->SetAsInteger(7);
    data.FieldByName(u"NAME")->SetAsString(u"A"_s);
    data.Post();
    QCOMPARE(Ids(data), (QList<int>{7, 2, 3}));
    QCOMPARE(data.ChangeCount(), 3);

    data.CancelUpdates();
    QCOMPARE(data.ChangeCount(), 0);
    QCOMPARE(data.Data(), before);
    QCOMPARE(Ids(data), (QList<int>{1, 2, 3}));
}

void TstClientDataSet::snapshotCarriesPendingChanges()
{
    TFakeAppServer server;
    server.SetTable(Provider, Table(3), u"ID"_s);
    TClient client(server);
    QVERIFY(client.Data.Locate(u"ID"_s, 2, {}));
    client.Data.Delete();
    client.Data.Append();
    client.Data.FieldByName(u"ID")->SetAsInteger(8);
    client.Data.Post();

    // A copy made from the snapshot has the same changes to apply.
    TClientDataSet copy(nullptr);
    copy.SetRemoteServer(&server);
    copy.SetProviderName(Provider);
    copy.SetData(client.Data.Data());
    QCOMPARE(copy.ChangeCount(), 2);
    QCOMPARE(Ids(copy), (QList<int>{1, 3, 8}));
    QCOMPARE(copy.ApplyUpdates(0), 0);
    QCOMPARE(StoredIds(server.Store(Provider)), (QList<int>{1, 3, 8}));
}

void TstClientDataSet::malformedPacketsAreRefused()
{
    TFakeAppServer server;
    server.SetTable(Provider, Table(5), u"ID"_s);
    TClient client(server, 2);
    TClientDataSet &data = client.Data;
    const QString before = data.Data();

    try {
        data.SetData(u"<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\"/>"_s);
        QFAIL("a malformed packet was taken");
    } catch (const EDatabaseError &e) {
        QVERIFY2(e.Message().contains(u"Not a valid data packet"_s), qPrintable(e.Message()));
    }
    QVERIFY(data.Active());
    QCOMPARE(data.Data(), before);

    // A broken packet on the way fails the move; what was fetched stays.
    server.NextAnswer = u"<DATAPACKET Version=\"2.0\"><ROWDATA/>"_s;
    data.SetRecNo(2);
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, data.Next());
    QCOMPARE(data.RecordCount(), 2);
    QVERIFY(data.HasMoreRecords());
    data.Next(); // the next answer is sound again
    QCOMPARE(data.FieldByName(u"ID")->AsInteger(), 3);

    // Another table's columns never mix into the records.
    TFieldDefs other;
    other.Add(u"ID"_s, ftString, 5);
    server.NextAnswer = DataPacket::Write(TRecordStore(other));
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, data.FetchAll());
    QCOMPARE(data.RecordCount(), 4);
}

void TstClientDataSet::ordersByIndex_data()
{
    QTest::addColumn<QString>("indexFields");
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("descFields");
    QTest::addColumn<QList<int>>("ids");

    // QTY of IDs 1..6: 1, 2, 0, NULL, 2, 0.
    QTest::newRow("ascending") << u"QTY;ID"_s << 0 << QString() << QList<int>{4, 3, 6, 1, 2, 5};
    QTest::newRow("descending option") << u"QTY;ID"_s << int(ixDescending) << QString() << QList<int>{5, 2, 1, 6, 3, 4};
    QTest::newRow("one field descending") << u"QTY;ID"_s << 0 << u"ID"_s << QList<int>{4, 6, 3, 1, 5, 2};
}

void TstClientDataSet::ordersByIndex()
{
    QFETCH(QString, indexFields);
    QFETCH(int, options);
    QFETCH(QString, descFields);
    QFETCH(QList<int>, ids);

    TFakeAppServer server;
    server.SetTable(Provider, Table(6), u"ID"_s);
    TClient client(server);
    TClientDataSet &data = client.Data;
    data.IndexDefs().Add(u"byQty"_s, indexFields, TIndexOptions(options)).DescFields = descFields;
    data.SetIndexName(u"byQty"_s);
    QCOMPARE(Ids(data), ids);

    // An unknown index is refused and the order stays.
    QVERIFY_THROWS_EXCEPTION(EDatabaseError, data.SetIndexName(u"none"_s));
    QCOMPARE(data.IndexName(), u"byQty"_s);
    QCOMPARE(Ids(data), ids);
    // Index field names replace the named index.
    data.SetIndexFieldNames(u"NAME"_s);
    QVERIFY(data.IndexName().isEmpty());
    QCOMPARE(Ids(data), (QList<int>{1, 2, 3, 4, 5, 6}));
}

void TstClientDataSet::emptyDataSetDropsRecordsAndLog()
{
    TFakeAppServer server;
    server.SetTable(Provider, Table(3), u"ID"_s);
    TClient client(server, 2);
    client.Data.First();
    client.Data.Delete();
    client.Data.EmptyDataSet();
    QVERIFY(client.Data.Active());
    QCOMPARE(client.Data.RecordCount(), 0);
    QCOMPARE(client.Data.ChangeCount(), 0);
    QVERIFY(!client.Data.HasMoreRecords());
    client.Data.Append();
    client.Data.FieldByName(u"ID")->SetAsInteger(4);
    client.Data.Post();
    QCOMPARE(client.Data.ChangeCount(), 1);
}

QTEST_GUILESS_MAIN(TstClientDataSet)
#include "tst_clientdataset.moc"
