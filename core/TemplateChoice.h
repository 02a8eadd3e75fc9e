#pragma once
#include <QString>
#include <QStringList>

// The print template the user chose. It is kept by file name, because a
// position in the folder's sorted list shifts whenever a file is added or
// removed; the position is still written for older versions and read only
// when no name was ever stored.
namespace TemplateChoice
{

// Position of the chosen template in names: by the stored name while that
// file is listed, else by the stored position, else 0; -1 when names is empty.
int chosenIndex(const QStringList &names);

void remember(const QString &name, int index);

} // namespace TemplateChoice
