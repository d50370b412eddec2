// Fetching 100 000 sales lines (WVTKEB, 15 columns) through the application
// server into a client data set, against reading the same rows straight
// from the SQLite file into a record store.
//
//   bench_appserver_fetch [ROWS]      creates the database, starts a private
//                                     session bus, runs every phase in a
//                                     process of its own, prints the table
//   bench_appserver_fetch PHASE FILE  one phase; prints "time_ms peak_kb base_kb rows"
//   bench_appserver_fetch generate FILE ROWS   only the database
//
// Phases: "direct" (QSqlQuery into a TRecordStore); "stores" (through the
// server in packets of 5 000 rows, each read into a record store); "cds"
// (into a client data set, one packet for every row); "cds-5000" (into a
// client data set in packets of 5 000, one after the other as browsing
// fetches them).
// Peak memory is the client process's peak resident set during the phase
// (VmHWM reset after start-up), base its resident set before; the server's
// peak is read from its /proc status after the phase. CPU times are the
// phase process's and the server's (per run, the server's averaged).

#include "bench/ProcessStatus.h"
#include "demo/DemoSeed.h"
#include "outside/host_app/HostDatabase.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DCOMConnection.h"
#include "platform/data/RecordStore.h"

#include "tests/support/PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int Repeats = 3;

// CPU time of a process in milliseconds (user and system).
double CpuMs(qint64 pid)
{
    QFile stat(u"/proc/%1/stat"_s.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> f = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return f.size() > 12 ? (f[11].toDouble() + f[12].toDouble()) * 1000.0 / double(sysconf(_SC_CLK_TCK)) : 0;
}

bool CreateDatabase(const QString &file, int rows)
{
    THostDatabase db;
    THostConnection connection;
    connection.File = file;
    QString error;
    if (!db.Open(connection, true, &error) || !DemoSeed::CreateSchema(db, &error)) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return false;
    }
    QSqlDatabase sql = db.Sql();
    sql.transaction();
    QSqlQuery q(sql);
    q.prepare(u"INSERT INTO WVTKEB VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"_s);
    QRandomGenerator rng(20230501);
    const QStringList goods = {u"電池"_s, u"手套"_s, u"口罩"_s, u"螺絲"_s, u"燈泡"_s, u"洗衣精"_s};
    for (int i = 0; i < rows; ++i) {
        const QVariantList values = {u"SA20230501%1"_s.arg(i / 4, 6, 10, QLatin1Char('0')),
                                     i % 4 + 1,
                                     u"G%1"_s.arg(100000 + rng.bounded(2000)),
                                     QString(goods[rng.bounded(goods.size())] + u"（大）"_s),
                                     u"個"_s,
                                     u"W0%1"_s.arg(rng.bounded(1, 6)),
                                     double(rng.bounded(1, 100000)) / 100,
                                     double(rng.bounded(1, 5000000)) / 1000,
                                     double(rng.bounded(1, 100000000)) / 100,
                                     u"N"_s,
                                     QString(),
                                     u"ADMIN"_s,
                                     u"20230501083000"_s,
                                     u"ADMIN"_s,
                                     u"20230501083000"_s};
        for (const QVariant &v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            std::fprintf(stderr, "insert: %s\n", qUtf8Printable(q.lastError().text()));
            return false;
        }
    }
    return sql.commit();
}

int Direct(const QString &file)
{
    THostDatabase db;
    THostConnection connection;
    connection.File = file;
    if (!db.Open(connection, false))
        return -1;
    TFieldDefs defs;
    QSqlQuery columns(db.Sql());
    columns.exec(u"PRAGMA table_info(WVTKEB)"_s);
    while (columns.next()) {
        const QString type = columns.value(2).toString();
        TFieldDef def;
        def.Name = columns.value(1).toString();
        if (type.startsWith(u"VARCHAR"_s)) {
            def.DataType = ftString;
            def.Size = type.mid(8).chopped(1).toInt();
        } else if (type.startsWith(u"NUMERIC"_s)) {
            def.DataType = ftFMTBcd;
            def.Precision = 18;
            def.Scale = 6;
        } else {
            def.DataType = ftInteger;
        }
        defs.Add(def);
    }
    TRecordStore store(defs);
    QSqlQuery q(db.Sql());
    q.setForwardOnly(true);
    q.exec(u"SELECT * FROM WVTKEB"_s);
    while (q.next()) {
        const int row = store.AppendRow();
        for (int c = 0; c < defs.Count(); ++c) {
            const QVariant v = q.value(c);
            if (!v.isNull())
                store.SetValue(c, row, v);
        }
    }
    return store.RowCount();
}

const QString AllRows =
    u"<MOX><ServerPack MaxRows=\"0\"><Filter><![CDATA[]]></Filter><OrderBy><![CDATA[]]></OrderBy></ServerPack></MOX>"_s;

void OpenConnection(TDCOMConnection &connection, const QString &file)
{
    connection.Open();
    connection.SetConnectionString(file);
    connection.SetProviderMetaData(u"<Projects><Project><TableInfo Unique_Table=\"WVTKEB\" "
                                   "Unique_Keys=\"KEB001;KEB002\"/></Project></Projects>"_s);
}

// The packets of 5 000 rows read into record stores, as they arrive.
int IntoStores(const QString &file)
{
    TDCOMConnection connection;
    OpenConnection(connection, file);
    std::vector<std::shared_ptr<TRecordStore>> packets;
    packets.push_back(DataPacket::Read(connection.DataRequest(u"dspProxy"_s, AllRows, 5000)));
    int rows = packets.back() ? packets.back()->RowCount() : -1;
    for (int records = 5000; records == 5000;) {
        packets.push_back(DataPacket::Read(connection.GetRecords(u"dspProxy"_s, 5000, records)));
        rows += packets.back() ? packets.back()->RowCount() : 0;
    }
    return rows;
}

int ThroughServer(const QString &file, int packetRecords)
{
    TDCOMConnection connection;
    OpenConnection(connection, file);
    TClientDataSet cds(nullptr);
    cds.SetRemoteServer(&connection);
    cds.SetProviderName(u"dspProxy"_s);
    cds.SetPacketRecords(packetRecords);
    cds.SetData(cds.DataRequest(AllRows));
    // Packets one after the other, as browsing fetches them; the server reads
    // the next one ahead meanwhile.
    if (packetRecords > 0) {
        while (cds.GetNextPacket() > 0) {
        }
    } else {
        cds.FetchAll();
    }
    return cds.RecordCount();
}

int RunPhase(const QString &phase, const QString &file)
{
    const long base = ProcessStatus::Kb("VmRSS:");
    const double cpuBefore = CpuMs(QCoreApplication::applicationPid());
    ProcessStatus::ResetPeak();
    QElapsedTimer timer;
    timer.start();
    int rows = -1;
    try {
        if (phase == u"direct")
            rows = Direct(file);
        else if (phase == u"stores")
            rows = IntoStores(file);
        else if (phase == u"cds")
            rows = ThroughServer(file, -1);
        else if (phase == u"cds-5000")
            rows = ThroughServer(file, 5000);
    } catch (const Exception &e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.Message()));
        return 1;
    }
    const qint64 ms = timer.elapsed();
    std::printf("%lld %ld %ld %d %.0f\n", static_cast<long long>(ms), ProcessStatus::Kb("VmHWM:"), base, rows,
                CpuMs(QCoreApplication::applicationPid()) - cpuBefore);
    return rows >= 0 ? 0 : 1;
}

struct TResult
{
    double Ms = 0;
    double CpuMs = 0; ///< the phase process's own CPU time
    long PeakKb = 0;
    long BaseKb = 0;
    int Rows = 0;
};

std::optional<TResult> Measure(const QString &phase, const QString &file)
{
    std::vector<TResult> runs;
    for (int i = 0; i < Repeats; ++i) {
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {phase, file});
        if (!child.waitForFinished(600000) || child.exitCode() != 0)
            return std::nullopt;
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        if (f.size() != 5)
            return std::nullopt;
        runs.push_back({f[0].toDouble(), f[4].toDouble(), f[1].toLong(), f[2].toLong(), f[3].toInt()});
    }
    std::sort(runs.begin(), runs.end(), [](const TResult &a, const TResult &b) { return a.Ms < b.Ms; });
    return runs[runs.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args[1] == u"generate")
        return CreateDatabase(args[2], args[3].toInt()) ? 0 : 1;
    if (args.size() == 3)
        return RunPhase(args[1], args[2]);

    const int rows = args.size() > 1 ? args[1].toInt() : 100000;
    QTemporaryDir dir;
    const QString file = dir.filePath(u"bench.db"_s);
    if (!CreateDatabase(file, rows))
        return 1;
    TPrivateBus bus;
    QString error;
    if (!bus.Start(&error)) {
        std::fprintf(stderr, "%s (run from the build tree: MOX_BUILD_DIR)\n", qUtf8Printable(error));
        return 1;
    }
    std::printf("%d rows of WVTKEB, median of %d runs; memory is the client's peak resident set\n", rows, Repeats);
    std::printf("%-10s %9s %9s %9s %9s %9s %9s %7s\n", "phase", "time ms", "cpu ms", "srv cpu", "peak MB", "phase MB",
                "srv peak", "ratio");
    double direct = 0;
    for (const QString &phase : {u"direct"_s, u"stores"_s, u"cds"_s, u"cds-5000"_s}) {
        const auto serverPid = [] {
            return qint64(QDBusConnection::sessionBus().interface()->servicePid(TDCOMConnection::DefaultServerName));
        };
        const double serverBefore = phase == u"direct" ? 0 : CpuMs(serverPid());
        const std::optional<TResult> r = Measure(phase, file);
        if (!r || r->Rows != rows) {
            std::fprintf(stderr, "phase %s failed\n", qUtf8Printable(phase));
            return 1;
        }
        const qint64 pid = phase == u"direct" ? 0 : serverPid();
        const long serverPeak = pid > 0 ? ProcessStatus::Kb(u"/proc/%1/status"_s.arg(pid), "VmHWM:") : 0;
        const double serverCpu = pid > 0 ? (CpuMs(pid) - serverBefore) / Repeats : 0;
        if (phase == u"direct")
            direct = r->Ms;
        std::printf("%-10s %9.0f %9.0f %9.0f %9.1f %9.1f %9.1f %6.2fx\n", qPrintable(phase), r->Ms, r->CpuMs, serverCpu,
                    r->PeakKb / 1024.0, (r->PeakKb - r->BaseKb) / 1024.0, serverPeak / 1024.0,
                    direct > 0 ? r->Ms / direct : 0.0);
    }
    return 0;
}
