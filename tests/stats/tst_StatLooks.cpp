#include "IniHelper.h"
#include "ListGrid.h"
#include "StatChart.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmStatDelivery.h"

#include <QApplication>
#include <QChart>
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

    // Bars carry their amounts with both decimals, as the lists do.
    void barMarksHaveTwoDecimals()
    {
        StatChart c;
        c.setStyle(StatChart::Bar);
        c.setPoints({{QStringLiteral("螺丝"), 207890, QString()},
                     {QStringLiteral("水管"), 1235, QString()},
                     {QStringLiteral("阀门"), 300, QString()}},
                    QStringLiteral("产品"), true);
        QCOMPARE(c.valueMarks(), QStringList({"2078.90", "12.35", "3.00"}));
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
