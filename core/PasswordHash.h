#pragma once
#include <QString>

// Account passwords are kept only as argon2id hashes (libsodium's string form).
namespace PasswordHash {
// Blanks and control characters around a typed password are not part of it;
// every place that stores or checks a password trims the same way.
QString trimPassword(const QString &typed);

QString hash(const QString &password);   // empty on failure (out of memory)
bool verify(const QString &storedHash, const QString &password);
}
