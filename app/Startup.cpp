/*
 * Prepares the program before the login window: reading the command line, choosing a font that has
 * Chinese glyphs, and getting the data folder ready. prepareData runs in a fixed order: it
 * resolves the folder, creates it, takes its lock, seeds it for the current language, then opens
 * the database. While the database opens, a progress box is shown if a schema upgrade starts;
 * backup leftovers are then removed and an account that can log in is checked for. The language
 * prepareData records is reused later by finishAfterLoginPainted, so that call belongs after
 * prepareData.
 */
#include "Startup.h"

#include "AppPaths.h"
#include "ADOHelper.h"
#include "BackupProgress.h"
#include "BackupStore.h"
#include "ConfigKeys.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "InstanceGuard.h"
#include "LanguageHelper.h"
#include "MessageSink.h"
#include "Schema.h"
#include "ServerStartup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QWindow>
#include <QSqlQuery>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

#include <cstdio>
#include <memory>

namespace Startup {

Options parseCommandLine(const QStringList &arguments)
{
    Options o;
    QCommandLineParser p;
    // The same help text is used for --help and after a parse error, with any "<executable_name>"
    // placeholder replaced by the fixed program name.
    const auto helpText = [&p] { return p.helpText().replace(QStringLiteral("<executable_name>"), QStringLiteral("kaidan")); };
    p.setApplicationDescription(QStringLiteral("砚溪开单宝 — 送货单开单、打印与统计"));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("Show the version and exit."));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"),
                                     QStringLiteral("Use DIR as the data folder (settings, database, templates)."),
                                     QStringLiteral("DIR"));
    p.addOption(help);
    p.addOption(version);
    p.addOption(dataDir);
    // A bad option prints the error and the help to standard error and exits with code 2; help and
    // version exit with the default code 0.
    if (!p.parse(arguments)) {
        std::fprintf(stderr, "%s\n%s", qPrintable(p.errorText()), qPrintable(helpText()));
        o.exitNow = true;
        o.exitCode = 2;
        return o;
    }
    // Help is checked first, so giving both help and version prints only the help.
    if (p.isSet(help)) {
        std::printf("%s\nData folder: --data-dir DIR, else $KAIDAN_DATA, else Data/ beside the program "
                    "if writable, else $XDG_DATA_HOME/kaidan/Data.\n",
                    qPrintable(helpText()));
        o.exitNow = true;
        return o;
    }
    if (p.isSet(version)) {
        std::printf("kaidan %s\n", KAIDAN_VERSION);
        o.exitNow = true;
        return o;
    }
    // The value is empty when the option is absent.
    o.dataDir = p.value(dataDir);
    return o;
}

void applyFont()
{
    QFont f = QApplication::font();
    // If the default font already has the glyph, nothing changes. Otherwise the first installed
    // family in the list is used, and with none installed the font stays as it is.
    if (QFontMetrics(f).inFontUcs4(0x9001)) // 送
        return;
    for (const QString &family : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                  QStringLiteral("Noto Sans SC"), QStringLiteral("WenQuanYi Zen Hei")}) {
        if (QFontDatabase::families().contains(family)) {
            f.setFamily(family);
            QApplication::setFont(f);
            return;
        }
    }
}

namespace {
QString g_language; // whose file the start brought up to date
} // namespace

void finishAfterLoginPainted()
{
    const AppPaths::SeedResult r =
        AppPaths::topUpLanguageFiles(g_language.isEmpty() ? QString() : g_language + QStringLiteral(".ini"));
    if (!r.ok)
        MessageSink::show(MessageSink::Kind::Warning, MessageSink::programTitle(), r.error);
}

bool prepareData(const QString &dataDirOption, InstanceGuard *guard)
{
    // This must come first: createDataDir and the lock both work on AppPaths::dataDir().
    AppPaths::setDataDir(AppPaths::resolveDataDir(dataDirOption));
    // Each failure is reported both on standard error and in a box; refuse returns false so the
    // caller can return its result directly.
    const auto refuse = [](const QString &error) {
        std::fprintf(stderr, "kaidan: %s\n", qPrintable(error));
        MessageSink::show(MessageSink::Kind::Error, MessageSink::programTitle(), error);
        return false;
    };
    const AppPaths::SeedResult made = AppPaths::createDataDir();
    if (!made.ok)
        return refuse(made.error);
    // The folder is seeded only under its lock: two first starts at once
    // would otherwise write the same files side by side.
    if (guard) {
        switch (guard->acquire(AppPaths::dataDir())) {
        case InstanceGuard::Outcome::Acquired:
            break;
        case InstanceGuard::Outcome::OtherRaised:
            // No box is shown here: the running instance is already in front, and this one just
            // ends.
            std::fprintf(stderr, "kaidan: already running on this data folder; brought it to the front.\n");
            return false;
        case InstanceGuard::Outcome::Refused:
            return refuse(guard->error());
        }
    }
    // The other languages' files are brought up to date once the login is
    // on screen (finishAfterLoginPainted); nothing before needs them.
    g_language = LanguageHelper::LanguageFromSettings();
    const AppPaths::SeedResult seed = AppPaths::seedDataDir(g_language);
    if (!seed.ok)
        return refuse(seed.error);
    if (!seed.notice.isEmpty())
        MessageSink::show(MessageSink::Kind::Warning, MessageSink::programTitle(), seed.notice);
    // An upgrade of a large folder (copied aside first, then rebuilt) can
    // take minutes: a start that shows nothing looks hung and gets killed.
    std::unique_ptr<QProgressDialog> upgrading;
    // The hook builds the dialog only on the first call; later calls while it exists do nothing.
    // The 0..0 range shows a busy indicator, and removing the cancel button leaves the user no way
    // to abort.
    Schema::setUpgradeStarting([&upgrading] {
        if (upgrading)
            return;
        upgrading = std::make_unique<QProgressDialog>(
            LanguageHelper::Message(QStringLiteral("正在升级数据库，数据较多时需要几分钟，请勿关闭程序……")), QString(),
            0, 0);
        upgrading->setWindowTitle(MessageSink::programTitle());
        upgrading->setObjectName(QStringLiteral("dlgUpgrading"));
        upgrading->setCancelButton(nullptr);
        upgrading->setMinimumDuration(0);
        upgrading->show();
        // The steps hold the event loop: wait (briefly) until the window
        // manager has put the box on screen, then paint it once.
        QElapsedTimer waited;
        waited.start();
        // Waits at most 1000 ms, handling events in 20 ms slices, for the box to be exposed; the
        // repaint below draws it even if the wait timed out.
        while (!(upgrading->windowHandle() && upgrading->windowHandle()->isExposed()) && waited.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        upgrading->repaint();
        QCoreApplication::processEvents();
    });
    const Database::OpenResult db = ServerStartup::open();
    // The hook captures the local pointer by reference, so it is cleared, and the dialog
    // destroyed, before this function returns.
    Schema::setUpgradeStarting({});
    upgrading.reset();
    if (!db.ok) {
        if (db.error.isEmpty())
            return false; // the user chose to end
        std::fprintf(stderr, "kaidan: %s\n", qPrintable(db.error));
        MessageSink::show(MessageSink::Kind::Error, MessageSink::programTitle(), db.error);
        return false;
    }
    if (!db.notice.isEmpty())
        MessageSink::show(MessageSink::Kind::Warning, MessageSink::programTitle(), db.notice);
    // This instance holds the folder: nothing else can be writing these.
    BackupStore::removeLeftovers({ConfigKeys::backupFolderSetting(), BackupStore::fallbackFolder()});
    return ensureSomeoneCanLogIn();
}

namespace {
// This is the backup-file hook for tests, separate from ServerStartup's chooser.
std::function<QString(const QString &)> g_chooser;

int activeUsers()
{
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM tb_User WHERE Status = ?"));
    q.addBindValue(GlobalHelper::StatusActive);
    // Returns -1 when the query fails. Callers compare against 0, so a failed count is not treated
    // as an empty table.
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}
} // namespace

void setBackupChooser(std::function<QString(const QString &folder)> chooser)
{
    g_chooser = std::move(chooser);
}

bool ensureSomeoneCanLogIn()
{
    if (activeUsers() != 0)
        return true; // a failed count shows at the login itself
    const QString folder = ConfigKeys::backupFolderSetting();
    if (!ADOHelper::ShowConfirmBox(QStringLiteral("数据库中没有任何有效的用户账号，没有人能够登录。\r\r"
                                                  "是否现在从备份还原数据？选【否】退出程序。")))
        return false;
    // The dialog opens in the configured backup folder when that is a directory, otherwise in the
    // fallback folder. An empty result means the user cancelled.
    const QString source =
        g_chooser ? g_chooser(folder)
                  : QFileDialog::getOpenFileName(nullptr, QStringLiteral("选择备份文件"),
                                                 QFileInfo(folder).isDir() ? folder : BackupStore::fallbackFolder(),
                                                 QStringLiteral("备份文件 (*.bak);;所有文件 (*)"));
    if (source.isEmpty())
        return false;
    const BackupStore::RestoreResult r = BackupProgress::restore(source, folder, nullptr);
    if (!r.ok) {
        ADOHelper::ShowWarningBox(QStringLiteral("还原数据失败：\n") + r.error);
        return false;
    }
    // The count is taken again after the restore. A backup that still has no active user, or a
    // failed count (-1), ends the program.
    return activeUsers() > 0;
}

} // namespace Startup
