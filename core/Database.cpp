#include "Database.h"

#include "NameKey.h"
#include "Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace Database {

namespace {

QString g_path;

bool looksLikeSqlite(const QString &path, QString *why)
{
    QFile f(path);
    if (!f.exists() || f.size() == 0)
        return true; // a new or empty file becomes a new database
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("无法读取数据库文件：%1\n%2").arg(QDir::toNativeSeparators(path), f.errorString());
        return false;
    }
    const QByteArray head = f.read(16);
    if (head != QByteArray("SQLite format 3\0", 16)) {
        *why = QStringLiteral("数据库文件不是本程序的数据库，或已损坏：%1\n文件未做任何改动。")
                   .arg(QDir::toNativeSeparators(path));
        return false;
    }
    return true;
}

QString folderProblem(const QString &path)
{
    const QFileInfo dir(QFileInfo(path).absolutePath());
    if (!dir.exists())
        return QStringLiteral("数据目录不存在：%1").arg(QDir::toNativeSeparators(dir.filePath()));
    if (!dir.isWritable())
        return QStringLiteral("数据目录不可写：%1\n请检查目录权限。").arg(QDir::toNativeSeparators(dir.filePath()));
    return QString();
}

bool applyPragmas(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    for (const char *p : {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=ON", "PRAGMA synchronous=NORMAL"}) {
        if (!q.exec(QString::fromLatin1(p))) {
            *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

// Opens into the default connection; the caller closes it again on failure,
// once no handle of this function is left alive.
OpenResult openConnection(const QString &path)
{
    OpenResult r;
    QString why;
    if (!looksLikeSqlite(path, &why)) {
        r.error = why;
        return r;
    }
    if (!QFileInfo::exists(path)) {
        const QString problem = folderProblem(path);
        if (!problem.isEmpty()) {
            r.error = problem;
            return r;
        }
    }
    const bool isNew = !QFileInfo::exists(path);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        r.error = QStringLiteral("无法打开数据库文件：%1\n%2").arg(QDir::toNativeSeparators(path), db.lastError().text());
        return r;
    }
    if (isNew)
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (!NameKey::registerSqlFunction(db)) {
        r.error = QStringLiteral("无法使用数据库文件：%1\n无法注册名称比较函数。").arg(QDir::toNativeSeparators(path));
        return r;
    }

    QString error;
    QSqlQuery probe(db);
    if (!probe.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"))) {
        r.error = QStringLiteral("数据库文件已损坏，无法读取：%1\n%2")
                      .arg(QDir::toNativeSeparators(path), probe.lastError().text());
        return r;
    }
    probe.finish();
    if (!applyPragmas(db, &error)) {
        const QString problem = folderProblem(path);
        r.error = QStringLiteral("无法使用数据库文件：%1\n%2")
                      .arg(QDir::toNativeSeparators(path), problem.isEmpty() ? error : problem);
        return r;
    }
    if (!Schema::migrate(db, &error)) {
        r.error = QStringLiteral("无法建立或升级数据库：%1\n%2").arg(QDir::toNativeSeparators(path), error);
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace

OpenResult open(const QString &path)
{
    close();
    const OpenResult r = openConnection(path);
    if (r.ok)
        g_path = path;
    else
        close();
    return r;
}

void close()
{
    const QString name = QString::fromLatin1(QSqlDatabase::defaultConnection);
    if (QSqlDatabase::contains(name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    g_path.clear();
}

bool isOpen()
{
    return QSqlDatabase::contains(QString::fromLatin1(QSqlDatabase::defaultConnection))
           && QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection), false).isOpen();
}

QSqlDatabase connection() { return QSqlDatabase::database(QString::fromLatin1(QSqlDatabase::defaultConnection), false); }

QString path() { return g_path; }

OpenResult verifyFile(const QString &path)
{
    OpenResult r;
    QString why;
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() == 0) {
        r.error = QStringLiteral("文件不存在或为空：%1").arg(QDir::toNativeSeparators(path));
        return r;
    }
    if (!looksLikeSqlite(path, &why)) {
        r.error = why;
        return r;
    }
    const QString name = QStringLiteral("verify-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (!db.open()) {
            r.error = QStringLiteral("无法打开文件：%1\n%2").arg(QDir::toNativeSeparators(path), db.lastError().text());
        } else {
            QSqlQuery q(db);
            if (!q.exec(QStringLiteral("PRAGMA integrity_check")) || !q.next()
                || q.value(0).toString() != QLatin1String("ok")) {
                r.error = QStringLiteral("文件已损坏（完整性检查未通过）：%1").arg(QDir::toNativeSeparators(path));
            } else {
                q.finish();
                QStringList missing;
                for (const QString &t : Schema::tableNames()) {
                    QSqlQuery t1(db);
                    t1.prepare(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND name=?"));
                    t1.addBindValue(t);
                    if (!t1.exec() || !t1.next() || t1.value(0).toInt() == 0)
                        missing << t;
                }
                if (!missing.isEmpty())
                    r.error = QStringLiteral("文件不是本程序的数据库（缺少数据表 %1）：%2")
                                  .arg(missing.join(QStringLiteral("、")), QDir::toNativeSeparators(path));
                else
                    r.ok = true;
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return r;
}

} // namespace Database

Transaction::Transaction()
{
    m_started = Database::connection().transaction();
}

Transaction::~Transaction()
{
    if (m_started && !m_done)
        rollback();
}

bool Transaction::commit()
{
    if (!m_started || m_done)
        return false;
    m_done = true;
    if (Database::connection().commit())
        return true;
    Database::connection().rollback();
    return false;
}

void Transaction::rollback()
{
    if (!m_started || m_done)
        return;
    m_done = true;
    Database::connection().rollback();
}
