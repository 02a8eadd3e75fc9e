// Statistics against raw SQLite in the same run: sales statistics over a
// year of about a million detail lines, and the chart drawn for 5,000 points.
// KAIDAN_BENCH_NOTES sets the size of the history (default 1,050,000 notes
// over seven years, which puts just over a million lines into 2025).
#include "AppPaths.h"
#include "BenchData.h"
#include "BenchShapes.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "ListGrid.h"
#include "PeakMemory.h"
#include "StatChart.h"
#include "StatQuery.h"
#include "ufrmStatSale.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QPushButton>
#include <QSqlQuery>

namespace
{

// Our statistic (summed in hundredths, with price range, largest first)
// against the plain GROUP BY over the same notes, values read and nothing
// else, in alternation. Arg 0 runs as an ordinary user (no cost), 1 as an
// administrator (cost and profit, in the baseline too).
void BM_SalesYear(benchmark::State &state)
{
    const BenchShapes::SalesUser as(state, int(state.range(0)));
    BenchShapes::salesYearPaired(state, 1.5);
}

// What the user waits for, "统计" pressed until the list is filled, against
// the same plain GROUP BY.
void BM_SalesYear_Window(benchmark::State &state)
{
    const BenchShapes::SalesUser as(state, int(state.range(0)));
    BenchShapes::salesYearWindowPaired(state, 1.5);
}

// The memory of a year's sales statistics as the user runs them: the window
// shown as a list (arg 0) or bars (1), "统计" pressed, the result painted,
// then the window closed. Run each alone, in a process of its own: the peak
// is reset just before the click, so the process's peak is this run's.
void BM_SalesYear_PeakRss(benchmark::State &state)
{
    TfrmStatSale w;
    BenchShapes::setSalesYear(w, int(state.range(0)));
    w.show();
    QCoreApplication::processEvents();
    auto *stat = w.findChild<QPushButton *>(QStringLiteral("btnStat"));
    auto *grid = w.findChild<ListGrid *>(QStringLiteral("sg1"));
    double idle = 0, peak = 0, shown = 0, closed = 0;
    int rows = 0;
    for (auto _ : state) {
        idle = PeakMemory::start();
        stat->click();
        w.repaint();
        QCoreApplication::processEvents();
        rows = grid->dataRows();
        shown = PeakMemory::statusMb("VmRSS:");
        peak = PeakMemory::statusMb("VmHWM:");
        w.close();
        QCoreApplication::processEvents();
        closed = PeakMemory::statusMb("VmRSS:");
    }
    state.counters["rows"] = rows;
    state.counters["idle_MB"] = idle;
    state.counters["peak_MB"] = peak;
    state.counters["peak_above_idle_MB"] = peak - idle;
    state.counters["shown_MB"] = shown;
    state.counters["closed_MB"] = closed;
}

QVector<ChartPoint> points(int n)
{
    QVector<ChartPoint> pts;
    pts.reserve(n);
    for (int i = 0; i < n; ++i) {
        const qint64 cents = qint64(5000000) / (i + 1) + (i * 7919) % 1000;
        pts.append(
            {BenchData::productName(unsigned(i)) + QStringLiteral("（个）"), cents, QStringLiteral("tip %1").arg(i)});
    }
    return pts;
}

// 5,000 points built into a chart and painted once, per display style.
void BM_Chart5000(benchmark::State &state)
{
    const QVector<ChartPoint> pts = points(5000);
    StatChart chart;
    chart.resize(1000, 560);
    chart.setStyle(int(state.range(0)));
    for (auto _ : state) {
        chart.setPoints(pts, QStringLiteral("产品"), true);
        benchmark::DoNotOptimize(chart.grab());
    }
    state.counters["drawn"] = chart.drawnPoints();
    state.SetLabel(StatChart::styleNames()[int(state.range(0))].toStdString());
}

// The delivery chart is a time series and never regrouped: 5,000 days.
void BM_Chart5000_TimeSeries(benchmark::State &state)
{
    QVector<ChartPoint> pts = points(5000);
    for (int i = 0; i < pts.size(); ++i)
        pts[i].label = QDate(2010, 1, 1).addDays(i).toString(QStringLiteral("yyyy-MM-dd"));
    StatChart chart;
    chart.resize(1000, 560);
    chart.setStyle(int(state.range(0)));
    for (auto _ : state) {
        chart.setPoints(pts, QStringLiteral("送货日期"), false);
        benchmark::DoNotOptimize(chart.grab());
    }
    state.counters["drawn"] = chart.drawnPoints();
    state.SetLabel(StatChart::styleNames()[int(state.range(0))].toStdString());
}

BENCHMARK(BM_SalesYear)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SalesYear_Window)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SalesYear_PeakRss)->Arg(StatChart::Values)->Arg(StatChart::Bar)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Chart5000)->DenseRange(StatChart::Bar, StatChart::Point)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Chart5000_TimeSeries)->DenseRange(StatChart::Bar, StatChart::Point)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei")));
    BenchData::Size size;
    size.notes = qEnvironmentVariableIntValue("KAIDAN_BENCH_NOTES");
    if (size.notes <= 0)
        size.notes = 1050000;
    if (!BenchData::openDataFolder(size))
        return 1;
    {
        QSqlQuery q(Database::connection());
        q.prepare(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain m JOIN tb_DeliveryDetail d"
                                 " ON d.DeliveryNO = m.DeliveryNO WHERE m.DeliveryDate >= ? AND m.DeliveryDate < ?"));
        q.addBindValue(QStringLiteral("2025-01-01 00:00:00"));
        q.addBindValue(QStringLiteral("2026-01-01 00:00:00"));
        if (q.exec() && q.next())
            std::fprintf(stderr, "detail lines in 2025: %lld\n", q.value(0).toLongLong());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Database::close();
    return 0;
}
