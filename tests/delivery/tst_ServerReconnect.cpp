#include "ADOHelper.h"
#include "Database.h"
#include "FilledEntry.h"
#include "DeliveryListModel.h"
#include "DeliveryPeriod.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "LedgerStore.h"
#include "ListGrid.h"
#include "PgServer.h"
#include "QueryScalar.h"
#include "ServerDatabase.h"
#include "ServerEnv.h"
#include "TestRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <functional>

// The shop's server is restarted (or down) while the program runs: the
// program connects again by itself, and never loses what is on screen.
namespace
{

DeliveryNote note(const QString &customer)
{
    DeliveryNote n;
    n.deliveryDate = QDateTime(QDate(2026, 3, 30), QTime(9, 0, 0));
    n.customerName = customer;
    n.lines << DeliveryLine{QStringLiteral("螺丝"), QStringLiteral("个"), QStringLiteral("4"), QStringLiteral("2.50"), {}};
    return n;
}

// A fresh database on the test server, open, an administrator logged in;
// closed again at the end.
struct OpenServer : ServerEnv {
    OpenServer()
    {
        if (error.isEmpty() && !Database::openServer(connection).ok)
            error = QStringLiteral("cannot open the test database");
        loginAs(GlobalHelper::PowerAdmin);
    }
    ~OpenServer() { Database::close(); }
};

bool restart(QString *why)
{
    return PgServer::halt(why) && PgServer::resume(why);
}

bool developerText(const QString &text)
{
    return text.contains(QLatin1String("函数名")) || text.contains(QLatin1String("FATAL")) ||
           text.contains(QLatin1String("QPSQL")) || text.contains(QLatin1String("terminating"));
}

} // namespace

class TestServerReconnect : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        Database::setReconnectPatienceMs(400);
    }

    // Typed before the restart, stored after it with one press of 新增.
    void storeAfterRestart()
    {
        KAIDAN_REQUIRE_SERVER();
        OpenServer s;
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        // A note stored before: the store's statements are prepared and kept.
        QVERIFY(DeliveryStore::AddNote(note(QStringLiteral("甲"))).ok);
        FilledEntry e;
        QString why;
        QVERIFY2(restart(&why), qPrintable(why));
        const quint64 before = Database::connectionGeneration();
        e.pressAdd();
        QCOMPARE(s.env.sink.messages.size(), 0);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain WHERE CustomerName = ?"),
                             {QStringLiteral("回连五金")})
                     .toInt(),
                 1);
        // Made again on the new connection: the next store needs no reconnection.
        QVERIFY(DeliveryStore::AddNote(note(QStringLiteral("乙"))).ok);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryDetail")).toInt(), 3);
        QCOMPARE(Database::connectionGeneration(), before + 1);
    }

    // Every read after a restart gives the rows, not blanks or a box.
    void readsAfterRestart_data()
    {
        QTest::addColumn<std::function<QString()>>("read");
        QTest::addColumn<QString>("expected");
        QTest::newRow("history list") << std::function<QString()>([] {
            DeliveryListModel m;
            m.reload(DeliveryPeriod::All);
            return QStringLiteral("%1 %2").arg(m.rowCount()).arg(m.data(m.index(0, DeliveryListModel::CustomerName)).toString());
        }) << QStringLiteral("2 乙");
        QTest::newRow("statement") << std::function<QString()>([] {
            LedgerStore::Statement st;
            QString error;
            if (!LedgerStore::BuildStatement(QStringLiteral("甲"), QDate(2026, 3, 1), QDate(2026, 3, 31), false, &st,
                                             &error))
                return error;
            return st.closing.toText();
        }) << QStringLiteral("10.00");
        QTest::newRow("field list") << std::function<QString()>([] {
            return ADOHelper::GetFieldList(QStringLiteral("SELECT CustomerName FROM tb_Customer ORDER BY CustomerName"))
                .join(QLatin1Char(','));
        }) << QStringLiteral("乙,甲");
    }
    void readsAfterRestart()
    {
        QFETCH(std::function<QString()>, read);
        QFETCH(QString, expected);
        KAIDAN_REQUIRE_SERVER();
        OpenServer s;
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        QVERIFY(DeliveryStore::AddNote(note(QStringLiteral("甲"))).ok);
        QVERIFY(DeliveryStore::AddNote(note(QStringLiteral("乙"))).ok);
        QString why;
        QVERIFY2(restart(&why), qPrintable(why));
        QCOMPARE(read(), expected);
        QCOMPARE(s.env.sink.messages.size(), 0);
    }

    // With the server down the note stays on screen and the box says so in
    // plain words; once it is back, 新增 stores the same note.
    void serverDownKeepsTheNote()
    {
        KAIDAN_REQUIRE_SERVER();
        OpenServer s;
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        FilledEntry e;
        QString why;
        QVERIFY2(PgServer::halt(&why), qPrintable(why));
        e.pressAdd();
        QVERIFY(s.env.sink.messages.size() >= 1);
        const QString said = s.env.sink.lastText();
        QVERIFY2(said.contains(QStringLiteral("连接不上数据库服务器")), qPrintable(said));
        QVERIFY2(!developerText(said), qPrintable(said));
        QCOMPARE(e.customerBox()->currentText(), QStringLiteral("回连五金"));
        QCOMPARE(e.page.lineGrid()->cell(1, 1), QStringLiteral("螺丝"));

        // A read while it is down: one plain box, no developer's one.
        s.env.sink.clear();
        DeliveryListModel m;
        m.reload(DeliveryPeriod::All);
        QCOMPARE(s.env.sink.messages.size(), 1);
        QVERIFY2(!developerText(s.env.sink.lastText()), qPrintable(s.env.sink.lastText()));

        QVERIFY2(PgServer::resume(&why), qPrintable(why));
        s.env.sink.clear();
        e.pressAdd();
        QCOMPARE(s.env.sink.messages.size(), 0);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")).toInt(), 1);
    }
};

KAIDAN_TEST(TestServerReconnect)
#include "tst_ServerReconnect.moc"
