#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sys/mount.h>
#include <unistd.h>

// A small file system of its own (tmpfs), so a test can fill it as a real
// disk fills. Only root may mount one: elsewhere ok() is false and the test
// skips. Unmounted when it goes out of scope.
class SmallDisk
{
public:
    explicit SmallDisk(int kilobytes)
    {
        if (::geteuid() != 0 || !m_dir.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(kilobytes) + "k,mode=0700";
        m_ok = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_ok)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool ok() const { return m_ok; }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

    // Writes a filler file until the disk has no room left; true when it did.
    bool fill() const
    {
        QFile f(m_dir.filePath(QStringLiteral("filler")));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(4096, 'f');
        while (f.write(block) == block.size()) {
        }
        // Whatever the last block left, a byte at a time.
        while (f.write("f", 1) == 1) {
        }
        return true;
    }

private:
    QTemporaryDir m_dir;
    bool m_ok = false;
};
