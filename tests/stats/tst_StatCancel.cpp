#include "Database.h"
#include "FormDriver.h"
#include "ListGrid.h"
#include "LongQuery.h"
#include "ServerDatabase.h"
#include "StatFixture.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmStatDelivery.h"
#include "ufrmStatSale.h"
#include "ufrmStatement.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

// Holds every note of the database behind a lock on a connection of its
// own: a statistic then waits on the server until it is cancelled.
class NoteLock
{
public:
    NoteLock()
    {
        QSqlDatabase db = Database::addServerConnection(ServerSettings::read(), Name);
        QSqlQuery q(db);
        m_ok = db.open() && q.exec(QStringLiteral("BEGIN")) &&
               q.exec(QStringLiteral("LOCK TABLE tb_DeliveryMain IN ACCESS EXCLUSIVE MODE"));
        if (!m_ok)
            qWarning("NoteLock: %s", qPrintable(q.lastError().text() + db.lastError().text()));
    }
    ~NoteLock()
    {
        release();
        QSqlDatabase::removeDatabase(Name);
    }
    bool ok() const { return m_ok; }
    void release()
    {
        QSqlDatabase db = QSqlDatabase::database(Name, false);
        if (db.isOpen()) {
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
            db.close();
        }
    }

private:
    static inline const QString Name = QStringLiteral("note-lock");
    bool m_ok = false;
};

// Counts the paint events a widget receives.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Window {
    std::unique_ptr<QWidget> w;
    QPushButton *run = nullptr;
    ListGrid *grid = nullptr;
};

// One of the three windows, shown, with conditions that take in every
// stored note (the statement: one customer's March).
Window open(const QString &which)
{
    Window r;
    if (which == QLatin1String("statement")) {
        r.w = std::make_unique<TfrmStatement>();
    } else if (which == QLatin1String("sale")) {
        r.w = std::make_unique<TfrmStatSale>();
    } else {
        r.w = std::make_unique<TfrmStatDelivery>();
    }
    r.w->show();
    if (!QTest::qWaitForWindowExposed(r.w.get()))
        return r;
    if (which == QLatin1String("statement")) {
        FormDriver::typeInto(r.w->findChild<QComboBox *>(QStringLiteral("cbbCustomerName")),
                             QStringLiteral("甲五金"));
        r.run = r.w->findChild<QPushButton *>(QStringLiteral("btnQuery"));
        r.grid = r.w->findChild<ListGrid *>(QStringLiteral("sgList"));
    } else {
        QTest::mouseClick(r.w->findChild<QCheckBox *>(QStringLiteral("chkDeliveryDate")), Qt::LeftButton);
        r.run = r.w->findChild<QPushButton *>(QStringLiteral("btnStat"));
        r.grid = r.w->findChild<ListGrid *>(which == QLatin1String("sale") ? QStringLiteral("sg1")
                                                                            : QStringLiteral("sgMain"));
    }
    return r;
}

} // namespace

// 取消 in the progress box of a statistic on the server kind: the server
// stops the statement, the window stays quiet and shows nothing half-made.
class TestStatCancel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }
    void cleanup() { LongQuery::setDelayMs(1000); }

    void cancelOnTheServer_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("rows"); // of a run to the end: lines and the totals line
        QTest::newRow("单据统计") << QStringLiteral("delivery") << 6;
        QTest::newRow("销量统计") << QStringLiteral("sale") << 6;
        QTest::newRow("对账单") << QStringLiteral("statement") << 3;
    }
    void cancelOnTheServer()
    {
        QFETCH(QString, window);
        QFETCH(int, rows);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        if (!Database::isServer())
            QSKIP("the server's cancel; the embedded file's is TestLongQuery's");
        QString error;
        QVERIFY2(StatFixture::store(&error), qPrintable(error));
        Window d = open(window);
        QVERIFY(d.run && d.grid);
        PaintCounter counter;
        d.w->installEventFilter(&counter);

        LongQuery::setDelayMs(200);
        NoteLock lock;
        QVERIFY(lock.ok());
        bool sawBox = false;
        int paintsBeforeBox = -1;
        // Asks for repaints while the statement waits, and answers the box
        // with its 取消 button as a user would.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            d.w->update();
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *box = qobject_cast<QProgressDialog *>(top);
                if (!box || !box->isVisible() || sawBox)
                    continue;
                sawBox = true;
                paintsBeforeBox = counter.paints;
                QCOMPARE(box->objectName(), QStringLiteral("dlgLongQuery"));
                if (const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR"); !dir.isEmpty())
                    box->grab().save(dir + QStringLiteral("/stat-cancel-") + window + QStringLiteral(".png"));
                QTest::mouseClick(box->findChild<QAbstractButton *>(), Qt::LeftButton);
            }
        });
        poll.start(20);
        // Should the cancel not reach the server, the lock goes after a while
        // and the test fails instead of hanging.
        bool forced = false;
        QTimer::singleShot(30000, this, [&] {
            forced = true;
            lock.release();
        });
        counter.paints = 0;
        QTest::mouseClick(d.run, Qt::LeftButton);
        poll.stop();
        QVERIFY(sawBox);
        QVERIFY(!forced);
        QVERIFY2(paintsBeforeBox > 0, "the window did not paint while the statement ran");
        QCOMPARE(env.sink.messages.size(), 0);
        QCOMPARE(d.grid->dataRows(), 0);

        // With the notes free again the same click gives the whole result.
        lock.release();
        QTest::mouseClick(d.run, Qt::LeftButton);
        QCOMPARE(env.sink.messages.size(), 0);
        QCOMPARE(d.grid->dataRows(), rows);
    }
};

KAIDAN_TEST(TestStatCancel)
#include "tst_StatCancel.moc"
