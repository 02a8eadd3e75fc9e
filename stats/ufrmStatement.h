#pragma once
#include "LedgerStore.h"

#include <QWidget>

class ListGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

// The customer statement ("客户对账单"): for one customer and a period (this
// month, last month or chosen days) the opening balance, every note and
// receipt in time order with the running balance, and the closing balance;
// printed through the statement template or exported to a workbook.
class TfrmStatement : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmStatement(QWidget *parent = nullptr);

    enum Period { ThisMonth, LastMonth, Custom };
    const LedgerStore::Statement &statement() const { return m_statement; }
    bool hasStatement() const { return m_ready; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void cbbPeriodChange(int index);
    void btnQueryClick();
    void btnPrintClick();
    void btnExportExcelClick();
    void showStatement();
    void showSummary();
    void checkOrphans();
    void btnOrphansClick();

    QComboBox *cbbCustomerName;
    QComboBox *cbbPeriod;
    QDateEdit *edtBegin;
    QDateEdit *edtEnd;
    QCheckBox *chkShowDetail;
    QPushButton *btnQuery;
    QPushButton *btnPrint;
    QPushButton *btnExportExcel;
    QPushButton *btnOrphans;
    QLabel *lblOrphans;
    QGroupBox *grpResult;
    QLabel *lblSummary;
    ListGrid *sgList;

    LedgerStore::Statement m_statement;
    bool m_ready = false;
};
