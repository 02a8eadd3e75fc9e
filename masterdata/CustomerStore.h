#pragma once
#include "TableStore.h"

// tb_Customer; fields: code, name (unique), contact, phone, address.
class CustomerStore : public TableStore
{
public:
    enum Field { Code, Name, Contact, Phone, Address };
    CustomerStore();
};
