#pragma once
#include <QObject>
#include <QString>

#include <memory>

class QLockFile;
class QSocketNotifier;

// One running program per data folder: a lock file in the folder (a lock
// left by a program that died is taken over) and a local socket through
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
    void listen(const QString &path);
    static bool askToRaise(const QString &path);

    std::unique_ptr<QLockFile> m_lock;
    int m_listener = -1;
    QSocketNotifier *m_notifier = nullptr;
    QString m_socketPath; // removed again when this program ends
    QString m_error;
    Outcome m_outcome = Outcome::Refused;
};
