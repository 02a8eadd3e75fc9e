#pragma once
#include <QFileDevice>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

// The one way the program writes a file: into a temporary file beside the
// target, every write checked, flushed to the disk, its size read back, then
// renamed over the target and the folder flushed. Whatever fails, the old
// file stays as it was and the caller learns why in plain words ("磁盘已满").
namespace SafeWrite
{

// The words for a full disk, quota or size limit.
QString diskFullText();

// The cause of a failed write as the user should read it: diskFullText()
// for a full disk or quota, the system's own text otherwise.
QString plainReason(const QString &systemText);
// The same from a system error code (errno).
QString reasonOf(int error);
// True for the system's codes of a full disk, an exhausted quota and a file
// past its allowed size.
bool isNoRoom(int error);
// The same from a text: the system's words for these, or SQLite's.
bool saysNoRoom(const QString &systemText);

// Who may read a file written here.
enum class Access {
    Private,     // owner only: what the program keeps in its data folder
    KeepPrivate, // the mode the file has now; owner only when it is new
    Shared,      // what the user's umask allows: exports the user hands on
};

// Whether the write waits for the disk. Relaxed writes are just as atomic
// (old or new file, never half of one) but may be lost to a power cut.
enum class Sync { Full, Relaxed };

// A file being written: a QIODevice over the temporary file. Nothing is
// buffered, so a failed write is seen at once; the first failure is kept and
// every later write and commit() fail with it.
class File : public QIODevice
{
public:
    explicit File(const QString &path, Access access = Access::KeepPrivate, Sync sync = Sync::Full);
    ~File() override; // an uncommitted file is thrown away

    // Creates the temporary file; false with error() set.
    bool open();
    // Puts the written file in place of the target; false with error() set,
    // the target then untouched.
    bool commit();
    void cancel();

    bool isSequential() const override { return true; }
    QString error() const { return m_error; }
    QString path() const { return m_path; }
    qint64 written() const { return m_written; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    bool fail(int error);

    QString m_path;
    QString m_temp;
    Access m_access;
    Sync m_sync;
    int m_fd = -1;
    qint64 m_written = 0;
    QString m_error;
};

// The whole of bytes as the file at path; false with *error (plain words) set.
bool writeFile(const QString &path, const QByteArray &bytes, Access access = Access::KeepPrivate,
               QString *error = nullptr, Sync sync = Sync::Full);

// Puts a file that another library wrote completely (closed) at temp in
// place of path, with the same checks: flushed, its size as expected, renamed,
// folder flushed. The temporary file is removed on failure.
bool commitWritten(const QString &temp, const QString &path, Access access, QString *error = nullptr);

// Copies a file the same way (a picture taken into the data folder).
bool copyFile(const QString &from, const QString &to, Access access = Access::Private, QString *error = nullptr);

// Temporary files of writes cut short by a kill, under folder and its
// subfolders (one level); files of a process still running stay. Returns
// the files removed.
QStringList removeLeftovers(const QString &folder);

// Why nothing can be written into folder now, in plain words (a full disk,
// a read-only or missing folder); empty when a small file can be written.
QString folderProblem(const QString &folder);

// For tests: called before each step of every write with the step and the
// target; a non-zero result is taken as the system's error code for it.
enum class Step { Create, Write, Sync, Rename };
using FailureHook = std::function<int(Step, const QString &target)>;
void setFailureHook(FailureHook hook);

// Passes every write on to a target device and remembers the first one
// that did not take all its bytes, with the target's reason. Painters and
// writers that ignore short writes are put in front of this.
class Guard : public QIODevice
{
public:
    explicit Guard(QIODevice *target);
    bool isSequential() const override { return true; }
    bool failed() const { return m_failed; }
    QString reason() const { return m_reason; }
    qint64 written() const { return m_written; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 len) override;

private:
    QIODevice *m_target;
    bool m_failed = false;
    QString m_reason;
    qint64 m_written = 0;
};

// The mode of files the program keeps in its data folder: owner only.
QFileDevice::Permissions ownerOnly();

// Creates an empty file that only its owner may read and write, so nothing
// written into it later is ever readable by others, not even for a moment.
// False when the file exists already or cannot be made.
bool createOwnerOnly(const QString &path);

// True when the file holds exactly `size` bytes and its last bytes contain
// `tail` — what a completely written file of its kind ends with.
bool looksComplete(const QString &path, qint64 size, const QByteArray &tail);

} // namespace SafeWrite
