/*
 * Wraps libsodium's password string API. hash returns a self-describing string that carries its
 * salt and cost settings, and verify checks a typed password against such a string. Both
 * initialise libsodium once before use and fail closed if that fails.
 */
#include "PasswordHash.h"

#include <sodium.h>

namespace PasswordHash {

namespace {
bool ready()
{
    // The function-local static runs sodium_init only once; a failure is cached, and every later
    // call fails too.
    static const bool ok = sodium_init() >= 0;
    return ok;
}
}

QString trimPassword(const QString &typed)
{
    // Full-width (U+3000) and no-break spaces count as blanks too: a Chinese
    // input method types them.
    auto blank = [](QChar c) { return c.unicode() <= 0x20 || c.isSpace(); };
    qsizetype from = 0;
    qsizetype to = typed.size();
    while (from < to && blank(typed.at(from)))
        ++from;
    while (to > from && blank(typed.at(to - 1)))
        --to;
    return typed.mid(from, to - from);
}

QString hash(const QString &password)
{
    if (!ready())
        return QString();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, pw.constData(), pw.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return QString();
    // The string form is plain ASCII, so reading it as Latin-1 loses nothing.
    return QString::fromLatin1(out);
}

bool verify(const QString &storedHash, const QString &password)
{
    if (!ready())
        return false;
    const QByteArray h = storedHash.toLatin1();
    // STRBYTES counts the terminating NUL, so a valid stored string is always shorter than it.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray pw = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), pw.size()) == 0;
}

} // namespace PasswordHash
