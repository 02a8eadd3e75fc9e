/*
 * Checks that PasswordHash::trimPassword strips blanks of several kinds from both ends while
 * keeping inner ones. It also checks that a password saved through UserStore::add passes
 * LoginCheck::check when only the blanks around it differ from what is typed at login. Each login
 * row builds a fresh TestEnv and acts as an administrator so that the account can be added.
 */
#include "GlobalHelper.h"
#include "LoginCheck.h"
#include "PasswordHash.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "UserStore.h"

#include <QTest>

// The accounts window and the login must agree on what a password is, or a
// password saved with a blank typed by an input method can never log in.
class TestPasswordBlanks : public QObject {
    Q_OBJECT
private slots:
    // Rows cover ASCII spaces, a tab with CR/LF, the full-width blank U+3000 and the no-break
    // blank U+00A0. The last row shows that only the ends are trimmed: " p w " keeps its middle
    // blank.
    void trimming_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::newRow("ascii blanks") << QStringLiteral("  pw  ") << QStringLiteral("pw");
        QTest::newRow("tab and line break") << QStringLiteral("\tpw\r\n") << QStringLiteral("pw");
        QTest::newRow("full-width blank") << QStringLiteral("\u3000pw\u3000") << QStringLiteral("pw");
        QTest::newRow("no-break blank") << QStringLiteral("\u00A0pw") << QStringLiteral("pw");
        QTest::newRow("blank inside stays") << QStringLiteral(" p w ") << QStringLiteral("p w");
    }
    void trimming()
    {
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QCOMPARE(PasswordHash::trimPassword(typed), password);
    }

    // Each row puts the full-width blank on a different side of the save/login pair. A trim done
    // on only one of the two paths therefore fails at least one row.
    void savedPasswordLogsIn_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("typedAtLogin");
        QTest::newRow("full-width saved, plain typed") << QStringLiteral("\u3000123") << QStringLiteral("123");
        QTest::newRow("plain saved, full-width typed") << QStringLiteral("123") << QStringLiteral("123\u3000");
        QTest::newRow("both full-width") << QStringLiteral("\u3000123") << QStringLiteral("\u3000123");
    }
    void savedPasswordLogsIn()
    {
        QFETCH(QString, saved);
        QFETCH(QString, typedAtLogin);
        TestEnv env;
        // The current user is made an administrator before UserStore::add is called with
        // UserActor::current(). The Done expected below depends on that identity.
        GlobalHelper::CurrentUserName = QStringLiteral("admin");
        GlobalHelper::CurrentPower = GlobalHelper::PowerAdmin;
        UserAccount a;
        a.userName = QStringLiteral("li");
        a.realName = QStringLiteral("李四");
        a.power = GlobalHelper::PowerUser;
        a.status = GlobalHelper::StatusActive;
        QCOMPARE(UserStore::add(UserActor::current(), a, saved), UserStore::Result::Done);
        QCOMPARE(LoginCheck::check(QStringLiteral("li"), typedAtLogin).outcome, LoginCheck::Outcome::LoggedIn);
    }
};

KAIDAN_TEST(TestPasswordBlanks)
#include "tst_PasswordBlanks.moc"
