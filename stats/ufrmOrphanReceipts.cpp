/*
 * A dialog that lists receipts whose customer name is not found in the customer table, and lets an
 * administrator reassign selected ones to a chosen customer. The constructor builds the grid and
 * fills the customer combo. It enables the move button only for administrators. LoadList fills the
 * grid from LedgerStore::OrphanReceipts and returns the row count; the constructor does not call
 * it. btnMoveClick collects the selected receipt ids, calls MoveReceipts, reloads the list and
 * emits receiptsMoved.
 */
#include "ufrmOrphanReceipts.h"

#include "ADOHelper.h"
#include "GlobalHelper.h"
#include "LanguageHelper.h"
#include "LedgerStore.h"
#include "ListGrid.h"
#include "StatWindow.h"
#include "ToolWindow.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <set>

namespace
{
// These values must match the order of the columns given to setupGrid. ColId is the column that
// btnMoveClick reads the receipt id from.
enum Col { ColNo, ColId, ColDate, ColCustomer, ColAmount, ColMethod, ColRemark, ColCreator };
}

TfrmOrphanReceipts::TfrmOrphanReceipts(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOrphanReceipts"));
    setWindowTitle(QStringLiteral("客户不在资料中的收款"));
    setAccessibleName(windowTitle());
    resize(900, 480);

    lblHint = MakeLabel(this, "lblHint",
                        QStringLiteral("下列收款记录的客户名称不在客户资料中，不会计入任何客户的对账单。\n"
                                       "选中记录（可多选），再选择正确的客户，按【移到此客户】。"));
    lblHint->setWordWrap(true);
    sgList = new ListGrid;
    const Qt::Alignment C = Qt::AlignHCenter, L = Qt::AlignLeft, R = Qt::AlignRight;
    StatWindow::setupGrid(sgList, "sgList", QStringLiteral("收款记录"),
                          {{QStringLiteral("序号"), 50, C},
                           {QStringLiteral("ID"), -1, C},
                           {QStringLiteral("收款日期"), 140, C},
                           {QStringLiteral("客户名称"), 180, L},
                           {QStringLiteral("金额"), 100, R, true},
                           {QStringLiteral("收款方式"), 80, C},
                           {QStringLiteral("备注"), 180, L},
                           {QStringLiteral("经办人"), 80, L}});
    // Extended selection allows several receipts to be picked with Shift or Ctrl and moved at
    // once.
    sgList->setSelectionMode(QAbstractItemView::ExtendedSelection);

    cbbCustomerName = MakeCombo(this, "cbbCustomerName", QStringLiteral("客户名称"), true);
    cbbCustomerName->setMinimumWidth(220);
    btnMove = MakeButton(this, "btnMove", QStringLiteral("移到此客户"));
    btnClose = MakeButton(this, "btnClose", QStringLiteral("关闭"));
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(MakeLabel(this, "lblCustomerName", QStringLiteral("正确的客户")));
    bottom->addWidget(cbbCustomerName, 1);
    bottom->addWidget(btnMove);
    bottom->addStretch();
    bottom->addWidget(btnClose);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHint);
    layout->addWidget(sgList, 1);
    layout->addLayout(bottom);

    connect(btnMove, &QPushButton::clicked, this, &TfrmOrphanReceipts::btnMoveClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::accept);
    cbbCustomerName->addItems(
        ADOHelper::GetFieldList(QStringLiteral("SELECT CustomerName FROM tb_Customer ORDER BY CustomerName")));
    // No customer is preselected, so the user must choose one before moving.
    cbbCustomerName->setCurrentIndex(-1);
    // Non-administrators see a disabled button whose tooltip gives the reason.
    btnMove->setEnabled(GlobalHelper::IsAdmin());
    if (!GlobalHelper::IsAdmin())
        btnMove->setToolTip(LedgerStore::AdminOnlyEdit);
    LanguageHelper::TranslateForm(this);
}

int TfrmOrphanReceipts::LoadList()
{
    std::vector<QString> cells;
    int count = 0;
    Money total;
    // When the query fails, the grid is left as it was and 0 is returned.
    if (!LedgerStore::OrphanReceipts(&cells, &count, &total))
        return 0;
    sgList->fill(std::move(cells));
    return count;
}

void TfrmOrphanReceipts::btnMoveClick()
{
    // selectedIndexes returns one index per selected cell. The set turns, say, 8 cells of one row
    // into a single row and keeps the rows in ascending order.
    std::set<int> rows;
    // Model rows lie one below the grid's rows, whose row 0 is the heading.
    for (const QModelIndex &i : sgList->selectionModel()->selectedIndexes())
        rows.insert(i.row() + 1);
    // With nothing selected, the current row is used, but only if it is a data row rather than the
    // heading row 0.
    if (rows.empty() && sgList->currentRow() >= 1)
        rows.insert(sgList->currentRow());
    QList<qlonglong> ids;
    for (int r : rows)
        ids << sgList->cell(r, ColId).toLongLong();
    // The id list and customer text are passed on as they are, even if empty. Any refusal comes
    // back in r.message and is shown to the user.
    const LedgerStore::Result r = LedgerStore::MoveReceipts(ids, cbbCustomerName->currentText());
    if (!r.ok) {
        ADOHelper::ShowHintBox(r.message);
        return;
    }
    // Reloading removes the moved receipts from the list before listeners are told through
    // receiptsMoved. The returned count is not used here.
    LoadList();
    emit receiptsMoved();
}
