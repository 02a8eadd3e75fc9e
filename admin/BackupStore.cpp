#include "BackupStore.h"

#include "ServerBackup.h"
#include "AppPaths.h"
#include "Clock.h"
#include "Database.h"
#include "DatabaseCheck.h"
#include "SafeWrite.h"
#include "ServerBackup.h"
#include "ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <system_error>

namespace BackupStore
{

namespace
{

const QString PartSuffix = QStringLiteral(".part");
const QString RestoringSuffix = QStringLiteral(".restoring");
const QString DamagedSuffix = QStringLiteral("_已损坏.bak");

QString native(const QString &p)
{
    return QDir::toNativeSeparators(p);
}

// A folder made here holds nothing but copies of the database: the owner's alone.
bool makeFolder(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return false;
    if (!QFileInfo(folder).isDir()) {
        if (!QDir().mkpath(folder))
            return false;
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return QFileInfo(folder).isWritable();
}

// rename(2): replaces the target in one step, so readers see the old or the
// new file, never a half-written one.
bool replaceFile(const QString &from, const QString &to, QString *why)
{
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdString()), std::filesystem::path(to.toStdString()), ec);
    if (ec && why)
        *why = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

// The embedded file copied page by page with SQLite's online backup, a few
// megabytes a step, so the caller can keep a window painted in between. Pages
// the program writes meanwhile through its own connection reach the copy too.
bool copySqlite(sqlite3 *source, const QString &temp, const Progress &progress, QString *error)
{
    sqlite3 *dest = nullptr;
    if (sqlite3_open_v2(temp.toUtf8().constData(), &dest, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(dest));
        sqlite3_close(dest);
        return false;
    }
    int rc = SQLITE_OK;
    if (sqlite3_backup *b = sqlite3_backup_init(dest, "main", source, "main")) {
        constexpr int PagesPerStep = 2048; // 8 MB of 4 KB pages
        int busy = 0;                      // another program writing: wait up to 5 s
        do {
            rc = sqlite3_backup_step(b, PagesPerStep);
            if (progress && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
                const int total = sqlite3_backup_pagecount(b);
                progress(total - sqlite3_backup_remaining(b), total);
            }
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
                if (++busy > 250)
                    break;
                sqlite3_sleep(20);
            }
        } while (rc == SQLITE_OK || rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(b);
    }
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errmsg(dest));
        sqlite3_close(dest);
        return false;
    }
    // The copy is a single file: no write-ahead log beside it.
    if (sqlite3_exec(dest, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(dest));
        sqlite3_close(dest);
        return false;
    }
    return sqlite3_close(dest) == SQLITE_OK;
}

// A consistent copy of the open database at temp (an empty owner-only file).
bool writeCopy(const QString &temp, const Progress &progress, QString *error)
{
    QSqlDatabase db = Database::connection();
    const QVariant h = db.driver() ? db.driver()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        if (auto *handle = *static_cast<sqlite3 *const *>(h.data()))
            return copySqlite(handle, temp, progress, error);
    QSqlQuery q(db);
    q.prepare(QStringLiteral("VACUUM INTO ?"));
    q.addBindValue(temp);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}

void removeSidecars(const QString &db)
{
    QFile::remove(db + QStringLiteral("-wal"));
    QFile::remove(db + QStringLiteral("-shm"));
}

// The page check of a fresh copy, on a thread of its own for a large file;
// meanwhile the progress box is told again where the copy ended, so it paints.
QString checkCopy(const QString &file, const std::function<void()> &meanwhile)
{
    if (!meanwhile)
        return DatabaseCheck::run(file);
    auto check = std::async(std::launch::async, [file] { return DatabaseCheck::run(file); });
    while (check.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        meanwhile();
    return check.get();
}

void removeStaging(const QString &staging)
{
    QFile::remove(staging);
    QFile::remove(staging + QStringLiteral("-journal"));
    removeSidecars(staging);
}

// The source and, when there is one, its write-ahead log copied byte for
// byte to staging, owner-only from the first byte; SQLite then opens the copy, applies the log and writes
// it as one file without a log beside it.
bool stageCopy(const QString &source, const QString &staging, QString *why)
{
    if (!SafeWrite::copyFile(source, staging, SafeWrite::Access::Private, why))
        return false;
    const QString wal = source + QStringLiteral("-wal");
    if (!QFileInfo(wal).isFile() || QFileInfo(wal).size() == 0)
        return true;
    if (!SafeWrite::copyFile(wal, staging + QStringLiteral("-wal"), SafeWrite::Access::Private, why))
        return false;
    sqlite3 *db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(staging).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        *why = SafeWrite::plainReason(QString::fromUtf8(sqlite3_errmsg(db)));
    if (sqlite3_close(db) != SQLITE_OK && rc == SQLITE_OK) {
        rc = SQLITE_ERROR;
        *why = QStringLiteral("无法关闭复制的数据库");
    }
    removeSidecars(staging);
    return rc == SQLITE_OK;
}

} // namespace

QString backupFileName(const QDateTime &when, int suffix)
{
    QString name = QStringLiteral("Data_") + when.toString(QStringLiteral("yyyy_MM_dd_HH：mm：ss"));
    if (suffix > 1)
        name += QLatin1Char('_') + QString::number(suffix);
    return name + QStringLiteral(".bak");
}

QString fallbackFolder()
{
    return AppPaths::pathInData(QStringLiteral("backup"));
}

BackupResult backup(const QString &folder, const Progress &progress)
{
    BackupResult r;
    r.folder = folder;
    if (!makeFolder(folder)) {
        r.fellBack = true;
        r.folder = fallbackFolder();
        r.error = QStringLiteral("无法创建备份目录：%1，已改用 %2").arg(native(folder), native(r.folder));
        if (!makeFolder(r.folder)) {
            r.error = QStringLiteral("无法创建备份目录：%1，也无法创建 %2").arg(native(folder), native(r.folder));
            return r;
        }
    }
    if (!Database::isOpen()) {
        r.error = QStringLiteral("数据库未打开，无法备份。");
        return r;
    }

    const QDateTime now = Clock::now();
    QString target;
    for (int suffix = 1; suffix < 1000; ++suffix) {
        const QString candidate = QDir(r.folder).filePath(backupFileName(now, suffix));
        if (!QFileInfo::exists(candidate) && !QFileInfo::exists(damagedName(candidate))) {
            target = candidate;
            break;
        }
    }
    if (target.isEmpty()) {
        r.error = QStringLiteral("备份目录中同一时刻的备份文件过多：%1").arg(native(r.folder));
        return r;
    }

    if (Database::isServer())
        return ServerBackup::dumpInto(target, r, progress);
    const QString temp = target + PartSuffix;
    QFile::remove(temp);
    // The copy fills an empty file it finds; created owner-only here, the
    // copy and its journal are never readable by others, even half-written.
    if (!SafeWrite::createOwnerOnly(temp)) {
        r.error = QStringLiteral("无法在备份目录中创建文件：%1").arg(native(temp));
        return r;
    }
    qint64 lastDone = 0, lastTotal = 0;
    const Progress copying = [&](qint64 done, qint64 total) {
        lastDone = done;
        lastTotal = total;
        if (progress)
            progress(done, total);
    };
    QString copyError;
    if (!writeCopy(temp, copying, &copyError)) {
        r.error = QStringLiteral("写入备份文件失败：%1\n%2").arg(native(target), SafeWrite::plainReason(copyError));
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
        return r;
    }
    // A copy of a damaged database is no backup: it is kept under a name that
    // says so, never counted as a good one, and the user learns which is.
    const QString problem =
        checkCopy(temp, progress ? std::function<void()>([&] { progress(lastDone, lastTotal); }) : nullptr);
    if (!problem.isEmpty()) {
        const QString damaged = damagedName(target);
        r.damaged = true;
        r.file = QFile::rename(temp, damaged) ? damaged : QString();
        if (r.file.isEmpty())
            QFile::remove(temp);
        const QString good = newestGoodBackup({r.folder, folder, fallbackFolder()});
        r.error = QStringLiteral("数据库已损坏，本次备份没有通过检查（%1）。").arg(problem.section(QLatin1Char('\n'), 0, 0));
        if (!r.file.isEmpty())
            r.error += QStringLiteral("\n这份备份已保存为 %1，不计入自动备份，也不会替代以前的备份。").arg(native(r.file));
        r.error += good.isEmpty() ? QStringLiteral("\n没有找到完好的备份。")
                                  : QStringLiteral("\n最新的完好备份：%1\n请用【数据恢复】还原它。").arg(native(good));
        return r;
    }
    QString why;
    if (!SafeWrite::commitWritten(temp, target, SafeWrite::Access::Private, &why)) {
        r.error = QStringLiteral("写入备份文件失败：%1\n%2").arg(native(target), why);
        return r;
    }
    r.ok = true;
    r.file = target;
    return r;
}

QString damagedName(const QString &backup)
{
    QString name = backup;
    if (name.endsWith(QLatin1String(".bak")))
        name.chop(4);
    return name + DamagedSuffix;
}

bool isDamagedName(const QString &file)
{
    return file.endsWith(DamagedSuffix);
}

QString newestGoodBackup(const QStringList &folders)
{
    QFileInfoList all;
    QSet<QString> seen;
    for (const QString &folder : folders) {
        if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
            continue;
        for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("Data_*.bak")}, QDir::Files))
            if (!isDamagedName(f.fileName()) && !seen.contains(f.canonicalFilePath())) {
                seen.insert(f.canonicalFilePath());
                all << f;
            }
    }
    std::sort(all.begin(), all.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.lastModified() > b.lastModified(); });
    // Each is checked; a few at most, since the newest good one is near the top.
    for (qsizetype i = 0; i < all.size() && i < 8; ++i)
        if (DatabaseCheck::run(all[i].absoluteFilePath()).isEmpty())
            return all[i].absoluteFilePath();
    return QString();
}

RestoreResult restore(const QString &source, const QString &folder, const Progress &progress)
{
    if (Database::isServer())
        return ServerBackup::restore(source, folder, progress);
    RestoreResult r;
    const QString live = Database::path().isEmpty() ? AppPaths::databaseFile() : Database::path();
    if (QFileInfo(source).canonicalFilePath() == QFileInfo(live).canonicalFilePath()) {
        r.error = QStringLiteral("所选文件就是正在使用的数据库，无需还原。");
        return r;
    }
    if (!QFileInfo(source).isFile() || QFileInfo(source).size() == 0) {
        r.error = QStringLiteral("文件不存在或为空：%1").arg(native(source));
        return r;
    }

    // Stage the copy beside the live file, so the final step is a rename
    // within one file system. The source is never opened where it lies: a
    // log beside it is copied too and folded into the staged copy, so the
    // transactions only in the log come along and nothing is left beside
    // the source.
    const QString staging = live + RestoringSuffix;
    removeStaging(staging);
    QString why;
    if (!stageCopy(source, staging, &why)) {
        r.error = QStringLiteral("无法复制备份文件到数据目录：%1\n%2\n当前数据没有改动。").arg(native(staging), why);
        removeStaging(staging);
        return r;
    }
    const Database::OpenResult stagedOk = Database::verifyFile(staging);
    if (!stagedOk.ok) {
        // The checks name the file the user chose, not our staged copy.
        r.error = QString(stagedOk.error).replace(native(staging), native(source));
        removeStaging(staging);
        return r;
    }

    // A damaged database is what a restore mends: its copy, kept under the
    // name that says so, serves as the safety copy.
    const BackupResult safety = backup(folder, progress);
    if (!safety.ok && !(safety.damaged && !safety.file.isEmpty())) {
        r.error = QStringLiteral("无法先备份当前数据，未做还原：%1").arg(safety.error);
        removeStaging(staging);
        return r;
    }
    r.safetyCopy = safety.file;

    Database::close();
    if (!replaceFile(staging, live, &why)) {
        removeStaging(staging);
        Database::open(live);
        r.error = QStringLiteral("无法替换数据库文件：%1\n%2").arg(native(live), why);
        return r;
    }
    // Journal files left by the old database must never be applied to the new one.
    removeSidecars(live);
    const Database::OpenResult opened = Database::open(live);
    if (opened.ok) {
        r.ok = true;
        return r;
    }

    // The restored file would not open (say, from a newer program version):
    // put the database back as it was.
    Database::close();
    r.error = QStringLiteral("还原的数据库无法打开，已恢复原数据：%1").arg(opened.error);
    if (SafeWrite::copyFile(safety.file, staging, SafeWrite::Access::Private) && replaceFile(staging, live, &why)) {
        removeSidecars(live);
    } else {
        removeStaging(staging);
        r.error = QStringLiteral("还原的数据库无法打开，原数据保存在：%1").arg(native(safety.file));
    }
    Database::open(live);
    return r;
}

int removeLeftovers(const QStringList &backupFolders)
{
    int removed = 0;
    auto drop = [&removed](const QString &file) {
        if (QFile::remove(file))
            ++removed;
    };
    for (const QString &folder : backupFolders) {
        if (folder.trimmed().isEmpty())
            continue;
        const QDir dir(folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.bak") + PartSuffix + QLatin1Char('*')}, QDir::Files))
            drop(dir.filePath(name));
    }
    const QString live = Database::path().isEmpty() ? AppPaths::databaseFile() : Database::path();
    const QFileInfo info(live);
    for (const QString &name :
         info.dir().entryList({info.fileName() + RestoringSuffix + QLatin1Char('*')}, QDir::Files))
        drop(info.dir().filePath(name));
    return removed;
}

} // namespace BackupStore
