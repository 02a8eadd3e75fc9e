/*
 * Reads and writes the numbering rows of tb_DeliveryNOSetting on the shared server, row 1 for
 * deliveries and row 2 for returns. A store calls read with lock, which appends FOR UPDATE and
 * keeps the statement prepared through StatementCache, and later calls setCounter through the same
 * cache before it commits. The settings screen reads without lock through LongQuery and saves
 * whole settings with a plain prepared UPDATE on Database::connection().
 */
#include "ServerNumbering.h"

#include "ADOHelper.h"
#include "Database.h"
#include "ServerDatabase.h"
#include "LongQuery.h"
#include "StatementCache.h"
#include "StoreQuery.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace ServerNumbering
{

namespace
{

bool run(QSqlQuery &q, const QString &sql, const QVariantList &params, QString *error)
{
    return RunStoreQuery(q, sql, params, error);
}

// Every store reads and advances the row: kept prepared for the connection.
QSqlQuery *kept(const QString &sql, const QVariantList &params, QString *error)
{
    QSqlQuery *q = StatementCache::get(sql, error);
    // Null when either preparing or running fails; error is handed on to both calls.
    return q && StatementCache::run(q, params, error) ? q : nullptr;
}

int rowOf(NoteKind kind)
{
    // Any kind other than Return uses the delivery row.
    return kind == NoteKind::Return ? 2 : 1;
}

} // namespace

bool active()
{
    return Database::isServer();
}

std::optional<DeliveryNOSettings> read(bool lock, QString *error, NoteKind kind)
{
    const QString sql = QStringLiteral("SELECT PreCustom, PreDate, BeginNum FROM tb_DeliveryNOSetting WHERE ID = ?");
    const QVariantList row{rowOf(kind)};
    // Locked inside a store's transaction: kept prepared. A look from the
    // screen: a plain read, made again after a lost connection.
    QSqlQuery look;
    QSqlError e;
    QSqlQuery *q = nullptr;
    if (lock)
        q = kept(sql + QStringLiteral(" FOR UPDATE"), row, error);
    else if (LongQuery::select(look, sql, row, &e))
        q = &look;
    else
        *error = Database::plainError(e);
    // Either branch that failed has already filled *error.
    if (!q)
        return std::nullopt;
    // A missing row for the kind is an error, not a set of default settings.
    if (!q->next()) {
        *error = QStringLiteral("数据库中没有送货单号设置。");
        return std::nullopt;
    }
    DeliveryNOSettings s;
    s.prefix = q->value(0).toString();
    // Any nonzero PreDate counts as using the date.
    s.useDate = q->value(1).toInt() != 0;
    s.counter = q->value(2).toString();
    // Releases the result set so that a kept statement can run again.
    q->finish();
    return s;
}

bool write(const DeliveryNOSettings &settings, QString *error, NoteKind kind)
{
    QSqlQuery q(Database::connection());
    return run(q,
               QStringLiteral("UPDATE tb_DeliveryNOSetting SET PreCustom = ?, PreDate = ?, BeginNum = ? WHERE ID = ?"),
               {settings.prefix, settings.useDate ? 1 : 0, settings.counter, rowOf(kind)}, error);
}

bool setCounter(const QString &counter, QString *error, NoteKind kind)
{
    // The pointer becomes the result: true when the kept UPDATE both prepared and ran.
    return kept(QStringLiteral("UPDATE tb_DeliveryNOSetting SET BeginNum = ? WHERE ID = ?"), {counter, rowOf(kind)},
                error);
}

} // namespace ServerNumbering
