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

// A note sends goods to the customer (送货单) or takes goods back (退货单).
// Amounts are stored positive either way; the kind gives the sign wherever
// notes are summed.
enum class NoteKind { Delivery = 0, Return = 1 };

// In SQL over tb_DeliveryMain: 1 for a delivery, -1 for a return, to
// multiply an amount or a quantity by (prefix: the table's alias and dot).
inline QString noteSignSql(const QString &prefix = QString())
{
    return QStringLiteral("(1 - 2 * %1NoteKind)").arg(prefix);
}

// "送货单" or "退货单".
inline QString noteKindName(NoteKind kind)
{
    return kind == NoteKind::Return ? QStringLiteral("退货单") : QStringLiteral("送货单");
}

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
    NoteKind kind = NoteKind::Delivery;
    QString sourceNo;            // a return made from a stored note: that note
    QList<DeliveryLine> lines;   // grid order; blank lines are skipped when stored

    // Read back only: what the tables hold for the note.
    QString totalMoney;
    QString totalMoneyBig;
};
