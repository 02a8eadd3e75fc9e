#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

// Copies of the database file: taking them while the database is open, and
// putting one back in place of the live file.
namespace BackupStore
{

// "Data_" + yyyy_MM_dd_HH：mm：ss + ".bak" (full-width colons, as the files
// have always been named); suffix 2, 3, … gives "Data_…_2.bak".
QString backupFileName(const QDateTime &when, int suffix = 1);

// The folder backups go to: BackupFolder, or backup/ inside the data folder.
QString fallbackFolder();

struct BackupResult {
    bool ok = false;
    QString file;   // the backup written
    QString folder; // where it went (the fallback when fellBack)
    bool fellBack = false;
    bool damaged = false; // the copy failed its check: file is kept under damagedName()
    QString error; // user-facing reason when !ok, or why the fallback was used
};

// Where a copy that failed its check is kept: "Data_…_已损坏.bak". Such a
// file never counts as a backup (rotation, the newest good backup).
QString damagedName(const QString &backup);
bool isDamagedName(const QString &file);

// The newest backup in the folders that passes a quick check; empty when none.
QString newestGoodBackup(const QStringList &folders);

// Told how far a backup is: done of total units (pages of the database);
// a total of 0 means the work goes on without a measure (a server tool).
using Progress = std::function<void(qint64 done, qint64 total)>;

// A consistent copy of the open database (written under a temporary name,
// checked page by page, then renamed) into folder, created with all missing
// levels. A copy that fails the check is kept under damagedName() and the
// result says so and names the newest good backup. When the folder
// cannot be created the copy goes to fallbackFolder(). Never overwrites: a
// name already taken gets the next suffix. The embedded database is copied
// a few megabytes at a time, telling progress after each.
BackupResult backup(const QString &folder, const Progress &progress = {});

struct RestoreResult {
    bool ok = false;
    QString error;      // user-facing
    QString safetyCopy; // the database as it was before, kept as a backup
};

// Checks that source is a sound database of this program, keeps the current
// database as a backup in folder, replaces the live file atomically and
// reopens it. On any failure the current database stays (or is put back) in
// use and open. progress is called while the work goes on.
RestoreResult restore(const QString &source, const QString &folder, const Progress &progress = {});

// What an interrupted backup or restore leaves behind (*.bak.part and its
// journal in the backup folders, Data.db.restoring beside the database);
// run at start, while this instance holds the data folder. Returns how many
// files went.
int removeLeftovers(const QStringList &backupFolders);

} // namespace BackupStore
