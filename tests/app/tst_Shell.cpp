/*
 * Drives the main window end to end. It covers menu items opening registered windows or giving
 * hints; the title, tabs and user label; the saved window state; the look and language menus; the
 * backup on closing; the calculator button; and the single-instance guard with its lock file and
 * local socket. Each test builds its own TestEnv, whose message sink collects hints and warnings
 * so tests count them instead of showing dialogs. The helpers fill WindowRegistry with plain
 * widgets named after each window, list which of them are visible, and read which look items are
 * checked. cleanup clears the registry after every test.
 */
#include "AppPaths.h"
#include "FileChecks.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "InstanceGuard.h"
#include "Looks.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmMain.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLockFile>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using MessageSink::Kind;

namespace
{

// The ini section the main window's settings are read from and written to.
const QString Main = QStringLiteral("Main");

// The eighteen window names the menu test can reach; visibleWindows looks only at these.
const QStringList allWindows = {QStringLiteral("TfrmUser"),
                                QStringLiteral("TfrmDatabaseBackup"),
                                QStringLiteral("TfrmDatabaseRestore"),
                                QStringLiteral("TfrmTranslate"),
                                QStringLiteral("TfrmCustomer"),
                                QStringLiteral("TfrmProduct"),
                                QStringLiteral("TfrmProductUnit"),
                                QStringLiteral("TfrmDeliveryNO"),
                                QStringLiteral("TfrmRemark"),
                                QStringLiteral("TfrmImportCustomer"),
                                QStringLiteral("TfrmImportProduct"),
                                QStringLiteral("TfrmPrintSetting"),
                                QStringLiteral("TfrmTemplate"),
                                QStringLiteral("TfrmStatDelivery"),
                                QStringLiteral("TfrmStatSale"),
                                QStringLiteral("TfrmReceipt"),
                                QStringLiteral("TfrmStatement"),
                                QStringLiteral("TfrmHelp")};

// Stand-ins for every window, so the menus can be followed to a window.
void registerStandIns()
{
    // Clearing first keeps registrations from an earlier test out.
    WindowRegistry::clear();
    for (const QString &name : allWindows)
        WindowRegistry::add(name, name, [name](TfrmMain *main) -> QWidget * {
            auto *w = new QWidget(main);
            w->setObjectName(name);
            return w;
        });
}

QStringList visibleWindows(TfrmMain &main)
{
    QStringList out;
    // A window counts only if the main window has made it and it is visible. Windows not yet made
    // are skipped.
    for (const QString &name : allWindows)
        if (main.shellWindow(name) && main.shellWindow(name)->isVisible())
            out << name;
    return out;
}

QStringList checkedLooks(TfrmMain &main)
{
    QStringList out;
    for (const QString &look : Looks::names()) {
        // A look's menu item is "mni" plus the look's name with spaces removed, e.g. "Notes Sport"
        // becomes "mniNotesSport".
        QString item = QStringLiteral("mni") + look;
        item.remove(QLatin1Char(' '));
        if (main.menuAction(item)->isChecked())
            out << look;
    }
    return out;
}

QStringList bakFiles(const QString &folder)
{
    // Only plain files ending in .bak are listed, so the list's size is the number of backups in
    // the folder.
    return QDir(folder).entryList({QStringLiteral("*.bak")}, QDir::Files);
}

} // namespace

class TestShell : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }
    void cleanup() { WindowRegistry::clear(); }

    // Each row pairs a menu item's object name with the window it must show. The last row is a
    // grouping item that must show nothing.
    void menuTagsReachTheirWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("用户管理") << "mniUserMgr"
                                  << "TfrmUser";
        QTest::newRow("备份数据") << "mniBackupDatabase"
                                  << "TfrmDatabaseBackup";
        QTest::newRow("还原数据") << "mniRestoreDatabase"
                                  << "TfrmDatabaseRestore";
        QTest::newRow("自定义文字") << "mniTranslate"
                                    << "TfrmTranslate";
        QTest::newRow("客户信息") << "mniCustomer"
                                  << "TfrmCustomer";
        QTest::newRow("产品信息") << "mniProduct"
                                  << "TfrmProduct";
        QTest::newRow("产品单位") << "mniProductUnit"
                                  << "TfrmProductUnit";
        QTest::newRow("送货单号") << "mniDeliveryNO"
                                  << "TfrmDeliveryNO";
        QTest::newRow("备注信息") << "mniRemark"
                                  << "TfrmRemark";
        QTest::newRow("批量导入客户信息") << "mniImportCustomer"
                                          << "TfrmImportCustomer";
        QTest::newRow("批量导入产品信息") << "mniImportProduct"
                                          << "TfrmImportProduct";
        QTest::newRow("打印设置") << "mniPrintSetting"
                                  << "TfrmPrintSetting";
        QTest::newRow("设计打印模板") << "mniTemplate"
                                      << "TfrmTemplate";
        QTest::newRow("单据统计") << "mniStatDelivery"
                                  << "TfrmStatDelivery";
        QTest::newRow("销量统计") << "mniStatSale"
                                  << "TfrmStatSale";
        QTest::newRow("收款登记") << "mniReceipt"
                                  << "TfrmReceipt";
        QTest::newRow("客户对账单") << "mniStatement"
                                    << "TfrmStatement";
        QTest::newRow("帮助") << "mniHelp"
                              << "TfrmHelp";
        QTest::newRow("group item, tag 0") << "mniSystemItem"
                                           << "";
    }
    void menuTagsReachTheirWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        TestEnv env;
        registerStandIns();
        TfrmMain main;
        main.createWindows();
        main.show();
        // Nothing is visible before the trigger, so afterwards the visible list holds exactly what
        // the item opened.
        QVERIFY(visibleWindows(main).isEmpty());
        QAction *a = main.menuAction(item);
        QVERIFY2(a, qPrintable(item));
        a->trigger();
        QCOMPARE(visibleWindows(main), window.isEmpty() ? QStringList() : QStringList{window});
        if (!window.isEmpty()) {
            QWidget *w = main.shellWindow(window);
            QVERIFY(w->isWindow());
            // The shellWindow comparison below proves the hidden window is kept and reused, not
            // rebuilt.
            QTest::keyClick(w, Qt::Key_Escape); // Esc closes, which only hides
            QVERIFY(!w->isVisible());
            QCOMPARE(main.shellWindow(window), w);
        }
        // Routing a menu item to its window must raise no hint or warning.
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // The customer window, registered without a factory, gives the coming-soon hint. A backup
    // folder that does not exist gives its own hint. The home page and the two contact items give
    // hints naming the Config.ini key to fill. Line breaks in the expected texts are \r.
    void menuItemsWithoutWindow_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("hint");
        QTest::newRow("window not there yet") << "mniCustomer"
                                              << "“客户信息”功能即将推出，敬请期待！";
        QTest::newRow("backup folder missing") << "mniOpenBackupFolder"
                                               << "尚未备份，目录不存在！";
        QTest::newRow("home page unset")
            << "mniHomePage"
            << "尚未设置砚溪软件官网的网址。\r请在 Config.ini 的 [Main] 节中填写 HomePageUrl。";
        QTest::newRow("QQ unset") << "mniContactQQ"
                                  << "尚未设置QQ客服的网址。\r请在 Config.ini 的 [Main] 节中填写 ContactQQUrl。";
        QTest::newRow("旺旺 unset")
            << "mniContactWangWang"
            << "尚未设置旺旺客服的网址。\r请在 Config.ini 的 [Main] 节中填写 ContactWangWangUrl。";
    }
    void menuItemsWithoutWindow()
    {
        QFETCH(QString, item);
        QFETCH(QString, hint);
        TestEnv env;
        WindowRegistry::clear();
        // A null factory registers the name and caption with no window behind them, which is the
        // "not there yet" row.
        WindowRegistry::add(QStringLiteral("TfrmCustomer"), QStringLiteral("客户信息"), nullptr);
        // The backup path names a folder that is never created, for the missing-folder row.
        IniHelper::WriteIniString(Main, QStringLiteral("DatabaseBackupPath"), env.path(QStringLiteral("none/yet")));
        TfrmMain main;
        main.createWindows();
        main.show();
        main.menuAction(item)->trigger();
        QCOMPARE(env.sink.count(Kind::Hint), 1);
        QCOMPARE(env.sink.lastText(), hint);
    }

    void shownWithUserAndEntryPage()
    {
        TestEnv env;
        GlobalHelper::CurrentRealName = QStringLiteral("张三");
        GlobalHelper::CurrentPower = GlobalHelper::PowerUser;
        TfrmMain main;
        // Tab 1 is chosen before showing, yet the check below expects the edit page, so showing
        // returns to the entry page.
        main.pageControl()->setCurrentIndex(1);
        main.show();
        QCOMPARE(main.windowTitle(), QStringLiteral("砚溪开单宝"));
        QCOMPARE(main.pageControl()->currentWidget(), main.tsEdit());
        QCOMPARE(main.pageControl()->tabText(0), QStringLiteral("【送货单编辑】"));
        // The records tab carries the record count in its title, 0 here.
        QCOMPARE(main.pageControl()->tabText(1), QStringLiteral("【送货单记录：0】"));
        QCOMPARE(main.currentUserItem()->text(), QStringLiteral("当前用户：张三 [ 普通用户 ]"));
        // Showing copies the configured backup path into GlobalHelper::BackupFolder.
        QCOMPARE(GlobalHelper::BackupFolder,
                 IniHelper::ReadIniString(Main, QStringLiteral("DatabaseBackupPath"), QString()));
    }

    void windowState()
    {
        TestEnv env;
        // As the checks below show, 1 stands for maximised and 0 for normal.
        IniHelper::WriteIniInteger(Main, QStringLiteral("WindowState"), 1);
        {
            TfrmMain main;
            main.show();
            QVERIFY(main.isMaximized());
            // Minimising leaves the stored state alone; only normal and maximised are written.
            // After maximised then minimised, the value stays 1.
            main.showMinimized();
            QCOMPARE(IniHelper::ReadIniInteger(Main, QStringLiteral("WindowState"), -1), 1);
            main.showNormal();
            QCOMPARE(IniHelper::ReadIniInteger(Main, QStringLiteral("WindowState"), -1), 0);
            main.showMaximized();
            QCOMPARE(IniHelper::ReadIniInteger(Main, QStringLiteral("WindowState"), -1), 1);
        }
        IniHelper::WriteIniInteger(Main, QStringLiteral("WindowState"), 0);
        TfrmMain main;
        main.show();
        QVERIFY(!main.isMaximized());
    }

    void looksMenu()
    {
        TestEnv env;
        TfrmMain main;
        // In a fresh environment looks are on and Notes Sport is checked. activeName reports the
        // name with " (internal)" appended.
        QVERIFY(main.menuAction(QStringLiteral("mniActiveSkin"))->isChecked());
        QCOMPARE(checkedLooks(main), QStringList{QStringLiteral("Notes Sport")});
        QCOMPARE(Looks::activeName(), QStringLiteral("Notes Sport (internal)"));
        const QColor sport = QApplication::palette().color(QPalette::Window);

        main.menuAction(QStringLiteral("mniCold"))->trigger();
        QCOMPARE(checkedLooks(main), QStringList{QStringLiteral("Cold")});
        QCOMPARE(IniHelper::ReadIniString(Main, QStringLiteral("Skin"), QString()), QStringLiteral("Cold"));
        QVERIFY(QApplication::palette().color(QPalette::Window) != sport);

        // Off: plain look; choosing a look then is stored but stays off.
        main.menuAction(QStringLiteral("mniActiveSkin"))->trigger();
        // Turning looks off stores ActiveSkin false and gives the plain palette. Picking Wood
        // afterwards stores and checks Wood but keeps the palette plain and the switch unchecked.
        QVERIFY(!IniHelper::ReadIniBool(Main, QStringLiteral("ActiveSkin"), true));
        const QColor plain = QApplication::palette().color(QPalette::Window);
        main.menuAction(QStringLiteral("mniWood"))->trigger();
        QCOMPARE(IniHelper::ReadIniString(Main, QStringLiteral("Skin"), QString()), QStringLiteral("Wood"));
        QCOMPARE(checkedLooks(main), QStringList{QStringLiteral("Wood")});
        QVERIFY(!main.menuAction(QStringLiteral("mniActiveSkin"))->isChecked());
        QCOMPARE(QApplication::palette().color(QPalette::Window), plain);
    }

    void unknownLookChecksNothing()
    {
        TestEnv env;
        // A stored name that is not among Looks::names checks no item, yet activeName still
        // reports it with the suffix.
        IniHelper::WriteIniString(Main, QStringLiteral("Skin"), QStringLiteral("Office 2003"));
        TfrmMain main;
        QVERIFY(checkedLooks(main).isEmpty());
        QCOMPARE(Looks::activeName(), QStringLiteral("Office 2003 (internal)"));
    }

    void tenLooksLookDifferent()
    {
        TestEnv env;
        GlobalHelper::CurrentRealName = QStringLiteral("系统管理员");
        GlobalHelper::CurrentPower = GlobalHelper::PowerAdmin;
        TfrmMain main;
        main.show();
        // When KAIDAN_GRAB_DIR is set, pictures of each look and of a few windows and a menu are
        // saved there. Without it, only the distinctness check runs.
        const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR");
        QSet<QString> seen;
        for (const QString &look : Looks::names()) {
            Looks::apply(true, look);
            QCoreApplication::processEvents();
            const QImage shot = main.grab().toImage();
            // A look is told apart by its window palette colour together with the grab's pixel at
            // (40,10). Two looks giving the same pair fail the check.
            const QString key = QApplication::palette().color(QPalette::Window).name() + shot.pixelColor(40, 10).name();
            QVERIFY2(!seen.contains(key), qPrintable(look));
            seen.insert(key);
            if (!dir.isEmpty())
                shot.save(dir + QStringLiteral("/look-") + QString(look).remove(QLatin1Char(' ')) +
                          QStringLiteral(".png"));
        }
        // The looks must number exactly ten, each distinct.
        QCOMPARE(seen.size(), 10);
        if (dir.isEmpty())
            return;
        // Pictures of the default look with the windows and a menu open.
        Looks::apply(true, QStringLiteral("Notes Sport"));
        QCoreApplication::processEvents();
        main.grab().save(dir + QStringLiteral("/main.png"));
        // The real windows are registered here only for the pictures.
        WindowCatalog::registerAll();
        main.createWindows();
        for (const QString &name : {QStringLiteral("TfrmDatabaseBackup"), QStringLiteral("TfrmDatabaseRestore")}) {
            main.showWindow(name);
            QCoreApplication::processEvents();
            main.shellWindow(name)->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
        QMenu *skin = main.findChild<QMenu *>(QStringLiteral("mniSkin"));
        skin->popup(main.mapToGlobal(QPoint(500, 30)));
        QCoreApplication::processEvents();
        skin->grab().save(dir + QStringLiteral("/menu-skin.png"));
        skin->hide();
    }

    void languageMenu()
    {
        TestEnv env;
        // With no language folder, the language menu has no entries.
        QDir(AppPaths::languageDir()).removeRecursively();
        {
            TfrmMain main;
            QMenu *menu = main.findChild<QMenu *>(QStringLiteral("mniLanguage"));
            QVERIFY(menu->actions().isEmpty());
        }
        QVERIFY(QDir().mkpath(AppPaths::languageDir()));
        // The English file translates 系统功能 to System; the Chinese file has only the section
        // header. The menu lists English first, and the Chinese item starts checked.
        for (const char *name : {"简体中文", "English"}) {
            QFile f(AppPaths::languageDir() + QLatin1Char('/') + QString::fromUtf8(name) + QStringLiteral(".ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[Translations]\n") + (QByteArray(name) == "English" ? "系统功能=System\n" : ""));
        }
        TfrmMain main;
        QMenu *menu = main.findChild<QMenu *>(QStringLiteral("mniLanguage"));
        QCOMPARE(menu->actions().size(), 2);
        QAction *english = menu->actions().at(0);
        QAction *chinese = menu->actions().at(1);
        QCOMPARE(english->text(), QStringLiteral("English"));
        QVERIFY(chinese->isChecked() && !english->isChecked());
        english->trigger();
        QVERIFY(english->isChecked() && !chinese->isChecked());
        QCOMPARE(GlobalHelper::CurrentLanguage, QStringLiteral("English"));
        QCOMPARE(IniHelper::ReadIniString(Main, QStringLiteral("CurrentLanguage"), QString()),
                 QStringLiteral("English"));
        // The switch takes effect at once, without a restart.
        QCOMPARE(env.sink.messages.size(), 0);
        // The System menu's title follows the chosen language at once and changes back when
        // Chinese is chosen again.
        QCOMPARE(main.findChild<QMenu *>(QStringLiteral("mniSystem"))->title(), QStringLiteral("System"));
        chinese->trigger();
        QCOMPARE(main.findChild<QMenu *>(QStringLiteral("mniSystem"))->title(), QStringLiteral("系统功能"));
    }

    void closingBacksUp()
    {
        TestEnv env;
        // The backup folder is a nested path that does not exist yet; the backup clicked below
        // must create it.
        const QString folder = env.path(QStringLiteral("home/备份"));
        IniHelper::WriteIniString(Main, QStringLiteral("DatabaseBackupPath"), folder);
        WindowCatalog::registerAll();
        TfrmMain main;
        main.createWindows();
        main.show();
        main.menuAction(QStringLiteral("mniBackupDatabase"))->trigger();
        main.shellWindow(QStringLiteral("TfrmDatabaseBackup"))->findChild<QWidget *>(QStringLiteral("btnBackup"));
        QTest::mouseClick(
            main.shellWindow(QStringLiteral("TfrmDatabaseBackup"))->findChild<QWidget *>(QStringLiteral("btnBackup")),
            Qt::LeftButton);
        QCOMPARE(bakFiles(folder).size(), 1);
        main.close(); // one more, also right after a backup in the same second
        // Two files show the closing backup did not overwrite the one made just before.
        QCOMPARE(bakFiles(folder).size(), 2);
        QCOMPARE(env.sink.messages.size(), 0);
    }

    void failedBackupOnCloseIsReported()
    {
        TestEnv env;
        // A plain file named blocker makes blocker/x impossible to create as a folder. A file
        // named backup in the data folder blocks that place as well, so the backup on close has
        // nowhere to go.
        QFile blocker(env.path(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QFile fallbackBlocker(AppPaths::pathInData(QStringLiteral("backup")));
        QVERIFY(fallbackBlocker.open(QIODevice::WriteOnly));
        fallbackBlocker.close();
        IniHelper::WriteIniString(Main, QStringLiteral("DatabaseBackupPath"), env.path(QStringLiteral("blocker/x")));
        TfrmMain main;
        main.show();
        main.close();
        // Exactly one warning is expected, and it must start with the failure text.
        QCOMPARE(env.sink.count(Kind::Warning), 1);
        QVERIFY(env.sink.lastText().startsWith(QStringLiteral("退出时自动备份数据失败")));
    }

    void calculatorMissing()
    {
        TestEnv env;
        const QByteArray path = qgetenv("PATH");
        // PATH is pointed at the test folder so no calculator program is found. It is restored
        // before the checks, because a failing QCOMPARE returns at once and would leave PATH
        // changed.
        qputenv("PATH", env.dir().toLocal8Bit());   // no calculator program here
        TfrmMain main;
        main.show();
        QTest::mouseClick(main.findChild<QWidget *>(QStringLiteral("tlbr1Items0")), Qt::LeftButton);
        qputenv("PATH", path);
        QCOMPARE(env.sink.count(Kind::Hint), 1);
        QVERIFY(env.sink.lastText().startsWith(QStringLiteral("没有找到系统计算器程序")));
    }

    void noBackupAfterRestore()
    {
        TestEnv env;
        const QString folder = env.path(QStringLiteral("bak"));
        IniHelper::WriteIniString(Main, QStringLiteral("DatabaseBackupPath"), folder);
        TfrmMain main;
        main.show();
        // endAfterRestore hides the window without the closing backup, so no .bak file appears.
        main.endAfterRestore();
        QVERIFY(!main.isVisible());
        QVERIFY(bakFiles(folder).isEmpty());
    }

    void secondInstanceOnSameFolder()
    {
        TestEnv env;
        InstanceGuard first;
        // The first guard holds the folder. A second guard on the same folder gets OtherRaised,
        // and the first emits raiseRequested within two seconds.
        QCOMPARE(first.acquire(env.dir()), InstanceGuard::Outcome::Acquired);
        QSignalSpy raised(&first, &InstanceGuard::raiseRequested);
        InstanceGuard second;
        QCOMPARE(second.acquire(env.dir()), InstanceGuard::Outcome::OtherRaised);
        QVERIFY(raised.wait(2000));
    }

    void staleLockIsTakenOver()
    {
        TestEnv env;
        // A lock left behind by a process that no longer exists.
        QFile lock(QDir(env.dir()).filePath(QStringLiteral("kaidan.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        // The lock is written in the line layout QLockFile uses, with this machine's host name, so
        // acquire judges it on this host.
        lock.write("2147480000\nkaidan\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        // And the socket of that dead program, still on disk.
        const QString path = InstanceGuard::socketPath(env.dir());
        {
            // Binding a Unix socket to the path leaves a socket file on disk after close, as a
            // dead program's would. The unlink first removes any earlier file so bind can succeed.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // Copying at most one byte less than sun_path into a zero-initialised addr keeps the
            // path zero-terminated.
            std::strncpy(addr.sun_path, QFile::encodeName(path).constData(), sizeof addr.sun_path - 1);
            ::unlink(addr.sun_path);
            QVERIFY(::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0);
            ::close(fd);
        }
        {
            InstanceGuard guard;
            QCOMPARE(guard.acquire(env.dir()), InstanceGuard::Outcome::Acquired);
            QCOMPARE(modeOf(path), 0600); // only this user may ask it to come forward
            QSignalSpy raised(&guard, &InstanceGuard::raiseRequested);
            InstanceGuard second; // reaches the new program, not the dead one's socket
            QCOMPARE(second.acquire(env.dir()), InstanceGuard::Outcome::OtherRaised);
            QVERIFY(raised.wait(2000));
        }
        // Leaving the block destroys both guards; the socket file must then be gone, and a new
        // guard takes the folder at once.
        QVERIFY(!QFileInfo::exists(path)); // gone with the program
        InstanceGuard after;
        QCOMPARE(after.acquire(env.dir()), InstanceGuard::Outcome::Acquired);
    }
};

KAIDAN_TEST(TestShell)
#include "tst_Shell.moc"
