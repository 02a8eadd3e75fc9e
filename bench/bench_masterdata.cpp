// Opening the product list of 100,000 products and filtering it per
// keystroke, against raw SQLite reading the same rows.
#include "AppPaths.h"
#include "BenchData.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "Paired.h"
#include "ufrmProduct.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

TfrmProduct *productWindow()
{
    static TfrmProduct *w = [] {
        auto *f = new TfrmProduct;
        f->resize(900, 620);
        return f;
    }();
    return w;
}

// Query, two-decimal prices, one model reset and the count caption, against
// raw SQLite reading the same rows into the same kind of cell vector.
void BM_ProductListOpen(benchmark::State &state)
{
    Paired::Sides sides;
    sides.ours = [] {
        productWindow()->LoadList();
        return QString();
    };
    sides.base = [] {
        QSqlQuery q(Database::connection());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT ID, Code, Name, Unit, Price, Remark FROM tb_Product ORDER BY ID DESC"));
        std::vector<QString> cells;
        while (q.next())
            for (int c = 0; c < 6; ++c)
                cells.push_back(q.value(c).toString());
        benchmark::DoNotOptimize(cells.data());
        return QString();
    };
    Paired::run(state, sides, 0);
}

// One keystroke in the search box: filter every loaded row and refill.
void BM_ProductSearchKeystroke(benchmark::State &state)
{
    auto *search = productWindow()->findChild<QLineEdit *>(QStringLiteral("edtSearch"));
    const QString typed = BenchData::productName(4242).left(2);
    int i = 0;
    for (auto _ : state)
        search->setText(typed.left(1 + (i++ % 2)));
    search->clear();
}

BENCHMARK(BM_ProductListOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ProductSearchKeystroke)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchData::Size size;
    size.notes = 1000;
    if (!BenchData::openDataFolder(size))
        return 1;
    productWindow()->LoadList();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Database::close();
    return 0;
}
