#include "ADOHelper.h"
#include "AppPaths.h"
#include "Database.h"
#include "DeliveryNumber.h"
#include "DatabaseCheck.h"
#include "DeliveryListModel.h"
#include "DeliveryStore.h"
#include "FilledEntry.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "PgServer.h"
#include "QueryScalar.h"
#include "ServerDatabase.h"
#include "SchemaServer.h"
#include "ServerNumbering.h"
#include "ServerEnv.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace
{

constexpr int NotesPerWriter = 500;
constexpr int LinesPerNote = 3;

DeliveryNote smallNote(int i)
{
    DeliveryNote n;
    n.deliveryDate = QDateTime(QDate(2026, 3, 31), QTime(9, 0, 0));
    n.customerName = QStringLiteral("客户%1").arg(i % 7);
    for (int l = 1; l <= LinesPerNote; ++l)
        n.lines << DeliveryLine{QStringLiteral("螺丝%1").arg(l), QStringLiteral("个"), QStringLiteral("2"),
                                QStringLiteral("0.25"), QString()};
    return n;
}

// One PC storing notes as fast as it can, the number left to the store.
int storeManyChild()
{
    const QStringList args = QCoreApplication::arguments();
    QTemporaryDir dir;
    AppPaths::setDataDir(dir.filePath(QStringLiteral("Data")));
    if (!AppPaths::seedDataDir().ok)
        return 2;
    ServerSettings::Connection c;
    c.host = args.value(1);
    c.database = args.value(2);
    c.userId = args.value(3);
    c.sslMode = QStringLiteral("disable");
    if (!Database::openServer(c).ok)
        return 3;
    loginAs(GlobalHelper::PowerAdmin);
    for (int i = 0; i < NotesPerWriter; ++i) {
        const DeliveryStore::Result r = DeliveryStore::AddNote(smallNote(i));
        if (!r.ok) {
            std::fprintf(stderr, "store failed: %s\n", qPrintable(r.message));
            return 4;
        }
    }
    return 0;
}
KAIDAN_TEST_CHILD(storeMany, storeManyChild)

QVariant scalar(const QString &sql)
{
    QSqlQuery q(Database::connection());
    return q.exec(sql) && q.next() ? q.value(0) : QVariant();
}

} // namespace

// Two PCs on one server store at the same moment: each note gets its own
// number, none is skipped, and every note is whole.
class TestServerNumbering : public QObject
{
    Q_OBJECT
private slots:
    void twoWritersShareOneCounter()
    {
        KAIDAN_REQUIRE_SERVER();
        ServerEnv s;
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        const ServerSettings::Connection c = s.connection;
        // Schema made once up front, as the first PC to connect does.
        QVERIFY(Database::openServer(c).ok);
        Database::close();

        std::unique_ptr<QProcess> writers[2];
        for (auto &w : writers) {
            w.reset(TestRunner::startChild("storeMany", {c.host, c.database, c.userId}));
            QVERIFY(w->waitForStarted());
        }
        for (auto &w : writers) {
            QVERIFY(w->waitForFinished(600000));
            QCOMPARE(w->exitCode(), 0);
        }

        QVERIFY(Database::openServer(c).ok);
        const int total = 2 * NotesPerWriter;
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")).toInt(), total);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(DISTINCT DeliveryNO) FROM tb_DeliveryMain")).toInt(), total);
        // Consecutive: the numbers are exactly 1 … 1000 (width 7 from the default counter).
        QCOMPARE(scalar(QStringLiteral("SELECT MIN(CAST(DeliveryNO AS INTEGER)) FROM tb_DeliveryMain")).toInt(), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT MAX(CAST(DeliveryNO AS INTEGER)) FROM tb_DeliveryMain")).toInt(), total);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain m WHERE (SELECT COUNT(*) FROM "
                                       "tb_DeliveryDetail d WHERE d.DeliveryNO = m.DeliveryNO) <> %1")
                            .arg(LinesPerNote))
                     .toInt(),
                 0);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryDetail")).toInt(), total * LinesPerNote);
        QCOMPARE(GlobalHelper::GetDeliveryNOBeginNum(), QStringLiteral("0001001"));
        Database::close();
    }

    // The numbering window's settings live on the server: what one PC saves
    // is what the next note of any PC uses, and the settings file is untouched.
    void settingsLiveOnTheServer()
    {
        KAIDAN_REQUIRE_SERVER();
        ServerEnv s;
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        const ServerSettings::Connection c = s.connection;
        QVERIFY(Database::openServer(c).ok);
        const QString fileCounter =
            IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("DeliveryNOBeginNum"), QString());
        QVERIFY(GlobalHelper::WriteDeliveryNOSettings({QStringLiteral("SH"), true, QStringLiteral("0042")}));
        QCOMPARE(GlobalHelper::MakeDeliveryNO(), QStringLiteral("SH2603310042"));
        loginAs(GlobalHelper::PowerAdmin);
        QCOMPARE(DeliveryStore::AddNote(smallNote(1)).deliveryNo, QStringLiteral("SH2603310042"));
        QCOMPARE(GlobalHelper::GetDeliveryNOBeginNum(), QStringLiteral("0043"));
        QCOMPARE(IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("DeliveryNOBeginNum"), QString()),
                 fileCounter);
        Database::close();
    }

    // The number on screen is a preview: 新增 takes the server's counter as
    // it is at that moment (a restore on another PC moved it back, another
    // PC moved it on) and the first free number from there; the screen then
    // says the number really stored.
    void storeTakesTheCounterOfTheMoment_data()
    {
        QTest::addColumn<QString>("counterNow");
        QTest::addColumn<QStringList>("takenMeanwhile");
        QTest::addColumn<QString>("stored");
        QTest::newRow("restored back") << "0001204" << QStringList() << "0001204";
        QTest::newRow("moved on") << "0001209" << QStringList() << "0001209";
        QTest::newRow("first free") << "0001204" << QStringList{"0001204", "0001205"} << "0001206";
    }
    void storeTakesTheCounterOfTheMoment()
    {
        QFETCH(QString, counterNow);
        QFETCH(QStringList, takenMeanwhile);
        QFETCH(QString, stored);
        KAIDAN_REQUIRE_SERVER();
        ServerEnv s;
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        QVERIFY(Database::openServer(s.connection).ok);
        loginAs(GlobalHelper::PowerAdmin);
        QString error;
        QVERIFY(ServerNumbering::setCounter(QStringLiteral("0001206"), &error));
        FilledEntry e;
        QCOMPARE(e.page.findChild<QLineEdit *>(QStringLiteral("edtDeliveryNO"))->text(), QStringLiteral("0001206"));

        for (const QString &no : takenMeanwhile)
            QVERIFY(ADOHelper::InsertData(
                QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName) VALUES (?, ?, ?)"),
                {no, QStringLiteral("2026-03-31 08:00:00"), QStringLiteral("别的电脑")}));
        QVERIFY(ServerNumbering::setCounter(counterNow, &error));
        e.pressAdd();
        QCOMPARE(s.env.sink.messages.size(), 0);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT DeliveryNO FROM tb_DeliveryMain WHERE CustomerName = ?"),
                             {QStringLiteral("回连五金")})
                     .toString(),
                 stored);
        QVERIFY2(e.message().contains(stored), qPrintable(e.message()));
        QCOMPARE(GlobalHelper::GetDeliveryNOBeginNum(),
                 QStringLiteral("%1").arg(stored.toInt() + 1, 7, 10, QLatin1Char('0')));
        Database::close();
    }

    // The history's count of all notes is a row kept by every store and
    // delete, not a count of every note; the database check mends it.
    void noteCountKeptBesideTheNotes()
    {
        KAIDAN_REQUIRE_SERVER();
        ServerEnv s;
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        QVERIFY(Database::openServer(s.connection).ok);
        loginAs(GlobalHelper::PowerAdmin);
        QStringList stored;
        for (int i = 0; i < 4; ++i)
            stored << DeliveryStore::AddNote(smallNote(i)).deliveryNo;
        QVERIFY(DeliveryStore::DeleteNote(stored.first()).ok);
        QVERIFY(DeliveryStore::UpdateNote(stored.last(), smallNote(9)).ok);
        QCOMPARE(QueryScalar(QString::fromLatin1(SchemaServer::NoteCountQuery)).toInt(), 3);
        DeliveryListModel all;
        all.reload(DeliveryPeriod::All);
        QCOMPARE(all.rowCount(), 3);

        // Off by some (a row written around the program): the list reads the
        // kept number; the check finds and mends it.
        QVERIFY(ADOHelper::ExecSql(QStringLiteral("UPDATE tb_NoteCount SET Notes = 7 WHERE ID = 1")));
        all.reload(DeliveryPeriod::All);
        QCOMPARE(all.rowCount(), 7);
        QVERIFY(DatabaseCheck::runServer(s.connection).contains(QStringLiteral("7")));
        QCOMPARE(DatabaseCheck::runServer(s.connection), QString());
        all.reload(DeliveryPeriod::All);
        QCOMPARE(all.rowCount(), 3);
        QVERIFY(DeliveryStore::DeleteAll(all.bounds()).ok);
        QCOMPARE(QueryScalar(QString::fromLatin1(SchemaServer::NoteCountQuery)).toInt(), 0);
        Database::close();
    }
};

KAIDAN_TEST(TestServerNumbering)
#include "tst_ServerNumbering.moc"
