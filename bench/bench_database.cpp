// Overhead of the database layer against the same query run raw.
#include "ADOHelper.h"
#include "BenchData.h"
#include "Database.h"
#include "AppPaths.h"
#include "SqlText.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

const QString kSearch = QStringLiteral("SELECT Code, Name, Unit, Price, Remark FROM tb_Product "
                                       "WHERE Code LIKE ? ESCAPE '\\' OR Name LIKE ? ESCAPE '\\' ORDER BY ID DESC");

void BM_ProductSearch_Raw(benchmark::State &state)
{
    const QString pattern = SqlText::likeContains(QStringLiteral("螺母 M8"));
    for (auto _ : state) {
        QSqlQuery q(Database::connection());
        q.setForwardOnly(true);
        q.prepare(kSearch);
        q.addBindValue(pattern);
        q.addBindValue(pattern);
        q.exec();
        int n = 0;
        while (q.next())
            n += q.value(1).toString().size();
        benchmark::DoNotOptimize(n);
    }
}

void BM_ProductSearch_ADOHelper(benchmark::State &state)
{
    const QString pattern = SqlText::likeContains(QStringLiteral("螺母 M8"));
    for (auto _ : state) {
        QSqlQuery q;
        ADOHelper::GetQuery(q, kSearch, {pattern, pattern});
        int n = 0;
        while (q.next())
            n += q.value(1).toString().size();
        benchmark::DoNotOptimize(n);
    }
}

BENCHMARK(BM_ProductSearch_Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProductSearch_ADOHelper)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchData::Size size;
    size.notes = 1000;
    if (!BenchData::openDataFolder(size))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Database::close();
    return 0;
}
