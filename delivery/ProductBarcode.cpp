/*
 * Looks a product up in tb_Product by its exact barcode, and raises a typed quantity by one whole
 * unit; both serve the line grid, the first handing back a PickedProduct and the second the
 * quantity text.
 */
#include "ProductBarcode.h"

#include "ADOHelper.h"
#include "Money.h"

#include <QSqlQuery>

namespace ProductBarcode
{

std::optional<PickedProduct> find(const QString &text)
{
    const QString code = text.trimmed();
    if (code.isEmpty() || code.contains(QLatin1Char(' ')))
        return std::nullopt;
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!ADOHelper::GetQuery(q, QStringLiteral("SELECT Name, Unit, Price, Remark FROM tb_Product WHERE Barcode = ?"),
                             {code}) ||
        !q.next())
        return std::nullopt;
    PickedProduct p;
    p.name = q.value(0).toString();
    p.unit = q.value(1).toString();
    // An empty or unreadable stored price becomes 0.00, so the product is still found.
    p.listPrice = Money::parse(q.value(2).toString()).value_or(Money()).toText();
    p.remark = q.value(3).toString();
    return p;
}

QString plusOne(const QString &quantity)
{
    const Money now = Money::parse(quantity.trimmed()).value_or(Money());
    // Quantities are hundredths, so adding 100 adds one: "1.5" reads as 150 and becomes 250,
    // printed "2.50".
    const Money next = Money::fromCents(now.cents() + 100);
    // Whole counts stay whole, as the user would type them.
    return next.cents() % 100 == 0 ? QString::number(next.cents() / 100) : next.toText();
}

} // namespace ProductBarcode
