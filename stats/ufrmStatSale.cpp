/*
 * Runs the sales statistics window: a condition panel and a result group in a vertical splitter,
 * with the result group stacking the list over the chart. Administrators also get cost, profit and
 * margin columns, a colour for products whose cost is partial, a note explaining that colour, and
 * a profit chart style. btnStatClick runs the query, fills the grid and keeps the result.
 * showChartPoints builds chart points from that result only when a chart is shown, and caches them
 * per kind until the next run or hide.
 */
#include "ufrmStatSale.h"

#include "GlobalHelper.h"

#include "ADOHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "StatChart.h"
#include "StatConditionPanel.h"
#include "StatExport.h"
#include "StatQuery.h"
#include "LongQuery.h"
#include "StatWindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace
{
// Grid column of cost, counting the serial number as 0: serial 0, name 1, unit 2, quantity 3,
// price 4, amount 5, cost 6, profit 7, margin 8.
constexpr int CostColumn = 6;                     // then profit and margin
// The profit chart style exists only for administrators, added through addStyle below.
constexpr int ProfitStyle = StatChart::StyleCount; // after the common styles
} // namespace

TfrmStatSale::TfrmStatSale(QWidget *parent) : QWidget(parent)
{
    StatWindow::makeToplevel(this, QStringLiteral("frmStatSale"), QStringLiteral("销量统计"));
    resize(1040, 680);

    grpCondition = new StatConditionPanel(StatConditionPanel::saleNames(), this);

    grpResult = new QGroupBox(QStringLiteral("统计结果"));
    grpResult->setObjectName(QStringLiteral("grpResult"));
    grpResult->setAccessibleName(grpResult->title());
    sg1 = new ListGrid;
    const Qt::Alignment C = Qt::AlignHCenter, L = Qt::AlignLeft, R = Qt::AlignRight;
    // Cost and profit are the administrator's; the query reads no cost for
    // anyone else, and the columns are not there at all.
    m_withCost = GlobalHelper::IsAdmin();
    // With the three more columns the others narrow, so all fit the window.
    const bool narrow = m_withCost;
    // Without cost the six columns add up to 910 pixels; with cost the narrower six plus three add
    // up to 980, both within the 1040-wide window.
    QList<StatWindow::Column> columns{{QStringLiteral("序号"), 60, C, true},
                                      {QStringLiteral("产品名称"), narrow ? 200 : 350, L},
                                      {QStringLiteral("产品单位"), narrow ? 80 : 100, C},
                                      {QStringLiteral("数量"), narrow ? 90 : 120, R, true},
                                      {QStringLiteral("单价"), narrow ? 100 : 120, R, true},
                                      {QStringLiteral("金额"), narrow ? 130 : 160, R, true}};
    if (m_withCost)
        columns << StatWindow::Column{QStringLiteral("成本"), 120, R, true}
                << StatWindow::Column{QStringLiteral("毛利"), 120, R, true}
                << StatWindow::Column{QStringLiteral("毛利率"), 80, R, true};
    StatWindow::setupGrid(sg1, "sg1", QStringLiteral("统计结果"), columns);
    StatWindow::markTotalsRow(sg1, &m_totalsRow);
    if (m_withCost) {
        // The totals row is dark blue. Data row n reads flag m_partly[n-1], and a flagged row
        // colours only columns from CostColumn on. Any other cell gets an invalid QColor.
        sg1->setFontColorFn([this](int row, int col) {
            if (row == m_totalsRow)
                return QColor(0, 0, 160);
            const bool partly = row > 0 && size_t(row) <= m_partly.size() && m_partly[size_t(row - 1)];
            return partly && col >= CostColumn ? QColor(176, 80, 0) : QColor();
        });
        lblCostNote = StatWindow::named(
            new QLabel(QStringLiteral("橙色的成本、毛利和毛利率：该产品部分明细无成本价，只计有成本价的明细。")),
            "lblCostNote", QStringLiteral("部分明细无成本价"));
        lblCostNote->setWordWrap(true);
        lblCostNote->hide();
    }
    dbcht1 = new StatChart;
    m_resultArea = new QStackedWidget;
    m_resultArea->setObjectName(QStringLiteral("pnlResult"));
    m_resultArea->addWidget(sg1);
    m_resultArea->addWidget(dbcht1);
    auto *box = new QVBoxLayout(grpResult);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(m_resultArea);
    if (lblCostNote)
        box->addWidget(lblCostNote);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setObjectName(QStringLiteral("splMain"));
    m_splitter->addWidget(grpCondition);
    m_splitter->addWidget(grpResult);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_splitter);

    connect(grpCondition->btnStat, &QPushButton::clicked, this, &TfrmStatSale::btnStatClick);
    connect(grpCondition->btnExportExcel, &QPushButton::clicked, this, &TfrmStatSale::btnExportExcelClick);
    connect(grpCondition, &StatConditionPanel::showStyleChanged, this, &TfrmStatSale::cbShowStyleChange);
    setTabOrder(grpCondition->btnExportExcel, sg1);
    if (m_withCost)
        grpCondition->addStyle(QStringLiteral("毛利图表"));

    // Applies the panel's starting style so the stack shows the matching page from the start.
    cbShowStyleChange(grpCondition->showStyle());
    LanguageHelper::TranslateForm(this);
}

void TfrmStatSale::keyPressEvent(QKeyEvent *event)
{
    if (!StatWindow::handleKey(this, grpCondition->btnStat, event))
        QWidget::keyPressEvent(event);
}

void TfrmStatSale::hideEvent(QHideEvent *event)
{
    // Drops the result and every cached point list, so the next show starts from an empty list and
    // chart.
    m_totalsRow = -1;
    m_hasResult = false;
    m_result = {};
    m_chartPoints = NoPoints;
    m_amountPoints = {};
    m_profitPoints = {};
    m_partly = {};
    if (lblCostNote)
        lblCostNote->hide();
    StatWindow::releaseResults({sg1}, dbcht1);
    QWidget::hideEvent(event);
}

void TfrmStatSale::cbShowStyleChange(int style)
{
    // The profit chart is bars of the profit per product.
    m_showsProfit = style == ProfitStyle;
    const bool chart = style != StatChart::Values;
    // Points first, then the style: the chart is drawn once.
    if (chart)
        showChartPoints();
    // The profit style has no chart type of its own and is drawn as bars.
    dbcht1->setStyle(m_showsProfit ? int(StatChart::Bar) : style);
    m_resultArea->setCurrentWidget(chart ? static_cast<QWidget *>(dbcht1) : sg1);
}

void TfrmStatSale::showChartPoints()
{
    // Made the first time a chart shows this result: a year of a big shop
    // is some 85,000 products, and a list nobody turns into a chart should
    // not wait for as many tooltips.
    if (!m_hasResult)
        return;
    // Nothing is redone when the chart already shows the wanted kind for this result; each kind is
    // computed at most once per result.
    const ChartPoints wanted = m_showsProfit ? ProfitPoints : AmountPoints;
    if (m_chartPoints == wanted)
        return;
    QVector<ChartPoint> &points = m_showsProfit ? m_profitPoints : m_amountPoints;
    if (points.isEmpty())
        points = m_showsProfit ? StatQuery::salesProfitPoints(m_result) : StatQuery::salesAmountPoints(m_result);
    dbcht1->setPoints(points, QStringLiteral("产品"), true);
    m_chartPoints = wanted;
}

void TfrmStatSale::btnStatClick()
{
    const StatConditions c = grpCondition->conditions();
    if (!StatWindow::periodIsValid(c))
        return;
    LongQuery busy(QStringLiteral("正在统计，请稍候……"), this);
    StatQuery::SalesResult r = StatQuery::sales(c);
    if (!r.ok)
        return;
    // Cost columns are filled only if the user is an administrator and the query returned cost.
    const bool withCost = m_withCost && r.withCost;
    std::vector<QString> cells = StatQuery::salesCells(r, withCost, &m_partly);
    if (lblCostNote)
        lblCostNote->setVisible(std::any_of(m_partly.begin(), m_partly.begin() + qsizetype(r.rows.size()),
                                            [](char p) { return p != 0; }));
    // The totals row follows the products: with 120 products it is row 121.
    m_totalsRow = int(r.rows.size()) + 1;
    sg1->fill(std::move(cells));
    // The result is moved in only after its cells are built, and the chart caches are cleared so
    // they are rebuilt from it.
    m_result = std::move(r);
    m_hasResult = true;
    m_amountPoints = {};
    m_profitPoints = {};
    m_chartPoints = NoPoints;
    // A visible chart is redrawn now; a hidden one is emptied, so it shows no stale points before
    // its next build.
    if (m_resultArea->currentWidget() == dbcht1)
        showChartPoints();
    else if (!dbcht1->points().isEmpty())
        dbcht1->setPoints({}, QStringLiteral("产品"), true); // the last result's, no longer true
}

void TfrmStatSale::btnExportExcelClick()
{
    // The grid holds every row of the result, so it is exported as it stands.
    StatExport::exportList(this, sg1);
}
