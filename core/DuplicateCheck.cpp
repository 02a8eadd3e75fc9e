/*
 * Asks whether another row already holds a unique name, using NameKey's comparison for that table
 * and column.
 */
#include "DuplicateCheck.h"

#include "ADOHelper.h"
#include "NameKey.h"

#include <QSqlQuery>

namespace DuplicateCheck
{

bool TakenByOther(const QString &table, const QString &column, const QString &value, qlonglong id)
{
    // Table and column are pasted into the SQL text, so anything that is not an identifier answers
    // "taken".
    if (!ADOHelper::isIdentifier(table) || !ADOHelper::isIdentifier(column))
        return true;
    QSqlQuery q;
    // The clause and its bound value both come from NameKey; id keeps the edited row from matching
    // itself.
    if (!ADOHelper::GetQuery(q,
                             QStringLiteral("SELECT 1 FROM %1 WHERE %2 AND ID <> ? LIMIT 1")
                                 .arg(table, NameKey::equalsClause(table, column)),
                             {NameKey::bindValue(table, column, value), id}))
        return true;
    return q.next();
}

} // namespace DuplicateCheck
