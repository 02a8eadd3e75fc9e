#pragma once
#include "DeliveryNote.h"

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// Picks what comes back from a stored delivery note: its products with what
// was delivered, what earlier returns took and what is left, and a column
// for the quantity returned now, never more than is left.
class TfrmReturnFromNote : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmReturnFromNote(const QString &sourceNo = QString(), QWidget *parent = nullptr);

    // The return as picked: customer, source and the lines with a quantity;
    // valid once the dialog was accepted.
    DeliveryNote note() const { return m_note; }

    enum Column { ColProduct, ColUnit, ColPrice, ColDelivered, ColReturned, ColLeft, ColQuantity, ColCount };

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void findNote();
    void takeAll();
    void accept() override;

    QLineEdit *edtSourceNO;
    QPushButton *btnFind;
    QPushButton *btnTakeAll;
    QLabel *lblCustomer;
    QTableWidget *sgLines;
    QDialogButtonBox *m_buttons;
    DeliveryNote m_note;
    QString m_found; // the number whose lines are shown
};
