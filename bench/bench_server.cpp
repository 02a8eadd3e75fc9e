// The hot paths of the shared server kind, each against the same work done
// with plain statements on the same PostgreSQL connection in the same run:
// storing a 50-line note, opening the history on all notes, and the sales
// statistics of a year. A throw-away server is started in a temporary folder
// (commits flushed to disk, as a shop's server does), filled on the server
// itself, and removed at the end. KAIDAN_BENCH_NOTES sets the number of notes
// (default 1,000,000, over seven years as the local benchmarks have them).
#include "AppPaths.h"
#include "BenchData.h"
#include "BenchShapes.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "MessageSink.h"
#include "PgServer.h"
#include "ServerDatabase.h"
#include "ServerSettings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFont>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace
{

// A message box would stop a benchmark for good: the text is kept instead.
struct KeptMessages : MessageSink::Sink {
    QString last;
    bool show(MessageSink::Kind, const QString &, const QString &text) override
    {
        last = text;
        return false;
    }
};

// The generated shop of BenchData (same names, customers, products, notes of
// 1-50 lines with most of them short), made by the server from series.
QStringList fillStatements(int notes)
{
    const QString arrays =
        QStringLiteral("ARRAY['不锈钢','镀锌','铜','铝合金','PVC','PPR','碳钢','尼龙','黄铜','铸铁'] AS mat,"
                       " ARRAY['螺丝','螺母','垫片','水管','弯头','三通','阀门','角钢','钢板','扎带','膨胀螺栓','合页',"
                       "'铆钉','法兰','球阀','软管'] AS item,"
                       " ARRAY['M4*10','M6*20','M8*30','DN15','DN20','DN25','4分','6分','1寸','50mm','100mm','2.5mm',"
                       "'3*40','5*50'] AS size,"
                       " ARRAY['个','只','箱','包','米','根','公斤','件','套','卷'] AS unit,"
                       " ARRAY['杭州','宁波','温州','嘉兴','湖州','绍兴','金华','台州','丽水','衢州'] AS city,"
                       " ARRAY['五金','建材','水暖','机电','装饰','电器','工贸','贸易'] AS trade");
    const QString customer = QStringLiteral("a.city[c % 10 + 1] || '市' || a.city[c / 10 % 10 + 1] || "
                                            "a.trade[c / 100 % 8 + 1] || '商行' || c");
    return {
        QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName, CustomerRealName, CustomerPhone, CustomerAddress)"
                       " SELECT 'KH' || c, %1, '王经理', '138' || (10000000 + c), a.city[c % 10 + 1] || '市工业园区'"
                       " || (c % 500) || '号' FROM generate_series(0, 1999) c, (SELECT %2) a ORDER BY c")
            .arg(customer, arrays),
        QStringLiteral("INSERT INTO tb_Product (ID, Code, Name, Unit, Price, Remark)"
                       " SELECT p + 1, 'P' || lpad(p::text, 6, '0'), a.mat[p % 10 + 1] || a.item[p / 10 % 16 + 1] || ' '"
                       " || a.size[p / 160 % 14 + 1] || ' ' || (p / 2240) || '型', a.unit[p % 10 + 1],"
                       " (abs(hashint4(p)) % 100000) / 100.0, '' FROM generate_series(0, 99999) p, (SELECT %1) a"
                       " ORDER BY p")
            .arg(arrays),
        QStringLiteral("SELECT setval(pg_get_serial_sequence('tb_product', 'id'), 100000)"),
        QStringLiteral("INSERT INTO tb_ProductUnit (Name) SELECT unnest(a.unit) FROM (SELECT %1) a").arg(arrays),
        // Lines: a geometric count per note (p = 0.15, at most 50), random products, prices and quantities.
        QStringLiteral("INSERT INTO tb_DeliveryDetail (\"index\", DeliveryNO, Product, ProUnit, Price, Num, SubTotal)"
                       " SELECT l, 'A' || lpad((n + 1)::text, 8, '0'), pr.Name, pr.Unit, x.cents / 100.0, x.num,"
                       " x.cents * x.num / 100.0"
                       " FROM generate_series(0, %1 - 1) n"
                       " CROSS JOIN LATERAL generate_series(1, least(50, 1 + floor(ln((abs(hashint4(n + 7777777))"
                       " + 1)::float8 / 2147483649.0) / ln(0.85))::int)) l"
                       " CROSS JOIN LATERAL (SELECT 100 + abs(hashint4(n * 64 + l)) % 20000 AS cents,"
                       " 1 + abs(hashint4(n * 64 + l + 1)) % 50 AS num,"
                       " abs(hashint4(n * 64 + l + 2)) % 100000 + 1 AS pid) x"
                       " JOIN tb_Product pr ON pr.ID = x.pid ORDER BY n, l")
            .arg(notes),
        // Notes in date order, as a shop stores them, with their lines' totals.
        QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, CustomerRealName,"
                       " CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, Remark, CreateRealName)"
                       " SELECT t.no, to_char(timestamp '2020-01-01 08:00:00' + make_interval(secs =>"
                       " floor(extract(epoch FROM timestamp '2026-12-01 08:00:00' - timestamp '2020-01-01 08:00:00')"
                       " * n / %1)), 'YYYY-MM-DD HH24:MI:SS'), %2, '王经理', '138' || (10000000 + c),"
                       " a.city[c % 10 + 1] || '市工业园区', t.total, '', '',"
                       " CASE WHEN n % 3 <> 0 THEN 'admin' ELSE '李会计' END"
                       " FROM (SELECT DeliveryNO AS no, SUM(SubTotal) AS total FROM tb_DeliveryDetail GROUP BY 1) t,"
                       " LATERAL (SELECT substr(t.no, 2)::int - 1 AS n) k,"
                       " LATERAL (SELECT abs(hashint4(k.n + 3333333)) % 2000 AS c) cc, (SELECT %3) a"
                       " ORDER BY k.n")
            .arg(notes)
            .arg(customer, arrays),
        QStringLiteral("ANALYZE"),
    };
}

bool fill(int notes)
{
    QSqlQuery q(Database::connection());
    // Filling is no shop's work: its commit need not wait for the disk.
    q.exec(QStringLiteral("SET synchronous_commit = off"));
    for (const QString &sql : fillStatements(notes)) {
        QElapsedTimer t;
        t.start();
        if (!q.exec(sql)) {
            std::fprintf(stderr, "filling failed: %s\n%s\n", qPrintable(q.lastError().text()), qPrintable(sql));
            return false;
        }
        std::fprintf(stderr, "%7.1f s  %s\n", double(t.elapsed()) / 1000.0, qPrintable(sql.left(60)));
    }
    q.exec(QStringLiteral("SET synchronous_commit = on"));
    return true;
}

// Our full path on the server (checks, totals and words, digit columns, the
// shared counter taken inside the transaction, customer, last prices)
// against the same rows by prepared inserts on the same connection, one
// transaction, the same synchronous_commit; in alternation.
void BM_Server_Store50Lines(benchmark::State &state) { BenchShapes::storeFiftyLinesPaired(state, 1.5); }

// The history opened: its own target is absolute (≤ 50 ms at a million
// notes); the ratio is for reading only.
void BM_Server_HistoryOpen(benchmark::State &state) { BenchShapes::historyOpenPaired(state, 0); }

void BM_Server_SalesYear(benchmark::State &state) { BenchShapes::salesYearPaired(state, 1.5); }

// "统计" pressed in the sales window until the list is filled: the query runs
// on the window's own cancellable connection, rows handed back whole.
void BM_Server_SalesYear_Window(benchmark::State &state) { BenchShapes::salesYearWindowPaired(state, 1.5); }

BENCHMARK(BM_Server_Store50Lines)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_Server_HistoryOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_Server_SalesYear)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_Server_SalesYear_Window)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei")));
    int notes = qEnvironmentVariableIntValue("KAIDAN_BENCH_NOTES");
    if (notes <= 0)
        notes = 1000000;
    QString why;
    if (PgServer::binDir().isEmpty()) {
        std::fprintf(stderr, "SKIPPED: no PostgreSQL server binaries in /usr/lib/postgresql/*/bin\n");
        return 77;
    }
    if (!PgServer::start(&why, true)) {
        std::fprintf(stderr, "cannot start the server: %s\n", qPrintable(why));
        return 1;
    }
    int rc = 1;
    {
        QTemporaryDir data;
        KeptMessages kept;
        MessageSink::setSink(&kept);
        AppPaths::setDataDir(data.filePath(QStringLiteral("Data")));
        const ServerSettings::Connection c = PgServer::freshDatabase(&why);
        if (AppPaths::seedDataDir().ok && why.isEmpty() && ServerSettings::write(c).isEmpty() &&
            ServerSettings::setConfiguredKind(ServerSettings::Kind::Postgresql) && Database::openServer(c).ok) {
            GlobalHelper::CurrentUserName = QStringLiteral("admin");
            GlobalHelper::CurrentRealName = QStringLiteral("admin");
            GlobalHelper::CurrentPower = GlobalHelper::PowerAdmin;
            if (fill(notes)) {
                benchmark::Initialize(&argc, argv);
                benchmark::RunSpecifiedBenchmarks();
                rc = 0;
            }
            if (!kept.last.isEmpty())
                std::fprintf(stderr, "last message: %s\n", qPrintable(kept.last));
        } else {
            std::fprintf(stderr, "cannot open the server database: %s\n", qPrintable(why));
        }
        Database::close();
        MessageSink::setSink(nullptr);
    }
    PgServer::stop();
    return rc;
}
