/*
 * Tests for the main window's Ctrl+Q exit and its two "open" menu items, each run inside a TestEnv
 * whose sink records every message the program would show. The exit test fixes Clock before each
 * of three windows is closed, so every exit backup gets a known name, and then counts the .bak
 * files left in the folder. The opening test replaces DesktopOpen's opener with a lambda that
 * records each URL and returns the row's success flag, so no real file manager or browser starts.
 */
#include "AppPaths.h"
#include "BackupStore.h"
#include "Clock.h"
#include "DesktopOpen.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmMain.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QDir>
#include <QTest>

using MessageSink::Kind;

namespace
{

const QString Main = QStringLiteral("Main");

QStringList bakFiles(const QString &folder)
{
    // Only the whole-name pattern *.bak matches, so leftovers such as "Data_1.bak.part" are not
    // counted as backups.
    return QDir(folder).entryList({QStringLiteral("*.bak")}, QDir::Files);
}

} // namespace

class TestShellExit : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        // cleanup runs after every test function and after every data row, so each row starts with
        // no registered windows and the default opener.
        WindowRegistry::clear();
        DesktopOpen::setOpener({});
    }

    // Ctrl+Q closes the program the normal way: with its backup, and only
    // the newest AutoBackupKeep automatic backups stay; one made by hand
    // stays however old.
    void exitKeepsTheNewestBackups()
    {
        TestEnv env;
        const QString folder = env.path(QStringLiteral("备份"));
        IniHelper::WriteIniString(Main, QStringLiteral("DatabaseBackupPath"), folder);
        IniHelper::WriteIniString(Main, QStringLiteral("AutoBackupKeep"), QStringLiteral("2"));
        const QDateTime start = Clock::now();
        // The hand-made backup is taken at the real start time, before the clock is fixed, and its
        // name is kept so it can be found after pruning.
        const QString byHand = QFileInfo(BackupStore::backup(folder).file).fileName();
        for (int i = 1; i <= 3; ++i) {
            // Exits happen at start+60, +120 and +180 seconds. With AutoBackupKeep 2, the third
            // exit leaves only the +120 and +180 backups, plus the hand-made one, for 3 files.
            Clock::setFixed(start.addSecs(60 * i));
            // A new window for each exit; it is destroyed at the end of each iteration.
            TfrmMain main;
            main.show();
            QVERIFY(QTest::qWaitForWindowExposed(&main));
            QTest::keyClick(&main, Qt::Key_Q, Qt::ControlModifier);
            // The window being hidden shows that the close went through rather than being refused.
            QVERIFY(!main.isVisible());
        }
        const QStringList left = bakFiles(folder);
        QCOMPARE(left.size(), 3);
        QVERIFY(left.contains(byHand));
        QVERIFY(left.contains(BackupStore::backupFileName(start.addSecs(120))));
        QVERIFY(left.contains(BackupStore::backupFileName(start.addSecs(180))));
        // No warning or question came up across any of the three exits.
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // Opening a folder or address says so when nothing could open it, and
    // the backup folder is found where the backups went.
    void openingTellsTheTruth_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("desktopWorks");
        QTest::addColumn<bool>("onlyFallback");
        QTest::addColumn<QString>("opened");  // what the desktop was given, relative to the data folder or a URL
        QTest::addColumn<QString>("warning"); // start of the warning; empty for none
        QTest::newRow("backup folder opens") << "mniOpenBackupFolder" << true << false << "备份"
                                             << "";
        QTest::newRow("no file manager") << "mniOpenBackupFolder" << false << false << "备份"
                                         << "无法打开文件夹，没有找到可用的文件管理器。";
        // In this row only the fallback folder exists, so the desktop is expected to get the data
        // folder's "backup" path instead of the configured one.
        QTest::newRow("backups in the fallback folder") << "mniOpenBackupFolder" << true << true << "backup"
                                                        << "";
        QTest::newRow("no browser") << "mniHomePage" << false << false << "https://example.cn/kaidan"
                                    << "无法打开网址，没有找到可用的浏览器。";
        QTest::newRow("browser opens") << "mniHomePage" << true << false << "https://example.cn/kaidan"
                                       << "";
    }
    void openingTellsTheTruth()
    {
        QFETCH(QString, item);
        QFETCH(bool, desktopWorks);
        QFETCH(bool, onlyFallback);
        QFETCH(QString, opened);
        QFETCH(QString, warning);
        TestEnv env;
        const QString folder = AppPaths::pathInData(QStringLiteral("备份"));
        // Only one of the two folders is made, which decides where the program can find backups.
        QVERIFY(QDir().mkpath(onlyFallback ? BackupStore::fallbackFolder() : folder));
        IniHelper::WriteIniString(Main, QStringLiteral("DatabaseBackupPath"), folder);
        IniHelper::WriteIniString(Main, QStringLiteral("HomePageUrl"), QStringLiteral("https://example.cn/kaidan"));
        QList<QUrl> asked;
        // The lambda captures asked and desktopWorks by reference; both outlive main within this
        // function.
        DesktopOpen::setOpener([&](const QUrl &url) {
            asked << url;
            return desktopWorks;
        });
        TfrmMain main;
        main.show();
        main.menuAction(item)->trigger();
        // URL rows compare as given. Folder rows become a local-file URL under the data folder,
        // e.g. "备份" becomes fromLocalFile(pathInData("备份")).
        const QUrl expected = opened.startsWith(QLatin1String("https:"))
                                  ? QUrl(opened)
                                  : QUrl::fromLocalFile(AppPaths::pathInData(opened));
        // Exactly one request, even when the desktop reports failure.
        QCOMPARE(asked, QList<QUrl>{expected});
        if (warning.isEmpty()) {
            QCOMPARE(env.sink.messages.size(), 0);
        } else {
            QCOMPARE(env.sink.count(Kind::Warning), 1);
            QVERIFY2(env.sink.lastText().startsWith(warning), qPrintable(env.sink.lastText()));
            // The warning names what it could not open; a relative folder name like "备份" is
            // contained in its full path.
            QVERIFY(env.sink.lastText().contains(opened));
        }
    }
};

KAIDAN_TEST(TestShellExit)
#include "tst_ShellExit.moc"
