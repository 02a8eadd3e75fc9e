#include "ProductStore.h"

#include "GlobalHelper.h"

ProductStore::ProductStore()
    : TableStore(QStringLiteral("tb_Product"),
                 {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Unit"), QStringLiteral("Price"),
                  QStringLiteral("Remark")},
                 Name)
{
}

QString ProductStore::priceProblem(const QString &price)
{
    QString why;
    if (Money::parseEntered(price, &why))
        return QString();
    if (why == QStringLiteral("未填写"))
        return QStringLiteral("提示: 请填写单价！");
    return QStringLiteral("提示: 单价%1！").arg(why);
}

bool ProductStore::normalize(QStringList &fields) const
{
    TableStore::normalize(fields);
    const std::optional<Money> price = Money::parseEntered(fields[Price]);
    if (!price)
        return false;
    fields[Price] = price->toText();
    return true;
}

QString ProductStore::listed(int field, const QVariant &value) const
{
    return field == Price ? GlobalHelper::TwoDecimals(value.toString()) : value.toString();
}
