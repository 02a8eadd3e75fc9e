/*
 * Checks a ListGrid column marked grouped: its display text gets thousands separators, while its
 * edit role and the grid's own cell text keep the plain string. Rows also cover negative numbers,
 * short numbers and whole numbers. Text, empty cells and a value with two points are shown
 * unchanged.
 */
#include "GridModel.h"
#include "ListGrid.h"
#include "TestRunner.h"

#include <QTest>

class TestGroupedNumber : public QObject
{
    Q_OBJECT
private slots:
    void grouped_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QString>("shown");
        QTest::newRow("thousands") << "11140.00"
                                   << "11,140.00";
        QTest::newRow("millions") << "1234567.5"
                                  << "1,234,567.5";
        QTest::newRow("negative") << "-2078.90"
                                  << "-2,078.90";
        QTest::newRow("short") << "999.99"
                               << "999.99";
        QTest::newRow("whole") << "1000"
                               << "1,000";
        QTest::newRow("text stays") << "合计"
                                    << "合计";
        QTest::newRow("empty") << ""
                               << "";
        // 1234.5.6 has two points, so it is no number and is shown exactly as stored.
        QTest::newRow("two points") << "1234.5.6"
                                    << "1234.5.6";
    }
    // A grouped column shows separators; the cell, edits and exports keep the plain number.
    void grouped()
    {
        QFETCH(QString, cell);
        QFETCH(QString, shown);
        ListGrid grid;
        grid.setColumns(2);
        grid.setHeadings({QStringLiteral("名称"), QStringLiteral("金额")});
        // Only column 1 is grouped, so the last check shows that the ungrouped column 0 keeps its
        // text.
        grid.gridModel()->setColumnGrouped(1, true);
        grid.fill({QStringLiteral("螺丝"), cell});
        const QModelIndex i = grid.model()->index(0, 1);
        QCOMPARE(i.data(Qt::DisplayRole).toString(), shown);
        QCOMPARE(i.data(Qt::EditRole).toString(), cell);
        QCOMPARE(grid.cell(1, 1), cell);
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QStringLiteral("螺丝"));
    }
};

KAIDAN_TEST(TestGroupedNumber)
#include "tst_GroupedNumber.moc"
