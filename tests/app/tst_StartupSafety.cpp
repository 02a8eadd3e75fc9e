#include "ADOHelper.h"
#include "AppPaths.h"
#include "BackupStore.h"
#include "Clock.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "InstanceGuard.h"
#include "LoginCheck.h"
#include "PasswordHash.h"
#include "Startup.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

using MessageSink::Kind;

namespace
{

void tryLogin(TfrmLogin &dlg, const QString &user, const QString &pwd)
{
    dlg.userNameBox()->lineEdit()->clear();
    QTest::keyClicks(dlg.userNameBox()->lineEdit(), user);
    dlg.passwordEdit()->clear();
    QTest::keyClicks(dlg.passwordEdit(), pwd);
    QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
}

void addUser(const QString &name, const QString &pwd)
{
    QVERIFY(ADOHelper::InsertData(
        QStringLiteral("INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)"),
        {name, name, PasswordHash::hash(pwd), GlobalHelper::PowerUser, GlobalHelper::StatusActive}));
}

} // namespace

// A first start of its own on a data folder given as the argument; the
// messages it would show go to standard output. Exit 0 when it holds the
// folder, 2 when another start holds it, 1 when refused.
static int firstStartChild()
{
    CaptureSink sink;
    MessageSink::setSink(&sink);
    InstanceGuard guard;
    const bool ok = Startup::prepareData(QCoreApplication::arguments().value(1), &guard);
    for (const auto &m : sink.messages)
        std::printf("message: %s\n", qPrintable(m.text));
    std::fflush(stdout);
    if (ok)
        QThread::msleep(300); // holds the folder while the others try
    Database::close();
    MessageSink::setSink(nullptr);
    if (ok)
        return 0;
    return guard.outcome() == InstanceGuard::Outcome::OtherRaised ? 2 : 1;
}
KAIDAN_TEST_CHILD(firstStart, firstStartChild)

// Holds the folder given as the argument until it is killed.
static int holdFolderChild()
{
    InstanceGuard guard;
    if (guard.acquire(QCoreApplication::arguments().value(1)) != InstanceGuard::Outcome::Acquired)
        return 1;
    std::printf("held\n");
    std::fflush(stdout);
    QThread::sleep(60);
    return 0;
}
KAIDAN_TEST_CHILD(holdFolder, holdFolderChild)

class TestStartupSafety : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }
    void cleanup() { Startup::setBackupChooser({}); }

    // Failed logins are counted per user in the database: a restart does not
    // start them again, and one user's failures hold up no other user.
    void loginFailuresOutlastARestart()
    {
        TestEnv env;
        QVERIFY(ADOHelper::UpdateData(QStringLiteral("UPDATE tb_User SET PWD = ? WHERE UserName = ?"),
                                      {PasswordHash::hash(QStringLiteral("k3y")), QStringLiteral("admin")}));
        addUser(QStringLiteral("clerk"), QStringLiteral("pw"));
        const QDateTime start = Clock::now();
        {
            TfrmLogin dlg;
            dlg.show();
            for (int i = 1; i <= 5; ++i)
                tryLogin(dlg, QStringLiteral("admin"), QStringLiteral("guess%1").arg(i));
            QVERIFY2(env.sink.lastText().endsWith(QStringLiteral("已连续失败 5 次，请 5 秒后再试。")),
                     qPrintable(env.sink.lastText()));
        }
        // The program ends and starts again.
        Database::close();
        QVERIFY(Database::open(AppPaths::databaseFile()).ok);
        const LoginCheck::Failures kept = LoginCheck::failuresOf(QStringLiteral("ADMIN"));
        QCOMPARE(kept.count, 5);
        QCOMPARE(kept.last, start);

        Clock::setFixed(start.addSecs(2));
        TfrmLogin dlg;
        dlg.show();
        tryLogin(dlg, QStringLiteral("ADMIN"), QStringLiteral("k3y"));
        QCOMPARE(env.sink.lastText(), QStringLiteral("登录失败次数过多，请 3 秒后再试。"));
        QVERIFY(dlg.isVisible());

        Clock::setFixed(start.addSecs(6));
        tryLogin(dlg, QStringLiteral("admin"), QStringLiteral("k3y"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(LoginCheck::failuresOf(QStringLiteral("admin")).count, 0);

        // Another user was never held up.
        TfrmLogin other;
        other.show();
        tryLogin(other, QStringLiteral("clerk"), QStringLiteral("pw"));
        QCOMPARE(other.result(), int(QDialog::Accepted));
    }

    // A clock put back does not lock a user out for the time it went back.
    void clockPutBackWaitsNoLonger()
    {
        const QDateTime now(QDate(2026, 3, 31), QTime(10, 0, 0));
        const LoginCheck::Failures f{5, now.addDays(1)};
        QCOMPARE(LoginCheck::retryAt(f, now), now.addSecs(5));
        QCOMPARE(LoginCheck::retryAt({4, now}, now), QDateTime());
        QCOMPARE(LoginCheck::retryAt({6, now.addSecs(-10)}, now), QDateTime());
    }

    // A database without an active account: the user is told nobody can
    // log in and is offered a restore.
    void nobodyCanLogInOffersRestore_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("chooses");
        QTest::addColumn<bool>("goesOn");
        QTest::newRow("declined") << false << false << false;
        QTest::newRow("no file chosen") << true << false << false;
        QTest::newRow("restored") << true << true << true;
    }
    void nobodyCanLogInOffersRestore()
    {
        QFETCH(bool, answer);
        QFETCH(bool, chooses);
        QFETCH(bool, goesOn);
        TestEnv env;
        const BackupStore::BackupResult taken = BackupStore::backup(env.path(QStringLiteral("kept")));
        QVERIFY(taken.ok);
        QVERIFY(ADOHelper::UpdateData(QStringLiteral("UPDATE tb_User SET Status = ?"), {QStringLiteral("失效")}));
        env.sink.answers = {answer};
        Startup::setBackupChooser([&](const QString &) { return chooses ? taken.file : QString(); });
        QCOMPARE(Startup::ensureSomeoneCanLogIn(), goesOn);
        QCOMPARE(env.sink.count(Kind::Confirm), 1);
        QVERIFY(env.sink.messages.first().text.contains(QStringLiteral("没有任何有效的用户账号")));
        QSqlQuery q;
        QVERIFY(ADOHelper::GetQuery(q, QStringLiteral("SELECT COUNT(*) FROM tb_User WHERE Status = ?"),
                                    {GlobalHelper::StatusActive}));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt() > 0, goesOn);
    }

    // An empty settings file at start is kept aside and told about.
    void emptySettingsFileIsToldAtStart()
    {
        TestEnv env(false);
        {
            QFile f(AppPaths::configFile());
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        }
        QVERIFY(Startup::prepareData(AppPaths::dataDir()));
        QCOMPARE(env.sink.count(Kind::Warning), 1);
        QVERIFY2(env.sink.lastText().contains(QStringLiteral("Config.ini")), qPrintable(env.sink.lastText()));
        QCOMPARE(QDir(AppPaths::dataDir()).entryList({QStringLiteral("Config.ini.empty-*")}, QDir::Files).size(), 1);
    }

    // Several first starts at once on a new folder: one holds it, the others
    // hand over to it, and none reports a file it could not write (the
    // folder is seeded under the lock) or dies of a closed socket.
    void simultaneousFirstStarts()
    {
        TestEnv env(false);
        const QString dir = env.path(QStringLiteral("新的数据"));
        std::vector<std::unique_ptr<QProcess>> starts;
        for (int i = 0; i < 4; ++i)
            starts.emplace_back(TestRunner::startChild("firstStart", {dir}));
        int holders = 0;
        for (auto &p : starts) {
            QVERIFY(p->waitForFinished(30000));
            const QString err = QString::fromUtf8(p->readAllStandardOutput());
            QCOMPARE(p->exitStatus(), QProcess::NormalExit);
            QVERIFY2(p->exitCode() == 0 || p->exitCode() == 2, qPrintable(err));
            QVERIFY2(!err.contains(QStringLiteral("无法写入")), qPrintable(err));
            holders += p->exitCode() == 0 ? 1 : 0;
        }
        QVERIFY(holders >= 1);
        QVERIFY(QFileInfo(dir + QStringLiteral("/Language/English.ini")).size() > 0);
    }

    // A program killed outright (power cut, kill -9) leaves its lock file
    // behind; the next start takes the folder at once, while a living
    // holder still keeps it.
    void killedHolderLeavesTheFolderFree()
    {
        TestEnv env(false);
        std::unique_ptr<QProcess> holder(TestRunner::startChild("holdFolder", {env.dir()}));
        QVERIFY(holder->waitForReadyRead(30000));
        QCOMPARE(holder->readAllStandardOutput().trimmed(), QByteArray("held"));
        {
            InstanceGuard second;
            QCOMPARE(second.acquire(env.dir()), InstanceGuard::Outcome::OtherRaised);
        }
        holder->kill();
        QVERIFY(holder->waitForFinished(10000));
        QVERIFY(QFileInfo::exists(QDir(env.dir()).filePath(QStringLiteral("kaidan.lock"))));
        InstanceGuard next;
        QCOMPARE(next.acquire(env.dir()), InstanceGuard::Outcome::Acquired);
    }

    // A folder from an older version: the language in use is brought up to
    // date before its login shows, the others by the time it is on screen.
    void languageFilesToppedUpByTheLogin()
    {
        TestEnv env(false);
        const QString english = AppPaths::languageDir() + QStringLiteral("/English.ini");
        QDir().mkpath(AppPaths::languageDir());
        {
            QFile f(english);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[Translations]\n保存=Keep it\n");
        }
        QVERIFY(Startup::prepareData(AppPaths::dataDir()));
        const QString t = QStringLiteral("Translations");
        QString seen;
        QTimer::singleShot(0, [&] {
            QWidget *login = nullptr;
            // Waited for with a limit; the comparison below tells what came.
            const bool came = QTest::qWaitFor([&] {
                login = QApplication::activeModalWidget();
                seen = IniHelper::ReadIniString(t, QStringLiteral("关于"), QString(), english);
                return login && !seen.isEmpty();
            }, 5000);
            Q_UNUSED(came);
            if (login)
                QTest::keyClick(login, Qt::Key_Escape);
        });
        QVERIFY(!ShowLogin());
        QCOMPARE(seen, QStringLiteral("About"));
        QCOMPARE(IniHelper::ReadIniString(t, QStringLiteral("保存"), QString(), english), QStringLiteral("Keep it"));
    }
};

KAIDAN_TEST(TestStartupSafety)
#include "tst_StartupSafety.moc"
