#pragma once
#include "TableStore.h"

#include "Money.h"

// tb_Product; fields: code, name (unique), unit, price, remark, barcode
// (optional, unique when given), cost price (optional). Prices are stored
// and listed with two decimals. Only administrators read or write the cost
// price: for anyone else it lists empty, stays as stored, and a given one
// refuses the record.
class ProductStore : public TableStore
{
public:
    enum Field { Code, Name, Unit, Price, Remark, Barcode, CostPrice };
    ProductStore();

    // Why a price text cannot be stored: empty when it can.
    static QString priceProblem(const QString &price);
    // Why an optional amount (a cost price, a credit limit) named label
    // cannot be stored: it must be empty or a non-negative amount.
    static QString optionalAmountProblem(const QString &label, const QString &text);
    // The cents an optional amount is stored as; NULL for none.
    static QVariant optionalAmountValue(const QString &text);
    // An optional amount as listed: two decimals, or empty for none.
    static QString optionalAmountText(const QVariant &cents);

    QString listed(int field, const QVariant &value) const override;
    QString fieldProblem(const QStringList &fields) const override;
    QString clash(const QStringList &fields, qlonglong exceptId) const override;
    bool reads(int field) const override;
    bool writes(int field) const override { return reads(field); }

    inline static const QString CostAdminOnly = QStringLiteral("只有管理员才能设置成本价");

    // Why a barcode as typed cannot be stored: empty when it can (or is empty).
    static QString barcodeProblem(const QString &barcode);

protected:
    bool normalize(QStringList &fields) const override;
    QVariant bound(int field, const QString &text) const override;
};
