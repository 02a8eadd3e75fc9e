#pragma once
#include <QDateTime>
#include <QList>
#include <QString>

// One line of the entry grid as typed.
struct DeliveryLine {
    QString product;
    QString unit;
    QString quantity;
    QString price;
    QString remark;

    bool isBlank() const;
};

// A delivery note as composed in the entry tab or read back from the tables.
struct DeliveryNote {
    QString deliveryNo;
    QDateTime deliveryDate;
    QString customerName;
    QString customerRealName;
    QString customerPhone;
    QString customerAddress;
    QString remark;
    QString createRealName;
    QList<DeliveryLine> lines;   // grid order; blank lines are skipped when stored

    // Read back only: what the tables hold for the note.
    QString totalMoney;
    QString totalMoneyBig;
};
