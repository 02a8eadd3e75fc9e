#pragma once
#include <QString>
#include <QStringList>

#include <functional>

class QApplication;
class InstanceGuard;

namespace Startup {

struct Options {
    QString dataDir;
    bool exitNow = false;  // --help / --version printed, or a bad option
    int exitCode = 0;
};

// Needs no display, so --help and --version work on a bare terminal.
Options parseCommandLine(const QStringList &arguments);

// Picks a font with Chinese glyphs when the default has none.
void applyFont();

// Resolves, seeds and opens the data folder; false after telling the user
// why, or quietly when another running program was brought to the front.
// The guard takes the folder's lock before the database is opened.
bool prepareData(const QString &dataDirOption, InstanceGuard *guard = nullptr);

// What prepareData leaves until the login is on screen: the language files
// other than the one in use get the texts added since they were made.
void finishAfterLoginPainted();

// A database without an active account shows a login nobody can pass: the
// user is told and offered a restore from a backup. False when the program
// is to end (declined, or still nobody to log in).
bool ensureSomeoneCanLogIn();
// For tests: picks the backup file instead of the file dialog.
void setBackupChooser(std::function<QString(const QString &folder)> chooser);

} // namespace Startup
