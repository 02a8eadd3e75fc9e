#pragma once
#include "TableStore.h"

#include "Money.h"

// tb_Product; fields: code, name (unique), unit, price, remark. Prices are
// stored and listed with two decimals.
class ProductStore : public TableStore
{
public:
    enum Field { Code, Name, Unit, Price, Remark };
    ProductStore();

    // Why a price text cannot be stored: empty when it can.
    static QString priceProblem(const QString &price);

    QString listed(int field, const QVariant &value) const override;

protected:
    bool normalize(QStringList &fields) const override;
};
