#pragma once
#include <QFileDevice>
#include <QIODevice>
#include <QString>

// Writing files so that a full disk or a removed stick is noticed and told
// in plain words, never reported as success.
namespace SafeWrite
{

// The cause of a failed write as the user should read it: "磁盘空间不足"
// for a full disk or quota, the system's own text otherwise.
QString plainReason(const QString &systemText);
// True for the system's codes of a full disk, an exhausted quota and a file
// past its allowed size.
bool isNoRoom(int error);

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

// Modes for new files: what the user's umask allows (for exports the user
// hands on), and owner-only (for what the program keeps in its data folder).
QFileDevice::Permissions userDefault();
QFileDevice::Permissions ownerOnly();

// Creates an empty file that only its owner may read and write, so nothing
// written into it later is ever readable by others, not even for a moment.
// False when the file exists already or cannot be made.
bool createOwnerOnly(const QString &path);

// True when the file holds exactly `size` bytes and its last bytes contain
// `tail` — what a completely written file of its kind ends with.
bool looksComplete(const QString &path, qint64 size, const QByteArray &tail);

} // namespace SafeWrite
