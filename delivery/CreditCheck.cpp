/*
 * Reads a customer's credit limit and balance, and measures how far a note's total would take the
 * balance past the limit. standing() gives the figures, over() compares, and overText() words the
 * result. refuses() reads the setting that decides between asking and refusing.
 */
#include "CreditCheck.h"

#include "ADOHelper.h"
#include "IniHelper.h"
#include "LedgerStore.h"
#include "NameKey.h"

#include <QSqlQuery>

namespace CreditCheck
{

std::optional<Standing> standing(const QString &customer, const QString &replacedNo)
{
    const QString name = customer.trimmed();
    if (name.isEmpty())
        return std::nullopt;
    const QString table = QStringLiteral("tb_Customer"), column = QStringLiteral("CustomerName");
    QSqlQuery q;
    q.setForwardOnly(true);
    // None when the query fails, no customer matches the folded name, or CreditLimit is NULL (no
    // limit); only the first row is used.
    if (!ADOHelper::GetQuery(q,
                             QStringLiteral("SELECT CreditLimit FROM tb_Customer WHERE %1")
                                 .arg(NameKey::equalsClause(table, column)),
                             {NameKey::bindValue(table, column, name)}) ||
        !q.next() || q.value(0).isNull())
        return std::nullopt;
    Standing s;
    s.limit = Money::fromCents(q.value(0).toLongLong());
    // With no ledger for the name, the balance keeps its default.
    if (const auto ledger = LedgerStore::LedgerOf(name))
        s.balance = ledger->balance;
    if (!replacedNo.isEmpty()) {
        QSqlQuery old;
        // Subtracts the replaced note's total, so an edited note is not counted twice: balance
        // 500.00, old note 120.00, giving 380.00.
        if (ADOHelper::GetQuery(old, QStringLiteral("SELECT TotalMoney FROM tb_DeliveryMain WHERE DeliveryNO = ?"),
                                {replacedNo}) &&
            old.next())
            s.balance = Money::fromCents(s.balance.cents() -
                                         Money::parse(old.value(0).toString()).value_or(Money()).cents());
    }
    return s;
}

std::optional<Money> over(const Standing &s, Money noteTotal)
{
    // Whole cents far below the type's range: plain sums cannot overflow.
    const qint64 after = s.balance.cents() + noteTotal.cents();
    // Reaching the limit exactly is allowed: limit 1000.00, balance 900.00, note 100.00 gives
    // none; a note of 150.00 gives 50.00.
    if (after <= s.limit.cents())
        return std::nullopt;
    return Money::fromCents(after - s.limit.cents());
}

QString overText(const QString &customer, const Standing &s, Money noteTotal)
{
    const Money beyond = over(s, noteTotal).value_or(Money());
    return QStringLiteral("客户【%1】应收余额 %2 元，加本单 %3 元，超出信用额度 %4 元 %5 元")
        .arg(customer.trimmed(), LedgerStore::balanceText(s.balance), noteTotal.toText(), s.limit.toText(),
             beyond.toText());
}

bool refuses()
{
    // Without the setting the page asks instead of refusing.
    return IniHelper::ReadIniBool(QStringLiteral("Main"), QStringLiteral("CreditLimitRefuse"), false);
}

} // namespace CreditCheck
