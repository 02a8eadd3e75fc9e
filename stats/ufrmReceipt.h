#pragma once
#include "LedgerStore.h"
#include "ToolWindow.h"

#include <QDate>

class ListGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class StatusLine;

// Receipts ("收款登记"): a customer's payments with date, amount, method and
// remark. Every user records one; only administrators change or delete.
// The list below shows the receipts of the chosen period and customer,
// newest first, with their count and sum in its caption.
class TfrmReceipt : public ToolWindow
{
    Q_OBJECT
public:
    explicit TfrmReceipt(QWidget *parent = nullptr);

    void LoadList();

protected:
    void FormShow() override;

private:
    void btnAddClick();
    void btnUpdateClick();
    void btnDeleteClick();
    void btnCleanClick();
    void sgListClick(int row);
    bool readInput(LedgerStore::Receipt *out);
    LedgerStore::Result store(const LedgerStore::Receipt &in,
                              LedgerStore::Result (*write)(const LedgerStore::Receipt &, bool));
    void loadCustomers();
    void cbbCustomerNameChange(const QString &text);
    void say(const QString &message);

    QGroupBox *grpCtrl;
    QDateTimeEdit *edtReceiptDate;
    QComboBox *cbbCustomerName;
    QLineEdit *edtAmount;
    QComboBox *cbbMethod;
    QLineEdit *edtRemark;
    QLineEdit *edtCreateRealName;
    QLabel *lblMsg;
    QTimer *tmrAutoHideMsg;
    QPushButton *btnAdd;
    QPushButton *btnUpdate;
    QPushButton *btnDelete;
    QPushButton *btnClean;

    QCheckBox *chkDate;
    QDateEdit *edtBegin;
    QDateEdit *edtEnd;
    QComboBox *cbbFilterCustomer;
    QPushButton *btnQuery;
    QGroupBox *gbList;
    ListGrid *sgList;

    StatusLine *m_status;
    qlonglong m_selectedId = 0;
    bool m_lookingUp = false;
};
