#pragma once
#include <QSqlDatabase>
#include <QStringList>

// Tables are created and upgraded by numbered steps applied in order; the
// step reached is PRAGMA user_version. A shipped step is never edited.
namespace Schema {

int latestVersion();
int currentVersion(QSqlDatabase db);
// notes: what an upgrade changed in the user's data, in words for the user
// (rows merged); left empty when nothing was.
bool migrate(QSqlDatabase db, QString *error, QStringList *notes = nullptr);
// The tables every database of ours holds, whatever its version.
const QStringList &tableNames();
// The tables a database at a given step holds: later steps add some.
QStringList tablesAtVersion(int version);

// A last price belongs to a customer, product and unit, the two names
// compared by the name rule (NameKey): the table keeps their folded forms
// beside the names as written, unique together with the unit.

// Fills the empty last-price table from the stored notes (plain SQL with a
// window function, the same on the server database). Returns never set a
// last price; current false gives the form for a database older than the
// note kinds and the name keys.
QString customerPriceFillSql(bool current = true);

// Inserts the latest price of one key from the notes, if any note sold it;
// binds the customer key, the unit and the product key, in this order.
QString customerPriceLatestSql();

} // namespace Schema
