#pragma once
#include <QStringList>
#include <QUrl>

#include <functional>

// Hands a folder or web address to the desktop (file manager, browser) and
// says so when nothing could take it, instead of silently doing nothing.
namespace DesktopOpen
{

// True when a program was started for url.
bool open(const QUrl &url);

// Opens the first of folders that exists. When none exists, shows missing
// as a hint; when no file manager starts, a warning naming the folder, so
// the user can go there by hand. True when a file manager was started.
bool openFolder(const QStringList &folders, const QString &missing);

// Opens a web address; a warning naming it when no browser starts.
bool openAddress(const QUrl &url);

// Stand-in for the desktop, for tests; an empty function restores it.
using Opener = std::function<bool(const QUrl &url)>;
void setOpener(Opener opener);

} // namespace DesktopOpen
