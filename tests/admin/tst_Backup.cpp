/*
 * Qt tests of database backup and restore, first through BackupStore directly and then through the
 * backup and restore windows. Small helpers write and read rows of tb_Remark, so each test can
 * tell from the remark names which copy of the data is open. bakFiles lists only *.bak files,
 * sorted by name. The test environment holds the clock still, since file names and status lines
 * are compared with exact times. Its message sink records boxes and answers confirmations in place
 * of showing them.
 */
#include "ADOHelper.h"
#include "AppPaths.h"
#include "BackupProgress.h"
#include "BackupStore.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmDatabaseBackup.h"
#include "ufrmDatabaseRestore.h"

#include <QApplication>
#include <QDir>
#include <QProgressDialog>
#include <QTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include <algorithm>

using MessageSink::Kind;

namespace
{

QStringList remarks()
{
    QStringList out;
    QSqlQuery q;
    // A failed query gives an empty list rather than a test failure.
    if (ADOHelper::GetQuery(q, QStringLiteral("SELECT Name FROM tb_Remark ORDER BY ID")))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

void addRemark(const QString &name)
{
    QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Remark (Name) VALUES (?)"), {name}));
}

QStringList bakFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.bak")}, QDir::Files, QDir::Name);
}

void click(QWidget *w, const char *name)
{
    auto *b = w->findChild<QPushButton *>(QLatin1String(name));
    QVERIFY2(b, name);
    QTest::mouseClick(b, Qt::LeftButton);
}

} // namespace

class TestBackupStore : public QObject
{
    Q_OBJECT
private slots:
    void fileNameUsesFullWidthColons()
    {
        const QDateTime t(QDate(2016, 8, 25), QTime(14, 30, 5));
        // A second argument of 2 adds _2 before the extension; the time separators are full-width
        // colons.
        QCOMPARE(BackupStore::backupFileName(t), QStringLiteral("Data_2016_08_25_14：30：05.bak"));
        QCOMPARE(BackupStore::backupFileName(t, 2), QStringLiteral("Data_2016_08_25_14：30：05_2.bak"));
    }

    void backupOpensAsTheSameDatabase()
    {
        TestEnv env;
        addRemark(QStringLiteral("易碎品"));
        // None of these three levels exists yet, so the backup must create them all.
        const QString folder = env.path(QStringLiteral("a/b/c")); // missing levels
        const BackupStore::BackupResult r = BackupStore::backup(folder);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(!r.fellBack);
        QCOMPARE(QFileInfo(r.file).fileName(), QStringLiteral("Data_2026_03_31_10：00：00.bak"));
        QCOMPARE(bakFiles(folder).size(), 1); // no temporary file left behind
        // Counting every file, not just .bak files, shows that no temporary or side file stayed.
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
        QVERIFY(Database::verifyFile(r.file).ok);

        // Opening the backup in place of the live database shows that it is a complete database
        // with the same rows.
        Database::close();
        QVERIFY(Database::open(r.file).ok);
        QCOMPARE(remarks(), QStringList{QStringLiteral("易碎品")});
    }

    // A large file is copied in steps, each reported; what the program writes
    // between the steps is in the copy too.
    void backupInStepsKeepsLaterWrites()
    {
        TestEnv env;
        {
            // The 8000 rows go in one transaction. Each row carries over a thousand characters,
            // several megabytes in all, which is enough for the copy to take several steps.
            Transaction tx;
            for (int i = 0; i < 8000; ++i)
                addRemark(QStringLiteral("备注%1").arg(i) + QString(1000, QLatin1Char('r')));
            QVERIFY(tx.commit());
        }
        QList<qint64> done;
        qint64 total = 0;
        const QString folder = env.path(QStringLiteral("bak"));
        // The first progress call writes one more row while the copy is under way, so the checks
        // below show that a write made between steps still reaches the backup.
        const BackupStore::BackupResult r = BackupStore::backup(folder, [&](qint64 d, qint64 t) {
            if (done.isEmpty())
                addRemark(QStringLiteral("备份中写入"));
            done << d;
            total = t;
        });
        QVERIFY2(r.ok, qPrintable(r.error));
        // The reported amounts never go down and end at the total.
        QVERIFY2(done.size() >= 3, "a few megabytes a step");
        QVERIFY(std::is_sorted(done.cbegin(), done.cend()));
        QCOMPARE(done.last(), total);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1); // no journal or log beside it
        const QStringList live = remarks();
        Database::close();
        QVERIFY(Database::open(r.file).ok);
        // The backup must match the live rows exactly, including the row written during the copy.
        QCOMPARE(remarks(), live);
        QCOMPARE(remarks().last(), QStringLiteral("备份中写入"));
    }

    void twoBackupsInOneSecondBothKept()
    {
        TestEnv env;
        const QString folder = env.path(QStringLiteral("bak"));
        // With the clock standing still, both backups fall in the same second, so the second file
        // gets the _2 suffix and the first file is kept.
        const auto a = BackupStore::backup(folder);
        addRemark(QStringLiteral("第二次"));
        const auto b = BackupStore::backup(folder);
        QVERIFY(a.ok && b.ok);
        QVERIFY(a.file != b.file);
        QVERIFY(b.file.endsWith(QStringLiteral("_2.bak")));
        QCOMPARE(bakFiles(folder).size(), 2);
    }

    void uncreatableFolderFallsBackToDataFolder()
    {
        TestEnv env;
        // A plain file sitting where a folder is needed makes the chosen folder impossible to
        // create.
        QFile blocker(env.path(QStringLiteral("plainfile")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const auto r = BackupStore::backup(env.path(QStringLiteral("plainfile/sub")));
        // The backup still succeeds, flags the fallback and explains it in error, and the file
        // lands in the fallback folder.
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.fellBack);
        QVERIFY(r.error.contains(QStringLiteral("无法创建备份目录")));
        QCOMPARE(r.folder, BackupStore::fallbackFolder());
        QCOMPARE(bakFiles(BackupStore::fallbackFolder()).size(), 1);
    }
};

class TestBackupWindow : public QObject
{
    Q_OBJECT
private slots:
    void backupButtonReportsWithTime()
    {
        TestEnv env;
        GlobalHelper::BackupFolder = env.path(QStringLiteral("backups"));
        TfrmDatabaseBackup w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("备份数据"));
        QCOMPARE(w.pathEdit()->text(), QDir::toNativeSeparators(GlobalHelper::BackupFolder));
        QCOMPARE(w.statusLabel()->text(), QStringLiteral("提示"));
        // The status line carries the time of the action, and no message box is raised on success.
        click(&w, "btnBackup");
        QVERIFY2(w.statusLabel()->text().startsWith(QStringLiteral("提示：备份数据成功 10:00:00")),
                 qPrintable(w.statusLabel()->text()));
        QCOMPARE(bakFiles(GlobalHelper::BackupFolder).size(), 1);
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // While the copy runs a small box says so and moves.
    void backupShowsProgressBox()
    {
        TestEnv env;
        GlobalHelper::BackupFolder = env.path(QStringLiteral("backups"));
        // A delay of 0 shows the progress box at once. The usual 300 is put back right after the
        // click, before any check can end the test early.
        BackupProgress::setDelayMs(0);
        TfrmDatabaseBackup w;
        w.show();
        QString seen;
        // A zero timer fires only when events are processed, which happens while the backup runs,
        // so it catches the box while it is visible. When KAIDAN_GRAB_DIR names a folder, a
        // picture of the box is also saved there.
        QTimer::singleShot(0, &w, [&seen] {
            for (QWidget *top : QApplication::topLevelWidgets())
                if (auto *box = qobject_cast<QProgressDialog *>(top); box && box->isVisible()) {
                    seen = box->labelText();
                    const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR");
                    if (!dir.isEmpty())
                        box->grab().save(dir + QStringLiteral("/backup-progress.png"));
                }
        });
        click(&w, "btnBackup");
        BackupProgress::setDelayMs(300);
        QCOMPARE(seen, QStringLiteral("正在备份数据…"));
        QCOMPARE(bakFiles(GlobalHelper::BackupFolder).size(), 1);
        // After the backup every progress box is hidden again.
        for (QWidget *top : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<QProgressDialog *>(top) || !top->isVisible());
    }

    void choosingFolderIsStoredAtOnce()
    {
        TestEnv env;
        const QString chosen = env.path(QStringLiteral("elsewhere"));
        TfrmDatabaseBackup w;
        // The chooser returns the prepared path without showing any dialog.
        w.setFolderChooser([&](QWidget *) { return chosen; });
        w.show();
        QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("imgSelect")), Qt::LeftButton);
        // The choice is written to the global setting and to the ini file at once, without
        // pressing any further button.
        QCOMPARE(GlobalHelper::BackupFolder, chosen);
        QCOMPARE(IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("DatabaseBackupPath"), QString()),
                 chosen);
    }

    void openFolderBeforeAnyBackup()
    {
        TestEnv env;
        // A folder that was never created gives a single hint and opens nothing.
        GlobalHelper::BackupFolder = env.path(QStringLiteral("never-made"));
        TfrmDatabaseBackup w;
        w.show();
        click(&w, "btnOpen");
        QCOMPARE(env.sink.count(Kind::Hint), 1);
        QCOMPARE(env.sink.lastText(), QStringLiteral("尚未备份，目录不存在！"));
    }
};

class TestRestoreWindow : public QObject
{
    Q_OBJECT
private slots:
    // Six sources, and only the good backup replaces the data; the others fail with the status
    // given in their row.
    void restoreCases_data()
    {
        QTest::addColumn<QString>("source"); // garbage, truncated, good, missing, empty
        QTest::addColumn<bool>("replaces");
        QTest::addColumn<QString>("status");
        QTest::newRow("garbage file") << "garbage" << false << "提示：还原数据失败！";
        QTest::newRow("truncated backup") << "truncated" << false << "提示：还原数据失败！";
        QTest::newRow("not a database of ours") << "foreign" << false << "提示：还原数据失败！";
        QTest::newRow("no such file") << "missing" << false << "提示：请选择备份文件进行还原 10:00:00";
        QTest::newRow("empty path") << "empty" << false << "提示：请选择备份文件进行还原 10:00:00";
        QTest::newRow("good backup") << "good" << true << "";
    }
    void restoreCases()
    {
        QFETCH(QString, source);
        QFETCH(bool, replaces);
        QFETCH(QString, status);
        TestEnv env;
        GlobalHelper::CurrentPower = GlobalHelper::PowerAdmin;
        GlobalHelper::BackupFolder = env.path(QStringLiteral("backups"));

        // The backup holds one remark and the live data holds two, so after a restore the remark
        // list shows which data is open.
        addRemark(QStringLiteral("备份时的数据"));
        const auto taken = BackupStore::backup(env.path(QStringLiteral("kept")));
        QVERIFY(taken.ok);
        addRemark(QStringLiteral("备份后的数据"));
        const QStringList current = remarks();

        QString path;
        if (source == QLatin1String("good")) {
            path = taken.file;
        } else if (source == QLatin1String("garbage")) {
            path = env.path(QStringLiteral("garbage.bak"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 8192 bytes that are not a database.
            f.write(QByteArray(8192, 'x'));
        } else if (source == QLatin1String("truncated")) {
            path = env.path(QStringLiteral("truncated.bak"));
            QFile in(taken.file);
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray all = in.readAll();
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // Half of a valid backup.
            out.write(all.left(all.size() / 2));
        } else if (source == QLatin1String("foreign")) {
            path = env.path(QStringLiteral("foreign.bak"));
            {
                // A real SQLite file on its own connection name, so the default connection stays
                // untouched. The inner block ends the QSqlDatabase object before removeDatabase,
                // as Qt requires.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
                db.setDatabaseName(path);
                QVERIFY(db.open());
                QSqlQuery q(db);
                QVERIFY(q.exec(QStringLiteral("CREATE TABLE t (x)")));
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
        } else if (source == QLatin1String("missing")) {
            // This path names a file that is never written; for the empty case no branch runs and
            // path stays empty.
            path = env.path(QStringLiteral("nothing-here.bak"));
        }

        TfrmDatabaseRestore w;
        QSignalSpy restored(&w, &TfrmDatabaseRestore::restored);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("还原数据"));
        w.pathEdit()->setText(QDir::toNativeSeparators(path));
        click(&w, "btnRestore");

        // Every case asks for confirmation once, even with a missing or empty path, and the
        // database is open afterwards in every case.
        QCOMPARE(env.sink.count(Kind::Confirm), 1);
        QVERIFY(Database::isOpen());
        if (replaces) {
            QCOMPARE(remarks(), QStringList{QStringLiteral("备份时的数据")});
            QCOMPARE(restored.size(), 1);
            QCOMPARE(env.sink.lastText(), QStringLiteral("提示：还原数据成功，请重新运行程序！"));
            // The data as it was before the restore is kept as a backup.
            const QStringList kept = bakFiles(GlobalHelper::BackupFolder);
            // The data from before the restore is saved as a single file in BackupFolder, and
            // opening that file shows both remarks.
            QCOMPARE(kept.size(), 1);
            Database::close();
            QVERIFY(Database::open(QDir(GlobalHelper::BackupFolder).filePath(kept.first())).ok);
            QCOMPARE(remarks(), current);
        } else {
            QCOMPARE(remarks(), current);
            QCOMPARE(restored.size(), 0);
            // Failures are reported only in the status line, never as a hint box.
            QVERIFY2(w.statusLabel()->text().startsWith(status), qPrintable(w.statusLabel()->text()));
            QCOMPARE(env.sink.count(Kind::Hint), 0);
        }
        // Whatever the case, no .restoring file is left beside the database.
        QVERIFY(!QFileInfo::exists(AppPaths::databaseFile() + QStringLiteral(".restoring")));
    }

    void ordinaryUserCannotRestore()
    {
        TestEnv env;
        GlobalHelper::CurrentPower = GlobalHelper::PowerUser;
        GlobalHelper::BackupFolder = env.path(QStringLiteral("backups"));
        const auto taken = BackupStore::backup(GlobalHelper::BackupFolder);
        addRemark(QStringLiteral("现有数据"));
        TfrmDatabaseRestore w;
        QSignalSpy restored(&w, &TfrmDatabaseRestore::restored);
        w.show();
        w.pathEdit()->setText(taken.file);
        click(&w, "btnRestore");
        QCOMPARE(env.sink.messages.size(), 0); // not even asked
        // The refusal is reported in the status line with the time, and both the data and the
        // signal stay untouched.
        QCOMPARE(w.statusLabel()->text(), QStringLiteral("提示：只有管理员才能还原数据 10:00:00"));
        QCOMPARE(remarks(), QStringList{QStringLiteral("现有数据")});
        QCOMPARE(restored.size(), 0);
    }

    void answeringNoChangesNothing()
    {
        TestEnv env;
        GlobalHelper::CurrentPower = GlobalHelper::PowerAdmin;
        GlobalHelper::BackupFolder = env.path(QStringLiteral("backups"));
        const auto taken = BackupStore::backup(GlobalHelper::BackupFolder);
        addRemark(QStringLiteral("现有数据"));
        // The queued false answers the confirmation with no.
        env.sink.answers << false;
        TfrmDatabaseRestore w;
        w.show();
        w.pathEdit()->setText(taken.file);
        click(&w, "btnRestore");
        QCOMPARE(env.sink.count(Kind::Confirm), 1);
        // Declining leaves the status at its plain starting text.
        QCOMPARE(w.statusLabel()->text(), QStringLiteral("提示"));
        QCOMPARE(remarks(), QStringList{QStringLiteral("现有数据")});
    }

    void chooserPutsAFileIntoThePath()
    {
        TestEnv env;
        TfrmDatabaseRestore w;
        const QString file = env.path(QStringLiteral("x.bak"));
        w.setFileChooser([&](QWidget *) { return file; });
        w.show();
        QTest::mouseClick(w.findChild<QWidget *>(QStringLiteral("imgSelect")), Qt::LeftButton);
        // The chosen path is shown with native separators.
        QCOMPARE(w.pathEdit()->text(), QDir::toNativeSeparators(file));
    }
};

KAIDAN_TEST(TestBackupStore)
KAIDAN_TEST(TestBackupWindow)
KAIDAN_TEST(TestRestoreWindow)
#include "tst_Backup.moc"
