#pragma once
#include "StatQuery.h"

#include <QWidget>

#include <memory>

class ListGrid;
class QGroupBox;
class QSplitter;
class QStackedWidget;
class StatChart;
class StatConditionPanel;

// Delivery statistics ("单据统计"): the notes matching the conditions with
// their total, the lines of the note chosen in the list, and a chart of the
// delivered amounts over time. A top-level window that only hides when
// closed, so its conditions are still there next time; its results are
// let go while it is hidden.
class TfrmStatDelivery : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmStatDelivery(QWidget *parent = nullptr);
    ~TfrmStatDelivery() override;

    // Rows are read a batch at a time as the list scrolls.
    static constexpr int BatchRows = 1000;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void btnStatClick();
    void btnExportExcelClick();
    void cbbShowStyleChange(int style);
    void sgMainRowChanged(int row);
    std::vector<QString> nextBatch();
    bool loadAllRows();

    StatConditionPanel *grpCondition;
    QSplitter *m_splitter;
    QStackedWidget *m_resultArea;
    QGroupBox *grpMain;
    ListGrid *sgMain;
    StatChart *dbcht1;
    QGroupBox *grpDetail;
    ListGrid *sgDetail;

    std::unique_ptr<StatQuery::DeliveryPager> m_pager;
    StatQuery::DeliveryTotals m_totals;
    int m_totalsRow = -1; // grid row of the totals line once it is listed
};
