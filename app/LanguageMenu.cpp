/*
 * Lists the files ending in .ini directly inside the language folder, sorted by name, and returns
 * each file's name without its last extension.
 */
#include "LanguageMenu.h"

#include "AppPaths.h"

#include <QDir>
#include <QFileInfo>

namespace LanguageMenu {

QStringList languageNames()
{
    QStringList names;
    const QFileInfoList files = QDir(AppPaths::languageDir()).entryInfoList({QStringLiteral("*.ini")}, QDir::Files, QDir::Name);
    for (const QFileInfo &fi : files)
        names << fi.completeBaseName();
    return names;
}

} // namespace LanguageMenu
