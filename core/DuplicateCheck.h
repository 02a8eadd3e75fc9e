#pragma once
#include <QString>

// Names that must stay unique (letter case ignored) are also tested on a
// change, where the row itself must not count as the other holder.
namespace DuplicateCheck
{

// True when a row other than id holds value in column (NOCASE). Table and
// column are program constants. On a database error the box is shown and
// the answer is true, so nothing is written on a guess.
bool TakenByOther(const QString &table, const QString &column, const QString &value, qlonglong id);

} // namespace DuplicateCheck
