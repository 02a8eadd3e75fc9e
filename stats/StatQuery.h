#pragma once
#include <QDate>
#include <QMetaType>
#include <QString>
#include <QVariantList>
#include <QVector>

#include <vector>

// What the condition panel asks for. An unticked condition, and a ticked one
// with nothing typed or chosen, does not filter.
struct StatConditions {
    bool useDate = false;
    QDate begin;
    QDate end;
    bool useNo = false;
    QString deliveryNo; // matched anywhere in the number, literally
    bool useCustomer = false;
    QString customerName; // matched whole, letter case ignored
    bool useCreator = false;
    QString createRealName;
};

// One point of a statistics chart: a label for the axis, the amount in
// cents and the text of its tooltip.
struct ChartPoint {
    QString label;
    qint64 cents = 0;
    QString tip;
};

// The statistics of both windows. Every figure is summed by the database
// (amounts and quantities in hundredths, so no binary rounding creeps into
// a total); this module only turns the result rows into list cells.
namespace StatQuery
{

// " AND ..." conditions on tb_DeliveryMain aliased m, values appended.
QString conditionSql(const StatConditions &c, QVariantList *params);

// --- delivery statistics ---
struct DeliveryTotals {
    bool ok = false;
    int count = 0;
    qint64 cents = 0;
    QString first; // earliest and latest DeliveryDate of the matching notes
    QString last;
};
DeliveryTotals deliveryTotals(const StatConditions &c);

inline constexpr int NoteColumns = 10;
inline constexpr int LineColumns = 8;

// The matching notes in date order, a batch at a time, as cells of the
// result list (running number first). Each batch continues after the last
// row of the one before, so long periods are never held in memory at once.
class DeliveryPager
{
public:
    explicit DeliveryPager(const StatConditions &c) : m_cond(c) {}
    std::vector<QString> next(int count);
    bool atEnd() const { return m_end; }
    bool failed() const { return m_failed; }
    int served() const { return m_served; }

private:
    StatConditions m_cond;
    QString m_lastDate;
    qint64 m_lastId = 0;
    bool m_started = false;
    int m_served = 0;
    bool m_end = false;
    bool m_failed = false;
};

// The lines of one note in their entry order, as cells of the detail list.
// ok is false (after the database error box) when the query failed.
std::vector<QString> noteLines(const QString &deliveryNo, bool *ok);

// How the delivery chart groups notes: per day for up to two months, per
// month for up to five years, otherwise per year.
enum class Bucket { Day, Month, Year };
Bucket bucketFor(const QString &firstDate, const QString &lastDate);
// Short axis text of a period key: "3月1日", "2026年3月", "2026年".
QString axisLabel(const QString &key, Bucket bucket);
QVector<ChartPoint> deliveryChart(const StatConditions &c, Bucket bucket, bool *ok);

// --- sales statistics ---
// One product with one unit: boxes and kilograms of the same product are
// different rows, since their quantities cannot be added.
struct SaleRow {
    QString product;
    QString unit;
    qint64 quantity = 0; // hundredths
    qint64 cents = 0;
    qint64 minPrice = 0; // cents
    qint64 maxPrice = 0;
    // With cost (administrators only): the lines that carry a cost price,
    // their number, amount and cost (cost × quantity, each line rounded).
    int lines = 0;
    int costedLines = 0;
    qint64 costedCents = 0;
    qint64 costCents = 0;
};
struct SalesResult {
    bool ok = false;
    bool withCost = false; // the rows carry cost figures
    std::vector<SaleRow> rows; // largest amount first
    qint64 totalCents = 0;
    qint64 totalCostedCents = 0; // over the whole result, as in the rows
    qint64 totalCostCents = 0;
    int costedLines = 0;
    int lines = 0;
};
// The cost figures are read for administrators only: for anyone else the
// statement does not touch the cost column at all.
SalesResult sales(const StatConditions &c);

// Cost and gross profit of a row (or the totals) as listed: cost, profit
// (amount − cost) and margin (profit ÷ amount, percent, two decimals).
// Lines without a cost price count in neither: the profit is that of the
// costed lines, and every text is empty when no line has a cost (the
// margin also when their amount is zero). partly tells that some lines
// lacked a cost.
struct ProfitTexts {
    QString cost;
    QString profit;
    QString margin;
    bool partly = false;
};
ProfitTexts profitTexts(int lines, int costedLines, qint64 costedCents, qint64 costCents);

// The cells of the sales list: per row the running number, product, unit,
// quantity, price and amount, with cost, profit and margin when withCost;
// then the totals line. partly gets one flag per row and one for the
// totals: some of its lines had no cost price.
std::vector<QString> salesCells(const SalesResult &r, bool withCost, std::vector<char> *partly);
// The chart points of the result, in its order: amounts of every row, or
// the profit of every row with a cost, largest first.
QVector<ChartPoint> salesAmountPoints(const SalesResult &r);
QVector<ChartPoint> salesProfitPoints(const SalesResult &r);

// The price when every line had the same one, else amount ÷ quantity
// rounded half away from zero.
QString priceText(const SaleRow &r);
// Hundredths without trailing zeros: 1200 → "12", 250 → "2.5".
QString quantityText(qint64 hundredths);
QString moneyText(qint64 cents);

} // namespace StatQuery
Q_DECLARE_METATYPE(StatConditions)
