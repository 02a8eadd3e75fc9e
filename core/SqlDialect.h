#pragma once
#include <QString>

// The few spots where the two kinds of database need different words for
// the same meaning, kept out of the windows' queries.
namespace SqlDialect
{

// "column LIKE ? ESCAPE '\'", case-insensitive for Latin letters on both
// kinds (the server's LIKE would tell case apart, and refuses columns of
// its NOCASE collation).
QString likeClause(const QString &column);

} // namespace SqlDialect
