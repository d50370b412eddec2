// The data view over the daily income report's result set of 10 000 and
// 100 000 lines: the grid set up on it (its own cursor, the style in step
// with the fields), scrolled page by page and by jumps with every step
// painted, and sorted by a text and a number column with a title click's
// operation. Each size ends with one line of figures:
//
//   lines=N setup_ms=N first_paint_ms=N page_steps=N page_mean_ms=F
//   page_max_ms=F jump_steps=N jump_mean_ms=F jump_max_ms=F
//   sort_text_ms=N sort_number_ms=N peak_mb=N
//
//   bench_dataview [lines...]   default: 10000 100000
//
// A step is one scroll-bar move and the synchronous repaint of the grid's
// cells; a stall would show as a max far above the mean.

#include "DailyIncomeAnswer.h"
#include "LayoutHost.h"
#include "bench/ProcessStatus.h"

#include "daily_income/kqdrp11r.h"
#include "report/RPBatchRun.h"
#include "report/RPDataViewF.h"

#include "base/urADODataSet.h"
#include "platform/data/DataSet.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QRandomGenerator>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct TSteps
{
    int Count = 0;
    double MeanMs = 0;
    double MaxMs = 0;
};

// Moves the scroll bar to each position in turn and paints the cells.
TSteps Scroll(TRPDataView &view, const QList<int> &positions)
{
    QScrollBar *bar = view.urDBGrid1->verticalScrollBar();
    TSteps steps;
    QElapsedTimer timer;
    double total = 0;
    for (int position : positions) {
        timer.start();
        bar->setValue(position);
        // Rendered at once, as the screen would show the step.
        const QPixmap shown = view.urDBGrid1->viewport()->grab();
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        total += ms;
        steps.MaxMs = std::max(steps.MaxMs, ms);
        ++steps.Count;
    }
    steps.MeanMs = steps.Count ? total / steps.Count : 0;
    return steps;
}

bool Run(int lines)
{
    TLayoutHost host;
    QString answer = DailyIncomeAnswer::AnswerText(lines);
    host.SetSqlAnswer([&answer](const QString &sql, int) {
        if (sql.contains(u"group by KEB001,KEB006"_s))
            return LayoutHost::RecordSet({u"KEB001"_s, u"KEB006"_s, u"KEB011"_s}, {});
        return sql.contains(u"TempTable"_s) ? answer : QString();
    });
    TRPBatchOwner owner;
    TLayoutContext context;
    context.ProductType = u"DA2"_s;
    owner.LoadContext(LayoutHost::Context(context));
    QString error;
    const std::unique_ptr<TRPBaseFmt> layout = RPBatchRun::BuildLayout(
        owner, u"Tfmtkqdrp11"_s, QVariantList{QVariantList{}, QVariantList{}, true, true}, {}, &error);
    answer.clear();
    if (!layout) {
        std::printf("%d lines: %s\n", lines, qPrintable(error));
        return false;
    }

    QElapsedTimer timer;
    timer.start();
    auto *view = new TRPDataView(layout.get());
    view->SetReportName(u"Tfmtkqdrp11"_s);
    view->SetStyleFolder(QDir::tempPath() + u"/no-styles-here/"_s);
    view->SetDataSet(layout->urADODataSet1());
    view->LoadCurrentStyle();
    const qint64 setupMs = timer.elapsed();
    view->resize(1280, 800);
    view->show();
    timer.start();
    view->urDBGrid1->viewport()->grab();
    const qint64 firstPaintMs = timer.elapsed();

    const QScrollBar *bar = view->urDBGrid1->verticalScrollBar();
    QList<int> pages;
    for (int p = 0; p <= bar->maximum() && pages.size() < 400; p += std::max(1, bar->pageStep()))
        pages.append(p);
    QList<int> jumps;
    QRandomGenerator random(7);
    for (int i = 0; i < 400; ++i)
        jumps.append(int(random.bounded(bar->maximum() + 1)));
    const TSteps paged = Scroll(*view, pages);
    const TSteps jumped = Scroll(*view, jumps);

    timer.start();
    view->SortByField(u"KEB004"_s);
    view->urDBGrid1->viewport()->grab();
    const qint64 sortTextMs = timer.elapsed();
    timer.start();
    view->SortByField(u"KEB011"_s);
    view->urDBGrid1->viewport()->grab();
    const qint64 sortNumberMs = timer.elapsed();
    const int shown = view->GridDataSet()->RecordCount();
    std::fprintf(stderr, "%d lines: grid %dx%d, %d columns, bar 0..%d step %d\n", lines, view->urDBGrid1->width(),
                 view->urDBGrid1->height(), view->urDBGrid1->model()->columnCount(), bar->maximum(), bar->pageStep());
    delete view;
    if (shown != lines) {
        std::printf("%d lines: the grid shows %d\n", lines, shown);
        return false;
    }
    std::printf("lines=%d setup_ms=%lld first_paint_ms=%lld page_steps=%d page_mean_ms=%.2f page_max_ms=%.2f "
                "jump_steps=%d jump_mean_ms=%.2f jump_max_ms=%.2f sort_text_ms=%lld sort_number_ms=%lld "
                "peak_mb=%ld\n",
                lines, setupMs, firstPaintMs, paged.Count, paged.MeanMs, paged.MaxMs, jumped.Count, jumped.MeanMs,
                jumped.MaxMs, sortTextMs, sortNumberMs, ProcessStatus::PeakMb());
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> sizes;
    for (const QString &arg : app.arguments().mid(1)) {
        if (const int n = arg.toInt(); n > 0)
            sizes.append(n);
    }
    if (sizes.isEmpty())
        sizes = {10000, 100000};
    kqdrp11r::RegisterClasses();
    for (int lines : std::as_const(sizes)) {
        if (!Run(lines))
            return 1;
    }
    return 0;
}
