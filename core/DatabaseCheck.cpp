#include "DatabaseCheck.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

DatabaseCheck::DatabaseCheck(QObject *parent) : QObject(parent) {}

DatabaseCheck::~DatabaseCheck()
{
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
    const QString name = QStringLiteral("quick-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString problem;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
        if (!db.open()) {
            problem = db.lastError().text();
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA quick_check(5)"))) {
                problem = q.lastError().text();
            } else {
                QStringList found;
                while (q.next())
                    found << q.value(0).toString();
                if (found != QStringList{QStringLiteral("ok")})
                    problem = found.join(QLatin1Char('\n'));
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return problem;
}

void DatabaseCheck::start(const QString &path)
{
    if (isRunning())
        return;
    delete m_thread;
    m_thread = QThread::create([this, path] {
        const QString problem = run(path);
        QMetaObject::invokeMethod(this, [this, problem] { emit finished(problem); }, Qt::QueuedConnection);
    });
    m_thread->start(QThread::LowPriority);
}
