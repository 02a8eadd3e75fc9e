#include "IniHelper.h"
#include "ListGrid.h"
#include "StatChart.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmStatDelivery.h"

#include <QChart>
#include <QGroupBox>
#include <QHeaderView>
#include <QSplitter>
#include <QTest>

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
