/*
 * Checks that a stored backup folder is kept only when it is an absolute path; Windows drive
 * paths, relative names and empty text fall back to the default folder. Each row writes the
 * setting into a fresh data folder and compares what the setting reads back.
 */
#include "ConfigKeys.h"
#include "IniHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QDir>
#include <QTest>

class TestConfigKeys : public QObject {
    Q_OBJECT
private slots:
    void backupFolder_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("kept");
        QTest::newRow("absolute folder") << "/srv/backups/shop" << true;
        QTest::newRow("old Windows drive path") << "D:\\砚溪开单宝畅行版（备份目录）" << false;
        QTest::newRow("drive with slash") << "E:/backup" << false;
        QTest::newRow("relative") << "backups" << false;
        QTest::newRow("empty") << "" << false;
    }
    void backupFolder()
    {
        QFETCH(QString, stored);
        QFETCH(bool, kept);
        // No database is needed, only a seeded settings file.
        TestEnv env(false);
        QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("DatabaseBackupPath"), stored));
        QCOMPARE(ConfigKeys::backupFolderSetting(), kept ? stored : ConfigKeys::defaultBackupFolder());
    }
};

KAIDAN_TEST(TestConfigKeys)
#include "tst_ConfigKeys.moc"
