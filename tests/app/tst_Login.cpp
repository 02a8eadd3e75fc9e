/*
 * Qt Test cases drive the login dialog TfrmLogin with simulated keys and clicks and check what
 * each path leaves behind: the dialog's result and visibility, the GlobalHelper current-user
 * globals, the LastLogin ini entry and the messages caught by env.sink. Each test builds its own
 * TestEnv before the dialog, and addUser writes accounts into that environment's tb_User.
 * outcomes_data supplies the rows (name, password, field that gets the key, key, expected
 * outcome), and outcomes replays each row against the same two seeded accounts.
 */
#include "ADOHelper.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "PasswordHash.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTest>

using MessageSink::Kind;

namespace
{

// Expected text of the single hint shown on every refused login; QCOMPARE checks it exactly, so
// the \r separators are part of the match.
const QString FailText = QStringLiteral("登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。");

// Stores the password through PasswordHash::hash, the form the dialog's check works against. A
// failed insert fails the test through QVERIFY, which returns only from this helper, so the
// calling test keeps running.
void addUser(const QString &name, const QString &real, const QString &pwd, const QString &power, const QString &status)
{
    QVERIFY(ADOHelper::InsertData(
        QStringLiteral("INSERT INTO tb_User (UserName, RealName, PWD, Power, Status) VALUES (?, ?, ?, ?, ?)"),
        {name, real, PasswordHash::hash(pwd), power, status}));
}

// Clearing first replaces the name the dialog preselects, admin on a fresh start, instead of
// appending to it.
void typeInto(QComboBox *box, const QString &text)
{
    box->lineEdit()->clear();
    QTest::keyClicks(box->lineEdit(), text);
}

} // namespace

class TestLogin : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    // A fresh environment has only admin, with an empty password: the dialog preselects that name,
    // focuses the empty password field, and a bare Return logs in as administrator without any
    // message.
    void firstStart()
    {
        TestEnv env;
        TfrmLogin dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("登录"));
        QCOMPARE(dlg.userNameBox()->currentText(), QStringLiteral("admin"));
        QCOMPARE(dlg.passwordEdit()->text(), QString());
        QCOMPARE(dlg.focusWidget(), dlg.passwordEdit());
        QCOMPARE(dlg.passwordEdit()->echoMode(), QLineEdit::Password);
        const QWidget *panel = dlg.findChild<QWidget *>(QStringLiteral("spnlLoginUI"));
        // Integer division by 10 allows a small offset: centres at 512 and 517 both give 51 and
        // pass, while 509 and 511 give 50 and 51 and fail.
        QCOMPARE(panel->geometry().center().x() / 10, dlg.rect().center().x() / 10);
        QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(GlobalHelper::CurrentUserName, QStringLiteral("admin"));
        QCOMPARE(GlobalHelper::CurrentPower, GlobalHelper::PowerAdmin);
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // Rows cover case folding, trimming of outer blanks only, disabled and unknown accounts, a
    // quoted name and Esc in either field; storedName is checked only for rows whose outcome is
    // in.
    void outcomes_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("keyIn"); // "pwd" or "user": where the key is pressed
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("outcome"); // "in", "refused", "ended"
        QTest::addColumn<QString>("storedName");

        const int ret = Qt::Key_Return;
        QTest::newRow("right password") << "zhang"
                                        << "s3cret"
                                        << "pwd" << ret << "in"
                                        << "zhang";
        QTest::newRow("keypad enter") << "zhang"
                                      << "s3cret"
                                      << "pwd" << int(Qt::Key_Enter) << "in"
                                      << "zhang";
        QTest::newRow("wrong password") << "zhang"
                                        << "S3cret"
                                        << "pwd" << ret << "refused"
                                        << "";
        QTest::newRow("unknown user") << "nobody"
                                      << ""
                                      << "pwd" << ret << "refused"
                                      << "";
        QTest::newRow("disabled account") << "li"
                                          << "pw"
                                          << "pwd" << ret << "refused"
                                          << "";
        QTest::newRow("blanks around password") << "zhang"
                                                << "  s3cret  "
                                                << "pwd" << ret << "in"
                                                << "zhang";
        QTest::newRow("blank inside password") << "zhang"
                                               << "s3 cret"
                                               << "pwd" << ret << "refused"
                                               << "";
        QTest::newRow("name in other case") << "ZHANG"
                                            << "s3cret"
                                            << "pwd" << ret << "in"
                                            << "zhang";
        QTest::newRow("enter in user name box") << "zhang"
                                                << "s3cret"
                                                << "user" << ret << "in"
                                                << "zhang";
        QTest::newRow("injection in name") << "' OR '1'='1"
                                           << ""
                                           << "pwd" << ret << "refused"
                                           << "";
        QTest::newRow("esc in password") << "zhang"
                                         << "s3cret"
                                         << "pwd" << int(Qt::Key_Escape) << "ended"
                                         << "";
        QTest::newRow("esc in user name") << "zhang"
                                          << ""
                                          << "user" << int(Qt::Key_Escape) << "ended"
                                          << "";
    }
    void outcomes()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, keyIn);
        QFETCH(int, key);
        QFETCH(QString, outcome);
        QFETCH(QString, storedName);

        TestEnv env;
        // zhang is an active ordinary user and li a disabled administrator, so the
        // disabled-account row is refused even with li's right password.
        addUser(QStringLiteral("zhang"), QStringLiteral("张三"), QStringLiteral("s3cret"), GlobalHelper::PowerUser,
                GlobalHelper::StatusActive);
        addUser(QStringLiteral("li"), QStringLiteral("李四"), QStringLiteral("pw"), GlobalHelper::PowerAdmin,
                GlobalHelper::StatusDisabled);
        // The globals outlive each test (firstStart leaves admin here), so they are cleared to
        // keep an earlier login from satisfying the empty-name checks below.
        GlobalHelper::CurrentUserName.clear();

        TfrmLogin dlg;
        dlg.show();
        typeInto(dlg.userNameBox(), user);
        QTest::keyClicks(dlg.passwordEdit(), password);
        QWidget *target =
            keyIn == QLatin1String("user") ? static_cast<QWidget *>(dlg.userNameBox()->lineEdit()) : dlg.passwordEdit();
        // Qt::Key_Enter is the keypad key, so it is sent with KeypadModifier as a real keypad
        // press would be.
        QTest::keyClick(target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

        // Read after the key press; refused rows expect it still to hold admin, so a refusal does
        // not overwrite it.
        const QString lastLogin =
            IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("LastLogin"), QString());
        if (outcome == QLatin1String("in")) {
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(!dlg.isVisible());
            // The stored name comes from the account, so typing ZHANG logs in as zhang, while
            // LastLogin keeps the typed case.
            QCOMPARE(GlobalHelper::CurrentUserName, storedName);
            QCOMPARE(GlobalHelper::CurrentRealName, QStringLiteral("张三"));
            QCOMPARE(GlobalHelper::CurrentPower, GlobalHelper::PowerUser);
            QCOMPARE(lastLogin, user); // as typed
            QCOMPARE(env.sink.messages.size(), 0);
        } else if (outcome == QLatin1String("refused")) {
            QVERIFY(dlg.isVisible());
            // Every refusal, whatever its cause, keeps the dialog open, raises exactly one hint
            // with the same text, empties the password and returns focus to it.
            QCOMPARE(env.sink.count(Kind::Hint), 1);
            QCOMPARE(env.sink.lastText(), FailText);
            QCOMPARE(dlg.passwordEdit()->text(), QString());
            QCOMPARE(dlg.focusWidget(), dlg.passwordEdit());
            QCOMPARE(GlobalHelper::CurrentUserName, QString());
            QCOMPARE(lastLogin, QStringLiteral("admin"));
        } else {
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
            QVERIFY(!dlg.isVisible());
            QCOMPARE(env.sink.messages.size(), 0);
            QCOMPARE(GlobalHelper::CurrentUserName, QString());
        }
    }

    // Renaming tb_User on Database::connection() makes the login query fail; the dialog must
    // report one error, stay open, and accept the same empty admin password once the table is
    // back, so the failed query blocks nothing afterwards.
    void failedQueryLeavesDialogUsable()
    {
        TestEnv env;
        TfrmLogin dlg;
        dlg.show();
        QVERIFY(QSqlQuery(Database::connection()).exec(QStringLiteral("ALTER TABLE tb_User RENAME TO tb_User_away")));
        QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
        QCOMPARE(env.sink.messages.size(), 1);
        QCOMPARE(env.sink.messages.first().kind, Kind::Error);
        QVERIFY(dlg.isVisible());

        QVERIFY(QSqlQuery(Database::connection()).exec(QStringLiteral("ALTER TABLE tb_User_away RENAME TO tb_User")));
        QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void closePictureEndsAndLoginPictureLogsIn()
    {
        TestEnv env;
        {
            // Scoped so the first dialog is destroyed before the second is built; clicking the
            // exit picture rejects it, while the login picture submits the preselected admin.
            TfrmLogin dlg;
            dlg.show();
            QTest::mouseClick(dlg.findChild<QWidget *>(QStringLiteral("imgExit")), Qt::LeftButton);
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        }
        TfrmLogin dlg;
        dlg.show();
        QTest::mouseClick(dlg.findChild<QWidget *>(QStringLiteral("imgLogin")), Qt::LeftButton);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    }

    void grabLoginWindow()
    {
        const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR");
        // Skipped unless the variable names a directory; the window is grabbed at a fixed 1024 by
        // 700 size and saved there as login.png.
        if (dir.isEmpty())
            QSKIP("set KAIDAN_GRAB_DIR to save pictures of the window");
        TestEnv env;
        TfrmLogin dlg;
        dlg.resize(1024, 700);
        dlg.show();
        QVERIFY(dlg.grab().save(dir + QStringLiteral("/login.png")));
    }
};

KAIDAN_TEST(TestLogin)
#include "tst_Login.moc"
