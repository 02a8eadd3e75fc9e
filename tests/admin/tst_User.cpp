/*
 * Checks account rights at three levels: the pure rights table, UserStore actions against the
 * tb_User table, and the TfrmUser window. The store and window tests each get a new TestEnv and
 * three seeded accounts per test. Besides admin this gives boss as an administrator, and clerk and
 * other as ordinary users. The helpers read rows back by user name, and actor() turns a name into
 * the acting login with a power. Expected messages are compared as full strings, and passwords are
 * checked only through PasswordHash::verify against the stored PWD column.
 */
#include "ADOHelper.h"
#include "FormDriver.h"
#include "GlobalHelper.h"
#include "PasswordHash.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmUser.h"
#include "UserStore.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSqlQuery>
#include <QTest>

#include <memory>

using GlobalHelper::PowerAdmin;
using GlobalHelper::PowerUser;
using GlobalHelper::StatusActive;
using GlobalHelper::StatusDisabled;
using R = UserStore::Result;

namespace
{

// admin, an ordinary administrator and two ordinary users.
void seedAccounts()
{
    // Inserts three rows with hashed passwords of the form "pw-" plus the user name. admin is not
    // inserted here, yet the add test counts four rows after seeding, so admin's row is already
    // there.
    for (const QStringList &a : {QStringList{"boss", "老板", PowerAdmin}, QStringList{"clerk", "小李", PowerUser},
                                 QStringList{"other", "小王", PowerUser}})
        QVERIFY(ADOHelper::InsertData(
            QStringLiteral("INSERT INTO tb_User(UserName, RealName, PWD, Power, Status) VALUES(?, ?, ?, ?, ?)"),
            {a[0], a[1], PasswordHash::hash(QStringLiteral("pw-") + a[0]), a[2], StatusActive}));
}

// Looks up the ID by user name, then lets UserStore::read fill the account from it. When no row
// matches, the untouched default account comes back, and the delete checks take its empty id as
// proof that the row is gone.
UserAccount account(const QString &userName)
{
    QSqlQuery q;
    ADOHelper::GetQuery(q, QStringLiteral("SELECT ID FROM tb_User WHERE UserName = ?"), {userName});
    UserAccount a;
    if (q.next())
        UserStore::read(q.value(0).toString(), &a);
    return a;
}

// Returns the stored PWD value as it is, or an empty string when the user does not exist. Tests
// pass it to PasswordHash::verify instead of comparing it with plain text.
QString pwd(const QString &userName)
{
    QSqlQuery q;
    ADOHelper::GetQuery(q, QStringLiteral("SELECT PWD FROM tb_User WHERE UserName = ?"), {userName});
    return q.next() ? q.value(0).toString() : QString();
}

// Keeps the name exactly as given, so "ADMIN" acts under that spelling with admin power.
UserActor actor(const QString &who)
{
    if (who == QLatin1String("ADMIN") || who == QLatin1String("admin"))
        return {who, PowerAdmin};
    if (who == QLatin1String("boss"))
        return {who, PowerAdmin};
    // "odd" gets a power that is neither PowerAdmin nor PowerUser, to test rights for an unknown
    // power.
    if (who == QLatin1String("odd"))
        return {who, QStringLiteral("访客")};
    // Any other name, clerk and other included, acts as an ordinary user.
    return {who, PowerUser};
}

} // namespace

// The rights table: who may change, delete, and set rights and status of
// which account.
class TestUserRights : public QObject
{
    Q_OBJECT
private slots:
    void table_data()
    {
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("rightsAndStatus");
        QTest::newRow("admin, own row") << "admin"
                                        << "admin" << true << false << false;
        // An actor spelled ADMIN on the target Admin is still expected to count as admin's own
        // row: it may change but neither delete nor set rights and status.
        QTest::newRow("ADMIN, own row") << "ADMIN"
                                        << "Admin" << true << false << false;
        QTest::newRow("admin, other") << "admin"
                                      << "clerk" << true << true << true;
        // An administrator other than admin may do nothing to admin's row.
        QTest::newRow("administrator, admin") << "boss"
                                              << "admin" << false << false << false;
        QTest::newRow("administrator, own row") << "boss"
                                                << "boss" << true << true << true;
        QTest::newRow("administrator, other") << "boss"
                                              << "clerk" << true << true << true;
        QTest::newRow("user, own row") << "clerk"
                                       << "clerk" << true << false << false;
        // For an ordinary user, a target that differs only in case is not the own row, so
        // everything is refused.
        QTest::newRow("user, own row other case") << "clerk"
                                                  << "Clerk" << false << false << false;
        QTest::newRow("user, other") << "clerk"
                                     << "other" << false << false << false;
        QTest::newRow("user, admin") << "clerk"
                                     << "admin" << false << false << false;
        // An unknown power gets no rights, even on its own row.
        QTest::newRow("unknown rights") << "odd"
                                        << "odd" << false << false << false;
    }
    void table()
    {
        QFETCH(QString, actor);
        QFETCH(QString, target);
        QFETCH(bool, change);
        QFETCH(bool, remove);
        QFETCH(bool, rightsAndStatus);
        const UserRights r = UserStore::rightsFor(::actor(actor), target);
        QCOMPARE(r.change, change);
        QCOMPARE(r.remove, remove);
        QCOMPARE(r.rightsAndStatus, rightsAndStatus);
        // Adding is expected exactly when the actor's power is PowerAdmin: true for admin, ADMIN
        // and boss, false for clerk and odd.
        QCOMPARE(UserStore::canAdd(::actor(actor)), ::actor(actor).power == PowerAdmin);
    }
};

// The same rights enforced where the change is made, whatever the window
// shows: each action against the database, with its message.
class TestUserStore : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private slots:
    // A new environment with freshly seeded accounts for every data row, so no action from one row
    // carries into the next.
    void init()
    {
        env = std::make_unique<TestEnv>();
        QVERIFY2(env->ok(), qPrintable(env->error()));
        seedAccounts();
    }
    void cleanup() { env.reset(); }

    void actions_data()
    {
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("target");
        // demote flips the power either way, so for clerk it is a promotion; taken gives the
        // target boss's full name.
        QTest::addColumn<QString>("action"); // rename, demote, disable, delete
        QTest::addColumn<QString>("message");
        const QString refusedChange = QStringLiteral("提示: 没有修改该帐号的权限！");
        const QString refusedDelete = QStringLiteral("提示: 没有删除该帐号的权限！");
        // admin may rename itself, but demoting, disabling or deleting itself is refused.
        QTest::newRow("admin renames itself") << "admin"
                                              << "admin"
                                              << "rename"
                                              << "提示: 修改成功！";
        QTest::newRow("admin demotes itself") << "admin"
                                              << "admin"
                                              << "demote" << refusedChange;
        QTest::newRow("admin disables itself") << "admin"
                                               << "admin"
                                               << "disable" << refusedChange;
        QTest::newRow("admin deletes itself") << "admin"
                                              << "admin"
                                              << "delete" << refusedDelete;
        QTest::newRow("admin demotes boss") << "admin"
                                            << "boss"
                                            << "demote"
                                            << "提示: 修改成功！";
        QTest::newRow("admin deletes clerk") << "admin"
                                             << "clerk"
                                             << "delete"
                                             << "提示: 删除成功！";
        QTest::newRow("boss renames admin") << "boss"
                                            << "admin"
                                            << "rename" << refusedChange;
        QTest::newRow("boss deletes admin") << "boss"
                                            << "admin"
                                            << "delete" << refusedDelete;
        QTest::newRow("boss disables clerk") << "boss"
                                             << "clerk"
                                             << "disable"
                                             << "提示: 修改成功！";
        // boss may delete its own row, unlike admin or an ordinary user.
        QTest::newRow("boss deletes itself") << "boss"
                                             << "boss"
                                             << "delete"
                                             << "提示: 删除成功！";
        QTest::newRow("clerk renames itself") << "clerk"
                                              << "clerk"
                                              << "rename"
                                              << "提示: 修改成功！";
        QTest::newRow("clerk promotes itself") << "clerk"
                                               << "clerk"
                                               << "demote" << refusedChange;
        QTest::newRow("clerk deletes itself") << "clerk"
                                              << "clerk"
                                              << "delete" << refusedDelete;
        QTest::newRow("clerk renames other") << "clerk"
                                             << "other"
                                             << "rename" << refusedChange;
        QTest::newRow("clerk deletes admin") << "clerk"
                                             << "admin"
                                             << "delete" << refusedDelete;
        // The full name 老板 already belongs to boss, so giving it to clerk must fail with its own
        // message.
        QTest::newRow("full name of another") << "admin"
                                              << "clerk"
                                              << "taken"
                                              << "提示: 真实姓名已存在！";
    }
    void actions()
    {
        QFETCH(QString, actor);
        QFETCH(QString, target);
        QFETCH(QString, action);
        QFETCH(QString, message);
        // The target is read fresh from the table so that the edit starts from the stored values.
        const UserAccount before = account(target);
        QVERIFY(!before.id.isEmpty());
        UserAccount edit = before;
        // The verb is built into the message, for example Done with 修改 gives "提示: 修改成功！" and
        // Refused with 删除 gives "提示: 没有删除该帐号的权限！".
        QString verb = QStringLiteral("修改");
        R r;
        if (action == QLatin1String("delete")) {
            verb = QStringLiteral("删除");
            r = UserStore::remove(::actor(actor), before.id);
        } else {
            if (action == QLatin1String("rename"))
                edit.realName = QStringLiteral(" 新名字 ");
            else if (action == QLatin1String("taken"))
                edit.realName = QStringLiteral("老板");
            else if (action == QLatin1String("demote"))
                edit.power = before.power == PowerAdmin ? PowerUser : PowerAdmin;
            else
                edit.status = StatusDisabled;
            // An empty password leaves the stored one unchanged, as the passwords test shows.
            r = UserStore::update(::actor(actor), edit, QString());
        }
        QCOMPARE(UserStore::message(r, verb), message);
        const bool done = r == R::Done;
        const UserAccount after = account(target);
        // A delete that succeeded leaves no row, so account() returns an empty id; a refused one
        // leaves the id in place.
        if (action == QLatin1String("delete")) {
            QCOMPARE(after.id.isEmpty(), done);
        } else if (done) {
            QCOMPARE(after.realName, edit.realName.trimmed());
            QCOMPARE(after.power, edit.power);
            QCOMPARE(after.status, edit.status);
        } else {
            // A refused update must leave name, power and status exactly as they were.
            QCOMPARE(after.realName, before.realName);
            QCOMPARE(after.power, before.power);
            QCOMPARE(after.status, before.status);
        }
        // admin keeps its row, its rights and its status whatever happened.
        const UserAccount admin = account(QStringLiteral("admin"));
        QCOMPARE(admin.power, PowerAdmin);
        QCOMPARE(admin.status, StatusActive);
    }

    void add_data()
    {
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("userName");
        QTest::addColumn<QString>("realName");
        QTest::addColumn<QString>("message");
        // User name, full name and password are all padded with blanks, and a successful add
        // stores them trimmed.
        QTest::newRow("new") << "boss"
                             << " 小张 "
                             << " 张三 "
                             << "提示: 增加成功！";
        // ADMIN clashes with the existing admin, so user names are compared regardless of case.
        QTest::newRow("user name in other case") << "admin"
                                                 << "ADMIN"
                                                 << "管理二"
                                                 << "提示: 用户名已存在！";
        // 小李 is clerk's full name, so it is taken.
        QTest::newRow("full name taken") << "admin"
                                         << "zhang"
                                         << "小李"
                                         << "提示: 真实姓名已存在！";
        QTest::newRow("full name other case") << "admin"
                                              << "zhang"
                                              << "ADMIN"
                                              << "提示: 真实姓名已存在！";
        QTest::newRow("ordinary user") << "clerk"
                                       << "zhang"
                                       << "张三"
                                       << "提示: 没有增加帐号的权限！";
        // An apostrophe in the full name must be added like any other character.
        QTest::newRow("quote") << "admin"
                               << "oneil"
                               << "O'Neil"
                               << "提示: 增加成功！";
    }
    void add()
    {
        QFETCH(QString, actor);
        QFETCH(QString, userName);
        QFETCH(QString, realName);
        QFETCH(QString, message);
        // A new account has an empty id and starts as an active ordinary user.
        const R r = UserStore::add(::actor(actor), {QString(), userName, realName, PowerUser, StatusActive},
                                   QStringLiteral(" 秘密 "));
        QCOMPARE(UserStore::message(r, QStringLiteral("增加")), message);
        QSqlQuery q;
        QVERIFY(ADOHelper::GetQuery(q, QStringLiteral("SELECT COUNT(*) FROM tb_User")) && q.next());
        // Four rows exist after seeding, so a successful add makes five and a refused one leaves
        // four.
        QCOMPARE(q.value(0).toInt(), r == R::Done ? 5 : 4);
        if (r == R::Done) {
            // The row is looked up by the trimmed user name, so a padded name like " 小张 " must
            // have been stored as 小张.
            const UserAccount a = account(userName.trimmed());
            QCOMPARE(a.realName, realName.trimmed());
            QVERIFY(PasswordHash::verify(pwd(a.userName), QStringLiteral("秘密")));
        }
    }

    // Both password fields empty on a change keeps the password; a new one
    // replaces it; a new account may start without one. Only hashes are kept.
    void passwords()
    {
        const UserAccount clerk = account(QStringLiteral("clerk"));
        // An empty password keeps the old one, so pw-clerk still verifies.
        QCOMPARE(UserStore::update(actor(QStringLiteral("clerk")), clerk, QString()), R::Done);
        QVERIFY(PasswordHash::verify(pwd(QStringLiteral("clerk")), QStringLiteral("pw-clerk")));
        // The padded new password verifies as "neu", so it is trimmed before hashing.
        QCOMPARE(UserStore::update(actor(QStringLiteral("clerk")), clerk, QStringLiteral(" neu ")), R::Done);
        QVERIFY(PasswordHash::verify(pwd(QStringLiteral("clerk")), QStringLiteral("neu")));
        // The stored value does not contain the plain text, so only a hash is kept.
        QVERIFY(!pwd(QStringLiteral("clerk")).contains(QStringLiteral("neu")));
        QCOMPARE(UserStore::add(actor(QStringLiteral("admin")), {QString(), "nopw", "无密码", PowerUser, StatusActive},
                                QString()),
                 R::Done);
        // An account added without a password verifies against the empty string.
        QVERIFY(PasswordHash::verify(pwd(QStringLiteral("nopw")), QString()));
        // Cleared only when asked for explicitly.
        QCOMPARE(UserStore::update(actor(QStringLiteral("clerk")), clerk, QString(), true), R::Done);
        QVERIFY(PasswordHash::verify(pwd(QStringLiteral("clerk")), QString()));
    }

    // A list loaded before another window changed the rows is no way round.
    void staleList()
    {
        UserAccount other = account(QStringLiteral("other"));
        // The row is deleted behind the store, as another window might do, while its old id stays
        // in hand.
        QVERIFY(ADOHelper::DeleteData(QStringLiteral("DELETE FROM tb_User WHERE UserName = 'other'")));
        QCOMPARE(UserStore::remove(actor(QStringLiteral("admin")), other.id), R::NotFound);
        QCOMPARE(UserStore::message(R::NotFound, QStringLiteral("删除")), QStringLiteral("提示: 删除失败！"));
        // An id that now belongs to admin is checked against admin's row.
        UserAccount admin = account(QStringLiteral("admin"));
        // Name and power are edited to make admin's row look like an ordinary account. boss is
        // still refused because the rights follow the stored row, not the name passed in.
        admin.userName = QStringLiteral("somebody");
        admin.power = PowerUser;
        QCOMPARE(UserStore::update(actor(QStringLiteral("boss")), admin, QString()), R::Refused);
        QCOMPARE(UserStore::remove(actor(QStringLiteral("boss")), admin.id), R::Refused);
    }
};

// The window: buttons and lists follow the rights of the clicked row.
class TestUserForm : public QObject
{
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<TfrmUser> form;

    // Sets the global login before the form is built, so the window opens under that user's
    // rights. The form is kept in a member so that cleanup can destroy it.
    FormDriver open(const QString &who)
    {
        const UserActor a = actor(who);
        GlobalHelper::CurrentUserName = a.userName;
        GlobalHelper::CurrentPower = a.power;
        form = std::make_unique<TfrmUser>();
        FormDriver d{form.get()};
        d.show();
        return d;
    }

private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        QVERIFY2(env->ok(), qPrintable(env->error()));
        seedAccounts();
    }
    void cleanup()
    {
        // Releases the window before the environment it was opened in.
        form.reset();
        env.reset();
    }

    void rowClick_data()
    {
        QTest::addColumn<QString>("actor");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<bool>("lists");
        QTest::newRow("admin, own") << "admin"
                                    << "admin" << true << false << false;
        QTest::newRow("admin, other") << "admin"
                                      << "clerk" << true << true << true;
        QTest::newRow("boss, admin") << "boss"
                                     << "admin" << false << false << false;
        QTest::newRow("clerk, own") << "clerk"
                                    << "clerk" << true << false << false;
        QTest::newRow("clerk, other") << "clerk"
                                      << "boss" << false << false << false;
    }
    void rowClick()
    {
        QFETCH(QString, actor);
        QFETCH(QString, row);
        QFETCH(bool, change);
        QFETCH(bool, remove);
        QFETCH(bool, lists);
        FormDriver d = open(actor);
        // clerk is the only ordinary user among these actors, so only clerk has btnAdd disabled
        // when the window opens.
        QCOMPARE(d.enabled("btnAdd"), actor != QLatin1String("clerk"));
        // Finds the row by the user name in column 2 and selects it.
        d.clickRow(d.findRow(2, row));
        QCOMPARE(d.edit("edtUserName")->text(), row);
        // Once a row is selected, the user name is locked and adding is off, whatever the rights.
        QVERIFY(!d.enabled("edtUserName"));
        QVERIFY(!d.enabled("btnAdd"));
        QCOMPARE(d.enabled("btnUpdate"), change);
        QCOMPARE(d.enabled("btnDelete"), remove);
        // The power and status lists follow the rightsAndStatus right of the rights table.
        QCOMPARE(d.enabled("cbPower"), lists);
        QCOMPARE(d.enabled("cbStatus"), lists);
        QVERIFY(d.edit("edtPWD")->text().isEmpty()); // stored passwords never reach the fields
        // btnClean drops the selection and returns to add mode, unlocking the user name and
        // disabling btnUpdate.
        d.click("btnClean");
        QVERIFY(d.enabled("edtUserName") && !d.enabled("btnUpdate"));
    }

    void addAndChange()
    {
        FormDriver d = open(QStringLiteral("admin"));
        // Admin clashes with the existing admin regardless of case, and focus goes back to the
        // user name field.
        d.type("edtUserName", QStringLiteral("Admin"));
        d.type("edtRealName", QStringLiteral("王"));
        d.click("btnAdd");
        QCOMPARE(d.msg(), QStringLiteral("提示: 用户名已存在！"));
        QCOMPARE(QApplication::focusWidget(), d.edit("edtUserName"));
        d.type("edtUserName", QStringLiteral(" wang "));
        d.type("edtPWD", QStringLiteral("a1"));
        d.type("edtConfPWD", QStringLiteral("a2"));
        d.click("btnAdd");
        QCOMPARE(d.msg(), QStringLiteral("提示: 两次输入的密码不相同！"));
        // "a1 " matches "a1" here, so the two password fields are compared after trimming.
        d.type("edtConfPWD", QStringLiteral("a1 "));
        QTest::keyClick(d.edit("edtConfPWD"), Qt::Key_Return); // Enter adds
        QCOMPARE(d.msg(), QStringLiteral("提示: 增加成功！"));
        QVERIFY(PasswordHash::verify(pwd(QStringLiteral("wang")), QStringLiteral("a1")));
        // The list is ordered by ascending ID, so the newest account is on the last row.
        QCOMPARE(d.grid()->cell(d.grid()->rows() - 1, 2), QStringLiteral("wang")); // ascending ID
        QVERIFY(d.edit("edtPWD")->text().isEmpty());

        // Changing the full name with empty password fields keeps the password.
        d.clickRow(d.findRow(2, QStringLiteral("wang")));
        d.type("edtRealName", QStringLiteral("王二"));
        d.click("btnUpdate");
        QCOMPARE(d.msg(), QStringLiteral("提示: 修改成功！"));
        QVERIFY(PasswordHash::verify(pwd(QStringLiteral("wang")), QStringLiteral("a1")));
        QCOMPARE(account(QStringLiteral("wang")).realName, QStringLiteral("王二"));
        // A successful change empties the fields.
        QCOMPARE(d.edit("edtRealName")->text(), QString());

        // Clearing the password is a tick of its own; it empties and locks
        // the password fields, and is gone once the row is let go.
        auto *clear = d.get<QCheckBox>("chkClearPWD");
        // The tick is disabled while no row is selected.
        QVERIFY(!clear->isEnabled());
        d.clickRow(d.findRow(2, QStringLiteral("wang")));
        QVERIFY(clear->isEnabled() && !clear->isChecked());
        d.type("edtPWD", QStringLiteral("zz"));
        // The click lands on the box itself, 8 pixels in, instead of on the caption.
        QTest::mouseClick(clear, Qt::LeftButton, {}, QPoint(8, clear->height() / 2));
        QVERIFY(clear->isChecked());
        QVERIFY(d.edit("edtPWD")->text().isEmpty() && !d.enabled("edtPWD") && !d.enabled("edtConfPWD"));
        d.click("btnUpdate");
        QCOMPARE(d.msg(), QStringLiteral("提示: 修改成功！"));
        QVERIFY(PasswordHash::verify(pwd(QStringLiteral("wang")), QString()));
        // After the update the tick is cleared and disabled again, and the password field is open.
        QVERIFY(!clear->isChecked() && !clear->isEnabled() && d.enabled("edtPWD"));

        // Deleting asks first, naming the account; No keeps it.
        d.clickRow(d.findRow(2, QStringLiteral("wang")));
        // The queued answers feed the confirmation question; false answers No.
        env->sink.answers = {false};
        d.click("btnDelete");
        QCOMPARE(env->sink.lastText(), QStringLiteral("确定要删除用户【wang】吗？删除后不能恢复！"));
        QVERIFY(d.findRow(2, QStringLiteral("wang")) > 0);
        env->sink.answers = {true};
        d.click("btnDelete");
        QCOMPARE(d.msg(), QStringLiteral("提示: 删除成功！"));
        QCOMPARE(d.findRow(2, QStringLiteral("wang")), -1);
        // After a delete no row is selected, so btnDelete is off.
        QVERIFY(!d.enabled("btnDelete"));
        // Selects the first row so that the screenshot shows a filled form.
        d.clickRow(1);
        grabIfAsked(form.get(), QStringLiteral("TfrmUser"));
    }
};

// Registers the three test classes.
KAIDAN_TEST(TestUserRights)
KAIDAN_TEST(TestUserStore)
KAIDAN_TEST(TestUserForm)
#include "tst_User.moc"
