#pragma once
#include "TableStore.h"

// tb_Customer; fields: code, name (unique), contact, phone, address. The
// list shows each customer's current balance (应收余额) after the fields.
class CustomerStore : public TableStore
{
public:
    enum Field { Code, Name, Contact, Phone, Address };
    CustomerStore();

    int load(std::vector<QString> &cells) const override;
    int listColumns() const override { return fieldCount() + 3; }
};
