#include "BenchData.h"

#include "AppPaths.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "SqlText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <cstdio>
#include <random>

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

template <size_t N>
QString pick(const char *const (&arr)[N], unsigned n)
{
    return QString::fromUtf8(arr[n % N]);
}

bool exec(QSqlQuery &q, QString *error)
{
    if (q.exec())
        return true;
    *error = q.lastError().text();
    return false;
}

} // namespace

QString productName(unsigned n)
{
    return pick(kMaterials, n) + pick(kItems, n / 10) + QLatin1Char(' ') + pick(kSpecs, n / 160)
           + QStringLiteral(" %1型").arg(n / 2240);
}

QString customerName(unsigned n)
{
    return pick(kCities, n) + QStringLiteral("市") + pick(kCities, n / 10) + pick(kTrades, n / 100)
           + QStringLiteral("商行%1").arg(n);
}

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
        q.addBindValue(QString::number(double(rng() % 100000) / 100.0, 'f', 2));
        q.addBindValue(QStringLiteral(""));
        if (!exec(q, error))
            return false;
    }
    for (int i = 0; i < 10; ++i) {
        q.prepare(QStringLiteral("INSERT INTO tb_ProductUnit (Name) VALUES (?)"));
        q.addBindValue(pick(kUnits, unsigned(i)));
        q.exec();
    }
    db.commit();

    QSqlQuery main(db), detail(db);
    main.prepare(QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, "
                                "CustomerRealName, CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, Remark, "
                                "CreateRealName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    detail.prepare(QStringLiteral("INSERT INTO tb_DeliveryDetail (\"index\", DeliveryNO, Product, ProUnit, Price, Num, "
                                  "SubTotal, Remark, Money1, Money2, Money3, Money4, Money5, Money6, Money7, Money8, "
                                  "Money9) VALUES (?, ?, ?, ?, ?, ?, ?, '', '', '', '', '', '', '', '', '', '')"));
    // Most notes are short; a few fill the whole grid.
    std::geometric_distribution<int> lineDist(0.15);
    const QDateTime start(QDate(2020, 1, 1), QTime(8, 0));
    const qint64 span = start.secsTo(QDateTime(QDate(2026, 12, 1), QTime(8, 0)));
    db.transaction();
    for (int n = 0; n < size.notes; ++n) {
        const QString no = QStringLiteral("A%1").arg(n + 1, 8, 10, QLatin1Char('0'));
        const int lines = qMin(50, 1 + lineDist(rng));
        qint64 totalCents = 0;
        for (int l = 1; l <= lines; ++l) {
            const unsigned p = rng() % unsigned(qMax(1, size.products));
            const qint64 priceCents = 100 + rng() % 20000;
            const qint64 num = 1 + rng() % 50;
            totalCents += priceCents * num;
            detail.addBindValue(l);
            detail.addBindValue(no);
            detail.addBindValue(productName(p));
            detail.addBindValue(pick(kUnits, p));
            detail.addBindValue(QString::number(double(priceCents) / 100.0, 'f', 2));
            detail.addBindValue(QString::number(num));
            detail.addBindValue(QString::number(double(priceCents * num) / 100.0, 'f', 2));
            if (!exec(detail, error))
                return false;
        }
        // Notes come in date order, as a shop stores them.
        const QDateTime when = start.addSecs(span * n / qMax(1, size.notes));
        const unsigned c = rng() % unsigned(qMax(1, size.customers));
        main.addBindValue(no);
        main.addBindValue(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        main.addBindValue(customerName(c));
        main.addBindValue(QStringLiteral("王经理"));
        main.addBindValue(QStringLiteral("138%1").arg(10000000 + c));
        main.addBindValue(pick(kCities, c) + QStringLiteral("市工业园区"));
        main.addBindValue(QString::number(double(totalCents) / 100.0, 'f', 2));
        main.addBindValue(QStringLiteral(""));
        main.addBindValue(QStringLiteral(""));
        main.addBindValue(n % 3 ? QStringLiteral("admin") : QStringLiteral("李会计"));
        if (!exec(main, error))
            return false;
        if (n % 20000 == 19999) {
            db.commit();
            db.transaction();
        }
    }
    db.commit();
    q.exec(QStringLiteral("ANALYZE"));
    q.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return true;
}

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
    QDir(dir).removeRecursively();
    std::fprintf(stderr, "generating benchmark data in %s ...\n", qPrintable(dir));
    QString error;
    if (!AppPaths::seedDataDir().ok || !Database::open(AppPaths::databaseFile()).ok || !fill(size, &error)) {
        std::fprintf(stderr, "benchmark data failed: %s\n", qPrintable(error));
        Database::close();
        return QString();
    }
    Database::close();
    QFile f(done);
    f.open(QIODevice::WriteOnly);
    return dir;
}

bool openDataFolder(const Size &size)
{
    if (dataFolder(size).isEmpty() || !Database::open(AppPaths::databaseFile()).ok)
        return false;
    GlobalHelper::CurrentPower = GlobalHelper::PowerAdmin;
    return true;
}

int readProductsRaw(bool all)
{
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    if (all) {
        q.exec(QStringLiteral("SELECT Code, Name, Unit, Price, Remark FROM tb_Product ORDER BY ID DESC"));
    } else {
        const QString like = SqlText::likeContains(QStringLiteral("螺母"));
        q.prepare(QStringLiteral("SELECT Code, Name, Unit, Price, Remark FROM tb_Product WHERE Code LIKE ? ESCAPE '\\' "
                                 "OR Name LIKE ? ESCAPE '\\' ORDER BY ID DESC"));
        q.addBindValue(like);
        q.addBindValue(like);
        q.exec();
    }
    int n = 0;
    while (q.next())
        for (int c = 0; c < 5; ++c)
            n += q.value(c).toString().size();
    return n;
}

} // namespace BenchData
