// Overhead of the database layer against the same query run raw.
#include "ADOHelper.h"
#include "BenchData.h"
#include "Database.h"
#include "AppPaths.h"
#include "Paired.h"
#include "SqlText.h"

#include <QApplication>
#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

// Both sides run this exact text, so a difference in time comes from the layer, not the SQL; each
// placeholder takes the same LIKE pattern, with backslash as its escape.
const QString kSearch = QStringLiteral("SELECT Code, Name, Unit, Price, Remark FROM tb_Product "
                                       "WHERE Code LIKE ? ESCAPE '\\' OR Name LIKE ? ESCAPE '\\' ORDER BY ID DESC");

// The same search through ADOHelper::GetQuery and through a raw QSqlQuery,
// in alternation: what the database layer adds.
void BM_ProductSearch_Layer(benchmark::State &state)
{
    // Built once, outside both timed sides, so the escaping is not counted.
    const QString pattern = SqlText::likeContains(QStringLiteral("螺母 M8"));
    auto read = [](QSqlQuery &q) {
        int n = 0;
        // Summing the name lengths makes each row be fetched and converted; DoNotOptimize keeps
        // the sum from being dropped.
        while (q.next())
            n += q.value(1).toString().size();
        benchmark::DoNotOptimize(n);
    };
    Paired::Sides sides;
    sides.ours = [&]() -> QString {
        QSqlQuery q;
        if (!ADOHelper::GetQuery(q, kSearch, {pattern, pattern}))
            return QStringLiteral("query failed");
        read(q);
        return QString();
    };
    sides.base = [&]() -> QString {
        QSqlQuery q(Database::connection());
        // Forward-only like the layer's side, so both read rows the same way.
        q.setForwardOnly(true);
        q.prepare(kSearch);
        q.addBindValue(pattern);
        q.addBindValue(pattern);
        if (!q.exec())
            return QStringLiteral("query failed");
        read(q);
        return QString();
    };
    // The 0 sets no ratio target, as BM_Backup's floor comparison does.
    Paired::run(state, sides, 0);
}

BENCHMARK(BM_ProductSearch_Layer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char **argv)
{
    // The offscreen platform lets QApplication start without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchData::Size size;
    size.notes = 1000;
    // Returns 1 before any benchmark runs when the 1,000-note data folder cannot be opened.
    if (!BenchData::openDataFolder(size))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Database::close();
    return 0;
}
