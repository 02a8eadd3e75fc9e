/*
 * Runs the receipt-entry window. The input group at the top is read by readInput, and the Receipt
 * it builds goes through store to LedgerStore's add or update writer. The filtered list below is
 * refilled by LoadList after each change. Clicking a list row loads that receipt by its ID into
 * the inputs and sets m_selectedId, which enables Update and Delete; btnCleanClick puts
 * m_selectedId back to 0 and leaves only Add enabled. m_lookingUp stops cbbCustomerNameChange from
 * acting while the code itself rewrites the customer combos.
 */
#include "ufrmReceipt.h"

#include "ADOHelper.h"
#include "Clock.h"
#include "DateForms.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "GridModel.h"
#include "LanguageHelper.h"
#include "LedgerStore.h"
#include "ListGrid.h"
#include "StatusLine.h"
#include "StatWindow.h"
#include "TwoDecimalValidator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace
{
// Column indices of sgList, in the same order as the headers and widths given to InitListGrid
// below; ColId holds the receipt ID that sgListClick hands to LoadReceipt, so a reorder here must
// be matched in both lists.
enum Col { ColNo, ColId, ColDate, ColCustomer, ColAmount, ColMethod, ColRemark, ColCreator };

} // namespace

TfrmReceipt::TfrmReceipt(QWidget *parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("frmReceipt"));
    setWindowTitle(QStringLiteral("收款登记"));
    setAccessibleName(windowTitle());
    resize(980, 640);

    grpCtrl = StatWindow::named(new QGroupBox(QStringLiteral("收款信息")), "grpCtrl", QStringLiteral("收款信息"));
    edtReceiptDate = StatWindow::named(new QDateTimeEdit, "edtReceiptDate", QStringLiteral("收款日期"));
    DateForms::setEditorForm(edtReceiptDate, DateForms::Kind::DateTime);
    edtReceiptDate->setCalendarPopup(true);
    cbbCustomerName = MakeCombo(grpCtrl, "cbbCustomerName", QStringLiteral("客户名称"), true);
    edtAmount = MakeEdit(grpCtrl, "edtAmount", QStringLiteral("收款金额"));
    edtAmount->setValidator(new TwoDecimalValidator(edtAmount));
    cbbMethod = MakeCombo(grpCtrl, "cbbMethod", QStringLiteral("收款方式"), false);
    cbbMethod->addItems(LedgerStore::methods());
    edtRemark = MakeEdit(grpCtrl, "edtRemark", QStringLiteral("备注"));
    edtCreateRealName = MakeEdit(grpCtrl, "edtCreateRealName", QStringLiteral("经办人"));
    edtCreateRealName->setReadOnly(true);
    lblMsg = MakeLabel(grpCtrl, "lblMsg", QStringLiteral("提示"));
    tmrAutoHideMsg = new QTimer(this);
    tmrAutoHideMsg->setObjectName(QStringLiteral("tmrAutoHideMsg"));
    // The timer ticks every second and is handed to StatusLine with lblMsg; say() restarts it
    // before each message.
    tmrAutoHideMsg->setInterval(1000);
    m_status = new StatusLine(lblMsg, tmrAutoHideMsg, QStringLiteral("提示"));
    btnAdd = MakeButton(grpCtrl, "btnAdd", QStringLiteral("增加"));
    btnUpdate = MakeButton(grpCtrl, "btnUpdate", QStringLiteral("修改"));
    btnDelete = MakeButton(grpCtrl, "btnDelete", QStringLiteral("删除"));
    btnClean = MakeButton(grpCtrl, "btnClean", QStringLiteral("清空"));

    auto *g = new QGridLayout(grpCtrl);
    const struct {
        const char *name;
        QString text;
        QWidget *input;
    } fields[] = {
        {"lblReceiptDate", QStringLiteral("收款日期"), edtReceiptDate},
        {"lblCustomerName", QStringLiteral("客户名称"), cbbCustomerName},
        {"lblAmount", QStringLiteral("收款金额"), edtAmount},
        {"lblMethod", QStringLiteral("收款方式"), cbbMethod},
        {"lblRemark", QStringLiteral("备注"), edtRemark},
        {"lblCreateRealName", QStringLiteral("经办人"), edtCreateRealName},
    };
    // Fields go two to a row: row i/2, label in column (i%2)*2 and input beside it, so the fourth
    // field (i=3, the method) lands on row 1, label in column 2 and combo in column 3; the six
    // fields fill rows 0 to 2, which is why the button row is placed on row 3 across all four
    // columns.
    int i = 0;
    for (const auto &f : fields) {
        QLabel *l = MakeLabel(grpCtrl, f.name, f.text);
        l->setBuddy(f.input);
        g->addWidget(l, i / 2, (i % 2) * 2);
        g->addWidget(f.input, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    // Columns 1 and 3 hold the inputs, so they take the spare width and the labels stay narrow.
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblMsg, 1);
    for (QPushButton *b : {btnAdd, btnUpdate, btnDelete, btnClean})
        buttons->addWidget(b);
    g->addLayout(buttons, 3, 0, 1, 4);

    auto *filter = new QHBoxLayout;
    chkDate = StatWindow::named(new QCheckBox(QStringLiteral("收款日期")), "chkDate", QStringLiteral("收款日期"));
    chkDate->setChecked(true);
    edtBegin = StatWindow::named(new QDateEdit, "edtBegin", QStringLiteral("开始日期"));
    edtEnd = StatWindow::named(new QDateEdit, "edtEnd", QStringLiteral("结束日期"));
    for (QDateEdit *d : {edtBegin, edtEnd}) {
        DateForms::setEditorForm(d, DateForms::Kind::Date);
        d->setCalendarPopup(true);
    }
    cbbFilterCustomer = MakeCombo(this, "cbbFilterCustomer", QStringLiteral("按客户"), true);
    cbbFilterCustomer->setMinimumWidth(200);
    btnQuery = MakeButton(this, "btnQuery", QStringLiteral("查询"));
    filter->addWidget(chkDate);
    filter->addWidget(edtBegin);
    filter->addWidget(MakeLabel(this, "lblTo", QStringLiteral("至")));
    filter->addWidget(edtEnd);
    filter->addSpacing(12);
    filter->addWidget(MakeLabel(this, "lblFilterCustomer", QStringLiteral("客户")));
    filter->addWidget(cbbFilterCustomer);
    filter->addWidget(btnQuery);
    filter->addStretch();

    gbList = StatWindow::named(new QGroupBox(QStringLiteral("收款记录")), "gbList", QStringLiteral("收款记录"));
    sgList = new ListGrid;
    sgList->setObjectName(QStringLiteral("sgList"));
    sgList->setAccessibleName(QStringLiteral("收款记录"));
    InitListGrid(sgList,
                 {QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("收款日期"), QStringLiteral("客户名称"),
                  QStringLiteral("金额"), QStringLiteral("收款方式"), QStringLiteral("备注"), QStringLiteral("经办人")},
                 {60, -1, 140, 200, 110, 80, 220, 90});
    sgList->setColumnNumeric(ColAmount, true);
    sgList->setColumnAlignment(ColAmount, Qt::AlignRight | Qt::AlignVCenter);
    sgList->gridModel()->setColumnGrouped(ColAmount, true);
    sgList->setColumnAlignment(ColMethod, Qt::AlignCenter);
    sgList->horizontalHeader()->setStretchLastSection(true);
    auto *lv = new QVBoxLayout(gbList);
    lv->addLayout(filter);
    lv->addWidget(sgList);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(grpCtrl);
    lay->addWidget(gbList, 1);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmReceipt::btnAddClick);
    // Once the name is typed (not at every key: a code is often the start of a name).
    connect(cbbCustomerName->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { cbbCustomerNameChange(cbbCustomerName->currentText()); });
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmReceipt::btnUpdateClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmReceipt::btnDeleteClick);
    connect(btnClean, &QPushButton::clicked, this, &TfrmReceipt::btnCleanClick);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmReceipt::LoadList);
    // The date edits follow the checkbox, so with it unchecked LoadList's date range cannot be
    // edited and is not applied.
    connect(chkDate, &QCheckBox::toggled, edtBegin, &QWidget::setEnabled);
    connect(chkDate, &QCheckBox::toggled, edtEnd, &QWidget::setEnabled);
    OnRowPicked(sgList, this, [this](int row) { sgListClick(row); });
    setDefaultButton(btnAdd);

    // The list starts at the first of the current month and ends today: on the 17th it covers the
    // 1st to the 17th. btnCleanClick then puts the input into its add state with the current time.
    const QDate today = Clock::today();
    edtBegin->setDate(QDate(today.year(), today.month(), 1));
    edtEnd->setDate(today);
    btnCleanClick();
    tmrAutoHideMsg->start();
    LanguageHelper::TranslateForm(this);
}

void TfrmReceipt::FormShow()
{
    // Customer names are read again here, so customers added elsewhere appear in both combos; the
    // list then reflects the current filter.
    loadCustomers();
    edtCreateRealName->setText(GlobalHelper::CurrentRealName);
    LoadList();
}

// Both combos get the same names from tb_Customer in name order. Each keeps the text that was
// typed, because clear() would otherwise wipe it. m_lookingUp is raised for the refill so
// cbbCustomerNameChange returns at once.
void TfrmReceipt::loadCustomers()
{
    const QStringList names =
        ADOHelper::GetFieldList(QStringLiteral("SELECT CustomerName FROM tb_Customer ORDER BY CustomerName"));
    m_lookingUp = true;
    for (QComboBox *c : {cbbCustomerName, cbbFilterCustomer}) {
        const QString text = c->currentText();
        c->clear();
        c->addItems(names);
        c->setEditText(text);
    }
    m_lookingUp = false;
}

void TfrmReceipt::cbbCustomerNameChange(const QString &text)
{
    // A name that reads as a listed customer's (or its code) becomes that
    // customer's own spelling, as the receipt will be stored.
    if (m_lookingUp)
        return;
    // An unknown name is left exactly as typed; store asks later whether to add it as a customer.
    const auto found = DeliveryStore::FindCustomer(text);
    if (!found || found->name == text)
        return;
    // The guard keeps the correction from starting another lookup on the text it has just set.
    m_lookingUp = true;
    cbbCustomerName->setEditText(found->name);
    m_lookingUp = false;
}

void TfrmReceipt::say(const QString &message)
{
    // Restarting first gives every new message its full display time, even if an earlier one is
    // still showing.
    m_status->restart();
    m_status->show(message);
}

void TfrmReceipt::LoadList()
{
    LedgerStore::ReceiptFilter f;
    f.useDate = chkDate->isChecked();
    f.begin = edtBegin->date();
    f.end = edtEnd->date();
    f.customer = cbbFilterCustomer->currentText();
    // A reversed range is refused only while the date filter is on; with it off, the dates are
    // ignored.
    if (f.useDate && f.begin > f.end) {
        ADOHelper::ShowHintBox(QStringLiteral("开始日期不能晚于结束日期！"));
        return;
    }
    std::vector<QString> cells;
    int count = 0;
    Money total;
    // On failure the grid and caption keep the previous result.
    if (!LedgerStore::ListReceipts(f, &cells, &count, &total))
        return;
    sgList->fill(std::move(cells));
    // The caption shows the count and the total with digit grouping, as taken from ListReceipts.
    gbList->setTitle(LanguageHelper::Text(QStringLiteral("收款记录: %1 笔，合计 %2 元"))
                         .arg(count)
                         .arg(GridModel::groupedNumber(total.toText())));
}

bool TfrmReceipt::readInput(LedgerStore::Receipt *out)
{
    // An empty or unparsable amount gives no value and is reported on the status line; a zero
    // amount passes both checks.
    const auto amount = Money::parse(edtAmount->text());
    if (!amount) {
        say(QStringLiteral("提示: 请填写收款金额！"));
        edtAmount->setFocus();
        return false;
    }
    if (amount->cents() < 0) {
        // A box, not the status line: the way to book it needs reading.
        ADOHelper::ShowWarningBox(LedgerStore::NegativeReceipt);
        edtAmount->setFocus();
        return false;
    }
    LedgerStore::Receipt &r = *out;
    // m_selectedId is 0 for a new receipt, or the ID of the row picked for an update.
    r.id = m_selectedId;
    r.date = edtReceiptDate->dateTime();
    // Seconds and milliseconds are dropped, so 14:35:48 is stored as 14:35.
    r.date.setTime(QTime(r.date.time().hour(), r.date.time().minute()));
    // Only the customer name is trimmed; the remark is stored as typed, and the creator is not set
    // here.
    r.customer = cbbCustomerName->currentText().trimmed();
    r.amount = *amount;
    r.method = cbbMethod->currentText();
    r.remark = edtRemark->text();
    return true;
}

// The writer is first called with false. If its result flags an unknown customer, the user
// decides: No returns that first result unchanged and selects the name for correction; Yes calls
// the writer again with true. After a successful write, the customer list is reloaded so the new
// name can be picked in both combos.
LedgerStore::Result TfrmReceipt::store(const LedgerStore::Receipt &in,
                                       LedgerStore::Result (*write)(const LedgerStore::Receipt &, bool))
{
    LedgerStore::Result r = write(in, false);
    if (!r.unknownCustomer)
        return r;
    // Money must reach a customer's statement: a name of no customer is
    // either added as a customer now or not stored at all.
    if (!ADOHelper::ShowConfirmBox(
            QStringLiteral("客户“%1”不在客户资料中。\n\n要把“%1”添加为新客户，再保存这笔收款吗？\n"
                           "选【否】则不保存，请从客户列表中选择客户。")
                .arg(in.customer))) {
        cbbCustomerName->setFocus();
        cbbCustomerName->lineEdit()->selectAll();
        return r;
    }
    r = write(in, true);
    if (r.ok)
        loadCustomers();
    return r;
}

// After a successful add, the inputs are reset but the customer name is not (btnCleanClick leaves
// it), so several receipts from one customer can be entered one after another.
void TfrmReceipt::btnAddClick()
{
    LedgerStore::Receipt in;
    if (!readInput(&in))
        return;
    const LedgerStore::Result r = store(in, &LedgerStore::AddReceipt);
    if (!r.ok) {
        say(r.message);
        return;
    }
    btnCleanClick();
    LoadList();
    say(QStringLiteral("提示: 增加成功！"));
}

void TfrmReceipt::btnUpdateClick()
{
    // Only administrators may update, and this is checked before any input is read.
    if (!GlobalHelper::IsAdmin()) {
        ADOHelper::ShowHintBox(LedgerStore::AdminOnlyEdit);
        return;
    }
    LedgerStore::Receipt in;
    // With no row picked, nothing happens and no message is shown.
    if (m_selectedId == 0 || !readInput(&in))
        return;
    const LedgerStore::Result r = store(in, &LedgerStore::UpdateReceipt);
    if (!r.ok) {
        say(r.message);
        return;
    }
    // The selection and inputs are kept after an update; only the list is reloaded.
    LoadList();
    say(QStringLiteral("提示: 修改成功！"));
}

void TfrmReceipt::btnDeleteClick()
{
    if (!GlobalHelper::IsAdmin()) {
        ADOHelper::ShowHintBox(LedgerStore::AdminOnlyDelete);
        return;
    }
    // Deletion needs an administrator, a picked row and a confirmation, checked in that order.
    if (m_selectedId == 0 || !ADOHelper::ShowConfirmBox(QStringLiteral("确定要删除选中的收款记录吗？")))
        return;
    const LedgerStore::Result r = LedgerStore::DeleteReceipt(m_selectedId);
    if (!r.ok) {
        say(r.message);
        return;
    }
    btnCleanClick();
    LoadList();
    say(QStringLiteral("提示: 删除成功！"));
}

// Returns the input to its add state. The customer name and the filter are left alone, and the
// date is set to the current time.
void TfrmReceipt::btnCleanClick()
{
    m_selectedId = 0;
    edtReceiptDate->setDateTime(Clock::now());
    edtAmount->clear();
    edtRemark->clear();
    cbbMethod->setCurrentIndex(0);
    edtCreateRealName->setText(GlobalHelper::CurrentRealName);
    btnUpdate->setEnabled(false);
    btnDelete->setEnabled(false);
    btnAdd->setEnabled(true);
}

void TfrmReceipt::sgListClick(int row)
{
    // Rows are counted from 1 here, so row 0 and any row past the end are ignored.
    if (row < 1 || row >= sgList->rows())
        return;
    const auto r = LedgerStore::LoadReceipt(sgList->cell(row, ColId).toLongLong());
    // If the receipt can no longer be loaded, the inputs and selection stay as they were.
    if (!r)
        return;
    m_selectedId = r->id;
    edtReceiptDate->setDateTime(r->date);
    cbbCustomerName->setEditText(r->customer);
    edtAmount->setText(r->amount.toText());
    cbbMethod->setCurrentText(r->method);
    edtRemark->setText(r->remark);
    edtCreateRealName->setText(r->createRealName);
    // btnAdd stays enabled, so a loaded receipt can also be saved again as a new one.
    btnUpdate->setEnabled(true);
    btnDelete->setEnabled(true);
}
