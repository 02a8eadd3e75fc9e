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

    QString listed(int field, const QVariant &value) const override;
    QString fieldProblem(const QStringList &fields) const override;
    QString clash(const QStringList &fields, qlonglong exceptId) const override;

    // Why a barcode as typed cannot be stored: empty when it can (or is empty).
    static QString barcodeProblem(const QString &barcode);

protected:
    bool normalize(QStringList &fields) const override;
    QVariant bound(int field, const QString &text) const override;
};
