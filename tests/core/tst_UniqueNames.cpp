#include "AppPaths.h"
#include "Database.h"
#include "NameKey.h"
#include "Schema.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace
{

// Returns the first column of every result row as text; a failing query yields an empty list
// without a warning, so the comparison that follows fails instead.
QStringList names(const QString &sql)
{
    QStringList out;
    QSqlQuery q(Database::connection());
    if (q.exec(sql))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// On failure the SQL and the driver's error text go to qWarning, so a failed QVERIFY(run(...))
// shows which statement broke.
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
        // SELECT 1 does nothing: the second insert clashes with the admin user a fresh database
        // already holds, which upgradeKeepsEveryRow's expected list also shows.
        QTest::newRow("user name") << "SELECT 1"
                                   << "INSERT INTO tb_User(UserName, RealName) VALUES('ADMIN', 'x')";
        QTest::newRow("full name") << "INSERT INTO tb_User(UserName, RealName) VALUES('a1', 'Li')"
                                   << "INSERT INTO tb_User(UserName, RealName) VALUES('a2', 'LI')";
        // Read alike, though ASCII-only case rules tell them apart.
        QTest::newRow("full-width customer") << "INSERT INTO tb_Customer(CustomerName) VALUES('ＡＢ公司')"
                                             << "INSERT INTO tb_Customer(CustomerName) VALUES('ab公司')";
        QTest::newRow("full-width both") << "INSERT INTO tb_Customer(CustomerName) VALUES('ＡＢ公司')"
                                         << "INSERT INTO tb_Customer(CustomerName) VALUES('ａｂ公司')";
        QTest::newRow("full-width unit") << "INSERT INTO tb_ProductUnit(Name) VALUES('ｋｇ')"
                                         << "INSERT INTO tb_ProductUnit(Name) VALUES('KG')";
        QTest::newRow("greek product") << "INSERT INTO tb_Product(Name) VALUES('ΣΟΦΙΑ 胶')"
                                       << "INSERT INTO tb_Product(Name) VALUES('σοφια 胶')";
        QTest::newRow("remark, full-width digit") << "INSERT INTO tb_Remark(Name) VALUES('放置３天')"
                                                  << "INSERT INTO tb_Remark(Name) VALUES('放置3天')";
        QTest::newRow("user name, full-width") << "SELECT 1"
                                               << "INSERT INTO tb_User(UserName, RealName) VALUES('ａｄｍｉｎ', 'y')";
        QTest::newRow("note number") << "INSERT INTO tb_DeliveryMain(DeliveryNO) VALUES('a0000001')"
                                     << "INSERT INTO tb_DeliveryMain(DeliveryNO) VALUES('A0000001')";
        // Renames are checked as well as inserts: 'y' renamed to 'x' clashes with the full-width
        // 'Ｘ'.
        QTest::newRow("renamed into a taken name") << "INSERT INTO tb_Customer(CustomerName) VALUES('Ｘ'), ('y')"
                                                   << "UPDATE tb_Customer SET CustomerName = 'x' WHERE CustomerName = 'y'";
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
        // Looking for UNIQUE in the error makes sure the refusal comes from a uniqueness rule, not
        // from some other failure of the statement.
        QVERIFY(q.lastError().text().contains(QStringLiteral("UNIQUE")));
    }

    void differentNamesStayApart()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // 'AB 公司' keeps its inner blank and 'ＡＢＣ公司' has one more letter, so all three keys differ.
        QVERIFY(run(QStringLiteral("INSERT INTO tb_Customer(CustomerName) VALUES('ＡＢ公司'), ('ＡＢＣ公司'), ('AB 公司')")));
        // The rename must recompute the key: it becomes 'ab公司 新', with full-width letters folded
        // to lower-case ASCII.
        QVERIFY(run(QStringLiteral("UPDATE tb_Customer SET CustomerName = 'ＡＢ公司 新' WHERE CustomerName = 'ＡＢ公司'")));
        QCOMPARE(names(QStringLiteral("SELECT CustomerNameKey FROM tb_Customer ORDER BY ID")),
                 QStringList({"ab公司 新", "abc公司", "ab 公司"}));
    }

    // A database made before the indexes, with names twice in other case and
    // blanks around: the oldest row keeps the name, later ones get a number.
    void upgradeKeepsEveryRow()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Key columns go first, then the older unique indexes on the plain names, so the rows
        // below can be stored twice.
        QVERIFY(undoNameKeys());
        for (const char *index : {"ux_ProductUnit_Name", "ux_Remark_Name", "ux_Customer_Name", "ux_Product_Name",
                                  "ux_User_UserName", "ux_User_RealName"})
            QVERIFY(run(QStringLiteral("DROP INDEX %1").arg(QString::fromLatin1(index))));
        // Version 1 makes the reopen below run the upgrade steps from there.
        QVERIFY(run(QStringLiteral("PRAGMA user_version = 1")));
        QVERIFY(run(QStringLiteral("DELETE FROM tb_ProductUnit")));
        // Traced: 'KG ' trims to a second 'kg' and would take ' (2)', but a row already holds 'kg
        // (2)', so it becomes 'KG (3)'; ' Kg' then becomes 'Kg (4)'. The lowest ID keeps its name.
        QVERIFY(run(QStringLiteral("INSERT INTO tb_ProductUnit(Name) VALUES('kg'), ('KG '), ('箱'), ('kg (2)'), "
                                   "(' Kg')")));
        // The fresh database already holds admin/admin, so both this row's user name and full name
        // clash and both get ' (2)'.
        QVERIFY(run(QStringLiteral("INSERT INTO tb_User(UserName, RealName, Power, Status) VALUES"
                                   "('Admin', 'admin', '普通用户', '有效')")));
        // Closing and opening again runs the schema upgrade; the version check confirms it reached
        // the latest step.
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

    // The step after: names that read alike only beyond ASCII, and note
    // numbers in other letter case. Every row and every note line is kept.
    void upgradeFoldsWiderThanAscii()
    {
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QVERIFY(undoNameKeys());
        // Starting from version 2 runs the steps after it, which fold case beyond ASCII and cover
        // note numbers.
        QVERIFY(run(QStringLiteral("PRAGMA user_version = 2")));
        // 'ab公司' reads like 'ＡＢ公司', and ' (2)' is taken by 'ａｂ公司 (2)', which folds the same way,
        // so the expected rename is 'ab公司 (3)'.
        QVERIFY(run(QStringLiteral("INSERT INTO tb_Customer(CustomerName) VALUES('ＡＢ公司'), ('ab公司'), ('ａｂ公司 (2)')")));
        QVERIFY(run(QStringLiteral("INSERT INTO tb_DeliveryMain(DeliveryNO, CustomerName) VALUES('a0000001', 'x'), "
                                   "('A0000001', 'y')")));
        // The join below finds 'p2' under the renamed 'A0000001 (2)', so detail lines are renamed
        // together with their note.
        QVERIFY(run(QStringLiteral("INSERT INTO tb_DeliveryDetail(DeliveryNO, Product) VALUES('a0000001', 'p1'), "
                                   "('A0000001', 'p2')")));
        Database::close();
        const Database::OpenResult r = Database::open(AppPaths::databaseFile());
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(Schema::currentVersion(Database::connection()), Schema::latestVersion());
        QCOMPARE(names(QStringLiteral("SELECT CustomerName FROM tb_Customer ORDER BY ID")),
                 QStringList({"ＡＢ公司", "ab公司 (3)", "ａｂ公司 (2)"}));
        QCOMPARE(names(QStringLiteral("SELECT m.DeliveryNO || '/' || m.CustomerName || '/' || d.Product FROM "
                                      "tb_DeliveryMain m JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO "
                                      "ORDER BY m.ID")),
                 QStringList({"a0000001/x/p1", "A0000001 (2)/y/p2"}));
        // The keys are kept from now on.
        QSqlQuery q(Database::connection());
        // 'AB公司' folds to the same key as the kept 'ＡＢ公司', so the restored keys refuse it.
        QVERIFY(!q.exec(QStringLiteral("INSERT INTO tb_Customer(CustomerName) VALUES('AB公司')")));
    }

private:
    // Takes the database back to before name keys, as an older program left it.
    static bool undoNameKeys()
    {
        // Each listed column has two triggers and one unique index named from the table name
        // without its first three characters, an underscore and the key column.
        for (const NameKey::Column &c : NameKey::columns()) {
            const QString base = QString::fromLatin1(c.table).mid(3) + QLatin1Char('_') + QString::fromLatin1(c.key);
            // Triggers and the index are dropped before the column, since SQLite will not drop a
            // column an index still uses; the first failure ends the loop, already reported by
            // run.
            if (!run(QStringLiteral("DROP TRIGGER tr_%1_ins").arg(base)) || !run(QStringLiteral("DROP TRIGGER tr_%1_upd").arg(base))
                || !run(QStringLiteral("DROP INDEX ux_%1").arg(base))
                || !run(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QString::fromLatin1(c.table), QString::fromLatin1(c.key))))
                return false;
        }
        return true;
    }
};

KAIDAN_TEST(TestUniqueNames)
#include "tst_UniqueNames.moc"
