#include "ProductStore.h"

#include "GlobalHelper.h"

ProductStore::ProductStore()
    : TableStore(QStringLiteral("tb_Product"),
                 {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Unit"), QStringLiteral("Price"),
                  QStringLiteral("Remark")},
                 Name)
{
}

bool ProductStore::beyondCents(const QString &price)
{
    const QString t = price.trimmed();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    QString fraction = t.mid(dot + 1);
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    return fraction.size() > 2 && fraction.size() < 10;
}

QString ProductStore::priceProblem(const QString &price)
{
    Money::ParseError error = Money::ParseError::None;
    if (Money::parse(price, &error))
        return beyondCents(price) ? QStringLiteral("提示: 单价最多两位小数（到分），请改正！") : QString();
    switch (error) {
    case Money::ParseError::Empty:
        return QStringLiteral("提示: 请填写单价！");
    case Money::ParseError::TooLarge:
        return QStringLiteral("提示: 单价超出范围！");
    default:
        return QStringLiteral("提示: 单价必须是数字！");
    }
}

bool ProductStore::normalize(QStringList &fields) const
{
    TableStore::normalize(fields);
    const std::optional<Money> price = Money::parse(fields[Price]);
    if (!price || beyondCents(fields[Price]))
        return false;
    fields[Price] = price->toText();
    return true;
}

QString ProductStore::listed(int field, const QVariant &value) const
{
    return field == Price ? GlobalHelper::TwoDecimals(value.toString()) : value.toString();
}
