/*
 * Exercises ServerStartup::open when the saved settings name a PostgreSQL server that cannot be
 * reached. setChooser and setEditor replace the choice prompt and the settings editor with
 * lambdas, and the chooser is fed a scripted list of answers. The test then checks whether a
 * database opened, whether it is the server, how often the choice was offered and what the result
 * carries. cleanup resets both hooks to empty so later tests do not see them.
 */
#include "AppPaths.h"
#include "Database.h"
#include "PgServer.h"
#include "ServerDatabase.h"
#include "ServerEnv.h"
#include "ServerStartup.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QTest>

using ServerStartup::Choice;

// The start-up of a PC whose settings name a server that does not answer.
class TestServerStartup : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        ServerStartup::setChooser({});
        ServerStartup::setEditor({});
    }

    // Each row lists the answers in order and the expected ok and server flags. Retry then Quit is
    // asked twice and opens nothing, Local opens local data, and Edit opens the server the editor
    // writes.
    void unreachableServerOffersTheChoices_data()
    {
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("server");
        QTest::newRow("retry, then quit") << QList<int>{int(Choice::Retry), int(Choice::Quit)} << false << false;
        QTest::newRow("local data") << QList<int>{int(Choice::Local)} << true << false;
        QTest::newRow("edit to a server that answers") << QList<int>{int(Choice::Edit)} << true << true;
    }
    void unreachableServerOffersTheChoices()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, opened);
        QFETCH(bool, server);
        // Only the row that ends on a real server needs one running.
        if (server)
            KAIDAN_REQUIRE_SERVER();
        TestEnv env(false);
        ServerSettings::Connection gone;
        // The host is a path inside the test folder with no server behind it, so the first
        // connection attempt fails.
        gone.host = env.path(QStringLiteral("no-server-here"));
        gone.database = QStringLiteral("kaidan");
        gone.userId = QStringLiteral("kaidan");
        QCOMPARE(ServerSettings::write(gone), QString());
        QVERIFY(ServerSettings::setConfiguredKind(ServerSettings::Kind::Postgresql));

        QStringList reasons;
        // Records each reason offered and answers from the list by position. Past the list's end
        // it answers Quit, so an extra prompt shows up as more reasons than answers. With {Retry,
        // Quit}, the first call returns Retry and the second Quit.
        ServerStartup::setChooser([&](const QString &reason) {
            reasons << reason;
            return reasons.size() <= answers.size() ? Choice(answers[reasons.size() - 1]) : Choice::Quit;
        });
        // The editor writes the settings of a fresh database from PgServer, so the attempt after
        // Edit reaches a server that answers.
        ServerStartup::setEditor([] {
            QString why;
            ServerSettings::write(PgServer::freshDatabase(&why));
        });
        const Database::OpenResult r = ServerStartup::open();
        QCOMPARE(r.ok, opened);
        QCOMPARE(Database::isServer(), server);
        QCOMPARE(reasons.size(), answers.size());
        QVERIFY2(reasons.first().contains(QStringLiteral("连接不上数据库服务器")), qPrintable(reasons.first()));
        if (!opened)
            QCOMPARE(r.error, QString()); // the user ended it; nothing more to say
        if (opened && !server) {
            QVERIFY(r.notice.contains(QStringLiteral("本机数据")));
            // This run only: the settings still name the server.
            QCOMPARE(ServerSettings::configuredKind(), ServerSettings::Kind::Postgresql);
        }
    }
};

KAIDAN_TEST(TestServerStartup)
#include "tst_ServerStartup.moc"
