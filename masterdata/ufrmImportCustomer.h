#pragma once
#include "ufrmImportBase.h"

// Customers in bulk from a workbook laid out like 导入客户信息模板.xlsx.
class TfrmImportCustomer : public TfrmImportBase
{
    Q_OBJECT
public:
    explicit TfrmImportCustomer(QWidget *parent = nullptr);
};
