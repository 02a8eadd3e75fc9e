#pragma once
#include <QSqlDatabase>
#include <QString>

// The one database connection of the run: the embedded SQLite file Data.db.
namespace Database {

struct OpenResult {
    bool ok = false;
    QString error;   // user-facing, names the file
};

// Opens (creating when absent) and brings the schema up to date. A file that
// is not a database of ours is reported and left exactly as it is.
OpenResult open(const QString &path);
void close();
bool isOpen();
QSqlDatabase connection();
QString path();

// Checks a file without touching the open connection: a sound SQLite file
// (integrity check) that holds every table of the program.
OpenResult verifyFile(const QString &path);

} // namespace Database

// All-or-nothing for multi-statement changes: rolls back unless committed.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    bool started() const { return m_started; }
    bool commit();
    void rollback();

private:
    bool m_started = false;
    bool m_done = false;
};
