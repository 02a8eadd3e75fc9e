#pragma once
#include <QSqlDatabase>
#include <QStringList>

// Tables are created and upgraded by numbered steps applied in order; the
// step reached is PRAGMA user_version. A shipped step is never edited.
namespace Schema {

int latestVersion();
int currentVersion(QSqlDatabase db);
bool migrate(QSqlDatabase db, QString *error);
const QStringList &tableNames();

} // namespace Schema
