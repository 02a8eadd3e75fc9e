#include "SafeWrite.h"

#include <QFile>

#include <cerrno>

#include <sys/stat.h>

namespace SafeWrite
{

bool isNoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

QString plainReason(const QString &systemText)
{
    // The system's texts for a full disk, an exhausted quota and a file
    // past its allowed size; all three mean there is no room to write.
    static const char *const full[] = {"No space left", "Disk quota exceeded", "File too large", "设备上没有空间",
                                       "超出磁盘限额", "文件过大"};
    for (const char *t : full)
        if (systemText.contains(QString::fromUtf8(t), Qt::CaseInsensitive))
            return QStringLiteral("磁盘空间不足");
    return systemText.isEmpty() ? QStringLiteral("写入失败") : systemText;
}

Guard::Guard(QIODevice *target) : m_target(target)
{
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 Guard::writeData(const char *data, qint64 len)
{
    if (m_failed)
        return -1;
    errno = 0;
    const qint64 n = m_target->write(data, len);
    if (n != len) {
        const int cause = errno;
        m_failed = true;
        // A file device may keep no text for a failed write; the system's
        // code then says it.
        m_reason = isNoRoom(cause) ? QStringLiteral("磁盘空间不足") : plainReason(m_target->errorString());
        setErrorString(m_reason);
        return -1;
    }
    m_written += n;
    return n;
}

QFileDevice::Permissions userDefault()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    QFileDevice::Permissions p;
    const std::pair<mode_t, QFileDevice::Permission> bits[] = {
        {S_IRUSR, QFileDevice::ReadOwner}, {S_IWUSR, QFileDevice::WriteOwner}, {S_IRGRP, QFileDevice::ReadGroup},
        {S_IWGRP, QFileDevice::WriteGroup}, {S_IROTH, QFileDevice::ReadOther}, {S_IWOTH, QFileDevice::WriteOther}};
    for (const auto &[bit, perm] : bits)
        if (!(mask & bit))
            p |= perm;
    return p;
}

QFileDevice::Permissions ownerOnly()
{
    return QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

bool createOwnerOnly(const QString &path)
{
    QFile f(path);
    if (f.exists())
        return false;
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly()))
        return false;
    f.close();
    return true;
}

bool looksComplete(const QString &path, qint64 size, const QByteArray &tail)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() != size || size < tail.size())
        return false;
    const qint64 window = qMin<qint64>(size, 1024);
    if (!f.seek(size - window))
        return false;
    return f.read(window).contains(tail);
}

} // namespace SafeWrite
