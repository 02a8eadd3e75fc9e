/*
 * Stores customers in tb_Customer through TableStore, with CustomerName as the name field. The
 * credit limit is treated as an optional amount by ProductStore's helpers when it is checked,
 * normalized, bound and listed. load appends to each row a balance text from LedgerStore, looked
 * up by the customer's name.
 */
#include "CustomerStore.h"

#include "LedgerStore.h"
#include "ProductStore.h"

CustomerStore::CustomerStore()
    : TableStore(QStringLiteral("tb_Customer"),
                 {QStringLiteral("Code"), QStringLiteral("CustomerName"), QStringLiteral("CustomerRealName"),
                  QStringLiteral("CustomerPhone"), QStringLiteral("CustomerAddress"), QStringLiteral("CreditLimit")},
                 Name)
{
}

int CustomerStore::load(std::vector<QString> &cells) const
{
    std::vector<QString> plain;
    const int n = TableStore::load(plain);
    if (n < 0)
        return n;
    QString error;
    const QHash<QString, Money> balances = LedgerStore::Balances(&error);
    // Base rows have fieldCount()+2 cells and output rows have listColumns() cells, one more. With
    // six fields, 8 cells come in and 9 go out, and row r's name sits at r*9+2+Name, after two
    // leading cells.
    const size_t from = size_t(fieldCount()) + 2, to = size_t(listColumns());
    cells.clear();
    cells.reserve(size_t(n) * to);
    for (size_t r = 0; r < size_t(n); ++r) {
        const auto row = plain.begin() + qsizetype(r * from);
        cells.insert(cells.end(), std::make_move_iterator(row), std::make_move_iterator(row + qsizetype(from)));
        const Money balance = balances.value(LedgerStore::balanceKey(cells[r * to + 2 + Name]));
        cells.push_back(LedgerStore::balanceText(balance, false));
    }
    return n;
}

QString CustomerStore::fieldProblem(const QStringList &fields) const
{
    return ProductStore::optionalAmountProblem(QStringLiteral("信用额度"), fields.value(CreditLimit));
}

bool CustomerStore::normalize(QStringList &fields) const
{
    TableStore::normalize(fields);
    // A limit that is not a valid optional amount makes normalize fail; a valid non-empty one is
    // rewritten as Money's canonical text.
    if (!ProductStore::optionalAmountProblem(QString(), fields[CreditLimit]).isEmpty())
        return false;
    if (!fields[CreditLimit].isEmpty())
        fields[CreditLimit] = Money::parseEntered(fields[CreditLimit])->toText();
    return true;
}

QVariant CustomerStore::bound(int field, const QString &text) const
{
    return field == CreditLimit ? ProductStore::optionalAmountValue(text) : TableStore::bound(field, text);
}

QString CustomerStore::listed(int field, const QVariant &value) const
{
    return field == CreditLimit ? ProductStore::optionalAmountText(value) : TableStore::listed(field, value);
}
