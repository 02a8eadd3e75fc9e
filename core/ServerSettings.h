#pragma once
#include <QString>

// Where the data lives: the embedded file of this PC (the default) or a
// PostgreSQL server shared by several PCs. The kind is Main/DatabaseKind;
// the server's connection is section [postgresql] of the settings file.
namespace ServerSettings
{

enum class Kind { Sqlite, Postgresql };

inline const char *const Section = "postgresql";
inline const char *const KindKey = "DatabaseKind";

// Anything but "postgresql" (in any letter case) is the embedded file.
Kind configuredKind();
bool setConfiguredKind(Kind kind);

struct Connection {
    QString host; // empty: the local server through its default socket
    int port = 5432;
    QString database;
    QString userId;
    QString password; // plain here; see PasswordPlace for where it is kept. Empty: libpq reads ~/.pgpass
    QString sslMode = QStringLiteral("prefer");
};

// Where the saved password is kept: the desktop's secret store when one was
// running at saving, else the settings file, only obfuscated (its key sits
// in the same file), which is why that file is made owner-only.
enum class PasswordPlace { None, SecretStore, File };
PasswordPlace passwordPlace();

Connection read();
// Empty when saved; otherwise why not, in plain words.
QString write(const Connection &c);

// The connection described for messages and the window title: never the password.
QString describe(const Connection &c);

// The settings file's obfuscation (the inverse of ADOHelper::DecryptString).
// Empty when a character lies outside what the cipher can carry (codes 1-255).
QString encipher(const QString &plain, const QString &key);

} // namespace ServerSettings
