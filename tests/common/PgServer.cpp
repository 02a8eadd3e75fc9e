/*
 * Keeps one throw-away PostgreSQL cluster per test process, held in the shared Server state that
 * every function here reads. start does the work only on its first call: it picks the newest
 * server binaries, makes a folder in /tmp, runs initdb and then pg_ctl start, and keeps the start
 * options so resume can reuse them. freshDatabase calls start itself and then creates a new
 * database through a short-lived admin connection. halt and resume only act while the server
 * counts as running. stop shuts the server down at once and deletes its folder.
 */
#include "PgServer.h"

#include "ServerDatabase.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVersionNumber>

#include <memory>
#include <pwd.h>
#include <fcntl.h>
#include <unistd.h>

namespace PgServer
{

namespace
{

// initdb -U makes this the cluster's superuser, and base() connects as it; with --auth=trust no
// password is asked.
const QString SuperUser = QStringLiteral("kaidan");

// tried makes start run only once and repeat its first outcome, running gates stop, halt and
// resume, and databases counts fresh databases so that their names never repeat.
struct Server {
    std::unique_ptr<QTemporaryDir> dir;
    QString bin;
    QString error;
    bool tried = false;
    bool running = false;
    int databases = 0;
    // Dereferences dir, so it may only be called after start has made the folder.
    QString data() const { return dir->filePath(QStringLiteral("data")); }
};

Server &server()
{
    // A function-local static: one Server per process, built on first use.
    static Server s;
    return s;
}

bool asRoot()
{
    return ::geteuid() == 0;
}

// Runs a server tool, as nobody when this process is root.
bool tool(const QString &name, const QStringList &args, QString *output)
{
    QProcess p;
    // bin is empty until start has found the binaries.
    QString program = server().bin + QLatin1Char('/') + name;
    QStringList all = args;
    // As root the command becomes runuser -u nobody -- <program> <args>; the four prepends run in
    // reverse so that the list reads in that order.
    if (asRoot()) {
        all.prepend(program);
        all.prepend(QStringLiteral("--"));
        all.prepend(QStringLiteral("nobody"));
        all.prepend(QStringLiteral("-u"));
        program = QStringLiteral("runuser");
    }
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(server().dir->path());
    // The server outlives this tool and may outlive this process (a run
    // cut short): it must hold none of the descriptors this process was
    // given, such as the lock a build script waits on.
    p.setChildProcessModifier([] {
        // Descriptors 3 and up get close-on-exec, so the tool and the server it starts inherit
        // only stdin, stdout and stderr; the cap of 4096 keeps the loop short when the limit is
        // huge.
        const long most = qMin(::sysconf(_SC_OPEN_MAX), 4096L);
        for (int fd = 3; fd < most; ++fd)
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    });
    p.start(program, all);
    // A timeout of 120 s, a crash or a nonzero exit code all count as failure; the merged output
    // is read in every case so callers can report it.
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

} // namespace

// Uses immediate mode and ignores the result; resetting dir deletes the folder. tried stays set,
// so a later start makes no new server.
void stop()
{
    Server &s = server();
    if (!s.running)
        return;
    QString out;
    tool(QStringLiteral("pg_ctl"),
         {QStringLiteral("-D"), s.data(), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"),
          QStringLiteral("stop")},
         &out);
    s.running = false;
    s.dir.reset();
}

namespace
{

// host is the socket folder passed to -k; the port only names the socket file inside it, and SSL
// is off over the socket.
ServerSettings::Connection base()
{
    ServerSettings::Connection c;
    c.host = server().dir->path();
    c.port = 5432;
    c.userId = SuperUser;
    c.sslMode = QStringLiteral("disable");
    return c;
}

} // namespace

// An unset variable reads as empty and so selects the embedded kind; the comparison ignores case.
bool selected()
{
    return qEnvironmentVariable("KAIDAN_TEST_DB").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

// Keeps the highest version folder that holds both initdb and pg_ctl as executables; with 15 and
// 16 both complete, 16 wins. A folder name that parses to no version never beats the empty
// starting version.
QString binDir()
{
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QString best;
    QVersionNumber bestVersion;
    for (const QString &v : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(v + QStringLiteral("/bin"));
        const QVersionNumber n = QVersionNumber::fromString(v);
        if (QFileInfo(bin + QStringLiteral("/initdb")).isExecutable() &&
            QFileInfo(bin + QStringLiteral("/pg_ctl")).isExecutable() && n > bestVersion) {
            best = bin;
            bestVersion = n;
        }
    }
    return best;
}

namespace
{

// The options of the first start, kept so that resume restarts with the same socket folder and
// flush settings.
QString g_options;

} // namespace

// Fast mode cuts every client and waits for the shutdown; running stays true so that resume and
// stop still act afterwards.
bool halt(QString *why)
{
    QString out;
    if (!server().running || !tool(QStringLiteral("pg_ctl"),
                                   {QStringLiteral("-D"), server().data(), QStringLiteral("-m"),
                                    QStringLiteral("fast"), QStringLiteral("-w"), QStringLiteral("stop")},
                                   &out)) {
        *why = QStringLiteral("pg_ctl stop failed:\n") + out;
        return false;
    }
    return true;
}

// Restarts on the same data folder with the saved options, logging to the same server.log.
bool resume(QString *why)
{
    QString out;
    if (!server().running ||
        !tool(QStringLiteral("pg_ctl"),
              {QStringLiteral("-D"), server().data(), QStringLiteral("-o"), g_options, QStringLiteral("-l"),
               server().dir->filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("start")},
              &out)) {
        *why = QStringLiteral("pg_ctl start failed:\n") + out;
        return false;
    }
    return true;
}

bool start(QString *why, bool durable)
{
    Server &s = server();
    // Every later call returns the first call's error and running flag.
    if (s.tried) {
        *why = s.error;
        return s.running;
    }
    // Set before any check, so a failed start is never tried again.
    s.tried = true;
    s.bin = binDir();
    if (s.bin.isEmpty()) {
        s.error = QStringLiteral("PostgreSQL server binaries not found in /usr/lib/postgresql/*/bin (Debian package "
                                 "postgresql)");
        *why = s.error;
        return false;
    }
    // The socket path must stay short (about 100 bytes), so the folder lies in /tmp.
    s.dir = std::make_unique<QTemporaryDir>(QStringLiteral("/tmp/kaidan-pg-XXXXXX"));
    if (!s.dir->isValid()) {
        s.error = QStringLiteral("cannot make a temporary folder for the test server");
        *why = s.error;
        return false;
    }
    // The tools run as nobody and must write into the folder, so it is handed to nobody.
    if (asRoot()) {
        const passwd *pw = ::getpwnam("nobody");
        if (!pw || ::chown(QFile::encodeName(s.dir->path()).constData(), pw->pw_uid, pw->pw_gid) != 0) {
            s.error = QStringLiteral("cannot hand the test server's folder to user nobody");
            *why = s.error;
            return false;
        }
    }
    QString out;
    if (!tool(QStringLiteral("initdb"),
              {QStringLiteral("-D"), s.data(), QStringLiteral("-U"), SuperUser, QStringLiteral("--auth=trust"),
               QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--no-locale"),
               QStringLiteral("--no-sync")},
              &out)) {
        s.error = QStringLiteral("initdb failed:\n") + out;
        *why = s.error;
        return false;
    }
    // For example "-k /tmp/kaidan-pg-XXXXXX -c listen_addresses='' …": empty listen_addresses
    // leaves only the socket. When durable is false, -F and full_page_writes=off skip flushing.
    const QString options = QStringLiteral("-k %1 -c listen_addresses='' -c max_connections=50").arg(s.dir->path()) +
                            (durable ? QString() : QStringLiteral(" -F -c full_page_writes=off"));
    g_options = options;
    if (!tool(QStringLiteral("pg_ctl"),
              {QStringLiteral("-D"), s.data(), QStringLiteral("-o"), options, QStringLiteral("-l"),
               s.dir->filePath(QStringLiteral("server.log")), QStringLiteral("-w"), QStringLiteral("start")},
              &out)) {
        // The server's own log is added to pg_ctl's output in the error.
        QFile log(s.dir->filePath(QStringLiteral("server.log")));
        log.open(QIODevice::ReadOnly);
        s.error = QStringLiteral("pg_ctl start failed:\n") + out + QString::fromLocal8Bit(log.readAll());
        *why = s.error;
        return false;
    }
    s.running = true;
    return true;
}

// Returns an empty connection if start fails. Otherwise the name is t<pid>_<count>, so pid 4242 on
// its second call gives t4242_2. An error in creating the database goes to why while the name
// stays filled in, so callers must check why.
ServerSettings::Connection freshDatabase(QString *why)
{
    ServerSettings::Connection c;
    if (!start(why))
        return c;
    c = base();
    c.database = QStringLiteral("t%1_%2").arg(::getpid()).arg(++server().databases);
    const QString name = QStringLiteral("pg-admin");
    {
        ServerSettings::Connection admin = base();
        admin.database = QStringLiteral("postgres");
        // The admin handle lives in this inner scope so it is gone before removeDatabase, which
        // wants no handle still held.
        QSqlDatabase db = Database::addServerConnection(admin, name);
        if (!db.open()) {
            *why = db.lastError().text();
        } else {
            QSqlQuery q(db);
            // The name is made here of digits; CREATE DATABASE takes no bound values.
            if (!q.exec(QStringLiteral("CREATE DATABASE %1").arg(c.database)))
                *why = q.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return c;
}

} // namespace PgServer
