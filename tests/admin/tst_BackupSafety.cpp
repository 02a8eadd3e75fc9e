#include "ADOHelper.h"
#include "AppPaths.h"
#include "BackupRotation.h"
#include "BackupStore.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "DiskFull.h"
#include "GlobalHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTest>

#include <sqlite3.h>

#include <functional>

namespace
{

int count(const QString &table)
{
    QSqlQuery q;
    return ADOHelper::GetQuery(q, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)) && q.next() ? q.value(0).toInt()
                                                                                                  : -1;
}

// Enough rows for the data to spread over many pages.
void fillRemarks(int rows)
{
    for (int i = 0; i < rows; ++i)
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES (?)"),
                                      {QStringLiteral("备注%1").arg(i) + QString(300, QLatin1Char('r'))}));
}

// Junk over a few pages in the middle of the live file, as a failing disk
// leaves it; the database is open again afterwards (the header and schema
// are whole, so it opens as a user would find it).
void damagePages()
{
    const QString path = AppPaths::databaseFile();
    Database::close();
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 30 * 4096);
        f.seek(f.size() / 2 / 4096 * 4096);
        f.write(QByteArray(3 * 4096, '\x5A'));
    }
    QVERIFY(Database::open(path).ok);
    QVERIFY(!DatabaseCheck::run(path).isEmpty());
}

// Runs statements on a file through a SQLite handle of its own, then, while
// that handle is still open, whatever is to be done meanwhile.
bool onFile(const QString &file, const QList<const char *> &statements, const std::function<void()> &meanwhile = {})
{
    sqlite3 *db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    for (const char *sql : statements)
        ok = ok && sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    if (ok && meanwhile)
        meanwhile();
    sqlite3_close(db);
    return ok;
}

bool copy(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

class TestBackupSafety : public QObject
{
    Q_OBJECT
private slots:
    // With the database damaged, each close writes a copy that fails its
    // check: it is kept under a name that says so, never counts in the
    // rotation, and the good backups before it all stay. The message says
    // the database is damaged and names the newest good backup.
    void damagedCopiesNeverRotateGoodOnesOut()
    {
        TestEnv env;
        const QString folder = env.path(QStringLiteral("auto"));
        fillRemarks(300);
        QStringList good;
        for (int i = 0; i < 2; ++i) {
            const BackupStore::BackupResult r = BackupStore::backup(folder);
            QVERIFY2(r.ok, qPrintable(r.error));
            QVERIFY(!r.damaged);
            BackupRotation::afterAutomaticBackup(r.file, 2);
            good << r.file;
        }
        damagePages();
        QStringList damaged;
        for (int i = 0; i < 3; ++i) {
            const BackupStore::BackupResult r = BackupStore::backup(folder);
            QVERIFY(!r.ok);
            QVERIFY(r.damaged);
            QVERIFY2(BackupStore::isDamagedName(r.file), qPrintable(r.file));
            QVERIFY2(r.error.contains(QStringLiteral("数据库已损坏")), qPrintable(r.error));
            QVERIFY2(r.error.contains(QDir::toNativeSeparators(good.last())), qPrintable(r.error));
            damaged << r.file;
            // What the close does after a backup that failed: nothing to rotate.
            QCOMPARE(BackupRotation::afterAutomaticBackup(QString(), 2), QStringList());
        }
        for (const QString &f : good)
            QVERIFY2(QFileInfo::exists(f), qPrintable(f));
        for (const QString &f : damaged)
            QVERIFY2(QFileInfo::exists(f), qPrintable(f));
        QCOMPARE(BackupStore::newestGoodBackup({folder}), good.last());
        // A restore is what mends it: the damaged database is kept as the
        // safety copy, and the good backup takes its place.
        const BackupStore::RestoreResult r = BackupStore::restore(good.last(), env.path(QStringLiteral("safety")));
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(BackupStore::isDamagedName(r.safetyCopy));
        QCOMPARE(DatabaseCheck::run(AppPaths::databaseFile()), QString());
        QCOMPARE(count(QStringLiteral("tb_Remark")), 300);
    }

    // A database file that has its log beside it: the transactions only in
    // the log come along, and nothing is left beside the source or the
    // live database.
    void restoreBringsTheLogAlong()
    {
        TestEnv env;
        fillRemarks(5);
        const BackupStore::BackupResult taken = BackupStore::backup(env.path(QStringLiteral("kept")));
        QVERIFY(taken.ok);
        const QString src = env.path(QStringLiteral("other/Data.db"));
        QVERIFY(QDir().mkpath(QFileInfo(src).absolutePath()));
        // Copied while the writer still holds the log, as a user copies a
        // folder of a program that was still running.
        bool copied = false;
        QVERIFY(onFile(taken.file,
                       {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0",
                        "UPDATE tb_PrintSetting SET DeliveryTitle = '只在日志里' WHERE id = 1"},
                       [&] {
                           copied = copy(taken.file, src)
                                    && copy(taken.file + QStringLiteral("-wal"), src + QStringLiteral("-wal"));
                       }));
        QVERIFY(copied);

        const BackupStore::RestoreResult r = BackupStore::restore(src, env.path(QStringLiteral("safety")));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(count(QStringLiteral("tb_Remark")), 5);
        QSqlQuery q;
        QVERIFY(ADOHelper::GetQuery(q, QStringLiteral("SELECT DeliveryTitle FROM tb_PrintSetting WHERE id = 1")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QStringLiteral("只在日志里"));
        QCOMPARE(QDir(QFileInfo(src).absolutePath()).entryList(QDir::Files),
                 (QStringList{QStringLiteral("Data.db"), QStringLiteral("Data.db-wal")}));
        QCOMPARE(QDir(AppPaths::dataDir()).entryList({QStringLiteral("Data.db.restoring*")}, QDir::Files),
                 QStringList());
    }

    // An older backup lacks the tables later versions added: it is brought
    // up to date when restored, not refused and not taken as it is.
    void olderBackupIsMigrated()
    {
        TestEnv env;
        const BackupStore::BackupResult taken = BackupStore::backup(env.path(QStringLiteral("kept")));
        QVERIFY(taken.ok);
        QVERIFY(onFile(taken.file, {"DROP TABLE tb_LoginFailure", "PRAGMA user_version = 5"}));
        const BackupStore::RestoreResult r = BackupStore::restore(taken.file, env.path(QStringLiteral("safety")));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(count(QStringLiteral("tb_LoginFailure")), 0);
    }

    // No room for the staged copy: the cause in plain words, and the user
    // is told the current data is as it was.
    void fullDiskDuringRestoreKeepsTheData()
    {
        TestEnv env;
        fillRemarks(40);
        const BackupStore::BackupResult taken = BackupStore::backup(env.path(QStringLiteral("kept")));
        QVERIFY(taken.ok);
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES ('还原前的数据')")));
        BackupStore::RestoreResult r;
        {
            DiskFull full(4096);
            QVERIFY(full.ok());
            r = BackupStore::restore(taken.file, env.path(QStringLiteral("safety")));
        }
        QVERIFY(!r.ok);
        QVERIFY2(r.error.contains(QStringLiteral("磁盘已满")) && r.error.contains(QStringLiteral("当前数据没有改动")),
                 qPrintable(r.error));
        QCOMPARE(count(QStringLiteral("tb_Remark")), 41);
        QCOMPARE(QDir(AppPaths::dataDir()).entryList({QStringLiteral("Data.db.restoring*")}, QDir::Files),
                 QStringList());
    }
};

KAIDAN_TEST(TestBackupSafety)
#include "tst_BackupSafety.moc"
