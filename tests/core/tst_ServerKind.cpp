/*
 * Tests the choice between the file database and a PostgreSQL server, and where the server
 * password is kept. The password goes either enciphered into an owner-only settings file or into a
 * secret store, whose backend FakeSecrets replaces in memory. The file tests run alone. The server
 * tests use a ServerEnv connection to check three things: name folding on the server against
 * NameKey::fold, schema creation across repeated opens, and the messages of a connection test.
 * Tests that install a backend restore it with a scope guard.
 */
#include "AppPaths.h"
#include "Database.h"
#include "IniHelper.h"
#include "NameKey.h"
#include "PgServer.h"
#include "Schema.h"
#include "SecretStore.h"
#include "ServerDatabase.h"
#include "ServerEnv.h"
#include "ServerSettings.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QElapsedTimer>
#include <QHash>
#include <QScopeGuard>
#include <QFile>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTest>

namespace
{

// A secret service kept in memory.
struct FakeSecrets : SecretStore::Backend {
    // Sets what available() reports, so a test can act as if no secret service runs.
    bool running = true;
    QHash<QString, QString> kept;
    static QString name(const SecretStore::Key &k)
    {
        // One entry per host, port, database and user, for example
        // "db.shop.lan|6543|kaidan|counter1"; the last arg call fills both %3 and %4.
        return QStringLiteral("%1|%2|%3|%4").arg(k.host).arg(k.port).arg(k.database, k.user);
    }
    bool available() override { return running; }
    // Always succeeds and leaves the error text untouched.
    bool store(const SecretStore::Key &k, const QString &password, QString *) override
    {
        kept.insert(name(k), password);
        return true;
    }
    std::optional<QString> lookup(const SecretStore::Key &k) override
    {
        // nullopt keeps a missing entry apart from a stored empty password.
        return kept.contains(name(k)) ? std::optional<QString>(kept.value(name(k))) : std::nullopt;
    }
    void remove(const SecretStore::Key &k) override { kept.remove(name(k)); }
};

// Gives an empty string when the file cannot be opened; content is decoded as UTF-8.
QString readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestServerKind : public QObject
{
    Q_OBJECT
private slots:
    void kindDefaultsToTheFile_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("server");
        QTest::newRow("absent") << QString() << false;
        QTest::newRow("sqlite") << "sqlite" << false;
        // Surrounding spaces and mixed case still select the server, while an unknown kind such as
        // "mssql" falls back to the file.
        QTest::newRow("any case") << " PostgreSQL " << true;
        QTest::newRow("unknown") << "mssql" << false;
    }
    void kindDefaultsToTheFile()
    {
        QFETCH(QString, value);
        QFETCH(bool, server);
        TestEnv env(false);
        // Only the "absent" row has a null value; it leaves the key unwritten instead of writing
        // an empty one.
        if (!value.isNull())
            QVERIFY(IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("DatabaseKind"), value));
        QCOMPARE(ServerSettings::configuredKind() == ServerSettings::Kind::Postgresql, server);
    }

    void passwordIsEncipheredInAnOwnerOnlyFile_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty: ~/.pgpass") << QString();
        // Quotes, '=' and ';' check that the enciphered value survives the settings file's own
        // syntax.
        QTest::newRow("ascii") << "s3cret!'\"=;";
        QTest::newRow("latin-1") << "pässwörd";
    }
    void passwordIsEncipheredInAnOwnerOnlyFile()
    {
        QFETCH(QString, password);
        TestEnv env(false);
        ServerSettings::Connection c;
        c.host = QStringLiteral("db.shop.lan");
        c.port = 6543;
        c.database = QStringLiteral("kaidan");
        c.userId = QStringLiteral("counter1");
        c.password = password;
        c.sslMode = QStringLiteral("require");
        QCOMPARE(ServerSettings::write(c), QString());
        const QString file = IniHelper::resolvePath(IniHelper::ConfigName);
        // Masks the group and other read/write bits; an empty result means the file is owner-only.
        QCOMPARE(QFile::permissions(file) &
                     (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        // Skipped for an empty password, since every text contains the empty string.
        if (!password.isEmpty())
            QVERIFY(!text.contains(password));
        const ServerSettings::Connection back = ServerSettings::read();
        QCOMPARE(back.password, password);
        QCOMPARE(back.host, c.host);
        QCOMPARE(back.port, c.port);
        QCOMPARE(back.database, c.database);
        QCOMPARE(back.userId, c.userId);
        QCOMPARE(back.sslMode, c.sslMode);
        // The description must not show the password; for an empty one "\x01" stands in, because
        // contains of an empty string is always true.
        QVERIFY(!ServerSettings::describe(back).contains(password.isEmpty() ? QStringLiteral("\x01") : password));
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // With a secret service running the password goes there and the file
    // holds none; without one it stays in the file and says so.
    void passwordGoesToTheSecretStoreWhenOneRuns_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("secret service") << true;
        QTest::newRow("none: the file") << false;
    }
    void passwordGoesToTheSecretStoreWhenOneRuns()
    {
        QFETCH(bool, running);
        TestEnv env(false);
        FakeSecrets secrets;
        secrets.running = running;
        SecretStore::setBackend(&secrets);
        // Declared after secrets, so it runs first on return, including an early return from a
        // failed QVERIFY, and no pointer to the stack object stays installed.
        const auto restore = qScopeGuard([] { SecretStore::setBackend(nullptr); });
        ServerSettings::Connection c;
        c.host = QStringLiteral("db.shop.lan");
        c.database = QStringLiteral("kaidan");
        c.userId = QStringLiteral("counter1");
        c.password = QStringLiteral("s3cret!");
        QCOMPARE(ServerSettings::write(c), QString());
        QCOMPARE(secrets.kept.size(), running ? 1 : 0);
        QCOMPARE(ServerSettings::passwordPlace(),
                 running ? ServerSettings::PasswordPlace::SecretStore : ServerSettings::PasswordPlace::File);
        const QString file = readAll(IniHelper::resolvePath(IniHelper::ConfigName));
        QVERIFY(!file.contains(c.password));
        // The file's Password key is empty exactly when the secret store took the password.
        const QString inFile = IniHelper::ReadIniString(QStringLiteral("postgresql"), QStringLiteral("Password"), {});
        QCOMPARE(inFile.isEmpty(), running);
        QCOMPARE(ServerSettings::read().password, c.password);

        // Another server: the old entry goes, the new one is found.
        c.database = QStringLiteral("kaidan2");
        QCOMPARE(ServerSettings::write(c), QString());
        // Still a single entry, so writing for database kaidan2 removed the kaidan entry rather
        // than adding beside it.
        QCOMPARE(secrets.kept.size(), running ? 1 : 0);
        QCOMPARE(ServerSettings::read().password, c.password);
        // The store stopped since: no password, nothing taken from the file.
        secrets.kept.clear();
        // With the store running, read does not fall back to the file; without one, the password
        // still comes from the file.
        QCOMPARE(ServerSettings::read().password, running ? QString() : c.password);
    }

    // In the tests (and on a PC without a desktop session) there is no
    // session bus: the real store says so at once, without starting one.
    void noSessionBusMeansNoSecretStore()
    {
        // An empty runtime directory, so no bus socket can be found there either.
        QTemporaryDir runtime;
        const QByteArray bus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const QByteArray dir = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!SecretStore::backend().available());
        // Under a second means the store gave up at once instead of waiting on a bus being
        // started.
        QVERIFY(clock.elapsed() < 1000);
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus);
        qputenv("XDG_RUNTIME_DIR", dir);
        // qgetenv gives empty for an unset variable, so restoring an empty value would leave the
        // variable set; it is unset instead.
        if (bus.isEmpty())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    }

    void passwordOutsideTheCipherIsRefused()
    {
        TestEnv env(false);
        ServerSettings::Connection c;
        // Chinese characters lie outside what the cipher takes, so write returns a non-empty error
        // text.
        c.password = QStringLiteral("密码");
        QVERIFY(!ServerSettings::write(c).isEmpty());
    }

    // Every character alone, and names that mix them, fold on the server to
    // exactly what the program computes, so a key written by either matches.
    void nameKeyFoldsAsTheProgram()
    {
        KAIDAN_REQUIRE_SERVER();
        ServerEnv s;
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        const Database::OpenResult r = Database::openServer(s.connection);
        QVERIFY2(r.ok, qPrintable(r.error));
        QStringList samples = {QStringLiteral("  ＡＢ公司　"), QStringLiteral("ΣΑΣ ΟΔΟΣ"), QStringLiteral("Straße"),
                               QStringLiteral("İstanbul"),     QStringLiteral("ǅemal"),    QStringLiteral("ﬁne"),
                               QStringLiteral("\t x \n"),      QStringLiteral("㈱ｶﾞｷﾞ"),   QString()};
        // Every code point below 0x30000 except surrogates, the '|' used as separator below, and
        // those neither printable nor space; && binds tighter than ||.
        for (char32_t u = 1; u < 0x30000; ++u) {
            if ((u >= 0xD800 && u <= 0xDFFF) || u == '|' || !QChar::isPrint(u) && !QChar::isSpace(u))
                continue;
            samples << QString::fromUcs4(&u, 1);
        }
        QSqlQuery q(Database::connection());
        // One round trip for all samples: the joined string is split on the server, and WITH
        // ORDINALITY with ORDER BY n keeps row i matched to sample i. The trailing empty sample
        // gives an empty last piece after the final '|'.
        QVERIFY(q.prepare(QStringLiteral("SELECT name_key(x) FROM regexp_split_to_table(?, '\\|') WITH ORDINALITY "
                                         "AS t(x, n) ORDER BY n")));
        q.addBindValue(samples.join(QLatin1Char('|')));
        QVERIFY(q.exec());
        QStringList differ;
        for (const QString &sample : samples) {
            QVERIFY(q.next());
            // A mismatch is written with its first code point in four hex digits, for example "ß"
            // as U+00df; the empty sample shows as U+0000.
            if (q.value(0).toString() != NameKey::fold(sample))
                differ << QStringLiteral("U+%1 \"%2\" server \"%3\" program \"%4\"")
                              .arg(sample.isEmpty() ? 0 : sample.toUcs4().first(), 4, 16, QLatin1Char('0'))
                              .arg(sample, q.value(0).toString(), NameKey::fold(sample));
        }
        // Reports the number of mismatches and at most the first 60 of them.
        QVERIFY2(differ.isEmpty(), qPrintable(QString::number(differ.size()) + QLatin1Char('\n') +
                                              differ.mid(0, 60).join(QLatin1Char('\n'))));
    }

    void openCreatesTheSchemaOnce()
    {
        KAIDAN_REQUIRE_SERVER();
        ServerEnv s;
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        // Without this, openConfigured would open the file database instead of the server.
        QVERIFY(ServerSettings::setConfiguredKind(ServerSettings::Kind::Postgresql));
        // The second round opens a database whose schema already exists: the version must still be
        // the latest, and tb_User must still hold one row, so nothing is seeded twice.
        for (int round = 0; round < 2; ++round) {
            const Database::OpenResult r = Database::openConfigured();
            QVERIFY2(r.ok, qPrintable(r.error));
            QVERIFY(Database::isServer());
            QCOMPARE(Schema::currentVersion(Database::connection()), Schema::latestVersion());
            QSqlQuery q(Database::connection());
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tb_User")) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            // Closed each round so the next round opens anew.
            Database::close();
        }
    }

    void connectionTestSaysWhatIsWrong_data()
    {
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("expected");
        QTest::newRow("fine") << QString() << QString() << QString();
        QTest::newRow("no such database") << "nothere" << QString() << "没有这个数据库";
        // A host starting with '/' is a Unix socket directory for PostgreSQL; this one does not
        // exist, so no server answers.
        QTest::newRow("no server") << QString() << "/nonexistent-socket-dir"
                                   << "连接不上数据库服务器";
    }
    void connectionTestSaysWhatIsWrong()
    {
        KAIDAN_REQUIRE_SERVER();
        QFETCH(QString, database);
        QFETCH(QString, host);
        QFETCH(QString, expected);
        ServerEnv s;
        QVERIFY2(s.error.isEmpty(), qPrintable(s.error));
        ServerSettings::Connection c = s.connection;
        if (!database.isEmpty())
            c.database = database;
        if (!host.isEmpty())
            c.host = host;
        const QString answer = Database::testServer(c);
        if (expected.isEmpty())
            QCOMPARE(answer, QString());
        else
            QVERIFY2(answer.contains(expected), qPrintable(answer));
        // A connection test leaves no open database behind, whether it succeeded or not.
        QCOMPARE(Database::isOpen(), false);
    }
};

KAIDAN_TEST(TestServerKind)
#include "tst_ServerKind.moc"
