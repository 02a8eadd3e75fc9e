/*
 * Runs the delivery statistics window: a condition panel over a splitter, with the list or chart
 * above and the lines of the chosen note below. btnStatClick reads the totals from the database,
 * creates a pager over the notes, fills the list with the first batch, and registers nextBatch as
 * the grid's source for more rows. The batch that reaches the end adds a totals row, and its grid
 * row is kept in m_totalsRow. That stops further batches and excludes the row from the detail
 * lookup. Export first pulls every remaining batch. Hiding the window, or cancelling a run, drops
 * the pager and the results.
 */
#include "ufrmStatDelivery.h"

#include "ADOHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "StatChart.h"
#include "IniHelper.h"
#include "StatConditionPanel.h"
#include "StatExport.h"
#include "LongQuery.h"
#include "StatWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QScrollBar>
#include <QPushButton>
#include <QSplitter>
#include <QHeaderView>
#include <QStackedWidget>
#include <QVBoxLayout>

using StatWindow::Column;

TfrmStatDelivery::TfrmStatDelivery(QWidget *parent) : QWidget(parent)
{
    StatWindow::makeToplevel(this, QStringLiteral("frmStatDelivery"), QStringLiteral("单据统计"));
    resize(1180, 720);

    grpCondition = new StatConditionPanel(StatConditionPanel::deliveryNames(), this);

    grpMain = new QGroupBox(QStringLiteral("送货单信息"));
    grpMain->setObjectName(QStringLiteral("grpMain"));
    grpMain->setAccessibleName(grpMain->title());
    sgMain = new ListGrid(grpMain);
    // Short names for the column alignments below.
    const Qt::Alignment C = Qt::AlignHCenter, L = Qt::AlignLeft, R = Qt::AlignRight;
    StatWindow::setupGrid(sgMain, "sgMain", QStringLiteral("送货单信息"),
                          {{QStringLiteral("序号"), 60, C, true},
                           {QStringLiteral("送货单号"), 120, C},
                           {QStringLiteral("送货日期"), 160, C, false, true},
                           {QStringLiteral("总金额"), 100, R, true},
                           {QStringLiteral("客户名称"), 150, L},
                           {QStringLiteral("联 系 人"), 100, C},
                           {QStringLiteral("联系电话"), 100, C},
                           {QStringLiteral("送货地址"), 200, L},
                           {QStringLiteral("送货单备注"), 120, C},
                           {QStringLiteral("制单人员"), 80, L}});
    StatWindow::markTotalsRow(sgMain, &m_totalsRow);
    auto *mainBox = new QVBoxLayout(grpMain);
    mainBox->setContentsMargins(4, 4, 4, 4);
    mainBox->addWidget(sgMain);

    dbcht1 = new StatChart;

    m_resultArea = new QStackedWidget;
    m_resultArea->setObjectName(QStringLiteral("pnlResult"));
    m_resultArea->addWidget(grpMain);
    m_resultArea->addWidget(dbcht1);

    grpDetail = new QGroupBox(QStringLiteral("送货单明细"));
    grpDetail->setObjectName(QStringLiteral("grpDetail"));
    grpDetail->setAccessibleName(grpDetail->title());
    sgDetail = new ListGrid(grpDetail);
    StatWindow::setupGrid(sgDetail, "sgDetail", QStringLiteral("送货单明细"),
                          {{QStringLiteral("序号"), 60, C, true},
                           {QStringLiteral("送货单号"), 150, C},
                           {QStringLiteral("产品名称"), 240, L},
                           {QStringLiteral("单位"), 100, C},
                           {QStringLiteral("数量"), 100, R, true},
                           {QStringLiteral("单价"), 100, R, true},
                           {QStringLiteral("金额"), 100, R, true},
                           {QStringLiteral("明细备注"), 200, L}});
    auto *detailBox = new QVBoxLayout(grpDetail);
    detailBox->setContentsMargins(4, 4, 4, 4);
    detailBox->addWidget(sgDetail);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splMain"));
    m_splitter->addWidget(m_resultArea);
    m_splitter->addWidget(grpDetail);
    m_splitter->setChildrenCollapsible(false);
    // The lines of a note get room for eight rows at first, the list the
    // rest; where the user drags the divider is kept for the next start.
    auto rowsHigh = [this](int rows) {
        // Height of the detail box for a given number of rows: header, rows times the row height,
        // both frames, the horizontal scroll bar, and the title font height plus 36 for the group
        // box title and margins.
        return sgDetail->horizontalHeader()->sizeHint().height() + sgDetail->verticalHeader()->defaultSectionSize() * rows +
               2 * sgDetail->frameWidth() + sgDetail->horizontalScrollBar()->sizeHint().height() +
               grpDetail->fontMetrics().height() + 36; // the group box title and its margins
    };
    // The detail box never shrinks below three rows; at first it gets eight, and with stretch 1
    // against 0 the list takes any extra height.
    grpDetail->setMinimumHeight(rowsHigh(3));
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({1000, rowsHigh(8)});
    // A divider position saved earlier is stored as base64 in the ini file and replaces the
    // default sizes; if none is saved, the text is empty and the defaults stay.
    const QByteArray splitState = QByteArray::fromBase64(
        IniHelper::ReadIniString(QStringLiteral("WindowGeometry"), QStringLiteral("frmStatDelivery.splMain"), QString())
            .toLatin1());
    if (!splitState.isEmpty())
        m_splitter->restoreState(splitState);
    // Saved on every move, so the position is kept even if the program is not closed normally.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        IniHelper::WriteIniString(QStringLiteral("WindowGeometry"), QStringLiteral("frmStatDelivery.splMain"),
                                  QString::fromLatin1(m_splitter->saveState().toBase64()));
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(grpCondition);
    layout->addWidget(m_splitter, 1);

    connect(grpCondition->btnStat, &QPushButton::clicked, this, &TfrmStatDelivery::btnStatClick);
    connect(grpCondition->btnExportExcel, &QPushButton::clicked, this, &TfrmStatDelivery::btnExportExcelClick);
    connect(grpCondition, &StatConditionPanel::showStyleChanged, this, &TfrmStatDelivery::cbbShowStyleChange);
    // Keyboard moves show the lines as a click does.
    connect(sgMain->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { sgMainRowChanged(current.isValid() ? current.row() + 1 : -1); });
    setTabOrder(grpCondition->btnExportExcel, sgMain);
    setTabOrder(sgMain, sgDetail);

    // Applies the panel's starting style so the stack shows the matching page from the start.
    cbbShowStyleChange(grpCondition->showStyle());
    LanguageHelper::TranslateForm(this);
}

TfrmStatDelivery::~TfrmStatDelivery() = default;

void TfrmStatDelivery::keyPressEvent(QKeyEvent *event)
{
    if (!StatWindow::handleKey(this, grpCondition->btnStat, event))
        QWidget::keyPressEvent(event);
}

void TfrmStatDelivery::hideEvent(QHideEvent *event)
{
    // Without a pager, nextBatch returns nothing, so the grid cannot ask for more rows of a
    // released result.
    m_pager.reset();
    m_totalsRow = -1;
    StatWindow::releaseResults({sgMain, sgDetail}, dbcht1);
    QWidget::hideEvent(event);
}

void TfrmStatDelivery::cbbShowStyleChange(int style)
{
    dbcht1->setStyle(style);
    // Only the Values style shows the list; every other style shows the chart.
    m_resultArea->setCurrentWidget(style == StatChart::Values ? static_cast<QWidget *>(grpMain) : dbcht1);
}

void TfrmStatDelivery::btnStatClick()
{
    const StatConditions c = grpCondition->conditions();
    if (!StatWindow::periodIsValid(c))
        return;
    LongQuery busy(QStringLiteral("正在统计，请稍候……"), this);
    const StatQuery::DeliveryTotals totals = StatQuery::deliveryTotals(c);
    // If the totals fail, the previous results stay as they were.
    if (!totals.ok) {
        return;
    }
    m_totals = totals;
    m_pager = std::make_unique<StatQuery::DeliveryPager>(c);
    m_totalsRow = -1;
    // The previous source of rows is detached before the refill, and a new one is set only if the
    // pager has more than the first batch.
    sgMain->gridModel()->setMoreRows(nullptr);
    sgDetail->clearRows();
    sgMain->fill(nextBatch());
    if (!m_pager->atEnd())
        sgMain->gridModel()->setMoreRows([this] { return nextBatch(); });

    bool ok = false;
    // The bucket is chosen from the first and last dates in the totals, and the chart axis is
    // labelled by day, month or year to match.
    const StatQuery::Bucket bucket = StatQuery::bucketFor(totals.first, totals.last);
    const QVector<ChartPoint> points = StatQuery::deliveryChart(c, bucket, &ok);
    dbcht1->setPoints(points,
                      bucket == StatQuery::Bucket::Day     ? QStringLiteral("送货日期")
                      : bucket == StatQuery::Bucket::Month ? QStringLiteral("送货月份")
                                                           : QStringLiteral("送货年份"),
                      false);
    // Stopped half-way: a list without its chart (or totals) would mislead.
    if (busy.cancelled()) {
        m_pager.reset();
        m_totalsRow = -1;
        StatWindow::releaseResults({sgMain, sgDetail}, dbcht1);
    }
}

// Returns nothing once the totals row is listed (m_totalsRow > 0) or if there is no pager.
// Otherwise it returns up to BatchRows rows. At the end of a run that did not fail, it appends a
// NoteColumns-wide totals row: the label in column 0, the money total in column 3 and the note
// count in column 4. With 2350 notes served, data fills rows 1 to 2350 and m_totalsRow becomes
// 2351.
std::vector<QString> TfrmStatDelivery::nextBatch()
{
    if (!m_pager || m_totalsRow > 0)
        return {};
    std::vector<QString> cells = m_pager->next(BatchRows);
    if (m_pager->atEnd() && !m_pager->failed()) {
        // The totals come from the database, over the same conditions.
        std::vector<QString> totals(StatQuery::NoteColumns);
        totals[0] = QStringLiteral("合计");
        totals[3] = StatQuery::moneyText(m_totals.cents);
        totals[4] = QStringLiteral("共 %1 张送货单").arg(m_totals.count);
        cells.insert(cells.end(), std::make_move_iterator(totals.begin()), std::make_move_iterator(totals.end()));
        m_totalsRow = m_pager->served() + 1;
    }
    return cells;
}

// Returns true at once if nothing more can be fetched. Otherwise it fetches batches under a
// window-modal progress dialog that appears after 500 ms, with the count of notes served as its
// value, capped at the total count. Cancel returns false, and the result is false if the pager
// failed.
bool TfrmStatDelivery::loadAllRows()
{
    GridModel *model = sgMain->gridModel();
    if (!model->canFetchMore(QModelIndex()))
        return true;
    QProgressDialog progress(QStringLiteral("正在读取送货单……"), QStringLiteral("取消"), 0, m_totals.count, this);
    progress.setObjectName(QStringLiteral("dlgProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    while (model->canFetchMore(QModelIndex())) {
        model->fetchMore(QModelIndex());
        progress.setValue(qMin(m_pager->served(), m_totals.count));
        if (progress.wasCanceled())
            return false;
    }
    return !m_pager->failed();
}

void TfrmStatDelivery::btnExportExcelClick()
{
    // Export runs only once every row is in the grid, so the file holds the whole list and its
    // totals row.
    if (!loadAllRows())
        return;
    StatExport::exportList(this, sgMain);
}

void TfrmStatDelivery::sgMainRowChanged(int row)
{
    // The header row, the totals row and rows past the end clear the detail instead of looking up
    // a note.
    if (row < 1 || row == m_totalsRow || row >= sgMain->rows()) {
        sgDetail->clearRows();
        return;
    }
    bool ok = false;
    // The note number is read from grid column 1; if the lookup fails, the lines already shown are
    // kept.
    std::vector<QString> lines = StatQuery::noteLines(sgMain->cell(row, 1), &ok);
    if (ok)
        sgDetail->fill(std::move(lines));
}
