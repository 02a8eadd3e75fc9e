/*
 * Builds the product import window the same way, with the product kind, names, caption and column
 * order, then translates the form.
 */
#include "ufrmImportProduct.h"

#include "LanguageHelper.h"

TfrmImportProduct::TfrmImportProduct(QWidget *parent)
    : TfrmImportBase({ImportKind::Product, "frmImportProduct", QStringLiteral("批量导入产品信息"),
                      QStringLiteral("助记码、产品名称、单位、单价、备注、条码、成本价"), "lbl9", "edtProductExcel",
                      "imgSelectProductExcel", QStringLiteral("选择产品信息 Excel")},
                     parent)
{
    LanguageHelper::TranslateForm(this);
}
