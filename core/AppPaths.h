#pragma once
#include <QString>

// Where the program keeps its data: one folder holding Config.ini, Data.db,
// templates, language files and the import templates.
namespace AppPaths {

// Resolution order: explicit option › KAIDAN_DATA › Data/ beside the
// executable when it exists and is writable › $XDG_DATA_HOME/kaidan/Data.
QString resolveDataDir(const QString &option = QString());

// The Data/ folder beside a program in exeDir when it makes a portable
// install (it exists, is writable, and the program is not installed in the
// system's own folders), else an empty string.
QString portableDataDir(const QString &exeDir);

void setDataDir(const QString &dir);
QString dataDir();

QString configFile();
QString databaseFile();
QString templateDir();
QString languageDir();
QString pathInData(const QString &relative);

struct SeedResult {
    bool ok = true;
    QString error;     // user-facing, names the file or folder
    int copied = 0;    // files newly placed in the folder
    QString notice;    // seeded, but the user must be told something (a file set aside)
};

// Creates the folder (all missing levels, owner-only) when it is missing.
SeedResult createDataDir();

// Creates the folder if needed and copies every shipped file that is not
// there yet. Never overwrites a user's file; missing settings keys are added;
// an empty settings file is set aside (notice says so) and temporary files
// of writes cut short are removed. Run while holding the folder's lock.
// Given a language, only that language's file gets the texts added since it
// was made; topUpLanguageFiles() does the others when there is time.
SeedResult seedDataDir(const QString &onlyLanguage = QString());
// Adds the missing texts to every language file in the folder but skip
// (a file name such as "English.ini").
SeedResult topUpLanguageFiles(const QString &skip = QString());

} // namespace AppPaths
