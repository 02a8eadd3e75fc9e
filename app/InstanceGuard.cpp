#include "InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QFile>
#include <QLockFile>

InstanceGuard::InstanceGuard(QObject *parent) : QObject(parent) {}

InstanceGuard::~InstanceGuard()
{
    if (m_server)
        m_server->close();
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

InstanceGuard::Outcome InstanceGuard::acquire(const QString &dataDir)
{
    m_lock = std::make_unique<QLockFile>(QDir(dataDir).filePath(QStringLiteral("kaidan.lock")));
    // Only a lock whose process is gone counts as stale, however old it is.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        // It names this machine and process; nobody else needs to read it.
        QFile::setPermissions(QDir(dataDir).filePath(QStringLiteral("kaidan.lock")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QString name = serverName(dataDir);
        QLocalServer::removeServer(name);
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        if (m_server->listen(name)) {
            connect(m_server, &QLocalServer::newConnection, this, [this] {
                while (QLocalSocket *s = m_server->nextPendingConnection()) {
                    connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
                    s->disconnectFromServer();
                }
                emit raiseRequested();
            });
        }
        return m_outcome = Outcome::Acquired;
    }

    if (m_lock->error() == QLockFile::LockFailedError) {
        QLocalSocket s;
        s.connectToServer(serverName(dataDir));
        if (s.waitForConnected(1000)) {
            s.write("raise\n");
            s.waitForBytesWritten(1000);
            s.disconnectFromServer();
            return m_outcome = Outcome::OtherRaised;
        }
        m_error = QStringLiteral("砚溪开单宝已在使用这个数据目录，不能同时打开两次：\n%1")
                      .arg(QDir::toNativeSeparators(dataDir));
    } else {
        m_error =
            QStringLiteral("无法在数据目录中建立锁文件，请检查目录权限：\n%1").arg(QDir::toNativeSeparators(dataDir));
    }
    m_lock.reset();
    return m_outcome = Outcome::Refused;
}
