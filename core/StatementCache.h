#pragma once
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>

// Statements a store runs again and again (a note's header, its lines, the
// last prices, the numbering row), prepared once for the open connection and
// kept until it is closed or made again after a lost server connection: the
// server then parses and plans each of them once, not once per note.
namespace StatementCache
{

// The statement prepared on the one connection, ready to bind; nullptr with
// *error when it cannot be prepared.
QSqlQuery *get(const QString &sql, QString *error);

// Binds the values in order (an empty QString() as '') and runs it; false
// with the engine's reason in *error.
bool run(QSqlQuery *q, const QVariantList &params, QString *error);

// Runs `head` followed by one "(?, …)" tuple of `width` values per row and
// then `tail` (an ON CONFLICT clause, or empty) over all rows, in order. On
// the server, where each statement is a round trip, rows go in batches of
// 16, 8, 4, 2 and 1 (which keeps the kept statements few); the embedded
// engine runs the one-row statement again for each row, which it does
// faster.
bool runRows(const QString &head, int width, const QString &tail, const QList<QVariantList> &rows, QString *error);
// The same with each row's tuple written out (casts included, e.g.
// "(?, ?::bigint)"), and every row a statement gives back (RETURNING)
// handed to `returned`.
bool runRows(const QString &head, const QString &tuple, const QString &tail, const QList<QVariantList> &rows,
             const std::function<void(const QSqlQuery &)> &returned, QString *error);

// Lets every kept statement go; Database::close() calls it before the
// connection is removed.
void clear();

} // namespace StatementCache
