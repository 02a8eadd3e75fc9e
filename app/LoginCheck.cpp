#include "LoginCheck.h"

#include "ADOHelper.h"
#include "GlobalHelper.h"
#include "PasswordHash.h"

#include <QSqlQuery>

namespace LoginCheck
{

Result check(const QString &userName, const QString &password)
{
    Result r;
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q,
                             QStringLiteral("SELECT UserName, RealName, Power, PWD FROM tb_User "
                                            "WHERE UserName = ? COLLATE NOCASE AND Status = ? ORDER BY ID"),
                             {userName, GlobalHelper::StatusActive})) {
        r.outcome = Outcome::QueryFailed;
        return r;
    }
    const QString pwd = PasswordHash::trimPassword(password);
    // Older data may hold names differing only in case; the first whose
    // password matches logs in.
    while (q.next()) {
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

} // namespace LoginCheck
