#pragma once
#include <QObject>
#include <QString>

#include "ServerSettings.h"

class QThread;

// A quick look at every page of the database file (PRAGMA quick_check),
// run on a thread of its own with its own read-only connection, so a large
// file does not hold up the first paint of the main window. Damage found
// early can still be mended from a backup; found at the next backup, the
// notes stored in between would be at stake.
class DatabaseCheck : public QObject
{
    Q_OBJECT
public:
    explicit DatabaseCheck(QObject *parent = nullptr);
    ~DatabaseCheck() override; // waits for a check still running

    void start(const QString &path);
    // On the server: the number of notes kept beside them against a count,
    // mended when it is off (what was found goes to the log; finished is not emitted).
    void startServer(const ServerSettings::Connection &c);
    bool isRunning() const;

    // Runs the check on the calling thread: empty when sound, else what
    // SQLite found, in a line or two.
    static QString run(const QString &path);
    static QString runServer(const ServerSettings::Connection &c);

signals:
    void finished(const QString &problem);

private:
    QThread *m_thread = nullptr;
};
