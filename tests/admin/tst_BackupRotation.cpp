/*
 * Tests the pruning of automatic backups and how the keep count is read. A fixed clock gives each
 * backup its own moment. `BackupRotation::afterAutomaticBackup` is called only for backups meant
 * as automatic, so only those enter its record file, and the record decides which old files go.
 * The tests cover pruning within one folder and across folders, files the user deleted, that only
 * backup files are removed, and how a stored keep value is parsed, including the fallback to 30.
 */
#include "AppPaths.h"
#include "BackupRotation.h"
#include "BackupStore.h"
#include "Clock.h"
#include "IniHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

namespace
{

// The base time for every backup in these tests. `backupAt` adds whole minutes to it.
const QDateTime Start(QDate(2026, 3, 31), QTime(10, 0, 0));

QStringList bakFiles(const QString &folder)
{
    // The list is sorted by name so it can be compared with a sorted list of expected names.
    return QDir(folder).entryList({QStringLiteral("*.bak")}, QDir::Files, QDir::Name);
}

// One backup at Start + minute minutes, the clock fixed there.
QString backupAt(const QString &folder, int minute)
{
    // The clock is fixed before each backup, so successive backups are taken at distinct times.
    Clock::setFixed(Start.addSecs(60 * minute));
    const BackupStore::BackupResult r = BackupStore::backup(folder);
    // On failure the function returns an empty name; callers that check it treat empty as failure.
    return r.ok ? QFileInfo(r.file).fileName() : QString();
}

} // namespace

class TestBackupRotation : public QObject
{
    Q_OBJECT
private slots:
    // Five automatic backups with two made by hand among them: the newest
    // `keep` automatic ones stay, the hand-made ones always stay.
    void keepsTheNewestAutomaticBackups_data()
    {
        QTest::addColumn<int>("keep");
        QTest::addColumn<QList<int>>("keptAutomatic"); // indexes of the automatic backups left
        // The automatic backups are made at minutes 0, 10, 20, 30 and 40. With keep 3, those at
        // 20, 30 and 40 stay, along with the hand-made ones at 15 and 35, so five files remain.
        QTest::newRow("keep 3") << 3 << QList<int>{2, 3, 4};
        QTest::newRow("keep 1") << 1 << QList<int>{4};
        QTest::newRow("keep more than there are") << 30 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("0 keeps all") << 0 << QList<int>{0, 1, 2, 3, 4};
    }
    void keepsTheNewestAutomaticBackups()
    {
        QFETCH(int, keep);
        QFETCH(QList<int>, keptAutomatic);
        TestEnv env;
        QVERIFY(env.ok());
        const QString folder = env.path(QStringLiteral("备份"));
        QStringList automatic, byHand;
        for (int i = 0; i < 5; ++i) {
            // The hand-made backups are never passed to rotation, so they are never in the record
            // and can never be pruned.
            if (i == 1 || i == 3)
                byHand << backupAt(folder, 10 * i + 5);
            const QString name = backupAt(folder, 10 * i);
            QVERIFY(!name.isEmpty());
            automatic << name;
            // Rotation runs after each automatic backup, so pruning happens step by step, just as
            // repeated closes would cause.
            BackupRotation::afterAutomaticBackup(QDir(folder).filePath(name), keep);
        }
        QStringList expected = byHand;
        for (int i : keptAutomatic)
            expected << automatic.at(i);
        // `expected` is sorted because `bakFiles` lists by name.
        expected.sort();
        QCOMPARE(bakFiles(folder), expected);
    }

    // The record follows backups into another folder (the fallback, or a
    // folder chosen later), and forgets files the user deleted.
    void countsAcrossFoldersAndForgetsDeletedFiles()
    {
        TestEnv env;
        const QString a = env.path(QStringLiteral("a")), b = env.path(QStringLiteral("b"));
        // Keep is 2 throughout. "first" and "gone" go to folder a, the next two to folder b.
        const QString first = QDir(a).filePath(backupAt(a, 0));
        BackupRotation::afterAutomaticBackup(first, 2);
        const QString gone = QDir(a).filePath(backupAt(a, 1));
        BackupRotation::afterAutomaticBackup(gone, 2);
        QVERIFY(QFile::remove(gone));
        BackupRotation::afterAutomaticBackup(QDir(b).filePath(backupAt(b, 2)), 2);
        // The record then holds first, gone and the third backup. "gone" no longer exists, so only
        // two are counted and nothing in a is pruned.
        QCOMPARE(bakFiles(a).size(), 1); // the deleted one no longer counts
        BackupRotation::afterAutomaticBackup(QDir(b).filePath(backupAt(b, 3)), 2);
        // The fourth backup makes three existing entries against a keep of 2. The oldest, "first"
        // in folder a, is removed.
        QCOMPARE(bakFiles(a).size(), 0);
        QCOMPARE(bakFiles(b).size(), 2);
    }

    // Whatever the record holds, nothing but backup files is deleted.
    void deletesOnlyBackupFiles()
    {
        TestEnv env;
        const QString other = env.path(QStringLiteral("notes.txt"));
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QFile record(BackupRotation::recordFile());
        QVERIFY(record.open(QIODevice::WriteOnly));
        // The record is written by hand with one path per line. It names a plain text file and the
        // live database.
        record.write(other.toUtf8() + '\n' + AppPaths::databaseFile().toUtf8() + '\n');
        record.close();
        const QString folder = env.path(QStringLiteral("备份"));
        // With keep 1, the new backup is the one kept. The foreign paths in the record must
        // survive because they are not backup files.
        BackupRotation::afterAutomaticBackup(QDir(folder).filePath(backupAt(folder, 0)), 1);
        QVERIFY(QFileInfo::exists(other));
        QVERIFY(QFileInfo::exists(AppPaths::databaseFile()));
        QCOMPARE(bakFiles(folder).size(), 1);
    }

    void keepSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("keep");
        // An empty, negative or non-numeric stored value falls back to 30. A stored 0 is kept as
        // 0, which means keep all.
        QTest::newRow("empty") << QString() << 30;
        QTest::newRow("5") << "5" << 5;
        QTest::newRow("0 keeps all") << "0" << 0;
        QTest::newRow("negative") << "-3" << 30;
        QTest::newRow("no number") << "viele" << 30;
    }
    void keepSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, keep);
        TestEnv env(false);
        QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("AutoBackupKeep"), stored));
        QCOMPARE(BackupRotation::keepSetting(), keep);
    }
};

KAIDAN_TEST(TestBackupRotation)
#include "tst_BackupRotation.moc"
