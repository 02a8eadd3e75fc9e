/*
 * Keeps one prepared forward-only query per SQL text for the current connection, and drops them
 * all when the connection's generation or its driver, database name or host changes. get() first
 * reopens a closed server connection, checks that identity, then returns the kept query or
 * prepares and keeps a new one. run() binds positional values and executes. runRows() builds
 * multi-row statements of shrinking batch sizes on top of get() and run(). Returned pointers stay
 * owned by the cache and are valid only until clear() or a connection change empties it.
 */
#include "StatementCache.h"

#include "Database.h"
#include "ServerDatabase.h"

#include <QHash>
#include <QSqlError>
#include <QStringList>

#include <functional>
#include <memory>

namespace StatementCache
{

namespace
{

struct Cache {
    QHash<QString, std::shared_ptr<QSqlQuery>> statements;
    quint64 generation = 0;
    QString connection; // which database they were prepared on
};

Cache &cache()
{
    static Cache c;
    return c;
}

QString identity(const QSqlDatabase &db)
{
    // The 0x1f separator between the parts keeps two different triples from joining into the same
    // text.
    return db.driverName() + QChar(0x1f) + db.databaseName() + QChar(0x1f) + db.hostName();
}

} // namespace

void clear()
{
    cache().statements.clear();
}

QSqlQuery *get(const QString &sql, QString *error)
{
    Cache &c = cache();
    // A server connection left closed by a failed reconnection: before a
    // transaction it may be made again (Transaction does so itself).
    if (Database::serverClosed())
        Database::reconnect();
    const QSqlDatabase db = Database::connection();
    // A changed generation or identity means the kept statements were prepared on another
    // connection, so none of them may be reused.
    if (c.generation != Database::connectionGeneration() || c.connection != identity(db)) {
        c.statements.clear();
        c.generation = Database::connectionGeneration();
        c.connection = identity(db);
    }
    auto it = c.statements.find(sql);
    if (it != c.statements.end())
        return it->get();
    auto q = std::make_shared<QSqlQuery>(db);
    // Forward-only spares the driver from keeping rows for backward scrolling.
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        *error = Database::plainError(q->lastError());
        return nullptr;
    }
    c.statements.insert(sql, q);
    return q.get();
}

bool run(QSqlQuery *q, const QVariantList &params, QString *error)
{
    for (int i = 0; i < params.size(); ++i) {
        const QVariant &v = params[i];
        // A null QString is bound as an empty one so it is stored as '' rather than NULL; every
        // other value, including nulls of other types, is bound unchanged.
        q->bindValue(i, v.typeId() == QMetaType::QString && v.toString().isNull() ? QVariant(QStringLiteral("")) : v);
    }
    if (q->exec())
        return true;
    *error = Database::plainError(q->lastError());
    return false;
}

bool runRows(const QString &head, int width, const QString &tail, const QList<QVariantList> &rows, QString *error)
{
    // Width 3 gives "(?, ?, ?)".
    const QString tuple = QLatin1Char('(') + QStringList(width, QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
    return runRows(head, tuple, tail, rows, {}, error);
}

bool runRows(const QString &head, const QString &tuple, const QString &tail, const QList<QVariantList> &rows,
             const std::function<void(const QSqlQuery &)> &returned, QString *error)
{
    // The embedded engine runs a prepared one-row statement again faster
    // than it takes a statement of many rows apart; the server pays a round
    // trip for each statement.
    const qsizetype MaxBatch = Database::isServer() ? 16 : 1;
    QString sql;
    qsizetype prepared = 0; // rows in sql
    for (qsizetype done = 0; done < rows.size();) {
        qsizetype batch = MaxBatch;
        // Halving from the maximum picks the largest power of two that still fits: on the server,
        // 21 rows go as 16, then 4, then 1.
        while (batch > rows.size() - done)
            batch /= 2;
        // The SQL text is rebuilt only when the batch size changes, and each size maps to one kept
        // statement.
        if (batch != prepared) {
            sql = head;
            for (qsizetype i = 0; i < batch; ++i)
                sql += (i > 0 ? QStringLiteral(", ") : QString()) + tuple;
            sql += tail;
            prepared = batch;
        }
        QSqlQuery *q = get(sql, error);
        if (!q)
            return false;
        QVariantList values;
        if (batch == 1) {
            values = rows[done];
        } else {
            values.reserve(batch * rows[done].size());
            for (qsizetype i = done; i < done + batch; ++i)
                values += rows[i];
        }
        if (!run(q, values, error))
            return false;
        if (returned) {
            while (q->next())
                returned(*q);
            // finish() releases the result so the same kept query can be executed again for the
            // next batch.
            q->finish();
        }
        done += batch;
    }
    return true;
}

} // namespace StatementCache
