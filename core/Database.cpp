#include "Database.h"

#include "NameKey.h"
#include "GlobalHelper.h"
#include "SafeWrite.h"
#include "Schema.h"
#include "ServerDatabase.h"
#include "StatementCache.h"

#include <QDateTime>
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

int primaryCode(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : -1; // extended codes carry the primary one in the low byte
}

bool isBusy(const QSqlError &e)
{
    const int code = primaryCode(e);
    return code == 5 || code == 6; // SQLITE_BUSY, SQLITE_LOCKED
}

// A stored note must survive a power cut: FULL makes every commit wait for
// the write-ahead log to reach the disk, NORMAL would only keep the file sound.
bool applyPragmas(QSqlDatabase db, QString *error)
{
    QSqlQuery q(db);
    for (const char *p : {"PRAGMA journal_mode=WAL", "PRAGMA foreign_keys=ON", "PRAGMA synchronous=FULL"}) {
        if (!q.exec(QString::fromLatin1(p))) {
            *error = plainError(q.lastError());
            return false;
        }
    }
    return true;
}

// What makes a sound file of ours unfit to replace the live database: a
// schema newer than this program knows, or no administrator left to manage
// users, backups and restores afterwards.
QString restoreProblem(QSqlDatabase db, const QString &path)
{
    const int version = Schema::currentVersion(db);
    if (version > Schema::latestVersion())
        return QStringLiteral("文件由更新版本的程序创建（数据库版本 %1，本程序支持到 %2），不能还原：%3")
            .arg(version)
            .arg(Schema::latestVersion())
            .arg(QDir::toNativeSeparators(path));
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM tb_User WHERE Power = ? AND Status = ?"));
    q.addBindValue(GlobalHelper::PowerAdmin);
    q.addBindValue(GlobalHelper::StatusActive);
    if (!q.exec() || !q.next())
        return QStringLiteral("无法读取文件中的用户：%1\n%2").arg(QDir::toNativeSeparators(path), q.lastError().text());
    if (q.value(0).toInt() == 0)
        return QStringLiteral("文件中没有有效的管理员账号，还原后将无人能管理用户和数据，不能还原：%1")
            .arg(QDir::toNativeSeparators(path));
    return QString();
}

// Opens into the default connection; the caller closes it again on failure,
// once no handle of this function is left alive.
// An empty file where the database should be is what an interrupted copy or
// a full disk leaves; it is kept (with any log beside it) for whoever looks
// into it, and the user is told rather than finding an empty program.
bool setAsideEmptyFile(const QString &path, OpenResult *r)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() != 0)
        return true;
    const QString aside = path + QStringLiteral(".empty-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    if (!QFile::rename(path, aside)) {
        r->error = QStringLiteral("数据库文件是空的（0 字节）：%1\n无法把它改名保留，程序没有使用它。请检查数据目录的权限。")
                       .arg(QDir::toNativeSeparators(path));
        return false;
    }
    for (const char *suffix : {"-wal", "-shm"})
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            QFile::rename(path + QLatin1String(suffix), aside + QLatin1String(suffix));
    r->notice = QStringLiteral("数据库文件 %1 是空的（0 字节），可能在写入时被中断或磁盘已满。\n"
                               "它已改名为 %2 保留，程序新建了一个空数据库。\n"
                               "如有备份，请登录后用【数据恢复】恢复数据；新数据库的 admin 没有密码，请尽快设置。")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(aside));
    return true;
}

// True when any table of ours is in the file. Another program's database
// given our file name must not get our tables added to it.
bool holdsOurTables(QSqlDatabase db)
{
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table'")))
        return true; // the next steps report what is wrong
    while (q.next())
        if (Schema::tableNames().contains(q.value(0).toString(), Qt::CaseInsensitive))
            return true;
    return false;
}

OpenResult openConnection(const QString &path)
{
    OpenResult r;
    QString why;
    if (!setAsideEmptyFile(path, &r))
        return r;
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
    // Made owner-only before SQLite writes a byte; its journals take the same mode.
    if (isNew)
        SafeWrite::createOwnerOnly(path);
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
        if (isBusy(probe.lastError()))
            r.error = QStringLiteral("数据库正被其他程序使用：%1\n请关闭正在使用它的程序（或本程序的另一个窗口）后再试。")
                          .arg(QDir::toNativeSeparators(path));
        else
            r.error = QStringLiteral("数据库文件已损坏，无法读取：%1\n%2")
                          .arg(QDir::toNativeSeparators(path), probe.lastError().text());
        return r;
    }
    const bool hasTables = probe.next() && probe.value(0).toInt() > 0;
    probe.finish();
    if (hasTables && !holdsOurTables(db)) {
        r.error = QStringLiteral("数据库文件不是本程序的数据库（其中的数据表都不是本程序的）：%1\n文件未做任何改动。")
                      .arg(QDir::toNativeSeparators(path));
        return r;
    }
    if (!applyPragmas(db, &error)) {
        const QString problem = folderProblem(path);
        // error is already in plain words
        r.error = QStringLiteral("无法使用数据库文件：%1\n%2")
                      .arg(QDir::toNativeSeparators(path), problem.isEmpty() ? error : problem);
        return r;
    }
    QStringList changed;
    if (!Schema::migrate(db, &error, &changed)) {
        r.error = QStringLiteral("无法建立或升级数据库：%1\n%2").arg(QDir::toNativeSeparators(path), error);
        return r;
    }
    // Told together with any file set aside above.
    if (!r.notice.isEmpty())
        changed.prepend(r.notice);
    r.notice = changed.join(QStringLiteral("\n\n"));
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
    StatementCache::clear();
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
                // A table a later step made is missing only from a file past that step;
                // an older file gets it when it is opened and brought up to date.
                for (const QString &t : Schema::tablesAtVersion(Schema::currentVersion(db))) {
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
                    r.error = restoreProblem(db, path);
                r.ok = r.error.isEmpty();
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return r;
}

QString plainError(const QSqlError &error)
{
    if (isServer())
        return serverPlainError(error);
    switch (primaryCode(error)) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        return QStringLiteral("数据库正被其他程序使用");
    case 13: // SQLITE_FULL
        return SafeWrite::diskFullText();
    case 8: // SQLITE_READONLY
        return QStringLiteral("数据库文件只读，无法写入");
    case 10: // SQLITE_IOERR
        return QStringLiteral("读写数据库文件时出错（磁盘故障或已被移除）：%1").arg(error.text());
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        return QStringLiteral("数据库文件已损坏");
    default:
        // Some paths (a failed commit) carry SQLite's text without its code.
        return SafeWrite::saysNoRoom(error.text()) ? SafeWrite::diskFullText() : error.text();
    }
}

} // namespace Database

namespace
{
int g_openTransactions = 0;
}

bool Database::inTransaction()
{
    return g_openTransactions > 0;
}

Transaction::Transaction() : Transaction(Mode::Deferred) {}

Transaction::Transaction(Mode mode)
{
    if (mode == Mode::Deferred || Database::isServer()) {
        m_started = Database::connection().transaction();
        // Nothing has begun yet, so after a lost server connection it is
        // safe to connect again and begin once more.
        if (!m_started && Database::connectionLost(Database::connection().lastError()) && Database::reconnect())
            m_started = Database::connection().transaction();
        if (!m_started)
            m_error = Database::plainError(Database::connection().lastError());
    } else {
        // The driver's commit and rollback run COMMIT and ROLLBACK as they
        // are, so a transaction begun by hand ends through them like its own.
        QSqlQuery q(Database::connection());
        m_started = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
        if (!m_started)
            m_error = Database::plainError(q.lastError());
    }
    if (m_started)
        ++g_openTransactions;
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
    --g_openTransactions;
    QSqlDatabase db = Database::connection();
    if (db.commit())
        return true;
    // SQLite may have rolled back already; what the rollback says is noise.
    m_error = Database::plainError(db.lastError());
    db.rollback();
    return false;
}

void Transaction::rollback()
{
    if (!m_started || m_done)
        return;
    m_done = true;
    --g_openTransactions;
    Database::connection().rollback();
}
