#pragma once
#include <QList>
#include <QPair>
#include <QString>

// Settings files with Windows INI rules: sections and keys match without
// letter case, the first match wins, blanks around a value and one pair of
// enclosing quotes are not part of it, values read at most 2047 characters,
// and a write rewrites the file atomically keeping every other line.
namespace IniHelper {

// The name every caller passes; it means Config.ini in the data folder.
inline const QString ConfigName = QStringLiteral("Data\\Config.ini");

QString resolvePath(const QString &fileName);

QString ReadIniString(const QString &section, const QString &key, const QString &def,
                      const QString &fileName = ConfigName);
int ReadIniInteger(const QString &section, const QString &key, int def,
                   const QString &fileName = ConfigName);
bool ReadIniBool(const QString &section, const QString &key, bool def,
                 const QString &fileName = ConfigName);

// Durable writes wait until the file is on disk; relaxed ones are just as
// atomic (old or new file, never half of one) but may be lost to a power cut.
enum class Durability { Durable, Relaxed };

bool WriteIniString(const QString &section, const QString &key, const QString &value,
                    const QString &fileName = ConfigName, Durability durability = Durability::Durable);
bool WriteIniInteger(const QString &section, const QString &key, int value,
                     const QString &fileName = ConfigName);
bool WriteIniBool(const QString &section, const QString &key, bool value,
                  const QString &fileName = ConfigName);

bool KeyExists(const QString &section, const QString &key, const QString &fileName = ConfigName);

// All keys of a section in file order (first occurrence of each key), for
// files read as a whole such as language files.
QList<QPair<QString, QString>> ReadSection(const QString &section, const QString &fileName);
// The file's section names in file order, each once (compared without case).
QStringList SectionNames(const QString &fileName);

// Several keys of one section in one atomic rewrite.
bool WriteIniStrings(const QString &section, const QList<QPair<QString, QString>> &values,
                     const QString &fileName);

// Which file is on disk under the name, as text: equal stamps mean the same
// file, so what a caller made of it can be kept until the stamp changes.
// Empty when there is no such file.
QString FileStamp(const QString &fileName);

// Why the last write failed, in plain words
// ("磁盘已满"); empty after a write that succeeded.
QString LastWriteError();

// Integer text as the settings file holds it: decimal, or hexadecimal with
// 0x or $; false when it is neither.
bool parseInteger(const QString &text, int *out);

// "Boolean text": any number (non-zero is true) or True/False in any case.
// Returns false when the text is neither.
bool parseBoolText(const QString &text, bool *out);

} // namespace IniHelper
