#include "LoginCheck.h"

#include "ADOHelper.h"
#include "GlobalHelper.h"
#include "PasswordHash.h"

#include <QSqlQuery>

namespace LoginCheck
{

QString foldedName(const QString &name)
{
    return name.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

Result check(const QString &userName, const QString &password)
{
    Result r;
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q,
                             QStringLiteral("SELECT UserName, RealName, Power, PWD FROM tb_User "
                                            "WHERE Status = ? ORDER BY ID"),
                             {GlobalHelper::StatusActive})) {
        r.outcome = Outcome::QueryFailed;
        return r;
    }
    const QString pwd = PasswordHash::trimPassword(password);
    const QString typed = foldedName(userName);
    // A name typed in full-width letters ("ａｄｍｉｎ", as a Chinese input
    // method gives) or another case is the same name. Older data may hold
    // names differing only so; the first whose password matches logs in.
    while (q.next()) {
        if (foldedName(q.value(0).toString()) != typed)
            continue;
        if (PasswordHash::verify(q.value(3).toString(), pwd)) {
            r.outcome = Outcome::LoggedIn;
            r.userName = q.value(0).toString();
            r.realName = q.value(1).toString();
            r.power = q.value(2).toString();
            return r;
        }
    }
    return r;
}

bool adminPasswordEmpty()
{
    QSqlQuery q;
    if (!q.prepare(QStringLiteral("SELECT PWD FROM tb_User WHERE UserName = ? COLLATE NOCASE ORDER BY ID")))
        return false;
    q.addBindValue(QStringLiteral("admin"));
    if (!q.exec() || !q.next())
        return false;
    return PasswordHash::verify(q.value(0).toString(), QString());
}

int waitSeconds(int failures)
{
    if (failures < FreeAttempts)
        return 0;
    const int doublings = qMin(failures - FreeAttempts, 6);
    return qMin(5 << doublings, 300);
}

} // namespace LoginCheck
