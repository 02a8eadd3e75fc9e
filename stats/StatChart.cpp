/*
 * Draws a statistics result in a chart view as a bar, pie, line, area or point chart, or shows
 * nothing for the plain values style. setPoints and setStyle store their state and call rebuild,
 * which makes a fresh QChart, clears the per-chart bookkeeping and picks a builder. Each builder
 * records the points along its axis and the series that drew them. drawForeground reads that
 * record to put value marks over bars, and axisTipAt uses it to give tooltips under axis labels.
 * On resize, turnLabels stands crowded x labels on end and fitLegend shrinks the legend type.
 */
#include "StatChart.h"

#include "GridModel.h"
#include "LanguageHelper.h"

#include <QAreaSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QFontMetrics>
#include <QGraphicsLayout>
#include <QCategoryAxis>
#include <QChart>
#include <QCursor>
#include <QHelpEvent>
#include <QLineSeries>
#include <QPieSeries>
#include <QPainter>
#include <QPieSlice>
#include <QScatterSeries>
#include <QSet>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <iterator>

namespace
{

const QString SeriesName = QStringLiteral("TotalMoney");
const QString AmountTitle = QStringLiteral("金额（元）");

// Converts whole cents to yuan for plotting; for example, 1234 cents becomes 12.34.
double yuan(qint64 cents)
{
    return double(cents) / 100.0;
}

// An amount as the user reads amounts everywhere: thousands grouped.
QString groupedAmount(double value, int decimals)
{
    return GridModel::groupedNumber(QString::number(value, 'f', decimals));
}

// The amount axis with grouped labels (11,140). A value axis takes only a
// printf format, which cannot group, so the nice ticks it would choose are
// written as category labels at their values.
QAbstractAxis *amountAxis(const QVector<ChartPoint> &points)
{
    // lo and hi start at 0, so the range always includes zero. hi equals lo only when every amount
    // is zero (or there are none), which gets one yuan of height. Otherwise the top gets 8%
    // headroom. If all amounts are negative, the top stays at 0.
    qint64 lo = 0, hi = 0;
    for (const ChartPoint &p : points) {
        lo = std::min(lo, p.cents);
        hi = std::max(hi, p.cents);
    }
    QValueAxis nice;
    nice.setRange(yuan(lo), hi == lo ? yuan(lo) + 1.0 : yuan(hi) * 1.08);
    nice.applyNiceNumbers();
    const double from = nice.min(), to = nice.max();
    // At least two ticks keep ticks - 1 from being zero. For example, a nice range of 0..120 with
    // 5 ticks gives a step of 30 and the labels 0, 30, 60, 90, 120.
    const int ticks = std::max(2, nice.tickCount());
    const double step = (to - from) / (ticks - 1);
    // Labels show whole yuan when the step is at least 1 yuan, and two decimals otherwise.
    const int decimals = step >= 1.0 ? 0 : 2;
    auto *axis = new QCategoryAxis;
    axis->setTitleText(LanguageHelper::Text(AmountTitle));
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setStartValue(from - step);
    for (int i = 0; i < ticks; ++i) {
        const double v = from + i * step;
        // A tick within a thousandth of a step of zero is printed as 0. This keeps from + i * step
        // from showing a tiny leftover or a negative zero.
        axis->append(groupedAmount(std::abs(v) < step / 1000 ? 0.0 : v, decimals), v);
    }
    axis->setRange(from, to);
    return axis;
}

} // namespace

QStringList StatChart::styleNames()
{
    return {QStringLiteral("数值显示"), QStringLiteral("条型图表"), QStringLiteral("饼型图表"),
            QStringLiteral("折线图表"), QStringLiteral("区域图表"), QStringLiteral("点型图表")};
}

StatChart::StatChart(QWidget *parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("dbcht1"));
    setAccessibleName(QStringLiteral("统计图表"));
    setRenderHint(QPainter::Antialiasing);
    rebuild();
}

void StatChart::setPoints(const QVector<ChartPoint> &points, const QString &axisTitle, bool ranked)
{
    m_points = points;
    // Marks that a query has run, so an empty result shows the no-data title instead of the
    // prompt.
    m_hasResult = true;
    m_axisTitle = axisTitle;
    m_ranked = ranked;
    rebuild();
}

void StatChart::setStyle(int style)
{
    // Choosing the same style again does not rebuild the chart.
    if (style == m_style)
        return;
    m_style = style;
    rebuild();
}

// Keeps the keep - 1 largest amounts in descending order and sums the rest into one 其他 entry, so
// the result has exactly keep entries. stable_sort keeps equal amounts in their given order. For
// example, 10 points with keep 8 keep the 7 largest and fold the other 3 into one entry whose tip
// counts 3. With keep below 2, or no more points than keep, the input comes back unsorted.
QVector<ChartPoint> StatChart::groupSmallest(const QVector<ChartPoint> &points, int keep)
{
    if (keep < 2 || points.size() <= keep)
        return points;
    QVector<ChartPoint> sorted = points;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const ChartPoint &a, const ChartPoint &b) { return a.cents > b.cents; });
    QVector<ChartPoint> out(sorted.begin(), sorted.begin() + (keep - 1));
    ChartPoint rest;
    rest.label = LanguageHelper::Text(QStringLiteral("其他"));
    for (auto it = sorted.begin() + (keep - 1); it != sorted.end(); ++it)
        rest.cents += it->cents;
    const int n = int(sorted.size()) - (keep - 1);
    rest.tip = QStringLiteral("其他 %1 项\n金额：%2 元").arg(n).arg(GridModel::groupedNumber(StatQuery::moneyText(rest.cents)));
    out.append(rest);
    return out;
}

// A label longer than maxChars is cut to maxChars - 1 characters plus an ellipsis; for example,
// maxChars 16 on a 20-character label keeps 15. Repeats get numbers from 2, so a, a, a becomes a,
// a (2), a (3).
QStringList StatChart::axisLabels(const QVector<ChartPoint> &points, int maxChars)
{
    QStringList labels;
    QSet<QString> seen;
    for (const ChartPoint &p : points) {
        QString l = p.label.size() > maxChars ? p.label.left(maxChars - 1) + QStringLiteral("…") : p.label;
        if (l.isEmpty())
            l = QStringLiteral("（空）");
        // A category axis keeps one label per text; twins get a number.
        const QString base = l;
        for (int k = 2; seen.contains(l); ++k)
            l = base + QStringLiteral(" (%1)").arg(k);
        seen.insert(l);
        labels << l;
    }
    return labels;
}

void StatChart::showTip(const ChartPoint &p)
{
    // The tooltip appears at the mouse cursor, with the point's tip text passed through
    // LanguageHelper::Message.
    QToolTip::showText(QCursor::pos(), LanguageHelper::Message(p.tip), this);
}

// Every field the builders fill is reset first. After a switch to the values style or to a
// title-only chart, nothing then points into the old chart's series. The values style leaves the
// chart empty.
void StatChart::rebuild()
{
    auto *c = new QChart;
    c->setAnimationOptions(QChart::NoAnimation);
    c->legend()->hide();
    c->setTitle(QString());
    m_drawn = 0;
    m_axisPoints.clear();
    m_axisSeries = nullptr;
    m_xyAxis = nullptr;
    m_shownLabels = 0;
    m_legendEntries = 0;
    if (m_style != Values) {
        if (!m_hasResult)
            c->setTitle(LanguageHelper::Text(QStringLiteral("选择条件后点击【统计】")));
        else if (m_points.isEmpty())
            c->setTitle(LanguageHelper::Text(QStringLiteral("没有符合条件的数据")));
        else if (m_style == Bar)
            buildBar(c);
        else if (m_style == Pie)
            buildPie(c);
        else
            buildXY(c);
    }
    // The previous chart is deleted only after setChart has installed the new one.
    QChart *old = chart();
    setChart(c);
    delete old;
}

void StatChart::buildBar(QChart *c)
{
    // Ranked results are cut to MaxBars bars, with the rest grouped into one. Unranked results
    // keep every point in its order.
    const QVector<ChartPoint> pts = m_ranked ? groupSmallest(m_points, MaxBars) : m_points;
    auto *set = new QBarSet(SeriesName);
    for (const ChartPoint &p : pts)
        *set << yuan(p.cents);
    auto *series = new QBarSeries;
    series->setName(SeriesName);
    series->append(set);
    series->setBarWidth(pts.size() > 40 ? 0.9 : 0.6);
    c->addSeries(series);

    auto *x = new QBarCategoryAxis;
    const QStringList labels = axisLabels(pts);
    x->append(labels);
    x->setTitleText(LanguageHelper::Text(m_axisTitle));
    int longest = 0;
    for (const QString &l : labels)
        longest = std::max(longest, int(l.size()));
    // Upright labels need room; turned ones fit any number of bars.
    if (labels.size() * std::max(longest, 2) > 60)
        x->setLabelsAngle(-90);
    c->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    QAbstractAxis *y = amountAxis(pts);
    c->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);

    // The hover handler captures its own copy of the drawn points, so after grouping, index i
    // still names bar i.
    connect(set, &QBarSet::hovered, this, [this, pts](bool on, int i) {
        if (on && i >= 0 && i < pts.size())
            showTip(pts[i]);
        else
            QToolTip::hideText();
    });
    // Value marks and axis tips read these fields; axis index i is bar i.
    m_drawn = int(pts.size());
    m_axisPoints = pts;
    m_axisSeries = series;
}

QStringList StatChart::valueMarks() const
{
    QStringList out;
    // With bars, the points along the axis are the bars drawn.
    if (m_style != Bar || !m_axisSeries || m_axisPoints.size() > MaxValueMarks)
        return out;
    for (const ChartPoint &p : m_axisPoints)
        out << GridModel::groupedNumber(StatQuery::moneyText(p.cents));
    return out;
}

void StatChart::drawForeground(QPainter *painter, const QRectF &rect)
{
    QChartView::drawForeground(painter, rect);
    const QStringList marks = valueMarks();
    if (marks.isEmpty())
        return;
    painter->save();
    painter->setPen(Qt::black);
    const QFontMetrics fm(painter->font());
    for (int i = 0; i < marks.size(); ++i) {
        // Each bar's value is mapped from chart values to chart coordinates, then to scene
        // coordinates, which is what the painter draws in here.
        const QPointF top = chart()->mapToPosition(QPointF(i, yuan(m_axisPoints[i].cents)), m_axisSeries);
        const QPointF at = chart()->mapToScene(top);
        const int w = fm.horizontalAdvance(marks[i]);
        // drawText places the baseline. A zero or positive bar gets its text 4 px above the top; a
        // negative one gets it below the bar's end, lowered by the font ascent plus 4.
        const qreal y = m_axisPoints[i].cents >= 0 ? at.y() - 4 : at.y() + fm.ascent() + 4;
        painter->drawText(QPointF(at.x() - w / 2.0, y), marks[i]);
    }
    painter->restore();
}

QColor StatChart::sliceColor(int index)
{
    // Distinct hues of like strength, none near white, so the largest slice
    // (first) stands out as clearly as the rest.
    static const char *const colors[] = {"#2f6db5", "#e8731a", "#2e9e44", "#d62f2f", "#8e5cc4", "#8c5a3c",
                                         "#d957a8", "#6b7480", "#b8a300", "#17a2b8", "#4b3fa8", "#93b82e"};
    constexpr int n = int(std::size(colors));
    // The double modulo wraps any index, even a negative one, into the table. For example, with 12
    // colours, -1 gives ((-1 % 12) + 12) % 12 = 11.
    return QColor(QLatin1String(colors[((index % n) + n) % n]));
}

void StatChart::buildPie(QChart *c)
{
    // A pie has no room for nothing or less: only positive amounts.
    QVector<ChartPoint> positive;
    for (const ChartPoint &p : m_points)
        if (p.cents > 0)
            positive.append(p);
    // When no amount is positive, only a title is shown and m_drawn stays 0.
    if (positive.isEmpty()) {
        c->setTitle(LanguageHelper::Text(QStringLiteral("没有可以画成饼图的金额")));
        return;
    }
    // At most MaxPieSlices slices are drawn, with the rest grouped into one. Slice labels are cut
    // to 16 characters.
    const QVector<ChartPoint> pts = groupSmallest(positive, MaxPieSlices);
    auto *series = new QPieSeries;
    series->setName(SeriesName);
    series->setPieSize(0.7);
    const QStringList labels = axisLabels(pts, 16);
    for (int i = 0; i < pts.size(); ++i) {
        auto *slice = series->append(labels[i], yuan(pts[i].cents));
        // The point is copied into the handler, and the hovered slice is pulled out while the
        // mouse is over it.
        const ChartPoint p = pts[i];
        connect(slice, &QPieSlice::hovered, this, [this, slice, p](bool on) {
            slice->setExploded(on);
            if (on)
                showTip(p);
            else
                QToolTip::hideText();
        });
    }
    int colour = 0;
    bool longArm = false;
    for (QPieSlice *s : series->slices()) {
        s->setColor(sliceColor(colour++));
        s->setBorderColor(Qt::white);
        // The percentage is appended with one decimal; for example, 0.253 shows as 25.3%.
        s->setLabel(QStringLiteral("%1  %2%").arg(s->label()).arg(s->percentage() * 100.0, 0, 'f', 1));
        // Thin slices would pile their captions on each other; the legend
        // and the tooltip still name them. Narrow neighbours that keep a
        // caption take turns with a short and a long arm.
        s->setLabelVisible(s->percentage() >= 0.04);
        // Slices under 4% lose their caption but still take a turn. Slices of 5%, 8% and 10% in a
        // row get arms of 0.12, 0.35 and 0.12. A slice of 12% or more resets the turns, so the
        // next narrow slice starts short.
        if (s->percentage() < 0.12) {
            s->setLabelArmLengthFactor(longArm ? 0.35 : 0.12);
            longArm = !longArm;
        } else {
            longArm = false;
        }
    }
    c->addSeries(series);
    c->legend()->setVisible(true);
    c->legend()->setAlignment(Qt::AlignRight);
    // The legend may use the chart's whole height.
    c->setMargins(QMargins(4, 2, 4, 2));
    c->layout()->setContentsMargins(0, 0, 0, 0);
    c->legend()->setContentsMargins(0, 0, 0, 0);
    m_drawn = int(pts.size());
    // fitLegend sizes the legend type for this many entries.
    m_legendEntries = int(pts.size());
    fitLegend();
}

// Each point i is drawn at x = i. A scatter series is used for the Point style; every other style
// keeps the line, which the Area style then wraps.
void StatChart::buildXY(QChart *c)
{
    const QVector<ChartPoint> pts = m_points;
    const int n = int(pts.size());
    auto *line = new QLineSeries;
    QXYSeries *shown = line;
    QAbstractSeries *added = line;
    QList<QPointF> xy;
    xy.reserve(n);
    for (int i = 0; i < n; ++i)
        xy.append(QPointF(i, yuan(pts[i].cents)));
    // The unused line is deleted before it is added to any chart. Markers shrink to 5 px past 500
    // points.
    if (m_style == Point) {
        auto *scatter = new QScatterSeries;
        scatter->setMarkerSize(n > 500 ? 5 : 10);
        scatter->setBorderColor(Qt::transparent);
        delete line;
        line = nullptr;
        shown = scatter;
        added = scatter;
    }
    shown->replace(xy);
    shown->setName(SeriesName);
    // No value marks here: Qt prints them with six significant digits,
    // which drops the cents; the tooltip gives the exact amount.
    if (n <= MaxValueMarks && m_style == Line)
        line->setPointsVisible(true);
    // The hover position is rounded to the nearest point index.
    auto tip = [this, pts](const QPointF &at, bool on) {
        const int i = qRound(at.x());
        if (on && i >= 0 && i < pts.size())
            showTip(pts[i]);
        else
            QToolTip::hideText();
    };
    if (m_style == Area) {
        // The area uses the line as its upper edge. Only the area is added to the chart and gets
        // the hover handler.
        auto *area = new QAreaSeries(line);
        area->setName(SeriesName);
        area->setOpacity(0.85);
        added = area;
        connect(area, &QAreaSeries::hovered, this, tip);
    } else {
        connect(shown, &QXYSeries::hovered, this, tip);
    }
    c->addSeries(added);

    // Category labels at the points themselves, thinned to a readable few.
    auto *x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setStartValue(-0.5);
    const QStringList labels = axisLabels(pts);
    // step is n / MaxAxisLabels rounded up. For example, with a limit of 20 and 45 points, the
    // step is 3, so labels sit at 0, 3, …, 42, fifteen in all, which matches m_shownLabels.
    const int step = std::max(1, (n + MaxAxisLabels - 1) / MaxAxisLabels);
    for (int i = 0; i < n; i += step)
        x->append(labels[i], i);
    // The range runs from -0.5 to n - 0.5, leaving half a slot beyond the first and last points.
    x->setRange(-0.5, n - 0.5);
    x->setTitleText(LanguageHelper::Text(m_axisTitle));
    // Qt cuts a label short ("2026-1…") where it is wider than the room
    // between two labels, also when slanted; labels that do not fit upright
    // stand on end, where only the axis height limits them.
    const QFontMetrics fm(x->labelsFont());
    int widest = 0;
    for (int i = 0; i < n; i += step)
        widest = std::max(widest, fm.horizontalAdvance(labels[i]));
    // The widest shown label and the label count are stored so turnLabels can check again on
    // resize without measuring.
    m_widestLabel = widest;
    m_shownLabels = (n + step - 1) / step;
    m_xyAxis = x;
    turnLabels();
    c->addAxis(x, Qt::AlignBottom);
    added->attachAxis(x);
    QAbstractAxis *y = amountAxis(pts);
    c->addAxis(y, Qt::AlignLeft);
    added->attachAxis(y);
    m_drawn = n;
    m_axisPoints = pts;
    m_axisSeries = added;
}

void StatChart::turnLabels()
{
    if (!m_xyAxis || m_shownLabels < 1)
        return;
    // Each label's room is the viewport width less 140 (at least 100 in all), split among the
    // shown labels. For example, 940 px and 10 labels give 80 px each, so a 75 px label turns (75
    // + 8 > 80). The angle is set only when it changes.
    const int room = std::max(100, viewport()->width() - 140) / m_shownLabels;
    const int angle = m_widestLabel + 8 > room ? -90 : 0;
    if (m_xyAxis->labelsAngle() != angle)
        m_xyAxis->setLabelsAngle(angle);
}

void StatChart::fitLegend()
{
    if (m_legendEntries < 1 || !chart() || !chart()->legend()->isVisible())
        return;
    // Qt drops the legend entries that do not fit below each other; a
    // smaller type keeps every slice named in the room the window gives.
    const int room = viewport()->height() - 20;
    QFont f = font();
    int px = 12;
    for (; px > 7; --px) {
        f.setPixelSize(px);
        if (m_legendEntries * (QFontMetrics(f).height() + 10) <= room)
            break;
    }
    if (chart()->legend()->font().pixelSize() != px)
        chart()->legend()->setFont(f);
}

void StatChart::resizeEvent(QResizeEvent *event)
{
    // Both fits depend on the viewport size, so they run again after every resize.
    QChartView::resizeEvent(event);
    turnLabels();
    fitLegend();
}

QString StatChart::axisTipAt(const QPoint &viewportPos) const
{
    if (!m_axisSeries || m_axisPoints.isEmpty())
        return QString();
    QChart *c = chart();
    // The view point is mapped to chart coordinates. Its x at the plot's bottom edge is turned
    // into a data value and rounded to the nearest point index. Pie charts set no axis series, so
    // they never get these tips.
    const QPointF at = c->mapFromScene(mapToScene(viewportPos));
    const QRectF plot = c->plotArea();
    // The labels hang below the plot, turned or not; the axis title is
    // further down but a tip there does no harm.
    if (at.y() <= plot.bottom() || at.x() < plot.left() || at.x() > plot.right())
        return QString();
    const int i = qRound(c->mapToValue(QPointF(at.x(), plot.bottom()), m_axisSeries).x());
    if (i < 0 || i >= m_axisPoints.size())
        return QString();
    const ChartPoint &p = m_axisPoints[i];
    // Returns the point's tip, or its label when the point has no tip.
    return p.tip.isEmpty() ? p.label : p.tip;
}

bool StatChart::viewportEvent(QEvent *event)
{
    // Only tooltip events over the x labels are answered here. Every other event, and a tooltip
    // with no text, goes on to the chart view.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = axisTipAt(help->pos());
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, this);
            return true;
        }
    }
    return QChartView::viewportEvent(event);
}
