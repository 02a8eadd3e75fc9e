#include "LongQuery.h"

#include "ADOHelper.h"
#include "Database.h"
#include "ServerDatabase.h"

#include <QApplication>
#include <QEventLoop>
#include <QProgressDialog>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QThread>
#include <QTimer>
#include <QUuid>

#include <atomic>
#include <vector>

#include <sqlite3.h>

namespace {
LongQuery *g_active = nullptr;
int g_delayMs = 1000;
// SQLite calls back after this many virtual machine steps: a few milliseconds.
constexpr int StepsPerCall = 20000;
// How often the wait looks at the box, and repeats a cancel the server may
// have received before the statement began.
constexpr int TickMs = 50;
constexpr int CancelRepeatMs = 250;

// Rows read whole on another thread, handed to the caller's QSqlQuery so
// the code that reads them does not change.
class BufferedResult : public QSqlResult {
public:
    BufferedResult(const QSqlDriver *driver, const QString &sql, const QSqlRecord &record,
                   std::vector<QVariantList> rows, int affected)
        : QSqlResult(driver), m_record(record), m_rows(std::move(rows)), m_affected(affected)
    {
        setQuery(sql);
        setForwardOnly(true);
        setSelect(!record.isEmpty());
        setActive(true);
        setAt(QSql::BeforeFirstRow);
    }

protected:
    QVariant data(int i) override
    {
        const int row = at();
        if (row < 0 || row >= int(m_rows.size()) || i < 0 || i >= m_rows[size_t(row)].size())
            return QVariant();
        return m_rows[size_t(row)].at(i);
    }
    bool isNull(int i) override { return data(i).isNull(); }
    bool reset(const QString &) override { return false; }
    bool fetch(int i) override
    {
        if (i < 0 || i >= int(m_rows.size()))
            return false;
        setAt(i);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(int(m_rows.size()) - 1); }
    int size() override { return isSelect() ? int(m_rows.size()) : -1; }
    int numRowsAffected() override { return m_affected; }
    QSqlRecord record() const override { return m_record; }

private:
    QSqlRecord m_record;
    std::vector<QVariantList> m_rows;
    int m_affected = 0;
};

} // namespace

// The second connection and the thread it lives on. A fresh server process
// for every statistic would cost more than many a statistic (start-up, caches,
// the JIT compiler loaded again), so it stays for the run.
struct LongQuery::ServerWatch {
    QThread thread;
    QObject *context = nullptr; // lives on the thread; work is queued to it
    QString name;               // of the cloned connection
    QString mainName;
    QString identity; // of the main connection it was cloned from
    std::atomic<qint64> pid{0};
    std::atomic<bool> cancelled{false};
    QEventLoop loop; // the caller's wait; woken by the thread when a job ends

    explicit ServerWatch(const QSqlDatabase &main)
    {
        name = QStringLiteral("watch-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        mainName = main.connectionName();
        identity = identityOf(main);
        context = new QObject;
        context->moveToThread(&thread);
        thread.start();
    }
    ~ServerWatch()
    {
        // The connection is closed on the thread that used it.
        QMetaObject::invokeMethod(
            context,
            [this] {
                QSqlDatabase::database(name, false).close();
                QSqlDatabase::removeDatabase(name);
            },
            Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        delete context;
    }

    static QString identityOf(const QSqlDatabase &db)
    {
        return QStringList{db.connectionName(), db.hostName(), QString::number(db.port()), db.databaseName(),
                           db.userName(), db.connectOptions()}
            .join(QChar(0x1f));
    }

    // Runs on the thread.
    QSqlDatabase open(QSqlError *error)
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (!db.isValid())
            db = QSqlDatabase::cloneDatabase(mainName, name);
        if (!db.isOpen() && !db.open()) {
            *error = db.lastError();
            return db;
        }
        if (pid.load() == 0) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT pg_backend_pid()")) && q.next())
                pid = q.value(0).toLongLong();
        }
        return db;
    }

    // A connection the server dropped meanwhile (a restart) is made again.
    void drop()
    {
        QSqlDatabase::database(name, false).close();
        pid = 0;
    }
};

std::unique_ptr<LongQuery::ServerWatch> LongQuery::s_watch;

void LongQuery::releaseWatch() { s_watch.reset(); }

struct LongQuery::Job {
    QString sql;
    QVariantList params;
    QSql::NumericalPrecisionPolicy policy = QSql::LowPrecisionDouble;
    QSqlRecord record;
    std::vector<QVariantList> rows;
    int affected = -1;
    QSqlError error;
    bool ok = false;
    std::atomic<bool> done{false};
};

LongQuery::LongQuery(const QString &label, QWidget *parent) : m_label(label), m_parent(parent)
{
    m_clock.start();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QVariant h = Database::connection().driver()->handle();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) {
        m_handle = *static_cast<void *const *>(h.data());
        sqlite3_progress_handler(static_cast<sqlite3 *>(m_handle), StepsPerCall, &LongQuery::onProgress, this);
    }
    g_active = this;
}

LongQuery::~LongQuery()
{
    if (m_handle)
        sqlite3_progress_handler(static_cast<sqlite3 *>(m_handle), 0, nullptr, nullptr);
    if (g_active == this)
        g_active = nullptr;
    delete m_dialog;
    QApplication::restoreOverrideCursor();
}

bool LongQuery::cancelling() { return g_active && g_active->m_cancelled; }

void LongQuery::setDelayMs(int ms) { g_delayMs = ms; }

void LongQuery::showBox()
{
    m_dialog = new QProgressDialog(m_label, QStringLiteral("取消"), 0, 0, m_parent);
    m_dialog->setObjectName(QStringLiteral("dlgLongQuery"));
    m_dialog->setWindowTitle(QStringLiteral("请稍候"));
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setMinimumDuration(0);
    m_dialog->show();
}

int LongQuery::onProgress(void *self)
{
    auto *q = static_cast<LongQuery *>(self);
    if (q->m_cancelled)
        return 1;
    if (!q->m_dialog) {
        if (q->m_clock.elapsed() < g_delayMs)
            return 0;
        q->showBox();
    }
    // The box is application-modal, so only its own button can take input.
    QApplication::processEvents();
    if (q->m_dialog->wasCanceled())
        q->m_cancelled = true;
    return q->m_cancelled ? 1 : 0;
}

bool LongQuery::select(QSqlQuery &q, const QString &sql, const QVariantList &params, QSqlError *error)
{
    if (g_active && Database::isServer())
        return g_active->selectOnServer(q, sql, params, error);
    q = QSqlQuery(Database::connection());
    q.setForwardOnly(true);
    if (ADOHelper::RunPrepared(q, sql, params, error))
        return true;
    // A read changes nothing, so after a lost server connection it is made
    // once more on a new one (never inside a transaction, which died with it).
    if (!Database::connectionLost(*error) || !Database::reconnect())
        return false;
    q = QSqlQuery(Database::connection());
    q.setForwardOnly(true);
    return ADOHelper::RunPrepared(q, sql, params, error);
}

bool LongQuery::selectOnServer(QSqlQuery &q, const QString &sql, const QVariantList &params, QSqlError *error)
{
    const QSqlDatabase main = Database::connection();
    if (m_cancelled) {
        *error = QSqlError(QString(), QStringLiteral("查询已取消"), QSqlError::StatementError,
                           QStringLiteral("57014"));
        return false;
    }
    if (!m_server) {
        if (s_watch && s_watch->identity != ServerWatch::identityOf(main))
            s_watch.reset();
        if (!s_watch) {
            s_watch = std::make_unique<ServerWatch>(main);
            qAddPostRoutine(&LongQuery::releaseWatch);
        }
        m_server = s_watch.get();
        m_server->cancelled = false;
    }
    Job job;
    job.sql = sql;
    job.params = params;
    job.policy = main.numericalPrecisionPolicy();
    ServerWatch *w = m_server;
    QMetaObject::invokeMethod(w->context, [w, &job] {
        QSqlDatabase db = w->open(&job.error);
        if (db.isOpen() && !w->cancelled.load()) {
            // One look whether the kept connection still stands.
            if (!QSqlQuery(db).exec(QStringLiteral("SELECT 1"))) {
                w->drop();
                db = w->open(&job.error);
            }
        }
        if (db.isOpen() && !w->cancelled.load()) {
            QSqlQuery r(db);
            r.setForwardOnly(true);
            r.setNumericalPrecisionPolicy(job.policy);
            if (ADOHelper::RunPrepared(r, job.sql, job.params, &job.error)) {
                job.record = r.record();
                const int columns = job.record.count();
                while (r.next()) {
                    QVariantList row;
                    row.reserve(columns);
                    for (int i = 0; i < columns; ++i)
                        row.append(r.value(i));
                    job.rows.push_back(std::move(row));
                }
                job.affected = r.numRowsAffected();
                // A cancel can also arrive while the rows are being read.
                job.error = r.lastError();
            }
            job.ok = !job.error.isValid();
        }
        job.done = true;
        QMetaObject::invokeMethod(&w->loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    waitFor(job);
    if (m_cancelled || !job.ok) {
        *error = job.error;
        return false;
    }
    q = QSqlQuery(new BufferedResult(main.driver(), sql, job.record, std::move(job.rows), job.affected));
    return true;
}

void LongQuery::waitFor(const Job &job)
{
    ServerWatch *w = m_server;
    QTimer tick;
    tick.setInterval(TickMs);
    QObject::connect(&tick, &QTimer::timeout, &w->loop, &QEventLoop::quit);
    tick.start();
    QElapsedTimer sinceCancel;
    while (!job.done.load()) {
        if (!m_dialog && m_clock.elapsed() >= g_delayMs) {
            showBox();
            QObject::connect(m_dialog, &QProgressDialog::canceled, &w->loop, &QEventLoop::quit);
        }
        if (m_dialog && m_dialog->wasCanceled() && !m_cancelled) {
            m_cancelled = true;
            w->cancelled = true;
        }
        if (m_cancelled && (!sinceCancel.isValid() || sinceCancel.elapsed() >= CancelRepeatMs)) {
            cancelOnServer();
            sinceCancel.start();
        }
        // Only the box takes input; until it shows (and once it has been
        // answered) clicks and keys wait, as they would behind a busy window.
        const bool boxUp = m_dialog && m_dialog->isVisible();
        w->loop.exec(boxUp ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    }
}

void LongQuery::cancelOnServer()
{
    const qint64 pid = m_server->pid.load();
    if (pid == 0)
        return; // still connecting: the flag stops it before it runs anything
    QSqlQuery q(Database::connection());
    q.prepare(QStringLiteral("SELECT pg_cancel_backend(:pid)"));
    q.bindValue(QStringLiteral(":pid"), pid);
    q.exec();
}
