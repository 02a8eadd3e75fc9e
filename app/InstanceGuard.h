#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class QLockFile;
class QSocketNotifier;

// One running program per data folder: a lock on a file in the folder (a
// program that died holds it no longer) and a local socket through
// which a second start asks the running one to come to the front. The
// socket is a plain Unix one in the user's runtime folder, so the program
// needs no network library for it.
class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Acquired, OtherRaised, Refused };

    explicit InstanceGuard(QObject *parent = nullptr);
    ~InstanceGuard() override;

    Outcome acquire(const QString &dataDir);
    QString error() const { return m_error; } // user-facing, for Refused
    Outcome outcome() const { return m_outcome; }

    static QString serverName(const QString &dataDir);
    // Where the socket of a data folder's running program lies.
    static QString socketPath(const QString &dataDir);

signals:
    void raiseRequested();

private:
    enum class LockResult { Acquired, Held, Failed };
    LockResult lockFolder(const QString &dataDir);
    LockResult lockByContent(const QString &dataDir);
    void listen(const QString &path);
    static bool askToRaise(const QString &path);

    int m_lockFd = -1;
    QByteArray m_lockPath;
    std::unique_ptr<QLockFile> m_fallbackLock;
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
    QString m_socketPath; // removed again when this program ends
    QString m_error;
    Outcome m_outcome = Outcome::Refused;
};
