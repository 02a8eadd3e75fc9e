/*
 * Declares the product window, which overrides the base form's hooks for reading, showing and
 * clearing a record and for the duplicate message. It also adds a price-box key filter and two
 * handlers that refill the unit and remark choices.
 */
#pragma once
#include "ufrmBaseForm.h"

class QComboBox;
class QToolButton;

// The product catalogue the delivery note lines are made of.
class TfrmProduct : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmProduct(QWidget *parent = nullptr);

protected:
    bool readInput(QStringList *fields) override;
    void showRecord(const QStringList &fields) override;
    void clearInput() override;
    QString duplicateText(const QStringList &fields) const override;
    void FormShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void imgRefreshProUnitClick();
    void imgRefreshRemarkClick();

    QLabel *lblPrice;
    QLineEdit *edtPrice;
    QLabel *lblCode;
    QLineEdit *edtCode;
    QLabel *lblUnit;
    QComboBox *cbUnit;
    QToolButton *imgRefreshProUnit;
    QLabel *lblRemark;
    QComboBox *cbRemark;
    QLabel *lblBarcode;
    QLineEdit *edtBarcode;
    QLabel *lblCostPrice;
    QLineEdit *edtCostPrice;
    QToolButton *imgRefreshRemark;
};
