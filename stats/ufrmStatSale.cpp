#include "ufrmStatSale.h"

#include "GridModel.h"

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
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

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
    StatWindow::setupGrid(sg1, "sg1", QStringLiteral("统计结果"),
                          {{QStringLiteral("序号"), 60, C, true},
                           {QStringLiteral("产品名称"), 350, L},
                           {QStringLiteral("产品单位"), 100, C},
                           {QStringLiteral("数量"), 120, R, true},
                           {QStringLiteral("单价"), 120, R, true},
                           {QStringLiteral("金额"), 160, R, true}});
    StatWindow::markTotalsRow(sg1, &m_totalsRow);
    dbcht1 = new StatChart;
    m_resultArea = new QStackedWidget;
    m_resultArea->setObjectName(QStringLiteral("pnlResult"));
    m_resultArea->addWidget(sg1);
    m_resultArea->addWidget(dbcht1);
    auto *box = new QVBoxLayout(grpResult);
    box->setContentsMargins(4, 4, 4, 4);
    box->addWidget(m_resultArea);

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
    StatWindow::releaseResults({sg1}, dbcht1);
    QWidget::hideEvent(event);
}

void TfrmStatSale::cbShowStyleChange(int style)
{
    dbcht1->setStyle(style);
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
    std::vector<QString> cells;
    cells.reserve((r.rows.size() + 1) * 6);
    QVector<ChartPoint> points;
    points.reserve(qsizetype(r.rows.size()));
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
    }
    cells.push_back(QStringLiteral("合计"));
    cells.push_back(QStringLiteral("共 %1 种产品").arg(n));
    cells.push_back(QString());
    cells.push_back(QString());
    cells.push_back(QString());
    cells.push_back(StatQuery::moneyText(r.totalCents));
    m_totalsRow = n + 1;
    sg1->fill(std::move(cells));
    dbcht1->setPoints(points, QStringLiteral("产品"), true);
}

void TfrmStatSale::btnExportExcelClick()
{
    StatExport::exportList(this, sg1);
}
