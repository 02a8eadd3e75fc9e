#pragma once
#include "Money.h"

#include <QString>

#include <optional>

// A customer's credit limit against what they owe: the entry page shows a
// note that would take the balance past the limit, and asks (or, with the
// setting CreditLimitRefuse, refuses) before storing it.
namespace CreditCheck
{

// What a customer with a limit stands at now. replacedNo: a stored note the
// new one replaces (a loaded note being changed), left out of the balance.
struct Standing {
    Money limit;
    Money balance;
};
// None when the name is no customer's or the customer has no limit.
std::optional<Standing> standing(const QString &customer, const QString &replacedNo = QString());

// How far balance plus the note's total goes past the limit; none within it.
std::optional<Money> over(const Standing &s, Money noteTotal);

// "客户【…】应收 … 元，加本单 … 元，超出信用额度 … 元 … 元"
QString overText(const QString &customer, const Standing &s, Money noteTotal);

// The setting: refuse such a note instead of asking.
bool refuses();

} // namespace CreditCheck
