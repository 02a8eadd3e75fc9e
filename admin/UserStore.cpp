/*
 * Manages the accounts in tb_User: listing, reading, adding, changing, removing and setting one's
 * own password, and turns each Result into a message. rightsFor decides what an actor may do to an
 * account; update and remove read the stored row first and check those rights against it. An
 * account named admin, in any case and ignoring spaces, never gets the second or third right from
 * rightsFor, and remove's SQL also refuses to delete it. update and remove repeat the checked
 * values in their WHERE clause, so the write only touches the row that was checked.
 */
#include "UserStore.h"

#include "ADOHelper.h"
#include "DuplicateCheck.h"
#include "GlobalHelper.h"
#include "PasswordHash.h"

#include <QSqlQuery>

using GlobalHelper::PowerAdmin;
using GlobalHelper::PowerUser;
using GlobalHelper::StatusActive;
using GlobalHelper::StatusDisabled;

UserActor UserActor::current()
{
    return {GlobalHelper::CurrentUserName, GlobalHelper::CurrentPower};
}

namespace UserStore
{

namespace
{

// Trims before parsing, so " 12 " gives 12; text that is not a whole number returns false.
bool idValue(const QString &id, qlonglong *out)
{
    bool ok = false;
    *out = id.trimmed().toLongLong(&ok);
    return ok;
}

// Power and status must each be one of the two known values.
bool validChoice(const UserAccount &a)
{
    return (a.power == PowerAdmin || a.power == PowerUser) && (a.status == StatusActive || a.status == StatusDisabled);
}

} // namespace

bool isAdminName(const QString &userName)
{
    // " Admin " counts as the admin name.
    return userName.trimmed().compare(QLatin1String("admin"), Qt::CaseInsensitive) == 0;
}

bool canAdd(const UserActor &actor)
{
    return actor.power == PowerAdmin;
}

// An admin-power actor named admin gets all three rights on other accounts and only the first on
// an admin-named one; other admin-power actors get all three on accounts not named admin and none
// on admin ones. A user-power actor gets only the first right, and only on its own account; every
// other case gets none.
UserRights rightsFor(const UserActor &actor, const QString &target)
{
    const bool targetIsAdmin = isAdminName(target);
    if (actor.power == PowerAdmin) {
        if (isAdminName(actor.userName))
            return targetIsAdmin ? UserRights{true, false, false} : UserRights{true, true, true};
        return targetIsAdmin ? UserRights{} : UserRights{true, true, true};
    }
    if (actor.power == PowerUser && target == actor.userName)
        return {true, false, false};
    return {};
}

// Fills cells with six entries per account: a running number from 1, then ID, UserName, RealName,
// Power and Status. Returns the number of accounts, or -1 when the query fails, leaving cells as
// they were.
int load(std::vector<QString> &cells)
{
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q,
                             QStringLiteral("SELECT ID, UserName, RealName, Power, Status FROM tb_User ORDER BY ID")))
        return -1;
    cells.clear();
    int n = 0;
    while (q.next()) {
        cells.push_back(QString::number(++n));
        for (int c = 0; c < 5; ++c)
            cells.push_back(q.value(c).toString());
    }
    return n;
}

// False for an ID that does not parse, a failed query, or no such row; account is written only on
// success.
bool read(const QString &id, UserAccount *account)
{
    qlonglong key = 0;
    QSqlQuery q;
    if (!idValue(id, &key) ||
        !ADOHelper::GetQuery(
            q, QStringLiteral("SELECT ID, UserName, RealName, Power, Status FROM tb_User WHERE ID = ?"), {key}) ||
        !q.next())
        return false;
    *account = {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                q.value(4).toString()};
    return true;
}

// Checks run in order: right to add, non-empty trimmed names and valid choices, user name taken,
// real name taken, then the password hash; the first that fails decides the result.
Result add(const UserActor &actor, const UserAccount &input, const QString &password)
{
    if (!canAdd(actor))
        return Result::Refused;
    const QString userName = input.userName.trimmed();
    const QString realName = input.realName.trimmed();
    if (userName.isEmpty() || realName.isEmpty() || !validChoice(input))
        return Result::Failed;
    if (ADOHelper::Exists(QStringLiteral("tb_User"), QStringLiteral("UserName"), userName, true))
        return Result::UserNameExists;
    if (ADOHelper::Exists(QStringLiteral("tb_User"), QStringLiteral("RealName"), realName, true))
        return Result::RealNameExists;
    const QString hash = PasswordHash::hash(PasswordHash::trimPassword(password));
    if (hash.isEmpty())
        return Result::Failed;
    return ADOHelper::InsertData(
               QStringLiteral("INSERT INTO tb_User(UserName, RealName, PWD, Power, Status) VALUES(?, ?, ?, ?, ?)"),
               {userName, realName, hash, input.power, input.status})
               ? Result::Done
               : Result::Failed;
}

// The user name is never changed here. A new password is set only when it is non-empty after
// trimming, or when clearPassword is set, in which case the empty password is hashed.
Result update(const UserActor &actor, const UserAccount &input, const QString &password, bool clearPassword)
{
    UserAccount stored;
    if (!read(input.id, &stored))
        return Result::NotFound;
    const UserRights rights = rightsFor(actor, stored.userName);
    if (!rights.change)
        return Result::Refused;
    // Without the right to change power and status, the request is refused if either differs from
    // the stored value, even when everything else is allowed.
    if (!rights.rightsAndStatus && (input.power != stored.power || input.status != stored.status))
        return Result::Refused;
    const QString realName = input.realName.trimmed();
    if (realName.isEmpty() || !validChoice(input))
        return Result::Failed;
    const qlonglong key = stored.id.toLongLong();
    if (DuplicateCheck::TakenByOther(QStringLiteral("tb_User"), QStringLiteral("RealName"), realName, key))
        return Result::RealNameExists;

    QString sql = QStringLiteral("UPDATE tb_User SET RealName = ?, Power = ?, Status = ?");
    QVariantList params = {realName, input.power, input.status};
    const QString pwd = PasswordHash::trimPassword(password);
    if (!pwd.isEmpty() || clearPassword) {
        const QString hash = PasswordHash::hash(pwd);
        if (hash.isEmpty())
            return Result::Failed;
        sql += QStringLiteral(", PWD = ?");
        params << hash;
    }
    // The row must still be the one whose rights were checked.
    sql += QStringLiteral(" WHERE ID = ? AND UserName = ? AND Power = ? AND Status = ?");
    params << key << stored.userName << stored.power << stored.status;
    return ADOHelper::UpdateData(sql, params) ? Result::Done : Result::Failed;
}

// Rights are checked against the stored row, not the given id alone; the DELETE also keeps any
// admin-named row regardless of case.
Result remove(const UserActor &actor, const QString &id)
{
    UserAccount stored;
    if (!read(id, &stored))
        return Result::NotFound;
    if (!rightsFor(actor, stored.userName).remove)
        return Result::Refused;
    return ADOHelper::DeleteData(
               QStringLiteral("DELETE FROM tb_User WHERE ID = ? AND UserName = ? AND UserName <> ? COLLATE NOCASE"),
               {stored.id.toLongLong(), stored.userName, QStringLiteral("admin")})
               ? Result::Done
               : Result::Failed;
}

// Works by the actor's user name with no rights check; unlike update, an empty password after
// trimming is refused.
Result setOwnPassword(const UserActor &actor, const QString &password)
{
    const QString pwd = PasswordHash::trimPassword(password);
    if (actor.userName.isEmpty() || pwd.isEmpty())
        return Result::Failed;
    const QString hash = PasswordHash::hash(pwd);
    if (hash.isEmpty())
        return Result::Failed;
    return ADOHelper::UpdateData(QStringLiteral("UPDATE tb_User SET PWD = ? WHERE UserName = ?"),
                                 {hash, actor.userName})
               ? Result::Done
               : Result::Failed;
}

// Refused for adding has its own wording without the account; NotFound and Failed share the
// failure message.
QString message(Result result, const QString &action)
{
    switch (result) {
    case Result::Done:
        return QStringLiteral("提示: %1成功！").arg(action);
    case Result::Refused:
        return action == QStringLiteral("增加") ? QStringLiteral("提示: 没有增加帐号的权限！")
                                                : QStringLiteral("提示: 没有%1该帐号的权限！").arg(action);
    case Result::UserNameExists:
        return QStringLiteral("提示: 用户名已存在！");
    case Result::RealNameExists:
        return QStringLiteral("提示: 真实姓名已存在！");
    case Result::NotFound:
    case Result::Failed:
        break;
    }
    return QStringLiteral("提示: %1失败！").arg(action);
}

} // namespace UserStore
