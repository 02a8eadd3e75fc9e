#include "ufrmStatSale.h"

#include "GridModel.h"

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

namespace
{
constexpr int CostColumn = 6;                     // then profit and margin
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
    m_totalsRow = -1;
    m_hasResult = false;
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
    const bool profit = style == ProfitStyle;
    if (profit != m_showsProfit && m_hasResult)
        dbcht1->setPoints(profit ? m_profitPoints : m_amountPoints, QStringLiteral("产品"), true);
    m_showsProfit = profit;
    dbcht1->setStyle(profit ? int(StatChart::Bar) : style);
    m_resultArea->setCurrentWidget(style == StatChart::Values ? static_cast<QWidget *>(sg1) : dbcht1);
}

void TfrmStatSale::btnStatClick()
{
    const StatConditions c = grpCondition->conditions();
    if (!StatWindow::periodIsValid(c))
        return;
    LongQuery busy(QStringLiteral("正在统计，请稍候……"), this);
    const StatQuery::SalesResult r = StatQuery::sales(c);
    if (!r.ok) {
        return;
    }
    const bool withCost = m_withCost && r.withCost;
    const size_t columns = sg1->columns();
    std::vector<QString> cells;
    cells.reserve((r.rows.size() + 1) * columns);
    QVector<ChartPoint> points, profits;
    points.reserve(qsizetype(r.rows.size()));
    m_partly.assign(r.rows.size(), 0);
    bool anyPartly = false;
    int n = 0;
    for (const StatQuery::SaleRow &row : r.rows) {
        const QString quantity = StatQuery::quantityText(row.quantity);
        const QString amount = StatQuery::moneyText(row.cents);
        cells.push_back(QString::number(++n));
        cells.push_back(row.product);
        cells.push_back(row.unit);
        cells.push_back(quantity);
        cells.push_back(StatQuery::priceText(row));
        cells.push_back(amount);
        ChartPoint p;
        p.label =
            row.unit.isEmpty() ? row.product : row.product + QStringLiteral("（") + row.unit + QStringLiteral("）");
        p.cents = row.cents;
        p.tip = QStringLiteral("%1\n数量：%2 %3\n金额：%4 元")
                    .arg(row.product, GridModel::groupedNumber(quantity), row.unit, GridModel::groupedNumber(amount));
        points.append(p);
        if (!withCost)
            continue;
        const StatQuery::ProfitTexts t =
            StatQuery::profitTexts(row.lines, row.costedLines, row.costedCents, row.costCents);
        cells.push_back(t.cost);
        cells.push_back(t.profit);
        cells.push_back(t.margin);
        m_partly[size_t(n - 1)] = t.partly;
        anyPartly = anyPartly || t.partly;
        if (t.profit.isEmpty())
            continue;
        ChartPoint pp{p.label, row.costedCents - row.costCents,
                      QStringLiteral("%1\n毛利：%2 元\n毛利率：%3")
                          .arg(row.product, GridModel::groupedNumber(t.profit), t.margin)};
        if (t.partly)
            pp.tip += QStringLiteral("\n部分明细无成本价");
        profits.append(pp);
    }
    cells.push_back(QStringLiteral("合计"));
    cells.push_back(QStringLiteral("共 %1 种产品").arg(n));
    cells.push_back(QString());
    cells.push_back(QString());
    cells.push_back(QString());
    cells.push_back(StatQuery::moneyText(r.totalCents));
    if (withCost) {
        const StatQuery::ProfitTexts t =
            StatQuery::profitTexts(r.lines, r.costedLines, r.totalCostedCents, r.totalCostCents);
        cells.push_back(t.cost);
        cells.push_back(t.profit);
        cells.push_back(t.margin);
        m_partly.push_back(t.partly);
        std::stable_sort(profits.begin(), profits.end(),
                         [](const ChartPoint &a, const ChartPoint &b) { return a.cents > b.cents; });
    }
    if (lblCostNote)
        lblCostNote->setVisible(anyPartly);
    m_totalsRow = n + 1;
    sg1->fill(std::move(cells));
    m_amountPoints = points;
    m_profitPoints = profits;
    m_hasResult = true;
    dbcht1->setPoints(m_showsProfit ? m_profitPoints : m_amountPoints, QStringLiteral("产品"), true);
}

void TfrmStatSale::btnExportExcelClick()
{
    StatExport::exportList(this, sg1);
}
