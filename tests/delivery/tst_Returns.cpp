#include "CustomerPrices.h"
#include "Database.h"
#include "DeliveryListModel.h"
#include "DeliveryNumber.h"
#include "DeliveryPeriod.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "KindHelpers.h"
#include "LedgerStore.h"
#include "QueryScalar.h"
#include "Schema.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

// Returns (goods a customer sends back) through the stores: their own
// numbering, their sign in every sum, the last price they leave alone and
// the limit of a return made from a stored note.
namespace {

struct Line {
    const char *product;
    const char *quantity;
    const char *price;
};

DeliveryNote makeNote(NoteKind kind, const QList<Line> &lines, const QDateTime &when,
                      const QString &sourceNo = QString(), const QString &customer = QStringLiteral("东风五金"))
{
    DeliveryNote n;
    n.kind = kind;
    n.sourceNo = sourceNo;
    n.deliveryDate = when;
    n.customerName = customer;
    n.createRealName = GlobalHelper::CurrentRealName;
    for (const Line &l : lines)
        n.lines << DeliveryLine{QString::fromUtf8(l.product), QStringLiteral("个"), QString::fromUtf8(l.quantity),
                                QString::fromUtf8(l.price), QString()};
    return n;
}

QDateTime day(int d, int hour = 9)
{
    return QDateTime(QDate(2026, 3, d), QTime(hour, 0));
}

QString store(const DeliveryNote &n)
{
    const DeliveryStore::Result r = DeliveryStore::AddNote(n);
    if (!r.ok)
        qWarning("%s", qPrintable(r.message));
    return r.ok ? r.deliveryNo : QString();
}

int notes()
{
    return QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")).toInt();
}

} // namespace

Q_DECLARE_METATYPE(Line)

class TestReturns : public QObject
{
    Q_OBJECT
private slots:
    void init() { loginAs(GlobalHelper::PowerAdmin); }

    // Deliveries and returns draw on counters of their own; a return is
    // stored with a positive amount and its kind.
    void returnsAreNumberedApart()
    {
        TestEnv env;
        QVERIFY(env.ok());
        const QString nextDelivery = GlobalHelper::MakeDeliveryNO();
        QCOMPARE(GlobalHelper::MakeDeliveryNO(NoteKind::Return), QStringLiteral("TH0000001"));
        const QString r1 = store(makeNote(NoteKind::Return, {{"螺丝", "3", "2.00"}}, day(2)));
        const QString r2 = store(makeNote(NoteKind::Return, {{"螺丝", "1", "2.00"}}, day(3)));
        QCOMPARE(r1, QStringLiteral("TH0000001"));
        QCOMPARE(r2, QStringLiteral("TH0000002"));
        QCOMPARE(GlobalHelper::MakeDeliveryNO(), nextDelivery);
        const QString d = store(makeNote(NoteKind::Delivery, {{"螺丝", "1", "2.00"}}, day(3)));
        QCOMPARE(d, nextDelivery);
        QCOMPARE(GlobalHelper::MakeDeliveryNO(NoteKind::Return), QStringLiteral("TH0000003"));
        QCOMPARE(QueryScalar(QStringLiteral("SELECT TotalMoney FROM tb_DeliveryMain WHERE DeliveryNO = ?"), {r1})
                     .toDouble(),
                 6.0);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT NoteKind FROM tb_DeliveryMain WHERE DeliveryNO = ?"), {r1}).toInt(),
                 1);
        const auto loaded = DeliveryStore::LoadNote(r1);
        QVERIFY(loaded);
        QCOMPARE(loaded->kind, NoteKind::Return);

        // The return rule is set like the delivery rule, and a number taken
        // by a delivery is stepped over.
        QVERIFY(GlobalHelper::WriteDeliveryNOSettings({QStringLiteral("R"), false, QStringLiteral("07")},
                                                      NoteKind::Return));
        QVERIFY(GlobalHelper::WriteDeliveryNOSettings({QStringLiteral("R"), false, QStringLiteral("07")}));
        QCOMPARE(store(makeNote(NoteKind::Delivery, {{"螺丝", "1", "2.00"}}, day(4))), QStringLiteral("R07"));
        QCOMPARE(store(makeNote(NoteKind::Return, {{"螺丝", "1", "2.00"}}, day(4))), QStringLiteral("R08"));
    }

    // What the customer owes goes down by a return: in the balance, the
    // statement (its own line, below zero) and the whole ledger.
    void returnsCountBelowZero()
    {
        TestEnv env;
        QVERIFY(env.ok());
        QVERIFY(!store(makeNote(NoteKind::Delivery, {{"螺丝", "10", "2.00"}}, day(1))).isEmpty());
        QVERIFY(!store(makeNote(NoteKind::Return, {{"螺丝", "3", "2.00"}}, day(5))).isEmpty());
        QVERIFY(!store(makeNote(NoteKind::Return, {{"螺丝", "1", "2.00"}}, day(20))).isEmpty());
        QString error;
        const QHash<QString, Money> balances = LedgerStore::Balances(&error);
        QCOMPARE(balances.value(LedgerStore::balanceKey(QStringLiteral("东风五金"))).toText(), QStringLiteral("12.00"));
        const auto ledger = LedgerStore::LedgerOf(QStringLiteral("东风五金"));
        QVERIFY(ledger);
        QCOMPARE(ledger->balance.toText(), QStringLiteral("12.00"));

        // The period starts after the first return: it is in the opening balance.
        LedgerStore::Statement s;
        QVERIFY2(LedgerStore::BuildStatement(QStringLiteral("东风五金"), QDate(2026, 3, 10), QDate(2026, 3, 31), true,
                                             &s, &error),
                 qPrintable(error));
        QCOMPARE(s.opening.toText(), QStringLiteral("14.00"));
        QCOMPARE(s.lines.size(), 1);
        QCOMPARE(s.lines[0].kind, LedgerStore::StatementLine::Return);
        QCOMPARE(s.lines[0].kindText(), QStringLiteral("退货单"));
        QCOMPARE(s.lines[0].delivered.toText(), QStringLiteral("-2.00"));
        QCOMPARE(s.lines[0].balance.toText(), QStringLiteral("12.00"));
        QCOMPARE(s.delivered.toText(), QStringLiteral("-2.00"));
        QCOMPARE(s.closing.toText(), QStringLiteral("12.00"));
    }

    // A return at another price never becomes the customer's last price,
    // however it is stored, changed or deleted, nor when prices are rebuilt.
    void returnLeavesLastPriceAlone()
    {
        TestEnv env;
        QVERIFY(env.ok());
        const QString d = store(makeNote(NoteKind::Delivery, {{"螺丝", "10", "2.00"}}, day(1)));
        const QString r = store(makeNote(NoteKind::Return, {{"螺丝", "2", "1.50"}}, day(2)));
        QVERIFY(!r.isEmpty());
        const auto check = [&d](const char *when) {
            const auto last = CustomerPrices::lookup(QStringLiteral("东风五金"), QStringLiteral("螺丝"), QStringLiteral("个"));
            QVERIFY2(last, when);
            QCOMPARE(last->price.toText(), QStringLiteral("2.00"));
            QCOMPARE(last->deliveryNo, d);
        };
        check("stored");
        QVERIFY(DeliveryStore::UpdateNote(r, makeNote(NoteKind::Return, {{"螺丝", "2", "1.20"}}, day(3))).ok);
        check("changed");
        QString error;
        QVERIFY2(CustomerPrices::rebuild(&error), qPrintable(error));
        check("rebuilt");
        // The delivery gone, the return is no source either.
        QVERIFY(DeliveryStore::DeleteNote(d).ok);
        QVERIFY(!CustomerPrices::lookup(QStringLiteral("东风五金"), QStringLiteral("螺丝"), QStringLiteral("个")));
    }

    // A return from a stored note takes no more than was delivered less what
    // earlier returns took; the fault names its row and field and nothing
    // is stored, nor does the return counter move.
    void returnFromNoteIsLimited_data()
    {
        QTest::addColumn<QList<Line>>("lines");
        QTest::addColumn<int>("badLine");   // -1: stored
        QTest::addColumn<int>("badColumn");
        QTest::addColumn<QString>("says");
        QTest::newRow("all that is left") << QList<Line>{{"螺丝", "6", "2.00"}, {"垫片", "5", "0.10"}} << -1 << -1
                                          << QString();
        QTest::newRow("one more than left") << QList<Line>{{"垫片", "1", "0.10"}, {"螺丝", "6.5", "2.00"}} << 1 << 3
                                            << QStringLiteral("第2行的【数量】超过可退数量");
        QTest::newRow("over across two lines") << QList<Line>{{"螺丝", "4", "2.00"}, {"螺丝", "3", "2.00"}} << 1 << 3
                                               << QStringLiteral("最多还能退 6");
        QTest::newRow("not on the note") << QList<Line>{{"钉子", "1", "0.50"}} << 0 << 1
                                         << QStringLiteral("不在原送货单");
    }
    void returnFromNoteIsLimited()
    {
        QFETCH(QList<Line>, lines);
        QFETCH(int, badLine);
        QFETCH(int, badColumn);
        QFETCH(QString, says);
        TestEnv env;
        QVERIFY(env.ok());
        const QString d =
            store(makeNote(NoteKind::Delivery, {{"螺丝", "6", "2.00"}, {"垫片", "5", "0.10"}, {"螺丝", "4", "2.00"}}, day(1)));
        QVERIFY(!store(makeNote(NoteKind::Return, {{"螺丝", "4", "2.00"}}, day(2), d)).isEmpty());
        const DeliveryStore::Returnable left = DeliveryStore::ReturnableOf(d);
        QVERIFY(left.ok);
        QCOMPARE(left.lines.size(), 2);
        QCOMPARE(left.lines[0].delivered.toQuantityText(), QStringLiteral("10"));
        QCOMPARE(left.lines[0].left().toQuantityText(), QStringLiteral("6"));
        const int before = notes();
        const QString counter = GlobalHelper::GetDeliveryNOBeginNum(NoteKind::Return);
        const DeliveryStore::Result r = DeliveryStore::AddNote(makeNote(NoteKind::Return, lines, day(3), d));
        QCOMPARE(r.ok, badLine < 0);
        if (badLine >= 0) {
            QVERIFY2(r.message.contains(says), qPrintable(r.message));
            QCOMPARE(r.line, badLine);
            QCOMPARE(r.column, badColumn);
            QCOMPARE(notes(), before);
            QCOMPARE(GlobalHelper::GetDeliveryNOBeginNum(NoteKind::Return), counter);
        } else {
            QCOMPARE(notes(), before + 1);
            QCOMPARE(DeliveryStore::ReturnableOf(d).lines[0].left().toQuantityText(), QStringLiteral("0"));
        }
    }

    // A changed return counts without its own earlier quantities; a return
    // cannot be made from a missing note or from another return.
    void returnFromNoteEdgeCases()
    {
        TestEnv env;
        QVERIFY(env.ok());
        const QString d = store(makeNote(NoteKind::Delivery, {{"螺丝", "10", "2.00"}}, day(1)));
        const QString r = store(makeNote(NoteKind::Return, {{"螺丝", "4", "2.00"}}, day(2), d));
        QVERIFY(!r.isEmpty());
        QVERIFY(DeliveryStore::UpdateNote(r, makeNote(NoteKind::Return, {{"螺丝", "10", "2.00"}}, day(2), d)).ok);
        const auto over = DeliveryStore::UpdateNote(r, makeNote(NoteKind::Return, {{"螺丝", "11", "2.00"}}, day(2), d));
        QVERIFY(!over.ok);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT TotalMoney FROM tb_DeliveryMain WHERE DeliveryNO = ?"), {r})
                     .toDouble(),
                 20.0);
        const struct {
            QString source;
            QString says;
        } refused[] = {{QStringLiteral("NOPE1"), QStringLiteral("不存在")}, {r, QStringLiteral("是退货单")}};
        for (const auto &c : refused) {
            const auto result = DeliveryStore::AddNote(makeNote(NoteKind::Return, {{"螺丝", "1", "2.00"}}, day(3), c.source));
            QVERIFY(!result.ok);
            QVERIFY2(result.message.contains(c.says), qPrintable(result.message));
            QVERIFY(!DeliveryStore::ReturnableOf(c.source).ok);
        }
    }

    // The history lists either kind alone, and says which a note is.
    void historyFiltersByKind()
    {
        TestEnv env;
        QVERIFY(env.ok());
        store(makeNote(NoteKind::Delivery, {{"螺丝", "10", "2.00"}}, day(1)));
        store(makeNote(NoteKind::Return, {{"螺丝", "1", "2.00"}}, day(2)));
        store(makeNote(NoteKind::Delivery, {{"螺丝", "2", "2.00"}}, day(3)));
        DeliveryListModel model;
        const struct {
            int kind;
            int count;
            QString first;
        } cases[] = {{DeliveryPeriod::AnyKind, 3, QStringLiteral("送货单")},
                     {0, 2, QStringLiteral("送货单")},
                     {1, 1, QStringLiteral("退货单")}};
        for (const auto &c : cases) {
            QVERIFY(model.reload(DeliveryPeriod::All, c.kind));
            QCOMPARE(model.rowCount(), c.count);
            QCOMPARE(model.data(model.index(0, DeliveryListModel::Kind)).toString(), c.first);
        }
        // Deleting what the returns list shows leaves the deliveries.
        QVERIFY(model.reload(DeliveryPeriod::All, 1));
        QCOMPARE(DeliveryStore::DeleteAll(model.bounds()).count, 1);
        QCOMPARE(notes(), 2);
    }

    // A file of the step before returns comes up with every note a delivery,
    // after a copy of it was kept.
    void olderFileUpgrades()
    {
        TestEnv env;
        QVERIFY(env.ok());
        store(makeNote(NoteKind::Delivery, {{"螺丝", "10", "2.00"}}, day(1)));
        QSqlQuery q(Database::connection());
        QVERIFY(q.exec(QStringLiteral("DROP INDEX IF EXISTS ix_DeliveryMain_CustomerKeyKindDate")));
        QVERIFY(q.exec(QStringLiteral("DROP INDEX IF EXISTS ix_DeliveryMain_SourceNO")));
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE tb_DeliveryMain DROP COLUMN NoteKind")));
        QVERIFY(q.exec(QStringLiteral("ALTER TABLE tb_DeliveryMain DROP COLUMN SourceNO")));
        if (Database::isServer())
            QVERIFY(q.exec(QStringLiteral("DELETE FROM tb_DeliveryNOSetting WHERE ID = 2")));
        QVERIFY(setSchemaVersion(8));
        QString error;
        // The program is told once that an upgrade of data begins, so it can say so.
        int told = 0;
        Schema::setUpgradeStarting([&told] { ++told; });
        QVERIFY2(Schema::migrate(Database::connection(), &error), qPrintable(error));
        QVERIFY2(Schema::migrate(Database::connection(), &error), qPrintable(error)); // up to date: nothing to say
        Schema::setUpgradeStarting({});
        QCOMPARE(told, 1);
        QCOMPARE(Schema::currentVersion(Database::connection()), Schema::latestVersion());
        QCOMPARE(QueryScalar(QStringLiteral("SELECT SUM(NoteKind) FROM tb_DeliveryMain")).toInt(), 0);
        QCOMPARE(LedgerStore::LedgerOf(QStringLiteral("东风五金"))->balance.toText(), QStringLiteral("20.00"));
        QCOMPARE(GlobalHelper::MakeDeliveryNO(NoteKind::Return), QStringLiteral("TH0000001"));
        if (!Database::isServer())
            QVERIFY(QFile::exists(Database::connection().databaseName() + QStringLiteral(".v8-backup")));
    }
};

KAIDAN_TEST(TestReturns)

#include "tst_Returns.moc"
