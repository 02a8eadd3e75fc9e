#include "LoginCheck.h"

#include "ADOHelper.h"
#include "GlobalHelper.h"
#include "PasswordHash.h"

#include <QSqlQuery>

namespace LoginCheck
{

QString trimPassword(const QString &typed)
{
    qsizetype from = 0;
    qsizetype to = typed.size();
    while (from < to && typed.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && typed.at(to - 1).unicode() <= 0x20)
        --to;
    return typed.mid(from, to - from);
}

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
    const QString pwd = trimPassword(password);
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
