#include "ufrmProductUnit.h"

#include "GlobalHelper.h"
#include "ListGrid.h"

#include <QHeaderView>

TfrmProductUnit::TfrmProductUnit(QWidget *parent)
    : TfrmBaseForm(std::make_unique<NameListStore>(GlobalHelper::ProductUnitTable), QStringLiteral("记录总数: "),
                   parent)
{
    setObjectName(QStringLiteral("frmProductUnit"));
    setWindowTitle(QStringLiteral("产品单位"));
    setAccessibleName(windowTitle());
    InitListGrid(sgList, {QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("产品单位")}, {60, -1, 400});
    // The one name column fills the list, so its heading stays in sight
    // whatever the window's width.
    sgList->horizontalHeader()->setStretchLastSection(true);
    finishForm();
    resize(600, 520); // one field and one column: no need for the wide editing window
}
