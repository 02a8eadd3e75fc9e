/*
 * Tests the customer last-price table that delivery notes keep, the rules for recording receipts,
 * and customer statements with their running balances. Each test function builds a fresh TestEnv,
 * writes notes through DeliveryStore or as raw SQL rows, and then checks what CustomerPrices,
 * LedgerStore or Schema report. Most price tests end by comparing the kept tb_CustomerPrice rows
 * with a full rebuild from the notes, so the step-by-step upkeep must always agree with
 * recomputing from scratch. Upgrade tests first give the database an older shape, run
 * Schema::migrate, and check the rows, the notes it reports and any backup copy.
 */
#include "KindHelpers.h"
#include "ADOHelper.h"
#include "CustomerPrices.h"
#include "Database.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "LedgerStore.h"
#include "Schema.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

namespace
{

// Default customer for every helper below; the price and statement fixtures are keyed on this
// name.
const QString Customer = QStringLiteral("东风五金");

// The quantity defaults to "1", so the line total equals the price; the statement fixture relies
// on this to make a note worth exactly its amount. The creator is whatever
// GlobalHelper::CurrentRealName holds when this is called.
DeliveryNote oneLine(const QDateTime &when, const QString &product, const QString &unit, const QString &price,
                     const QString &customer = Customer, const QString &quantity = QStringLiteral("1"))
{
    DeliveryNote n;
    n.deliveryDate = when;
    n.customerName = customer;
    n.createRealName = GlobalHelper::CurrentRealName;
    n.lines << DeliveryLine{product, unit, quantity, price, QString()};
    return n;
}

// Returns the new delivery number, or an empty string when AddNote refuses. Callers test with
// isEmpty() and the refusal message is dropped.
QString store(const DeliveryNote &n)
{
    const DeliveryStore::Result r = DeliveryStore::AddNote(n);
    return r.ok ? r.deliveryNo : QString();
}

// Every row of the last-price table, in key order.
QStringList priceRows()
{
    QStringList out;
    QSqlQuery q(Database::connection());
    // Ordering by the three key columns makes two snapshots comparable with QCOMPARE, whatever
    // order the rows were written in.
    q.exec(QStringLiteral("SELECT CustomerName, Product, ProUnit, PriceCents, DeliveryNO, DeliveryDate, NoteID "
                          "FROM tb_CustomerPrice ORDER BY CustomerName, Product, ProUnit"));
    while (q.next()) {
        QStringList row;
        // Seven matches the number of selected columns, so adding a column means changing both.
        // Joining with '|' turns a row into one comparable string that includes the source note's
        // number, date and id.
        for (int i = 0; i < 7; ++i)
            row << q.value(i).toString();
        out << row.join(QLatin1Char('|'));
    }
    return out;
}

QDateTime at(const char *text)
{
    // Text that does not match the format gives an invalid QDateTime rather than a test failure.
    return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd HH:mm:ss");
}

void addCustomer(const QString &name, const QString &code = QString())
{
    // A QVERIFY inside a void helper only returns from the helper on failure; the calling test
    // keeps running after the failure is recorded.
    QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName) VALUES (?, ?)"),
                                  {code, name}));
}

// Rows as another program (or an older version) wrote them, names untouched.
void rawNote(const QString &no, const char *when, const QString &customer, const char *total)
{
    // Bypasses DeliveryStore, so the customer name keeps its width, case and blanks, and no
    // last-price row is touched. The total goes in as text.
    QVERIFY(ADOHelper::InsertData(
        QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, TotalMoney) "
                       "VALUES (?, ?, ?, ?)"),
        {no, QString::fromLatin1(when), customer, QString::fromLatin1(total)}));
}

void rawReceipt(const char *when, const QString &customer, qint64 cents)
{
    // Also a raw insert, so it skips the customer matching that AddReceipt does. The amount is in
    // cents and the method is fixed.
    QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Receipt (ReceiptDate, CustomerName, AmountCents, "
                                                 "Method) VALUES (?, ?, ?, ?)"),
                                  {QString::fromLatin1(when), customer, cents, QStringLiteral("现金")}));
}

int receiptCount()
{
    QSqlQuery q(Database::connection());
    // Returns -1 when the query fails, so an error is never mistaken for an empty table.
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM tb_Receipt")) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

// The price a product taken into a line gets for a customer.
class TestCustomerPrice : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test function, so tests start logged in as administrator unless they log in
    // again.
    void init() { loginAs(GlobalHelper::PowerAdmin); }

    void priceRule_data()
    {
        // history: "date|unit|price|customer" stored in this order; change:
        // "edit N price" or "delete N" on the N-th stored note.
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("from"); // date of the note the price comes from; empty for the list price
        // Note a is dated 03-01 at 10.00 and note b 03-05 at 12.50, both in 个. The list price
        // given to choose is always 9.99, so an expected "9.99" means no history applied.
        const QString a = QStringLiteral("2026-03-01 09:00:00|个|10.00|") + Customer;
        const QString b = QStringLiteral("2026-03-05 09:00:00|个|12.50|") + Customer;
        QTest::newRow("no history: list price") << QStringList{} << "" << true << "个"
                                                << "9.99"
                                                << "";
        QTest::newRow("two earlier notes: the later one") << QStringList{a, b} << "" << true << "个"
                                                          << "12.50"
                                                          << "2026-03-05";
        // Storing b before a checks that the note date decides, not the order of insertion.
        QTest::newRow("later date stored first still wins") << QStringList{b, a} << "" << true << "个"
                                                            << "12.50"
                                                            << "2026-03-05";
        QTest::newRow("other unit: list price") << QStringList{a, b} << "" << true << "箱"
                                                << "9.99"
                                                << "";
        QTest::newRow("other customer's history: list price")
            << QStringList{QStringLiteral("2026-03-05 09:00:00|个|12.50|别家")} << "" << true << "个"
            << "9.99"
            << "";
        // "edit 1" targets b, the later note: its price becomes 13.00 and it stays the source,
        // still dated 2026-03-05.
        QTest::newRow("edited note: its new price") << QStringList{a, b} << "edit 1 13.00" << true << "个"
                                                    << "13.00"
                                                    << "2026-03-05";
        // Raising a to 11.00 leaves b as the newest note, so 12.50 stays.
        QTest::newRow("edited earlier note does not override the later")
            << QStringList{a, b} << "edit 0 11.00" << true << "个"
            << "12.50"
            << "2026-03-05";
        // With b deleted, a (10.00, 2026-03-01) becomes the newest note and therefore the price.
        QTest::newRow("latest note deleted: the one before") << QStringList{a, b} << "delete 1" << true << "个"
                                                             << "10.00"
                                                             << "2026-03-01";
        // The history is the same as in the second row; with the setting off, choose must ignore
        // it.
        QTest::newRow("setting off: list price") << QStringList{a, b} << "" << false << "个"
                                                 << "9.99"
                                                 << "";
    }
    // Stores the history, applies at most one edit or delete, sets the setting, and then checks
    // both the chosen price and that the kept table matches a rebuild.
    void priceRule()
    {
        QFETCH(QStringList, history);
        QFETCH(QString, change);
        QFETCH(bool, enabled);
        QFETCH(QString, unit);
        QFETCH(QString, price);
        QFETCH(QString, from);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QStringList numbers;
        for (const QString &h : history) {
            const QStringList f = h.split(QLatin1Char('|'));
            // at() takes a C string, so the date field is converted to Latin-1 first. numbers
            // keeps the delivery numbers in stored order, so the index in change refers to them.
            numbers << store(oneLine(at(f[0].toLatin1().constData()), QStringLiteral("螺丝"), f[1], f[2], f[3]));
            QVERIFY(!numbers.last().isEmpty());
        }
        // An empty change splits to an empty list; c.value(0) is then an empty string and neither
        // branch runs.
        const QStringList c = change.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (c.value(0) == QLatin1String("edit")) {
            const QString no = numbers[c[1].toInt()];
            DeliveryNote n = *DeliveryStore::LoadNote(no);
            // Only the first line's price changes; the note keeps its date and number, so it stays
            // the source with the new price.
            n.lines[0].price = c[2];
            QVERIFY(DeliveryStore::UpdateNote(no, n).ok);
        } else if (c.value(0) == QLatin1String("delete")) {
            QVERIFY(DeliveryStore::DeleteNote(numbers[c[1].toInt()]).ok);
        }
        // The setting is applied only after the notes and the change are in place.
        QVERIFY(CustomerPrices::setEnabled(enabled));

        const CustomerPrices::Choice got =
            CustomerPrices::choose(Customer, QStringLiteral("螺丝"), unit, QStringLiteral("9.99"));
        QCOMPARE(got.price, price);
        if (from.isEmpty()) {
            QVERIFY(got.message.isEmpty());
        } else {
            // The expected message carries the price, the source note's date (date only, as in
            // from) and the delivery number found by lookup, for example 上次价格 12.50（2026-03-05，单号
            // …）.
            const auto last = CustomerPrices::lookup(Customer, QStringLiteral("螺丝"), unit);
            QVERIFY(last);
            QCOMPARE(got.message, QStringLiteral("上次价格 %1（%2，单号 %3）").arg(price, from, last->deliveryNo));
        }
        // The kept table always equals one rebuilt from the notes.
        const QStringList kept = priceRows();
        QString error;
        // All seven columns are compared, including NoteID and DeliveryNO, so the upkeep after an
        // edit or delete must pick the same source note that a rebuild picks.
        QVERIFY2(CustomerPrices::rebuild(&error), qPrintable(error));
        QCOMPARE(priceRows(), kept);
    }

    // Two lines of one note for the same product: the later line is the price.
    void laterLineOfOneNoteWins()
    {
        TestEnv env;
        QVERIFY(env.ok());
        // Both lines share the same note date, product and unit (3.00, then 3.20). Only line order
        // can decide, and the expected 3.20 pins it to the later line.
        DeliveryNote n =
            oneLine(at("2026-03-02 08:00:00"), QStringLiteral("螺丝"), QStringLiteral("个"), QStringLiteral("3.00"));
        n.lines << DeliveryLine{QStringLiteral("螺丝"), QStringLiteral("个"), QStringLiteral("1"),
                                QStringLiteral("3.20"), QString()};
        QVERIFY(!store(n).isEmpty());
        QCOMPARE(CustomerPrices::lookup(Customer, QStringLiteral("螺丝"), QStringLiteral("个"))->price.toText(),
                 QStringLiteral("3.20"));
        const QStringList kept = priceRows();
        QString error;
        QVERIFY(CustomerPrices::rebuild(&error));
        QCOMPARE(priceRows(), kept);
    }

    // Deleting a period recomputes what the deleted notes were the source of.
    void deletingAPeriodFallsBack()
    {
        // The time is fixed at 2026-03-31, so bounds(2), marked as this month, covers the 03-10
        // note but not the 02-10 one.
        TestEnv env(true, QDateTime(QDate(2026, 3, 31), QTime(10, 0)));
        QVERIFY(env.ok());
        QVERIFY(!store(oneLine(at("2026-02-10 09:00:00"), QStringLiteral("螺丝"), QStringLiteral("个"),
                               QStringLiteral("8.00")))
                     .isEmpty());
        QVERIFY(!store(oneLine(at("2026-03-10 09:00:00"), QStringLiteral("螺丝"), QStringLiteral("个"),
                               QStringLiteral("9.00")))
                     .isEmpty());
        QVERIFY(DeliveryStore::DeleteAll(DeliveryPeriod::bounds(2)).ok); // this month
        // Only the March note was the source, and with it gone the February 8.00 becomes the price
        // again.
        QCOMPARE(CustomerPrices::lookup(Customer, QStringLiteral("螺丝"), QStringLiteral("个"))->price.toText(),
                 QStringLiteral("8.00"));
        // bounds(0) also removes the February note, leaving no history, so lookup returns no
        // value.
        QVERIFY(DeliveryStore::DeleteAll(DeliveryPeriod::bounds(0)).ok);
        QVERIFY(!CustomerPrices::lookup(Customer, QStringLiteral("螺丝"), QStringLiteral("个")));
    }

    // Names that read as one (width, case of any script) share one last
    // price, the newest, whichever spelling asks; other names keep their own.
    void namesReadAsOne_data()
    {
        QTest::addColumn<QString>("customerA");
        QTest::addColumn<QString>("productA");
        QTest::addColumn<QString>("customerB");
        QTest::addColumn<QString>("productB");
        QTest::addColumn<bool>("one");
        // The two names differ only in a full-width letter A at the end.
        const QString a = QStringLiteral("东风五金A"), wideA = QStringLiteral("东风五金Ａ");
        QTest::newRow("product width") << Customer << "螺丝M6" << Customer << "螺丝Ｍ６" << true;
        QTest::newRow("product case") << Customer << "bolt m6" << Customer << "BOLT M6" << true;
        QTest::newRow("wide capitals") << Customer << "ＢＯＬＴ" << Customer << "bolt" << true;
        QTest::newRow("Greek case") << Customer << "Ω形卡" << Customer << "ω形卡" << true;
        QTest::newRow("customer width") << a << "螺丝" << wideA << "螺丝" << true;
        // M6 and M8 differ by a digit, not by width or case, so they stay two products.
        QTest::newRow("other size") << Customer << "螺丝M6" << Customer << "螺丝M8" << false;
        QTest::newRow("other customer") << Customer << "螺丝" << QStringLiteral("别家") << "螺丝" << false;
    }
    // A is stored at 03-01 for 0.30 and B at 03-02 for 0.35. When they read as one, a single row
    // holds 0.35 for both spellings; otherwise each keeps its own price.
    void namesReadAsOne()
    {
        QFETCH(QString, customerA);
        QFETCH(QString, productA);
        QFETCH(QString, customerB);
        QFETCH(QString, productB);
        QFETCH(bool, one);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const QString unit = QStringLiteral("个");
        QVERIFY(!store(oneLine(at("2026-03-01 09:00:00"), productA, unit, QStringLiteral("0.30"), customerA)).isEmpty());
        const QString later =
            store(oneLine(at("2026-03-02 09:00:00"), productB, unit, QStringLiteral("0.35"), customerB));
        QVERIFY(!later.isEmpty());
        // One row when the names are read as one, otherwise one row per name.
        QCOMPARE(priceRows().size(), one ? 1 : 2);
        const QString forA = one ? QStringLiteral("0.35") : QStringLiteral("0.30");
        QCOMPARE(CustomerPrices::lookup(customerA, productA, unit)->price.toText(), forA);
        QCOMPARE(CustomerPrices::lookup(customerB, productB, unit)->price.toText(), QStringLiteral("0.35"));
        const QStringList kept = priceRows();
        QString error;
        QVERIFY2(CustomerPrices::rebuild(&error), qPrintable(error));
        // Only the row count is compared after the rebuild, so it is not pinned which spelling a
        // merged row keeps.
        QCOMPARE(priceRows().size(), kept.size());
        QCOMPARE(CustomerPrices::lookup(customerA, productA, unit)->price.toText(), forA);
        // The newer note gone, the older spelling's price is found again.
        QVERIFY(DeliveryStore::DeleteNote(later).ok);
        // After B's note is deleted, B still finds a price only if it reads as A, because A's 0.30
        // note remains; otherwise B has no history left.
        QCOMPARE(CustomerPrices::lookup(customerB, productB, unit).has_value(), one);
        QCOMPARE(CustomerPrices::lookup(customerA, productA, unit)->price.toText(), QStringLiteral("0.30"));
    }

    // An older database could hold a product's last price twice, once per
    // spelling: the upgrade keeps one row with the newest price and says
    // which rows it merged, after keeping a copy of the file.
    void upgradeMergesNamesReadAsOne_data()
    {
        QTest::addColumn<QString>("older");
        QTest::addColumn<QString>("newer");
        QTest::addColumn<bool>("serverHeldBoth"); // the server's collation let both in
        QTest::newRow("width") << "螺丝M6" << "螺丝Ｍ６" << false;
        QTest::newRow("wide capitals") << "ＢＯＬＴ" << "bolt" << false;
        // A trailing blank; per serverHeldBoth, the server's collation let both spellings in.
        QTest::newRow("blank after") << "螺丝M6" << "螺丝M6 " << true;
    }
    void upgradeMergesNamesReadAsOne()
    {
        QFETCH(QString, older);
        QFETCH(QString, newer);
        QFETCH(bool, serverHeldBoth);
        TestEnv env;
        QVERIFY(env.ok());
        // On the server, rows for the other spellings could never have been stored side by side,
        // so there is nothing to merge.
        if (Database::isServer() && !serverHeldBoth)
            QSKIP("the server never held both spellings");
        // Notes 1 and 2 are two spellings of one product, the newer at 0.35. Note 3 is another
        // product and must come through unchanged and unmentioned.
        const struct {
            const char *no, *when;
            QString product;
            const char *price;
            int cents;
        } lines[] = {{"0000001", "2026-03-01 09:00:00", older, "0.30", 30},
                     {"0000002", "2026-03-02 09:00:00", newer, "0.35", 35},
                     {"0000003", "2026-03-03 09:00:00", QStringLiteral("垫片"), "1.00", 100}};
        for (const auto &l : lines) {
            const QString no = QString::fromLatin1(l.no);
            rawNote(no, l.when, Customer, l.price);
            // "index" is quoted because it is an SQL keyword. Each note gets one line with Num 1,
            // so SubTotal equals the price.
            QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_DeliveryDetail (\"index\", DeliveryNO, "
                                                         "Product, ProUnit, Price, Num, SubTotal) "
                                                         "VALUES (1, ?, ?, '个', ?, 1, ?)"),
                                          {no, l.product, QString::fromLatin1(l.price), QString::fromLatin1(l.price)}));
        }
        // After this call the old-style rows below can be stored one per spelling, which the count
        // of 3 confirms.
        QVERIFY(customerPricesBeforeKeys());
        qlonglong id = 0;
        // ++id gives the three rows the ids 1, 2 and 3.
        for (const auto &l : lines)
            QVERIFY(insertOldCustomerPrice(Customer, l.product, l.cents, QString::fromLatin1(l.no),
                                           QString::fromLatin1(l.when), ++id));
        QCOMPARE(priceRows().size(), 3);

        QString error;
        QStringList notes;
        // notes receives a human-readable report of each merge the upgrade made.
        QVERIFY2(Schema::migrate(Database::connection(), &error, &notes), qPrintable(error));
        QCOMPARE(Schema::currentVersion(Database::connection()), Schema::latestVersion());
        // Three rows become two: the two spellings merge and 垫片 keeps its row.
        QCOMPARE(priceRows().size(), 2);
        // Asking with the older spelling returns the newer note's 0.35, since the newest price
        // wins the merge.
        QCOMPARE(CustomerPrices::lookup(Customer, older, QStringLiteral("个"))->price.toText(), QStringLiteral("0.35"));
        QCOMPARE(CustomerPrices::lookup(Customer, QStringLiteral("垫片"), QStringLiteral("个"))->price.toText(),
                 QStringLiteral("1.00"));
        QCOMPARE(notes.size(), 1);
        // The report names the newer spelling before the older one and states the price kept.
        QVERIFY2(notes[0].contains(QStringLiteral("客户“%1”的%2、%3（单位 个）合并为一条，保留最新的单价 0.35")
                                       .arg(Customer, newer, older)),
                 qPrintable(notes[0]));
        QVERIFY(!notes[0].contains(QStringLiteral("垫片")));
        // The backup copy beside the database file is checked only for the embedded file.
        if (!Database::isServer())
            QVERIFY(QFile::exists(Database::connection().databaseName() + QStringLiteral(".v10-backup")));
        // From now on the two spellings cannot come apart again.
        QVERIFY(!store(oneLine(at("2026-03-04 09:00:00"), older, QStringLiteral("个"), QStringLiteral("0.40"))).isEmpty());
        QCOMPARE(CustomerPrices::lookup(Customer, newer, QStringLiteral("个"))->price.toText(), QStringLiteral("0.40"));
        QCOMPARE(priceRows().size(), 2);
    }

    // The last step changes the server alone: an embedded file that lacks
    // only it is not copied aside and nobody is told to wait; on the server
    // a key still follows its name, and a later note's price taken over by
    // an update keeps the row's keys.
    void serverOnlyStep()
    {
        TestEnv env;
        QVERIFY(env.ok());
        QVERIFY(!store(oneLine(at("2026-03-01 09:00:00"), QStringLiteral("螺丝M6"), QStringLiteral("个"),
                               QStringLiteral("0.30")))
                     .isEmpty());
        // Going back one version means migrate runs only the last step.
        QVERIFY(setSchemaVersion(Schema::latestVersion() - 1));
        bool told = false;
        // The callback records whether migrate announces an upgrade. It is cleared right after
        // migrate so later tests do not inherit it.
        Schema::setUpgradeStarting([&told] { told = true; });
        QString error;
        QStringList notes;
        const bool migrated = Schema::migrate(Database::connection(), &error, &notes);
        Schema::setUpgradeStarting({});
        QVERIFY2(migrated, qPrintable(error));
        QCOMPARE(Schema::currentVersion(Database::connection()), Schema::latestVersion());
        // Only the server is told to wait.
        QCOMPARE(told, Database::isServer());
        const QString copy = Database::connection().databaseName()
                             + QStringLiteral(".v%1-backup").arg(Schema::latestVersion() - 1);
        // An embedded file that lacked only the last step gets no copy at the previous version's
        // name.
        QVERIFY(!QFile::exists(copy));

        // A note under the full-width spelling updates the existing row: the half-width name now
        // finds 0.35.
        QVERIFY(!store(oneLine(at("2026-03-02 09:00:00"), QStringLiteral("螺丝Ｍ６"), QStringLiteral("个"),
                               QStringLiteral("0.35")))
                     .isEmpty());
        QCOMPARE(CustomerPrices::lookup(Customer, QStringLiteral("螺丝M6"), QStringLiteral("个"))->price.toText(),
                 QStringLiteral("0.35"));
        QSqlQuery q(Database::connection());
        // The update renames the product in every row. The price is then found under the new name
        // only, and no longer under the old one.
        QVERIFY(q.exec(QStringLiteral("UPDATE tb_CustomerPrice SET Product = '垫片'")));
        QCOMPARE(CustomerPrices::lookup(Customer, QStringLiteral("垫片"), QStringLiteral("个"))->price.toText(),
                 QStringLiteral("0.35"));
        QVERIFY(!CustomerPrices::lookup(Customer, QStringLiteral("螺丝M6"), QStringLiteral("个")));
    }

    // A database from before the table existed gets it filled on upgrade.
    void upgradeFillsTheTable()
    {
        TestEnv env;
        QVERIFY(env.ok());
        QVERIFY(!store(oneLine(at("2026-03-01 09:00:00"), QStringLiteral("螺丝"), QStringLiteral("个"),
                               QStringLiteral("10.00")))
                     .isEmpty());
        QVERIFY(!store(oneLine(at("2026-03-03 09:00:00"), QStringLiteral("垫片"), QStringLiteral("包"),
                               QStringLiteral("4.40")))
                     .isEmpty());
        // Two notes give two price rows, kept for comparison after the tables are recreated.
        const QStringList kept = priceRows();
        QCOMPARE(kept.size(), 2);
        QSqlDatabase db = Database::connection();
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("DROP TABLE tb_CustomerPrice")));
        QVERIFY(q.exec(QStringLiteral("DROP TABLE tb_Receipt")));
        // Back to the version before receipts and last prices.
        QVERIFY(setSchemaVersion(3));
        QString error;
        // Migrating from version 3 must recreate the table and fill it from the stored notes, down
        // to the same source note for each row.
        QVERIFY2(Schema::migrate(db, &error), qPrintable(error));
        QCOMPARE(priceRows(), kept);
    }
};

// Receipts: anyone records, administrators change and delete.
class TestReceipts : public QObject
{
    Q_OBJECT
private slots:
    void rights()
    {
        TestEnv env;
        QVERIFY(env.ok());
        // A plain user may add a receipt but, as checked below, may not change or delete one.
        loginAs(GlobalHelper::PowerUser);
        addCustomer(Customer);
        // The id is 0 when adding and the new id comes back in added.id. The creator field is left
        // empty, so the name stored comes from the logged-in session.
        LedgerStore::Receipt r{0,
                               at("2026-03-02 10:00:00"),
                               Customer,
                               Money::fromCents(12345),
                               QStringLiteral("微信"),
                               QStringLiteral("三月货款"),
                               QString()};
        const LedgerStore::Result added = LedgerStore::AddReceipt(r);
        QVERIFY2(added.ok, qPrintable(added.message));
        auto stored = LedgerStore::LoadReceipt(added.id);
        QVERIFY(stored);
        QCOMPARE(stored->createRealName, QStringLiteral("张会计"));
        QCOMPARE(stored->amount.cents(), 12345);
        QCOMPARE(stored->date, r.date);

        // The update and delete attempted by the non-administrator are refused with their own
        // messages, and the stored amount stays 12345 cents.
        r.id = added.id;
        r.amount = Money::fromCents(100);
        const LedgerStore::Result u1 = LedgerStore::UpdateReceipt(r);
        QVERIFY(!u1.ok);
        QCOMPARE(u1.message, LedgerStore::AdminOnlyEdit);
        const LedgerStore::Result d1 = LedgerStore::DeleteReceipt(r.id);
        QVERIFY(!d1.ok);
        QCOMPARE(d1.message, LedgerStore::AdminOnlyDelete);
        QCOMPARE(LedgerStore::LoadReceipt(r.id)->amount.cents(), 12345);

        loginAs(GlobalHelper::PowerAdmin);
        // Changing the current real name shows that an update keeps the original creator.
        GlobalHelper::CurrentRealName = QStringLiteral("老板");
        QVERIFY(LedgerStore::UpdateReceipt(r).ok);
        stored = LedgerStore::LoadReceipt(r.id);
        QCOMPARE(stored->amount.cents(), 100);
        QCOMPARE(stored->createRealName, QStringLiteral("张会计")); // who entered it stays
        QVERIFY(LedgerStore::DeleteReceipt(r.id).ok);
        QVERIFY(!LedgerStore::LoadReceipt(r.id));
        // A second delete fails, and so does an update of an id that no longer exists.
        const LedgerStore::Result gone = LedgerStore::DeleteReceipt(r.id);
        QVERIFY(!gone.ok);
        QVERIFY(!LedgerStore::UpdateReceipt(r).ok);
    }

    void refusesIncompleteReceipts_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<qlonglong>("cents");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("message");
        // A customer made only of blanks counts as no customer.
        QTest::newRow("no customer") << " " << 100LL << "现金"
                                     << "提示: 请填写客户名称！";
        QTest::newRow("zero") << "甲" << 0LL << "现金"
                              << "提示: 收款金额必须大于0！";
        // Zero and negative amounts get different messages; the negative one comes from a
        // LedgerStore constant.
        QTest::newRow("negative") << "甲" << -5LL << "现金" << LedgerStore::NegativeReceipt;
        QTest::newRow("unknown method") << "甲" << 100LL << "支票"
                                        << "提示: 请选择收款方式！";
    }
    void refusesIncompleteReceipts()
    {
        QFETCH(QString, customer);
        QFETCH(qlonglong, cents);
        QFETCH(QString, method);
        QFETCH(QString, message);
        TestEnv env;
        QVERIFY(env.ok());
        loginAs(GlobalHelper::PowerAdmin);
        const LedgerStore::Result r = LedgerStore::AddReceipt(
            {0, at("2026-03-02 10:00:00"), customer, Money::fromCents(cents), method, QString(), QString()});
        QVERIFY(!r.ok);
        QCOMPARE(r.message, message);
        // A refused receipt must leave no row behind.
        QCOMPARE(receiptCount(), 0);
    }

    // Money reaches a listed customer: the typed name (any width or case)
    // or code finds it and the receipt takes its spelling; a name of no
    // customer is stored only when the customer is added with it.
    void receiptReachesTheListedCustomer_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("stored"); // empty: refused
        // Full-width letters, case and surrounding blanks are ignored; the code c9 matches C9
        // regardless of case. In every matching case the receipt is stored under the listed
        // spelling.
        QTest::newRow("full width") << "Ａｂｃ建材" << false << "Abc建材";
        QTest::newRow("case and blanks") << " ABC建材 " << false << "Abc建材";
        QTest::newRow("code") << "c9" << false << "Abc建材";
        QTest::newRow("unknown refused") << "Nobody Ltd" << false << "";
        QTest::newRow("unknown added") << "Nobody Ltd" << true << "Nobody Ltd";
    }
    void receiptReachesTheListedCustomer()
    {
        QFETCH(QString, typed);
        QFETCH(bool, add);
        QFETCH(QString, stored);
        TestEnv env;
        QVERIFY(env.ok());
        loginAs(GlobalHelper::PowerUser);
        addCustomer(QStringLiteral("Abc建材"), QStringLiteral("C9"));
        // The second argument lets an unknown name be added as a new customer instead of refusing
        // the receipt.
        const LedgerStore::Result r = LedgerStore::AddReceipt(
            {0, at("2026-03-02 10:00:00"), typed, Money::fromCents(500), QStringLiteral("现金"), QString(), QString()},
            add);
        QCOMPARE(r.ok, !stored.isEmpty());
        // unknownCustomer is set exactly when the receipt is refused.
        QCOMPARE(r.unknownCustomer, stored.isEmpty());
        QCOMPARE(receiptCount(), stored.isEmpty() ? 0 : 1);
        if (stored.isEmpty())
            return;
        QCOMPARE(LedgerStore::LoadReceipt(r.id)->customer, stored);
        QSqlQuery q(Database::connection());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tb_Customer")) && q.next());
        // Adding the unknown customer makes two customer rows; a match leaves the single listed
        // one.
        QCOMPARE(q.value(0).toInt(), add ? 2 : 1);
    }

    // Receipts stored under a name of no customer are listed, and once
    // moved they count on that customer's statement.
    void orphanReceiptsAreListedAndMoved()
    {
        TestEnv env;
        QVERIFY(env.ok());
        loginAs(GlobalHelper::PowerAdmin);
        addCustomer(QStringLiteral("Abc建材"));
        rawReceipt("2026-03-02 10:00:00", QStringLiteral("Ａｂｃ建材"), 100); // reads as the customer: no orphan
        rawReceipt("2026-03-03 10:00:00", QStringLiteral("Abc建才"), 2000);   // a typo
        rawReceipt("2026-03-04 10:00:00", QStringLiteral("Nobody Ltd"), 30000);
        std::vector<QString> cells;
        int count = 0;
        Money total;
        // The results come back as a flat list of cells, LedgerStore::ReceiptColumns per row. The
        // count is 2 and the total is 20.00 + 300.00 = 320.00.
        QVERIFY(LedgerStore::OrphanReceipts(&cells, &count, &total));
        QCOMPARE(count, 2);
        QCOMPARE(total.toText(), QStringLiteral("320.00"));
        // Rows come newest first, so the first row is the 03-04 receipt and cell 3 is its
        // customer.
        QCOMPARE(cells[3], QStringLiteral("Nobody Ltd")); // newest first
        // Cell 1 of each row holds the receipt id, so the second row's id is one row width further
        // on.
        const QList<qlonglong> ids{cells[1].toLongLong(), cells[LedgerStore::ReceiptColumns + 1].toLongLong()};

        loginAs(GlobalHelper::PowerUser);
        // Moving receipts is an edit, so a plain user gets the administrator-only edit message.
        QCOMPARE(LedgerStore::MoveReceipts(ids, QStringLiteral("Abc建材")).message, LedgerStore::AdminOnlyEdit);
        loginAs(GlobalHelper::PowerAdmin);
        // A target that is not a listed customer is refused. The full-width lowercase target then
        // matches Abc建材.
        QVERIFY(!LedgerStore::MoveReceipts(ids, QStringLiteral("Nobody")).ok);
        QVERIFY(LedgerStore::MoveReceipts(ids, QStringLiteral("ａｂｃ建材")).ok);
        QVERIFY(LedgerStore::OrphanReceipts(&cells, &count, &total));
        QCOMPARE(count, 0);
        LedgerStore::Statement s;
        QString error;
        QVERIFY(LedgerStore::BuildStatement(QStringLiteral("Abc建材"), QDate(2026, 3, 1), QDate(2026, 3, 31), false, &s,
                                            &error));
        // All three receipts now count: 1.00 + 20.00 + 300.00 = 321.00.
        QCOMPARE(s.receipts, 3);
        QCOMPARE(s.received.toText(), QStringLiteral("321.00"));
    }
};

// A statement checked against figures worked out by hand.
class TestStatement : public QObject
{
    Q_OBJECT
private:
    // Notes go in with quantity 1, so each note is worth its amount. Receipt amounts are parsed
    // with the leading '-' removed, so a receipt is always positive.
    void fixture()
    {
        loginAs(GlobalHelper::PowerAdmin);
        const struct {
            const char *when;
            const char *amount; // a note; a receipt when it starts with "-"
            QString customer;
        } rows[] = {
            {"2026-02-10 10:00:00", "100.00", Customer},
            {"2026-02-20 15:00:00", "-30.00", Customer},
            {"2026-02-28 23:59:59", "50.00", Customer}, // last second before March
            {"2026-03-01 00:00:00", "20.00", Customer}, // first moment of March
            {"2026-03-15 12:00:00", "-40.00", Customer},
            {"2026-03-15 12:00:00", "7.25", Customer}, // same moment: the note comes first
            {"2026-03-31 23:59:59", "5.50", Customer},
            {"2026-04-01 00:00:00", "1000.00", Customer}, // after March
            {"2026-03-10 09:00:00", "999.00", QStringLiteral("别家")},
        };
        for (const auto &r : rows) {
            const QString amount = QString::fromLatin1(r.amount);
            if (amount.startsWith(QLatin1Char('-'))) {
                QVERIFY(LedgerStore::AddReceipt({0, at(r.when), r.customer, *Money::parse(amount.mid(1)),
                                                 QStringLiteral("转账"), QString(), QString()})
                            .ok);
            } else {
                QVERIFY(!store(oneLine(at(r.when), QStringLiteral("货"), QStringLiteral("批"), amount, r.customer))
                             .isEmpty());
            }
        }
    }

private slots:
    void balancesAcrossPeriodBoundary_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("opening");
        QTest::addColumn<QStringList>("lines"); // "kind amount balance"
        QTest::addColumn<QString>("closing");
        // February: 100.00, then 70.00 after the 30.00 receipt, then 120.00 after the 02-28
        // 23:59:59 note.
        QTest::newRow("February") << QDate(2026, 2, 1) << QDate(2026, 2, 28) << "0.00"
                                  << QStringList{"送 100.00 100.00", "收 30.00 70.00", "送 50.00 120.00"} << "120.00";
        // March opens at 120.00. At 03-15 12:00 the 7.25 note comes before the 40.00 receipt:
        // 140.00, 147.25, 107.25, then 112.75.
        QTest::newRow("March") << QDate(2026, 3, 1) << QDate(2026, 3, 31) << "120.00"
                               << QStringList{"送 20.00 140.00", "送 7.25 147.25", "收 40.00 107.25", "送 5.50 112.75"}
                               << "112.75";
        // A one-day range still opens with everything before it and includes the note at 00:00:00.
        QTest::newRow("one day at the boundary")
            << QDate(2026, 3, 1) << QDate(2026, 3, 1) << "120.00" << QStringList{"送 20.00 140.00"} << "140.00";
        // April opens at March's close, and the other customer's 999.00 never appears.
        QTest::newRow("April") << QDate(2026, 4, 1) << QDate(2026, 4, 30) << "112.75"
                               << QStringList{"送 1000.00 1112.75"} << "1112.75";
    }
    void balancesAcrossPeriodBoundary()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, opening);
        QFETCH(QStringList, lines);
        QFETCH(QString, closing);
        TestEnv env;
        QVERIFY(env.ok());
        fixture();
        LedgerStore::Statement s;
        QString error;
        QVERIFY2(LedgerStore::BuildStatement(Customer, first, last, false, &s, &error), qPrintable(error));
        QCOMPARE(s.opening.toText(), opening);
        QStringList got;
        for (const LedgerStore::StatementLine &l : s.lines)
            got << QStringLiteral("%1 %2 %3")
                       .arg(l.kind == LedgerStore::StatementLine::Delivery ? QStringLiteral("送")
                                                                           : QStringLiteral("收"),
                            (l.kind == LedgerStore::StatementLine::Delivery ? l.delivered : l.received).toText(),
                            l.balance.toText());
        QCOMPARE(got, lines);
        QCOMPARE(s.closing.toText(), closing);
        // Every statement must satisfy opening + delivered − received = closing, in cents.
        QCOMPARE(s.opening.cents() + s.delivered.cents() - s.received.cents(), s.closing.cents());
    }

    void detailsAndBalances()
    {
        TestEnv env;
        QVERIFY(env.ok());
        fixture();
        LedgerStore::Statement s;
        QString error;
        QVERIFY(LedgerStore::BuildStatement(Customer, QDate(2026, 3, 1), QDate(2026, 3, 31), true, &s, &error));
        // Details read "product unit quantity × price = total". lines[2] is the 40.00 receipt, by
        // the order traced above.
        QCOMPARE(s.lines.first().details, QStringList{QStringLiteral("货 批 1 × 20.00 = 20.00")});
        QVERIFY(s.lines[2].details.isEmpty()); // a receipt has no lines
        // Balances covers all dates: 112.75 + 1000.00 = 1112.75 for the customer, and 999.00 for
        // the other one.
        const QHash<QString, Money> b = LedgerStore::Balances(&error);
        QCOMPARE(b.value(Customer).toText(), QStringLiteral("1112.75"));
        QCOMPARE(b.value(QStringLiteral("别家")).toText(), QStringLiteral("999.00"));
    }

    void refusesBadInput()
    {
        TestEnv env;
        QVERIFY(env.ok());
        LedgerStore::Statement s;
        QString error;
        // An empty customer is checked first, then a start date later than the end date.
        QVERIFY(!LedgerStore::BuildStatement(QString(), QDate(2026, 3, 1), QDate(2026, 3, 31), false, &s, &error));
        QCOMPARE(error, QStringLiteral("请选择客户！"));
        QVERIFY(!LedgerStore::BuildStatement(Customer, QDate(2026, 3, 2), QDate(2026, 3, 1), false, &s, &error));
        QCOMPARE(error, QStringLiteral("开始日期不能晚于结束日期！"));
    }

    // One customer, whatever width or case its notes and receipts were
    // stored under: the same figures on the file and on the server.
    void nameVariantsAreOneCustomer()
    {
        TestEnv env;
        QVERIFY(env.ok());
        loginAs(GlobalHelper::PowerAdmin);
        addCustomer(QStringLiteral("Abc建材"));
        // V1 falls before March, so it forms the opening 100.00. V2 and V3 count in March, while
        // V4's added 二店 makes it another customer.
        rawNote(QStringLiteral("V1"), "2026-02-27 10:00:00", QStringLiteral("Ａｂｃ建材"), "100.00");
        rawNote(QStringLiteral("V2"), "2026-03-02 10:00:00", QStringLiteral("ABC建材"), "20.50");
        rawNote(QStringLiteral("V3"), "2026-03-03 10:00:00", QStringLiteral(" abc建材"), "1.25");
        rawNote(QStringLiteral("V4"), "2026-03-04 10:00:00", QStringLiteral("Abc建材 二店"), "999.00");
        rawReceipt("2026-03-05 10:00:00", QStringLiteral("ａｂｃ建材"), 5000);
        LedgerStore::Statement s;
        QString error;
        QVERIFY(LedgerStore::BuildStatement(QStringLiteral("abc建材"), QDate(2026, 3, 1), QDate(2026, 3, 31), false, &s,
                                            &error));
        QCOMPARE(s.opening.toText(), QStringLiteral("100.00"));
        QCOMPARE(s.notes, 2);
        QCOMPARE(s.receipts, 1);
        // 100.00 + 20.50 + 1.25 − 50.00 = 71.75.
        QCOMPARE(s.closing.toText(), QStringLiteral("71.75"));
        const QHash<QString, Money> b = LedgerStore::Balances(&error);
        // Balances is keyed by balanceKey, so lookups must go through it rather than use the raw
        // name.
        QCOMPARE(b.value(LedgerStore::balanceKey(QStringLiteral("Abc建材"))).toText(), QStringLiteral("71.75"));
        QCOMPARE(b.value(LedgerStore::balanceKey(QStringLiteral("ABC建材 二店"))).toText(), QStringLiteral("999.00"));
    }

    // Paid in advance reads 预收, on screen and in words, never a minus.
    void balanceBelowZeroIsPaidInAdvance_data()
    {
        QTest::addColumn<qlonglong>("cents");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        // Amounts of a thousand or more get grouping commas only in the default form. A negative
        // balance shows its absolute value after 预收, as in −5 cents giving 预收 0.05.
        QTest::newRow("zero") << 0LL << "0.00" << "0.00";
        QTest::newRow("owed") << 123450LL << "1,234.50" << "1234.50";
        QTest::newRow("advance") << -9836937LL << "预收 98,369.37" << "预收 98369.37";
        QTest::newRow("small advance") << -5LL << "预收 0.05" << "预收 0.05";
    }
    void balanceBelowZeroIsPaidInAdvance()
    {
        QFETCH(qlonglong, cents);
        QFETCH(QString, text);
        QFETCH(QString, plain);
        TestEnv env;
        QCOMPARE(LedgerStore::balanceText(Money::fromCents(cents)), text);
        QCOMPARE(LedgerStore::balanceText(Money::fromCents(cents), false), plain);
        const QString words = LedgerStore::balanceWords(Money::fromCents(cents));
        QVERIFY2(!words.contains(QStringLiteral("负")), qPrintable(words));
        // The words form starts with 预收 exactly when the balance is below zero.
        QCOMPARE(words.startsWith(QStringLiteral("预收")), cents < 0);
    }
};

KAIDAN_TEST(TestCustomerPrice)
KAIDAN_TEST(TestReceipts)
KAIDAN_TEST(TestStatement)
#include "tst_Ledger.moc"
