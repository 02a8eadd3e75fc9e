/*
 * Tests how a LongQuery busy marker behaves around ADOHelper::GetQuery. A quick statement shows no
 * dialog and is not marked cancelled. A slow statement whose progress dialog is clicked fails
 * quietly and reports the cancel. Without a cancel, a failing statement still reports its error.
 * setDelayMs changes a value shared by all tests, and cleanup restores it afterwards.
 */
#include "ADOHelper.h"
#include "LongQuery.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QProgressDialog>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace {
// Long enough to be watched, short enough for a test when it runs to the end.
const QString kSlow = QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                     "SELECT COUNT(*) FROM n");
}

class TestLongQuery : public QObject {
    Q_OBJECT
private slots:
    // Runs after every test and puts the delay back to 1000, so the 0 set by the cancel test does
    // not carry over into later tests.
    void cleanup() { LongQuery::setDelayMs(1000); }

    void quickQueryShowsNothing()
    {
        TestEnv env;
        LongQuery busy(QStringLiteral("统计"));
        QSqlQuery q;
        // Binding 1000 counts the recursive rows 1..1000, so COUNT(*) gives 1000 and finishes well
        // inside the delay.
        QVERIFY(ADOHelper::GetQuery(q, kSlow, {1000}));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1000);
        QVERIFY(!busy.cancelled());
        QVERIFY(!qApp->findChild<QProgressDialog *>(QStringLiteral("dlgLongQuery")));
    }

    void cancelStopsTheStatementQuietly()
    {
        TestEnv env;
        // A delay of 0 lets the dialog appear at once, so the 20 ms poll below finds it while the
        // statement is still running.
        LongQuery::setDelayMs(0);
        bool sawBox = false;
        // Clicks 取消 as soon as the box is up, the way a user would.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible()) {
                    sawBox = true;
                    if (auto *b = d->findChild<QAbstractButton *>())
                        QTest::mouseClick(b, Qt::LeftButton);
                }
            }
        });
        poll.start(20);
        LongQuery busy(QStringLiteral("统计"));
        QSqlQuery q;
        // Two billion rows keep the statement running until the click stops it, and GetQuery then
        // returns false.
        QVERIFY(!ADOHelper::GetQuery(q, kSlow, {2000000000}));
        QVERIFY(sawBox);
        QVERIFY(busy.cancelled());
        // A cancelled statement must not reach the message sink, not even as an error.
        QCOMPARE(env.sink.messages.size(), 0);
    }

    void errorsStillShowWhenNotCancelled()
    {
        TestEnv env;
        LongQuery busy(QStringLiteral("统计"));
        QSqlQuery q;
        QVERIFY(!ADOHelper::GetQuery(q, QStringLiteral("SELECT * FROM nowhere")));
        QCOMPARE(env.sink.count(MessageSink::Kind::Error), 1);
    }
};

KAIDAN_TEST(TestLongQuery)
#include "tst_LongQuery.moc"
