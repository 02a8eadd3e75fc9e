#pragma once
#include <QDialog>

class ListGrid;
class QComboBox;
class QLabel;
class QPushButton;

// Receipts whose customer name is no customer's (typed freely before
// receipts were tied to the customer list): they reach no statement until
// they are moved to the right customer here. Administrators move them.
class TfrmOrphanReceipts : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmOrphanReceipts(QWidget *parent = nullptr);

    // Reads the list again; the number of such receipts.
    int LoadList();

signals:
    void receiptsMoved();

private:
    void btnMoveClick();

    QLabel *lblHint;
    ListGrid *sgList;
    QComboBox *cbbCustomerName;
    QPushButton *btnMove;
    QPushButton *btnClose;
};
