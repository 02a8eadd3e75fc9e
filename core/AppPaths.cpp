#include "AppPaths.h"

#include "ConfigKeys.h"
#include "IniHelper.h"
#include "SafeWrite.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace AppPaths {

namespace {
QString g_dataDir;

bool isWritableDir(const QString &path)
{
    QFileInfo fi(path);
    return fi.exists() && fi.isDir() && fi.isWritable();
}

// A program installed by the system's package manager keeps no data beside
// itself, even when run as root (who could write there).
bool inSystemPrefix(const QString &dir)
{
    for (const char *prefix : {"/usr/", "/bin", "/sbin", "/lib"}) {
        const QString p = QString::fromLatin1(prefix);
        if (dir == p || dir.startsWith(p.endsWith(QLatin1Char('/')) ? p : p + QLatin1Char('/')))
            return true;
    }
    return false;
}
} // namespace

QString resolveDataDir(const QString &option)
{
    if (!option.isEmpty())
        return QDir(option).absolutePath();
    const QString env = qEnvironmentVariable("KAIDAN_DATA");
    if (!env.isEmpty())
        return QDir(env).absolutePath();
    const QString portable = portableDataDir(QCoreApplication::applicationDirPath());
    if (!portable.isEmpty())
        return portable;
    QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (xdg.isEmpty())
        xdg = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir(xdg + QStringLiteral("/kaidan/Data")).absolutePath();
}

QString portableDataDir(const QString &exeDir)
{
    const QString dir = QDir::cleanPath(QDir(exeDir).absolutePath());
    const QString portable = dir + QStringLiteral("/Data");
    if (inSystemPrefix(dir) || !isWritableDir(portable))
        return QString();
    return QDir(portable).absolutePath();
}

void setDataDir(const QString &dir) { g_dataDir = QDir(dir).absolutePath(); }

QString dataDir()
{
    if (g_dataDir.isEmpty())
        g_dataDir = resolveDataDir();
    return g_dataDir;
}

QString pathInData(const QString &relative) { return dataDir() + QLatin1Char('/') + relative; }
QString configFile() { return pathInData(QStringLiteral("Config.ini")); }
QString databaseFile() { return pathInData(QStringLiteral("Data.db")); }
QString templateDir() { return pathInData(QStringLiteral("Template")); }
QString languageDir() { return pathInData(QStringLiteral("Language")); }

namespace {

// Adds to a section of file the entries it lacks (keys compared without
// regard to case), leaving the rest as it is: one read and at most one
// rewrite. False when the file cannot be written.
bool addMissing(const QString &section, const QList<QPair<QString, QString>> &entries, const QString &file)
{
    QSet<QString> present;
    for (const auto &kv : IniHelper::ReadSection(section, file))
        present.insert(kv.first.toCaseFolded());
    QList<QPair<QString, QString>> missing;
    for (const auto &kv : entries)
        if (!present.contains(kv.first.toCaseFolded()))
            missing.append(kv);
    return missing.isEmpty() || IniHelper::WriteIniStrings(section, missing, file);
}

bool topUpLanguageFile(const QString &shipped, const QString &own)
{
    for (const QString &section : IniHelper::SectionNames(shipped))
        if (!addMissing(section, IniHelper::ReadSection(section, shipped), own))
            return false;
    return true;
}

// A folder the user already has (say, one passed with --data-dir) keeps the
// rights the user gave it; folders made here are the user's alone.
bool makeDir(const QString &dir)
{
    if (QFileInfo(dir).isDir())
        return true;
    if (!QDir().mkpath(dir))
        return false;
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return true;
}

// An empty settings file is what a write cut short by a full disk left in
// older versions; refilled silently, the note counter, the backup folder and
// a server set-up would be gone without a word. It is kept for whoever looks
// into it, and the user is told.
QString setAsideEmptyConfig(const QString &cfg, QString *error)
{
    const QFileInfo info(cfg);
    if (!info.isFile() || info.size() != 0)
        return QString();
    const QString aside =
        cfg + QStringLiteral(".empty-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(cfg, aside)) {
        *error = QStringLiteral("设置文件是空的（0 字节）：%1\n无法把它改名保留。请检查数据目录的权限。")
                     .arg(QDir::toNativeSeparators(cfg));
        return QString();
    }
    return QStringLiteral("设置文件 %1 是空的（0 字节），可能在写入时被中断或磁盘已满。\n"
                          "它已改名为 %2 保留，程序改用默认设置（送货单号、备份目录、服务器设置等）。\n"
                          "请登录后检查这些设置。")
        .arg(QDir::toNativeSeparators(cfg), QDir::toNativeSeparators(aside));
}

} // namespace

// Files that older versions left to the umask hold the user's data as much
// as the rest: pictures of the forms, template backups, the backup record.
void tightenPrivateFiles(const QString &root)
{
    const auto ownerFile = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    const QString pictures = root + QStringLiteral("/Pictures");
    if (QFileInfo(pictures).isDir()) {
        QFile::setPermissions(pictures, ownerFile | QFileDevice::ExeOwner);
        for (const QFileInfo &f : QDir(pictures).entryInfoList(QDir::Files | QDir::Hidden))
            QFile::setPermissions(f.absoluteFilePath(), ownerFile);
    }
    for (const QFileInfo &f : QDir(root + QStringLiteral("/Template")).entryInfoList({QStringLiteral("*.bak")}, QDir::Files))
        QFile::setPermissions(f.absoluteFilePath(), ownerFile);
    if (QFileInfo::exists(root + QStringLiteral("/AutoBackups.txt")))
        QFile::setPermissions(root + QStringLiteral("/AutoBackups.txt"), ownerFile);
}

SeedResult createDataDir()
{
    SeedResult r;
    const QString root = dataDir();
    if (!makeDir(root)) {
        r.ok = false;
        r.error = QStringLiteral("无法创建数据目录：%1").arg(QDir::toNativeSeparators(root));
    }
    return r;
}

SeedResult topUpLanguageFiles(const QString &skip)
{
    SeedResult r;
    const QString seedLanguages = QStringLiteral(":/seed/Data/Language");
    for (const QString &name : QDir(seedLanguages).entryList(QDir::Files, QDir::Name)) {
        const QString dst = languageDir() + QLatin1Char('/') + name;
        if (name == skip || !QFileInfo::exists(dst))
            continue;
        if (!topUpLanguageFile(seedLanguages + QLatin1Char('/') + name, dst)) {
            r.ok = false;
            r.error = QStringLiteral("无法写入文件：%1\n%2").arg(QDir::toNativeSeparators(dst), IniHelper::LastWriteError());
            return r;
        }
    }
    return r;
}

SeedResult seedDataDir(const QString &onlyLanguage)
{
    SeedResult r = createDataDir();
    if (!r.ok)
        return r;
    const QString root = dataDir();
    SafeWrite::removeLeftovers(root);
    tightenPrivateFiles(root);
    r.notice = setAsideEmptyConfig(configFile(), &r.error);
    if (!r.error.isEmpty()) {
        r.ok = false;
        return r;
    }

    const auto cannotWrite = [&r](const QString &file, const QString &why) {
        r.ok = false;
        r.error = QStringLiteral("无法写入文件：%1\n%2").arg(QDir::toNativeSeparators(file), why);
        return r;
    };
    const QString seedRoot = QStringLiteral(":/seed/Data");
    QDirIterator it(seedRoot, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = src.mid(seedRoot.size() + 1);
        const QString dst = root + QLatin1Char('/') + rel;
        if (QFileInfo::exists(dst)) {
            // Texts added to the program since the folder was made would
            // show untranslated; the shipped language files lend the
            // missing entries, and the user's own wording stays.
            const bool language = rel.startsWith(QStringLiteral("Language/"));
            if (language && !onlyLanguage.isEmpty() && rel != QStringLiteral("Language/%1.ini").arg(onlyLanguage))
                continue;
            if (language && !topUpLanguageFile(src, dst))
                return cannotWrite(dst, IniHelper::LastWriteError());
            continue;
        }
        makeDir(QFileInfo(dst).absolutePath());
        QString why;
        if (!SafeWrite::copyFile(src, dst, SafeWrite::Access::Private, &why))
            return cannotWrite(dst, why);
        ++r.copied;
    }

    // A settings file carried over from an older installation may lack keys
    // that later code expects to exist; add them without touching the rest.
    const QString cfg = configFile();
    QList<QPair<QString, QString>> defaults;
    for (const ConfigKeys::Entry &e : ConfigKeys::mainEntries())
        defaults.append({e.key, e.defaultValue()});
    if (!addMissing(QStringLiteral("Main"), defaults, cfg)) {
        r.ok = false;
        r.error = QStringLiteral("无法写入设置文件：%1\n%2")
                      .arg(QDir::toNativeSeparators(cfg), IniHelper::LastWriteError());
    }
    return r;
}

} // namespace AppPaths
