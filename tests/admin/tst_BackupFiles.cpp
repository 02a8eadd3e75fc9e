/*
 * Tests what an interrupted backup leaves on disk and which sound backups a restore refuses. The
 * first test starts a child process that runs `backupLoopChild` against the test's data folder and
 * backup folder. While the child is writing, the test polls for partial files, checks their
 * permission bits, and then kills the child. It plants leftover files, reopens the database and
 * checks the cleanup. The second test is data-driven: each row edits a fresh backup with one SQL
 * statement, and the restore must refuse it with a matching reason while the live data stays as it
 * was.
 */
#include "ADOHelper.h"
#include "AppPaths.h"
#include "BackupStore.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "Schema.h"
#include "FileChecks.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>

#include <memory>

#include <csignal>

namespace
{

// Runs an SQL statement on a database file of its own connection.
bool execOn(const QString &file, const QString &sql)
{
    // The named connection keeps this edit apart from the default connection that the program's
    // own helpers use.
    const QString name = QStringLiteral("edit");
    bool ok = false;
    {
        // The inner scope makes `db` go out of scope before `removeDatabase`, so no handle to the
        // connection is still alive when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // `ok` is false if the file cannot be opened or the statement fails, and the close runs in
        // either case.
        ok = db.open() && QSqlQuery(db).exec(sql);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

} // namespace

// Backs the database up again and again until killed.
static int backupLoopChild()
{
    // The arguments come from the parent's `startChild` call: index 1 is the data folder and index
    // 2 is the backup folder.
    const QStringList args = QCoreApplication::arguments();
    AppPaths::setDataDir(args.value(1));
    // Exit codes 2 and 3 tell a failed open apart from a failed backup; on success the loop only
    // ends when the process is killed.
    if (!Database::open(AppPaths::databaseFile()).ok)
        return 2;
    for (;;)
        if (!BackupStore::backup(args.value(2)).ok)
            return 3;
}
// Registers the child under the name "backupLoop", which the test passes to `startChild`.
KAIDAN_TEST_CHILD(backupLoop, backupLoopChild)

class TestBackupFiles : public QObject
{
    Q_OBJECT
private slots:
    // A backup killed halfway leaves a temporary file that nobody else could
    // ever read; the next start removes it, and what a restore left.
    void interruptedBackupLeavesNothingReadable()
    {
        TestEnv env;
        {
            // All 6000 inserts go into one commit, so the fill is quick.
            Transaction tx;
            // Each row carries more than 400 characters, about 2.4 million in all, so that each
            // backup takes long enough to be caught while its partial file exists.
            for (int i = 0; i < 6000; ++i)
                ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES (?)"),
                                      {QStringLiteral("备注%1").arg(i) + QString(400, QLatin1Char('r'))});
            QVERIFY(tx.commit());
        }
        // The parent closes its own handle before the child opens the same file.
        Database::close();
        const QString folder = env.path(QStringLiteral("bak"));
        QVERIFY(QDir().mkpath(folder));
        // With umask 022, new files would be readable by group and others by default. A zero in
        // those bits therefore shows that the backup code sets the restrictive mode itself. The
        // old mask is put back after the child is gone.
        const mode_t oldMask = ::umask(022);
        std::unique_ptr<QProcess> p(TestRunner::startChild("backupLoop", {AppPaths::dataDir(), folder}));
        QVERIFY(p->waitForStarted());
        QStringList seen;
        QElapsedTimer t;
        t.start();
        // The test polls for up to 20 seconds and stops as soon as at least one partial file has
        // been seen.
        while (seen.isEmpty() && t.elapsed() < 20000) {
            // Any name containing ".part" matches, so journal files beside a partial copy count as
            // well.
            for (const QString &name : QDir(folder).entryList({QStringLiteral("*.part*")}, QDir::Files)) {
                const int mode = modeOf(QDir(folder).filePath(name));
                // Only non-negative results are checked and recorded.
                if (mode >= 0) {
                    QCOMPARE(mode & 077, 0);
                    seen << name;
                }
            }
        }
        ::kill(pid_t(p->processId()), SIGKILL);
        p->waitForFinished();
        ::umask(oldMask);
        // If no partial file was seen, the cleanup checks below would prove nothing.
        QVERIFY2(!seen.isEmpty(), "no backup was caught in progress");

        // The test plants a leftover from a restore and a partial journal beside the backups, in
        // addition to whatever the kill left.
        QVERIFY(touch(AppPaths::databaseFile() + QStringLiteral(".restoring")));
        QVERIFY(touch(QDir(folder).filePath(QStringLiteral("Data_x.bak.part-journal"))));
        QVERIFY(Database::open(AppPaths::databaseFile()).ok);
        // After the reopen and `removeLeftovers`, neither kind of leftover may remain.
        BackupStore::removeLeftovers({folder});
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.part*")}, QDir::Files), QStringList());
        QVERIFY(!QFileInfo::exists(AppPaths::databaseFile() + QStringLiteral(".restoring")));
        // Every complete backup that survived, whether written before the kill or not, must be
        // owner-only (0600) and pass the file check.
        for (const QString &bak : QDir(folder).entryList({QStringLiteral("*.bak")}, QDir::Files)) {
            QCOMPARE(modeOf(QDir(folder).filePath(bak)), 0600);
            QVERIFY(Database::verifyFile(QDir(folder).filePath(bak)).ok);
        }
    }

    // A sound file is still refused when restoring it would leave the
    // program unable to read it or nobody to manage it; nothing is replaced.
    void restoreRefusesUnfitBackups_data()
    {
        // `change` is the statement applied to the backup copy. `reason` is a substring the
        // restore error must contain.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("reason");
        // A schema version one above the latest the program knows.
        QTest::newRow("newer schema") << QStringLiteral("PRAGMA user_version = %1").arg(Schema::latestVersion() + 1)
                                      << QStringLiteral("更新版本");
        QTest::newRow("no administrator") << QStringLiteral("DELETE FROM tb_User") << QStringLiteral("管理员");
        QTest::newRow("administrator disabled") << QStringLiteral("UPDATE tb_User SET Status = '无效'")
                                                << QStringLiteral("管理员");
        QTest::newRow("administrator demoted") << QStringLiteral("UPDATE tb_User SET Power = '普通用户'")
                                               << QStringLiteral("管理员");
        QTest::newRow("receipts table missing") << QStringLiteral("DROP TABLE tb_Receipt")
                                                << QStringLiteral("tb_Receipt");
        QTest::newRow("login failures table missing") << QStringLiteral("DROP TABLE tb_LoginFailure")
                                                       << QStringLiteral("tb_LoginFailure");
    }
    void restoreRefusesUnfitBackups()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        TestEnv env;
        // The current power is set to administrator before the backup and restore run.
        GlobalHelper::CurrentPower = GlobalHelper::PowerAdmin;
        const BackupStore::BackupResult taken = BackupStore::backup(env.path(QStringLiteral("kept")));
        QVERIFY(taken.ok);
        // Only the backup copy is edited. The live database is untouched by `execOn`.
        QVERIFY(execOn(taken.file, change));
        // This row exists only in the live data. A count of 1 afterwards shows the live database
        // was not replaced by the backup.
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES ('现在的数据')")));
        const QString folder = env.path(QStringLiteral("safety"));

        const BackupStore::RestoreResult r = BackupStore::restore(taken.file, folder);
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(reason), qPrintable(r.error));
        // The live database is still open and usable after the refusal.
        QVERIFY(Database::isOpen());
        QSqlQuery q;
        QVERIFY(ADOHelper::GetQuery(q, QStringLiteral("SELECT COUNT(*) FROM tb_Remark")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // The refusal comes before any safety copy is written, so the safety folder is never
        // created.
        QVERIFY(!QFileInfo::exists(folder)); // not even the safety copy was needed
        QVERIFY(!QFileInfo::exists(AppPaths::databaseFile() + QStringLiteral(".restoring")));
    }
};

KAIDAN_TEST(TestBackupFiles)
#include "tst_BackupFiles.moc"
