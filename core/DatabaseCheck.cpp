#include "DatabaseCheck.h"

#include "SchemaServer.h"
#include "ServerDatabase.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

DatabaseCheck::DatabaseCheck(QObject *parent) : QObject(parent) {}

DatabaseCheck::~DatabaseCheck()
{
    // Only a thread that was created is waited for and deleted; with no check ever started there
    // is nothing to do.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

bool DatabaseCheck::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

QString DatabaseCheck::run(const QString &path)
{
    // A fresh UUID in the name keeps this connection apart from the main one and from any other
    // check in Qt's connection registry.
    const QString name = QStringLiteral("quick-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        // Read-only, so the check cannot write to the file; another program's lock is waited out
        // for up to 5000 ms.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // quick_check(5) stops after five problems; a sound file answers with the single row
            // "ok".
            if (!q.exec(QStringLiteral("PRAGMA quick_check(5)"))) {
                problem = q.lastError().text();
            } else {
                QStringList found;
                while (q.next())
                    found << q.value(0).toString();
                // Anything but that one "ok" row, such as two error rows, becomes the problem, one
                // row per line.
                if (found != QStringList{QStringLiteral("ok")})
                    problem = found.join(QLatin1Char('\n'));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

QString DatabaseCheck::runServer(const ServerSettings::Connection &c)
{
    const QString name = QStringLiteral("server-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString problem;
    {
        QSqlDatabase db = Database::addServerConnection(c, name);
        if (db.open())
            problem = SchemaServer::checkNoteCount(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

void DatabaseCheck::startServer(const ServerSettings::Connection &c)
{
    if (isRunning())
        return;
    // Reached only when no check is running, so this deletes a finished thread (or null) before
    // replacing it.
    delete m_thread;
    m_thread = QThread::create([c] {
        const QString problem = runServer(c);
        if (!problem.isEmpty())
            qWarning("%s", qUtf8Printable(problem));
    });
    m_thread->start(QThread::LowPriority);
}

void DatabaseCheck::start(const QString &path)
{
    if (isRunning())
        return;
    delete m_thread;
    m_thread = QThread::create([this, path] {
        const QString problem = run(path);
        // The signal is queued to this object's thread, so receivers are never called on the
        // worker.
        QMetaObject::invokeMethod(this, [this, problem] { emit finished(problem); }, Qt::QueuedConnection);
    });
    m_thread->start(QThread::LowPriority);
}
