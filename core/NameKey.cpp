/*
 * Computes folded name keys and maps a table.column pair to the key column kept beside it. The
 * same fold backs the name_key SQL function registered on SQLite connections, so keys written by
 * triggers match the keys the program computes for lookups. equalsClause and bindValue go
 * together: a key column is compared with a folded value, and any other column is compared with
 * the raw value under COLLATE NOCASE.
 */
#include "NameKey.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

namespace NameKey {

// Trim, then NFKC, then case-fold, then NFKC again: " ＡＢ公司" becomes "AB公司" and then "ab公司".
QString fold(const QString &name)
{
    // Normalised again after folding: a folded letter may compose anew.
    return name.trimmed()
        .normalized(QString::NormalizationForm_KC)
        .toCaseFolded()
        .normalized(QString::NormalizationForm_KC);
}

const QList<Column> &columns()
{
    static const QList<Column> c = {
        {"tb_ProductUnit", "Name", "NameKey"},
        {"tb_Remark", "Name", "NameKey"},
        {"tb_Customer", "CustomerName", "CustomerNameKey"},
        {"tb_Product", "Name", "NameKey"},
        {"tb_User", "UserName", "UserNameKey"},
        {"tb_User", "RealName", "RealNameKey"},
        {"tb_DeliveryMain", "DeliveryNO", "DeliveryNOKey"},
    };
    return c;
}

// Both names are matched case-insensitively in a linear scan of the table above; a pair that is
// not listed gives an empty string.
QString keyColumn(const QString &table, const QString &column)
{
    for (const Column &c : columns())
        if (table.compare(QLatin1String(c.table), Qt::CaseInsensitive) == 0
            && column.compare(QLatin1String(c.column), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(c.key);
    return QString();
}

QString equalsClause(const QString &table, const QString &column)
{
    const QString key = keyColumn(table, column);
    // ("tb_customer", "CustomerName") gives "CustomerNameKey = ?"; a column that is not listed
    // gives "Col = ? COLLATE NOCASE", which in SQLite folds only ASCII letters.
    return key.isEmpty() ? column + QStringLiteral(" = ? COLLATE NOCASE") : key + QStringLiteral(" = ?");
}

QString bindValue(const QString &table, const QString &column, const QString &value)
{
    return keyColumn(table, column).isEmpty() ? value : fold(value);
}

namespace {

void sqlFold(sqlite3_context *context, int argc, sqlite3_value **argv)
{
    // A wrong argument count or a NULL argument gives SQL NULL rather than a key.
    if (argc != 1 || sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    // The byte count sets the length, so the text is not cut off at an embedded NUL.
    const QByteArray folded = fold(QString::fromUtf8(text, sqlite3_value_bytes(argv[0]))).toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, because folded is freed when the function
    // returns.
    sqlite3_result_text(context, folded.constData(), int(folded.size()), SQLITE_TRANSIENT);
}

} // namespace

bool registerSqlFunction(const QSqlDatabase &db)
{
    const QVariant v = db.driver() ? db.driver()->handle() : QVariant();
    // Only the SQLite driver exposes this handle type; on any other driver nothing is registered
    // and false is returned.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return false;
    auto *handle = *static_cast<sqlite3 *const *>(v.data());
    return handle
           && sqlite3_create_function_v2(handle, SqlFunction, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, &sqlFold,
                                         nullptr, nullptr, nullptr)
                  == SQLITE_OK;
}

} // namespace NameKey
