// Hot paths of the delivery notes against raw SQLite doing the same work in
// the same run. KAIDAN_BENCH_NOTES sets the size of the history (default
// 1,000,000 notes; the data folder is generated once and reused).
#include "ADOHelper.h"
#include "AppPaths.h"
#include "BenchData.h"
#include "Database.h"
#include "DeliveryListModel.h"
#include "DeliveryNumber.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "ListGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QSqlQuery>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

namespace {

DeliveryNote fiftyLines()
{
    DeliveryNote n;
    n.deliveryDate = QDateTime(QDate(2026, 12, 12), QTime(9, 0));
    n.customerName = BenchData::customerName(7);
    n.customerRealName = QStringLiteral("王经理");
    n.createRealName = QStringLiteral("admin");
    for (int i = 0; i < 50; ++i)
        n.lines << DeliveryLine{BenchData::productName(unsigned(i * 97)), QStringLiteral("个"),
                                QString::number(i + 1), QStringLiteral("12.35"), QString()};
    return n;
}

// Our full path: checks, totals and words, digit columns, number, customer, transaction.
void BM_Store50Lines_Ours(benchmark::State &state)
{
    const DeliveryNote n = fiftyLines();
    for (auto _ : state) {
        DeliveryNote copy = n;
        copy.deliveryNo = GlobalHelper::MakeDeliveryNO();
        if (!DeliveryStore::AddNote(copy).ok)
            state.SkipWithError("store failed");
    }
}

// The same rows written by raw prepared inserts in one transaction.
void BM_Store50Lines_Raw(benchmark::State &state)
{
    const DeliveryNote n = fiftyLines();
    int serial = 0;
    for (auto _ : state) {
        const QString no = QStringLiteral("RAW%1").arg(++serial) + QString::number(quintptr(&state));
        QSqlDatabase db = Database::connection();
        db.transaction();
        QSqlQuery m(db);
        m.prepare(QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, CustomerRealName, "
                                 "CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, Remark, CreateRealName) "
                                 "VALUES (?, ?, ?, ?, '', '', ?, '', '', ?)"));
        m.addBindValue(no);
        m.addBindValue(QStringLiteral("2026-12-12 09:00:00"));
        m.addBindValue(n.customerName);
        m.addBindValue(n.customerRealName);
        m.addBindValue(QStringLiteral("100.00"));
        m.addBindValue(n.createRealName);
        m.exec();
        QSqlQuery d(db);
        d.prepare(QStringLiteral("INSERT INTO tb_DeliveryDetail (\"index\", DeliveryNO, Product, ProUnit, Price, Num, "
                                 "SubTotal, Remark, Money9, Money8, Money7, Money6, Money5, Money4, Money3, Money2, "
                                 "Money1) VALUES (?, ?, ?, ?, ?, ?, ?, '', '', '', '', '', '', '', '', '', '')"));
        for (int i = 0; i < n.lines.size(); ++i) {
            d.addBindValue(i + 1);
            d.addBindValue(no);
            d.addBindValue(n.lines[i].product);
            d.addBindValue(n.lines[i].unit);
            d.addBindValue(n.lines[i].price);
            d.addBindValue(n.lines[i].quantity);
            d.addBindValue(QStringLiteral("12.35"));
            d.exec();
        }
        db.commit();
    }
}

// One keystroke in the product cell: the search and the picker's model
// update, against the raw query reading the same rows. Arg: 0 a typed word,
// 1 an empty cell (every product).
void BM_ProductSearch_Ours(benchmark::State &state)
{
    const QString text = state.range(0) ? QString() : QStringLiteral("螺母");
    ListGrid grid;
    grid.setColumns(6);
    for (auto _ : state)
        benchmark::DoNotOptimize(GlobalHelper::SearchProducts(&grid, text));
    state.counters["rows"] = grid.rows() - 1;
}

void BM_ProductSearch_Raw(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(BenchData::readProductsRaw(state.range(0) != 0));
}

// History tab opened on all notes: count for the caption plus the first screen.
void BM_HistoryOpen_Ours(benchmark::State &state)
{
    DeliveryListModel model;
    for (auto _ : state) {
        model.reload(0);
        int chars = 0;
        for (int r = 0; r < 50; ++r)
            for (int c = 0; c < DeliveryListModel::ColumnCount; ++c)
                chars += model.data(model.index(r, c)).toString().size();
        benchmark::DoNotOptimize(chars);
    }
}

void BM_HistoryOpen_Raw(benchmark::State &state)
{
    for (auto _ : state) {
        QSqlQuery c(Database::connection());
        c.exec(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain"));
        c.next();
        int chars = c.value(0).toInt();
        QSqlQuery q(Database::connection());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT * FROM tb_DeliveryMain ORDER BY ID DESC LIMIT 50"));
        while (q.next())
            for (int i = 0; i < 11; ++i)
                chars += q.value(i).toString().size();
        benchmark::DoNotOptimize(chars);
    }
}

// The history opened and then moved far from the top: Ctrl+End (arg 0), ten
// pages upwards from the end as PageUp does (1), the middle of the list (2).
// Compare with BM_HistoryOpen_Ours, which reads the first page.
void BM_HistoryJump_Ours(benchmark::State &state)
{
    DeliveryListModel model;
    for (auto _ : state) {
        model.reload(0);
        const int n = model.rowCount();
        int chars = 0;
        auto read = [&](int from) {
            for (int r = qMax(0, from); r < qMin(n, from + 50); ++r)
                for (int c = 0; c < DeliveryListModel::ColumnCount; ++c)
                    chars += model.data(model.index(r, c)).toString().size();
        };
        if (state.range(0) == 0) {
            read(n - 50);
        } else if (state.range(0) == 1) {
            for (int p = 0; p < 10; ++p)
                read(n - 50 - p * DeliveryListModel::PageSize);
        } else {
            read(n / 2);
        }
        benchmark::DoNotOptimize(chars);
    }
}

// Scrolls a real table view through the whole history, a screen at a time,
// and reports the peak memory of the process.
void BM_HistoryScrollPeakRss(benchmark::State &state)
{
    DeliveryListModel model;
    model.reload(0);
    QTableView view;
    view.resize(1200, 800);
    view.verticalHeader()->setDefaultSectionSize(30);
    view.setModel(&model);
    view.show();
    const int rows = model.rowCount();
    for (auto _ : state) {
        for (int r = 0; r < rows; r += qMax(1, rows / 400)) {
            view.scrollTo(model.index(r, 1), QAbstractItemView::PositionAtTop);
            benchmark::DoNotOptimize(view.viewport()->grab());
        }
    }
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    state.counters["peak_rss_MB"] = double(u.ru_maxrss) / 1024.0;
    state.counters["rows"] = rows;
}

BENCHMARK(BM_Store50Lines_Ours)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Store50Lines_Raw)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_ProductSearch_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductSearch_Raw)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryOpen_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryOpen_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryJump_Ours)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryScrollPeakRss)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchData::Size size;
    size.notes = qEnvironmentVariableIntValue("KAIDAN_BENCH_NOTES");
    if (size.notes <= 0)
        size.notes = 1000000;
    if (!BenchData::openDataFolder(size))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Leave the shared data as it was generated.
    QSqlQuery(Database::connection()).exec(QStringLiteral("DELETE FROM tb_DeliveryDetail WHERE DeliveryNO IN (SELECT DeliveryNO FROM tb_DeliveryMain WHERE DeliveryDate = '2026-12-12 09:00:00')"));
    QSqlQuery(Database::connection()).exec(QStringLiteral("DELETE FROM tb_DeliveryMain WHERE DeliveryDate = '2026-12-12 09:00:00'"));
    Database::close();
    return 0;
}
