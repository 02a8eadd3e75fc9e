#pragma once
#include <QString>

// Qt's own texts (file and print dialogs, the standard buttons of message
// boxes) in the language the user reads the program in. Our language files
// cover our captions only; Qt ships its catalogues separately.
namespace QtTranslations {

// The Qt locale whose catalogue fits a language file: its Locale entry, or
// for a file without one the locale of the names shipped before; empty when
// neither says (Qt's English texts then serve).
QString localeFor(const QString &languageName);

// Installs Qt's catalogue for the language (replacing the one installed
// before) and follows later language switches. A missing catalogue is no
// error: Qt then speaks English. Returns whether a catalogue is in use.
bool install(const QString &languageName);

// Where the catalogues are looked for; tests point it at a folder of their own.
void setSearchPath(const QString &dir);

} // namespace QtTranslations
