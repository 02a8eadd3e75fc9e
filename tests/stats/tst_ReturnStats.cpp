/*
 * Checks that a return note subtracts in each statistic StatQuery offers here: the note totals,
 * the note pager, sales per product with cost and profit, and the monthly chart. Three March notes
 * of one product at 2.00 — deliveries of 10 and 1.5 and a return of 3 — net to 8.5 units worth
 * 17.00.
 */
#include "ADOHelper.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "StatQuery.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QTest>

// Returns in the statistics: a return's row and quantities count below
// zero, so every total is what was sold net of what came back.
class TestReturnStats : public QObject
{
    Q_OBJECT
private slots:
    // Each slot runs as administrator; its TestEnv is built inside the slot.
    void init() { loginAs(GlobalHelper::PowerAdmin); }

    void returnsNetOut()
    {
        TestEnv env;
        QVERIFY(env.ok());
        // CostPrice 120 works out as 1.20 per unit in the cost figures below.
        QVERIFY(ADOHelper::InsertData(
            QStringLiteral("INSERT INTO tb_Product(Code, Name, Unit, Price, CostPrice) VALUES('', '螺丝', '个', 2, 120)"), {}));
        const struct {
            NoteKind kind;
            int day;
            const char *quantity;
        } stored[] = {{NoteKind::Delivery, 1, "10"}, {NoteKind::Return, 2, "3"}, {NoteKind::Delivery, 3, "1.5"}};
        for (const auto &s : stored) {
            DeliveryNote n;
            n.kind = s.kind;
            n.deliveryDate = QDateTime(QDate(2026, 3, s.day), QTime(9, 0));
            n.customerName = QStringLiteral("甲五金");
            n.lines << DeliveryLine{QStringLiteral("螺丝"), QStringLiteral("个"), QString::fromLatin1(s.quantity),
                                    QStringLiteral("2.00"), QString()};
            const auto r = DeliveryStore::AddNote(n);
            QVERIFY2(r.ok, qPrintable(r.message));
        }
        const StatConditions all;
        const StatQuery::DeliveryTotals t = StatQuery::deliveryTotals(all);
        QVERIFY(t.ok);
        // The return counts as a note, so three notes; 1700 cents is (10 + 1.5 − 3) × 2.00.
        QCOMPARE(t.count, 3);
        QCOMPARE(t.cents, 1700);

        StatQuery::DeliveryPager pager(all);
        const std::vector<QString> cells = pager.next(10);
        // Cells come flat, NoteColumns per note in date order, so index NoteColumns + 3 is the
        // return's amount: 3 × 2.00, shown below zero.
        QCOMPARE(cells.size(), size_t(3 * StatQuery::NoteColumns));
        QCOMPARE(cells[StatQuery::NoteColumns + 3], QStringLiteral("-6.00"));
        QCOMPARE(cells[3], QStringLiteral("20.00"));

        const StatQuery::SalesResult sales = StatQuery::sales(all);
        QVERIFY(sales.ok);
        QCOMPARE(sales.rows.size(), size_t(1));
        QCOMPARE(StatQuery::quantityText(sales.rows[0].quantity), QStringLiteral("8.5"));
        QCOMPARE(sales.rows[0].cents, 1700);
        QCOMPARE(sales.totalCents, 1700);

        // The cost copied onto each line nets out like the amount:
        // (10 + 1.5 − 3) × 1.20.
        QCOMPARE(sales.rows[0].costCents, 1020);
        const StatQuery::ProfitTexts profit = StatQuery::profitTexts(
            sales.rows[0].lines, sales.rows[0].costedLines, sales.rows[0].costedCents, sales.rows[0].costCents);
        // Profit 17.00 − 10.20 = 6.80, margin 6.80 / 17.00 = 40.00%.
        QCOMPARE((QStringList{profit.cost, profit.profit, profit.margin}), (QStringList{"10.20", "6.80", "40.00%"}));

        bool ok = false;
        // All three notes fall in March 2026, so monthly buckets give one point holding the net
        // 17.00.
        const QVector<ChartPoint> points = StatQuery::deliveryChart(all, StatQuery::Bucket::Month, &ok);
        QVERIFY(ok);
        QCOMPARE(points.size(), 1);
        QCOMPARE(points[0].cents, 1700);
    }
};

KAIDAN_TEST(TestReturnStats)

#include "tst_ReturnStats.moc"
