/*
 * Builds and shows one customer's statement for a period. A query runs LedgerStore::BuildStatement
 * under a cancellable busy box and keeps the result in m_statement, setting m_ready, only on
 * success. The grid, the summary line, printing and export all read that kept statement, so before
 * the first good query they do nothing or stay disabled. Showing the window reloads the customer
 * names, works out the period dates again and counts receipts booked under names that belong to no
 * customer. The orphan-receipt dialog may move those receipts, after which the warning and the
 * statement are rebuilt.
 */
#include "ufrmStatement.h"

#include "CreditCheck.h"

#include "ADOHelper.h"
#include "Clock.h"
#include "DateForms.h"
#include "GridModel.h"
#include "LanguageHelper.h"
#include "LanguageNotifier.h"
#include "ListGrid.h"
#include "LongQuery.h"
#include "StatementExport.h"
#include "StatementPrint.h"
#include "StatExport.h"
#include "StatWindow.h"
#include "ufrmOrphanReceipts.h"
#include "ToolWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmStatement::TfrmStatement(QWidget *parent) : QWidget(parent)
{
    StatWindow::makeToplevel(this, QStringLiteral("frmStatement"), QStringLiteral("客户对账单"));
    resize(1040, 680);

    auto *grpCondition =
        StatWindow::named(new QGroupBox(QStringLiteral("对账条件")), "grpCondition", QStringLiteral("对账条件"));
    // The customer combo needs a line edit, because Enter in it is connected below and showEvent
    // writes its edit text.
    cbbCustomerName = MakeCombo(grpCondition, "cbbCustomerName", QStringLiteral("客户名称"), true);
    cbbCustomerName->setMinimumWidth(220);
    cbbPeriod = MakeCombo(grpCondition, "cbbPeriod", QStringLiteral("对账期间"), false);
    // The item order must match the Period enum, since cbbPeriodChange compares the index with
    // ThisMonth, LastMonth and Custom.
    cbbPeriod->addItems({QStringLiteral("本月"), QStringLiteral("上月"), QStringLiteral("自定义")});
    edtBegin = StatWindow::named(new QDateEdit, "edtBegin", QStringLiteral("开始日期"));
    edtEnd = StatWindow::named(new QDateEdit, "edtEnd", QStringLiteral("结束日期"));
    for (QDateEdit *d : {edtBegin, edtEnd}) {
        DateForms::setEditorForm(d, DateForms::Kind::Date);
        d->setCalendarPopup(true);
    }
    chkShowDetail = StatWindow::named(new QCheckBox(QStringLiteral("显示送货明细")), "chkShowDetail",
                                      QStringLiteral("显示送货明细"));
    btnQuery = MakeButton(grpCondition, "btnQuery", QStringLiteral("查询"));
    btnPrint = MakeButton(grpCondition, "btnPrint", QStringLiteral("打印预览"));
    btnExportExcel = MakeButton(grpCondition, "btnExportExcel", QStringLiteral("导出Excel"));
    btnOrphans = MakeButton(grpCondition, "btnOrphans", QStringLiteral("核对收款客户"));
    lblOrphans = MakeLabel(grpCondition, "lblOrphans", QString());
    lblOrphans->setStyleSheet(QStringLiteral("color: #b00000"));
    // Two lines, so that longer wordings (English) still fit a small screen.
    auto *lines = new QVBoxLayout(grpCondition);
    auto *row = new QHBoxLayout;
    row->addWidget(MakeLabel(grpCondition, "lblCustomerName", QStringLiteral("客户名称")));
    row->addWidget(cbbCustomerName, 1);
    row->addSpacing(8);
    row->addWidget(MakeLabel(grpCondition, "lblPeriod", QStringLiteral("对账期间")));
    row->addWidget(cbbPeriod);
    row->addWidget(edtBegin);
    row->addWidget(MakeLabel(grpCondition, "lblTo", QStringLiteral("至")));
    row->addWidget(edtEnd);
    row->addStretch();
    auto *actions = new QHBoxLayout;
    actions->addWidget(chkShowDetail);
    actions->addWidget(lblOrphans);
    actions->addStretch();
    actions->addWidget(btnOrphans);
    actions->addWidget(btnQuery);
    actions->addWidget(btnPrint);
    actions->addWidget(btnExportExcel);
    lines->addLayout(row);
    lines->addLayout(actions);

    grpResult = StatWindow::named(new QGroupBox(QStringLiteral("对账结果")), "grpResult", QStringLiteral("对账结果"));
    lblSummary = MakeLabel(grpResult, "lblSummary", QString());
    lblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    sgList = new ListGrid;
    const Qt::Alignment C = Qt::AlignHCenter, L = Qt::AlignLeft, R = Qt::AlignRight;
    StatWindow::setupGrid(sgList, "sgList", QStringLiteral("对账结果"),
                          {{QStringLiteral("序号"), 50, C},
                           {QStringLiteral("日期"), 140, C},
                           {QStringLiteral("类型"), 90, C},
                           {QStringLiteral("单号/方式"), 150, C},
                           {QStringLiteral("送货金额"), 110, R, true},
                           {QStringLiteral("收款金额"), 110, R, true},
                           {QStringLiteral("余额"), 120, R, true},
                           {QStringLiteral("备注"), 260, L}});
    // Opening and closing rows stand out like the totals of the statistics.
    sgList->setFontColorFn(
        [this](int row, int) { return row == 1 || row == sgList->rows() - 1 ? QColor(0, 0, 160) : QColor(); });
    auto *box = new QVBoxLayout(grpResult);
    box->addWidget(lblSummary);
    box->addWidget(sgList, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpCondition);
    layout->addWidget(grpResult, 1);

    // currentIndexChanged passes the new index, which cbbPeriodChange reads as a Period.
    connect(cbbPeriod, &QComboBox::currentIndexChanged, this, &TfrmStatement::cbbPeriodChange);
    connect(btnQuery, &QPushButton::clicked, this, &TfrmStatement::btnQueryClick);
    // A name typed and Enter is what a user does first.
    connect(cbbCustomerName->lineEdit(), &QLineEdit::returnPressed, btnQuery, &QPushButton::click);
    connect(btnPrint, &QPushButton::clicked, this, &TfrmStatement::btnPrintClick);
    connect(btnExportExcel, &QPushButton::clicked, this, &TfrmStatement::btnExportExcelClick);
    connect(btnOrphans, &QPushButton::clicked, this, &TfrmStatement::btnOrphansClick);
    // Toggling details rebuilds the statement only once one exists; before the first query the
    // switch just waits for it.
    connect(chkShowDetail, &QCheckBox::toggled, this, [this] {
        if (m_ready)
            btnQueryClick();
    });
    // After addItems the index is already ThisMonth, so no change signal fires; this direct call
    // fills the dates and locks the editors.
    cbbPeriodChange(ThisMonth);
    // Both stay off until showStatement has a statement to print or export.
    btnPrint->setEnabled(false);
    btnExportExcel->setEnabled(false);
    LanguageHelper::TranslateForm(this);
    LanguageHelper::SetNoTranslate(lblSummary); // composed by showSummary, which follows the language
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, &TfrmStatement::showSummary);
    connect(LanguageNotifier::instance(), &LanguageNotifier::textsChanged, this, &TfrmStatement::showSummary);
}

// The names are read again on each show, so customers added elsewhere appear; the typed text is
// saved first because clear() empties the edit text.
void TfrmStatement::showEvent(QShowEvent *event)
{
    const QString text = cbbCustomerName->currentText();
    cbbCustomerName->clear();
    cbbCustomerName->addItems(
        ADOHelper::GetFieldList(QStringLiteral("SELECT CustomerName FROM tb_Customer ORDER BY CustomerName")));
    cbbCustomerName->setEditText(text);
    // Working out the period on each show keeps this month or last month in step with the clock
    // when the window is reopened later; Custom dates are left as they were.
    cbbPeriodChange(cbbPeriod->currentIndex());
    checkOrphans();
    QWidget::showEvent(event);
}

// Receipts under a name of no customer count on no statement: said here,
// where the balances are read.
void TfrmStatement::checkOrphans()
{
    std::vector<QString> cells;
    int count = 0;
    Money total;
    // When the lookup fails, the label keeps what it showed before.
    if (!LedgerStore::OrphanReceipts(&cells, &count, &total))
        return;
    lblOrphans->setText(count == 0 ? QString()
                                   : LanguageHelper::Text(QStringLiteral("有 %1 笔收款（合计 %2）的客户不在客户资料中"))
                                         .arg(count)
                                         .arg(GridModel::groupedNumber(total.toText())));
    // With no orphan receipts the label is emptied and hidden, so it takes no room in the action
    // row.
    lblOrphans->setVisible(count > 0);
}

void TfrmStatement::btnOrphansClick()
{
    // The dialog is modal and lives on the stack, so the connection below ends with it.
    TfrmOrphanReceipts dialog(this);
    dialog.LoadList();
    // Connected before exec, so each move made in the dialog refreshes the warning at once, and
    // also the statement if one is shown.
    connect(&dialog, &TfrmOrphanReceipts::receiptsMoved, this, [this] {
        checkOrphans();
        if (m_ready)
            btnQueryClick();
    });
    dialog.exec();
}

void TfrmStatement::keyPressEvent(QKeyEvent *event)
{
    if (!StatWindow::handleKey(this, btnQuery, event))
        QWidget::keyPressEvent(event);
}

// Fills the dates for the fixed periods and enables the editors only for Custom. On the 15th of a
// 30-day month, ThisMonth gives the 1st to the 30th (next month's 1st less a day), and LastMonth
// gives the previous month's 1st to the day before this month's 1st.
void TfrmStatement::cbbPeriodChange(int index)
{
    const QDate today = Clock::today();
    const QDate month(today.year(), today.month(), 1);
    if (index == ThisMonth) {
        edtBegin->setDate(month);
        edtEnd->setDate(month.addMonths(1).addDays(-1));
    } else if (index == LastMonth) {
        edtBegin->setDate(month.addMonths(-1));
        edtEnd->setDate(month.addDays(-1));
    }
    edtBegin->setEnabled(index == Custom);
    edtEnd->setEnabled(index == Custom);
}

// Builds into a local, so a failed or cancelled query leaves the shown statement and m_ready as
// they were.
void TfrmStatement::btnQueryClick()
{
    QString error;
    LedgerStore::Statement s;
    bool ok = false;
    {
        // The inner block closes the busy box before any error box appears.
        LongQuery busy(QStringLiteral("正在生成对账单，请稍候……"), this);
        // The period combo only writes these dates, so the query always uses what the two editors
        // hold.
        ok = LedgerStore::BuildStatement(cbbCustomerName->currentText(), edtBegin->date(), edtEnd->date(),
                                         chkShowDetail->isChecked(), &s, &error);
        // A cancel returns silently and drops the result even if the build succeeded.
        if (busy.cancelled())
            return;
    }
    if (!ok) {
        ADOHelper::ShowHintBox(error);
        return;
    }
    m_statement = std::move(s);
    m_ready = true;
    showStatement();
}

// Lays the statement out as a flat list of cells, eight per row in column order: the opening row,
// each note or receipt followed by its detail rows, then the closing row. The colour function in
// the constructor relies on the opening row coming first and the closing row last.
void TfrmStatement::showStatement()
{
    const LedgerStore::Statement &s = m_statement;
    std::vector<QString> cells;
    // Reserves room for the lines plus the opening and closing rows; any detail rows grow the
    // vector beyond this.
    cells.reserve(size_t(s.lines.size() + 2) * 8);
    auto add = [&cells](std::initializer_list<QString> row) { cells.insert(cells.end(), row); };
    const QString firstDay = s.first.toString(QStringLiteral("yyyy-MM-dd"));
    add({QString(), firstDay, QStringLiteral("期初余额"), QString(), QString(), QString(),
         LedgerStore::balanceText(s.opening), QString()});
    // n numbers only notes and receipts, not detail, opening or closing rows.
    int n = 0;
    for (const LedgerStore::StatementLine &l : s.lines) {
        const bool note = l.isNote();
        // A note fills the delivery column and leaves the remark empty; a receipt fills the
        // receipt column and its remark. The time text is cut to its first 19 characters.
        add({QString::number(++n), l.when.left(19), l.kindText(), l.number,
             note ? l.delivered.toText() : QString(), note ? QString() : l.received.toText(), LedgerStore::balanceText(l.balance),
             note ? QString() : l.remark});
        // Detail rows carry text only in the remark column, beneath their note.
        for (const QString &d : l.details)
            add({QString(), QString(), QString(), QString(), QString(), QString(), QString(), d});
    }
    // The closing row carries the period totals in the two amount columns.
    add({QString(), s.last.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("期末余额"), QString(),
         s.delivered.toText(), s.received.toText(), LedgerStore::balanceText(s.closing), QString()});
    sgList->fill(std::move(cells));
    showSummary();
    btnPrint->setEnabled(true);
    btnExportExcel->setEnabled(true);
}

namespace
{

// The customer's credit limit after the balances, when one is set.
QString creditLimitText(const QString &customer)
{
    // With no standing, no limit is shown and nothing is appended to the summary.
    const std::optional<CreditCheck::Standing> s = CreditCheck::standing(customer);
    if (!s)
        return QString();
    return LanguageHelper::Text(QStringLiteral("　信用额度 %1")).arg(GridModel::groupedNumber(s->limit.toText()));
}

} // namespace

// Composed from the statement each time, so a switch of language rewords it.
void TfrmStatement::showSummary()
{
    // The language signals can arrive before any query, when there is nothing to word.
    if (!m_ready)
        return;
    const LedgerStore::Statement &s = m_statement;
    const auto grouped = [](Money m) { return GridModel::groupedNumber(m.toText()); };
    // The first arg call fills %1 to %4 from four strings. The later calls fill %5, %6 and %7 in
    // turn, because each one replaces the lowest-numbered marker left.
    lblSummary->setText(
        LanguageHelper::Text(QStringLiteral("%1　期初余额 %2　本期送货 %3（%4）　本期收款 %5（%6 笔）　期末余额 %7"))
            .arg(s.customer, LedgerStore::balanceText(s.opening), grouped(s.delivered),
                 StatementPrint::noteCountText(s, true))
            .arg(grouped(s.received))
            .arg(s.receipts)
            .arg(LedgerStore::balanceText(s.closing)) +
        creditLimitText(s.customer));
}

void TfrmStatement::btnPrintClick()
{
    // Prints the kept statement, not a fresh query, so changed conditions count only after a new
    // query.
    if (m_ready)
        StatementPrint::preview(m_statement, this);
}

void TfrmStatement::btnExportExcelClick()
{
    if (!m_ready)
        return;
    // The proposed file name is built from the statement's document name and today's date.
    const QString file = StatExport::askFileName(
        this, StatExport::proposedName(StatementPrint::documentName(m_statement), Clock::today()));
    if (file.isEmpty())
        return;
    QString error;
    // On failure the warning carries the writer's error and no success box follows.
    if (!StatementExport::write(m_statement, file, &error)) {
        ADOHelper::ShowWarningBox(QStringLiteral("导出失败：") + error);
        return;
    }
    ADOHelper::ShowDoneBox(QStringLiteral("导出成功！"));
}
