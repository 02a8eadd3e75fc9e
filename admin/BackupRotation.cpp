/*
 * Keeps a text record of automatic backup files, oldest first, and deletes the oldest recorded
 * ones beyond a kept count. afterAutomaticBackup reads the record, drops paths that no longer
 * exist, appends the new file, removes the surplus and writes the record back. keepSetting
 * supplies the count from the settings.
 */
#include "BackupRotation.h"

#include "AppPaths.h"
#include "BackupStore.h"
#include "IniHelper.h"
#include "SafeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace BackupRotation
{

namespace
{

QStringList readRecord()
{
    QFile f(recordFile());
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList out;
    // Blank lines, repeated paths and damaged-copy names are skipped, so the list read never holds
    // duplicates.
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QString path = QString::fromUtf8(line).trimmed();
        // A copy that failed its check never counts among the backups kept.
        if (!path.isEmpty() && !out.contains(path) && !BackupStore::isDamagedName(path))
            out << path;
    }
    return out;
}

bool writeRecord(const QStringList &files)
{
    QByteArray text;
    for (const QString &path : files)
        text += path.toUtf8() + '\n';
    return SafeWrite::writeFile(recordFile(), text, SafeWrite::Access::Private);
}

// Whatever the record says, only a file named like a backup is ever deleted.
bool looksLikeBackup(const QString &path)
{
    static const QRegularExpression name(QStringLiteral("^Data_.*\\.bak$"));
    const QFileInfo fi(path);
    return fi.isAbsolute() && name.match(fi.fileName()).hasMatch();
}

} // namespace

int keepSetting()
{
    bool ok = false;
    const int n =
        IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("AutoBackupKeep"), QString::number(DefaultKeep))
            .trimmed()
            .toInt(&ok);
    // A non-numeric value such as "abc", or a negative one such as "-1", falls back to
    // DefaultKeep; "0" stays 0 and means keep all.
    return ok && n >= 0 ? n : DefaultKeep;
}

QString recordFile()
{
    return AppPaths::pathInData(QStringLiteral("AutoBackups.txt"));
}

QStringList afterAutomaticBackup(const QString &file, int keep)
{
    QStringList record;
    for (const QString &path : readRecord())
        if (QFileInfo::exists(path))
            record << path;
    const QString added = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    if (!added.isEmpty() && !BackupStore::isDamagedName(added) && !record.contains(added))
        record << added;

    QStringList removed;
    if (keep > 0) {
        QStringList kept;
        // With keep 30 and 32 recorded paths, surplus is 2, so only indexes 0 and 1 (the oldest)
        // are candidates; when keep is at least the size, surplus is zero or negative and nothing
        // is deleted.
        const qsizetype surplus = record.size() - keep;
        for (qsizetype i = 0; i < record.size(); ++i) {
            const QString &path = record.at(i);
            // A candidate stays in the record when it is the file just added, lacks a backup name,
            // or cannot be removed, so a failed deletion is retried next time.
            if (i < surplus && path != added && looksLikeBackup(path) && QFile::remove(path))
                removed << path;
            else
                kept << path;
        }
        record = kept;
    }
    writeRecord(record);
    return removed;
}

QStringList afterAutomaticBackup(const QString &file)
{
    return afterAutomaticBackup(file, keepSetting());
}

} // namespace BackupRotation
