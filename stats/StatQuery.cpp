/*
 * Runs the statistics queries on the delivery tables and turns their results into cell texts and
 * chart points. Every query appends the filter from conditionSql, with positional parameters, to a
 * WHERE 1 = 1 base. Amounts are summed in SQL as whole cents with a return's sign applied, so
 * totals arrive as exact 64-bit integers. deliveryTotals gives the summary, DeliveryPager serves
 * the note list in pages keyed on the last date and ID served, deliveryChart groups notes into the
 * buckets bucketFor picks, and sales groups detail lines by product and unit for salesCells and
 * the two point builders.
 */
#include "StatQuery.h"

#include "GridModel.h"

#include "ADOHelper.h"
#include "DeliveryNote.h"
#include "GlobalHelper.h"
#include "Money.h"
#include "SqlDialect.h"
#include "SqlText.h"

#include <QSqlQuery>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace StatQuery
{

namespace
{

// Amounts and quantities are stored as decimal numbers; summing them as
// whole hundredths keeps every total exact.
const QString CentsOf = QStringLiteral("CAST(ROUND(%1 * 100) AS BIGINT)");
// The same with a return's sign: returns take off what deliveries add, so
// the totals are net.
const QString Signed = CentsOf + QStringLiteral(" * ") + noteSignSql(QStringLiteral("m."));

// Parses the value's text with Money; text that does not parse falls back to a default Money.
qint64 cents(const QVariant &v)
{
    return Money::parse(v.toString()).value_or(Money()).cents();
}

// Half away from zero, as everywhere amounts are rounded.
qint64 divRound(qint64 num, qint64 den)
{
    if (den == 0)
        return 0;
    if (den < 0) {
        num = -num;
        den = -den;
    }
    const qint64 q = num / den;
    const qint64 r = num % den;
    if (2 * (r < 0 ? -r : r) >= den)
        return q + (num < 0 ? -1 : 1);
    return q;
}

// A stored two-decimal number (a price) as whole cents, without the trip
// through text: the engine returns a floating-point number (the server a
// decimal text), and a hundredfold of it rounded is exact for any price.
qint64 storedCents(const QVariant &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? qint64(std::llround(d * 100)) : cents(v);
}

QString noteCell(const QSqlQuery &q, int i)
{
    return q.value(i).toString();
}

} // namespace

QString moneyText(qint64 c)
{
    return Money::fromCents(c).toText();
}

// Quantities are stored as hundredths of a unit, so Money's cent type carries them too.
QString quantityText(qint64 hundredths)
{
    return Money::fromCents(hundredths).toQuantityText();
}

QString priceText(const SaleRow &r)
{
    // One price is shown when every line had the same price, or when there is no quantity to
    // divide by. Otherwise the average is shown, for example 3000 cents over 250 hundredths gives
    // 300000 / 250 = 1200, which reads 12.00.
    if (r.minPrice == r.maxPrice || r.quantity == 0)
        return moneyText(r.minPrice);
    // cents per hundredth of a unit, back to cents per unit
    return moneyText(divRound(r.cents * 100, r.quantity));
}

// Profit counts only lines with a cost price. costedCents is those lines' amount. When no line is
// costed, every text stays empty, and callers test the profit text for that. partly marks rows
// where some lines lacked a cost.
ProfitTexts profitTexts(int lines, int costedLines, qint64 costedCents, qint64 costCents)
{
    ProfitTexts t;
    if (costedLines == 0)
        return t;
    t.partly = costedLines < lines;
    t.cost = moneyText(costCents);
    const qint64 profit = costedCents - costCents;
    t.profit = moneyText(profit);
    if (costedCents != 0) {
        // basis points of the amount, half away from zero: 2 decimals of a percent
        const qint64 bp = divRound(profit * 10000, costedCents);
        t.margin = Money::fromCents(bp).toText() + QLatin1Char('%');
    }
    return t;
}

// Each clause is added only when its flag is on and its value usable. Parameters are appended in
// clause order to match the ? marks, so a caller's own leading parameters must already be in
// params. Dates form a half-open range from SqlText::daysPeriod, the number is a trimmed
// contains-match, and the names must match exactly.
QString conditionSql(const StatConditions &c, QVariantList *params)
{
    QString sql;
    if (c.useDate && c.begin.isValid() && c.end.isValid()) {
        const SqlText::Period p = SqlText::daysPeriod(c.begin, c.end);
        sql += QStringLiteral(" AND m.DeliveryDate >= ? AND m.DeliveryDate < ?");
        *params << p.from << p.to;
    }
    if (c.useNo && !c.deliveryNo.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND ") + SqlDialect::likeClause(QStringLiteral("m.DeliveryNO"));
        *params << SqlText::likeContains(c.deliveryNo.trimmed());
    }
    if (c.useCustomer && !c.customerName.isEmpty()) {
        sql += QStringLiteral(" AND m.CustomerName = ?");
        *params << c.customerName;
    }
    if (c.useCreator && !c.createRealName.isEmpty()) {
        sql += QStringLiteral(" AND m.CreateRealName = ?");
        *params << c.createRealName;
    }
    return sql;
}

DeliveryTotals deliveryTotals(const StatConditions &c)
{
    DeliveryTotals t;
    QVariantList params;
    const QString where = conditionSql(c, &params);
    QSqlQuery q;
    // On failure ok stays as the default and the caller gets an empty result.
    if (!ADOHelper::GetQuery(q,
                             QStringLiteral("SELECT COUNT(*), SUM(") + Signed.arg(QStringLiteral("m.TotalMoney")) +
                                 QStringLiteral("), MIN(m.DeliveryDate), MAX(m.DeliveryDate)"
                                                " FROM tb_DeliveryMain m WHERE 1 = 1") +
                                 where,
                             params))
        return t;
    // With no matching notes, SUM and MIN/MAX come back NULL and read as 0 and empty text, while
    // ok is still set.
    if (q.next()) {
        t.count = q.value(0).toInt();
        t.cents = q.value(1).toLongLong();
        t.first = q.value(2).toString();
        t.last = q.value(3).toString();
    }
    t.ok = true;
    return t;
}

// Returns up to count rows as a flat list, NoteColumns cells per row. A running number replaces
// the ID, continuing across pages through m_served. A failed query sets both m_failed and m_end,
// so later calls return nothing.
std::vector<QString> DeliveryPager::next(int count)
{
    std::vector<QString> cells;
    if (m_end || count <= 0)
        return cells;
    QVariantList params;
    QString sql = QStringLiteral("SELECT m.ID, m.DeliveryNO, m.DeliveryDate, m.TotalMoney, m.CustomerName,"
                                 " m.CustomerRealName, m.CustomerPhone, m.CustomerAddress, m.Remark,"
                                 " m.CreateRealName, m.NoteKind FROM tb_DeliveryMain m WHERE 1 = 1") +
                  conditionSql(m_cond, &params);
    // Continues after the last row served: the date index gives the order,
    // and a note stored meanwhile cannot shift the rows already shown.
    if (m_started) {
        // This reads as a later date, or the same date with a larger ID. The leading >= lets the
        // date index narrow the scan.
        sql += QStringLiteral(" AND m.DeliveryDate >= ? AND (m.DeliveryDate > ? OR m.ID > ?)");
        params << m_lastDate << m_lastDate << m_lastId;
    }
    sql += QStringLiteral(" ORDER BY m.DeliveryDate, m.ID LIMIT ?");
    params << count;
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q, sql, params)) {
        m_failed = true;
        m_end = true;
        return cells;
    }
    cells.reserve(size_t(count) * NoteColumns);
    int rows = 0;
    while (q.next()) {
        ++rows;
        cells.push_back(QString::number(++m_served));
        cells.push_back(noteCell(q, 1));
        cells.push_back(noteCell(q, 2));
        // A return's row counts below zero, so the rows add up to the total.
        const qint64 amount = cents(q.value(3));
        cells.push_back(moneyText(q.value(10).toInt() == 1 ? -amount : amount));
        for (int i = 4; i <= 9; ++i)
            cells.push_back(noteCell(q, i));
        m_lastId = q.value(0).toLongLong();
        // The key is the stored date text, and the next page's comparison uses that same text.
        m_lastDate = noteCell(q, 2);
        m_started = true;
    }
    // A short page means the rows are exhausted, which saves one empty query.
    if (rows < count)
        m_end = true;
    return cells;
}

// Lists one note's lines in stored order, with "index" quoted as a column name, as 8 cells per
// line led by a running number. ok is false and cells are empty when the query fails.
std::vector<QString> noteLines(const QString &deliveryNo, bool *ok)
{
    std::vector<QString> cells;
    QSqlQuery q;
    *ok = ADOHelper::GetQuery(q,
                              QStringLiteral("SELECT DeliveryNO, Product, ProUnit, Num, Price, SubTotal, Remark"
                                             " FROM tb_DeliveryDetail WHERE DeliveryNO = ?"
                                             " ORDER BY \"index\", ID"),
                              {deliveryNo});
    if (!*ok)
        return cells;
    int n = 0;
    while (q.next()) {
        cells.push_back(QString::number(++n));
        cells.push_back(q.value(0).toString());
        cells.push_back(q.value(1).toString());
        cells.push_back(q.value(2).toString());
        cells.push_back(q.value(3).toString());
        cells.push_back(moneyText(cents(q.value(4))));
        cells.push_back(moneyText(cents(q.value(5))));
        cells.push_back(q.value(6).toString());
    }
    return cells;
}

// Only the first 10 characters are read as yyyy-MM-dd, and unreadable dates fall back to days.
// Spans under 62 days use days. Otherwise months are counted inclusively, so January to the next
// March is 12 + 3 − 1 + 1 = 15, which uses months; over 60 months uses years.
Bucket bucketFor(const QString &firstDate, const QString &lastDate)
{
    const QDate a = QDate::fromString(firstDate.left(10), QStringLiteral("yyyy-MM-dd"));
    const QDate b = QDate::fromString(lastDate.left(10), QStringLiteral("yyyy-MM-dd"));
    if (!a.isValid() || !b.isValid())
        return Bucket::Day;
    if (a.daysTo(b) < 62)
        return Bucket::Day;
    const int months = (b.year() - a.year()) * 12 + b.month() - a.month() + 1;
    return months <= 60 ? Bucket::Month : Bucket::Year;
}

// Reads each dash-separated part as a number, so leading zeros drop: a day key ending -03-07 reads
// 3月7日. A key whose part count does not fit the bucket is returned as stored.
QString axisLabel(const QString &key, Bucket bucket)
{
    const QStringList parts = key.split(QLatin1Char('-'));
    QList<int> n;
    for (const QString &p : parts) {
        bool ok = false;
        n << p.toInt(&ok);
        if (!ok)
            return key; // a hand-made date: shown as stored
    }
    if (bucket == Bucket::Day && n.size() == 3)
        return QStringLiteral("%1月%2日").arg(n[1]).arg(n[2]);
    if (bucket == Bucket::Month && n.size() == 2)
        return QStringLiteral("%1年%2月").arg(n[0]).arg(n[1]);
    if (bucket == Bucket::Year && n.size() == 1)
        return QStringLiteral("%1年").arg(n[0]);
    return key;
}

QVector<ChartPoint> deliveryChart(const StatConditions &c, Bucket bucket, bool *ok)
{
    QVector<ChartPoint> points;
    // The bucket key is a prefix of the stored date: 10, 7 or 4 characters. Its parameter goes
    // first because the substr mark precedes the WHERE marks.
    const int keyLength = bucket == Bucket::Day ? 10 : bucket == Bucket::Month ? 7 : 4;
    QVariantList params{keyLength};
    const QString where = conditionSql(c, &params);
    QSqlQuery q;
    *ok = ADOHelper::GetQuery(q,
                              QStringLiteral("SELECT substr(m.DeliveryDate, 1, ?) AS k, COUNT(*), SUM(") +
                                  Signed.arg(QStringLiteral("m.TotalMoney")) +
                                  QStringLiteral(") FROM tb_DeliveryMain m WHERE 1 = 1") + where +
                                  QStringLiteral(" GROUP BY k ORDER BY k"),
                              params);
    if (!*ok)
        return points;
    while (q.next()) {
        ChartPoint p;
        const QString key = q.value(0).toString();
        p.label = axisLabel(key, bucket);
        p.cents = q.value(2).toLongLong();
        // The tip names the key in full, with the grouped amount and the note count.
        p.tip = QStringLiteral("%1\n金额：%2 元\n送货单：%3 张")
                    .arg(key, GridModel::groupedNumber(moneyText(p.cents)))
                    .arg(q.value(1).toInt());
        points.append(p);
    }
    return points;
}

SalesResult sales(const StatConditions &c)
{
    SalesResult r;
    // Cost columns are selected only for admins, so indexes 6 to 9 exist only when withCost is
    // set. COUNT(d.CostPrice) counts the lines that have a cost price.
    r.withCost = GlobalHelper::IsAdmin();
    QVariantList params;
    const QString where = conditionSql(c, &params);
    QSqlQuery q;
    // A line's cost is its cost price (cents) times its quantity, rounded
    // per line like its amount; returns take it off like their amount.
    const QString cost =
        !r.withCost ? QString()
                    : QStringLiteral(", COUNT(*), COUNT(d.CostPrice), SUM(CASE WHEN d.CostPrice IS NULL THEN 0 ELSE ") +
                          Signed.arg(QStringLiteral("d.SubTotal")) + QStringLiteral(" END), SUM(") +
                          QStringLiteral("CAST(ROUND(d.CostPrice * d.Num) AS BIGINT) * ") +
                          noteSignSql(QStringLiteral("m.")) + QLatin1Char(')');
    // Sorted here rather than by the engine: a year of a big shop is some
    // 100,000 products, and the engine would sort them in a second pass.
    const QString sql = QStringLiteral("SELECT d.Product, d.ProUnit, SUM(") + Signed.arg(QStringLiteral("d.Num")) +
                        QStringLiteral(") AS q, SUM(") + Signed.arg(QStringLiteral("d.SubTotal")) +
                        QStringLiteral(") AS a, MIN(d.Price), MAX(d.Price)") + cost +
                        QStringLiteral(" FROM tb_DeliveryMain m"
                                       " JOIN tb_DeliveryDetail d ON d.DeliveryNO = m.DeliveryNO"
                                       " WHERE 1 = 1") +
                        where + QStringLiteral(" GROUP BY d.Product, d.ProUnit");
    // On failure ok stays as the default and rows stay empty.
    if (!ADOHelper::GetQuery(q, sql, params))
        return r;
    while (q.next()) {
        SaleRow &row = r.rows.emplace_back();
        row.product = q.value(0).toString();
        row.unit = q.value(1).toString();
        row.quantity = q.value(2).toLongLong();
        row.cents = q.value(3).toLongLong();
        row.minPrice = storedCents(q.value(4));
        row.maxPrice = storedCents(q.value(5));
        if (r.withCost) {
            row.lines = q.value(6).toInt();
            row.costedLines = q.value(7).toInt();
            row.costedCents = q.value(8).toLongLong();
            row.costCents = q.value(9).toLongLong();
            r.lines += row.lines;
            r.costedLines += row.costedLines;
            r.totalCostedCents += row.costedCents;
            r.totalCostCents += row.costCents;
        }
        r.totalCents += row.cents;
    }
    // Largest amount first; equal amounts by name (letter case aside) and unit.
    std::sort(r.rows.begin(), r.rows.end(), [](const SaleRow &x, const SaleRow &y) {
        if (x.cents != y.cents)
            return x.cents > y.cents;
        // Names equal apart from case fall through to an exact compare and then the unit, so the
        // order is total and repeatable.
        if (const int byName = x.product.compare(y.product, Qt::CaseInsensitive))
            return byName < 0;
        if (const int exact = x.product.compare(y.product))
            return exact < 0;
        return x.unit < y.unit;
    });
    r.ok = true;
    return r;
}

// Lays out 6 cells per product, or 9 with cost, then a total row. partly receives one flag per
// product and, with cost, one more for the total row.
std::vector<QString> salesCells(const SalesResult &r, bool withCost, std::vector<char> *partly)
{
    const size_t columns = withCost ? 9 : 6;
    std::vector<QString> cells;
    cells.reserve((r.rows.size() + 1) * columns);
    partly->assign(r.rows.size(), 0);
    int n = 0;
    for (const SaleRow &row : r.rows) {
        cells.push_back(QString::number(++n));
        cells.push_back(row.product);
        cells.push_back(row.unit);
        cells.push_back(quantityText(row.quantity));
        cells.push_back(priceText(row));
        cells.push_back(moneyText(row.cents));
        if (!withCost)
            continue;
        ProfitTexts t = profitTexts(row.lines, row.costedLines, row.costedCents, row.costCents);
        cells.push_back(std::move(t.cost));
        cells.push_back(std::move(t.profit));
        cells.push_back(std::move(t.margin));
        (*partly)[size_t(n - 1)] = t.partly;
    }
    cells.push_back(QStringLiteral("合计"));
    cells.push_back(QStringLiteral("共 %1 种产品").arg(n));
    // Three empty cells sit under the unit, quantity and price columns of the total row.
    cells.resize(cells.size() + 3);
    cells.push_back(moneyText(r.totalCents));
    if (withCost) {
        ProfitTexts t = profitTexts(r.lines, r.costedLines, r.totalCostedCents, r.totalCostCents);
        cells.push_back(std::move(t.cost));
        cells.push_back(std::move(t.profit));
        cells.push_back(std::move(t.margin));
        partly->push_back(t.partly);
    }
    return cells;
}

namespace
{

// The unit goes in full-width brackets, so one product sold in two units gives two distinct
// labels.
QString pointLabel(const SaleRow &row)
{
    return row.unit.isEmpty() ? row.product : row.product + QStringLiteral("（") + row.unit + QStringLiteral("）");
}

} // namespace

// Keeps the order from sales, so the points already run largest amount first for a ranked chart.
QVector<ChartPoint> salesAmountPoints(const SalesResult &r)
{
    QVector<ChartPoint> points;
    points.reserve(qsizetype(r.rows.size()));
    for (const SaleRow &row : r.rows)
        points.append({pointLabel(row), row.cents,
                       QStringLiteral("%1\n数量：%2 %3\n金额：%4 元")
                           .arg(row.product, GridModel::groupedNumber(quantityText(row.quantity)), row.unit,
                                GridModel::groupedNumber(moneyText(row.cents)))});
    return points;
}

// Empty without cost, and products with no costed line are left out. Each value is the profit over
// costed lines. stable_sort keeps the amount-then-name order among equal profits, and losses sort
// last.
QVector<ChartPoint> salesProfitPoints(const SalesResult &r)
{
    QVector<ChartPoint> points;
    if (!r.withCost)
        return points;
    for (const SaleRow &row : r.rows) {
        const ProfitTexts t = profitTexts(row.lines, row.costedLines, row.costedCents, row.costCents);
        if (t.profit.isEmpty())
            continue;
        ChartPoint p{pointLabel(row), row.costedCents - row.costCents,
                     QStringLiteral("%1\n毛利：%2 元\n毛利率：%3")
                         .arg(row.product, GridModel::groupedNumber(t.profit), t.margin)};
        if (t.partly)
            p.tip += QStringLiteral("\n部分明细无成本价");
        points.append(p);
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartPoint &a, const ChartPoint &b) { return a.cents > b.cents; });
    return points;
}

} // namespace StatQuery
