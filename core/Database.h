#pragma once
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// The one database connection of the run: the embedded SQLite file Data.db.
namespace Database {

struct OpenResult {
    bool ok = false;
    QString error;   // user-facing, names the file
    QString notice;  // opened, but the user must be told something (a file set aside)
};

// Opens (creating when absent) and brings the schema up to date. A file that
// is not a database of ours is reported and left exactly as it is. An empty
// (zero-byte) file is moved aside under a dated name, never silently reused,
// and a new database is made in its place; notice then says so.
OpenResult open(const QString &path);
void close();
bool isOpen();
QSqlDatabase connection();
QString path();

// Checks a file without touching the open connection: a sound SQLite file
// (integrity check) that holds every table of the program.
OpenResult verifyFile(const QString &path);

// A database error in the words a user understands: a busy or locked file
// is "数据库正被其他程序使用", a full disk "磁盘已满"; causes without
// plain words keep the driver's text.
QString plainError(const QSqlError &error);

// True while a Transaction of this run is open: a lost server connection is
// then not reopened behind its back (the rest of its statements would run
// outside it).
bool inTransaction();

} // namespace Database

// All-or-nothing for multi-statement changes: rolls back unless committed.
class Transaction {
public:
    // Immediate takes the write lock at the start (SQLite's BEGIN IMMEDIATE),
    // so a transaction that reads before it writes waits out the busy
    // timeout for another program's lock instead of failing at its first
    // write. A server takes its locks as it goes and waits by itself.
    enum class Mode { Deferred, Immediate };
    Transaction();
    explicit Transaction(Mode mode);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool started() const { return m_started; }
    bool commit();
    void rollback();
    // Why the start or commit() failed, in plain words: the commit's own
    // cause, not what the rollback after it said.
    QString error() const { return m_error; }

private:
    bool m_started = false;
    bool m_done = false;
    QString m_error;
};
