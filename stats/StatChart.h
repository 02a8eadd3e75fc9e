#pragma once
#include "StatQuery.h"

#include <QChartView>
#include <QColor>
#include <QAbstractAxis>
#include <QPointer>
#include <QStringList>

// The chart area of both statistics windows: one series "TotalMoney" drawn
// as bars, pie, line, area or points from the same result points, with
// axis titles in the language in use, amounts grouped (11,140) and a
// tooltip on every point.
//
// Long results stay readable: bars and pie show the largest points and
// gather the rest into one "其他" when the result is ranked (sales); a time
// series is never regrouped. Lines, areas and points draw every point and
// label only a thinned set of axis positions.
class StatChart : public QChartView
{
    Q_OBJECT
public:
    // Indexes of the display styles as stored in StatShowStyle.
    enum Style { Values = 0, Bar, Pie, Line, Area, Point, StyleCount };
    static QStringList styleNames(); // "数值显示" … "点型图表"

    static constexpr int MaxPieSlices = 12;
    static constexpr int MaxBars = 30;
    static constexpr int MaxAxisLabels = 12;
    static constexpr int MaxValueMarks = 10;

    explicit StatChart(QWidget *parent = nullptr);

    // ranked: points are sorted by amount, largest first, and may be
    // gathered into "其他"; otherwise they keep their order (time).
    void setPoints(const QVector<ChartPoint> &points, const QString &axisTitle, bool ranked);
    void setStyle(int style);
    int style() const { return m_style; }
    const QVector<ChartPoint> &points() const { return m_points; }

    // The keep-1 largest points and one "其他" holding the rest, largest
    // first; the points unchanged when there are no more than keep.
    static QVector<ChartPoint> groupSmallest(const QVector<ChartPoint> &points, int keep);
    // Labels for a category axis: shortened, and made unique.
    static QStringList axisLabels(const QVector<ChartPoint> &points, int maxChars = 14);

    // What is drawn now, for tests: number of bars, slices or XY points.
    int drawnPoints() const { return m_drawn; }
    // The amounts written over the bars, for tests ("2078.90").
    QStringList valueMarks() const;
    // Slice colours of the pie, largest slice first: distinct hues.
    static QColor sliceColor(int index);
    // The tooltip of the point whose axis label lies under a viewport
    // position (labels are shortened; this names the point in full), or an
    // empty text where no label is.
    QString axisTipAt(const QPoint &viewportPos) const;

protected:
    bool viewportEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Amounts over the bars, two decimals: Qt's own bar labels write
    // significant digits and would show 2078.9.
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    void rebuild();
    void buildBar(class QChart *chart);
    void buildPie(class QChart *chart);
    void buildXY(class QChart *chart);
    void showTip(const ChartPoint &p);
    // Upright axis labels where they fit between their neighbours, on end where not.
    void turnLabels();
    // A legend type small enough for every slice to be listed.
    void fitLegend();

    QVector<ChartPoint> m_points;
    bool m_hasResult = false; // 统计 has run at least once
    QVector<ChartPoint> m_axisPoints;        // the points along the category axis (with bars: the bars)
    QAbstractSeries *m_axisSeries = nullptr; // their series, for mapping positions
    QString m_axisTitle;
    bool m_ranked = false;
    int m_style = Bar;
    int m_drawn = 0;
    QPointer<QAbstractAxis> m_xyAxis; // the category axis of lines, areas and points
    int m_widestLabel = 0;
    int m_shownLabels = 0;
    int m_legendEntries = 0;
};
