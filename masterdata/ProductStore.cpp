/*
 * Binds the product table to TableStore. The constructor names the table, its columns in Field
 * order, and Name as the field that must be unique; the overrides hook into TableStore's check,
 * bind and list steps. Prices are checked and rewritten through Money. The cost price is stored as
 * cents or NULL, and only administrators read or write it. A barcode is checked both for its form
 * and for use by another product.
 */
#include "ProductStore.h"

#include "ADOHelper.h"
#include "GlobalHelper.h"

#include <QSqlQuery>

ProductStore::ProductStore()
    : TableStore(QStringLiteral("tb_Product"),
                 {QStringLiteral("Code"), QStringLiteral("Name"), QStringLiteral("Unit"), QStringLiteral("Price"),
                  QStringLiteral("Remark"), QStringLiteral("Barcode"), QStringLiteral("CostPrice")},
                 Name)
{
}

QString ProductStore::priceProblem(const QString &price)
{
    QString why;
    // On failure, parseEntered fills why with the reason. The not-filled reason gets its own
    // message; any other reason follows the price label.
    if (Money::parseEntered(price, &why))
        return QString();
    if (why == QStringLiteral("未填写"))
        return QStringLiteral("提示: 请填写单价！");
    return QStringLiteral("提示: 单价%1！").arg(why);
}

bool ProductStore::normalize(QStringList &fields) const
{
    // Trims every field first. A price that does not parse refuses the record; one that does is
    // rewritten in Money's text form.
    TableStore::normalize(fields);
    const std::optional<Money> price = Money::parseEntered(fields[Price]);
    if (!price)
        return false;
    fields[Price] = price->toText();
    // Reuses the cost-price check with an empty label, since only pass or fail matters here. Once
    // the check passes, the parse below cannot fail, so dereferencing its result is covered.
    if (!optionalAmountProblem(QString(), fields[CostPrice]).isEmpty())
        return false;
    if (!fields[CostPrice].isEmpty())
        fields[CostPrice] = Money::parseEntered(fields[CostPrice])->toText();
    return true;
}

bool ProductStore::reads(int field) const
{
    // Every field but the cost price is open to anyone; writes() follows the same rule.
    return field != CostPrice || GlobalHelper::IsAdmin();
}

QString ProductStore::optionalAmountProblem(const QString &label, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QString();
    QString why;
    const std::optional<Money> m = Money::parseEntered(t, &why);
    if (!m)
        return QStringLiteral("%1“%2”%3").arg(label, t, why);
    if (m->isNegative())
        return QStringLiteral("%1“%2”不能是负数").arg(label, t);
    return QString();
}

QVariant ProductStore::optionalAmountValue(const QString &text)
{
    const std::optional<Money> m = Money::parseEntered(text.trimmed());
    // Both empty and unparsable text bind as NULL; fieldProblem refuses unparsable cost prices
    // before binding.
    if (text.trimmed().isEmpty() || !m)
        return QVariant();
    return QVariant(qlonglong(m->cents()));
}

QString ProductStore::optionalAmountText(const QVariant &cents)
{
    // A NULL cost price lists as empty. This includes the NULL that readColumns selects for
    // non-administrators.
    if (cents.isNull() || !cents.isValid())
        return QString();
    return Money::fromCents(cents.toLongLong()).toText();
}

QString ProductStore::barcodeProblem(const QString &barcode)
{
    const QString code = barcode.trimmed();
    // A code over 64 characters shows only its first 16 in the message.
    if (code.size() > 64)
        return QStringLiteral("条码“%1…”最多 64 个字符").arg(code.left(16));
    // Any whitespace or non-printing character refuses the code; an empty code passes.
    for (QChar c : code)
        if (c.isSpace() || !c.isPrint())
            return QStringLiteral("条码“%1”不能含空格或控制字符").arg(code);
    return QString();
}

QString ProductStore::fieldProblem(const QStringList &fields) const
{
    const QString cost = fields.value(CostPrice).trimmed();
    // A non-administrator who gives a cost price is refused outright. Otherwise a barcode problem
    // is reported before a cost-price problem.
    if (!cost.isEmpty() && !writes(CostPrice))
        return CostAdminOnly;
    const QString why = barcodeProblem(fields.value(Barcode));
    return why.isEmpty() ? optionalAmountProblem(QStringLiteral("成本价"), cost) : why;
}

// A scanned barcode must lead to one product only.
QString ProductStore::clash(const QStringList &fields, qlonglong exceptId) const
{
    const QString code = fields.value(Barcode);
    if (code.isEmpty())
        return QString();
    QSqlQuery q;
    // Looks for another product with the same barcode, excluding the one being edited; add passes
    // -1 as exceptId.
    if (!ADOHelper::GetQuery(q, QStringLiteral("SELECT Name FROM tb_Product WHERE Barcode = ? AND ID <> ?"),
                             {code, exceptId}))
        return QStringLiteral("无法检查条码“%1”").arg(code);
    if (!q.next())
        return QString();
    return QStringLiteral("条码“%1”已用于产品“%2”").arg(code, q.value(0).toString());
}

QVariant ProductStore::bound(int field, const QString &text) const
{
    // No barcode is NULL, so any number of products may lack one.
    if (field == Barcode && text.isEmpty())
        return QVariant();
    return field == CostPrice ? optionalAmountValue(text) : QVariant(text);
}

QString ProductStore::listed(int field, const QVariant &value) const
{
    if (field == CostPrice)
        return optionalAmountText(value);
    return field == Price ? GlobalHelper::TwoDecimals(value.toString()) : value.toString();
}
