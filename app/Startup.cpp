#include "Startup.h"

#include "AppPaths.h"
#include "BackupStore.h"
#include "ConfigKeys.h"
#include "Database.h"
#include "InstanceGuard.h"
#include "MessageSink.h"
#include "ServerStartup.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

#include <cstdio>

namespace Startup {

Options parseCommandLine(const QStringList &arguments)
{
    Options o;
    QCommandLineParser p;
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
    if (!p.parse(arguments)) {
        std::fprintf(stderr, "%s\n%s", qPrintable(p.errorText()), qPrintable(helpText()));
        o.exitNow = true;
        o.exitCode = 2;
        return o;
    }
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
    o.dataDir = p.value(dataDir);
    return o;
}

void applyFont()
{
    QFont f = QApplication::font();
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

bool prepareData(const QString &dataDirOption, InstanceGuard *guard)
{
    AppPaths::setDataDir(AppPaths::resolveDataDir(dataDirOption));
    const AppPaths::SeedResult seed = AppPaths::seedDataDir();
    if (!seed.ok) {
        std::fprintf(stderr, "kaidan: %s\n", qPrintable(seed.error));
        MessageSink::show(MessageSink::Kind::Error, MessageSink::programTitle(), seed.error);
        return false;
    }
    if (guard) {
        switch (guard->acquire(AppPaths::dataDir())) {
        case InstanceGuard::Outcome::Acquired:
            break;
        case InstanceGuard::Outcome::OtherRaised:
            std::fprintf(stderr, "kaidan: already running on this data folder; brought it to the front.\n");
            return false;
        case InstanceGuard::Outcome::Refused:
            std::fprintf(stderr, "kaidan: %s\n", qPrintable(guard->error()));
            MessageSink::show(MessageSink::Kind::Error, MessageSink::programTitle(), guard->error());
            return false;
        }
    }
    const Database::OpenResult db = ServerStartup::open();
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
    return true;
}

} // namespace Startup
