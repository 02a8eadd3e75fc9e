/*
 * Checks DeliveryListModel against plain SQL on the same table. makeNotes fills the table and cuts
 * gaps into the IDs, and expected reads the note numbers newest first under the same month filter.
 * The tests compare model rows with that list in several reading orders and after page eviction,
 * and check the shown and edit forms of the total.
 */
#include "Database.h"
#include "DeliveryListModel.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

// The history list reads its pages by key from wherever it last was; in any
// order of reading, every row must be the note a plain query puts there.
class TestDeliveryListModel : public QObject
{
    Q_OBJECT
private:
    // Notes with gaps in their IDs (deleted notes, edits that store anew),
    // half of them in the fixed clock's month.
    static void makeNotes(int n)
    {
        // A single transaction holds every insert and the deletion, so thousands of rows are
        // written in one commit.
        QSqlDatabase db = Database::connection();
        QVERIFY(db.transaction());
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO tb_DeliveryMain(DeliveryNO, DeliveryDate, CustomerName, TotalMoney) "
                                 "VALUES(?, ?, ?, ?)"));
        for (int i = 0; i < n; ++i) {
            // Numbers run N000000, N000001 and so on; odd i falls in March 2026 and even i in
            // February, so filter 2 keeps half before the deletion.
            q.addBindValue(QStringLiteral("N%1").arg(i, 6, 10, QLatin1Char('0')));
            q.addBindValue(i % 2 ? QStringLiteral("2026-03-05 08:00:00") : QStringLiteral("2026-02-05 08:00:00"));
            q.addBindValue(QStringLiteral("客户%1").arg(i % 17));
            q.addBindValue(i);
            QVERIFY(q.exec());
        }
        // IDs with remainder 3 by 7 and the whole block 700 to 1100 go, leaving both scattered and
        // long gaps, so paging cannot rely on dense IDs.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM tb_DeliveryMain WHERE ID % 7 = 3 OR ID BETWEEN 700 AND 1100")));
        QVERIFY(db.commit());
    }

    static QStringList expected(int filter)
    {
        QSqlQuery q(Database::connection());
        // Filter 2 is checked as 1 to 31 March 2026; any other filter value reads every note.
        const QString where = filter == 2 ? QStringLiteral(" WHERE DeliveryDate >= '2026-03-01 00:00:00' AND "
                                                           "DeliveryDate < '2026-04-01 00:00:00'")
                                          : QString();
        QStringList out;
        // Newest first by ID, the order the model's rows are compared against.
        if (q.exec(QStringLiteral("SELECT DeliveryNO FROM tb_DeliveryMain") + where + QStringLiteral(" ORDER BY ID DESC")))
            while (q.next())
                out << q.value(0).toString();
        return out;
    }

private slots:
    // Totals on screen as in print, grouped with two decimals; an editor or
    // a copy gets the plain number.
    void totalsShowGrouped_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("plain");
        QTest::newRow("thousands") << "11140" << "11,140.00" << "11140.00";
        QTest::newRow("small") << "44" << "44.00" << "44.00";
        // '1234567.5' is shown grouped and padded to two decimals, while the edit role gives
        // '1234567.50' without separators.
        QTest::newRow("millions") << "1234567.5" << "1,234,567.50" << "1234567.50";
        QTest::newRow("negative") << "-2500.25" << "-2,500.25" << "-2500.25";
    }
    void totalsShowGrouped()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, plain);
        TestEnv env;
        QSqlQuery q(Database::connection());
        q.prepare(QStringLiteral("INSERT INTO tb_DeliveryMain(DeliveryNO, DeliveryDate, CustomerName, TotalMoney) "
                                 "VALUES('G1', '2026-03-05 08:00:00', '客户', ?)"));
        q.addBindValue(stored);
        QVERIFY(q.exec());
        DeliveryListModel model;
        QVERIFY(model.reload(0));
        const QModelIndex i = model.index(0, DeliveryListModel::TotalMoney);
        QCOMPARE(model.data(i).toString(), shown);
        QCOMPARE(model.data(i, Qt::EditRole).toString(), plain);
    }

    void rowsInAnyReadingOrder_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("order");
        QTest::newRow("all, end first then upwards") << 0 << "end-up";
        QTest::newRow("all, top down") << 0 << "down";
        QTest::newRow("all, random jumps") << 0 << "random";
        QTest::newRow("month, end first then upwards") << 2 << "end-up";
        QTest::newRow("month, random jumps") << 2 << "random";
    }
    void rowsInAnyReadingOrder()
    {
        QFETCH(int, filter);
        QFETCH(QString, order);
        TestEnv env;
        QVERIFY(env.ok());
        makeNotes(3000);
        const QStringList want = expected(filter);
        DeliveryListModel model;
        QVERIFY(model.reload(filter));
        QCOMPARE(model.rowCount(), want.size());
        const int n = want.size();

        QList<int> rows;
        if (order == QLatin1String("end-up")) {
            for (int r = n - 1; r >= 0; --r)
                rows << r;
        } else if (order == QLatin1String("down")) {
            for (int r = 0; r < n; ++r)
                rows << r;
        } else {
            // A fixed seed keeps the jumps the same on every run.
            QRandomGenerator rng(42);
            for (int i = 0; i < 400; ++i)
                rows << int(rng.bounded(n));
            // Last, first and middle rows and one page above and below the middle cross page edges
            // from both sides.
            rows << n - 1 << 0 << n / 2 << n / 2 + DeliveryListModel::PageSize << n / 2 - DeliveryListModel::PageSize;
        }
        for (int r : std::as_const(rows))
            QCOMPARE(model.deliveryNo(r), want.at(r));
    }

    // Evicted pages are read again by key and come back the same.
    void pagesReadAgainAfterEviction()
    {
        TestEnv env;
        QVERIFY(env.ok());
        // Ten pages more than the cache keeps, counted before the gaps are cut, so walking the
        // list evicts pages.
        makeNotes(DeliveryListModel::PageSize * (DeliveryListModel::MaxCachedPages + 10) / 1);
        const QStringList want = expected(0);
        DeliveryListModel model;
        QVERIFY(model.reload(0));
        // Stepping 97 rows back from the end touches page after page; the second pass meets pages
        // evicted in the first and must read them again.
        for (int pass = 0; pass < 2; ++pass)
            for (int r = want.size() - 1; r >= 0; r -= 97)
                QCOMPARE(model.deliveryNo(r), want.at(r));
    }
};

KAIDAN_TEST(TestDeliveryListModel)
#include "tst_DeliveryListModel.moc"
