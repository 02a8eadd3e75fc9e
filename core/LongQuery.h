#pragma once
#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QVariantList>

#include <memory>

class QProgressDialog;
class QSqlError;
class QSqlQuery;
class QWidget;

// Watches the statements run while it lives. Once they have taken more than
// a second it shows a progress box with 取消, keeps the window painted, and
// stops the statement when the user cancels. A wait cursor is shown meanwhile.
//
// The embedded file is watched through its progress callback. A server
// connection blocks its thread until the answer comes, so there a watched
// read runs on a second connection, kept on a thread of its own for the
// run, and 取消 asks the server to cancel that connection's statement.
class LongQuery {
public:
    explicit LongQuery(const QString &label, QWidget *parent = nullptr);
    ~LongQuery();
    LongQuery(const LongQuery &) = delete;
    LongQuery &operator=(const LongQuery &) = delete;

    bool cancelled() const { return m_cancelled; }

    // True while a watched statement is being stopped at the user's request,
    // so the database layer does not report it as an error.
    static bool cancelling();

    // How long before the box shows; tests shorten it.
    static void setDelayMs(int ms);

    // Runs a read-only statement into q (forward only). Under a watch on the
    // server kind the rows come back whole from the watch's own connection;
    // it sees what is committed, so it is no place for reads inside a
    // transaction. Otherwise it runs on the one connection as usual.
    static bool select(QSqlQuery &q, const QString &sql, const QVariantList &params, QSqlError *error);

private:
    struct ServerWatch;
    struct Job;

    static int onProgress(void *self);
    static void releaseWatch();
    void showBox();
    bool selectOnServer(QSqlQuery &q, const QString &sql, const QVariantList &params, QSqlError *error);
    void waitFor(const Job &job);
    void cancelOnServer();

    QString m_label;
    QPointer<QWidget> m_parent;
    QProgressDialog *m_dialog = nullptr;
    QElapsedTimer m_clock;
    bool m_cancelled = false;
    void *m_handle = nullptr;
    ServerWatch *m_server = nullptr;
    // Made at the first server read of the run; another server (or database)
    // gets a new one.
    static std::unique_ptr<ServerWatch> s_watch;
};
