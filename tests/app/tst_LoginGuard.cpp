/*
 * Qt Test cases for the guards around login: the no-password label sLabel1 and the answer kept for
 * it in the ini file, the growing wait after repeated failures, the whileChecking callback,
 * full-width names, the passwordUnset flag and the TfrmSetPassword dialog. Helpers reach past the
 * dialogs, reading and writing admin's hash in tb_User and the kept hint entry directly, so each
 * test can set up a state and then build a fresh TfrmLogin to see how it reacts. Waits are driven
 * through Clock::setFixed.
 */
#include "ADOHelper.h"
#include "Clock.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LoginCheck.h"
#include "PasswordHash.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmLogin.h"
#include "ufrmSetPassword.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

using MessageSink::Kind;

namespace
{

// Returns an empty string both when the query fails and when no row matches, so callers cannot
// tell the two apart.
QString storedHash(const QString &user)
{
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q, QStringLiteral("SELECT PWD FROM tb_User WHERE UserName = ?"), {user}) || !q.next())
        return QString();
    return q.value(0).toString();
}

// An empty pwd is hashed like any other, so clearing a password here stores the hash of an empty
// string rather than an empty column.
void setPassword(const QString &user, const QString &pwd)
{
    QVERIFY(ADOHelper::UpdateData(QStringLiteral("UPDATE tb_User SET PWD = ? WHERE UserName = ?"),
                                  {PasswordHash::hash(pwd), user}));
}

// Builds and shows a new dialog on each call, so the answer reflects the database and the kept
// hint at that moment; the dialog is destroyed on return.
bool noPasswordHintShown()
{
    TfrmLogin dlg;
    dlg.show();
    return dlg.findChild<QLabel *>(QStringLiteral("sLabel1"))->isVisible();
}

// Empty when nothing is kept; otherwise a fingerprint, a comma and a flag, which is 1 when the
// password was empty and 0 otherwise, as the checks below rely on.
QString keptHint()
{
    return IniHelper::ReadIniString(QString::fromLatin1(LoginCheck::HintSection),
                                    QString::fromLatin1(LoginCheck::HintKey), QString());
}

void keepHint(const QString &value)
{
    QVERIFY(IniHelper::WriteIniString(QString::fromLatin1(LoginCheck::HintSection),
                                      QString::fromLatin1(LoginCheck::HintKey), value));
}

// Each name character is a press event with key 0 and the character as its only text, with no
// release; the password is typed with keyClicks and Return is pressed in the password field.
void tryLogin(TfrmLogin &dlg, const QString &user, const QString &pwd)
{
    dlg.userNameBox()->lineEdit()->clear();
    // Input methods deliver whole characters, full-width ones included.
    for (QChar c : user) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(dlg.userNameBox()->lineEdit(), &press);
    }
    dlg.passwordEdit()->clear();
    QTest::keyClicks(dlg.passwordEdit(), pwd);
    QTest::keyClick(dlg.passwordEdit(), Qt::Key_Return);
}

} // namespace

class TestLoginGuard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    // "默认无密码" is said only while it is true.
    void noPasswordHintOnlyWhileTrue()
    {
        TestEnv env;
        {
            TfrmLogin dlg;
            dlg.show();
            QVERIFY(dlg.findChild<QLabel *>(QStringLiteral("sLabel1"))->isVisible());
        }
        setPassword(QStringLiteral("admin"), QStringLiteral("k3y"));
        TfrmLogin dlg;
        dlg.show();
        QVERIFY(!dlg.findChild<QLabel *>(QStringLiteral("sLabel1"))->isVisible());
    }

    // The hint's answer is kept beside a fingerprint of the stored hash, so
    // the login need not run a password check before it paints; whatever
    // changes the stored hash asks again.
    void noPasswordHintKeptPerStoredHash_data()
    {
        QTest::addColumn<QString>("before");     // admin's password at the first login window
        QTest::addColumn<QString>("now");        // and at the second
        QTest::addColumn<QString>("keptAnswer"); // written over the kept answer in between, if set
        QTest::addColumn<bool>("shownNow");
        QTest::newRow("cleared again") << "k3y" << "" << "" << true;
        QTest::newRow("set again to another") << "k3y" << "k4y" << "" << false;
        QTest::newRow("kept answer of another hash") << "k3y" << "k3y" << "0123456789abcdef0123456789abcdef,1"
                                                     << false;
        QTest::newRow("kept answer unreadable") << "" << "" << "garbage" << true;
        // Same hash: the kept answer stands, no check is run (so a forged one shows).
        QTest::newRow("same hash, kept answer used") << "k3y" << "k3y" << "=,1" << true;
    }
    void noPasswordHintKeptPerStoredHash()
    {
        QFETCH(QString, before);
        QFETCH(QString, now);
        QFETCH(QString, keptAnswer);
        QFETCH(bool, shownNow);
        TestEnv env;
        setPassword(QStringLiteral("admin"), before);
        // Before any change the label must match the password: shown only when it is empty.
        QCOMPARE(noPasswordHintShown(), before.isEmpty());
        const QString kept = keptHint();
        QVERIFY2(kept.endsWith(before.isEmpty() ? QStringLiteral(",1") : QStringLiteral(",0")), qPrintable(kept));
        if (now != before)
            setPassword(QStringLiteral("admin"), now);
        // A leading = keeps the current fingerprint and replaces the rest: a kept abc,0 with =,1
        // becomes abc,1, claiming no password while the hash is still k3y, and the label then
        // shows.
        if (keptAnswer.startsWith(QLatin1Char('=')))
            keepHint(kept.section(QLatin1Char(','), 0, 0) + keptAnswer.mid(1));
        else if (!keptAnswer.isEmpty())
            keepHint(keptAnswer);
        // A changed hash or an unreadable entry makes the dialog answer afresh from the hash; a
        // matching fingerprint makes it take the kept flag as is.
        QCOMPARE(noPasswordHintShown(), shownNow);
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // After five failures every try waits, longer each time; the right
    // password still gets in once the wait is over, admin included.
    void failuresMakeTheNextTryWait()
    {
        TestEnv env;
        setPassword(QStringLiteral("admin"), QStringLiteral("k3y"));
        const QDateTime start = Clock::now();
        TfrmLogin dlg;
        dlg.show();
        // The first four failures give the plain refusal; the fifth adds a 5 second wait.
        for (int i = 1; i <= 4; ++i)
            tryLogin(dlg, QStringLiteral("admin"), QStringLiteral("guess%1").arg(i));
        QVERIFY(!env.sink.lastText().contains(QStringLiteral("秒后再试")));
        tryLogin(dlg, QStringLiteral("admin"), QStringLiteral("guess5"));
        QVERIFY2(env.sink.lastText().endsWith(QStringLiteral("已连续失败 5 次，请 5 秒后再试。")),
                 qPrintable(env.sink.lastText()));

        // Within the wait even the right password is not checked.
        tryLogin(dlg, QStringLiteral("admin"), QStringLiteral("k3y"));
        QCOMPARE(env.sink.lastText(), QStringLiteral("登录失败次数过多，请 5 秒后再试。"));
        QVERIFY(dlg.isVisible());

        // At 6 s past start the 5 s wait is over; the sixth failure sets a 10 s wait, and at 17 s,
        // past 6 + 10 = 16, the right password is accepted.
        Clock::setFixed(start.addSecs(6));
        tryLogin(dlg, QStringLiteral("admin"), QStringLiteral("guess6"));
        QVERIFY(env.sink.lastText().endsWith(QStringLiteral("已连续失败 6 次，请 10 秒后再试。")));
        Clock::setFixed(start.addSecs(17));
        tryLogin(dlg, QStringLiteral("admin"), QStringLiteral("k3y"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(GlobalHelper::CurrentUserName, QStringLiteral("admin"));
        QVERIFY(!dlg.passwordUnset());
    }

    // The main window is built while a password is checked: that work runs
    // once, on the first try with a known name, on the window's own thread,
    // and never decides the outcome.
    void workWhileCheckingRunsOnce_data()
    {
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("firstPassword");
        QTest::addColumn<int>("runsAfterFirst");
        QTest::newRow("right password") << QStringLiteral("admin") << QStringLiteral("k3y") << 1;
        QTest::newRow("wrong password") << QStringLiteral("admin") << QStringLiteral("guess") << 1;
        QTest::newRow("unknown name") << QStringLiteral("nobody") << QStringLiteral("k3y") << 0;
    }
    void workWhileCheckingRunsOnce()
    {
        QFETCH(QString, firstName);
        QFETCH(QString, firstPassword);
        QFETCH(int, runsAfterFirst);
        TestEnv env;
        setPassword(QStringLiteral("admin"), QStringLiteral("k3y"));
        GlobalHelper::CurrentUserName.clear();
        // runs counts callback calls; onWindowThread stays true only if every call came on the
        // dialog's thread.
        int runs = 0;
        bool onWindowThread = true;
        TfrmLogin dlg;
        dlg.setWhileChecking([&] {
            ++runs;
            onWindowThread = onWindowThread && QThread::currentThread() == dlg.thread();
        });
        dlg.show();
        tryLogin(dlg, firstName, firstPassword);
        QCOMPARE(runs, runsAfterFirst);
        const bool right = firstName == QLatin1String("admin") && firstPassword == QLatin1String("k3y");
        // A refused try leaves the dialog open, and result() still holds QDialog's initial
        // Rejected value, which is what is compared here.
        QCOMPARE(dlg.result(), right ? int(QDialog::Accepted) : int(QDialog::Rejected));
        if (!right) {
            tryLogin(dlg, QStringLiteral("admin"), QStringLiteral("k3y"));
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            // After an unknown name the callback first runs on this known try; after a wrong
            // password it already ran, so the count stays at one either way.
            QCOMPARE(runs, 1);
        }
        QCOMPARE(GlobalHelper::CurrentUserName, QStringLiteral("admin"));
        QVERIFY(onWindowThread);
        QVERIFY(LoginCheck::lastHashMs() >= 0);
    }

    // Names typed in full-width letters, as a Chinese input method may give
    // them, are the same names.
    void fullWidthNameIsTheSameName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("full-width") << QStringLiteral("ａｄｍｉｎ");
        QTest::newRow("full-width capitals") << QStringLiteral("ＡＤＭＩＮ");
        QTest::newRow("mixed") << QStringLiteral("adＭin");
    }
    void fullWidthNameIsTheSameName()
    {
        QFETCH(QString, typed);
        TestEnv env;
        GlobalHelper::CurrentUserName.clear();
        TfrmLogin dlg;
        dlg.show();
        // Each typed form, with an empty password, must log in as the stored lower-case admin.
        tryLogin(dlg, typed, QString());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(GlobalHelper::CurrentUserName, QStringLiteral("admin"));
    }

    // An administrator who got in without a password is offered to set one.
    void emptyAdminPasswordIsOffered()
    {
        TestEnv env;
        TfrmLogin dlg;
        dlg.show();
        tryLogin(dlg, QStringLiteral("admin"), QString());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // passwordUnset reports that the administrator got in with an empty password, the case in
        // which setting one is offered.
        QVERIFY(dlg.passwordUnset());
    }

    void setPasswordDialog_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("message"); // empty: closed
        QTest::addColumn<QString>("stored");  // the password admin has afterwards
        QTest::newRow("set") << "n3w" << "n3w" << "btnOK" << "" << "n3w";
        QTest::newRow("blanks trimmed") << " n3w " << "n3w" << "btnOK" << "" << "n3w";
        QTest::newRow("mismatch") << "n3w" << "n3x" << "btnOK" << "提示: 两次输入的密码不一致！" << "";
        QTest::newRow("empty") << "" << "" << "btnOK" << "提示: 请输入新密码！" << "";
        QTest::newRow("later") << "n3w" << "n3w" << "btnLater" << "" << "";
    }
    void setPasswordDialog()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, button);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        TestEnv env;
        // admin's password is empty in a fresh environment, so rows that store nothing are
        // verified against the empty password.
        TfrmSetPassword dlg(QStringLiteral("admin"));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QTest::keyClicks(dlg.findChild<QLineEdit *>(QStringLiteral("edtNewPWD")), first);
        QTest::keyClicks(dlg.findChild<QLineEdit *>(QStringLiteral("edtNewPWD2")), second);
        // The button is found by the object name in the row: btnOK submits, btnLater closes
        // without storing.
        QTest::mouseClick(dlg.findChild<QPushButton *>(button), Qt::LeftButton);
        // The dialog stays open exactly when lblMsg shows a message; in the blanks-trimmed row the
        // padded first entry is accepted against the unpadded second, so blanks are trimmed before
        // the entries are compared and stored.
        QCOMPARE(dlg.isVisible(), !message.isEmpty());
        QCOMPARE(dlg.findChild<QLabel *>(QStringLiteral("lblMsg"))->text(), message);
        QVERIFY(PasswordHash::verify(storedHash(QStringLiteral("admin")), stored));
        QCOMPARE(env.sink.messages.size(), 0);
    }
};

KAIDAN_TEST(TestLoginGuard)
#include "tst_LoginGuard.moc"
