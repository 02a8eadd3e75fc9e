/*
 * The main window of the program. It builds the menu bar, the two delivery tabs and the corner
 * items, then maps each menu item's tag to a named tool window. Each tool window is made once
 * through WindowRegistry, kept in m_windows and stays hidden until asked for. After the first
 * paint it starts the database file check and, when asked beforehand, creates the registry windows
 * one per event-loop turn. It keeps the maximized state, the look and the language in the settings
 * file. On close it confirms the open entry, backs up, hides every tool window and quits.
 */
#include "ufrmMain.h"

#include "DeliveryHookup.h"
#include "DeliveryEntryPage.h"

#include "ADOHelper.h"
#include "AppPaths.h"
#include "BackupProgress.h"
#include "BackupRotation.h"
#include "BackupStore.h"
#include "ConfigKeys.h"
#include "Database.h"
#include "DesktopOpen.h"
#include "DatabaseCheck.h"
#include "ServerSettings.h"
#include "ServerDatabase.h"
#include "FirstPaint.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "LanguageNotifier.h"
#include "Looks.h"
#include "MessageSink.h"
#include "PageTabs.h"
#include "ufrmDatabaseBackup.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace
{

// The settings section that every read and write in this file uses, fixed once when the program
// starts.
const QString Main = QString::fromLatin1(ConfigKeys::Main);

// Object name for a look's menu item: the spaces are removed and "mni" is put in front, so "Notes
// Sport" becomes "mniNotesSport".
QString lookItemName(const QString &look)
{
    QString n = look;
    n.remove(QLatin1Char(' '));
    return QStringLiteral("mni") + n;
}

// A tab page with a vertical layout and 4-pixel margins; it is parented to the tab widget before
// addTab places it.
QWidget *makePage(const QString &name, QTabWidget *owner)
{
    auto *page = new QWidget(owner);
    page->setObjectName(name);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    return page;
}

// Dialogs close on Esc by themselves; other windows get the same: an Esc
// that no control used travels up to the window and closes (hides) it.
class EscCloses : public QObject
{
public:
    // Parented to the window it watches, so it is deleted along with that window.
    explicit EscCloses(QWidget *window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The filter is installed only on the window, so an Esc typed in a child arrives here only
        // if the child left it unaccepted; Shift+Esc and other combinations pass on untouched.
        if (watched == m_window && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent *>(event)->modifiers() == Qt::NoModifier) {
            m_window->close();
            return true;
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

TfrmMain::TfrmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("TfrmMain"));
    setWindowTitle(QStringLiteral("砚溪开单宝"));
    // The look before the widgets: each is then styled once as it is made,
    // not made and then styled all over again.
    applySavedLook();
    // The file check reads the whole file on a thread of its own, which would
    // otherwise compete with the first paint for the processor and the disk.
    afterFirstPaint(this, [this] {
        // Runs once, after the first paint.
        startDatabaseCheck();
        // Set by createWindowsLater, which is called before the window is first shown; without
        // that call no window is made ahead of its first use.
        if (m_createAfterPaint)
            createNextWindow();
    });

    // Made before buildMenus, because the corner widget holding the calculator and user items is
    // parented to this tab widget.
    m_pgc1 = new PageTabs(this);
    m_pgc1->setObjectName(QStringLiteral("pgc1"));
    m_pgc1->setAccessibleName(QStringLiteral("送货单"));
    m_tsEdit = makePage(QStringLiteral("tsEdit"), m_pgc1);
    m_tsHistory = makePage(QStringLiteral("tsHistory"), m_pgc1);
    m_pgc1->addTab(m_tsEdit, QStringLiteral("【送货单编辑】"));
    m_pgc1->addTab(m_tsHistory, QStringLiteral("【送货单记录：0】"));
    setCentralWidget(m_pgc1);
    m_delivery = new DeliveryHookup(this);

    // FormCreate
    LanguageHelper::InitCurrentLanguage();
    // Order matters: LoadSkinSettings reads the look items and the active-look item made here, and
    // BuildLanguageMenu fills the language menu made here.
    buildMenus();
    BuildLanguageMenu();
    LoadSkinSettings();
    // Any stored value other than 0 counts as maximized; it is kept as 1 or 0 so that
    // writeWindowState can compare it with the current state.
    m_lastWrittenState = IniHelper::ReadIniInteger(Main, QStringLiteral("WindowState"), 0) != 0 ? 1 : 0;
    // Adds the menu bar's height, so the area below the menu bar is 641 pixels high.
    resize(994, 641 + menuBar()->sizeHint().height());
    if (m_lastWrittenState == 1)
        setWindowState(windowState() | Qt::WindowMaximized);
    // Comes after the menus are built, so their captions are reworded too.
    LanguageHelper::TranslateForm(this);
    // Before the first show the user label still holds its placeholder, and FormShow fills it.
    // From then on, a language switch rewrites it in the new wording.
    auto reword = [this] {
        if (m_shownOnce)
            showCurrentUser();
    };
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, reword);
    connect(LanguageNotifier::instance(), &LanguageNotifier::textsChanged, this, reword);
}

// The tag stored in the action's data is what the tag handlers receive through byTag.
QAction *TfrmMain::addItem(QMenu *menu, const QString &caption, const QString &name, int tag)
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(name);
    a->setData(tag);
    return a;
}

void TfrmMain::buildMenus()
{
    QMenuBar *mm1 = menuBar();
    mm1->setObjectName(QStringLiteral("mm1"));
    mm1->setNativeMenuBar(false);
    mm1->setAccessibleName(QStringLiteral("主菜单"));

    // A submenu's own action gets data 0, which matches no case in any of the tag handlers.
    auto group = [&](const QString &caption, const QString &name) {
        QMenu *m = mm1->addMenu(caption);
        m->setObjectName(name);
        m->menuAction()->setObjectName(name + QStringLiteral("Item"));
        m->menuAction()->setData(0);
        return m;
    };
    // Adapts a member taking an int to QMenu::triggered by passing the triggered action's tag. For
    // example, choosing 备份数据 (tag 2) calls mniSystemClick(2).
    auto byTag = [](void (TfrmMain::*handler)(int), TfrmMain *self) {
        return [self, handler](QAction *a) { (self->*handler)(a->data().toInt()); };
    };

    m_mniSystem = group(QStringLiteral("系统功能"), QStringLiteral("mniSystem"));
    addItem(m_mniSystem, QStringLiteral("用户管理"), QStringLiteral("mniUserMgr"), 1);
    addItem(m_mniSystem, QStringLiteral("备份数据"), QStringLiteral("mniBackupDatabase"), 2);
    addItem(m_mniSystem, QStringLiteral("还原数据"), QStringLiteral("mniRestoreDatabase"), 3);
    addItem(m_mniSystem, QStringLiteral("自定义文字"), QStringLiteral("mniTranslate"), 4);
    addItem(m_mniSystem, QStringLiteral("打开备份目录"), QStringLiteral("mniOpenBackupFolder"), 5);
    addItem(m_mniSystem, QStringLiteral("数据库连接"), QStringLiteral("mniDatabaseConnection"), 7);
    m_mniSystem->addSeparator();
    // Closes the way the window's close button does: the backup on exit included.
    QAction *exitItem = addItem(m_mniSystem, QStringLiteral("退出"), QStringLiteral("mniExit"), 6);
    // As an application shortcut, Ctrl+Q works while any window of the program is active, not just
    // this one.
    exitItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    exitItem->setShortcutContext(Qt::ApplicationShortcut);
    connect(m_mniSystem, &QMenu::triggered, this, byTag(&TfrmMain::mniSystemClick, this));

    m_mniBaseData = group(QStringLiteral("基础资料"), QStringLiteral("mniBaseData"));
    addItem(m_mniBaseData, QStringLiteral("客户信息"), QStringLiteral("mniCustomer"), 1);
    addItem(m_mniBaseData, QStringLiteral("产品信息"), QStringLiteral("mniProduct"), 2);
    addItem(m_mniBaseData, QStringLiteral("产品单位"), QStringLiteral("mniProductUnit"), 3);
    addItem(m_mniBaseData, QStringLiteral("送货单号"), QStringLiteral("mniDeliveryNO"), 4);
    addItem(m_mniBaseData, QStringLiteral("备注信息"), QStringLiteral("mniRemark"), 5);
    m_mniBaseData->addSeparator();
    addItem(m_mniBaseData, QStringLiteral("批量导入客户信息"), QStringLiteral("mniImportCustomer"), 6);
    addItem(m_mniBaseData, QStringLiteral("批量导入产品信息"), QStringLiteral("mniImportProduct"), 7);
    connect(m_mniBaseData, &QMenu::triggered, this, byTag(&TfrmMain::mniBaseDataClick, this));

    // Top-level items with no submenu connect straight to their own handlers instead of going
    // through a tag.
    QAction *print = mm1->addAction(QStringLiteral("打印设置"));
    print->setObjectName(QStringLiteral("mniPrintSetting"));
    connect(print, &QAction::triggered, this, &TfrmMain::mniPrintSettingClick);
    QAction *system = mm1->addAction(QStringLiteral("系统设置"));
    system->setObjectName(QStringLiteral("mniSystemSetting"));
    connect(system, &QAction::triggered, this, [this] { showWindow(QStringLiteral("TfrmSystemSetting")); });
    QAction *tpl = mm1->addAction(QStringLiteral("设计打印模板"));
    tpl->setObjectName(QStringLiteral("mniTemplate"));
    connect(tpl, &QAction::triggered, this, &TfrmMain::mniTemplateClick);

    m_mniStat = group(QStringLiteral("销售统计"), QStringLiteral("mniStat"));
    addItem(m_mniStat, QStringLiteral("单据统计"), QStringLiteral("mniStatDelivery"), 1);
    addItem(m_mniStat, QStringLiteral("销量统计"), QStringLiteral("mniStatSale"), 2);
    m_mniStat->addSeparator();
    addItem(m_mniStat, QStringLiteral("收款登记"), QStringLiteral("mniReceipt"), 3);
    addItem(m_mniStat, QStringLiteral("客户对账单"), QStringLiteral("mniStatement"), 4);
    connect(m_mniStat, &QMenu::triggered, this, byTag(&TfrmMain::mniStatClick, this));

    m_mniSkin = group(QStringLiteral("界面样式"), QStringLiteral("mniSkin"));
    // mniSkinClick tells this item apart from the look items by pointer, not by tag; every look
    // item has tag 0.
    m_mniActiveSkin = addItem(m_mniSkin, QStringLiteral("美化界面"), QStringLiteral("mniActiveSkin"), 1);
    m_mniActiveSkin->setCheckable(true);
    m_mniSkin->addSeparator();
    for (const QString &look : Looks::names()) {
        QAction *a = addItem(m_mniSkin, look, lookItemName(look), 0);
        a->setCheckable(true);
        // Looks are known by these names in the settings; they are never reworded.
        a->setProperty("lookName", look);
        LanguageHelper::SetNoTranslate(a);
        m_lookItems << a;
    }
    connect(m_mniSkin, &QMenu::triggered, this, &TfrmMain::mniSkinClick);

    // Left empty here; BuildLanguageMenu fills it from the language list.
    m_mniLanguage = group(QStringLiteral("切换语言"), QStringLiteral("mniLanguage"));
    connect(m_mniLanguage, &QMenu::triggered, this, &TfrmMain::LanguageItemClick);

    m_mniHelper = group(QStringLiteral("帮助"), QStringLiteral("mniHelper"));
    addItem(m_mniHelper, QStringLiteral("帮助"), QStringLiteral("mniHelp"), 1);
    m_mniHelper->addSeparator();
    addItem(m_mniHelper, QStringLiteral("砚溪软件官网"), QStringLiteral("mniHomePage"), 2);
    addItem(m_mniHelper, QStringLiteral("联系 QQ客服"), QStringLiteral("mniContactQQ"), 3);
    addItem(m_mniHelper, QStringLiteral("联系旺旺客服"), QStringLiteral("mniContactWangWang"), 4);
    m_mniHelper->addSeparator();
    addItem(m_mniHelper, QStringLiteral("关于"), QStringLiteral("mniAbout"), 5);
    connect(m_mniHelper, &QMenu::triggered, this, byTag(&TfrmMain::mniHelperClick, this));

    // The two title-bar items sit at the right end of the tab row, where they
    // never push a menu out of sight.
    auto *corner = new QWidget(m_pgc1);
    corner->setObjectName(QStringLiteral("tlbr1"));
    auto *row = new QHBoxLayout(corner);
    row->setContentsMargins(0, 0, 8, 0);
    row->setSpacing(12);
    m_calcItem = new QToolButton(corner);
    m_calcItem->setObjectName(QStringLiteral("tlbr1Items0"));
    m_calcItem->setText(QStringLiteral("计算器"));
    m_calcItem->setToolTip(QStringLiteral("打开系统计算器"));
    m_calcItem->setAccessibleName(QStringLiteral("计算器"));
    m_calcItem->setAutoRaise(true);
    m_calcItem->setMinimumWidth(52);
    m_calcItem->setCursor(Qt::PointingHandCursor);
    connect(m_calcItem, &QToolButton::clicked, this, &TfrmMain::tlbr1Items0Click);
    m_userItem = new QLabel(QStringLiteral("当前用户："), corner);
    m_userItem->setObjectName(QStringLiteral("tlbr1Items1"));
    m_userItem->setMinimumWidth(76);
    m_userItem->setAccessibleName(QStringLiteral("当前用户"));
    // Left out of form translation because showCurrentUser builds this text from parts that are
    // already translated.
    LanguageHelper::SetNoTranslate(m_userItem);
    row->addWidget(m_calcItem);
    row->addWidget(m_userItem);
    m_pgc1->setCornerWidget(corner, Qt::TopRightCorner);
}

// Searches the menu bar first, so a menu action wins over another action of the same name
// elsewhere in the window. Returns nullptr if no action has that name.
QAction *TfrmMain::menuAction(const QString &objectName) const
{
    for (QAction *a : menuBar()->findChildren<QAction *>())
        if (a->objectName() == objectName)
            return a;
    for (QAction *a : findChildren<QAction *>())
        if (a->objectName() == objectName)
            return a;
    return nullptr;
}

// Makes every registered window at once; unlike createNextWindow, it does not skip on-demand
// names.
void TfrmMain::createWindows()
{
    for (const QString &name : WindowRegistry::names())
        shellWindow(name);
}

void TfrmMain::createWindowsLater()
{
    m_createAfterPaint = true;
}

// Makes one window per event-loop turn, so painting and input are handled between them. With names
// [A (on demand), B, C]: the first call skips A and makes B, the next makes C, and the third finds
// nothing left and stops rescheduling.
void TfrmMain::createNextWindow()
{
    const QStringList names = WindowRegistry::names();
    // The plugin's windows wait for their first use, with the plugin.
    while (m_nextWindow < names.size() && WindowRegistry::onDemand(names.at(m_nextWindow)))
        ++m_nextWindow;
    if (m_nextWindow >= names.size())
        return;
    shellWindow(names.at(m_nextWindow++));
    QTimer::singleShot(0, this, &TfrmMain::createNextWindow);
}

QWidget *TfrmMain::shellWindow(const QString &name)
{
    // Returns the window already made; a name never made, or one whose window has been destroyed,
    // yields null and is built again.
    if (QWidget *made = m_windows.value(name))
        return made;
    QWidget *w = WindowRegistry::create(name, this);
    if (!w)
        return nullptr;
    m_windows.insert(name, w);
    // Keeps any name the factory gave; the registry name is used only as a fallback.
    if (w->objectName().isEmpty())
        w->setObjectName(name);
    // Each is a window of its own above the main one, hidden until asked for.
    if (!w->isWindow())
        w->setWindowFlag(Qt::Window);
    // Dialogs already close on Esc, so only other windows get the filter.
    if (!qobject_cast<QDialog *>(w))
        w->installEventFilter(new EscCloses(w));
    w->hide();
    // Emitted only when a window is newly built, never on a later lookup.
    emit windowCreated(name, w);
    return w;
}

void TfrmMain::showWindow(const QString &name)
{
    QWidget *w = shellWindow(name);
    // A null result has two causes: an on-demand window whose plugin failed to load, or a name
    // that nothing builds. Only the second gets the hint below.
    if (!w && WindowRegistry::onDemand(name))
        return; // the plugin did not load, and the user was told why
    if (!w) {
        const QString what = WindowRegistry::caption(name);
        // Uses the registry caption if there is one, otherwise the raw name.
        ADOHelper::ShowHintBox(QStringLiteral("“%1”功能即将推出，敬请期待！").arg(what.isEmpty() ? name : what));
        return;
    }
    // Restores a minimized window first; show alone would leave it minimized.
    if (w->isMinimized())
        w->showNormal();
    w->show();
    w->raise();
    w->activateWindow();
}

void TfrmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show centres the window and runs FormShow; later shows, such as after a
    // restore from minimized, skip both.
    if (!m_shownOnce) {
        m_shownOnce = true;
        // A maximized window is left where the system put it.
        if (!isMaximized()) {
            if (const QScreen *s = screen())
                move(s->availableGeometry().center() - rect().center());
        }
        FormShow();
    }
}

void TfrmMain::FormShow()
{
    m_pgc1->setCurrentWidget(m_tsEdit);
    showCurrentUser();
    // Read fresh at every start, so the backup on exit and the backup folder item use the
    // configured folder.
    GlobalHelper::BackupFolder = ConfigKeys::backupFolderSetting();
    emit formShown();
}

// In server mode the check runs against the saved server settings; otherwise it runs against the
// database file, with its result sent to databaseChecked. m_dbCheck keeps it to one check, and
// with no database path no check starts.
void TfrmMain::startDatabaseCheck()
{
    if (!m_dbCheck && Database::isServer()) {
        m_dbCheck = new DatabaseCheck(this);
        m_dbCheck->startServer(ServerSettings::read());
        return;
    }
    if (m_dbCheck || Database::path().isEmpty())
        return;
    m_dbCheck = new DatabaseCheck(this);
    connect(m_dbCheck, &DatabaseCheck::finished, this, &TfrmMain::databaseChecked);
    m_dbCheck->start(Database::path());
}

void TfrmMain::showCurrentUser()
{
    // Built from the translated caption, the real name and the translated power, in the form
    // "caption name [ power ]".
    QString caption = LanguageHelper::Text(QStringLiteral("当前用户："));
    if (caption.endsWith(QLatin1Char(':')))
        caption += QLatin1Char(' '); // the language file drops trailing blanks
    m_userItem->setText(caption + GlobalHelper::CurrentRealName + QStringLiteral(" [ ") +
                        LanguageHelper::Text(GlobalHelper::CurrentPower) + QStringLiteral(" ]"));
}

void TfrmMain::databaseChecked(const QString &problem)
{
    // An empty problem text means the check passed, and nothing is shown.
    if (problem.isEmpty())
        return;
    // The red note stays in the status bar for the rest of the run, even if the user declines the
    // restore.
    auto *note = new QLabel(QStringLiteral("数据库文件有损坏，请尽快从备份恢复（系统 › 数据恢复）"));
    note->setObjectName(QStringLiteral("lblDatabaseCheck"));
    note->setAccessibleName(note->text());
    note->setStyleSheet(QStringLiteral("color: #b00020; font-weight: bold;"));
    statusBar()->addWidget(note, 1);
    statusBar()->show(); // made after the window was shown
    if (ADOHelper::ShowConfirmBox(QStringLiteral("数据库文件检查未通过，文件中有损坏的页面：\n%1\n\n"
                                                 "继续使用可能丢失数据。是否现在打开【数据恢复】，从备份恢复？")
                                      .arg(problem)))
        showWindow(QStringLiteral("TfrmDatabaseRestore"));
}

void TfrmMain::writeWindowState()
{
    // Skipped before the first show, which rules out the resizes made while the window is built,
    // and while minimized, when the maximized flag says nothing about the user's choice.
    if (!m_shownOnce || isMinimized())
        return;
    const int state = isMaximized() ? 1 : 0;
    // Only a change is written: dragging the border would otherwise rewrite
    // the settings file for every pixel.
    if (state == m_lastWrittenState)
        return;
    // m_lastWrittenState changes only when the write succeeds, so a failed write is tried again at
    // the next resize or state change.
    if (IniHelper::WriteIniInteger(Main, QStringLiteral("WindowState"), state))
        m_lastWrittenState = state;
}

// A resize alone can maximize or restore the window; the change check in writeWindowState still
// keeps this to one write.
void TfrmMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    writeWindowState();
}

void TfrmMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        writeWindowState();
}

void TfrmMain::closeEvent(QCloseEvent *event)
{
    // After a restore the entry belongs to the replaced database.
    if (!m_skipCloseBackup && !m_delivery->entry()->confirmDiscard()) {
        // Brings the edit tab forward so the user sees the entry still waiting; ignoring the event
        // keeps the program running.
        pageControl()->setCurrentWidget(tsEdit());
        event->ignore();
        return;
    }
    if (!m_skipCloseBackup) {
        // shellWindow makes the backup window, hidden, if it does not exist yet. Only when it
        // cannot be made does the backup run through BackupProgress into the configured folder.
        auto *backupWindow = qobject_cast<TfrmDatabaseBackup *>(shellWindow(QStringLiteral("TfrmDatabaseBackup")));
        const BackupStore::BackupResult r =
            backupWindow ? backupWindow->BackupDatabase() : BackupProgress::backup(GlobalHelper::BackupFolder, this);
        // A failed backup is reported, but the window still closes.
        if (!r.ok)
            ADOHelper::ShowWarningBox(QStringLiteral("退出时自动备份数据失败：\n") + r.error);
        else if (r.fellBack)
            ADOHelper::ShowWarningBox(r.error);
        // Old backups are rotated only after a backup that succeeded.
        if (r.ok)
            BackupRotation::afterAutomaticBackup(r.file);
    }
    // QPointer skips tool windows that are already destroyed.
    for (const QPointer<QWidget> &w : std::as_const(m_windows))
        if (w)
            w->hide();
    event->accept();
    // Needed because the program is set not to quit when its last window closes.
    QCoreApplication::quit();
}

// The close that follows skips both the discard prompt and the backup on exit.
void TfrmMain::endAfterRestore()
{
    m_skipCloseBackup = true;
    close();
}

// The tags are the ones given in buildMenus; they are identifiers, not positions, so 7 comes
// before Exit's 6 in the menu.
void TfrmMain::mniSystemClick(int tag)
{
    switch (tag) {
    case 1:
        showWindow(QStringLiteral("TfrmUser"));
        break;
    case 2:
        showWindow(QStringLiteral("TfrmDatabaseBackup"));
        break;
    case 3:
        showWindow(QStringLiteral("TfrmDatabaseRestore"));
        break;
    case 4:
        showWindow(QStringLiteral("TfrmTranslate"));
        break;
    case 5:
        openBackupFolder();
        break;
    case 6:
        // Goes through closeEvent, so choosing Exit runs the same confirmation and backup as the
        // close button.
        close();
        break;
    case 7:
        showWindow(QStringLiteral("TfrmDatabaseConnection"));
        break;
    default:
        break;
    }
}

void TfrmMain::mniBaseDataClick(int tag)
{
    // Indexed by tag; slot 0 is empty because the tags start at 1. A tag outside 1 to 7 opens
    // nothing.
    static const char *const windows[] = {nullptr,          "TfrmCustomer", "TfrmProduct",        "TfrmProductUnit",
                                          "TfrmDeliveryNO", "TfrmRemark",   "TfrmImportCustomer", "TfrmImportProduct"};
    if (tag > 0 && tag < int(std::size(windows)))
        showWindow(QLatin1String(windows[tag]));
}

void TfrmMain::mniStatClick(int tag)
{
    if (tag == 1)
        showWindow(QStringLiteral("TfrmStatDelivery"));
    else if (tag == 2)
        showWindow(QStringLiteral("TfrmStatSale"));
    else if (tag == 3)
        showWindow(QStringLiteral("TfrmReceipt"));
    else if (tag == 4)
        showWindow(QStringLiteral("TfrmStatement"));
}

void TfrmMain::mniPrintSettingClick()
{
    showWindow(QStringLiteral("TfrmPrintSetting"));
}
void TfrmMain::mniTemplateClick()
{
    showWindow(QStringLiteral("TfrmTemplate"));
}

void TfrmMain::mniHelperClick(int tag)
{
    switch (tag) {
    case 1:
        showWindow(QStringLiteral("TfrmHelp"));
        break;
    case 2:
        openAddress(QStringLiteral("HomePageUrl"), QStringLiteral("砚溪软件官网"));
        break;
    case 3:
        openAddress(QStringLiteral("ContactQQUrl"), QStringLiteral("QQ客服"));
        break;
    case 4:
        openAddress(QStringLiteral("ContactWangWangUrl"), QStringLiteral("旺旺客服"));
        break;
    case 5:
        showWindow(QStringLiteral("TfrmAbout"));
        break;
    default:
        break;
    }
}

void TfrmMain::openAddress(const QString &key, const QString &what)
{
    // The address is read from the settings every time, so a value edited in Config.ini takes
    // effect without a restart.
    const QString address = IniHelper::ReadIniString(Main, key, QString()).trimmed();
    const QUrl url = QUrl::fromUserInput(address);
    // fromUserInput turns a path into a local file URL; those, along with empty or invalid input,
    // get the hint naming the missing key instead of being opened.
    if (address.isEmpty() || !url.isValid() || url.isLocalFile()) {
        ADOHelper::ShowHintBox(
            QStringLiteral("尚未设置%1的网址。\r请在 Config.ini 的 [Main] 节中填写 %2。").arg(what, key));
        return;
    }
    DesktopOpen::openAddress(url);
}

void TfrmMain::openBackupFolder()
{
    // A backup that could not go to the chosen folder went to the fallback.
    DesktopOpen::openFolder({GlobalHelper::BackupFolder, BackupStore::fallbackFolder()},
                            QStringLiteral("尚未备份，目录不存在！"));
}

void TfrmMain::tlbr1Items0Click()
{
    // Tried in this order; the first one found on the path that starts wins.
    static const char *const programs[] = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "xcalc"};
    for (const char *p : programs) {
        const QString exe = QStandardPaths::findExecutable(QLatin1String(p));
        if (!exe.isEmpty() && QProcess::startDetached(exe, {}))
            return;
    }
    ADOHelper::ShowHintBox(
        QStringLiteral("没有找到系统计算器程序。\r可安装 gnome-calculator、kcalc 或 galculator 后再试。"));
}

void TfrmMain::applySavedLook()
{
    // Without saved settings, the look is "Notes Sport" and it is active.
    m_skinName = IniHelper::ReadIniString(Main, QStringLiteral("Skin"), QStringLiteral("Notes Sport"));
    Looks::apply(IniHelper::ReadIniBool(Main, QStringLiteral("ActiveSkin"), true), m_skinName);
}

void TfrmMain::LoadSkinSettings()
{
    // Shows the state Looks actually applied rather than the raw setting.
    m_mniActiveSkin->setChecked(Looks::isActive());
    for (QAction *a : std::as_const(m_lookItems))
        a->setChecked(a->property("lookName").toString() == m_skinName);
}

void TfrmMain::mniSkinClick(QAction *item)
{
    if (item == m_mniActiveSkin) {
        // Switching the look on or off reapplies the current look and saves only the on/off
        // choice.
        Looks::apply(item->isChecked(), m_skinName);
        IniHelper::WriteIniBool(Main, QStringLiteral("ActiveSkin"), item->isChecked());
        return;
    }
    if (!m_lookItems.contains(item))
        return;
    // The looks are exclusive, so every check is cleared by hand first.
    for (QAction *a : std::as_const(m_lookItems))
        a->setChecked(false);
    m_skinName = item->property("lookName").toString();
    IniHelper::WriteIniString(Main, QStringLiteral("Skin"), m_skinName);
    Looks::apply(m_mniActiveSkin->isChecked(), m_skinName);
    // Checked again at the end, because triggering an item that was already checked unchecks it.
    item->setChecked(true);
}

void TfrmMain::BuildLanguageMenu()
{
    for (const QString &name : LanguageHelper::GetLanguageList()) {
        QAction *a = m_mniLanguage->addAction(name);
        a->setCheckable(true);
        a->setProperty("languageName", name);
        LanguageHelper::SetNoTranslate(a);
        // Only the current language starts checked; tag 0 keeps these items out of any tag
        // handler.
        a->setChecked(name == GlobalHelper::CurrentLanguage);
        a->setData(0);
        m_languageItems << a;
    }
}

void TfrmMain::LanguageItemClick(QAction *item)
{
    if (!m_languageItems.contains(item))
        return;
    const QString name = item->property("languageName").toString();
    // Every open window takes the new wording at once.
    bool remembered = true;
    // remembered comes back false when the switch worked but the choice could not be saved for the
    // next start.
    if (!LanguageHelper::SwitchLanguage(name, &remembered)) {
        ADOHelper::ShowWarningBox(QStringLiteral("无法切换到语言“%1”。").arg(name));
        return;
    }
    // Updated only after a successful switch, leaving just the chosen language checked.
    for (QAction *a : std::as_const(m_languageItems))
        a->setChecked(a == item);
    // Switched all the same; only the next start does not know.
    if (!remembered)
        ADOHelper::ShowHintBox(QStringLiteral("已切换到语言“%1”，但设置文件无法写入（磁盘已满或没有写入权限），"
                                              "下次启动仍使用原来的语言：%2")
                                   .arg(name, QDir::toNativeSeparators(AppPaths::configFile())));
}
