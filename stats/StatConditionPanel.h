#pragma once
#include "StatQuery.h"

#include <QGroupBox>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The condition panel both statistics windows share ("统计条件"): period,
// number, customer and creator with their check boxes, the display style
// and the two buttons. It keeps the five shared settings: restored once
// when made, each written the moment the user changes it.
class StatConditionPanel : public QGroupBox
{
    Q_OBJECT
public:
    // The controls whose names differ between the two windows.
    struct Names {
        const char *begin;
        const char *end;
        const char *customer;
        const char *creator;
        const char *showStyle;
    };
    static Names deliveryNames();
    static Names saleNames();

    explicit StatConditionPanel(const Names &names, QWidget *parent = nullptr);

    StatConditions conditions() const;
    int showStyle() const;
    // A display style of one window after the common ones (the profit chart
    // of the sales statistics), chosen again when it was the last one used.
    void addStyle(const QString &name);

    QCheckBox *chkDeliveryDate;
    QDateEdit *edtBegin;
    QLabel *lblTo;
    QDateEdit *edtEnd;
    QCheckBox *chkDeliveryNO;
    QLineEdit *edtDeliveryNO;
    QCheckBox *chkCustomerName;
    QComboBox *cbbCustomerName;
    QToolButton *imgRefreshCustomerName;
    QCheckBox *chkCreateRealName;
    QComboBox *cbbCreateRealName;
    QToolButton *imgRefreshCreateRealName;
    QLabel *lblShowStyle;
    QComboBox *cbbShowStyle;
    QPushButton *btnExportExcel;
    QPushButton *btnStat;

signals:
    void showStyleChanged(int style);

private:
    void restoreOptions();
    void chkDeliveryDateClick();
    void chkDeliveryNOClick();
    void chkCustomerNameClick();
    void chkCreateRealNameClick();
    void cbbShowStyleChange(int index);
    void imgRefreshCustomerNameClick();
    void imgRefreshCreateRealNameClick();
};
