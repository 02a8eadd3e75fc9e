#pragma once
#include "BackupStore.h"

// Backups of the shared server's database: pg_dump in its custom format
// under the same names as the file backups, and pg_restore of such a file.
namespace ServerBackup
{

// Dumps the open server database into target (written under a temporary
// name, then renamed); r carries the folder already chosen. The tool runs
// beside the event loop; progress is called every few milliseconds meanwhile.
BackupStore::BackupResult dumpInto(const QString &target, BackupStore::BackupResult r,
                                   const BackupStore::Progress &progress = {});

// Keeps the current data as a backup in folder first, then restores source
// into the server database in one transaction and checks the result.
BackupStore::RestoreResult restore(const QString &source, const QString &folder,
                                   const BackupStore::Progress &progress = {});

// pg_dump or pg_restore on this PC; empty when the client tools are missing.
QString tool(const QString &name);

} // namespace ServerBackup
