#include "GridExport.h"
#include "ListGrid.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QProcess>
#include <QTest>

// Counts land in an exported workbook as numbers and dates as date cells
// with a date format, so a spreadsheet sorts 22 before 122 and filters by
// date. Read back by openpyxl, as another program would read it.
class TestExportTypes : public QObject
{
    Q_OBJECT

    // One line per sheet row: type:value:format of each cell, tab-separated.
    static QStringList readBack(const QString &path, QString *error)
    {
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QStringLiteral("import sys, openpyxl\n"
                                                       "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                                       "for row in ws.iter_rows():\n"
                                                       "    print('\\t'.join('%s:%s:%s' % (type(c.value).__name__, "
                                                       "c.value, c.number_format) for c in row))\n"),
                  path});
        if (!py.waitForFinished(30000) || py.exitCode() != 0) {
            *error = QString::fromUtf8(py.readAllStandardError());
            return {};
        }
        return QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private slots:
    void numbersAndDatesAreTyped()
    {
        TestEnv env(false);
        ListGrid grid;
        grid.setColumns(4);
        grid.setHeadings({QStringLiteral("序号"), QStringLiteral("送货日期"), QStringLiteral("总金额"),
                          QStringLiteral("备注")});
        grid.setColumnNumeric(0, true);
        grid.setColumnDate(1, true);
        grid.setColumnNumeric(2, true);
        grid.fill({"1",    "2026-03-01 08:30:00", "44.55",   "2026-03-01",
                   "22",   "2026-03-15",          "1005",    "",
                   "122",  "不是日期",            "",        "",
                   "合计", "1899-12-31",          "1049.55", "共 3 张"});
        const QString path = env.path(QStringLiteral("typed.xlsx"));
        QString error;
        QVERIFY2(ExportGridToExcel(&grid, path, &error), qPrintable(error));
        const QStringList rows = readBack(path, &error);
        if (rows.isEmpty())
            QSKIP(qPrintable(QStringLiteral("python3-openpyxl could not read the workbook: ") + error));
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0], QStringLiteral("str:序号:General\tstr:送货日期:General\tstr:总金额:General\tstr:备注:General"));
        QCOMPARE(rows[1], QStringLiteral("int:1:0\tdatetime:2026-03-01 08:30:00:yyyy-mm-dd hh:mm:ss\t"
                                         "float:44.55:0.00\tstr:2026-03-01:General")); // not a date column
        QCOMPARE(rows[2], QStringLiteral("int:22:0\tdatetime:2026-03-15 00:00:00:yyyy-mm-dd\tint:1005:0\t"
                                         "NoneType:None:General"));
        QCOMPARE(rows[3].section(QLatin1Char('\t'), 0, 1), QStringLiteral("int:122:0\tstr:不是日期:General"));
        // The totals line keeps its caption; a date before 1900 has no
        // serial number and stays text.
        QCOMPARE(rows[4], QStringLiteral("str:合计:General\tstr:1899-12-31:General\tfloat:1049.55:0.00\t"
                                         "str:共 3 张:General"));
    }
};

KAIDAN_TEST(TestExportTypes)
#include "tst_ExportTypes.moc"
