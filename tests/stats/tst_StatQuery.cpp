/*
 * Checks the statistics queries and their text and chart helpers against the notes StatFixture
 * stores, each database test starting from a fresh TestEnv. The conditions test is the core: for
 * one set of conditions it reads the same notes four ways (the paged list, the totals query, the
 * per-product sales and the chart buckets) and requires all four to agree on the notes and on the
 * cent total. Further tests pin how sales are grouped and ordered, how amounts, quantities,
 * prices, cost and margin are written, and when cost is read at all. The remaining tests need no
 * database: bucket choice, grouping of small chart points, axis labels and the proposed export
 * file name.
 */
#include <QScopeGuard>
#include "GlobalHelper.h"
#include "ADOHelper.h"
#include "Database.h"
#include "Money.h"
#include "StatChart.h"
#include "StatExport.h"
#include "StatFixture.h"
#include "StatQuery.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace
{

// Fixes the year, so the data rows below name only a month and a day.
QDate d(int m, int day)
{
    return QDate(2026, m, day);
}

// Reads a listed amount text back into whole cents, so listed amounts can be added up exactly and
// compared with the totals the queries return.
qint64 centsOf(const QString &t)
{
    return Money::parse(t).value().cents();
}

} // namespace

// Query-level tests; each one that touches the database builds its own TestEnv, so no test sees
// another's rows.
class TestStatQuery : public QObject
{
    Q_OBJECT
private slots:
    // Every combination the windows can send, against the fixed notes: which
    // notes are listed, in date order, and that every total adds up.
    void conditions_data()
    {
        // c is the condition set the windows would send; numbers are the note numbers expected, in
        // the order they are listed.
        QTest::addColumn<StatConditions>("c");
        QTest::addColumn<QStringList>("numbers");
        // A default StatConditions has every use flag off, so nothing is filtered.
        auto cond = [] { return StatConditions{}; };
        // Ticks the date condition and sets both ends; the rows below show that both end days
        // count whole, from midnight to their last second.
        auto period = [](QDate a, QDate b) {
            StatConditions c;
            c.useDate = true;
            c.begin = a;
            c.end = b;
            return c;
        };
        // Listed by date, not by number: sorted as text, "A%02" would come first because '%' sorts
        // before '0'.
        const QStringList all{"A001", "A%02", "AX05", "A003", "A004"};
        QTest::newRow("nothing ticked") << cond() << all;
        QTest::newRow("month: first midnight in, last second in")
            << period(d(3, 1), d(3, 31)) << QStringList{"A%02", "AX05", "A003"};
        QTest::newRow("one day starting at midnight") << period(d(3, 1), d(3, 1)) << QStringList{"A%02"};
        QTest::newRow("last second of February") << period(d(2, 28), d(2, 28)) << QStringList{"A001"};
        QTest::newRow("across a month end") << period(d(3, 31), d(4, 1)) << QStringList{"A003", "A004"};
        // No notes at all: the pager must return no batch, and the totals must report a count of
        // zero and zero cents.
        QTest::newRow("a day without notes") << period(d(3, 2), d(3, 2)) << QStringList{};

        StatConditions c = cond();
        c.useCustomer = true;
        // The quote, % and _ must be taken literally, so only the note with exactly this customer
        // matches and the quote does not break the query.
        c.customerName = QStringLiteral("O'Brien 100%_商行");
        QTest::newRow("customer with quote, % and _") << c << QStringList{"A%02"};
        c.customerName = QStringLiteral("甲五金");
        QTest::newRow("customer") << c << QStringList{"A001", "A003"};
        // Ticked but left empty, the customer condition filters nothing.
        c.customerName.clear();
        QTest::newRow("customer ticked, none chosen") << c << all;
        // The tick decides, not the text: a chosen customer with its box cleared is ignored.
        c.useCustomer = false;
        c.customerName = QStringLiteral("甲五金");
        QTest::newRow("customer chosen, box cleared") << c << all;

        c = cond();
        c.useCreator = true;
        c.createRealName = QStringLiteral("李会计");
        QTest::newRow("creator") << c << QStringList{"A%02", "A003"};
        // Upper case finds the notes whose creator is stored in lower case.
        c.createRealName = QStringLiteral("ADMIN");
        QTest::newRow("creator, letter case ignored") << c << QStringList{"A001", "AX05", "A004"};

        c = cond();
        c.useNo = true;
        // If % acted as a wildcard, "%0" would also match A001, A003 and A004.
        c.deliveryNo = QStringLiteral("%0");
        QTest::newRow("number with % matches literally") << c << QStringList{"A%02"};
        // If _ acted as a one-character wildcard, "_0" would match every "A0…" number; taken
        // literally, it matches none.
        c.deliveryNo = QStringLiteral("_0");
        QTest::newRow("number with _ matches literally") << c << QStringList{};
        // Trimmed to "a00" and compared without regard to case, it is found inside A001, A003 and
        // A004, but not in A%02 or AX05.
        c.deliveryNo = QStringLiteral(" a00 ");
        QTest::newRow("number part, trimmed, any case") << c << QStringList{"A001", "A003", "A004"};
        c.deliveryNo = QStringLiteral("'");
        QTest::newRow("number with a quote") << c << QStringList{};
        c.deliveryNo.clear();
        QTest::newRow("number ticked, empty") << c << all;

        // Ticked conditions all have to hold together: the month and creator "admin" already leave
        // only AX05.
        c = period(d(3, 1), d(3, 31));
        c.useCreator = true;
        c.createRealName = QStringLiteral("admin");
        QTest::newRow("month and creator") << c << QStringList{"AX05"};
        c.useNo = true;
        c.deliveryNo = QStringLiteral("X");
        c.useCustomer = true;
        c.customerName = QStringLiteral("o'brien 100x商行");
        QTest::newRow("all four") << c << QStringList{"AX05"};
    }
    // Runs one row of conditions_data against freshly stored fixture notes.
    void conditions()
    {
        QFETCH(StatConditions, c);
        QFETCH(QStringList, numbers);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QString error;
        QVERIFY2(StatFixture::store(&error), qPrintable(error));

        // Batches of two, so continuing after a batch is exercised.
        StatQuery::DeliveryPager pager(c);
        QStringList listed;
        qint64 listedCents = 0;
        std::vector<QString> batch;
        int batches = 0;
        while (!(batch = pager.next(2)).empty()) {
            ++batches;
            // Within each note, cell 0 is the running number, cell 1 the note number and cell 3
            // the amount text.
            for (size_t i = 0; i < batch.size(); i += StatQuery::NoteColumns) {
                // The running number carries on across batches: the first note of the second batch
                // must be 3, not 1 again.
                QCOMPARE(batch[i], QString::number(listed.size() + 1));
                listed << batch[i + 1];
                listedCents += centsOf(batch[i + 3]);
            }
        }
        QVERIFY(!pager.failed());
        QCOMPARE(listed, numbers);
        // Every batch but the last must be full: five notes in batches of two give 2+2+1, three
        // batches, which is 5/2+1; shorter batches would need more calls.
        QVERIFY(batches <= numbers.size() / 2 + 1);

        // Count and sum come from a query of their own and must match what the pager listed.
        const StatQuery::DeliveryTotals t = StatQuery::deliveryTotals(c);
        QVERIFY(t.ok);
        QCOMPARE(t.count, numbers.size());
        QCOMPARE(t.cents, listedCents);

        // The products sold on those notes add up to the same amount.
        const StatQuery::SalesResult s = StatQuery::sales(c);
        QVERIFY(s.ok);
        qint64 rows = 0;
        for (const StatQuery::SaleRow &r : s.rows)
            rows += r.cents;
        QCOMPARE(s.totalCents, rows);
        QCOMPARE(s.totalCents, listedCents);

        bool ok = false;
        // The bucket size is chosen from the first and last note dates of the totals; whatever it
        // is, adding up the buckets must give the listed amount.
        const QVector<ChartPoint> chart = StatQuery::deliveryChart(c, StatQuery::bucketFor(t.first, t.last), &ok);
        QVERIFY(ok);
        qint64 charted = 0;
        for (const ChartPoint &p : chart)
            charted += p.cents;
        QCOMPARE(charted, listedCents);
        // The sink collects the messages the code would show to the user; none may have been
        // raised.
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // One row per product and unit: boxes, pieces and kilograms of the same
    // screw are never added together.
    void salesGroupByProductAndUnit()
    {
        TestEnv env;
        QVERIFY(env.ok());
        QString error;
        QVERIFY2(StatFixture::store(&error), qPrintable(error));
        const StatQuery::SalesResult s = StatQuery::sales(StatConditions{});
        QVERIFY(s.ok);
        QStringList rows;
        for (const StatQuery::SaleRow &r : s.rows)
            rows << QStringList{r.product, r.unit, StatQuery::quantityText(r.quantity), StatQuery::priceText(r),
                                StatQuery::moneyText(r.cents)}
                        .join(QLatin1Char('|'));
        QCOMPARE(rows, (QStringList{"螺丝|箱|2|100.00|200.00", "水管|米|4|12.35|49.40", "螺丝|个|15|1.50|22.50",
                                    "螺丝|公斤|2.5|8.00|20.00", "阀门|个|1|3.00|3.00"}));
        // 200.00 + 49.40 + 22.50 + 20.00 + 3.00 = 294.90.
        QCOMPARE(StatQuery::moneyText(s.totalCents), QStringLiteral("294.90"));
    }

    // Amounts always with two decimals, quantities without trailing zeros,
    // both as the money type writes them everywhere else.
    void amountAndQuantityTexts_data()
    {
        // The same integer is read as cents by moneyText and as hundredths of a unit by
        // quantityText.
        QTest::addColumn<qint64>("hundredths");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("zero") << qint64(0) << "0.00" << "0";
        QTest::newRow("a cent") << qint64(1) << "0.01" << "0.01";
        QTest::newRow("ten cents") << qint64(10) << "0.10" << "0.1";
        QTest::newRow("whole") << qint64(1200) << "12.00" << "12";
        QTest::newRow("tenths") << qint64(250) << "2.50" << "2.5";
        QTest::newRow("below zero") << qint64(-5) << "-0.05" << "-0.05";
        QTest::newRow("whole below zero") << qint64(-100) << "-1.00" << "-1";
        QTest::newRow("round hundreds") << qint64(100000) << "1000.00" << "1000";
        // moneyText puts no grouping separators into large amounts.
        QTest::newRow("large") << qint64(12345678901234) << "123456789012.34" << "123456789012.34";
        // Here the expected texts come from Money itself, so the row checks only that the helpers
        // and Money agree at the largest value.
        QTest::newRow("largest money") << Money::LimitCents - 1 << Money::fromCents(Money::LimitCents - 1).toText()
                                       << Money::fromCents(Money::LimitCents - 1).toQuantityText();
    }
    void amountAndQuantityTexts()
    {
        QFETCH(qint64, hundredths);
        QFETCH(QString, money);
        QFETCH(QString, quantity);
        // Both helpers are also compared with Money's own texts, so the statistics write figures
        // just as everywhere else.
        QCOMPARE(StatQuery::moneyText(hundredths), money);
        QCOMPARE(StatQuery::quantityText(hundredths), quantity);
        QCOMPARE(money, Money::fromCents(hundredths).toText());
        QCOMPARE(quantity, Money::fromCents(hundredths).toQuantityText());
    }

    // Cost and profit as listed: lines without a cost price count in
    // neither figure, and nothing is shown where no line has one.
    void profitTexts_data()
    {
        // Input: number of lines, lines that have a cost price, the amount of those lines, and
        // their cost.
        QTest::addColumn<QList<qint64>>("in"); // lines, costed lines, their amount, their cost
        QTest::addColumn<QStringList>("out");  // cost, profit, margin, partly
        // With no costed line all three texts are empty, and partly stays 0 although there are
        // lines.
        QTest::newRow("no cost at all") << QList<qint64>{3, 0, 0, 0} << QStringList{"", "", "", "0"};
        // Profit 4940 − 4000 = 940, shown as 9.40; margin is profit over the costed amount: 940 /
        // 4940 = 19.03%.
        QTest::newRow("all costed") << QList<qint64>{2, 2, 4940, 4000} << QStringList{"40.00", "9.40", "19.03%", "0"};
        // One line of two has a cost: only its 15.00 and 10.00 are used (profit 5.00, 33.33%), and
        // partly is set.
        QTest::newRow("some lines") << QList<qint64>{2, 1, 1500, 1000} << QStringList{"10.00", "5.00", "33.33%", "1"};
        QTest::newRow("sold at a loss") << QList<qint64>{1, 1, 300, 400} << QStringList{"4.00", "-1.00", "-33.33%", "0"};
        // 1 / 20000 = 0.005%, which is rounded up to 0.01%.
        QTest::newRow("half a basis point up") << QList<qint64>{1, 1, 20000, 19999} << QStringList{"199.99", "0.01", "0.01%", "0"};
        // With a zero amount the margin stays empty rather than dividing by zero; the profit is
        // still −2.50.
        QTest::newRow("nothing charged") << QList<qint64>{1, 1, 0, 250} << QStringList{"2.50", "-2.50", "", "0"};
        // A return: profit −600 − (−360) = −240, and −240 / −600 gives a positive 40.00%.
        QTest::newRow("returned at cost") << QList<qint64>{2, 2, -600, -360} << QStringList{"-3.60", "-2.40", "40.00%", "0"};
    }
    void profitTexts()
    {
        QFETCH(QList<qint64>, in);
        QFETCH(QStringList, out);
        // The two line counts are passed as int, the two amounts as cents.
        const StatQuery::ProfitTexts t = StatQuery::profitTexts(int(in[0]), int(in[1]), in[2], in[3]);
        QCOMPARE((QStringList{t.cost, t.profit, t.margin, t.partly ? "1" : "0"}), out);
    }

    // Only an administrator's statistic reads the cost: anyone else's runs
    // even on a table without the column.
    void costIsReadForAdministratorsOnly()
    {
        TestEnv env;
        QVERIFY(env.ok());
        QString error;
        QVERIFY2(StatFixture::store(&error), qPrintable(error));
        // 60.00 per box on the one box line of 2 boxes makes 120.00 of cost on the first row,
        // which is the box row because it has the largest amount.
        QVERIFY(ADOHelper::ExecSqlRows(QStringLiteral("UPDATE tb_DeliveryDetail SET CostPrice = 6000 WHERE ProUnit = '箱'"), {}) >= 0);
        const QString before = GlobalHelper::CurrentPower;
        // The power is a global; the guard puts it back even when a check ends the test early.
        const auto restore = qScopeGuard([&] { GlobalHelper::CurrentPower = before; });
        loginAs(GlobalHelper::PowerAdmin);
        StatQuery::SalesResult s = StatQuery::sales(StatConditions{});
        QVERIFY(s.ok && s.withCost);
        QCOMPARE(s.rows[0].costCents, 12000);
        QCOMPARE(s.rows[0].costedLines, 1);

        // Without the column an ordinary user's statistic still runs: it never reads it.
        QSqlQuery drop(Database::connection());
        QVERIFY2(drop.exec(QStringLiteral("ALTER TABLE tb_DeliveryDetail DROP COLUMN CostPrice")),
                 qPrintable(drop.lastError().text()));
        loginAs(GlobalHelper::PowerUser);
        s = StatQuery::sales(StatConditions{});
        QVERIFY(s.ok);
        // The user's result has no cost and a zero cost per row, yet the same total.
        QVERIFY(!s.withCost);
        QCOMPARE(s.rows[0].costCents, 0);
        QCOMPARE(StatQuery::moneyText(s.totalCents), QStringLiteral("294.90"));
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // Only note B1 is stored here; its two screw lines at 1.00 × 1 and 2.00 × 2 share a unit and
    // become one row.
    void salesPriceWhenLinesDiffer()
    {
        TestEnv env;
        QVERIFY(env.ok());
        QString error;
        QVERIFY2(StatFixture::addNote("B1", QDateTime(d(3, 2), QTime(9, 0)), "丙", "admin",
                                      {"螺丝|个|1|1.00", "螺丝|个|2|2.00", "垫片|个|3|0.10"}, &error),
                 qPrintable(error));
        const StatQuery::SalesResult s = StatQuery::sales(StatConditions{});
        // Two rows: the screws (5.00) before the washers (0.30), largest amount first.
        QCOMPARE(s.rows.size(), size_t(2));
        // 5.00 for 3 pieces: 1.666… shown as 1.67
        QCOMPARE(StatQuery::priceText(s.rows[0]), QStringLiteral("1.67"));
        QCOMPARE(StatQuery::quantityText(s.rows[0].quantity), QStringLiteral("3"));
        // The price shown is amount over quantity: 0.30 / 3 = 0.10.
        QCOMPARE(StatQuery::priceText(s.rows[1]), QStringLiteral("0.10"));
    }

    // Lines come in the order they were entered, whatever the row order in
    // the table.
    void noteLinesInEntryOrder()
    {
        TestEnv env;
        QVERIFY(env.ok());
        QString error;
        QVERIFY2(StatFixture::addNote("Q'1", QDateTime(d(3, 2), QTime(9, 0)), "丙", "admin",
                                      {"甲|个|1|3", "乙|个|2.5|1", "丙|个|3|2"}, &error),
                 qPrintable(error));
        bool ok = false;
        // The cells come flat, LineColumns per line: running number, note number, product, unit,
        // quantity, price, amount and note, so cells 8 and 16 start the second and third lines.
        std::vector<QString> cells = StatQuery::noteLines(QStringLiteral("Q'1"), &ok);
        QVERIFY(ok);
        QCOMPARE(cells.size(), size_t(3 * StatQuery::LineColumns));
        QCOMPARE(cells[2], QStringLiteral("甲"));
        QCOMPARE(cells[4], QStringLiteral("1"));    // quantity as stored
        QCOMPARE(cells[5], QStringLiteral("3.00")); // price with two decimals
        // Amount 1 × 3.00.
        QCOMPARE(cells[6], QStringLiteral("3.00"));
        QCOMPARE(cells[8 + 2], QStringLiteral("乙"));
        QCOMPARE(cells[8 + 4], QStringLiteral("2.5"));
        QCOMPARE(cells[16 + 2], QStringLiteral("丙"));
        // An unknown note gives no lines, and that is not a failure: ok stays true.
        QVERIFY(StatQuery::noteLines(QStringLiteral("nothing"), &ok).empty());
        QVERIFY(ok);
    }

    // A span of about two months is still shown in days, a quarter in months, five years in
    // months, six years in years; with no notes (empty texts) the bucket is days.
    void bucketFor_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("bucket");
        QTest::newRow("one day") << "2026-03-01 08:00:00"
                                 << "2026-03-01 09:00:00" << int(StatQuery::Bucket::Day);
        QTest::newRow("two months") << "2026-01-01 00:00:00"
                                    << "2026-03-03 23:00:00" << int(StatQuery::Bucket::Day);
        QTest::newRow("a quarter") << "2026-01-01 00:00:00"
                                   << "2026-03-31 23:00:00" << int(StatQuery::Bucket::Month);
        QTest::newRow("five years") << "2021-01-01 00:00:00"
                                    << "2025-12-31 23:00:00" << int(StatQuery::Bucket::Month);
        QTest::newRow("six years") << "2020-01-01 00:00:00"
                                   << "2025-12-31 23:00:00" << int(StatQuery::Bucket::Year);
        QTest::newRow("no notes") << ""
                                  << "" << int(StatQuery::Bucket::Day);
    }
    void bucketFor()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(int, bucket);
        // Bucket values are compared as int.
        QCOMPARE(int(StatQuery::bucketFor(first, last)), bucket);
    }

    // keep counts the "其他" point too: 13 points with keep 12 give the 11 largest and one "其他".
    void groupSmallest_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("keep");
        QTest::addColumn<int>("shown");
        QTest::newRow("fewer than the limit") << 5 << 12 << 5;
        QTest::newRow("exactly the limit") << 12 << 12 << 12;
        QTest::newRow("one more") << 13 << 12 << 12;
        QTest::newRow("5000 points") << 5000 << 12 << 12;
    }
    void groupSmallest()
    {
        QFETCH(int, count);
        QFETCH(int, keep);
        QFETCH(int, shown);
        QVector<ChartPoint> pts;
        qint64 sum = 0;
        for (int i = 0; i < count; ++i) {
            // not sorted, with ties
            const qint64 c = (i * 7919) % 1000 + 1;
            pts.append({QStringLiteral("P%1").arg(i), c, QString()});
            sum += c;
        }
        const QVector<ChartPoint> g = StatChart::groupSmallest(pts, keep);
        QCOMPARE(g.size(), shown);
        qint64 gsum = 0;
        for (const ChartPoint &p : g)
            gsum += p.cents;
        // Grouping loses nothing: the shown points still add up to the full sum.
        QCOMPARE(gsum, sum);
        if (count > keep) {
            QCOMPARE(g.last().label, QStringLiteral("其他"));
            // Only the kept points are in falling order; the last point is the group of the rest
            // and may be larger or smaller than them.
            for (int i = 1; i < g.size() - 1; ++i)
                QVERIFY(g[i - 1].cents >= g[i].cents);
        }
    }

    // Two long names that differ only in their last character must stay apart after shortening to
    // 10 characters; an empty name becomes "（空）" and a short one is kept as it is.
    void axisLabelsAreUniqueAndShort()
    {
        const QVector<ChartPoint> pts{{"很长很长很长很长很长很长的产品名称甲", 1, {}},
                                      {"很长很长很长很长很长很长的产品名称乙", 1, {}},
                                      {"", 1, {}},
                                      {"短", 1, {}}};
        const QStringList l = StatChart::axisLabels(pts, 10);
        QCOMPARE(l.size(), 4);
        QCOMPARE(QSet<QString>(l.begin(), l.end()).size(), 4);
        QVERIFY(l[0].size() <= 10);
        QCOMPARE(l[2], QStringLiteral("（空）"));
        QCOMPARE(l[3], QStringLiteral("短"));
    }

    // Pads month and day to two digits; '/' and ':' become '_' while the dots stay.
    void proposedFileName()
    {
        QCOMPARE(StatExport::proposedName(QStringLiteral("单据统计"), QDate(2016, 8, 25)),
                 QStringLiteral("单据统计(统计时间2016年08月25日)"));
        QCOMPARE(StatExport::proposedName(QStringLiteral("../销量:统计"), QDate(2016, 8, 25)),
                 QStringLiteral(".._销量_统计(统计时间2016年08月25日)"));
    }
};

KAIDAN_TEST(TestStatQuery)
#include "tst_StatQuery.moc"
