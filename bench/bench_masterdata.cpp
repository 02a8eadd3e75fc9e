// Opening the product list of 100,000 products and filtering it per
// keystroke, against raw SQLite reading the same rows.
#include "AppPaths.h"
#include "BenchData.h"
#include "Database.h"
#include "GlobalHelper.h"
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

// Query, two-decimal prices, one model reset and the count caption.
void BM_ProductListOpen_Ours(benchmark::State &state)
{
    for (auto _ : state)
        productWindow()->LoadList();
}

void BM_ProductListOpen_Raw(benchmark::State &state)
{
    for (auto _ : state) {
        QSqlQuery q(Database::connection());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("SELECT ID, Code, Name, Unit, Price, Remark FROM tb_Product ORDER BY ID DESC"));
        std::vector<QString> cells;
        while (q.next())
            for (int c = 0; c < 6; ++c)
                cells.push_back(q.value(c).toString());
        benchmark::DoNotOptimize(cells.data());
    }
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

BENCHMARK(BM_ProductListOpen_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductListOpen_Raw)->Unit(benchmark::kMillisecond);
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
