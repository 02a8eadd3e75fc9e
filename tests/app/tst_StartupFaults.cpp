/*
 * Tests for Startup::prepareData and for the main window's database check. Cases that call
 * prepareData themselves build TestEnv(false). Each case damages the data folder first, with an
 * empty Data.db, interrupted-work leftovers, preset folder modes or overwritten pages. It then
 * checks the files left behind and the messages recorded in env.sink, whose answers list supplies
 * the replies to any questions.
 */
#include "ADOHelper.h"
#include "AppPaths.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "Startup.h"
#include "FileChecks.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmMain.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QStatusBar>
#include <QTest>


using MessageSink::Kind;

namespace
{

QStringList filesIn(const QString &folder)
{
    // Hidden files are listed too, and names are sorted so the comparison with a fixed list is
    // stable.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

} // namespace

class TestStartupFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    // An empty Data.db is told about at start, not silently made a new,
    // password-less database.
    void emptyDatabaseIsToldAtStart()
    {
        TestEnv env(false);
        {
            // Opening write-only leaves a 0-byte Data.db; the scope closes it before prepareData
            // reads it.
            QFile f(AppPaths::databaseFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // prepareData still returns true: an empty database is reported, not treated as a failed
        // start.
        QVERIFY(Startup::prepareData(AppPaths::dataDir()));
        QCOMPARE(env.sink.count(Kind::Warning), 1);
        QVERIFY(env.sink.lastText().contains(QStringLiteral("0 字节")));
        QVERIFY(env.sink.lastText().contains(QStringLiteral("数据恢复")));
        // Exactly one file named Data.db.empty-… must exist, which shows the empty file was moved
        // aside.
        QCOMPARE(QDir(AppPaths::dataDir()).entryList({QStringLiteral("Data.db.empty-*")}, QDir::Files).size(), 1);
    }

    // What an interrupted backup or restore left is gone after the next
    // start; finished backups stay.
    void leftoversGoAtStart()
    {
        TestEnv env(false);
        const QString folder = env.path(QStringLiteral("备份"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("DatabaseBackupPath"), folder));
        // The "backup" folder under the data folder is swept as well as the configured one.
        const QString fallback = AppPaths::pathInData(QStringLiteral("backup"));
        QVERIFY(QDir().mkpath(fallback));
        // The .part files, the part journal and the .restoring marker are leftovers; Data_2.bak is
        // a finished backup and must survive.
        for (const QString &f : {folder + QStringLiteral("/Data_1.bak.part"),
                                 folder + QStringLiteral("/Data_1.bak.part-journal"),
                                 folder + QStringLiteral("/Data_2.bak"), fallback + QStringLiteral("/Data_3.bak.part"),
                                 AppPaths::databaseFile() + QStringLiteral(".restoring")})
            QVERIFY(touch(f));
        QVERIFY(Startup::prepareData(AppPaths::dataDir()));
        QCOMPARE(filesIn(folder), QStringList{QStringLiteral("Data_2.bak")});
        QCOMPARE(filesIn(fallback), QStringList());
        QVERIFY(!QFileInfo::exists(AppPaths::databaseFile() + QStringLiteral(".restoring")));
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // A folder the user already has keeps the rights the user gave it;
    // what the program makes in it is the user's alone.
    void dataFolderRights_data()
    {
        // Modes are octal POSIX permission bits; folderMode is what the data folder must have
        // after startup.
        QTest::addColumn<int>("existingMode"); // -1: the folder does not exist yet
        QTest::addColumn<int>("folderMode");
        QTest::newRow("new folder") << -1 << 0700;
        QTest::newRow("existing, shared with the group") << 0750 << 0750;
        QTest::newRow("existing, open") << 0755 << 0755;
    }
    void dataFolderRights()
    {
        QFETCH(int, existingMode);
        QFETCH(int, folderMode);
        TestEnv env(false);
        const QString dir = env.path(QStringLiteral("店里的数据"));
        if (existingMode >= 0) {
            QVERIFY(QDir().mkpath(dir));
            // The test relies on POSIX chmod, so it assumes a platform with those permission bits.
            QVERIFY(::chmod(QFile::encodeName(dir).constData(), mode_t(existingMode)) == 0);
        }
        QVERIFY(Startup::prepareData(dir));
        QCOMPARE(modeOf(dir), folderMode);
        // Whatever the folder's own mode, the subfolders are owner-only (0700) and the files owner
        // read/write (0600).
        for (const QString &sub : {QStringLiteral("Template"), QStringLiteral("Language")})
            QCOMPARE(modeOf(dir + QLatin1Char('/') + sub), 0700);
        for (const QString &file : {QStringLiteral("Config.ini"), QStringLiteral("Data.db")})
            QCOMPARE(modeOf(dir + QLatin1Char('/') + file), 0600);
        // The settings of a new folder carry the cipher key but no unused
        // database password.
        QVERIFY(!IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("CipherKey"), QString()).isEmpty());
        // "none" comes back only when the key is absent, so this comparison proves no
        // DatabasePassword entry was written.
        QCOMPARE(IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("DatabasePassword"),
                                          QStringLiteral("none")),
                 QStringLiteral("none"));
    }

    // Damaged pages behind a readable schema: the window comes up, then the
    // status line says so and restoring is offered.
    void damagedPagesShownAfterTheWindow()
    {
        TestEnv env;
        GlobalHelper::CurrentPower = GlobalHelper::PowerAdmin;
        {
            Transaction tx;
            // 400 rows of more than 300 characters each spread the table over many 4096-byte
            // pages, so the overwritten pages hold rows rather than the schema at the start of the
            // file.
            for (int i = 0; i < 400; ++i)
                ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Product (Name, Price) VALUES (?, '1.00')"),
                                      {QStringLiteral("产品%1").arg(i) + QString(300, QLatin1Char('p'))});
            QVERIFY(tx.commit());
        }
        // The database is closed so the raw write below goes to a file with no open connection.
        Database::close();
        {
            QFile f(AppPaths::databaseFile());
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Two of the last three pages are overwritten and the final page is left as it was;
            // for a 40-page file that is pages 38 and 39.
            f.seek(f.size() - 3 * 4096);
            f.write(QByteArray(2 * 4096, '\x5A'));
        }
        // Opening must still succeed, because the damage lies behind a readable schema.
        QVERIFY(Database::open(AppPaths::databaseFile()).ok);
        // The single question, offering a restore, is answered no.
        env.sink.answers = {false};
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // The check runs after the window is shown, so the label is polled for instead of expected
        // at once.
        QTRY_VERIFY(main.findChild<QLabel *>(QStringLiteral("lblDatabaseCheck")));
        QVERIFY(main.statusBar()->isVisible());
        QCOMPARE(env.sink.count(Kind::Confirm), 1);
        QVERIFY(env.sink.lastText().contains(QStringLiteral("数据恢复")));
    }

    // A sound database says nothing.
    void soundDatabaseSaysNothing()
    {
        TestEnv env;
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        // A 300 ms wait gives a late check time to report before its absence is asserted.
        QTest::qWait(300);
        QVERIFY(!main.findChild<QLabel *>(QStringLiteral("lblDatabaseCheck")));
        QCOMPARE(env.sink.messages.size(), 0);
    }
};

KAIDAN_TEST(TestStartupFaults)
#include "tst_StartupFaults.moc"
