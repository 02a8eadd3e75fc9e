#include "InstanceGuard.h"

#include "SafeWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QSysInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The address of a socket path; false when the path does not fit.
bool addressOf(const QString &path, sockaddr_un *addr)
{
    const QByteArray bytes = QFile::encodeName(path);
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    if (bytes.isEmpty() || size_t(bytes.size()) >= sizeof addr->sun_path)
        return false;
    std::memcpy(addr->sun_path, bytes.constData(), size_t(bytes.size()));
    return true;
}

} // namespace

InstanceGuard::InstanceGuard(QObject *parent) : QObject(parent) {}

InstanceGuard::~InstanceGuard()
{
    delete m_notifier;
    if (m_listener >= 0) {
        ::close(m_listener);
        ::unlink(QFile::encodeName(m_socketPath).constData());
    }
    if (m_lockFd >= 0) {
        // Removed while still held, so no other start can lock the old file.
        ::unlink(m_lockPath.constData());
        ::close(m_lockFd);
    }
    if (m_fallbackLock)
        m_fallbackLock->unlock();
}

QString InstanceGuard::serverName(const QString &dataDir)
{
    QString canonical = QFileInfo(dataDir).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath());
    const QByteArray h = QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha1).toHex().left(16);
    return QStringLiteral("kaidan-") + QString::fromLatin1(h);
}

QString InstanceGuard::socketPath(const QString &dataDir)
{
    // The runtime folder is the user's own (0700); Qt makes one when the
    // desktop gives none.
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QLatin1Char('/') + serverName(dataDir) + QStringLiteral(".sock");
}

// The lock is an flock() on a file in the folder, held as long as the
// program runs: the system lets go of it when the process ends however it
// ends, so a lock left by a program that died is simply free again, and
// taking it writes nothing that has to wait for the disk.
InstanceGuard::LockResult InstanceGuard::lockFolder(const QString &dataDir)
{
    const QByteArray path = QFile::encodeName(QDir(dataDir).filePath(QStringLiteral("kaidan.lock")));
    // A program ending removes its file: if that happened between the open
    // and the lock here, the file locked is no longer the folder's one.
    for (int tries = 0; tries < 5; ++tries) {
        // It names this process for whoever looks; nobody else needs to read it.
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            return LockResult::Failed;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int why = errno;
            ::close(fd);
            if (why == EWOULDBLOCK)
                return LockResult::Held;
            // Some network file systems know no flock(): there the lock is a
            // file naming its process, taken over once that process is gone.
            return (why == ENOLCK || why == EOPNOTSUPP || why == EINVAL) ? lockByContent(dataDir)
                                                                         : LockResult::Failed;
        }
        struct stat opened, named;
        if (::fstat(fd, &opened) == 0 && ::stat(path.constData(), &named) == 0 && opened.st_dev == named.st_dev
            && opened.st_ino == named.st_ino) {
            const QByteArray owner = QByteArray::number(qint64(::getpid())) + "\nkaidan\n"
                                     + QSysInfo::machineHostName().toUtf8() + "\n";
            if (::ftruncate(fd, 0) == 0) {
                const ssize_t written = ::pwrite(fd, owner.constData(), size_t(owner.size()), 0);
                Q_UNUSED(written); // the content is a courtesy; the lock is the flock
            }
            m_lockFd = fd;
            m_lockPath = path;
            return LockResult::Acquired;
        }
        ::close(fd);
    }
    return LockResult::Failed;
}

InstanceGuard::LockResult InstanceGuard::lockByContent(const QString &dataDir)
{
    const QString path = QDir(dataDir).filePath(QStringLiteral("kaidan.lock"));
    if (QFileInfo(path).size() == 0)
        QFile::remove(path); // the empty file the try above made; a lock written so is never empty
    m_fallbackLock = std::make_unique<QLockFile>(path);
    // Only a lock whose process is gone counts as stale, however old it is.
    m_fallbackLock->setStaleLockTime(0);
    if (m_fallbackLock->tryLock(0)) {
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return LockResult::Acquired;
    }
    const bool held = m_fallbackLock->error() == QLockFile::LockFailedError;
    m_fallbackLock.reset();
    return held ? LockResult::Held : LockResult::Failed;
}

InstanceGuard::Outcome InstanceGuard::acquire(const QString &dataDir)
{
    const LockResult locked = lockFolder(dataDir);
    if (locked == LockResult::Acquired) {
        listen(socketPath(dataDir));
        return m_outcome = Outcome::Acquired;
    }

    if (locked == LockResult::Held) {
        // A program that has just taken the lock opens its socket a moment
        // later: two starts at once wait that moment instead of refusing.
        for (int tries = 0; tries < 20; ++tries) {
            if (askToRaise(socketPath(dataDir)))
                return m_outcome = Outcome::OtherRaised;
            ::usleep(50 * 1000);
        }
        m_error = QStringLiteral("砚溪开单宝已在使用这个数据目录，不能同时打开两次：\n%1")
                      .arg(QDir::toNativeSeparators(dataDir));
    } else {
        // The lock says only that it failed; a small write says why (a full
        // disk is no matter of permissions).
        QString why = SafeWrite::folderProblem(dataDir);
        if (why.isEmpty())
            why = QStringLiteral("请检查目录权限");
        m_error = QStringLiteral("无法在数据目录中建立锁文件（%1）：\n%2").arg(why, QDir::toNativeSeparators(dataDir));
    }
    return m_outcome = Outcome::Refused;
}

void InstanceGuard::listen(const QString &path)
{
    // Without the socket the program still runs; a second start is then
    // refused with a message instead of raising this one.
    sockaddr_un addr;
    if (!addressOf(path, &addr))
        return;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return;
    // The lock is ours, so a socket left here belongs to a program that died.
    ::unlink(addr.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    ::chmod(addr.sun_path, S_IRUSR | S_IWUSR);
    m_listener = fd;
    m_socketPath = path;
    m_notifier = new QSocketNotifier(qintptr(fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        bool asked = false;
        for (int c; (c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            ::close(c);
            asked = true;
        }
        if (asked)
            emit raiseRequested();
    });
}

bool InstanceGuard::askToRaise(const QString &path)
{
    sockaddr_un addr;
    if (!addressOf(path, &addr))
        return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool reached = ::connect(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) == 0;
    if (reached) {
        // The running program may close its end at once; a write then must
        // not end this one by SIGPIPE.
        const ssize_t sent = ::send(fd, "raise\n", 6, MSG_NOSIGNAL);
        Q_UNUSED(sent); // the connection itself is the request
    }
    ::close(fd);
    return reached;
}
