/*
 * Gives the LIKE condition for the connected kind: ILIKE under the default collation on the
 * server, plain LIKE on the file.
 */
#include "SqlDialect.h"

#include "ServerDatabase.h"
#include "SqlText.h"

namespace SqlDialect
{

QString likeClause(const QString &column)
{
    if (Database::isServer())
        return column + QStringLiteral(" COLLATE \"default\" ILIKE ?") + SqlText::LikeEscapeClause;
    return column + QStringLiteral(" LIKE ?") + SqlText::LikeEscapeClause;
}

} // namespace SqlDialect
