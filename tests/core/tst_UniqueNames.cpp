#include "AppPaths.h"
#include "Database.h"
#include "Schema.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace
{

QStringList names(const QString &sql)
{
    QStringList out;
    QSqlQuery q(Database::connection());
    if (q.exec(sql))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

bool run(const QString &sql)
{
    QSqlQuery q(Database::connection());
    if (q.exec(sql))
        return true;
    qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return false;
}

} // namespace

// Names that must stay unique, letter case ignored: the database refuses a
// second one, and an older database holding duplicates is upgraded without
// losing a row.
class TestUniqueNames : public QObject
{
    Q_OBJECT
private slots:
    void databaseRefusesDuplicates_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("unit") << "INSERT INTO tb_ProductUnit(Name) VALUES('kg')"
                              << "INSERT INTO tb_ProductUnit(Name) VALUES('KG')";
        QTest::newRow("remark") << "INSERT INTO tb_Remark(Name) VALUES('易碎')"
                                << "INSERT INTO tb_Remark(Name) VALUES('易碎')";
        QTest::newRow("customer") << "INSERT INTO tb_Customer(CustomerName) VALUES('acme')"
                                  << "INSERT INTO tb_Customer(CustomerName) VALUES('ACME')";
        QTest::newRow("product") << "INSERT INTO tb_Product(Name) VALUES('bolt')"
                                 << "INSERT INTO tb_Product(Name) VALUES('Bolt')";
        QTest::newRow("user name") << "SELECT 1"
                                   << "INSERT INTO tb_User(UserName, RealName) VALUES('ADMIN', 'x')";
        QTest::newRow("full name") << "INSERT INTO tb_User(UserName, RealName) VALUES('a1', 'Li')"
                                   << "INSERT INTO tb_User(UserName, RealName) VALUES('a2', 'LI')";
    }
    void databaseRefusesDuplicates()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QSqlQuery q(Database::connection());
        QVERIFY2(q.exec(first), qPrintable(q.lastError().text()));
        QVERIFY(!q.exec(second));
        QVERIFY(q.lastError().text().contains(QStringLiteral("UNIQUE")));
    }

    // A database made before the indexes, with names twice in other case and
    // blanks around: the oldest row keeps the name, later ones get a number.
    void upgradeKeepsEveryRow()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        for (const char *index : {"ux_ProductUnit_Name", "ux_Remark_Name", "ux_Customer_Name", "ux_Product_Name",
                                  "ux_User_UserName", "ux_User_RealName"})
            QVERIFY(run(QStringLiteral("DROP INDEX %1").arg(QString::fromLatin1(index))));
        QVERIFY(run(QStringLiteral("PRAGMA user_version = 1")));
        QVERIFY(run(QStringLiteral("DELETE FROM tb_ProductUnit")));
        QVERIFY(run(QStringLiteral("INSERT INTO tb_ProductUnit(Name) VALUES('kg'), ('KG '), ('箱'), ('kg (2)'), "
                                   "(' Kg')")));
        QVERIFY(run(QStringLiteral("INSERT INTO tb_User(UserName, RealName, Power, Status) VALUES"
                                   "('Admin', 'admin', '普通用户', '有效')")));
        Database::close();
        const Database::OpenResult r = Database::open(AppPaths::databaseFile());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(Schema::currentVersion(Database::connection()), Schema::latestVersion());
        QCOMPARE(names(QStringLiteral("SELECT Name FROM tb_ProductUnit ORDER BY ID")),
                 QStringList({"kg", "KG (3)", "箱", "kg (2)", "Kg (4)"}));
        QCOMPARE(names(QStringLiteral("SELECT UserName || '/' || RealName FROM tb_User ORDER BY ID")),
                 QStringList({"admin/admin", "Admin (2)/admin (2)"}));
        QSqlQuery q(Database::connection());
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO tb_ProductUnit(Name) VALUES('KG (3)')")));
    }
};

KAIDAN_TEST(TestUniqueNames)
#include "tst_UniqueNames.moc"
