#pragma once
#include "TableStore.h"

// tb_Customer; fields: code, name (unique), contact, phone, address and an
// optional credit limit (two decimals; none is no limit). The list shows
// each customer's current balance (应收余额) after the fields.
class CustomerStore : public TableStore
{
public:
    enum Field { Code, Name, Contact, Phone, Address, CreditLimit };
    CustomerStore();

    QString fieldProblem(const QStringList &fields) const override;
    QString listed(int field, const QVariant &value) const override;

    int load(std::vector<QString> &cells) const override;
    int listColumns() const override { return fieldCount() + 3; }

protected:
    bool normalize(QStringList &fields) const override;
    QVariant bound(int field, const QString &text) const override;
};
