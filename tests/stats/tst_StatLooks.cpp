#include "IniHelper.h"
#include "ListGrid.h"
#include "StatChart.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmStatDelivery.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QImage>
#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QHelpEvent>
#include <QTest>
#include <QToolTip>

class TestStatLooks : public QObject
{
    Q_OBJECT
private slots:
    // Before the first 统计 the chart says what to do; after one with no
    // result it says there is nothing.
    void chartSaysWhatToDo()
    {
        StatChart c;
        c.setStyle(StatChart::Bar);
        QCOMPARE(c.chart()->title(), QStringLiteral("选择条件后点击【统计】"));
        c.setPoints({}, QStringLiteral("日期"), false);
        QCOMPARE(c.chart()->title(), QStringLiteral("没有符合条件的数据"));
    }

    // Bars carry their amounts with both decimals, as the lists do, and
    // grouped as amounts are wherever they are only shown.
    void barMarksHaveTwoDecimals()
    {
        StatChart c;
        c.setStyle(StatChart::Bar);
        c.setPoints({{QStringLiteral("螺丝"), 207890, QString()},
                     {QStringLiteral("水管"), 1235, QString()},
                     {QStringLiteral("阀门"), 300, QString()}},
                    QStringLiteral("产品"), true);
        QCOMPARE(c.valueMarks(), QStringList({"2,078.90", "12.35", "3.00"}));
    }

    // Long product names are shortened on the axis; resting the pointer on
    // a label names the product in full.
    void axisLabelsNameTheProductInFull_data()
    {
        QTest::addColumn<int>("style");
        QTest::newRow("bar") << int(StatChart::Bar);
        QTest::newRow("line") << int(StatChart::Line);
        QTest::newRow("point") << int(StatChart::Point);
    }
    void axisLabelsNameTheProductInFull()
    {
        QFETCH(int, style);
        const QString longName = QStringLiteral("不锈钢六角头螺栓M12×80（带平垫弹垫）");
        StatChart c;
        c.setStyle(style);
        c.setPoints({{QStringLiteral("水管"), 50000, QStringLiteral("水管\n金额：500.00 元")},
                     {longName, 30000, longName + QStringLiteral("\n金额：300.00 元")},
                     {QStringLiteral("阀门"), 1000, QStringLiteral("阀门\n金额：10.00 元")}},
                    QStringLiteral("产品"), true);
        c.resize(700, 450);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QVERIFY(!StatChart::axisLabels(c.points()).contains(longName)); // shortened on the axis

        const QRectF plot = c.chart()->plotArea();
        auto *series = c.chart()->series().constFirst();
        auto underLabel = [&](int i) {
            const QPointF onAxis = c.chart()->mapToPosition(QPointF(i, 0), series);
            return c.mapFromScene(c.chart()->mapToScene(QPointF(onAxis.x(), plot.bottom() + 12)));
        };
        auto tipAt = [&](const QPoint &pos) {
            QToolTip::hideText();
            QHelpEvent e(QEvent::ToolTip, pos, c.viewport()->mapToGlobal(pos));
            QApplication::sendEvent(c.viewport(), &e);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QVERIFY(tipAt(underLabel(1)).startsWith(longName));
        QVERIFY(tipAt(underLabel(0)).startsWith(QStringLiteral("水管")));
        // Inside the plot the series' own tooltips answer, not the axis.
        QCOMPARE(c.axisTipAt(underLabel(1) - QPoint(0, 40)), QString());
        QToolTip::hideText();
    }

    // A pie of eight slices in a chart as low as the statistics window gives
    // it names every slice in its legend: each slice colour shows there.
    void pieLegendNamesEverySlice()
    {
        StatChart c;
        c.setStyle(StatChart::Pie);
        QVector<ChartPoint> points;
        for (int i = 0; i < 8; ++i)
            points.append({QStringLiteral("客户%1号").arg(i + 1), qint64(900000 - i * 100000), QString()});
        c.setPoints(points, QStringLiteral("客户"), true);
        c.resize(980, 210);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        const QImage img = c.grab().toImage();
        const QRectF legend = c.chart()->legend()->geometry();
        QVERIFY(legend.width() > 0);
        QSet<QRgb> seen;
        for (int y = int(legend.top()); y < int(legend.bottom()) && y < img.height(); ++y)
            for (int x = int(legend.left()); x < int(legend.right()) && x < img.width(); ++x)
                seen.insert(img.pixel(x, y) & 0xffffff);
        for (int i = 0; i < 8; ++i)
            QVERIFY2(seen.contains(StatChart::sliceColor(i).rgb() & 0xffffff),
                     qPrintable(QStringLiteral("slice %1 missing from the legend").arg(i + 1)));
    }

    // Eight dates along a line chart are never cut short ("2026-1…"): they
    // stand upright where they fit between their neighbours, else on end.
    void axisLabelsAreWholeOrStanding_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("angle");
        QTest::newRow("wide window") << 1000 << 0;
        QTest::newRow("narrow window") << 420 << -90;
    }
    void axisLabelsAreWholeOrStanding()
    {
        QFETCH(int, width);
        QFETCH(int, angle);
        StatChart c;
        c.setStyle(StatChart::Line);
        QVector<ChartPoint> points;
        for (int d = 1; d <= 8; ++d)
            points.append({QStringLiteral("2026-12-%1").arg(d, 2, 10, QLatin1Char('0')), qint64(d) * 111400, QString()});
        c.resize(width, 300);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        c.setPoints(points, QStringLiteral("送货日期"), false);
        const QList<QAbstractAxis *> axes = c.chart()->axes(Qt::Horizontal);
        QCOMPARE(axes.size(), 1);
        QCOMPARE(axes.first()->labelsAngle(), angle);
        // The amount axis groups its figures like every shown amount.
        auto *amounts = qobject_cast<QCategoryAxis *>(c.chart()->axes(Qt::Vertical).value(0));
        QVERIFY(amounts);
        QVERIFY2(amounts->categoriesLabels().join(QLatin1Char(' ')).contains(QLatin1Char(',')),
                 qPrintable(amounts->categoriesLabels().join(QLatin1Char(' '))));
    }

    // Every slice of a full pie has its own clearly coloured hue.
    void pieSlicesHaveDistinctHues()
    {
        QSet<int> hues;
        for (int i = 0; i < StatChart::MaxPieSlices; ++i) {
            const QColor c = StatChart::sliceColor(i);
            QVERIFY2(c.hsvSaturation() > 60 || c.value() < 160, qPrintable(c.name())); // never near white
            hues.insert(c.rgb());
        }
        QCOMPARE(hues.size(), StatChart::MaxPieSlices);
    }

    // The lines of a note show eight rows at first; the divider the user
    // drags is where the window opens next time.
    void detailPaneShowsEightRowsAndIsRemembered()
    {
        TestEnv env;
        int dragged = 0;
        {
            TfrmStatDelivery w;
            w.resize(1000, 700);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            auto *detail = w.findChild<ListGrid *>(QStringLiteral("sgDetail"));
            const int rows = (detail->viewport()->height()) / detail->verticalHeader()->defaultSectionSize();
            QVERIFY2(rows >= 8, qPrintable(QString::number(rows)));
            auto *split = w.findChild<QSplitter *>(QStringLiteral("splMain"));
            QSplitterHandle *handle = split->handle(1);
            const QPoint from = handle->rect().center();
            QTest::mousePress(handle, Qt::LeftButton, {}, from);
            QTest::mouseMove(handle, from + QPoint(0, -60));
            QTest::mouseRelease(handle, Qt::LeftButton, {}, from + QPoint(0, -60));
            dragged = split->sizes().at(1);
        }
        TfrmStatDelivery again;
        again.resize(1000, 700);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.findChild<QSplitter *>(QStringLiteral("splMain"))->sizes().at(1), dragged);
    }
};

KAIDAN_TEST(TestStatLooks)
#include "tst_StatLooks.moc"
