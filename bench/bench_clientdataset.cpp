// A client data set fetching 100 000 rows of ten columns from an application
// server in this process (the tests' TFakeAppServer), all at once and in
// packets, next to reading the same rows straight from one data packet.
//
//   bench_clientdataset [ROWS] [PACKET]
//
// Prints one line per phase: its name, the best of three runs in ms, and the
// growth of the resident set's peak over the run (kB).

#include "bench/ProcessStatus.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"
#include "platform/data/RecordStore.h"
#include "tests/support/FakeAppServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// Fills a TRecordStore and returns it written out as one data packet. main gives that packet both
// to the direct read and to the server, so the phases work on the same rows. The values depend on
// the row number alone, so a given row count gives the same table again.
QString Table(int rows)
{
    TFieldDefs defs;
    defs.Add(u"DDA001"_s, ftString, 10, true);
    defs.Add(u"DDA002"_s, ftWideString, 40);
    defs.Add(u"DDA003"_s, ftInteger);
    defs.Add(u"DDA004"_s, ftFloat);
    TFieldDef amount;
    amount.Name = u"DDA005"_s;
    amount.DataType = ftBCD;
    amount.Precision = 18;
    amount.Scale = 2;
    defs.Add(amount);
    defs.Add(u"DDA006"_s, ftDate);
    defs.Add(u"DDA007"_s, ftDateTime);
    defs.Add(u"DDA008"_s, ftBoolean);
    defs.Add(u"DDA009"_s, ftString, 20);
    defs.Add(u"DDA010"_s, ftSmallint);
    TRecordStore store(defs);
    store.Reserve(rows);
    const QDate day(2023, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const int row = store.AppendRow();
        store.SetValue(0, row, u"W%1"_s.arg(i, 7, 10, QChar(u'0')));
        store.SetValue(1, row, u"倉庫 %1 號"_s.arg(i));
        store.SetValue(2, row, i);
        store.SetValue(3, row, i * 0.25);
        // The amount goes in as text with a two-digit fraction, to fit the scale of 2: row 7 gives
        // 7.07, row 1234 gives 1234.34.
        store.SetValue(4, row, u"%1.%2"_s.arg(i).arg(i % 100, 2, 10, QChar(u'0')));
        store.SetValue(5, row, day.addDays(i % 3650));
        store.SetValue(6, row, QDateTime(day.addDays(i % 365), QTime(8, 30, i % 60)));
        store.SetValue(7, row, i % 2 == 0);
        // Rows 0, 5, 10 and so on get no value here, so the table also holds unset fields.
        if (i % 5 != 0)
            store.SetValue(8, row, u"note %1"_s.arg(i % 97));
        store.SetValue(9, row, i % 1000);
    }
    return DataPacket::Write(store);
}

// Keeps the shortest of three runs. VmHWM is a high-water mark and is not reset here, so a phase
// shows only what it adds above the highest peak so far; the order of the phases in main therefore
// affects the kB column.
void Phase(const char *name, const std::function<int()> &run)
{
    const long before = ProcessStatus::Kb("VmHWM:");
    qint64 best = -1;
    int rows = 0;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer timer;
        timer.start();
        rows = run();
        const qint64 ms = timer.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
    }
    std::printf("%-28s %8lld ms %8ld kB  (%d rows)\n", name, static_cast<long long>(best),
                ProcessStatus::Kb("VmHWM:") - before, rows);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int rows = args.size() > 1 ? args.at(1).toInt() : 100000;
    const int packet = args.size() > 2 ? args.at(2).toInt() : 5000;
    const QString table = Table(rows);
    TFakeAppServer server;
    server.SetTable(u"dspProxy"_s, table, u"DDA001"_s);

    Phase("data packet read", [&] { return DataPacket::Read(table)->RowCount(); });
    Phase("client, one request", [&] {
        // A new data set for each run, so no run starts with rows that an earlier one fetched.
        TClientDataSet data(nullptr);
        data.SetRemoteServer(&server);
        data.SetProviderName(u"dspProxy"_s);
        data.SetData(data.DataRequest(QString()));
        return data.RecordCount();
    });
    Phase("client, packets, Next", [&] {
        TClientDataSet data(nullptr);
        data.SetRemoteServer(&server);
        data.SetProviderName(u"dspProxy"_s);
        // Set before DataRequest, so that the first request is already limited. With the defaults,
        // 100000 rows in packets of 5000 make 20 packets.
        data.SetPacketRecords(packet);
        data.SetData(data.DataRequest(QString()));
        int seen = 0;
        // Counts by walking to Eof, so the time includes moving the cursor as well as fetching.
        for (data.First(); !data.Eof(); data.Next())
            ++seen;
        return seen;
    });
    return 0;
}
