/*
 * Builds the delivery entry page's controls and lays them out: a seven-column grid of captions and
 * fields sits above the line grid, with the status label at the bottom. The helpers in the
 * anonymous namespace give each widget an object name and, where a caption is known, an accessible
 * name, so every caption also names its field for screen readers. buildUi creates the line grid
 * and InitGridHeaders configures it, so buildUi has to run first. Most signal connections are made
 * later by the page's constructor; only the two grid menu actions are wired here. Row 0 of the
 * line grid holds the headings, and note lines occupy rows 1 to LineRows.
 */
#include "DeliveryEntryPage.h"

#include "DateForms.h"
#include "EntryColumns.h"
#include "GlobalHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "ProductPicker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QToolButton>

// The entry page's controls and where they stand.

using namespace EntryColumns;

namespace {

// Creates a right-aligned caption for buddy; setBuddy lets a mnemonic in the caption move focus to
// buddy, and buddy takes the caption text as its accessible name, so buddy must not be null.
QLabel *label(const QString &name, const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text);
    l->setObjectName(name);
    l->setBuddy(buddy);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    buddy->setAccessibleName(text);
    return l;
}

// Sets the object name and returns the same pointer, so creating, naming and storing a widget fit
// in one expression; an empty accessible leaves the accessible name untouched.
template <typename W>
W *named(W *w, const QString &name, const QString &accessible = QString())
{
    w->setObjectName(name);
    if (!accessible.isEmpty())
        w->setAccessibleName(accessible);
    return w;
}

// A flat glyph button with the same text as tooltip and accessible name; NoFocus keeps it out of
// keyboard navigation, so Tab goes from its combo box straight to the next field.
QToolButton *refreshButton(const QString &name)
{
    auto *b = named(new QToolButton, name, QStringLiteral("刷新"));
    b->setToolTip(QStringLiteral("刷新"));
    b->setText(QStringLiteral("⟳"));
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

} // namespace

void DeliveryEntryPage::buildUi()
{
    m_cbbCustomerName = named(new QComboBox, QStringLiteral("cbbCustomerName"));
    m_cbbCustomerName->setEditable(true);
    // NoInsert: a typed name that is not in the list is never added to it; only LoadCustomerNames
    // rebuilds the list.
    m_cbbCustomerName->setInsertPolicy(QComboBox::NoInsert);
    m_cbbCustomerName->setToolTip(QStringLiteral("可输入【助记码】或【客户名称】快速查询"));
    m_cbbCustomerName->setMinimumWidth(220);
    m_imgRefreshCustomer = refreshButton(QStringLiteral("imgRefreshCustomer"));
    m_edtCustomerRealName = named(new QLineEdit, QStringLiteral("edtCustomerRealName"));
    m_edtCustomerPhone = named(new QLineEdit, QStringLiteral("edtCustomerPhone"));
    m_edtCustomerAddress = named(new QLineEdit, QStringLiteral("edtCustomerAddress"));
    // Read-only because the number comes from MakeDeliveryNO; the event filter installed below
    // turns a click into a fresh number and a double click into numberingRequested.
    m_edtDeliveryNO = named(new QLineEdit(QStringLiteral("000001")), QStringLiteral("edtDeliveryNO"));
    m_edtDeliveryNO->setReadOnly(true);
    m_edtDeliveryNO->setToolTip(QStringLiteral("单击: 获取最新收据编号\r\n双击: 重新设置收据编号"));
    m_edtDeliveryNO->installEventFilter(this);
    // This bold font is reused below for the numeric total.
    QFont bold = m_edtDeliveryNO->font();
    bold.setBold(true);
    m_edtDeliveryNO->setFont(bold);
    // The note's kind beside its number: two buttons of which one is down.
    m_btnKindDelivery = named(new QToolButton, QStringLiteral("btnKindDelivery"), QStringLiteral("送货"));
    m_btnKindReturn = named(new QToolButton, QStringLiteral("btnKindReturn"), QStringLiteral("退货"));
    // Auto-exclusive checkable buttons act like radio buttons among siblings that share a parent;
    // both end up in numberBox on this page, and each one's caption is its accessible name.
    for (QToolButton *b : {m_btnKindDelivery, m_btnKindReturn}) {
        b->setText(b->accessibleName());
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setToolTip(QStringLiteral("送货单或退货单（Ctrl+T 切换）"));
    }
    // Delivery starts checked, so one of the pair is down from the first show.
    m_btnKindDelivery->setChecked(true);
    m_btnReturnFromNote = named(new QPushButton(QStringLiteral("按原单退货")), QStringLiteral("btnReturnFromNote"));
    m_btnReturnFromNote->setToolTip(QStringLiteral("从已保存的送货单中选择退回的产品和数量"));
    m_edtDeliveryDate = named(new QDateEdit, QStringLiteral("edtDeliveryDate"));
    DateForms::setEditorForm(m_edtDeliveryDate, DateForms::Kind::Date);
    m_edtDeliveryDate->setCalendarPopup(true);
    m_stmpckrDeliveryTime = named(new QTimeEdit, QStringLiteral("stmpckrDeliveryTime"), QStringLiteral("送货时间"));
    DateForms::setEditorForm(m_stmpckrDeliveryTime, DateForms::Kind::Time);
    m_chkUpdateCurTime = named(new QCheckBox(QStringLiteral("当前时间")), QStringLiteral("chkUpdateCurTime"));
    m_chkUpdateCurTime->setToolTip(QStringLiteral("选择后将会自动更新当前时间！"));
    // The placeholder words stay only until showTotalWords replaces them from the numeric total.
    m_edtTotalMoneyBig = named(new QLineEdit(QStringLiteral("零元零角零分")), QStringLiteral("edtTotalMoneyBig"));
    // Read-only and out of the tab order rather than greyed out: the total is
    // what the user checks before storing, so it must stay legible.
    m_edtTotalMoneyBig->setReadOnly(true);
    m_edtTotalMoneyBig->setFocusPolicy(Qt::NoFocus);
    // Shows the grouped number that recalc writes; its textChanged drives the words field above.
    m_edtTotalMoney = named(new QLineEdit(QStringLiteral("0.00")), QStringLiteral("edtTotalMoney"));
    m_edtTotalMoney->setReadOnly(true);
    m_edtTotalMoney->setFocusPolicy(Qt::NoFocus);
    m_edtTotalMoney->setAlignment(Qt::AlignRight);
    m_edtTotalMoney->setFont(bold);
    m_cbbRemarkMain = named(new QComboBox, QStringLiteral("cbbRemarkMain"));
    m_cbbRemarkMain->setEditable(true);
    m_cbbRemarkMain->setInsertPolicy(QComboBox::NoInsert);
    m_cbbRemarkMain->setToolTip(QStringLiteral("当收据模板不支持每个产品分别备注时使用"));
    m_imgRefreshRemarkMain = refreshButton(QStringLiteral("imgRefreshRemarkMain"));
    m_edtCreateRealName = named(new QLineEdit, QStringLiteral("edtCreateRealName"));
    m_edtCreateRealName->setReadOnly(true);
    m_edtCreateRealName->setFocusPolicy(Qt::NoFocus);
    m_btnOnlyAdd = named(new QPushButton(QStringLiteral("新增")), QStringLiteral("btnOnlyAdd"));
    m_btnOnlyAdd->setToolTip(QStringLiteral("Ctrl+S"));
    m_btnAddAndPrint = named(new QPushButton(QStringLiteral("新增并打印")), QStringLiteral("btnAddAndPrint"));
    m_btnAddAndPrint->setDefault(true);
    m_btnAddAndPrint->setToolTip(QStringLiteral("Ctrl+P, Ctrl+Enter"));
    m_btnClean = named(new QPushButton(QStringLiteral("清空")), QStringLiteral("btnClean"));
    m_btnEdit = named(new QPushButton(QStringLiteral("修改")), QStringLiteral("btnEdit"));
    m_btnEdit->setEnabled(false);
    m_btnEdit->setToolTip(QStringLiteral("Ctrl+S, Ctrl+Enter"));
    // Each button's caption becomes its accessible name, and the shared minimum width keeps the
    // buttons in columns 5 and 6 equally wide.
    for (QPushButton *b : {m_btnOnlyAdd, m_btnAddAndPrint, m_btnClean, m_btnEdit}) {
        b->setAccessibleName(b->text());
        b->setMinimumWidth(96);
    }
    m_lblMsg = named(new QLabel, QStringLiteral("lblMsg"));
    LanguageHelper::ShowHint(m_lblMsg, QStringLiteral("提示:"));
    m_lblEditMode = named(new QLabel, QStringLiteral("lblEditMode"));
    // Hidden until showModeLabel gives it text for edit mode or a return taken from an original
    // note.
    m_lblEditMode->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    m_lblEditMode->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblEditMode->hide();
    // Single-shot, five seconds; its timeout, connected in the constructor, resets the status line
    // to the bare hint.
    m_msgTimer = new QTimer(this);
    m_msgTimer->setSingleShot(true);
    m_msgTimer->setInterval(5000);

    m_sgAdd = named(new ListGrid, QStringLiteral("sgAdd"), QStringLiteral("送货明细"));
    // Parented to the page but never added to a layout: the picker floats, and showPicker places
    // it over the current product cell.
    m_sgSelectProduct = new ProductPicker(this);

    m_pmAdd = named(new QMenu(this), QStringLiteral("pmAdd"));
    QAction *cleanRow = m_pmAdd->addAction(QStringLiteral("清空选中行数据(&D)"));
    cleanRow->setObjectName(QStringLiteral("mnCleanSGInput"));
    cleanRow->setShortcut(QKeySequence(Qt::Key_Delete)); // shown in the menu; the grid handles the key itself
    cleanRow->setShortcutContext(Qt::WidgetShortcut);
    QAction *cleanAll = m_pmAdd->addAction(QStringLiteral("清空所有行数据(&C)"));
    cleanAll->setObjectName(QStringLiteral("mnCleanSGAllInput"));
    // Row 0 is the heading row, so a current row below 1 clears nothing; cleanRows also
    // recalculates the totals.
    connect(cleanRow, &QAction::triggered, this, [this] {
        const int r = m_sgAdd->currentRow();
        if (r >= 1)
            cleanRows(r, r);
    });
    // Clears every note line, rows 1 to LineRows.
    connect(cleanAll, &QAction::triggered, this, [this] { cleanRows(1, LineRows); });
    // The constructor connects customContextMenuRequested so that m_pmAdd pops up at the click.
    m_sgAdd->setContextMenuPolicy(Qt::CustomContextMenu);

    // Ticks every second from construction on; tmrUpdateCurTimeTimer decides on each tick whether
    // the date and time change.
    m_tmrUpdateCurTime = new QTimer(this);
    m_tmrUpdateCurTime->setObjectName(QStringLiteral("tmrUpdateCurTime"));
    m_tmrUpdateCurTime->setInterval(1000);
    m_tmrUpdateCurTime->start();

    // Columns 0, 2 and 4 hold captions, 1 and 3 hold fields, and 5 and 6 hold the wide number and
    // date boxes or the action buttons.
    auto *g = new QGridLayout;
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(6);
    auto *customerBox = new QHBoxLayout;
    customerBox->setSpacing(2);
    customerBox->addWidget(m_cbbCustomerName, 1);
    customerBox->addWidget(m_imgRefreshCustomer);
    g->addWidget(label(QStringLiteral("lblCustomerName"), QStringLiteral("客户名称"), m_cbbCustomerName), 0, 0);
    g->addLayout(customerBox, 0, 1);
    g->addWidget(label(QStringLiteral("lblCustomerRealName"), QStringLiteral("联系人"), m_edtCustomerRealName), 0, 2);
    g->addWidget(m_edtCustomerRealName, 0, 3);
    m_lblDeliveryNOCaption = label(QStringLiteral("lblDeliveryNOCaption"), QStringLiteral("送货单号"), m_edtDeliveryNO);
    g->addWidget(m_lblDeliveryNOCaption, 0, 4);
    auto *numberBox = new QHBoxLayout;
    numberBox->setSpacing(0);
    numberBox->addWidget(m_edtDeliveryNO, 1);
    numberBox->addSpacing(4);
    numberBox->addWidget(m_btnKindDelivery);
    numberBox->addWidget(m_btnKindReturn);
    // Spanning columns 5 and 6 makes the number and kind buttons line up with the two button
    // columns below.
    g->addLayout(numberBox, 0, 5, 1, 2);

    g->addWidget(label(QStringLiteral("lblCustomerAddress"), QStringLiteral("送货地址"), m_edtCustomerAddress), 1, 0);
    g->addWidget(m_edtCustomerAddress, 1, 1);
    g->addWidget(label(QStringLiteral("lblCustomerPhone"), QStringLiteral("客户电话"), m_edtCustomerPhone), 1, 2);
    g->addWidget(m_edtCustomerPhone, 1, 3);
    g->addWidget(label(QStringLiteral("lblDeliveryDate"), QStringLiteral("送货日期"), m_edtDeliveryDate), 1, 4);
    auto *when = new QHBoxLayout;
    when->addWidget(m_edtDeliveryDate);
    when->addWidget(m_stmpckrDeliveryTime);
    when->addWidget(m_chkUpdateCurTime);
    g->addLayout(when, 1, 5, 1, 2);

    auto *line = named(new QFrame, QStringLiteral("bvlSeparator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    // Row 2 is only this separator, across all seven columns.
    g->addWidget(line, 2, 0, 1, 7);

    g->addWidget(label(QStringLiteral("lblTotalMoneyBig"), QStringLiteral("合计金额"), m_edtTotalMoneyBig), 3, 0);
    g->addWidget(m_edtTotalMoneyBig, 3, 1);
    g->addWidget(label(QStringLiteral("lblTotalMoney"), QStringLiteral("合计小写"), m_edtTotalMoney), 3, 2);
    g->addWidget(m_edtTotalMoney, 3, 3);
    g->addWidget(m_btnOnlyAdd, 3, 5);
    g->addWidget(m_btnAddAndPrint, 3, 6);

    auto *remarkBox = new QHBoxLayout;
    remarkBox->setSpacing(2);
    remarkBox->addWidget(m_cbbRemarkMain, 1);
    remarkBox->addWidget(m_imgRefreshRemarkMain);
    g->addWidget(label(QStringLiteral("lblRemarkMain"), QStringLiteral("送货单备注"), m_cbbRemarkMain), 4, 0);
    g->addLayout(remarkBox, 4, 1);
    g->addWidget(label(QStringLiteral("lblCreateRealName"), QStringLiteral("制单人员"), m_edtCreateRealName), 4, 2);
    g->addWidget(m_edtCreateRealName, 4, 3);
    auto *modeBox = new QVBoxLayout;
    modeBox->addWidget(m_lblEditMode);
    modeBox->addWidget(m_btnReturnFromNote);
    // Spans rows 3 and 4 in column 4; while the mode label is hidden, the return-from-note button
    // stands alone there.
    g->addLayout(modeBox, 3, 4, 2, 1);
    g->addWidget(m_btnClean, 4, 5);
    g->addWidget(m_btnEdit, 4, 6);
    // Stretch of 3:2:1:1 gives extra width mostly to the first field column; the caption columns
    // 0, 2 and 4 get none and keep their natural width.
    g->setColumnStretch(1, 3);
    g->setColumnStretch(3, 2);
    g->setColumnStretch(5, 1);
    g->setColumnStretch(6, 1);

    auto *v = new QVBoxLayout(this);
    v->addLayout(g);
    // Stretch 1 gives the line grid all the extra height, so the header grid and status label stay
    // compact.
    v->addWidget(m_sgAdd, 1);
    v->addWidget(m_lblMsg);

    // What is typed for every note comes first; the date and time (which
    // follow the clock) and the buttons after the grid.
    const QList<QWidget *> order = {m_cbbCustomerName, m_edtCustomerRealName, m_edtCustomerPhone,
                                    m_edtCustomerAddress, m_cbbRemarkMain, m_sgAdd, m_edtDeliveryDate,
                                    m_stmpckrDeliveryTime, m_chkUpdateCurTime, m_edtDeliveryNO,
                                    m_btnKindDelivery, m_btnKindReturn, m_btnReturnFromNote,
                                    m_btnAddAndPrint, m_btnOnlyAdd, m_btnEdit, m_btnClean};
    // Chains each widget in order to the next; the widgets left out are labels or were set to
    // NoFocus above.
    for (int i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Shapes the line grid: a heading row plus LineRows lines, a fixed numbering column, and the
// editor, numeric flag and alignment for each column.
void DeliveryEntryPage::InitGridHeaders()
{
    m_sgAdd->setColumns(ColCount);
    m_sgAdd->setHeadings({QStringLiteral("序号"), QStringLiteral("名称及规格"), QStringLiteral("单位"),
                          QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"),
                          QStringLiteral("明细备注")});
    // One extra row for the headings at row 0.
    m_sgAdd->setRows(LineRows + 1);
    m_sgAdd->setColumnWidths({50, 300, 100, 100, 100, 120, 150});
    m_sgAdd->setDefaultRowHeight(30);
    // The fixed first column keeps the line numbers in view when the grid scrolls sideways.
    m_sgAdd->setFixedColumns(1);
    m_sgAdd->setEditing(true);
    m_sgAdd->setTabBetweenCells(true);
    m_sgAdd->setColumnsResizable(true);
    m_sgAdd->setColumnEditor(ColProduct, ListGrid::Editor::Text);
    m_sgAdd->setColumnEditor(ColUnit, ListGrid::Editor::Combo);
    m_sgAdd->setColumnEditor(ColNum, ListGrid::Editor::Number);
    m_sgAdd->setColumnEditor(ColPrice, ListGrid::Editor::Number);
    m_sgAdd->setColumnEditor(ColRemark, ListGrid::Editor::Combo);
    m_sgAdd->setColumnNumeric(ColNum, true);
    m_sgAdd->setColumnNumeric(ColPrice, true);
    m_sgAdd->setColumnNumeric(ColAmount, true);
    // Quantities and money stand right, as on the printed note.
    const Qt::Alignment aligns[ColCount] = {Qt::AlignCenter, Qt::AlignLeft | Qt::AlignVCenter, Qt::AlignCenter,
                                            Qt::AlignRight | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignVCenter,
                                            Qt::AlignRight | Qt::AlignVCenter, Qt::AlignCenter};
    for (int c = 0; c < ColCount; ++c)
        m_sgAdd->setColumnAlignment(c, aligns[c]);
    // Line numbers are written once here; clearCells elsewhere starts at ColProduct, so the
    // numbers survive every clearing.
    for (int r = 1; r <= LineRows; ++r)
        m_sgAdd->setCell(r, ColNo, QString::number(r));
    // The callback ignores the row: ColUnit gets unit names, and any other combo column, which
    // here means only ColRemark, gets remark names.
    m_sgAdd->setComboItems([](int, int col) {
        return col == ColUnit ? GlobalHelper::GetProductUnitNames() : GlobalHelper::GetRemarkNames();
    });
    // ColNo already numbers the lines, so the row header would repeat it.
    m_sgAdd->verticalHeader()->hide();
}
