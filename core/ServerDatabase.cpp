/*
 * Opens, tests and re-opens the PostgreSQL connection through Qt's QPSQL driver, under the same
 * default connection name the embedded database uses. It also turns driver and server errors into
 * plain Chinese messages. openServer and testServer both build their connection with
 * addServerConnection; openServer then runs the schema migration and closes again on any failure.
 * When a statement fails, connectionLost decides whether the connection is gone. reconnect then
 * replaces the driver, waits behind a cancellable box, and on success bumps a generation counter
 * that holders of prepared statements compare. g_reconnecting, g_generation and g_patienceMs are
 * the state shared along that path.
 */
#include "ServerDatabase.h"

#include "AppPaths.h"
#include "Schema.h"
#include "StatementCache.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <memory>

namespace Database
{

namespace
{

QString driverName()
{
    return QStringLiteral("QPSQL");
}

QString connectOptions(const ServerSettings::Connection &c)
{
    // Options travel in libpq's own syntax; only fixed words and a checked
    // mode reach it, never typed text.
    static const QStringList modes = {QStringLiteral("disable"),   QStringLiteral("allow"),
                                      QStringLiteral("prefer"),    QStringLiteral("require"),
                                      QStringLiteral("verify-ca"), QStringLiteral("verify-full")};
    // An unknown or empty mode falls back to prefer. For example, " Require " is trimmed and
    // lowered to require, while "strict" becomes prefer; only a listed word reaches the string, so
    // no ';' or '=' from the settings can add options.
    const QString mode =
        modes.contains(c.sslMode.trimmed().toLower()) ? c.sslMode.trimmed().toLower() : QStringLiteral("prefer");
    // connect_timeout=5 bounds each open to five seconds, and with it each attempt inside
    // reconnect's loop.
    return QStringLiteral("connect_timeout=5;sslmode=") + mode + QStringLiteral(";application_name=kaidan");
}

// What the driver says on a failed open, without the libpq prefix noise.
QString openFailure(const QSqlDatabase &db)
{
    // databaseText holds libpq's or the server's message; Qt's combined text is used only when
    // that is empty.
    QString text = db.lastError().databaseText().trimmed();
    if (text.isEmpty())
        text = db.lastError().text().trimmed();
    return plainConnectFailure(text);
}

} // namespace

QString plainConnectFailure(const QString &text)
{
    // The checks run in order and the first match wins. So a text naming both a missing database
    // and a role is reported as a missing database.
    if (text.contains(QLatin1String("password authentication failed")))
        return QStringLiteral("用户名或密码错误（服务器拒绝登录）。");
    if (text.contains(QLatin1String("no password supplied")))
        return QStringLiteral("服务器要求密码，但没有填写密码，~/.pgpass 中也没有。");
    if (text.contains(QLatin1String("does not exist")) && text.contains(QLatin1String("database")))
        return QStringLiteral("服务器上没有这个数据库：%1").arg(text);
    if (text.contains(QLatin1String("does not exist")) && text.contains(QLatin1String("role")))
        return QStringLiteral("服务器上没有这个用户：%1").arg(text);
    // A refused connection or a missing socket file both mean nothing listens at that address or
    // socket.
    if (text.contains(QLatin1String("Connection refused")) || text.contains(QLatin1String("No such file or directory")))
        return QStringLiteral("连接不上数据库服务器（服务器未运行，或地址、端口不对）。\n%1").arg(text);
    if (text.contains(QLatin1String("timeout expired")) ||
        text.contains(QLatin1String("could not translate host name")))
        return QStringLiteral("找不到数据库服务器或连接超时（请检查服务器地址和网络）。\n%1").arg(text);
    if (text.contains(QLatin1String("no pg_hba.conf entry")))
        return QStringLiteral("服务器不允许从这台电脑登录（pg_hba.conf 中没有相应的条目）。\n%1").arg(text);
    if (text.contains(QLatin1String("SSL")))
        return QStringLiteral("加密连接（SSL）失败：%1").arg(text);
    // Texts that match no pattern pass through unchanged.
    return text;
}

QSqlDatabase addServerConnection(const ServerSettings::Connection &c, const QString &name)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(driverName(), name);
    db.setHostName(c.host);
    db.setPort(c.port);
    db.setDatabaseName(c.database);
    db.setUserName(c.userId);
    if (!c.password.isEmpty())
        db.setPassword(c.password);
    db.setConnectOptions(connectOptions(c));
    return db;
}

bool isServer(const QSqlDatabase &db)
{
    return db.driverName() == driverName();
}

bool isServer()
{
    // Also while a lost connection waits to be made again: the kind stays.
    return QSqlDatabase::contains(QString::fromLatin1(QSqlDatabase::defaultConnection)) && isServer(connection());
}

QString testServer(const ServerSettings::Connection &c)
{
    if (!QSqlDatabase::isDriverAvailable(driverName()))
        return QStringLiteral("没有安装 PostgreSQL 数据库驱动（Debian 软件包 libqt6sql6-psql）。");
    // A unique name keeps the test connection apart from the default one and from any other test
    // open at the same time.
    const QString name = QStringLiteral("test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QString error;
    {
        QSqlDatabase db = addServerConnection(c, name);
        if (!db.open()) {
            error = openFailure(db);
        } else {
            QSqlQuery q(db);
            // An opened connection must still answer a trivial query before the test counts as
            // passed.
            if (!q.exec(QStringLiteral("SELECT 1")))
                error = serverPlainError(q.lastError());
        }
        db.close();
    }
    // Runs after the block has destroyed db, because Qt warns when a connection is removed while a
    // QSqlDatabase copy of it still exists.
    QSqlDatabase::removeDatabase(name);
    return error;
}

OpenResult openServer(const ServerSettings::Connection &c)
{
    // The server is opened under the default name, so whatever was open there, embedded or server,
    // is closed first.
    close();
    OpenResult r;
    if (!QSqlDatabase::isDriverAvailable(driverName())) {
        r.error = QStringLiteral("没有安装 PostgreSQL 数据库驱动（Debian 软件包 libqt6sql6-psql）。");
        return r;
    }
    const QString where = ServerSettings::describe(c);
    {
        QSqlDatabase db = addServerConnection(c, QString::fromLatin1(QSqlDatabase::defaultConnection));
        if (!db.open()) {
            r.error = QStringLiteral("无法连接数据库服务器 %1\n%2").arg(where, openFailure(db));
        } else {
            QString error;
            QStringList changed;
            // The migration lists the steps it applied in changed; they become the notice even
            // when a later step fails.
            if (!Schema::migrate(db, &error, &changed))
                r.error = QStringLiteral("无法建立或升级服务器上的数据库 %1\n%2").arg(where, error);
            else
                r.ok = true;
            r.notice = changed.join(QStringLiteral("\n\n"));
        }
    }
    // Drops the default connection after a failed open or migration, so no half-prepared server
    // connection stays in place.
    if (!r.ok)
        close();
    return r;
}

OpenResult openConfigured()
{
    if (ServerSettings::configuredKind() == ServerSettings::Kind::Postgresql)
        return openServer(ServerSettings::read());
    return open(AppPaths::databaseFile());
}

namespace
{

// Rises by one on each successful reconnect and is never lowered. Code holding prepared statements
// compares it to notice a new connection.
quint64 g_generation = 0;
// Milliseconds reconnect keeps retrying before it gives up.
int g_patienceMs = 15000;
// Set while reconnect's wait loop runs processEvents, during which repaints may issue queries; a
// second reconnect then returns false at once.
bool g_reconnecting = false;

// Words libpq uses for a connection that is gone, where no SQLSTATE came
// with them.
bool lostText(const QString &text)
{
    // Matched case-insensitively as substrings; consulted only when the error carries no SQLSTATE.
    static const char *const words[] = {"server closed the connection", "terminating connection",
                                        "no connection to the server", "could not send data",
                                        "could not receive data",       "connection not open",
                                        "SSL SYSCALL",                  "Connection refused",
                                        "connection to server"};
    for (const char *w : words)
        if (text.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

bool serverClosed()
{
    const QString name = QString::fromLatin1(QSqlDatabase::defaultConnection);
    if (!QSqlDatabase::contains(name))
        return false;
    const QSqlDatabase db = QSqlDatabase::database(name, false);
    // Only a server connection counts, so a closed embedded file gives false.
    return isServer(db) && !db.isOpen();
}

bool connectionLost(const QSqlError &error)
{
    // A reconnection that failed leaves the server's connection closed.
    if (serverClosed())
        return true;
    if (!error.isValid())
        return false;
    // Any other SQLSTATE means the statement itself failed, so the text is not inspected. For
    // example, 23505 returns false here.
    const QString state = error.nativeErrorCode();
    // 08: connection exceptions; 57P01-57P03: the server shut down or is starting.
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") ||
        state == QLatin1String("57P02") || state == QLatin1String("57P03"))
        return true;
    if (!state.isEmpty())
        return false;
    // Without a SQLSTATE, either Qt's connection error type or libpq's wording decides.
    return error.type() == QSqlError::ConnectionError || lostText(error.databaseText()) ||
           lostText(error.driverText());
}

bool reconnecting()
{
    return g_reconnecting;
}

quint64 connectionGeneration()
{
    return g_generation;
}

void setReconnectPatienceMs(int ms)
{
    g_patienceMs = ms;
}

QString unreachableText()
{
    return QStringLiteral("连接不上数据库服务器，刚才的操作没有完成；屏幕上的内容仍然保留。\n"
                          "请检查服务器是否在运行、网络是否畅通，然后再试一次。");
}

bool reconnect()
{
    const QString name = QString::fromLatin1(QSqlDatabase::defaultConnection);
    // Inside a transaction the rest of its statements would run outside it
    // on the new connection: the transaction's owner ends it first.
    if (g_reconnecting || inTransaction() || !QSqlDatabase::contains(name))
        return false;
    ServerSettings::Connection c;
    QString options;
    {
        // The old handle is fetched without opening it (false) and released at the block's end,
        // before removeDatabase below.
        const QSqlDatabase old = QSqlDatabase::database(name, false);
        if (!isServer(old))
            return false;
        c.host = old.hostName();
        c.port = old.port();
        c.database = old.databaseName();
        c.userId = old.userName();
        // Values come from the live handle rather than the settings file, so the reconnect reaches
        // the same server with the same password that was in use.
        c.password = old.password();
        options = old.connectOptions();
    }
    g_reconnecting = true;
    // A new driver, not the old one opened again: statements prepared on the
    // lost connection then go with it, instead of being freed later on the
    // new one (where the server would refuse, and fail a transaction).
    StatementCache::clear();
    QSqlDatabase::removeDatabase(name);
    QSqlDatabase db = addServerConnection(c, name);
    // The old option string replaces the one addServerConnection derived, so the new connection
    // keeps the options the old one used.
    db.setConnectOptions(options);
    std::unique_ptr<QProgressDialog> box;
    QElapsedTimer clock;
    clock.start();
    bool ok = false;
    // Each round tries to open and stops on success, on timeout or on cancel; between tries it
    // waits about 500 ms while events are processed.
    for (;;) {
        if (db.open()) {
            ok = true;
            break;
        }
        // Patience is checked only after a failed open, so one attempt always runs, even with a
        // patience of 0.
        if (clock.elapsed() >= g_patienceMs)
            break;
        // The first attempt is silent: after a restart of the server it is
        // usually all it takes.
        if (!box && qobject_cast<QApplication *>(QCoreApplication::instance())) {
            box = std::make_unique<QProgressDialog>(QStringLiteral("正在重新连接服务器…"), QStringLiteral("取消"), 0,
                                                    0, QApplication::activeWindow());
            box->setObjectName(QStringLiteral("dlgReconnect"));
            box->setWindowTitle(QStringLiteral("数据库服务器"));
            box->setWindowModality(Qt::ApplicationModal);
            // A minimum duration of 0 shows the box at once. Turning off auto-close and auto-reset
            // keeps the box and its canceled flag until the loop ends.
            box->setMinimumDuration(0);
            box->setAutoClose(false);
            box->setAutoReset(false);
            box->show();
        }
        QElapsedTimer pause;
        pause.start();
        // Events run in slices of at most 50 ms, followed by a 20 ms sleep, so a press of 取消 is
        // seen within roughly 70 ms.
        while (pause.elapsed() < 500 && !(box && box->wasCanceled())) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        if (box && box->wasCanceled())
            break;
    }
    // Only success advances the generation. After a failure the new driver stays closed, which
    // makes serverClosed() and connectionLost() report the connection as lost.
    if (ok)
        ++g_generation;
    g_reconnecting = false;
    return ok;
}

QString serverPlainError(const QSqlError &error)
{
    const QString state = error.nativeErrorCode();
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    // Checked first, so while the server connection is closed every error, whatever its code,
    // reads as unreachable.
    if (connectionLost(error))
        return unreachableText();
    if (state == QLatin1String("57014"))
        return QStringLiteral("查询已取消");
    // 40001 is a serialization failure, 40P01 a deadlock and 55P03 a lock not available; all mean
    // another session holds the rows.
    if (state == QLatin1String("40001") || state == QLatin1String("40P01") || state == QLatin1String("55P03"))
        return QStringLiteral("数据库正被其他电脑使用，请稍后再试");
    if (state == QLatin1String("53100"))
        return QStringLiteral("数据库服务器磁盘空间不足");
    // Class 28 covers every invalid-authorization state.
    if (state.startsWith(QLatin1String("28")))
        return QStringLiteral("用户名或密码错误（服务器拒绝登录）");
    if (state == QLatin1String("23505"))
        return QStringLiteral("服务器上已有一条相同的记录（名称只在全角/半角或大小写上不同也算相同）。");
    if (state == QLatin1String("42501"))
        return QStringLiteral("服务器上的数据库用户没有这项操作的权限：%1").arg(text);
    // Any other error shows the database's own text, or Qt's combined text when the database gave
    // none.
    return text;
}

} // namespace Database
