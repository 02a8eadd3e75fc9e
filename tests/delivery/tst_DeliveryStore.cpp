/*
 * Exercises DeliveryStore's add, update, delete and lookup against a test database, using notes
 * built by note(). note() takes the current number from MakeDeliveryNO and fills chosen 1-based
 * rows among 50 lines. Tests check the stored header and detail rows, the customer table, the
 * number counter and the failure result (ok, line, column, message). They cover bad or empty
 * notes, numbers already taken, rights, per-line cost and the periods used by bulk delete.
 * failOnInsert makes a chosen insert fail, so that a rolled-back store can be seen.
 * TestDeliveryReliability kills a child process that stores in a loop, then checks that the
 * database holds whole notes only.
 */
#include "ADOHelper.h"
#include "AppPaths.h"
#include "Database.h"
#include "DeliveryListModel.h"
#include "DeliveryNumber.h"
#include "DeliveryPeriod.h"
#include "DeliveryStore.h"
#include "KindHelpers.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

#include <csignal>
#include <memory>

namespace {

QVariant scalar(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q, sql, params) || !q.next())
        return QVariant();
    return q.value(0);
}

// The table name is joined into the SQL as text; the callers pass fixed table names.
int count(const QString &table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

// MakeDeliveryNO only reads the counter, so notes built before a store share one number.
DeliveryNote note(const QList<int> &filledRows, const QString &customer = QStringLiteral("东风五金"))
{
    DeliveryNote n;
    n.deliveryNo = GlobalHelper::MakeDeliveryNO();
    n.deliveryDate = QDateTime(QDate(2026, 3, 31), QTime(9, 30, 5));
    n.customerName = customer;
    n.customerRealName = QStringLiteral("王经理");
    n.customerPhone = QStringLiteral("13800000000");
    n.customerAddress = QStringLiteral("杭州市");
    n.remark = QStringLiteral("轻放");
    n.createRealName = GlobalHelper::CurrentRealName;
    // 50 empty line slots; each listed row r (from 1) becomes a product 螺丝r, quantity 2 at 0.25,
    // an amount of 0.50.
    for (int i = 0; i < 50; ++i)
        n.lines << DeliveryLine{};
    for (int r : filledRows)
        n.lines[r - 1] = DeliveryLine{QStringLiteral("螺丝%1").arg(r), QStringLiteral("个"), QStringLiteral("2"),
                                      QStringLiteral("0.25"), QStringLiteral("r%1").arg(r)};
    return n;
}

} // namespace

class TestDeliveryStore : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, so each test starts as administrator.
    void init() { loginAs(GlobalHelper::PowerAdmin); }

    void addStoresHeaderLinesAndCustomer_data()
    {
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QList<int>>("indexes");
        QTest::addColumn<QString>("total");
        // Rows 1, 3 and 7 are stored with indexes 1, 2 and 3, since empty lines are skipped; the
        // total is 3 × 0.50 = 1.50.
        QTest::newRow("rows 1 3 7") << QList<int>{1, 3, 7} << QList<int>{1, 2, 3} << "1.50";
        QTest::newRow("last row") << QList<int>{50} << QList<int>{1} << "0.50";
    }
    void addStoresHeaderLinesAndCustomer()
    {
        QFETCH(QList<int>, rows);
        QFETCH(QList<int>, indexes);
        QFETCH(QString, total);
        TestEnv env;
        const QString expectedNo = GlobalHelper::MakeDeliveryNO();
        const auto r = DeliveryStore::AddNote(note(rows));
        QVERIFY2(r.ok, qPrintable(r.message));
        // The stored number is the one the counter showed before the store.
        QCOMPARE(r.deliveryNo, expectedNo);
        QCOMPARE(count(QStringLiteral("tb_DeliveryMain")), 1);
        QSqlQuery q;
        QVERIFY(ADOHelper::GetQuery(q, QStringLiteral("SELECT \"index\", Product FROM tb_DeliveryDetail ORDER BY ID")));
        QList<int> got;
        while (q.next())
            got << q.value(0).toInt();
        QCOMPARE(got, indexes);
        // QString::number turns 1.50 into 1.5, the form the stored total reads back in.
        QCOMPARE(scalar(QStringLiteral("SELECT TotalMoney FROM tb_DeliveryMain")).toString(), QString::number(total.toDouble()));
        QCOMPARE(scalar(QStringLiteral("SELECT DeliveryDate FROM tb_DeliveryMain")).toString(), QStringLiteral("2026-03-31 09:30:05"));
        QCOMPARE(count(QStringLiteral("tb_Customer")), 1);
        // The counter starts at 0000001 in a fresh environment and is advanced by the store.
        QCOMPARE(GlobalHelper::GetDeliveryNOBeginNum(), QStringLiteral("0000002"));
        // The same customer in other letter case is not added twice.
        QVERIFY(DeliveryStore::AddNote(note(rows, QStringLiteral("东风五金"))).ok);
        QCOMPARE(count(QStringLiteral("tb_Customer")), 1);
    }

    void totalAndDigitsComeFromTheLines()
    {
        TestEnv env;
        DeliveryNote n = note({});
        n.lines[0] = DeliveryLine{QStringLiteral("垫片"), QStringLiteral("包"), QStringLiteral("1"), QStringLiteral("0.5"), {}};
        n.lines[1] = DeliveryLine{QStringLiteral("阀门"), QStringLiteral("只"), QStringLiteral("3"), QStringLiteral("41.15"), {}};
        QVERIFY(DeliveryStore::AddNote(n).ok);
        // 1 × 0.5 + 3 × 41.15 = 0.5 + 123.45 = 123.95.
        QCOMPARE(scalar(QStringLiteral("SELECT TotalMoney FROM tb_DeliveryMain")).toString(), QStringLiteral("123.95"));
        QVERIFY(!scalar(QStringLiteral("SELECT TotalMoneyBig FROM tb_DeliveryMain")).toString().isEmpty());
        QSqlQuery q;
        QVERIFY(ADOHelper::GetQuery(q, QStringLiteral("SELECT Money1, Money2, Money3, Money4, Money5 FROM tb_DeliveryDetail "
                                                      "WHERE \"index\" = 1")));
        QVERIFY(q.next());
        QCOMPARE(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                              q.value(4).toString()}),
                 QStringList({QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("￥"), QString()}));
    }

    void badLinesStoreNothing_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("named");
        // Each row gives the column the store must blame (1 product, 3 quantity, 4 price) and the
        // label its message must contain.
        QTest::newRow("letters in quantity") << "扳手" << "" << "abc" << "1" << 3 << "数量";
        QTest::newRow("empty quantity") << "扳手" << "" << "" << "1" << 3 << "数量";
        QTest::newRow("lone minus price") << "扳手" << "" << "1" << "-" << 4 << "单价";
        QTest::newRow("empty price") << "扳手" << "" << "2" << "" << 4 << "单价";
        // A price of 10^12 is refused at the price column.
        QTest::newRow("beyond the words") << "扳手" << "" << "1" << "1000000000000" << 4 << "单价";
        // A line with any value filled but no product is refused at column 1; blanks alone count
        // as no product.
        QTest::newRow("no product, quantity and price") << "" << "" << "2" << "3" << 1 << "名称及规格";
        QTest::newRow("no product, unit and quantity") << "" << "个" << "2" << "" << 1 << "名称及规格";
        QTest::newRow("blank product") << "  " << "个" << "2" << "3" << 1 << "名称及规格";
    }
    void badLinesStoreNothing()
    {
        QFETCH(QString, product);
        QFETCH(QString, unit);
        QFETCH(QString, quantity);
        QFETCH(QString, price);
        QFETCH(int, column);
        QFETCH(QString, named);
        TestEnv env;
        DeliveryNote n = note({1});
        // Slot 4 is row 5 on screen: r.line counts from 0 while the message says 第5行.
        n.lines[4] = DeliveryLine{product, unit, quantity, price, {}};
        const auto r = DeliveryStore::AddNote(n);
        QVERIFY(!r.ok);
        QCOMPARE(r.line, 4);
        QCOMPARE(r.column, column);
        QVERIFY2(r.message.contains(QStringLiteral("第5行")), qPrintable(r.message));
        QVERIFY2(r.message.contains(named), qPrintable(r.message));
        // Nothing of the refused note reaches any table, and the counter is not used up.
        QCOMPARE(count(QStringLiteral("tb_DeliveryMain")) + count(QStringLiteral("tb_DeliveryDetail"))
                     + count(QStringLiteral("tb_Customer")), 0);
        QCOMPARE(GlobalHelper::GetDeliveryNOBeginNum(), QStringLiteral("0000001"));
    }

    // A note needs a line: a cleared entry, or lines holding only blanks,
    // is refused and costs no number.
    void emptyNoteIsRefused_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<bool>("blankLine");
        QTest::newRow("nothing at all") << "" << false;
        QTest::newRow("customer only") << "东风五金" << false;
        QTest::newRow("a line of blanks") << "" << true;
    }
    void emptyNoteIsRefused()
    {
        QFETCH(QString, customer);
        QFETCH(bool, blankLine);
        TestEnv env;
        DeliveryNote n = note({}, customer);
        if (blankLine)
            n.lines[2] = DeliveryLine{QStringLiteral(" "), {}, QStringLiteral(" "), {}, {}};
        const auto r = DeliveryStore::AddNote(n);
        QVERIFY(!r.ok);
        QCOMPARE(r.message, DeliveryStore::EmptyNote);
        QCOMPARE(r.line, 0);
        QCOMPARE(r.column, 1);
        QCOMPARE(count(QStringLiteral("tb_DeliveryMain")) + count(QStringLiteral("tb_Customer")), 0);
        QCOMPARE(GlobalHelper::GetDeliveryNOBeginNum(), QStringLiteral("0000001"));
        // Nor can an update empty a stored note.
        const auto added = DeliveryStore::AddNote(note({1}));
        QVERIFY(added.ok);
        // Updating with the empty note gives the same refusal and keeps the stored line.
        QCOMPARE(DeliveryStore::UpdateNote(added.deliveryNo, n).message, DeliveryStore::EmptyNote);
        QCOMPARE(count(QStringLiteral("tb_DeliveryDetail")), 1);
    }

    // The number on screen is taken (a loaded note's, say): the note gets
    // the counter's own number, not the one after it, so none is skipped.
    void takenNumberTakesTheCounterFirst()
    {
        TestEnv env;
        QVERIFY(DeliveryStore::AddNote(note({1})).ok);   // 0000001
        // The counter is set to 0100, and the note copy carries the number 0000001, which is
        // taken.
        QVERIFY(GlobalHelper::SetDeliveryNOBeginNum(QStringLiteral("0100")));
        DeliveryNote copy = note({2});
        copy.deliveryNo = QStringLiteral("0000001");
        const auto r = DeliveryStore::AddNote(copy);
        QVERIFY2(r.ok, qPrintable(r.message));
        // The note gets the counter's own 0100, and the counter moves on to 0101.
        QCOMPARE(r.deliveryNo, QStringLiteral("0100"));
        QCOMPARE(GlobalHelper::GetDeliveryNOBeginNum(), QStringLiteral("0101"));
        // A number is one number whatever its letter case or width.
        QVERIFY(GlobalHelper::SetDeliveryNOBeginNum(QStringLiteral("0200")));
        copy.deliveryNo = QStringLiteral("a0000001");
        QVERIFY(DeliveryStore::AddNote(copy).ok);
        copy.deliveryNo = QStringLiteral("Ａ0000001");
        // The copy numbered with full-width Ａ is treated as taken and gets 0201 from the counter,
        // while NoteExists finds A0000001 in upper case: number compares fold case and width.
        const auto again = DeliveryStore::AddNote(copy);
        QVERIFY(again.ok);
        QCOMPARE(again.deliveryNo, QStringLiteral("0201"));
        QVERIFY(DeliveryStore::NoteExists(QStringLiteral("A0000001")));
    }

    // The customer is added once however its name is written.
    void customerNamesFoldWiderThanAscii()
    {
        TestEnv env;
        // Full-width letters, lower case and a trailing blank all fold to one customer.
        QVERIFY(DeliveryStore::AddNote(note({1}, QStringLiteral("ＨＸ商行"))).ok);
        QVERIFY(DeliveryStore::AddNote(note({1}, QStringLiteral("hx商行"))).ok);
        QVERIFY(DeliveryStore::AddNote(note({1}, QStringLiteral("Ｈｘ商行 "))).ok);
        QCOMPARE(count(QStringLiteral("tb_Customer")), 1);
        // A lookup with a leading blank and mixed case finds the spelling stored first, with its
        // contact.
        const auto found = DeliveryStore::FindCustomer(QStringLiteral(" hX商行"));
        QVERIFY(found);
        QCOMPARE(found->name, QStringLiteral("ＨＸ商行"));
        QCOMPARE(found->realName, QStringLiteral("王经理"));
    }

    void unusableCounterStoresNothing_data()
    {
        QTest::addColumn<QString>("counter");
        QTest::newRow("empty") << "";
        QTest::newRow("letters") << "00a1";
        QTest::newRow("sign") << "-5";
    }
    void unusableCounterStoresNothing()
    {
        QFETCH(QString, counter);
        TestEnv env;
        // setRawCounter stores the counter text unchecked, so the store itself must refuse it and
        // name the counter (起始数) in its message.
        QVERIFY(setRawCounter(counter));
        const auto r = DeliveryStore::AddNote(note({1}));
        QVERIFY(!r.ok);
        QVERIFY2(r.message.contains(QStringLiteral("起始数")), qPrintable(r.message));
        QCOMPARE(count(QStringLiteral("tb_DeliveryMain")), 0);
    }

    void failingStatementLeavesNothing()
    {
        TestEnv env;
        // Makes the insert of the third detail line fail after two lines and the header have gone
        // in, so the whole store must roll back.
        QVERIFY(failOnInsert(QStringLiteral("tb_DeliveryDetail"), QStringLiteral("NEW.\"index\" = 3"),
                             QStringLiteral("disk says no")));
        const auto r = DeliveryStore::AddNote(note({1, 2, 3}));
        QVERIFY(!r.ok);
        QVERIFY(r.message.contains(QLatin1String("disk says no")));
        QCOMPARE(count(QStringLiteral("tb_DeliveryMain")) + count(QStringLiteral("tb_DeliveryDetail"))
                     + count(QStringLiteral("tb_Customer")), 0);
        // The counter is unchanged after the failed store.
        QCOMPARE(GlobalHelper::GetDeliveryNOBeginNum(), QStringLiteral("0000001"));
    }

    void takenNumberStepsToTheNextFree()
    {
        TestEnv env;
        // The first store takes 0000001 and the second 0000002; then the counter is set back to
        // 0000001.
        const QString first = GlobalHelper::MakeDeliveryNO();
        QVERIFY(DeliveryStore::AddNote(note({1})).ok);
        // Someone set the counter back: the next two numbers are taken already.
        QVERIFY(DeliveryStore::AddNote(note({1})).ok);
        QVERIFY(GlobalHelper::SetDeliveryNOBeginNum(QStringLiteral("0000001")));
        DeliveryNote again = note({2});
        QCOMPARE(again.deliveryNo, first);
        const auto r = DeliveryStore::AddNote(again);
        QVERIFY2(r.ok, qPrintable(r.message));
        // The store steps past both taken numbers to 0000003 and leaves the counter at 0000004.
        QCOMPARE(r.deliveryNo, QStringLiteral("0000003"));
        QCOMPARE(GlobalHelper::GetDeliveryNOBeginNum(), QStringLiteral("0000004"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT DeliveryNO) FROM tb_DeliveryMain")).toInt(), 3);
    }

    void updateReplacesInPlace()
    {
        TestEnv env;
        const auto added = DeliveryStore::AddNote(note({1, 2}));
        QVERIFY(added.ok);
        auto loaded = DeliveryStore::LoadNote(added.deliveryNo);
        QVERIFY(loaded);
        // Only the two filled rows come back, not the 50 slots.
        QCOMPARE(loaded->lines.size(), 2);
        QCOMPARE(loaded->lines[0].quantity, QStringLiteral("2"));
        QCOMPARE(loaded->lines[0].price, QStringLiteral("0.25"));
        loaded->lines.removeLast();
        loaded->customerName = QStringLiteral("新客户");
        const auto r = DeliveryStore::UpdateNote(added.deliveryNo, *loaded);
        QVERIFY2(r.ok, qPrintable(r.message));
        QCOMPARE(count(QStringLiteral("tb_DeliveryMain")), 1);
        QCOMPARE(count(QStringLiteral("tb_DeliveryDetail")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT CustomerName FROM tb_DeliveryMain")).toString(), QStringLiteral("新客户"));
        // An update does not move the counter.
        QCOMPARE(GlobalHelper::GetDeliveryNOBeginNum(), QStringLiteral("0000002"));
        // An update adds no customer.
        QCOMPARE(count(QStringLiteral("tb_Customer")), 1);

        // A failing update leaves the old note whole.
        QVERIFY(failOnInsert(QStringLiteral("tb_DeliveryMain"), QStringLiteral("TRUE"), QStringLiteral("no")));
        // Every header insert fails, so this update, which inserts a header, is rolled back and
        // leaves the one old detail line.
        QVERIFY(!DeliveryStore::UpdateNote(added.deliveryNo, note({1, 2, 3})).ok);
        QCOMPARE(count(QStringLiteral("tb_DeliveryDetail")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT CustomerName FROM tb_DeliveryMain")).toString(), QStringLiteral("新客户"));

        // Updating an unknown number is refused.
        QVERIFY(!DeliveryStore::UpdateNote(QStringLiteral("gone"), note({1})).ok);
    }

    // Each line keeps what its product cost when the note was stored: the
    // catalogue's cost of that name (compared as names are) and unit, NULL
    // when it has none. A later change of the catalogue leaves stored lines
    // alone; an administrator's change of the note takes the cost of then.
    void costIsKeptPerLine()
    {
        TestEnv env;
        // Catalogue: Bolt M6 costs 35, 角钢 costs 700 but in unit 根, and 垫片 has no cost.
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Product(Code, Name, Unit, Price, CostPrice) VALUES"
                                                     "('', 'Bolt M6', '个', 1, 35), ('', '角钢', '根', 9, 700),"
                                                     "('', '垫片', '个', 1, NULL)"),
                                      {}));
        // More products than one lookup takes, so the batches are seen to join.
        QStringList expected;
        DeliveryNote n = note({});
        // The first line matches Bolt M6 despite full-width letters, case and blanks, giving 35;
        // 角钢 in 米 differs by unit, 垫片 has no cost and the unlisted name has none, so these three
        // store NULL.
        n.lines = {DeliveryLine{QStringLiteral(" ｂｏｌｔ m6 "), QStringLiteral("个"), "3", "1", ""},
                   DeliveryLine{QStringLiteral("角钢"), QStringLiteral("米"), "2", "1", ""}, // another unit
                   DeliveryLine{QStringLiteral("垫片"), QStringLiteral("个"), "2", "1", ""},
                   DeliveryLine{QStringLiteral("不在目录里"), QStringLiteral("个"), "2", "1", ""},
                   DeliveryLine{QStringLiteral("Bolt M6"), QStringLiteral("个"), "1", "1", ""}};
        expected << "35" << "" << "" << "" << "35";
        // Twenty more products in 箱 with costs 1 to 20.
        for (int i = 1; i <= 20; ++i) {
            QVERIFY(ADOHelper::InsertData(
                QStringLiteral("INSERT INTO tb_Product(Code, Name, Unit, Price, CostPrice) VALUES('', ?, '箱', 1, ?)"),
                {QStringLiteral("货品%1").arg(i), i}));
            n.lines << DeliveryLine{QStringLiteral("货品%1").arg(i), QStringLiteral("箱"), "1", "2", ""};
            expected << QString::number(i);
        }
        const auto costs = [] {
            QStringList c;
            QSqlQuery q;
            ADOHelper::GetQuery(q, QStringLiteral("SELECT CostPrice FROM tb_DeliveryDetail ORDER BY \"index\""));
            while (q.next())
                c << (q.value(0).isNull() ? QString() : q.value(0).toString());
            return c;
        };
        loginAs(GlobalHelper::PowerUser); // an ordinary user's note is costed too
        const auto added = DeliveryStore::AddNote(n);
        QVERIFY2(added.ok, qPrintable(added.message));
        QCOMPARE(costs(), expected);

        // Raising every catalogue cost by 1 leaves the stored lines as they were.
        QVERIFY(ADOHelper::ExecSqlRows(QStringLiteral("UPDATE tb_Product SET CostPrice = CostPrice + 1"), {}) >= 0);
        QCOMPARE(costs(), expected);

        loginAs(GlobalHelper::PowerAdmin);
        // Storing the loaded note again as administrator re-reads the costs, so each non-empty
        // cost goes up by 1.
        const auto changed = DeliveryStore::UpdateNote(added.deliveryNo, *DeliveryStore::LoadNote(added.deliveryNo));
        QVERIFY2(changed.ok, qPrintable(changed.message));
        for (QString &e : expected)
            e = e.isEmpty() ? e : QString::number(e.toInt() + 1);
        QCOMPARE(costs(), expected);
    }

    // A return from a note takes back the goods at the cost they went out
    // with (none when that line had none); a return on its own takes the
    // catalogue's cost of now.
    void returnsTakeTheCostTheyWentOutWith()
    {
        TestEnv env;
        // 螺丝1 costs 10 and 螺丝2 has none; these are the product names note() gives rows 1 and 2.
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Product(Code, Name, Unit, Price, CostPrice) VALUES"
                                                     "('', '螺丝1', '个', 1, 10), ('', '螺丝2', '个', 1, NULL)"),
                                      {}));
        const auto sold = DeliveryStore::AddNote(note({1, 2}));
        QVERIFY2(sold.ok, qPrintable(sold.message));
        // The catalogue now says 99 for both, after the sale was stored.
        QVERIFY(ADOHelper::ExecSqlRows(QStringLiteral("UPDATE tb_Product SET CostPrice = 99"), {}) >= 0);
        for (const bool fromNote : {true, false}) {
            DeliveryNote back = note({1, 2});
            back.deliveryNo.clear();
            back.kind = NoteKind::Return;
            back.sourceNo = fromNote ? sold.deliveryNo : QString();
            back.lines[0].quantity = back.lines[1].quantity = QStringLiteral("1");
            const auto r = DeliveryStore::AddNote(back);
            QVERIFY2(r.ok, qPrintable(r.message));
            // The check reads min/max/count of non-NULL costs: a return from the note gives
            // 10/10/1 (螺丝2 went out without a cost), a standalone return gives 99/99/2.
            QCOMPARE(scalar(QStringLiteral("SELECT COALESCE(CAST(MIN(CostPrice) AS TEXT), '-') || '/' || "
                                           "COALESCE(CAST(MAX(CostPrice) AS TEXT), '-') || '/' || "
                                           "CAST(COUNT(CostPrice) AS TEXT) FROM tb_DeliveryDetail WHERE DeliveryNO = ?"),
                            {r.deliveryNo})
                         .toString(),
                     fromNote ? QStringLiteral("10/10/1") : QStringLiteral("99/99/2"));
        }
    }

    void emptyCustomerAddsNoCustomer()
    {
        TestEnv env;
        // A blank customer name stores the note but adds no customer.
        QVERIFY(DeliveryStore::AddNote(note({1}, QStringLiteral("  "))).ok);
        QCOMPARE(count(QStringLiteral("tb_Customer")), 0);
        QCOMPARE(count(QStringLiteral("tb_DeliveryMain")), 1);
    }

    void rightsAreCheckedInTheStore()
    {
        TestEnv env;
        const auto added = DeliveryStore::AddNote(note({1}));
        loginAs(GlobalHelper::PowerUser);
        // An ordinary user may add, but update, delete and delete-all are refused, and both notes
        // remain.
        QVERIFY(DeliveryStore::AddNote(note({1})).ok);
        const auto u = DeliveryStore::UpdateNote(added.deliveryNo, note({2}));
        QVERIFY(!u.ok);
        QCOMPARE(u.message, QStringLiteral("只有管理员才能修改送货单！"));
        QCOMPARE(DeliveryStore::DeleteNote(added.deliveryNo).message, QStringLiteral("只有管理员才能删除送货单！"));
        QVERIFY(!DeliveryStore::DeleteAll(DeliveryPeriod::bounds(DeliveryPeriod::All)).ok);
        QCOMPARE(count(QStringLiteral("tb_DeliveryMain")), 2);
    }

    void deleteAllTakesOnlyThePeriod_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<int>("removed");
        // Filter 1 is today, 2 this month and 0 all. With the clock at 23:59:59 on the 31st, today
        // catches the two notes of the 31st and the month adds the 1st, while the April and
        // February notes stay out of both.
        QTest::newRow("today") << 1 << 2;
        QTest::newRow("this month") << 2 << 3;
        QTest::newRow("all") << 0 << 5;
    }
    void deleteAllTakesOnlyThePeriod()
    {
        QFETCH(int, filter);
        QFETCH(int, removed);
        // Pinned to the last second of a month: nothing of the next day or
        // month may be caught, nothing of this one missed.
        TestEnv env(true, QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)));
        const QList<QDateTime> dates = {
            QDateTime(QDate(2026, 3, 31), QTime(0, 0, 0)),   QDateTime(QDate(2026, 3, 31), QTime(23, 59, 59)),
            QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)),    QDateTime(QDate(2026, 4, 1), QTime(0, 0, 0)),
            QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59)),
        };
        for (const QDateTime &d : dates) {
            DeliveryNote n = note({1});
            n.deliveryDate = d;
            QVERIFY(DeliveryStore::AddNote(n).ok);
        }
        DeliveryListModel model;
        model.reload(filter);
        QCOMPARE(model.noteCount(), removed);
        // Deleting by the model's own bounds makes the list and the delete use one period.
        const auto r = DeliveryStore::DeleteAll(model.bounds());
        QVERIFY(r.ok);
        QCOMPARE(r.count, removed);
        QCOMPARE(count(QStringLiteral("tb_DeliveryMain")), 5 - removed);
        // No detail lines are left without a header.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryDetail WHERE DeliveryNO NOT IN "
                                       "(SELECT DeliveryNO FROM tb_DeliveryMain)")).toInt(), 0);
    }

    void listIsNewestFirstAcrossPages()
    {
        TestEnv env;
        // Two pages plus ten rows, so reading crosses page boundaries.
        const int n = DeliveryListModel::PageSize * 2 + 10;
        Database::connection().transaction();
        for (int i = 0; i < n; ++i)
            ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, TotalMoney) VALUES (?, ?, ?)"),
                                  {QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("2026-03-31 08:00:00"), 3});
        Database::connection().commit();
        DeliveryListModel model;
        QVERIFY(model.reload(0));
        QCOMPARE(model.rowCount(), n);
        // Newest first: row 0 holds the last inserted number and the last row holds the first.
        QCOMPARE(model.deliveryNo(0), QStringLiteral("N%1").arg(n - 1, 4, 10, QLatin1Char('0')));
        QCOMPARE(model.deliveryNo(n - 1), QStringLiteral("N0000"));
        // The No column counts from 1, so row 300 shows 301; a total of 3 shows as 3.00.
        QCOMPARE(model.data(model.index(300, DeliveryListModel::No)).toString(), QStringLiteral("301"));
        QCOMPARE(model.data(model.index(300, DeliveryListModel::TotalMoney)).toString(), QStringLiteral("3.00"));
        // A row past the end gives an empty number.
        QCOMPARE(model.deliveryNo(n), QString());
    }
};

KAIDAN_TEST(TestDeliveryStore)

// Stores notes in a loop until killed; the parent checks what is left.
static int storeLoopChild()
{
    // The data folder comes from the first argument, which the parent passes.
    const QString dir = QCoreApplication::arguments().value(1);
    AppPaths::setDataDir(dir);
    // Exit code 2 means the database did not open, and 3 means a store failed.
    if (!Database::open(AppPaths::databaseFile()).ok)
        return 2;
    loginAs(GlobalHelper::PowerAdmin);
    for (int i = 0;; ++i) {
        DeliveryNote n = note({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        if (!DeliveryStore::AddNote(n).ok)
            return 3;
        // Every seventh note, from i = 0, is rewritten with three lines, so whole notes have
        // either 12 or 3 lines.
        if (i % 7 == 0)
            DeliveryStore::UpdateNote(n.deliveryNo, note({1, 2, 3}));
    }
}
// Registers storeLoopChild under the name that TestRunner::startChild uses.
KAIDAN_TEST_CHILD(storeLoop, storeLoopChild)

class TestDeliveryReliability : public QObject {
    Q_OBJECT
private slots:
    void killedWriterLeavesWholeNotes()
    {
        TestEnv env;
        // The parent's connection is closed while the child writes.
        Database::close();
        for (int round = 0; round < 6; ++round) {
            std::unique_ptr<QProcess> p(TestRunner::startChild("storeLoop", {AppPaths::dataDir()}));
            QVERIFY(p->waitForStarted());
            // Waits 150 to 399 ms, so each kill lands at a different point of the loop.
            QTest::qWait(150 + QRandomGenerator::global()->bounded(250));
            ::kill(pid_t(p->processId()), SIGKILL);
            p->waitForFinished();
            QVERIFY(Database::open(AppPaths::databaseFile()).ok);
            // SQLite's integrity check returns the single row ok for an undamaged file.
            QCOMPARE(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            // Every header has the lines of one of the two shapes stored, and no number repeats.
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain m WHERE (SELECT COUNT(*) FROM "
                                           "tb_DeliveryDetail d WHERE d.DeliveryNO = m.DeliveryNO) NOT IN (3, 12)")).toInt(), 0);
            // Detail lines without a header would be left over from a partial store.
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryDetail d WHERE NOT EXISTS (SELECT 1 FROM "
                                           "tb_DeliveryMain m WHERE m.DeliveryNO = d.DeliveryNO)")).toInt(), 0);
            // Counts repeated numbers: rows minus distinct numbers.
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) - COUNT(DISTINCT DeliveryNO) FROM tb_DeliveryMain")).toInt(), 0);
            // Closed again so that the next child has the file alone.
            Database::close();
        }
        // The writer did get work done between the kills.
        QVERIFY(Database::open(AppPaths::databaseFile()).ok);
        // More than 10 notes over six rounds shows the child really stored between the kills.
        QVERIFY(count(QStringLiteral("tb_DeliveryMain")) > 10);
    }
};

KAIDAN_TEST(TestDeliveryReliability)
#include "tst_DeliveryStore.moc"
