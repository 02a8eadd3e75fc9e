/*
 * Sets up one test's world and takes it down again: a capturing message sink, a fixed clock, and a
 * data folder inside a temporary directory, seeded before anything opens it. When the server kind
 * is selected, the folder's settings are pointed at a new database on the throw-away server. The
 * configured database is then opened if asked for. The destructor closes the database and resets
 * the clock and sink.
 */
#include "TestEnv.h"

#include "AppPaths.h"
#include "Clock.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "PgServer.h"
#include "ServerDatabase.h"

// Every box is recorded. A confirm box takes the front of answers, or Yes when none is left; every
// other kind returns false.
bool CaptureSink::show(MessageSink::Kind kind, const QString &caption, const QString &text)
{
    messages.append({kind, caption, text});
    if (kind == MessageSink::Kind::Confirm)
        return answers.isEmpty() ? true : answers.takeFirst();
    return false;
}

int CaptureSink::count(MessageSink::Kind kind) const
{
    int n = 0;
    for (const Message &m : messages)
        n += m.kind == kind ? 1 : 0;
    return n;
}

TestEnv::TestEnv(bool openDatabase, const QDateTime &now)
{
    MessageSink::setSink(&sink);
    Clock::setFixed(now);
    AppPaths::setDataDir(m_dir.path() + QStringLiteral("/Data"));
    const AppPaths::SeedResult seed = AppPaths::seedDataDir();
    if (!seed.ok) {
        m_error = seed.error;
        return;
    }
    if (PgServer::selected()) {
        // The same tests on a new database of the throw-away server, named
        // in this folder's settings as a user would name it.
        QString why;
        const ServerSettings::Connection c = PgServer::freshDatabase(&why);
        // freshDatabase can fail with an empty name or with a reason, so both are checked.
        if (c.database.isEmpty() || !why.isEmpty()) {
            m_error = why;
            return;
        }
        ServerSettings::write(c);
        ServerSettings::setConfiguredKind(ServerSettings::Kind::Postgresql);
    }
    if (openDatabase) {
        const Database::OpenResult r = Database::openConfigured();
        if (!r.ok) {
            m_error = r.error;
            qWarning("TestEnv: %s", qPrintable(m_error));
            return;
        }
    }
    // Reached only when every step succeeded; each early return leaves ok false with the error
    // kept.
    m_ok = true;
}

TestEnv::~TestEnv()
{
    Database::close();
    Clock::setFixed(QDateTime());
    MessageSink::setSink(nullptr);
}

QString sourceDir() { return qEnvironmentVariable("KAIDAN_SOURCE_DIR"); }

void loginAs(const QString &power)
{
    GlobalHelper::CurrentUserName = QStringLiteral("u");
    GlobalHelper::CurrentRealName = QStringLiteral("张会计");
    GlobalHelper::CurrentPower = power;
}
