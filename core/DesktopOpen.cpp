/*
 * Passes addresses to a replaceable opener that defaults to QDesktopServices, and turns each
 * failure into a message box that names what the user can open by hand.
 */
#include "DesktopOpen.h"

#include "ADOHelper.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace DesktopOpen
{

namespace
{
// A function-local static that starts empty, so the desktop is used until setOpener installs a
// function.
Opener &opener()
{
    static Opener f;
    return f;
}
} // namespace

bool open(const QUrl &url)
{
    // An empty std::function tests false, which sends the call to QDesktopServices.
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

bool openFolder(const QStringList &folders, const QString &missing)
{
    for (const QString &folder : folders) {
        // Blank entries and paths that are not directories are skipped. The first real folder
        // decides the outcome: if it fails to open, later folders are not tried.
        if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
            continue;
        if (open(QUrl::fromLocalFile(folder)))
            return true;
        ADOHelper::ShowWarningBox(QStringLiteral("无法打开文件夹，没有找到可用的文件管理器。\n请手动打开：%1")
                                      .arg(QDir::toNativeSeparators(folder)));
        return false;
    }
    // Reached only when no entry is an existing folder, including an empty list.
    ADOHelper::ShowHintBox(missing);
    return false;
}

bool openAddress(const QUrl &url)
{
    if (open(url))
        return true;
    ADOHelper::ShowWarningBox(
        QStringLiteral("无法打开网址，没有找到可用的浏览器。\n请手动在浏览器中打开：%1").arg(url.toString()));
    return false;
}

void setOpener(Opener f)
{
    opener() = std::move(f);
}

} // namespace DesktopOpen
