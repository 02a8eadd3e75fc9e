#pragma once
#include "StatQuery.h"

#include <QVector>
#include <QWidget>

#include <vector>

class ListGrid;
class QLabel;
class QGroupBox;
class QSplitter;
class QStackedWidget;
class StatChart;
class StatConditionPanel;

// Sales statistics ("销量统计"): per product and unit, the quantity, price
// and amount delivered on the notes matching the conditions, largest amount
// first, with a totals line; as a list or a chart of the amounts.
// Administrators also see cost, gross profit and margin, and a chart of the
// profit; a row some of whose lines had no cost price is drawn in another
// colour, its figures those of the costed lines, as the note below says.
class TfrmStatSale : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmStatSale(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void btnStatClick();
    void btnExportExcelClick();
    void cbShowStyleChange(int style);
    void showChartPoints();

    StatConditionPanel *grpCondition;
    QSplitter *m_splitter;
    QGroupBox *grpResult;
    QStackedWidget *m_resultArea;
    ListGrid *sg1;
    StatChart *dbcht1;
    QLabel *lblCostNote = nullptr;
    int m_totalsRow = -1;
    bool m_withCost = false;
    bool m_showsProfit = false;
    bool m_hasResult = false;
    std::vector<char> m_partly; // per list row: some lines had no cost
    // The result stays, so a chart shown later needs no second query; its
    // points are made when a chart first shows them.
    StatQuery::SalesResult m_result;
    enum ChartPoints { NoPoints, AmountPoints, ProfitPoints };
    ChartPoints m_chartPoints = NoPoints; // what dbcht1 holds of m_result
    QVector<ChartPoint> m_amountPoints;
    QVector<ChartPoint> m_profitPoints;
};
