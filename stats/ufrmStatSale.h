#pragma once
#include <QWidget>

class ListGrid;
class QGroupBox;
class QSplitter;
class QStackedWidget;
class StatChart;
class StatConditionPanel;

// Sales statistics ("销量统计"): per product and unit, the quantity, price
// and amount delivered on the notes matching the conditions, largest amount
// first, with a totals line; as a list or a chart of the amounts.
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

    StatConditionPanel *grpCondition;
    QSplitter *m_splitter;
    QGroupBox *grpResult;
    QStackedWidget *m_resultArea;
    ListGrid *sg1;
    StatChart *dbcht1;
    int m_totalsRow = -1;
};
