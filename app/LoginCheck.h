#pragma once
#include <QString>

// Checks a user name and password against the account table.
namespace LoginCheck
{

enum class Outcome { LoggedIn, Refused, QueryFailed };

struct Result {
    Outcome outcome = Outcome::Refused;
    QString userName; // as stored, whatever case was typed
    QString realName;
    QString power;
};

// The name is compared without letter case; only active accounts count.
// The password is checked against the stored hash here, never in SQL.
Result check(const QString &userName, const QString &password);

} // namespace LoginCheck
