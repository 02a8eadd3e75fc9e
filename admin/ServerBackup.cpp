/*
 * Backs up and restores the server's PostgreSQL database by running the pg_dump and pg_restore
 * client tools as child processes. tool finds each program, first on the search path, then under
 * /usr/lib/postgresql. runTool passes the connection from ServerSettings to the program through
 * its environment and keeps a local event loop turning until the program ends, calling progress on
 * a timer. dumpInto writes a custom-format dump under a temporary name and renames it into place
 * only when the dump succeeded. restore checks the chosen file, takes a safety backup through
 * BackupStore::backup, closes this program's connection, restores, and reopens.
 */
#include "ServerBackup.h"

#include "Database.h"
#include "Schema.h"
#include "ServerDatabase.h"
#include "ServerSettings.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTimer>

namespace ServerBackup
{

namespace
{

// How often runTool calls progress while a tool runs: every 50 ms.
constexpr int ProgressTickMs = 50;

// Error text for a missing client tool; it names the tool and points to the postgresql-client
// package.
QString missingTool(const QString &name)
{
    return QStringLiteral("没有找到 %1，无法备份或还原服务器上的数据。请安装 Debian 软件包 postgresql-client。")
        .arg(name);
}

// The connection goes to the tools through libpq's environment, so the
// password never appears on a command line that others can list.
QProcessEnvironment environment(const ServerSettings::Connection &c)
{
    // Starts from the whole system environment so PATH and any inherited PG variables still reach
    // the tool; an empty host leaves an inherited PGHOST in place.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!c.host.isEmpty())
        env.insert(QStringLiteral("PGHOST"), c.host);
    env.insert(QStringLiteral("PGPORT"), QString::number(c.port));
    env.insert(QStringLiteral("PGDATABASE"), c.database);
    env.insert(QStringLiteral("PGUSER"), c.userId);
    env.insert(QStringLiteral("PGSSLMODE"), c.sslMode);
    if (!c.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), c.password);
    // Ten seconds for libpq to connect, so an unreachable server ends the tool with an error
    // instead of leaving the loop waiting.
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    return env;
}

// Runs the tool while the event loop goes on (user input waits, as behind
// a busy window), calling progress meanwhile: the caller's box paints and
// the windows behind it too. Its output is its error report on failure.
bool runTool(const QString &program, const QStringList &args, const BackupStore::Progress &progress,
             QString *error)
{
    QProcess p;
    // The settings are read again on each run, so a dump and a later restore use whatever
    // connection is saved at that moment.
    p.setProcessEnvironment(environment(ServerSettings::read()));
    // Merged so that messages the tool writes to stderr end up in the single output read below,
    // which becomes the error text.
    p.setProcessChannelMode(QProcess::MergedChannels);
    QEventLoop loop;
    QObject::connect(&p, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer tick;
    tick.setInterval(ProgressTickMs);
    // No amount is known while a tool runs, so progress is always called with (0, 0) and the
    // caller only repaints.
    QObject::connect(&tick, &QTimer::timeout, &loop, [&progress] {
        if (progress)
            progress(0, 0);
    });
    p.start(program, args);
    // A program that cannot be started, or does not start within 10 seconds, fails here with
    // QProcess's own description.
    if (!p.waitForStarted(10000)) {
        *error = p.errorString();
        return false;
    }
    tick.start();
    // If the tool already ended while starting, its finished signal has already been sent and the
    // loop would never quit, so the loop is skipped.
    if (p.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    tick.stop();
    const QString out = QString::fromLocal8Bit(p.readAll()).trimmed();
    // A crash and a non-zero exit code both count as failure; the tool's output is the report, and
    // QProcess's error string is used when the tool printed nothing.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        *error = out.isEmpty() ? p.errorString() : out;
        return false;
    }
    return true;
}

} // namespace

// Returns the full path of the program, or an empty string. Version folders under
// /usr/lib/postgresql are tried in reverse name order, so with folders 15 and 16, 16/bin/pg_dump
// is checked before 15/bin/pg_dump and the first executable one wins.
QString tool(const QString &name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    if (!onPath.isEmpty())
        return onPath;
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QStringList versions = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::Reversed);
    for (const QString &v : versions) {
        const QString candidate = root.filePath(v + QStringLiteral("/bin/") + name);
        if (QFileInfo(candidate).isExecutable())
            return candidate;
    }
    return QString();
}

// Fills r and returns it: on failure only r.error is set; on success r.ok is true and r.file is
// target.
BackupStore::BackupResult dumpInto(const QString &target, BackupStore::BackupResult r,
                                   const BackupStore::Progress &progress)
{
    const QString dump = tool(QStringLiteral("pg_dump"));
    if (dump.isEmpty()) {
        r.error = missingTool(QStringLiteral("pg_dump"));
        return r;
    }
    // The dump goes to target plus ".part"; a leftover from an earlier failed run is removed
    // first, and target itself is only touched by the final rename.
    const QString temp = target + QStringLiteral(".part");
    QFile::remove(temp);
    QString error;
    // Owner-only from the first byte: the dump holds every user's hash.
    QFile f(temp);
    // The file is created empty and closed here only so that its mode is set before pg_dump opens
    // it and writes the data.
    if (!f.open(QIODevice::WriteOnly) || !f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        r.error = QStringLiteral("无法在备份目录中创建文件：%1").arg(QDir::toNativeSeparators(temp));
        return r;
    }
    f.close();
    // -Fc gives the custom format that restore reads with pg_restore; --no-owner leaves out the
    // ownership commands.
    if (!runTool(dump, {QStringLiteral("-Fc"), QStringLiteral("--no-owner"), QStringLiteral("-f"), temp}, progress,
                 &error)) {
        QFile::remove(temp);
        r.error = QStringLiteral("备份服务器上的数据失败：%1").arg(error);
        return r;
    }
    // QFile::rename does not overwrite, so an existing file named target makes this step fail; the
    // part file is removed then.
    if (!QFile::rename(temp, target)) {
        QFile::remove(temp);
        r.error = QStringLiteral("写入备份文件失败：%1").arg(QDir::toNativeSeparators(target));
        return r;
    }
    r.ok = true;
    r.file = target;
    return r;
}

BackupStore::RestoreResult restore(const QString &source, const QString &folder,
                                   const BackupStore::Progress &progress)
{
    BackupStore::RestoreResult r;
    const QString restoreTool = tool(QStringLiteral("pg_restore"));
    if (restoreTool.isEmpty()) {
        r.error = missingTool(QStringLiteral("pg_restore"));
        return r;
    }
    QString error;
    // A file pg_restore cannot list is no backup of the server.
    if (!runTool(restoreTool, {QStringLiteral("-l"), source}, progress, &error)) {
        r.error = QStringLiteral("所选文件不是服务器数据库的备份：%1\n%2").arg(QDir::toNativeSeparators(source), error);
        return r;
    }
    // The current server data is written into folder before anything changes; if that backup
    // fails, nothing is restored.
    const BackupStore::BackupResult safety = BackupStore::backup(folder, progress);
    if (!safety.ok) {
        r.error = QStringLiteral("无法先备份当前数据，未做还原：%1").arg(safety.error);
        return r;
    }
    r.safetyCopy = safety.file;
    // Other connections of this program would hold locks on the tables.
    const ServerSettings::Connection c = ServerSettings::read();
    // The settings are read before closing because openServer needs them afterwards to reconnect.
    Database::close();
    // --clean with --if-exists drops each object before creating it again, and
    // --single-transaction makes a failed restore roll back entirely.
    const bool restored =
        runTool(restoreTool,
                {QStringLiteral("--clean"), QStringLiteral("--if-exists"), QStringLiteral("--no-owner"),
                 QStringLiteral("--single-transaction"), QStringLiteral("-d"), c.database, source},
                progress, &error);
    // Reopened whether or not the restore worked, so the program keeps its connection; a restore
    // error is reported before a reopen error.
    const Database::OpenResult reopened = Database::openServer(c);
    if (!restored) {
        r.error = QStringLiteral("还原失败，服务器上的数据未改动：%1").arg(error);
        return r;
    }
    if (!reopened.ok) {
        r.error = QStringLiteral("还原后无法打开服务器上的数据：%1").arg(reopened.error);
        return r;
    }
    r.ok = true;
    return r;
}

} // namespace ServerBackup
