#include "ufrmRemark.h"

#include "GlobalHelper.h"
#include "ListGrid.h"

#include <QHeaderView>

TfrmRemark::TfrmRemark(QWidget *parent)
    : TfrmBaseForm(std::make_unique<NameListStore>(GlobalHelper::RemarkTable), QStringLiteral("记录总数: "), parent)
{
    setObjectName(QStringLiteral("frmRemark"));
    setWindowTitle(QStringLiteral("备注信息"));
    setAccessibleName(windowTitle());
    InitListGrid(sgList, {QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("备注")}, {60, -1, 400});
    // The one name column fills the list, so its heading stays in sight
    // whatever the window's width.
    sgList->horizontalHeader()->setStretchLastSection(true);
    finishForm();
    resize(600, 520); // one field and one column: no need for the wide editing window
}
