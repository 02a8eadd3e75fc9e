#pragma once
#include "TableStore.h"

#include "Money.h"

// tb_Product; fields: code, name (unique), unit, price, remark, barcode
// (optional, unique when given). Prices are stored and listed with two
// decimals.
class ProductStore : public TableStore
{
public:
    enum Field { Code, Name, Unit, Price, Remark, Barcode };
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

    // Why a barcode as typed cannot be stored: empty when it can (or is empty).
    static QString barcodeProblem(const QString &barcode);

protected:
    bool normalize(QStringList &fields) const override;
    QVariant bound(int field, const QString &text) const override;
};
