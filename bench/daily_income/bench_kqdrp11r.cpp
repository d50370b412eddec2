// The daily income report (Tfmtkqdrp11) of 10 000 and 100 000 lines, product
// type "DA2" with per-document and daily totals, run as its options window
// runs it: the host's record-set text answers the query, the layout loads it,
// prepares its pages and writes them as a PDF file: through Qt's PDF engine
// (QPdfWriter, the old path) and through the engine's own writer on one
// thread and on all cores. Each size ends with one line of figures:
//
//   lines=N pages=N load_ms=N prepare_ms=N pdf_qpdfwriter_ms=N
//   pdf_own_1thread_ms=N pdf_own_all_ms=N threads=N end_to_end_ms=N peak_mb=N
//   pdf_bytes_qpdfwriter=N pdf_bytes_own=N
//
// (end to end: load + prepare + the own writer on all cores).
//
//   bench_kqdrp11r [lines...] [--pdf DIR] [--no-pdf] [--no-qt] [--libraries] [--repeat N] [--threads N]
//                  [--dump DIR]
//   default: 10000 100000
//
// --no-pdf stops after the preparation (for profiling it); --no-qt leaves
// out Qt's PDF engine (slow on large reports); --dump writes every page item
// as a line of text (bench_kqdrp11r_N.items), to compare the pages of two
// builds.
//
// --libraries also writes the pages through libharu and PoDoFo (where the
// bench was built with them), one thread each, and prints a second line:
//
//   libraries lines=N pdf_own_1thread_ms=N pdf_libharu_ms=N pdf_podofo_ms=N
//   pdf_bytes_own=N pdf_bytes_libharu=N pdf_bytes_podofo=N
//
// (-1 for a library that is not built in or failed). Each writer runs
// `--repeat N` times (default 1) and its best time counts.
//
// Peak memory is the process's resident peak (VmHWM), reset before each run
// and each phase where the kernel allows it; peak_mb is the highest phase's
// (the answer text the host made counts in the load's).

#include "DailyIncomeAnswer.h"
#include "LayoutHost.h"
#include "PdfLibraries.h"
#include "bench/ProcessStatus.h"

#include "daily_income/kqdrp11r.h"
#include "report/RPBatchRun.h"

#include "base/urADODataSet.h"
#include "platform/reports/QRDocument.h"
#include "platform/reports/QRPrinter.h"
#include "platform/reports/QuickRep.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>

#include <cstdio>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct TFigures
{
    int Lines = 0;
    qint64 LoadMs = 0;
    qint64 PrepareMs = 0;
    qint64 QtMs = 0;
    qint64 OwnOneMs = 0;
    qint64 OwnAllMs = 0;
    int Threads = 0;
    int Pages = 0;
    qint64 Items = 0;
    long PeakMb = 0;
    long LoadPeakMb = 0;
    long PreparePeakMb = 0;
    long PdfPeakMb = 0;
    qint64 QtBytes = 0;
    qint64 OwnBytes = 0;
    qint64 OwnOneBytes = 0;
    qint64 HaruMs = -1;
    qint64 PodofoMs = -1;
    qint64 HaruBytes = -1;
    qint64 PodofoBytes = -1;
};

struct TSettings
{
    QString Folder;
    bool WritePdf = true;
    bool WithQt = true;
    bool Libraries = false;
    int Threads = 0; // of the many-thread run; 0: one per core
    QString DumpFolder;
    int Repeat = 1;
};

// The best of `repeat` runs of a writer, in ms; -1 when it failed.
template <typename TWrite>
qint64 Best(int repeat, const TWrite &write)
{
    qint64 best = -1;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer timer;
        timer.start();
        if (!write())
            return -1;
        const qint64 ms = timer.elapsed();
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

void CompareLibraries(const TQRDocument &document, const QString &folder, const QString &pdf, int repeat, TFigures &f)
{
    const PdfLibraries::TFace face = PdfLibraries::ExtractFace(document, folder);
    if (face.File.isEmpty()) {
        std::fprintf(stderr, "libraries: the report's face could not be extracted\n");
        return;
    }
    QString error;
    const QString haru = pdf + u".libharu.pdf"_s;
    f.HaruMs = Best(repeat, [&] { return PdfLibraries::WriteWithLibHaru(document, face, haru, &error); });
    if (f.HaruMs < 0)
        std::fprintf(stderr, "libharu: %s\n", qPrintable(error));
    else
        f.HaruBytes = QFileInfo(haru).size();
    const QString podofo = pdf + u".podofo.pdf"_s;
    f.PodofoMs = Best(repeat, [&] { return PdfLibraries::WriteWithPodofo(document, face, podofo, &error); });
    if (f.PodofoMs < 0)
        std::fprintf(stderr, "PoDoFo: %s\n", qPrintable(error));
    else
        f.PodofoBytes = QFileInfo(podofo).size();
}

// Every item of every page, one line each, with the text as it prints.
bool DumpItems(const TQRDocument &document, const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (int p = 0; p < document.PageCount(); ++p) {
        file.write("page " + QByteArray::number(p + 1) + '\n');
        for (const TQRPageItem &item : document.Page(p).Items) {
            const QString line =
                u"%1 %2 %3 %4 %5 k%6 f%7 a%8 n%9 font%10 pen%11 c%12 b%13 pic%14 cl%15 %16 |%17|\n"_s.arg(p + 1)
                    .arg(double(item.Left), 0, 'g', 9)
                    .arg(double(item.Top), 0, 'g', 9)
                    .arg(double(item.Width), 0, 'g', 9)
                    .arg(double(item.Height), 0, 'g', 9)
                    .arg(int(item.Kind))
                    .arg(int(item.Flags))
                    .arg(int(item.Alignment))
                    .arg(document.NumberFormats().value(item.NumberFormat))
                    .arg(item.Font)
                    .arg(item.Pen)
                    .arg(item.Color, 8, 16)
                    .arg(item.Background, 8, 16)
                    .arg(item.Picture)
                    .arg(double(item.ControlLeft), 0, 'g', 9)
                    .arg(item.Number(), 0, 'g', 17)
                    .arg(document.ItemText(item));
            file.write(line.toUtf8());
        }
    }
    return file.commit();
}

bool Run(int lines, const TSettings &settings, TFigures &f)
{
    f.Lines = lines;
    TLayoutHost host;
    QElapsedTimer timer;
    timer.start();
    QString answer = DailyIncomeAnswer::AnswerText(lines);
    std::fprintf(stderr, "%d lines: answer text of %.1f MB made in %lld ms\n", lines, answer.size() * 2 / 1e6,
                 timer.elapsed());
    host.SetSqlAnswer([&answer](const QString &sql, int) {
        if (sql.contains(u"group by KEB001,KEB006"_s)) // documents split over warehouses: none here
            return LayoutHost::RecordSet({u"KEB001"_s, u"KEB006"_s, u"KEB011"_s}, {});
        return sql.contains(u"TempTable"_s) ? answer : QString();
    });
    ProcessStatus::ResetPeak();
    TRPBatchOwner owner;
    TLayoutContext context;
    context.ProductType = u"DA2"_s;
    owner.LoadContext(LayoutHost::Context(context));
    const QVariant params = QVariantList{QVariantList{}, QVariantList{}, true, true};

    timer.start();
    QString error;
    const std::unique_ptr<TRPBaseFmt> layout = RPBatchRun::BuildLayout(owner, u"Tfmtkqdrp11"_s, params, {}, &error);
    f.LoadMs = timer.elapsed();
    answer.clear(); // the host lets its answer go once it is handed over
    f.LoadPeakMb = ProcessStatus::PeakMb();
    ProcessStatus::ResetPeak();
    if (!layout) {
        std::printf("%d lines: %s\n", lines, qPrintable(error));
        return false;
    }
    timer.start();
    if (!RPBatchRun::PreparePages(*layout))
        return false;
    f.PrepareMs = timer.elapsed();
    const TQRPrinter *printer = layout->QuickRep1()->QRPrinter();
    f.Pages = printer->PageCount();
    for (int p = 0; p < f.Pages; ++p)
        f.Items += printer->Document().Page(p).Items.size();

    f.PreparePeakMb = ProcessStatus::PeakMb();
    f.PeakMb = std::max(f.LoadPeakMb, f.PreparePeakMb);
    if (!settings.DumpFolder.isEmpty()
        && !DumpItems(printer->Document(), settings.DumpFolder + u"/bench_kqdrp11r_%1.items"_s.arg(lines))) {
        std::printf("%d lines: the items could not be written\n", lines);
        return false;
    }
    if (!settings.WritePdf)
        return true;
    ProcessStatus::ResetPeak();
    const QString pdf = settings.Folder + u"/bench_kqdrp11r_%1.pdf"_s.arg(lines);
    TQRPdfOptions options;
    options.Threads = 1;
    f.OwnOneMs = Best(settings.Repeat, [&] { return printer->ExportToPdf(pdf + u".1.pdf"_s, &error, options); });
    options.Threads = settings.Threads;
    f.Threads = settings.Threads > 0 ? settings.Threads : QThread::idealThreadCount();
    if (f.OwnOneMs >= 0)
        f.OwnAllMs = Best(settings.Repeat, [&] { return printer->ExportToPdf(pdf, &error, options); });
    if (f.OwnOneMs < 0 || f.OwnAllMs < 0) {
        std::printf("%d lines: %s\n", lines, qPrintable(error));
        return false;
    }
    f.OwnOneBytes = QFileInfo(pdf + u".1.pdf"_s).size();
    f.OwnBytes = QFileInfo(pdf).size();
    // The peak of the report and its own writer; Qt's engine comes after.
    f.PdfPeakMb = ProcessStatus::PeakMb();
    f.PeakMb = std::max(f.PeakMb, f.PdfPeakMb);
    if (settings.Libraries)
        CompareLibraries(printer->Document(), settings.Folder, pdf, settings.Repeat, f);
    if (settings.WithQt) {
        timer.start();
        QSaveFile file(pdf + u".qt.pdf"_s);
        if (!file.open(QIODevice::WriteOnly) || !printer->WritePdfWithQt(file) || !file.commit()) {
            std::printf("%d lines: Qt's PDF engine failed\n", lines);
            return false;
        }
        f.QtMs = timer.elapsed();
        f.QtBytes = QFileInfo(pdf + u".qt.pdf"_s).size();
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    TSettings settings;
    settings.Folder = QDir::tempPath();
    const QStringList args = app.arguments().mid(1);
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--pdf" && i + 1 < args.size())
            settings.Folder = args[++i];
        else if (args[i] == u"--repeat" && i + 1 < args.size())
            settings.Repeat = std::max(1, args[++i].toInt());
        else if (args[i] == u"--threads" && i + 1 < args.size())
            settings.Threads = std::max(1, args[++i].toInt());
        else if (args[i] == u"--no-pdf")
            settings.WritePdf = false;
        else if (args[i] == u"--no-qt")
            settings.WithQt = false;
        else if (args[i] == u"--libraries")
            settings.Libraries = true;
        else if (args[i] == u"--dump" && i + 1 < args.size())
            settings.DumpFolder = args[++i];
        else if (const int n = args[i].toInt(); n > 0)
            sizes.append(n);
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000};
    kqdrp11r::RegisterClasses();

    for (int lines : std::as_const(sizes)) {
        TFigures f;
        if (!Run(lines, settings, f))
            return 1;
        std::fprintf(stderr,
                     "%d lines: %d pages, %lld items; prepare/load %.2f; peak MB load %ld prepare %ld pdf %ld\n",
                     f.Lines, f.Pages, f.Items, double(f.PrepareMs) / std::max<qint64>(1, f.LoadMs), f.LoadPeakMb,
                     f.PreparePeakMb, f.PdfPeakMb);
        std::printf("lines=%d pages=%d load_ms=%lld prepare_ms=%lld pdf_qpdfwriter_ms=%lld pdf_own_1thread_ms=%lld "
                    "pdf_own_all_ms=%lld threads=%d end_to_end_ms=%lld peak_mb=%ld pdf_bytes_qpdfwriter=%lld "
                    "pdf_bytes_own=%lld\n",
                    f.Lines, f.Pages, f.LoadMs, f.PrepareMs, f.QtMs, f.OwnOneMs, f.OwnAllMs, f.Threads,
                    f.LoadMs + f.PrepareMs + f.OwnAllMs, f.PeakMb, f.QtBytes, f.OwnBytes);
        if (settings.Libraries) {
            std::printf("libraries lines=%d pdf_own_1thread_ms=%lld pdf_libharu_ms=%lld pdf_podofo_ms=%lld "
                        "pdf_bytes_own=%lld pdf_bytes_libharu=%lld pdf_bytes_podofo=%lld\n",
                        f.Lines, f.OwnOneMs, f.HaruMs, f.PodofoMs, f.OwnOneBytes, f.HaruBytes, f.PodofoBytes);
        }
        std::fflush(stdout);
    }
    return 0;
}
