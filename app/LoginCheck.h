#pragma once
#include <QDateTime>
#include <QString>

#include <functional>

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

// A user name as compared at login: full-width forms and letter case folded.
QString foldedName(const QString &name);

// The name is compared without letter case or width; only active accounts count.
// The password is checked against the stored hash here, never in SQL.
// The hash comparison (slow on purpose) runs on another thread; meanwhile,
// if given, runs here in the meantime, once, when there is a hash to check.
Result check(const QString &userName, const QString &password, const std::function<void()> &meanwhile = {});
// How long the last check spent comparing hashes, in milliseconds.
qint64 lastHashMs();

// True while the built-in admin still logs in without a password. The answer
// is remembered in the settings (HintSection / HintKey) until the stored
// password changes, so the login window need not run a password check to paint.
bool adminPasswordEmpty();
inline constexpr char HintSection[] = "LoginHint";
inline constexpr char HintKey[] = "Admin";

// Failed logins in a row before each further try has to wait, and how long:
// the wait doubles from 5 seconds up to 5 minutes. Nobody is locked out for
// good, so the owner can always get back in.
constexpr int FreeAttempts = 5;
int waitSeconds(int failures);

// Failed logins in a row of one user name (compared as at login), kept in
// the database so a restart does not start them again.
struct Failures {
    int count = 0;
    QDateTime last; // time of the last failure
};
Failures failuresOf(const QString &userName);
// Counts one more failure at `when`; returns the new count and time.
Failures recordFailure(const QString &userName, const QDateTime &when);
void clearFailures(const QString &userName);
// No try of the name is checked before this; invalid when it may try now.
// A last failure later than now (the clock was put back) counts as now.
QDateTime retryAt(const Failures &failures, const QDateTime &now);

} // namespace LoginCheck
