#pragma once
#include <QString>
#include <QStringList>

// Automatic backups (one per close of the program) would pile up without
// end; the newest ones are kept and older ones go. Backups made by hand, and
// the safety copies a restore makes, are never deleted: only files recorded
// here as automatic are candidates.
namespace BackupRotation
{

inline constexpr int DefaultKeep = 30;

// Settings key Main/AutoBackupKeep: how many automatic backups to keep, 0 =
// all. A value that is no whole number ≥ 0 gives the default.
int keepSetting();

// The record of automatic backups (one absolute path a line, oldest first),
// kept in the data folder so it follows the backups into any folder.
QString recordFile();

// Records file as an automatic backup, then deletes the oldest recorded
// automatic backups beyond keep (none when keep is 0). Returns the files
// deleted. Files missing already are dropped from the record; a file that
// cannot be deleted stays recorded and is tried again next time.
QStringList afterAutomaticBackup(const QString &file, int keep);
// The same with the setting's keep.
QStringList afterAutomaticBackup(const QString &file);

} // namespace BackupRotation
