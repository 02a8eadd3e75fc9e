#pragma once
#include <QFile>
#include <QString>

#include <sys/stat.h>

// Small file checks shared by the tests of backups and start-up.

// The permission bits of a file, or -1 when it is missing.
inline int modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Writes one byte into path; false when it cannot.
inline bool touch(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
}
