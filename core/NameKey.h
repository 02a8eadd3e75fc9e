#pragma once
#include <QList>
#include <QSqlDatabase>
#include <QString>

// Names compared the way a user reads them: "ＡＢ公司", "ab公司" and "AB公司"
// are one name. Each such column has a key column beside it holding the
// folded name, with a unique index on the key; lookups compare keys. The
// fold is computed here, in the program, so any database engine gives the
// same answers.
namespace NameKey {

// Trimmed, compatibility-normalised (full-width letters and digits become
// their ordinary forms) and case-folded (Unicode, not only ASCII).
QString fold(const QString &name);

struct Column {
    const char *table;
    const char *column;
    const char *key;
};
const QList<Column> &columns();

// The key column kept for table.column, or empty when it has none.
QString keyColumn(const QString &table, const QString &column);

// "key = ?" for a column with a key, else "column = ? COLLATE NOCASE"; and
// the value to bind to it.
QString equalsClause(const QString &table, const QString &column);
QString bindValue(const QString &table, const QString &column, const QString &value);

// The SQL function name_key(text) that the embedded database's triggers use
// to keep the key columns current on every insert and update.
inline const char *const SqlFunction = "name_key";
bool registerSqlFunction(const QSqlDatabase &db);

} // namespace NameKey
