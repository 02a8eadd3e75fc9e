#include "LoginCheck.h"

#include "ADOHelper.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "PasswordHash.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QSqlQuery>

#include <future>

namespace LoginCheck
{

QString foldedName(const QString &name)
{
    return name.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

namespace
{
qint64 g_lastHashMs = 0;
}

Result check(const QString &userName, const QString &password, const std::function<void()> &meanwhile)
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
    struct Account {
        QString userName, realName, power, hash;
    };
    QList<Account> named;
    while (q.next()) {
        if (foldedName(q.value(0).toString()) == typed)
            named.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    }
    q.finish(); // the work done meanwhile may use the connection
    g_lastHashMs = 0;
    if (named.isEmpty())
        return r;
    auto comparing = std::async(std::launch::async, [named, pwd] {
        QElapsedTimer t;
        t.start();
        qsizetype match = -1;
        for (qsizetype i = 0; i < named.size() && match < 0; ++i)
            if (PasswordHash::verify(named[i].hash, pwd))
                match = i;
        return std::make_pair(match, t.elapsed());
    });
    if (meanwhile)
        meanwhile();
    const auto [match, ms] = comparing.get();
    g_lastHashMs = ms;
    if (match < 0)
        return r;
    r.outcome = Outcome::LoggedIn;
    r.userName = named[match].userName;
    r.realName = named[match].realName;
    r.power = named[match].power;
    return r;
}

qint64 lastHashMs()
{
    return g_lastHashMs;
}

bool adminPasswordEmpty()
{
    QSqlQuery q;
    if (!q.prepare(QStringLiteral("SELECT PWD FROM tb_User WHERE UserName = ? COLLATE NOCASE ORDER BY ID")))
        return false;
    q.addBindValue(QStringLiteral("admin"));
    if (!q.exec() || !q.next())
        return false;
    const QString stored = q.value(0).toString();
    // Answering costs a full password check (slow on purpose), and the login
    // window waits for it before it can paint. The answer changes only with
    // the stored hash, so it is kept in the settings beside a fingerprint of
    // that hash; a salted hash's fingerprint tells nothing of the password.
    const QString print = QString::fromLatin1(
        QCryptographicHash::hash(stored.toUtf8(), QCryptographicHash::Sha256).toHex().left(32));
    const QString kept = IniHelper::ReadIniString(QString::fromLatin1(HintSection), QString::fromLatin1(HintKey),
                                                  QString());
    if (kept == print + QStringLiteral(",1"))
        return true;
    if (kept == print + QStringLiteral(",0"))
        return false;
    const bool empty = PasswordHash::verify(stored, QString());
    IniHelper::WriteIniString(QString::fromLatin1(HintSection), QString::fromLatin1(HintKey),
                              print + (empty ? QStringLiteral(",1") : QStringLiteral(",0")));
    return empty;
}

int waitSeconds(int failures)
{
    if (failures < FreeAttempts)
        return 0;
    const int doublings = qMin(failures - FreeAttempts, 6);
    return qMin(5 << doublings, 300);
}

namespace
{
const QString StampFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The count is kept quietly: a database that cannot take it must not keep
// anyone from logging in, nor show an error box at every try.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    if (!q.prepare(sql))
        return false;
    for (const QVariant &v : values)
        q.addBindValue(v);
    return q.exec();
}
} // namespace

Failures failuresOf(const QString &userName)
{
    Failures f;
    QSqlQuery q(Database::connection());
    if (run(q, QStringLiteral("SELECT Failures, LastFailure FROM tb_LoginFailure WHERE UserKey = ?"),
            {foldedName(userName)})
        && q.next()) {
        f.count = q.value(0).toInt();
        f.last = QDateTime::fromString(q.value(1).toString(), StampFormat);
    }
    return f;
}

Failures recordFailure(const QString &userName, const QDateTime &when)
{
    const QString key = foldedName(userName);
    Failures f = failuresOf(userName);
    f.count += 1;
    f.last = when;
    const QString stamp = when.toString(StampFormat);
    QSqlQuery q(Database::connection());
    if (!run(q, QStringLiteral("UPDATE tb_LoginFailure SET Failures = ?, LastFailure = ? WHERE UserKey = ?"),
             {f.count, stamp, key})
        || q.numRowsAffected() == 0)
        run(q, QStringLiteral("INSERT INTO tb_LoginFailure (UserKey, Failures, LastFailure) VALUES (?, ?, ?)"),
            {key, f.count, stamp});
    return f;
}

void clearFailures(const QString &userName)
{
    QSqlQuery q(Database::connection());
    run(q, QStringLiteral("DELETE FROM tb_LoginFailure WHERE UserKey = ?"), {foldedName(userName)});
}

QDateTime retryAt(const Failures &failures, const QDateTime &now)
{
    const int wait = waitSeconds(failures.count);
    if (wait == 0 || !failures.last.isValid())
        return QDateTime();
    const QDateTime last = failures.last > now ? now : failures.last;
    const QDateTime at = last.addSecs(wait);
    return at > now ? at : QDateTime();
}

} // namespace LoginCheck
