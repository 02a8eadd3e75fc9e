#pragma once
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;
class QLockFile;

// One running program per data folder: a lock file in the folder (a lock
// left by a program that died is taken over) and a local socket through
// which a second start asks the running one to come to the front.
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

signals:
    void raiseRequested();

private:
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
    QString m_error;
    Outcome m_outcome = Outcome::Refused;
};
