/*
 * Writes files by creating a uniquely named temporary file beside the real target, writing to it
 * through a raw descriptor, checking its size, and renaming it over the target, so a failure
 * leaves the old file untouched. File wraps this as an unbuffered QIODevice: open() makes the
 * temporary file, writeData() appends to it, and commit() checks the size, syncs, and renames,
 * while cancel() or the destructor removes whatever is left. writeFile, copyFile and commitWritten
 * build on the same steps. Error codes and system texts become the plain reasons the user sees.
 * removeLeftovers cleans up temporary files from killed processes, and Guard catches short writes
 * on another device.
 */
#include "SafeWrite.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace SafeWrite
{

namespace
{

FailureHook &hook()
{
    static FailureHook h;
    return h;
}

// The error a test asks for at this step, or 0.
int injected(Step step, const QString &target)
{
    // With no hook installed, every step reports 0, meaning no injected failure.
    return hook() ? hook()(step, target) : 0;
}

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// A link in the data folder points at the file the user means: that file is
// replaced, the link stays.
QString realTarget(const QString &path)
{
    const QFileInfo fi(path);
    // QFileInfo resolves the link's target to an absolute path; a link whose target is empty falls
    // back to the link's own path.
    if (fi.isSymLink()) {
        const QString target = fi.symLinkTarget();
        if (!target.isEmpty())
            return target;
    }
    return fi.absoluteFilePath();
}

mode_t modeFor(const QString &target, Access access)
{
    switch (access) {
    case Access::Private:
        return S_IRUSR | S_IWUSR;
    case Access::KeepPrivate: {
        struct stat st;
        if (::stat(native(target).constData(), &st) == 0 && S_ISREG(st.st_mode))
            return st.st_mode & 07777;
        return S_IRUSR | S_IWUSR;
    }
    case Access::Shared:
        break;
    }
    // umask can only be read by setting it, so the old mask is restored straight away; with a mask
    // of 022 the mode is 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Temporary files are named <name>.<pid>.<serial>.tmp beside their target,
// so one left by a kill tells which process made it.
QString tempNameFor(const QString &target)
{
    // The counter keeps names unique within one process, across threads; a target Config.ini
    // written by process 4242 gets Config.ini.4242.1.tmp, then .2.tmp, and so on.
    static std::atomic<unsigned> serial{0};
    return target + QLatin1Char('.') + QString::number(qint64(::getpid())) + QLatin1Char('.')
           + QString::number(++serial) + QStringLiteral(".tmp");
}

// The folder's entry for a renamed file reaches the disk only with the
// folder itself. Some file systems cannot flush a folder; that is no failure.
int syncFolder(const QString &file)
{
    const int dfd = ::open(native(QFileInfo(file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened counts as success, like one that cannot be flushed.
    if (dfd < 0)
        return 0;
    int rc = 0;
    if (::fsync(dfd) != 0 && errno != EINVAL && errno != EROFS)
        rc = errno;
    ::close(dfd);
    return rc;
}

} // namespace

QString diskFullText()
{
    return QStringLiteral("磁盘已满");
}

bool isNoRoom(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}

QString reasonOf(int error)
{
    if (isNoRoom(error))
        return diskFullText();
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有写入权限");
    case EROFS:
        return QStringLiteral("磁盘是只读的");
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case EIO:
        return QStringLiteral("磁盘读写出错（磁盘故障或已被移除）");
    default:
        // Code 0 has no system text, so a generic reason stands in for it.
        return error ? QString::fromLocal8Bit(std::strerror(error)) : QStringLiteral("写入失败");
    }
}

bool saysNoRoom(const QString &systemText)
{
    // The system's texts for a full disk, an exhausted quota and a file
    // past its allowed size, and SQLite's for a full disk; all mean there is
    // no room to write.
    static const char *const full[] = {"No space left", "Disk quota exceeded", "File too large", "disk is full",
                                       "设备上没有空间", "超出磁盘限额", "文件过大"};
    for (const char *t : full)
        if (systemText.contains(QString::fromUtf8(t), Qt::CaseInsensitive))
            return true;
    return false;
}

QString plainReason(const QString &systemText)
{
    if (saysNoRoom(systemText))
        return diskFullText();
    return systemText.isEmpty() ? QStringLiteral("写入失败") : systemText;
}

void setFailureHook(FailureHook h)
{
    hook() = std::move(h);
}

File::File(const QString &path, Access access, Sync sync)
    : m_path(realTarget(path)), m_access(access), m_sync(sync)
{
}

File::~File()
{
    cancel();
}

bool File::fail(int error)
{
    // Only the first reason is kept, so a later EBADF or cleanup error never hides the real cause.
    if (m_error.isEmpty())
        m_error = reasonOf(error);
    setErrorString(m_error);
    return false;
}

bool File::open()
{
    // Reopening throws away any earlier, uncommitted temporary file before a new name is drawn.
    cancel();
    m_error.clear();
    m_written = 0;
    m_temp = tempNameFor(m_path);
    if (const int e = injected(Step::Create, m_path))
        return fail(e);
    // O_EXCL refuses an existing name, and the file starts as 0600, so its contents are never
    // readable by others before fchmod sets the final mode.
    m_fd = ::open(native(m_temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (m_fd < 0) {
        const int e = errno;
        m_temp.clear();
        return fail(e);
    }
    if (::fchmod(m_fd, modeFor(m_path, m_access)) != 0) {
        const int e = errno;
        cancel();
        return fail(e);
    }
    // Unbuffered makes every QIODevice::write reach writeData at once, so a failure shows on that
    // call and not at a later flush.
    return QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 File::writeData(const char *data, qint64 len)
{
    // Once a failure is recorded, every later write is refused, so the file cannot be committed
    // with a gap in it.
    if (m_fd < 0 || !m_error.isEmpty())
        return -1;
    if (const int e = injected(Step::Write, m_path)) {
        fail(e);
        return -1;
    }
    qint64 done = 0;
    while (done < len) {
        const ssize_t n = ::write(m_fd, data + done, size_t(len - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write that takes no bytes and reports no error is counted as a full disk.
            fail(n < 0 ? errno : ENOSPC);
            return -1;
        }
        done += n;
    }
    m_written += done;
    return done;
}

bool File::commit()
{
    if (m_fd < 0)
        return m_error.isEmpty() ? fail(EBADF) : false;
    // Closing the QIODevice first stops any further writes, whatever commit() decides.
    QIODevice::close();
    if (!m_error.isEmpty()) {
        cancel();
        return false;
    }
    int e = 0;
    if (m_sync == Sync::Full) {
        e = injected(Step::Sync, m_path);
        if (!e && ::fsync(m_fd) != 0)
            e = errno;
    }
    // What the disk holds must be all that was written: a file the program
    // did not mean to shorten never replaces a longer one.
    struct stat st;
    if (!e && ::fstat(m_fd, &st) != 0)
        e = errno;
    // A file shorter than the bytes counted by writeData is never renamed into place.
    if (!e && st.st_size != m_written)
        e = ENOSPC;
    if (::close(m_fd) != 0 && !e)
        e = errno;
    m_fd = -1;
    // The size is checked again by name after close, so a file cut short by the file system at
    // close is caught before the rename.
    if (!e && (::stat(native(m_temp).constData(), &st) != 0 || st.st_size != m_written))
        e = ENOSPC;
    if (!e)
        e = injected(Step::Rename, m_path);
    if (!e && ::rename(native(m_temp).constData(), native(m_path).constData()) != 0)
        e = errno;
    if (e) {
        cancel();
        return fail(e);
    }
    // Clearing the name keeps cancel() and the destructor from unlinking a path that is now the
    // target's.
    m_temp.clear();
    if (m_sync == Sync::Full)
        syncFolder(m_path);
    return true;
}

void File::cancel()
{
    if (isOpen())
        QIODevice::close();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (!m_temp.isEmpty()) {
        ::unlink(native(m_temp).constData());
        m_temp.clear();
    }
}

bool writeFile(const QString &path, const QByteArray &bytes, Access access, QString *error, Sync sync)
{
    File f(path, access, sync);
    // Empty contents skip write() and go straight to commit, which then gives an empty target.
    const bool ok = f.open() && (bytes.isEmpty() || f.write(bytes) == bytes.size()) && f.commit();
    if (!ok && error)
        *error = f.error();
    return ok;
}

bool commitWritten(const QString &temp, const QString &path, Access access, QString *error)
{
    const QByteArray t = native(temp);
    const QString target = realTarget(path);
    int e = injected(Step::Sync, target);
    // An injected Sync failure skips opening the file, so it goes straight to cleanup with that
    // code.
    const int fd = e ? -1 : ::open(t.constData(), O_RDONLY | O_CLOEXEC);
    if (!e && fd < 0)
        e = errno;
    if (fd >= 0) {
        if (::fsync(fd) != 0)
            e = errno;
        if (!e && ::fchmod(fd, modeFor(target, access)) != 0)
            e = errno;
        ::close(fd);
    }
    if (!e)
        e = injected(Step::Rename, target);
    if (!e && ::rename(t.constData(), native(target).constData()) != 0)
        e = errno;
    // On any failure the other library's temporary file is removed, and the target keeps its old
    // contents.
    if (e) {
        ::unlink(t.constData());
        if (error)
            *error = reasonOf(e);
        return false;
    }
    // Unlike File, this always flushes the folder; there is no Relaxed choice here.
    syncFolder(target);
    return true;
}

bool copyFile(const QString &from, const QString &to, Access access, QString *error)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = in.errorString();
        return false;
    }
    File out(to, access);
    if (!out.open()) {
        if (error)
            *error = out.error();
        return false;
    }
    QByteArray chunk;
    // Reading in 1 MiB pieces keeps memory flat for large pictures; an empty read ends the loop,
    // both at the end of the file and on an error.
    while (!(chunk = in.read(1 << 20)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            if (error)
                *error = out.error();
            return false;
        }
    }
    // This tells a read error apart from the end of the file after the loop.
    if (in.error() != QFileDevice::NoError) {
        if (error)
            *error = in.errorString();
        return false;
    }
    if (!out.commit()) {
        if (error)
            *error = out.error();
        return false;
    }
    return true;
}

QStringList removeLeftovers(const QString &folder)
{
    QStringList removed;
    if (folder.isEmpty())
        return removed;
    // Ours (<name>.<pid>.<n>.tmp) and those of older versions, which wrote
    // settings as <name>.<pid>.<n>.
    static const QRegularExpression leftover(QStringLiteral("^.+\\.(\\d+)\\.\\d+(\\.tmp)?$"));
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    const int depth = QDir(folder).absolutePath().count(QLatin1Char('/'));
    while (it.hasNext()) {
        const QString file = it.next();
        // For folder /a/b (two slashes), /a/b/sub/x.tmp has four slashes and is kept, while
        // anything deeper is skipped.
        if (file.count(QLatin1Char('/')) > depth + 2)
            continue;
        // Most names end otherwise; they need no pattern at all.
        const QString base = it.fileName();
        if (!base.endsWith(QLatin1String(".tmp")) && !(base.size() > 0 && base.back().isDigit()))
            continue;
        const QRegularExpressionMatch m = leftover.match(base);
        if (!m.hasMatch())
            continue;
        const QString name = it.fileName();
        // Only what looks like a write of the program's own files.
        if (m.captured(2).isEmpty() && !name.startsWith(QLatin1String("Config.ini.")))
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        // Signal 0 only checks whether the process exists; this process's own files and those of
        // any process that answers are left alone.
        if (pid == qint64(::getpid()) || (pid > 0 && ::kill(pid_t(pid), 0) == 0))
            continue;
        if (QFile::remove(file))
            removed << file;
    }
    return removed;
}

QString folderProblem(const QString &folder)
{
    const QFileInfo fi(folder);
    if (!fi.isDir())
        return reasonOf(ENOENT);
    // A file with a few bytes, as a lock or a setting would need: an empty
    // one can still be made on a full disk.
    QString why;
    const QString probe = QDir(folder).filePath(QStringLiteral(".kaidan-probe"));
    // A Relaxed write is enough here: the probe is removed at once, and only the ability to create
    // and rename matters.
    if (writeFile(probe, QByteArray(512, 'x'), Access::Private, &why, Sync::Relaxed)) {
        QFile::remove(probe);
        return QString();
    }
    return why;
}

Guard::Guard(QIODevice *target) : m_target(target)
{
    // The guard opens itself, so it can be handed to a writer right away.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 Guard::writeData(const char *data, qint64 len)
{
    if (m_failed)
        return -1;
    // Clearing errno means a target that fails without setting it is not blamed on a stale code.
    errno = 0;
    const qint64 n = m_target->write(data, len);
    if (n != len) {
        const int cause = errno;
        m_failed = true;
        // A file device may keep no text for a failed write; the system's
        // code then says it.
        m_reason = isNoRoom(cause) ? diskFullText() : plainReason(m_target->errorString());
        setErrorString(m_reason);
        return -1;
    }
    m_written += n;
    return n;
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
    // NewOnly also refuses an existing file, which covers one made between the exists() check and
    // this call.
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
    // Only the last 1024 bytes are searched; a 300-byte file is read from offset 0 in full.
    const qint64 window = qMin<qint64>(size, 1024);
    if (!f.seek(size - window))
        return false;
    return f.read(window).contains(tail);
}

} // namespace SafeWrite
