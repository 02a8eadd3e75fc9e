// List grid: filling 100,000 rows x 10 columns and painting a full viewport.
//
// BM_BuildCellsOnly builds the row-major std::vector<QString> a list window
// makes from its query; BM_FillGrid builds the same vector and hands it to a
// shown grid (one model reset, the view's relayout included). The target is
// FillGrid <= 2 x BuildCellsOnly. BM_PaintViewport scrolls a 100k-row grid to
// a new place and paints the whole 1280x800 viewport, the work of one scroll
// step.
//
//     cmake -B build -DKAIDAN_BUILD_BENCH=ON && cmake --build build --target bench_grid
//     build/bench/bench_grid
#include "ListGrid.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include "Paired.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr int Rows = 100000;
constexpr int Cols = 10;

// Texts as a history list shows them: running number, note number, date,
// customer, amounts, creator.
std::vector<QString> makeCells(int rows)
{
    std::vector<QString> cells;
    cells.reserve(size_t(rows) * Cols);
    const QString customer = QStringLiteral("砚溪五金建材商行");
    const QString creator = QStringLiteral("管理员");
    for (int r = 0; r < rows; ++r) {
        cells.push_back(QString::number(r + 1));
        cells.push_back(QString::number(r + 100000));
        cells.push_back(QStringLiteral("SH20260331") + QString::number(r % 1000).rightJustified(4, QLatin1Char('0')));
        cells.push_back(QStringLiteral("2026-03-31 10:00:00"));
        cells.push_back(customer);
        cells.push_back(QStringLiteral("张三"));
        cells.push_back(QStringLiteral("13800138000"));
        cells.push_back(QString::number(r % 9973) + QStringLiteral(".50"));
        cells.push_back(QStringLiteral("壹仟贰佰叁拾肆元伍角"));
        cells.push_back(creator);
    }
    return cells;
}

void setupGrid(ListGrid &grid)
{
    grid.resize(1280, 800);
    grid.setColumns(Cols);
    grid.setHeadings({QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("送货单号"), QStringLiteral("日期"),
                      QStringLiteral("客户名称"), QStringLiteral("联系人"), QStringLiteral("电话"),
                      QStringLiteral("金额"), QStringLiteral("大写金额"), QStringLiteral("开单人")});
    grid.setColumnWidths({60, -1, 150, 150, 200, 80, 120, 100, 200, 80});
    grid.setRowSelect(true);
    grid.show();
}

// A shown grid filled with 100,000 × 10 cells against building the same
// std::vector<QString> alone; target ≤ 2×.
void BM_FillGrid(benchmark::State &state)
{
    ListGrid grid;
    setupGrid(grid);
    Paired::Sides sides;
    sides.ours = [&]() -> QString {
        grid.fill(makeCells(Rows));
        QCoreApplication::processEvents(); // the view's delayed relayout
        return grid.rows() == Rows + 1 ? QString() : QStringLiteral("grid did not take every row");
    };
    sides.base = [] {
        std::vector<QString> cells = makeCells(Rows);
        benchmark::DoNotOptimize(cells.data());
        return QString();
    };
    Paired::run(state, sides, 2.0);
}
BENCHMARK(BM_FillGrid)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_PaintViewport(benchmark::State &state)
{
    ListGrid grid;
    setupGrid(grid);
    grid.fill(makeCells(Rows));
    QCoreApplication::processEvents();
    QImage frame(grid.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QScrollBar *bar = grid.verticalScrollBar();
    int pos = 0;
    for (auto _ : state) {
        pos = (pos + 7919) % qMax(1, bar->maximum());
        bar->setValue(pos);
        QPainter p(&frame);
        grid.viewport()->render(&p);
    }
    state.counters["rows_shown"] = grid.viewport()->height() / grid.defaultRowHeight();
}
BENCHMARK(BM_PaintViewport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei")));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
