#include "InstanceGuard.h"

#include "SafeWrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cstring>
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
    if (m_lock)
        m_lock->unlock();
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

InstanceGuard::Outcome InstanceGuard::acquire(const QString &dataDir)
{
    m_lock = std::make_unique<QLockFile>(QDir(dataDir).filePath(QStringLiteral("kaidan.lock")));
    // Only a lock whose process is gone counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        // It names this machine and process; nobody else needs to read it.
        QFile::setPermissions(QDir(dataDir).filePath(QStringLiteral("kaidan.lock")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        listen(socketPath(dataDir));
        return m_outcome = Outcome::Acquired;
    }

    if (m_lock->error() == QLockFile::LockFailedError) {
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
    m_lock.reset();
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
