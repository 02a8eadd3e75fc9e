/*
 * Builds the customer import window by giving the shared import base the customer kind, object
 * names, caption and expected column order, then translating the form.
 */
#include "ufrmImportCustomer.h"

#include "LanguageHelper.h"

TfrmImportCustomer::TfrmImportCustomer(QWidget *parent)
    : TfrmImportBase({ImportKind::Customer, "frmImportCustomer", QStringLiteral("批量导入客户信息"),
                      QStringLiteral("助记码、客户名称、联系人、客户电话、送货地址、信用额度"), "lbl8", "edtCustomerExcel",
                      "imgSelectCustomerExcel", QStringLiteral("选择客户信息 Excel")},
                     parent)
{
    LanguageHelper::TranslateForm(this);
}
