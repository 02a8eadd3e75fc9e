#pragma once
#include <QSqlDatabase>
#include <QStringList>

// Tables are created and upgraded by numbered steps applied in order; the
// step reached is PRAGMA user_version. A shipped step is never edited.
namespace Schema {

int latestVersion();
int currentVersion(QSqlDatabase db);
bool migrate(QSqlDatabase db, QString *error);
// The tables every database of ours holds, whatever its version.
const QStringList &tableNames();
// The tables a database at a given step holds: later steps add some.
QStringList tablesAtVersion(int version);

// Fills the empty last-price table from the stored notes (plain SQL with a
// window function, the same on the server database). Returns never set a
// last price; withKinds false for a database older than the note kinds.
QString customerPriceFillSql(bool withKinds = true);

} // namespace Schema
