#pragma once
#include <QString>

// Account passwords are kept only as argon2id hashes (libsodium's string form).
namespace PasswordHash {
QString hash(const QString &password);   // empty on failure (out of memory)
bool verify(const QString &storedHash, const QString &password);
}
