/*
 * Builds and caches the benchmark shop: customers, products and units go in through Qt prepared
 * inserts, then the notes and their lines go straight onto the SQLite handle, and finally each
 * customer's last prices and the planner statistics. dataFolder names a folder after the size and
 * seed, and rebuilds it unless a ".complete" marker exists; the marker is written only after fill
 * has succeeded. openDataFolder then opens that folder as an administrator. One mt19937 runs
 * through fill and fillNotes, so the rows follow from the seed and from the order of the draws.
 * readProductsRaw is the plain read that product listings are measured against.
 */
#include "BenchData.h"

#include "AppPaths.h"
#include "CustomerPrices.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "NameKey.h"
#include "SqlText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlDriver>
#include <QVariant>

#include <cstdio>
#include <random>

#include <sqlite3.h>

namespace BenchData {

namespace {

const char *const kMaterials[] = {"不锈钢", "镀锌", "铜", "铝合金", "PVC", "PPR", "碳钢", "尼龙", "黄铜", "铸铁"};
const char *const kItems[] = {"螺丝", "螺母", "垫片", "水管", "弯头", "三通", "阀门", "角钢", "钢板", "扎带",
                              "膨胀螺栓", "合页", "铆钉", "法兰", "球阀", "软管"};
const char *const kSpecs[] = {"M4*10", "M6*20", "M8*30", "DN15", "DN20", "DN25", "4分", "6分", "1寸", "50mm",
                              "100mm", "2.5mm", "3*40", "5*50"};
const char *const kUnits[] = {"个", "只", "箱", "包", "米", "根", "公斤", "件", "套", "卷"};
const char *const kCities[] = {"杭州", "宁波", "温州", "嘉兴", "湖州", "绍兴", "金华", "台州", "丽水", "衢州"};
const char *const kTrades[] = {"五金", "建材", "水暖", "机电", "装饰", "电器", "工贸", "贸易"};

// Wraps n modulo the array length, so any index is valid; pick(kItems, 37) takes entry 37 % 16 =
// 5.
template <size_t N>
QString pick(const char *const (&arr)[N], unsigned n)
{
    return QString::fromUtf8(arr[n % N]);
}

// On failure the driver's error text goes into *error, which must not be null.
bool exec(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    *error = q.lastError().text();
    return false;
}


// A statement on the raw handle; binding UTF-8 straight from prepared byte
// arrays is what lets a million notes be written in a few minutes.
struct Stmt {
    sqlite3_stmt *st = nullptr;
    Stmt(sqlite3 *h, const char *sql) { sqlite3_prepare_v2(h, sql, -1, &st, nullptr); }
    ~Stmt() { sqlite3_finalize(st); }
    // SQLITE_STATIC makes SQLite read the caller's bytes without copying them, so v must stay
    // alive and unchanged until the next step.
    void text(int i, const QByteArray &v) { sqlite3_bind_text(st, i, v.constData(), int(v.size()), SQLITE_STATIC); }
    // Resets after every step so the statement can be reused; the bindings stay, and only
    // SQLITE_DONE counts as success.
    bool step(sqlite3 *h, QString *error)
    {
        const int rc = sqlite3_step(st);
        sqlite3_reset(st);
        if (rc == SQLITE_DONE)
            return true;
        *error = QString::fromUtf8(sqlite3_errmsg(h));
        return false;
    }
};

// The error text ends with the failing SQL, and SQLite's message is freed either way.
bool run(sqlite3 *h, const QByteArray &sql, QString *error)
{
    char *msg = nullptr;
    if (sqlite3_exec(h, sql.constData(), nullptr, nullptr, &msg) == SQLITE_OK)
        return true;
    *error = QString::fromUtf8(msg ? msg : "sqlite3_exec failed") + QStringLiteral(" in ") + QString::fromUtf8(sql);
    sqlite3_free(msg);
    return false;
}

// Non-negative cents as a decimal string: 1205 gives "12.05" and 7 gives "0.07".
QByteArray money(qint64 cents)
{
    return QByteArray::number(cents / 100) + '.' + QByteArray::number(cents % 100).rightJustified(2, '0');
}

// The notes and their lines (with a page cache of a gigabyte, kept for the
// last prices filled after). The two tables' indexes and triggers are taken
// off while the rows go in and put back afterwards (building an index from
// sorted rows is many times faster than growing it row by row), and the
// folded number the trigger would have kept is set in one statement.
bool fillNotes(QSqlDatabase db, const Size &size, std::mt19937 &rng, QString *error)
{
    // The Qt driver hands the connection out as a QVariant; it is read as sqlite3* only when its
    // type name matches.
    const QVariant v = db.driver()->handle();
    sqlite3 *h = v.isValid() && qstrcmp(v.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3 *const *>(v.data())
                                                                          : nullptr;
    if (!h) {
        *error = QStringLiteral("no SQLite handle");
        return false;
    }
    // The CREATE statements are kept here so the same indexes and triggers can be rebuilt after
    // the load.
    QList<QByteArray> ddl;
    {
        sqlite3_stmt *st = nullptr;
        sqlite3_prepare_v2(h,
                           "SELECT name, sql, type FROM sqlite_master WHERE type IN ('index', 'trigger') AND sql IS "
                           "NOT NULL AND tbl_name IN ('tb_DeliveryMain', 'tb_DeliveryDetail')",
                           -1, &st, nullptr);
        // The drops are collected and run only after the read of sqlite_master is finalized.
        QList<QByteArray> drops;
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QByteArray name = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            ddl << QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 1)));
            drops << "DROP " + QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 2))).toUpper() + " "
                         + name;
        }
        sqlite3_finalize(st);
        for (const QByteArray &d : drops)
            if (!run(h, d, error))
                return false;
    }
    // A negative cache_size is in KiB, so -1048576 is 1 GiB; WAL is restored at the end of this
    // function, and cache and sync are restored in fill.
    if (!run(h, "PRAGMA journal_mode=DELETE", error) || !run(h, "PRAGMA synchronous=OFF", error)
        || !run(h, "PRAGMA cache_size=-1048576", error))
        return false;

    // UTF-8 is precomputed per index so the inner loop binds bytes without converting; qMax(1, …)
    // keeps index 0 present for the modulo draws below.
    QList<QByteArray> products, units;
    for (int i = 0; i < qMax(1, size.products); ++i) {
        products << productName(unsigned(i)).toUtf8();
        units << pick(kUnits, unsigned(i)).toUtf8();
    }
    QList<QByteArray> customers, phones, addresses;
    for (int i = 0; i < qMax(1, size.customers); ++i) {
        customers << customerName(unsigned(i)).toUtf8();
        phones << QStringLiteral("138%1").arg(10000000 + i).toUtf8();
        addresses << (pick(kCities, unsigned(i)) + QStringLiteral("市工业园区")).toUtf8();
    }
    const QByteArray manager = QStringLiteral("王经理").toUtf8();
    const QByteArray clerk = QStringLiteral("李会计").toUtf8();
    const QByteArray admin = "admin", empty = "";

    Stmt main(h, "INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, CustomerRealName, "
                 "CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, Remark, CreateRealName) "
                 "VALUES (?, ?, ?, ?, ?, ?, ?, '', '', ?)");
    Stmt detail(h, "INSERT INTO tb_DeliveryDetail (\"index\", DeliveryNO, Product, ProUnit, Price, Num, SubTotal, "
                   "Remark, Money1, Money2, Money3, Money4, Money5, Money6, Money7, Money8, Money9) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, '', '', '', '', '', '', '', '', '', '')");
    // Most notes are short; a few fill the whole grid.
    std::geometric_distribution<int> lineDist(0.15);
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
    const qint64 span = start.secsTo(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    if (!run(h, "BEGIN", error))
        return false;
    // indexText[0] is unused, since lines count from 1. price, num and sub live outside the loop
    // because they are bound without copying.
    QByteArray indexText[51], price, num, sub;
    for (int l = 1; l <= 50; ++l)
        indexText[l] = QByteArray::number(l);
    // The note number is n + 1 padded to eight digits: n = 41 gives "A00000042".
    for (int n = 0; n < size.notes; ++n) {
        const QByteArray no = "A" + QByteArray::number(n + 1).rightJustified(8, '0');
        // A geometric count from 0 plus one, capped at 50; with p = 0.15 the uncapped mean is
        // about 6.7 lines.
        const int lines = qMin(50, 1 + lineDist(rng));
        qint64 totalCents = 0;
        for (int l = 1; l <= lines; ++l) {
            // The draw order is product, price, then count for each line, then the customer for
            // each note; reordering them changes every row that follows.
            const unsigned p = rng() % unsigned(qMax(1, size.products));
            // Prices run from 1.00 to 200.99 and counts from 1 to 50.
            const qint64 priceCents = 100 + rng() % 20000;
            const qint64 count = 1 + rng() % 50;
            totalCents += priceCents * count;
            price = money(priceCents);
            num = QByteArray::number(count);
            sub = money(priceCents * count);
            detail.text(1, indexText[l]);
            detail.text(2, no);
            detail.text(3, products[int(p)]);
            detail.text(4, units[int(p)]);
            detail.text(5, price);
            detail.text(6, num);
            detail.text(7, sub);
            if (!detail.step(h, error))
                return false;
        }
        // Notes come in date order, as a shop stores them.
        const QByteArray when =
            start.addSecs(span * n / qMax(1, size.notes)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toUtf8();
        // Dates are spread evenly over the span: with a million notes, n = 500,000 lands halfway
        // between the two dates.
        const unsigned c = rng() % unsigned(qMax(1, size.customers));
        const QByteArray total = money(totalCents);
        main.text(1, no);
        main.text(2, when);
        main.text(3, customers[int(c)]);
        main.text(4, manager);
        main.text(5, phones[int(c)]);
        main.text(6, addresses[int(c)]);
        main.text(7, total);
        // Two notes in three are created by admin.
        main.text(8, n % 3 ? admin : clerk);
        if (!main.step(h, error))
            return false;
        // Commits every 100,000 notes so that no single transaction grows with the whole history.
        if (n % 100000 == 99999 && (!run(h, "COMMIT", error) || !run(h, "BEGIN", error)))
            return false;
    }
    if (!run(h, "COMMIT", error))
        return false;
    // With the triggers dropped, each key column of the two tables is filled by one UPDATE through
    // NameKey::SqlFunction.
    for (const NameKey::Column &k : NameKey::columns())
        if (qstrcmp(k.table, "tb_DeliveryMain") == 0 || qstrcmp(k.table, "tb_DeliveryDetail") == 0)
            if (!run(h,
                     QByteArray("UPDATE ") + k.table + " SET " + k.key + " = " + NameKey::SqlFunction + "(" + k.column
                         + ")",
                     error))
                return false;
    // The indexes and triggers come back only after the key UPDATE, so the triggers do not fire on
    // it.
    for (const QByteArray &sql : ddl)
        if (!run(h, sql, error))
            return false;
    return run(h, "PRAGMA journal_mode=WAL", error);
}
} // namespace

// The index is read as mixed-radix digits: n % 10 material, n / 10 % 16 item, n / 160 % 14 spec,
// and n / 2240 the model. For example, 2245 gives material 5, item 0, spec 0, model 1, so every n
// below 2^32 has its own name.
QString productName(unsigned n)
{
    return pick(kMaterials, n) + pick(kItems, n / 10) + QLatin1Char(' ') + pick(kSpecs, n / 160)
           + QStringLiteral(" %1型").arg(n / 2240);
}

// The trailing number makes each name unique, even where city and trade repeat.
QString customerName(unsigned n)
{
    return pick(kCities, n) + QStringLiteral("市") + pick(kCities, n / 10) + pick(kTrades, n / 100)
           + QStringLiteral("商行%1").arg(n);
}

// Customers, products and units share one transaction, and the product prices already draw from
// rng before fillNotes does.
bool fill(const Size &size, QString *error)
{
    QSqlDatabase db = Database::connection();
    std::mt19937 rng(size.seed);
    QSqlQuery q(db);
    q.exec(QStringLiteral("PRAGMA synchronous=OFF"));

    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName, CustomerRealName, CustomerPhone, "
                             "CustomerAddress) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < size.customers; ++i) {
        q.addBindValue(QStringLiteral("KH%1").arg(i));
        q.addBindValue(customerName(unsigned(i)));
        q.addBindValue(QStringLiteral("王经理"));
        q.addBindValue(QStringLiteral("138%1").arg(10000000 + i));
        q.addBindValue(pick(kCities, unsigned(i)) + QStringLiteral("市工业园区%1号").arg(i % 500));
        if (!exec(q, error))
            return false;
    }
    q.prepare(QStringLiteral("INSERT INTO tb_Product (Code, Name, Unit, Price, Remark) VALUES (?, ?, ?, ?, ?)"));
    for (int i = 0; i < size.products; ++i) {
        q.addBindValue(QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(productName(unsigned(i)));
        q.addBindValue(pick(kUnits, unsigned(i)));
        // The price is 0.00 to 999.99, formatted with two decimals.
        q.addBindValue(QString::number(double(rng() % 100000) / 100.0, 'f', 2));
        q.addBindValue(QStringLiteral(""));
        if (!exec(q, error))
            return false;
    }
    // All ten units from kUnits are stored once.
    for (int i = 0; i < 10; ++i) {
        q.prepare(QStringLiteral("INSERT INTO tb_ProductUnit (Name) VALUES (?)"));
        q.addBindValue(pick(kUnits, unsigned(i)));
        q.exec();
    }
    db.commit();

    if (!fillNotes(db, size, rng, error))
        return false;
    // Each customer's last prices, as the store would have kept them.
    if (!CustomerPrices::rebuild(error))
        return false;
    // Restores the everyday cache and sync settings after the load.
    q.exec(QStringLiteral("ANALYZE"));
    q.exec(QStringLiteral("PRAGMA cache_size=-2000"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return true;
}

// The folder is KAIDAN_BENCH_DIR, or /tmp/kaidan-bench, followed by
// c<customers>-p<products>-n<notes>-s<seed>/Data. The data dir is set even when an existing folder
// is reused.
QString dataFolder(const Size &size)
{
    QString root = qEnvironmentVariable("KAIDAN_BENCH_DIR");
    if (root.isEmpty())
        root = QStringLiteral("/tmp/kaidan-bench");
    const QString dir = QStringLiteral("%1/c%2-p%3-n%4-s%5/Data")
                            .arg(root)
                            .arg(size.customers)
                            .arg(size.products)
                            .arg(size.notes)
                            .arg(size.seed);
    const QString done = dir + QStringLiteral("/.complete");
    AppPaths::setDataDir(dir);
    if (QFile::exists(done))
        return dir;
    // Clears anything left by a build that never wrote its marker.
    QDir(dir).removeRecursively();
    std::fprintf(stderr, "generating benchmark data in %s ...\n", qPrintable(dir));
    QString error;
    // Returns an empty string on failure; the database is closed on both paths, so callers open it
    // themselves.
    if (!openDataFolderAt(dir) || !fill(size, &error)) {
        std::fprintf(stderr, "benchmark data failed: %s\n", qPrintable(error));
        Database::close();
        return QString();
    }
    Database::close();
    // The marker is an empty file; only its existence is checked.
    QFile f(done);
    f.open(QIODevice::WriteOnly);
    return dir;
}

bool openDataFolderAt(const QString &dir)
{
    AppPaths::setDataDir(dir);
    // The folder is seeded before it is opened, so an empty directory gets a database file.
    return AppPaths::seedDataDir().ok && Database::open(AppPaths::databaseFile()).ok;
}

bool openDataFolder(const Size &size)
{
    // Grants administrator power only when the folder and its database are both ready.
    if (dataFolder(size).isEmpty() || !Database::open(AppPaths::databaseFile()).ok)
        return false;
    GlobalHelper::CurrentPower = GlobalHelper::PowerAdmin;
    return true;
}

// Reads the newest products first; limit ≤ 0 means no limit, and all = false keeps only rows whose
// code or name contains the search word.
int readProductsRaw(bool all, int limit)
{
    QSqlQuery q(Database::connection());
    // Forward-only, so rows are not kept after they are read.
    q.setForwardOnly(true);
    const QString tail = limit > 0 ? QStringLiteral(" ORDER BY ID DESC LIMIT %1").arg(limit) : QStringLiteral(" ORDER BY ID DESC");
    if (all) {
        q.exec(QStringLiteral("SELECT Code, Name, Unit, Price, Remark FROM tb_Product") + tail);
    } else {
        const QString like = SqlText::likeContains(QStringLiteral("螺母"));
        q.prepare(QStringLiteral("SELECT Code, Name, Unit, Price, Remark FROM tb_Product WHERE Code LIKE ? ESCAPE '\\' "
                                 "OR Name LIKE ? ESCAPE '\\'") + tail);
        q.addBindValue(like);
        q.addBindValue(like);
        q.exec();
    }
    // Summing the text lengths of all five columns makes every value actually be read, and gives a
    // result to check.
    int n = 0;
    while (q.next())
        for (int c = 0; c < 5; ++c)
            n += q.value(c).toString().size();
    return n;
}

} // namespace BenchData
