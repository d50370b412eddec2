// Loading the daily income report's answer: a 100 000-row record-set text
// with the report query's 23 columns, into TurADODataSet, next to a plain
// pugixml parse of the same text.
//
//   bench_recordset_load            generates the text, runs every phase in a
//                                   process of its own, prints the table
//   bench_recordset_load generate FILE [ROWS]
//   bench_recordset_load PHASE FILE  one phase; prints "time_ms peak_kb base_kb"
//
// Peak memory is the peak resident set of the phase (VmHWM, reset once the
// input is ready; ru_maxrss where it cannot be reset); "base" is the resident
// set before the input text was read, so peak - base is what the phase needed
// with the input text included, and peak - (base + input) the phase's own.

#include "base/urADODataSet.h"
#include "bench/ProcessStatus.h"
#include "platform/data/Field.h"
#include "platform/data/RecordSetWriter.h"
#include "platform/os/Big5.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

#include <pugixml.hpp>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Runs per phase. Time takes the middle element of the sorted times as the median, which is exact
// for an odd count: index 2 of 5.
constexpr int Repeats = 5;

// The peak resident set since the last ResetPeak (VmHWM), or the process's
// maximum (ru_maxrss) where the kernel cannot reset it.
long PeakKb()
{
    const long hwm = ProcessStatus::Kb("VmHWM:");
    if (hwm > 0)
        return hwm;
    // Reached when VmHWM reads as zero or less. ru_maxrss is in kB on Linux, the same unit as the
    // value above, but it covers the whole life of the process, input preparation included.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long CurrentKb()
{
    return ProcessStatus::Kb("VmRSS:");
}

// Common characters, all in code page 950.
const QString Han = u"台北中和新竹高雄桃園嘉義彰化屏東宜蘭花蓮基隆苗栗南投雲林臺東澎湖金門連江"
                    "大同信義松山萬華士林內湖文山南港北投永和板橋三重蘆洲土城樹林鶯歌汐止淡水"
                    "電子科技實業股份有限公司企業商行貿易國際工業精密機械材料化學食品生活百貨"
                    "文具紙品塑膠五金螺絲鐵線銅管電線開關插座燈泡電池手套口罩清潔用品洗衣精"
                    "王李張劉陳楊黃趙吳周徐孫馬朱胡郭何高林羅鄭梁謝宋唐許韓馮鄧曹彭曾蕭田董"
                    "志明春嬌美玲建國家豪俊傑雅婷怡君淑芬宗翰冠宇承恩品妍詩涵"_s;

// Draws each character from the generator passed in, so every call moves the shared sequence on.
// Adding or reordering calls in GenerateAnswer changes all the text generated after them.
QString HanText(QRandomGenerator &rng, int length)
{
    QString s;
    for (int i = 0; i < length; ++i)
        s += Han.at(rng.bounded(Han.size()));
    return s;
}

// The schema that GenerateAnswer writes ahead of the rows. Values are matched to columns by
// position, so the order here and the order of the value list in GenerateAnswer must change
// together.
TFieldDefs ReportColumns()
{
    TFieldDefs defs;
    auto text = [&defs](const char *name, int size) {
        TFieldDef &d = defs.Add(QString::fromLatin1(name), ftString, size);
        d.Required = false;
    };
    // Numbers are BCD columns: precision is the total number of digits and scale the digits after
    // the point, so 18 and 4 leave 14 before it.
    auto number = [&defs](const char *name, int precision, int scale) {
        TFieldDef d;
        d.Name = QString::fromLatin1(name);
        d.DataType = ftBCD;
        d.Precision = precision;
        d.Scale = scale;
        defs.Add(d);
    };
    text("SOURCE", 2);
    text("KEA001", 20);
    text("KEA003", 8);
    text("KEA004", 10);
    text("KEA021", 1);
    number("KEA023", 18, 4);
    number("KEA024", 18, 4);
    number("KEA025", 18, 4);
    text("KEA030", 10);
    text("KEB002", 4);
    text("KEB003", 20);
    text("KEB004", 60);
    text("KEB005", 6);
    text("KEB006", 10);
    number("KEB007", 16, 3);
    number("KEB010", 18, 4);
    number("KEB011", 18, 4);
    text("KEB013", 1);
    text("DFA002", 20);
    text("DEA002", 60);
    text("DBA002", 10);
    text("KEA008", 4);
    text("KEB006C", 40);
    return defs;
}

// The answer to the report's query: documents of a month with 1 to 8 lines.
QString GenerateAnswer(int rows)
{
    // A fixed seed, so the same row count gives the same text on each run and timings can be
    // compared between builds.
    QRandomGenerator rng(20230501);
    struct TGoods
    {
        QString Code, Name, Unit;
        double Price;
    };
    std::vector<TGoods> goods;
    const QStringList units = {u"個"_s, u"箱"_s, u"盒"_s, u"打"_s, u"組"_s, u"台"_s, u"包"_s, u"支"_s};
    // Names of 4 to 12 characters and prices from 0.01 to 4999.99; the upper limit of bounded is
    // exclusive.
    for (int i = 0; i < 2000; ++i)
        goods.push_back({u"G%1"_s.arg(100000 + i), HanText(rng, 4 + rng.bounded(9)), units[rng.bounded(units.size())],
                         double(rng.bounded(1, 500000)) / 100});
    std::vector<QString> customers;
    for (int i = 0; i < 300; ++i)
        customers.push_back(HanText(rng, 4 + rng.bounded(3)));
    std::vector<QString> staff;
    for (int i = 0; i < 40; ++i)
        staff.push_back(HanText(rng, 3));
    std::vector<QString> stores;
    for (int i = 0; i < 10; ++i)
        stores.push_back(HanText(rng, 4) + u"倉"_s);

    QString text;
    // Room for about 560 characters a row, reserved up front so that the text is not copied again
    // and again as it grows.
    text.reserve(qsizetype(rows) * 560);
    TRecordSetWriter writer(text);
    writer.WriteSchema(ReportColumns());
    int written = 0;
    int docNo = 0;
    while (written < rows) {
        // Spreads the rows over the 31 days in rising order: with 100000 rows, row 0 falls on day
        // 1, row 50000 on 16 and row 99999 on 31. The day is fixed once per document, so all its
        // lines share the date.
        const int day = 1 + (written * 31 / rows);
        const QString date = u"202305%1"_s.arg(day, 2, 10, QLatin1Char('0'));
        const bool isReturn = rng.bounded(10) == 0;
        // The running number wraps after 9999 to stay four digits wide; the invoice number below
        // uses docNo without wrapping.
        const QString doc =
            (isReturn ? u"SR"_s : u"SA"_s) + date + u"%1"_s.arg(++docNo % 10000, 4, 10, QLatin1Char('0'));
        const int customer = rng.bounded(300);
        const bool taxFree = rng.bounded(10) == 0;
        const bool foreign = rng.bounded(20) == 0;
        const int seller = rng.bounded(40);
        // The last document is cut short if need be, so that exactly the requested number of rows
        // comes out: with 3 rows left, a draw of 7 lines becomes 3.
        const int lines = std::min(1 + rng.bounded(8), rows - written);
        // Untaxed documents have no invoice; the empty string becomes a null value in the row.
        const QString invoice = taxFree ? QString() : u"AB%1"_s.arg(10000000 + docNo);
        // Lines first, for the document totals.
        struct TLine
        {
            int Goods;
            double Qty;
            bool Gift;
            double Amount;
            int Store;
        };
        // The document's totals are repeated on each of its rows, so all the lines must be known
        // before the first row is written.
        std::vector<TLine> docLines;
        double total = 0;
        for (int l = 0; l < lines; ++l) {
            TLine line;
            line.Goods = rng.bounded(2000);
            // About one line in twenty has a fractional quantity, 0.001 to 99.999, to fill the
            // three decimals of KEB007; the others are whole, 1 to 499.
            line.Qty = rng.bounded(20) == 0 ? double(rng.bounded(1, 100000)) / 1000 : double(rng.bounded(1, 500));
            line.Gift = rng.bounded(30) == 0;
            line.Amount = std::round(line.Qty * goods[size_t(line.Goods)].Price * 100) / 100;
            line.Store = rng.bounded(10);
            total += line.Amount;
            docLines.push_back(line);
        }
        // Five per cent, rounded to cents: a total of 123.45 gives 617.25, rounded to 617, and so
        // a tax of 6.17.
        const double tax = taxFree ? 0 : std::round(total * 5) / 100;
        // Returns carry negative totals, quantities and amounts, while the unit price stays
        // positive.
        const double sign = isReturn ? -1 : 1;
        for (int l = 0; l < lines; ++l) {
            const TLine &line = docLines[size_t(l)];
            const TGoods &g = goods[size_t(line.Goods)];
            const QString store = u"W%1"_s.arg(line.Store + 1, 2, 10, QLatin1Char('0'));
            // Amounts as the database holds them: exact, to the column's scale.
            auto money = [](double v, int scale) {
                return QVariant::fromValue(TDecimal::FromDouble(v)->Rounded(scale));
            };
            // One value per column, in the order of ReportColumns.
            const QVariantList values = {
                isReturn ? u"34"_s : u"33"_s,
                doc,
                date,
                u"C%1"_s.arg(10000 + customer),
                taxFree ? u"0"_s : u"1"_s,
                money(sign * total, 2),
                money(sign * tax, 2),
                money(sign * (total + tax), 2),
                invoice.isEmpty() ? QVariant() : QVariant(invoice),
                u"%1"_s.arg(l + 1, 4, 10, QLatin1Char('0')),
                g.Code,
                g.Name,
                g.Unit,
                store,
                money(sign * line.Qty, 3),
                money(g.Price, 2),
                money(sign * line.Amount, 2),
                line.Gift ? u"T"_s : u"F"_s,
                customers[size_t(customer)],
                g.Name,
                staff[size_t(seller)],
                foreign ? u"USD"_s : u"NTD"_s,
                QString(stores[size_t(line.Store)] + u"("_s + store + u")"_s),
            };
            writer.WriteRow(values);
            ++written;
        }
    }
    writer.Finish();
    return text;
}

// Ends the process with exit code 2 if the file cannot be opened. RunAll sees the nonzero code and
// prints the message from stderr beside the phase.
QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(2);
    }
    return f.readAll();
}

// What Time reports. The shortest wall time and the shortest CPU time are picked separately, so
// they may come from different runs.
struct TResult
{
    double MinMs = 0;
    double MedianMs = 0;
    double MinCpuMs = 0;
};

// CPU time of the calling thread only; work that a phase hands to other threads would show in the
// wall time but not here.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

template <class F>
TResult Time(F &&run)
{
    std::vector<double> ms;
    std::vector<double> cpu;
    for (int i = 0; i < Repeats; ++i) {
        QElapsedTimer t;
        const double c = CpuMs();
        t.start();
        run();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        cpu.push_back(CpuMs() - c);
    }
    std::sort(ms.begin(), ms.end());
    std::sort(cpu.begin(), cpu.end());
    return {ms.front(), ms[ms.size() / 2], cpu.front()};
}

// Prepares the input in the form the phase takes, runs the phase repeatedly and prints one line of
// figures for RunAll. A name that none of the comparisons know takes the UTF-8 input and runs as
// load-stream.
int RunPhase(const QString &phase, const QString &file)
{
    // Must come before the input is read, since the base is what the input and the phase are
    // measured against.
    const long base = CurrentKb();
    // The input as each entry point receives it: the host's Big5 answer, the
    // decoded text, or UTF-8 for the stream entry and pugixml.
    QByteArray big5;
    QString text;
    QByteArray utf8;
    if (phase == u"load-big5"_s || phase == u"decode-big5"_s) {
        big5 = ReadFile(file);
    } else if (phase == u"load-text"_s) {
        text = Big5::decode(ReadFile(file));
    } else {
        utf8 = Big5::decode(ReadFile(file)).toUtf8();
    }
    const long withInput = CurrentKb();
    // The input's preparation (decoding) is not part of the phase.
    ProcessStatus::ResetPeak();
    TResult r;
    int rows = 0;
    if (phase == u"pugixml"_s) {
        r = Time([&] {
            pugi::xml_document doc;
            const pugi::xml_parse_result ok =
                doc.load_buffer(utf8.constData(), size_t(utf8.size()), pugi::parse_default, pugi::encoding_utf8);
            if (!ok)
                std::exit(3);
            // The rows are the children of the root's last child, the schema coming before them.
            // Counting them is part of the timed run.
            rows = int(std::distance(doc.document_element().last_child().children().begin(),
                                     doc.document_element().last_child().children().end()));
        });
    } else if (phase == u"decode-big5"_s) {
        r = Time([&] { rows = int(Big5::decode(big5).size() > 0); });
    } else {
        // One data set serves all the repeats, so from the second run on a load replaces the rows
        // of the one before.
        TurADODataSet ds(nullptr);
        r = Time([&] {
            bool ok = false;
            if (phase == u"load-big5"_s) {
                ok = ds.LoadFromText(big5);
            } else if (phase == u"load-text"_s) {
                ok = ds.LoadFromText(text);
            } else {
                QBuffer stream(&utf8);
                stream.open(QIODevice::ReadOnly);
                ok = ds.LoadFromStream(stream);
            }
            if (!ok) {
                std::fprintf(stderr, "load failed: %s\n", qPrintable(ds.LastError()));
                std::exit(3);
            }
            rows = ds.RecordCount();
        });
        // Touch the data the way the report does: every row, a field.
        double sum = 0;
        const TField *amount = ds.FieldByName(u"KEB011"_s);
        for (ds.First(); !ds.Eof(); ds.Next())
            sum += amount->AsFloat();
        // A zero sum means that no amounts came through, so the phase fails instead of reporting a
        // time for an unusable load. An answer without rows ends here too.
        if (sum == 0)
            std::exit(4);
    }
    // Only one of the three buffers is filled, so the sum is the size of that one. A QString holds
    // two bytes per UTF-16 unit.
    const qint64 inputBytes = big5.size() + qint64(text.size()) * 2 + utf8.size();
    // RunAll reads these eight fields by position, so both places must change together. The peak
    // is read last and so covers all the repeats and, for the data set phases, the walk over the
    // rows.
    std::printf("%.1f %.1f %ld %ld %ld %lld %d %.1f\n", r.MinMs, r.MedianMs, PeakKb(), base, withInput,
                static_cast<long long>(inputBytes), rows, r.MinCpuMs);
    return 0;
}

// Writes the answer to a file in the temp folder, then starts this program again for each phase.
// Memory that one phase leaves behind would otherwise count in the figures of the next.
int RunAll(int rowCount)
{
    const QString file = QDir::tempPath() + u"/mox_bench_answer.big5"_s;
    {
        const QString text = GenerateAnswer(rowCount);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write(Big5::encode(text));
        std::printf("answer: %d rows, %lld characters, %lld bytes Big5, %lld bytes UTF-8\n", rowCount,
                    static_cast<long long>(text.size()), static_cast<long long>(f.size()),
                    static_cast<long long>(text.toUtf8().size()));
    }
    struct TPhase
    {
        const char *Name;
        const char *Label;
    };
    // pugixml comes first because the later rows are printed as multiples of its times.
    const TPhase phases[] = {
        {"pugixml", "plain pugixml parse (UTF-8, parse_default)"},
        {"load-stream", "TurADODataSet::LoadFromStream (UTF-8)"},
        {"load-text", "TurADODataSet::LoadFromText (QString)"},
        {"load-big5", "TurADODataSet::LoadFromText (Big5 bytes)"},
        {"decode-big5", "Big5::decode of the whole answer alone"},
    };
    const double big5Mb = double(QFileInfo(file).size()) / (1024 * 1024);
    std::printf("%-44s %8s %9s %7s %9s %10s %11s %9s\n", "phase", "min ms", "median ms", "cpu ms", "input MB",
                "peak MB", "peak/input", "own MB");
    double pugiMs = 0;
    double pugiCpu = 0;
    for (const TPhase &p : phases) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(p.Name), file});
        // No time limit; a phase may run for as long as it needs.
        child.waitForFinished(-1);
        const QList<QByteArray> f = child.readAllStandardOutput().trimmed().split(' ');
        // Also catches a child that ended without its full line of figures. The remaining phases
        // still run.
        if (child.exitCode() != 0 || f.size() < 8) {
            std::printf("%-46s failed: %s\n", p.Label, child.readAllStandardError().constData());
            continue;
        }
        const double minMs = f[0].toDouble();
        const double medianMs = f[1].toDouble();
        const double peakMb = f[2].toDouble() / 1024;
        const double baseMb = f[3].toDouble() / 1024;
        const double withInputMb = f[4].toDouble() / 1024;
        const double inputMb = f[5].toDouble() / (1024 * 1024);
        const double cpuMs = f[7].toDouble();
        if (QByteArray(p.Name) == "pugixml") {
            pugiMs = minMs;
            pugiCpu = cpuMs;
        }
        // Peak less base includes the input, peak less withInput leaves the phase's own need. With
        // a base of 20 MB, 60 after reading the input and a peak of 150, the columns show 130 and
        // 90.
        std::printf("%-44s %8.1f %9.1f %7.1f %9.1f %10.1f %10.2fx %9.1f", p.Label, minMs, medianMs, cpuMs, inputMb,
                    peakMb - baseMb, (peakMb - baseMb) / inputMb, peakMb - withInputMb);
        // If the pugixml phase failed, pugiMs is still 0 and the ratios are left out.
        if (pugiMs > 0 && QByteArray(p.Name) != "pugixml")
            std::printf("  %.2fx (cpu %.2fx)", minMs / pugiMs, cpuMs / pugiCpu);
        std::printf("\n");
    }
    std::printf("peak MB: resident set of the phase with its input; text size %.1f MB Big5\n", big5Mb);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Tested before the phase form below, which also has two or more arguments and would take
    // "generate" for a phase name.
    if (args.size() >= 3 && args[1] == u"generate"_s) {
        QFile f(args[2]);
        if (!f.open(QIODevice::WriteOnly))
            return 2;
        f.write(Big5::encode(GenerateAnswer(args.size() > 3 ? args[3].toInt() : 100000)));
        return 0;
    }
    if (args.size() >= 3)
        return RunPhase(args[1], args[2]);
    // A single argument is the row count for the full run.
    return RunAll(args.size() == 2 ? args[1].toInt() : 100000);
}
