#pragma once
#include <QString>
#include <QStringList>

#include <vector>

// One row of tb_User as the accounts window shows it (never the password).
struct UserAccount {
    QString id;
    QString userName;
    QString realName;
    QString power;  // GlobalHelper::PowerAdmin or PowerUser
    QString status; // GlobalHelper::StatusActive or StatusDisabled
};

// Who is acting: the logged-in user.
struct UserActor {
    QString userName;
    QString power;
    static UserActor current(); // from GlobalHelper's current user
};

// What an actor may do to one account.
struct UserRights {
    bool change = false;
    bool remove = false;
    bool rightsAndStatus = false; // may set the account's rights and status
};

// The accounts of tb_User. The rights are checked here, against the row as
// the database holds it, so neither a stale list nor a second window lets an
// account do more than its rights allow; the built-in admin keeps its
// rights, its status and its row whoever asks.
namespace UserStore
{

enum class Result { Done, Refused, UserNameExists, RealNameExists, NotFound, Failed };

bool isAdminName(const QString &userName); // "admin" in any letter case
bool canAdd(const UserActor &actor);
UserRights rightsFor(const UserActor &actor, const QString &targetUserName);

// Ascending ID, row-major: running number, ID, user name, full name,
// rights, status. Returns the count, or -1 when the query failed.
int load(std::vector<QString> &cells);
// False (and account untouched) when there is no such row.
bool read(const QString &id, UserAccount *account);

// Names and password are trimmed. A new account may have an empty password.
Result add(const UserActor &actor, const UserAccount &account, const QString &password);
// The user name never changes. An empty password keeps the stored one
// unless clearPassword asks for an empty password explicitly.
Result update(const UserActor &actor, const UserAccount &account, const QString &password,
              bool clearPassword = false);
Result remove(const UserActor &actor, const QString &id);
// The actor's own password (trimmed, not empty), e.g. right after logging in
// without one.
Result setOwnPassword(const UserActor &actor, const QString &password);

// The status-line text of a result of add, change or delete.
QString message(Result result, const QString &action);

} // namespace UserStore
