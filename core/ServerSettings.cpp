/*
 * Reads and writes the server connection in the [postgresql] section of the settings file, and the
 * database kind in the main section. write() puts the password into the desktop secret store when
 * one answers at saving, otherwise into the file enciphered by encipher. It records which of the
 * two in PasswordStore, so read and passwordPlace know where to look. write also removes a keyring
 * entry that no longer matches, and keeps the settings file readable by its owner only.
 */
#include "ServerSettings.h"

#include "ADOHelper.h"
#include "ConfigKeys.h"
#include "IniHelper.h"
#include "SecretStore.h"

#include <QFile>
#include <QRandomGenerator>

namespace ServerSettings
{

namespace
{

QString section()
{
    return QString::fromLatin1(Section);
}

QString readKey(const char *key, const QString &def = QString())
{
    return IniHelper::ReadIniString(section(), QString::fromLatin1(key), def);
}

// Values of the PasswordStore key. Any other value, including none, means a password, if there is
// one, sits in the Password key.
const QString InSecretStore = QStringLiteral("secret-service");
const QString InFile = QStringLiteral("file");

SecretStore::Key secretKey(const Connection &c)
{
    // Trimmed like the values written to the file, so a key built from typed input matches the one
    // built from what was read back.
    return {c.host.trimmed(), c.port, c.database.trimmed(), c.userId.trimmed()};
}

// The connection without its password, as the file names it.
Connection readPlain()
{
    Connection c;
    c.host = readKey("Host").trimmed();
    bool ok = false;
    const int port = readKey("Port").trimmed().toInt(&ok);
    // A port that is not a number or lies outside 1-65535 keeps the default 5432; "70000" and
    // "abc" are both ignored.
    if (ok && port > 0 && port < 65536)
        c.port = port;
    c.database = readKey("Database").trimmed();
    c.userId = readKey("UserID").trimmed();
    const QString ssl = readKey("SSLMode").trimmed();
    // A blank SSLMode keeps the default prefer.
    if (!ssl.isEmpty())
        c.sslMode = ssl;
    return c;
}

} // namespace

PasswordPlace passwordPlace()
{
    // The marker wins over a leftover Password value. Without the marker, any non-blank Password
    // means the file.
    if (readKey("PasswordStore").trimmed() == InSecretStore)
        return PasswordPlace::SecretStore;
    return readKey("Password").trimmed().isEmpty() ? PasswordPlace::None : PasswordPlace::File;
}

Kind configuredKind()
{
    const QString v = IniHelper::ReadIniString(QString::fromLatin1(ConfigKeys::Main), QString::fromLatin1(KindKey),
                                               QStringLiteral("sqlite"));
    // Only the word itself, ignoring letter case and surrounding blanks, selects the server: "
    // PostgreSQL " does, "pg" does not.
    return v.trimmed().compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0 ? Kind::Postgresql : Kind::Sqlite;
}

bool setConfiguredKind(Kind kind)
{
    return IniHelper::WriteIniString(QString::fromLatin1(ConfigKeys::Main), QString::fromLatin1(KindKey),
                                     kind == Kind::Postgresql ? QStringLiteral("postgresql")
                                                              : QStringLiteral("sqlite"));
}

Connection read()
{
    Connection c = readPlain();
    if (passwordPlace() == PasswordPlace::SecretStore) {
        // A store that is not running now gives no password: libpq then
        // tries ~/.pgpass, and a refusal says the password is wrong.
        c.password = SecretStore::backend().lookup(secretKey(c)).value_or(QString());
        return c;
    }
    const QString stored = readKey("Password");
    if (!stored.trimmed().isEmpty()) {
        bool good = false;
        // A value that fails to decipher gives no password rather than garbage, so libpq falls
        // back just as for an empty one.
        c.password = ADOHelper::DecryptString(stored.trimmed(), ADOHelper::CipherKey(), &good);
        if (!good)
            c.password.clear();
    }
    return c;
}

QString write(const Connection &c)
{
    SecretStore::Backend &secrets = SecretStore::backend();
    const Connection before = readPlain();
    const bool wasInStore = passwordPlace() == PasswordPlace::SecretStore;
    QString stored;
    QString place;
    QString why;
    // The store is tried first; when it is not running or refuses, the password falls to the file.
    // An empty password stores nothing and leaves place empty.
    if (!c.password.isEmpty() && secrets.available() && secrets.store(secretKey(c), c.password, &why)) {
        place = InSecretStore;
    } else if (!c.password.isEmpty()) {
        stored = encipher(c.password, ADOHelper::CipherKey());
        // encipher gives empty for a character outside codes 1-255, so a Chinese character in the
        // password stops the save before anything is written.
        if (stored.isEmpty())
            return QStringLiteral("密码只能包含英文字母、数字和符号。");
        place = InFile;
    }
    // The old entry goes when the password moved or the server changed.
    if (wasInStore && (place != InSecretStore || secretKey(before) != secretKey(c)))
        secrets.remove(secretKey(before));
    const QString file = IniHelper::resolvePath(IniHelper::ConfigName);
    // Owner-only before the password reaches it, not after.
    if (QFile::exists(file))
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Password and PasswordStore are written on every save. So a save into the store blanks an
    // older file copy, and a save into the file clears the store marker.
    const bool ok = IniHelper::WriteIniStrings(section(),
                                               {{QStringLiteral("Host"), c.host.trimmed()},
                                                {QStringLiteral("Port"), QString::number(c.port)},
                                                {QStringLiteral("Database"), c.database.trimmed()},
                                                {QStringLiteral("UserID"), c.userId.trimmed()},
                                                {QStringLiteral("Password"), stored},
                                                {QStringLiteral("PasswordStore"), place},
                                                {QStringLiteral("SSLMode"), c.sslMode.trimmed()}},
                                               IniHelper::ConfigName);
    // Set again because the file may not have existed until this write created it.
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ok ? QString() : QStringLiteral("无法写入设置文件：%1").arg(file);
}

QString describe(const Connection &c)
{
    const QString host = c.host.isEmpty() ? QStringLiteral("本机") : c.host;
    // With user u, an empty host, port 5432 and database d, this gives u@本机:5432/d.
    return QStringLiteral("%1@%2:%3/%4").arg(c.userId, host).arg(c.port).arg(c.database);
}

QString encipher(const QString &plain, const QString &key)
{
    // An empty key falls back to the application's cipher key; with neither, nothing is
    // enciphered.
    const QString k = key.isEmpty() ? ADOHelper::CipherKey() : key;
    if (k.isEmpty())
        return QString();
    const int keyLen = int(key.size());
    // The output starts with a random offset in two upper-case hex digits, so the same password
    // enciphers differently each time.
    int offset = int(QRandomGenerator::global()->bounded(256));
    QString out = QStringLiteral("%1").arg(offset, 2, 16, QLatin1Char('0')).toUpper();
    int keyPos = 0;
    for (QChar ch : plain) {
        const int p = ch.unicode();
        if (p < 1 || p > 255)
            return QString();
        // keyPos steps through the key positions from 1 and wraps back to 1, choosing which key
        // character is XORed into this byte.
        keyPos = keyPos < keyLen ? keyPos + 1 : 1;
        // The reader subtracts the previous value, wrapping at 255.
        const int t = p + offset <= 255 ? p + offset : p + offset - 255;
        const int c = t ^ k.at(qMin(keyPos, int(k.size())) - 1).unicode();
        if (c > 255)
            return QString();
        out += QStringLiteral("%1").arg(c, 2, 16, QLatin1Char('0')).toUpper();
        // Each output byte becomes the next character's offset, chaining every character to the
        // one before it.
        offset = c;
    }
    return out;
}

} // namespace ServerSettings
