#pragma once
#include "ufrmImportBase.h"

// Products in bulk from a workbook laid out like 导入产品信息模板.xlsx.
class TfrmImportProduct : public TfrmImportBase
{
    Q_OBJECT
public:
    explicit TfrmImportProduct(QWidget *parent = nullptr);
};
