/*
 * Drives the two statistics windows through their controls, as a user would, over the notes
 * StatFixture stores, one fresh TestEnv per test. The tests cover first-start defaults and the
 * settings the two windows share, running a statistic with Enter or the button, the note list with
 * its totals and its line pane, refusal of a reversed period, and Excel export read back from the
 * file. They also cover swapping the list for each chart style, an administrator's cost and profit
 * columns and profit chart, and Esc hiding a window. Controls are found by object name, and list
 * rows are counted from 1, with the totals line last.
 */
#include "ADOHelper.h"
#include "ExcelHelper.h"
#include "FormDriver.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "ListGrid.h"
#include "StatChart.h"
#include "StatFixture.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmStatDelivery.h"
#include "ufrmStatSale.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

// Looks a control up by object name and prints the name when it is not found, so a renamed control
// shows up in the output.
template <typename T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qWarning("no control %s", name);
    return c;
}

// Reads a flag from the "Main" section of the settings, where the windows store their conditions.
bool readBool(const char *key, bool def)
{
    return IniHelper::ReadIniBool(QStringLiteral("Main"), QString::fromLatin1(key), def);
}


// row is counted from 1 as ListGrid's cell and rowTexts count, so it is lowered by one for the
// model index; clicks the middle of the cell.
void clickCell(ListGrid *grid, int row, int col)
{
    const QRect r = grid->visualRect(grid->model()->index(row - 1, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
}


} // namespace

// Window-level tests; each builds its own environment and windows, so settings written by one test
// do not reach the next.
class TestStatWindows : public QObject
{
    Q_OBJECT
private slots:
    // One font for every test in this class, set before any window is built.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    // A first start with no settings: the list style, every condition ticked
    // with its controls usable, and the period from the 1st to today.
    void firstStartDefaults()
    {
        TestEnv env;
        QVERIFY(env.ok());
        // Without Config.ini the window starts as on a first start.
        QFile::remove(env.path("Data/Config.ini"));
        TfrmStatDelivery w;
        QCOMPARE(w.windowTitle(), QStringLiteral("单据统计"));
        QCOMPARE(child<QComboBox>(&w, "cbbShowStyle")->currentText(), QStringLiteral("数值显示"));
        QVERIFY(child<QPushButton>(&w, "btnExportExcel")->isEnabled());
        for (const char *box : {"chkDeliveryDate", "chkDeliveryNO", "chkCustomerName", "chkCreateRealName"})
            QVERIFY2(child<QCheckBox>(&w, box)->isChecked(), box);
        for (const char *ctl : {"edtBegein", "edtEnd", "edtDeliveryNO", "cbbCustomerName", "cbbCreateRealName"})
            QVERIFY2(child<QWidget>(&w, ctl)->isEnabled(), ctl);
        // The period runs from the 1st of the month to today; the environment's today is the
        // month's last day, so the end is the month's end.
        QCOMPARE(child<QDateEdit>(&w, "edtBegein")->date(), QDate(2026, 3, 1));
        QCOMPARE(child<QDateEdit>(&w, "edtEnd")->date(), QDate(2026, 3, 31));
        // The creator list is filled, with "admin" first, but nothing is chosen at first.
        QCOMPARE(child<QComboBox>(&w, "cbbCreateRealName")->currentIndex(), -1);
        QCOMPARE(child<QComboBox>(&w, "cbbCreateRealName")->findText("admin"), 0);
        QCOMPARE(child<QComboBox>(&w, "cbbShowStyle")->count(), 6);
    }

    // Both windows keep the same five settings: what one writes, the other
    // shows at its next creation.
    void settingsSharedBetweenWindows()
    {
        TestEnv env;
        QVERIFY(env.ok());
        {
            // Each change in the sale window is written to the settings at once: pie (index 2)
            // turns the export button off, and unticking the date turns off both date edits.
            TfrmStatSale sale;
            StatFixture::chooseItem(child<QComboBox>(&sale, "cbShowStyle"), QStringLiteral("饼型图表"));
            QVERIFY(!child<QPushButton>(&sale, "btnExportExcel")->isEnabled());
            QTest::mouseClick(child<QCheckBox>(&sale, "chkDeliveryDate"), Qt::LeftButton);
            QVERIFY(!child<QDateEdit>(&sale, "deBegein")->isEnabled());
            QVERIFY(!child<QDateEdit>(&sale, "deEnd")->isEnabled());
            QCOMPARE(readBool("StatDeliveryDate", true), false);
            QCOMPARE(IniHelper::ReadIniInteger("Main", "StatShowStyle", -1), 2);
        }
        {
            // The delivery window reads the same keys although its controls have other names
            // (cbb…, edt… instead of cb…, de…).
            TfrmStatDelivery del;
            QCOMPARE(child<QComboBox>(&del, "cbbShowStyle")->currentIndex(), 2);
            QVERIFY(!child<QPushButton>(&del, "btnExportExcel")->isEnabled());
            QVERIFY(!child<QCheckBox>(&del, "chkDeliveryDate")->isChecked());
            QVERIFY(!child<QDateEdit>(&del, "edtBegein")->isEnabled());
            auto *customer = child<QCheckBox>(&del, "chkCustomerName");
            customer->setFocus();
            // Space on the focused box toggles it like a click, and the change is written at once
            // too.
            QTest::keyClick(customer, Qt::Key_Space);
            QVERIFY(!child<QComboBox>(&del, "cbbCustomerName")->isEnabled());
            QCOMPARE(readBool("StatCustomerName", true), false);
            StatFixture::chooseItem(child<QComboBox>(&del, "cbbShowStyle"), QStringLiteral("数值显示"));
            QVERIFY(child<QPushButton>(&del, "btnExportExcel")->isEnabled());
        }
        // The third window shows what the second wrote: customer unticked and the list style back
        // at index 0.
        TfrmStatSale again;
        QVERIFY(!child<QCheckBox>(&again, "chkCustomerName")->isChecked());
        QVERIFY(!child<QComboBox>(&again, "cbCustomerName")->isEnabled());
        QCOMPARE(child<QComboBox>(&again, "cbShowStyle")->currentIndex(), 0);
    }

    // Enter runs the statistic; the list ends with its totals; a click shows
    // the note's lines; the totals line shows none.
    void deliveryListAndLines()
    {
        // Only the period and the note number stay in force; a number of "%" finds only A%02,
        // because % is matched literally.
        TestEnv env;
        QVERIFY(env.ok());
        QString error;
        QVERIFY2(StatFixture::store(&error), qPrintable(error));
        TfrmStatDelivery w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        child<QCheckBox>(&w, "chkCustomerName")->setChecked(false);
        child<QCheckBox>(&w, "chkCreateRealName")->setChecked(false);
        auto *no = child<QLineEdit>(&w, "edtDeliveryNO");
        QTest::keyClicks(no, QStringLiteral("%"));
        // Return in the number edit runs the statistic.
        QTest::keyClick(no, Qt::Key_Return);

        auto *main = child<ListGrid>(&w, "sgMain");
        // dataRows counts the totals line as well.
        QCOMPARE(main->dataRows(), 2); // A%02 and its totals line
        QCOMPARE(main->rowTexts(1).mid(0, 5),
                 (QStringList{"1", "A%02", "2026-03-01 00:00:00", "44.55", "O'Brien 100%_商行"}));
        QCOMPARE(main->cell(2, 0), QStringLiteral("合计"));
        QCOMPARE(main->cell(2, 3), QStringLiteral("44.55"));

        auto *detail = child<ListGrid>(&w, "sgDetail");
        // Clicking a note fills the line pane: water pipe 3 × 12.35 = 37.05, which with the screw
        // line gives the note's 44.55.
        clickCell(main, 1, 2);
        QCOMPARE(detail->dataRows(), 2);
        QCOMPARE(detail->rowTexts(1), (QStringList{"1", "A%02", "水管", "米", "3", "12.35", "37.05", "备注水管"}));
        QCOMPARE(detail->cell(2, 2), QStringLiteral("螺丝"));
        // Clicking the totals line empties the pane.
        clickCell(main, 2, 2);
        QCOMPARE(detail->dataRows(), 0);

        // The whole month, by the button this time.
        no->clear();
        QTest::mouseClick(child<QPushButton>(&w, "btnStat"), Qt::LeftButton);
        QCOMPARE(main->dataRows(), 4);
        QCOMPARE(main->cell(4, 3), QStringLiteral("67.55"));
        QCOMPARE(detail->dataRows(), 0);
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // A begin date after the end (today, the month's last day) is refused with a message, and the
    // list stays empty.
    void reversedPeriodIsRefused()
    {
        TestEnv env;
        QVERIFY(env.ok());
        TfrmStatSale w;
        child<QDateEdit>(&w, "deBegein")->setDate(QDate(2026, 4, 1));
        QTest::mouseClick(child<QPushButton>(&w, "btnStat"), Qt::LeftButton);
        QCOMPARE(env.sink.lastText(), QStringLiteral("开始日期不能晚于结束日期！"));
        QCOMPARE(child<ListGrid>(&w, "sg1")->dataRows(), 0);
    }

    // A long period is listed a batch at a time; the export reads the rest
    // first, so the workbook holds every note and the totals line.
    void deliveryExportReadBack()
    {
        TestEnv env;
        QVERIFY(env.ok());
        QString error;
        QVERIFY2(StatFixture::store(&error), qPrintable(error));
        const int extra = TfrmStatDelivery::BatchRows + 5;
        for (int i = 0; i < extra; ++i)
            QVERIFY2(StatFixture::addNote(QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0')),
                                          QDateTime(QDate(2026, 3, 10), QTime(8, 0).addSecs(i)), "乙建材", "admin",
                                          {"垫片|个|1|0.01"}, &error),
                     qPrintable(error));
        TfrmStatDelivery w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Enter on the window itself runs the statistic; only the first batch is listed, so the
        // list holds fewer rows than there are notes.
        QTest::keyClick(&w, Qt::Key_Enter);
        auto *main = child<ListGrid>(&w, "sgMain");
        QVERIFY(main->dataRows() < extra);

        const QString file = env.path("out/单据.xlsx");
        QDir().mkpath(env.path("out"));
        QString proposed;
        // Has the save dialog answered with file and keeps the name the window proposed in it.
        StatFixture::answerSaveDialog(file, &proposed);
        QTest::mouseClick(child<QPushButton>(&w, "btnExportExcel"), Qt::LeftButton);
        // The proposed name carries the day of the statistic, today.
        QCOMPARE(QFileInfo(proposed).fileName(), QStringLiteral("单据统计(统计时间2026年03月31日).xlsx"));
        QCOMPARE(env.sink.lastText(), QStringLiteral("导出成功！"));
        QCOMPARE(env.sink.messages.last().caption, QStringLiteral("完成"));

        const ExcelHelper::Sheet sheet = ExcelHelper::ReadFirstSheet(file);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        // The three fixture notes of the month plus the extra ones; the workbook has a header row,
        // one row per note and the totals row.
        const int notes = 3 + extra;
        QCOMPARE(sheet.rows.size(), notes + 2);
        QCOMPARE(sheet.rows[0].mid(0, 4), (QStringList{"序号", "送货单号", "送货日期", "总金额"}));
        QCOMPARE(sheet.rows[1].mid(0, 4), (QStringList{"1", "A%02", "2026-03-01", "44.55"})); // a date cell now
        QCOMPARE(sheet.rows[notes + 1][0], QStringLiteral("合计"));
        // Written as a number cell, so the trailing zero of 77.60 is not kept.
        QCOMPARE(sheet.rows[notes + 1][3], QStringLiteral("77.6")); // 67.55 + 1005 × 0.01
        // Reading the rest for the export also filled the list: every note plus the totals line.
        QCOMPARE(main->dataRows(), notes + 1);
    }

    // An ordinary user gets only the StyleCount styles and no cost columns.
    void saleListChartsAndExport()
    {
        TestEnv env;
        QVERIFY(env.ok());
        QString error;
        QVERIFY2(StatFixture::store(&error), qPrintable(error));
        // An ordinary user: no cost columns, no profit chart.
        loginAs(GlobalHelper::PowerUser);
        TfrmStatSale w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(child<QComboBox>(&w, "cbShowStyle")->count(), int(StatChart::StyleCount));
        // The date box starts ticked, so this click unticks it and every date counts.
        QTest::mouseClick(child<QCheckBox>(&w, "chkDeliveryDate"), Qt::LeftButton); // all dates
        QTest::keyClick(&w, Qt::Key_Return);
        auto *grid = child<ListGrid>(&w, "sg1");
        QCOMPARE(grid->dataRows(), 6);
        QCOMPARE(grid->rowTexts(1), (QStringList{"1", "螺丝", "箱", "2", "100.00", "200.00"}));
        // Five products and the totals line, which counts the products and shows only the sum of
        // the amounts.
        QCOMPARE(grid->rowTexts(6), (QStringList{"合计", "共 5 种产品", "", "", "", "294.90"}));

        const QString file = env.path("销量.xlsx");
        QString proposed;
        StatFixture::answerSaveDialog(file, &proposed);
        QTest::mouseClick(child<QPushButton>(&w, "btnExportExcel"), Qt::LeftButton);
        QCOMPARE(env.sink.lastText(), QStringLiteral("导出成功！"));
        const ExcelHelper::Sheet sheet = ExcelHelper::ReadFirstSheet(file);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        QCOMPARE(sheet.rows.size(), 7);
        QCOMPARE(sheet.rows[0], (QStringList{"序号", "产品名称", "产品单位", "数量", "单价", "金额"}));
        // Quantity, price and amount are stored as numbers, so "8.00" and "20.00" come back as 8
        // and 20.
        QCOMPARE(sheet.rows[4], (QStringList{"4", "螺丝", "公斤", "2.5", "8", "20"}));

        // Each chart style stands in the list's place.
        auto *area = child<QStackedWidget>(&w, "pnlResult");
        auto *chart = child<StatChart>(&w, "dbcht1");
        auto *style = child<QComboBox>(&w, "cbShowStyle");
        // Every chart style from Bar to Point shows the chart in place of the list, with one
        // series of the five products.
        for (int s = StatChart::Bar; s <= StatChart::Point; ++s) {
            StatFixture::chooseItem(style, StatChart::styleNames()[s]);
            QCOMPARE(area->currentWidget(), chart);
            QCOMPARE(chart->drawnPoints(), 5);
            QCOMPARE(chart->chart()->series().size(), 1);
            QCOMPARE(chart->chart()->series().first()->name(), QStringLiteral("TotalMoney"));
        }
        // Style 0 brings the list back.
        StatFixture::chooseItem(style, StatChart::styleNames()[0]);
        QCOMPARE(area->currentWidget(), grid);
    }

    // The chart is drawn from the result of the last 统计, whenever the user
    // turns to it: the notes changed since then are not in it, those of a
    // later 统计 are, and no style turns up a result older than the list's.
    void saleChartFromTheListedResult()
    {
        TestEnv env;
        QVERIFY(env.ok());
        QString error;
        QVERIFY2(StatFixture::store(&error), qPrintable(error));
        loginAs(GlobalHelper::PowerUser);
        TfrmStatSale w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *style = child<QComboBox>(&w, "cbShowStyle");
        auto *grid = child<ListGrid>(&w, "sg1");
        auto *chart = child<StatChart>(&w, "dbcht1");
        auto *stat = child<QPushButton>(&w, "btnStat");
        QTest::mouseClick(child<QCheckBox>(&w, "chkDeliveryDate"), Qt::LeftButton); // all dates

        // 统计 in bars, then in the list: the bars of the first are not kept.
        StatFixture::chooseItem(style, StatChart::styleNames()[StatChart::Bar]);
        QTest::mouseClick(stat, Qt::LeftButton);
        QCOMPARE(chart->drawnPoints(), 5);
        StatFixture::chooseItem(style, StatChart::styleNames()[StatChart::Values]);
        // Exactly one line is deleted, so the fixture is known to be as expected.
        QVERIFY(ADOHelper::ExecSqlRows(QStringLiteral("DELETE FROM tb_DeliveryDetail WHERE Product = '阀门'"), {}) == 1);
        QTest::mouseClick(stat, Qt::LeftButton);
        // Four products and the totals line after the deletion.
        QCOMPARE(grid->dataRows(), 5);

        // Now a note changes under the listed result: the chart still shows
        // the list's products, with their tooltips.
        QVERIFY(ADOHelper::ExecSqlRows(QStringLiteral("DELETE FROM tb_DeliveryDetail WHERE Product = '水管'"), {}) == 2);
        for (const int s : {int(StatChart::Pie), int(StatChart::Bar)}) {
            StatFixture::chooseItem(style, StatChart::styleNames()[s]);
            // Drawn from the list's result: four points, water pipe still among them.
            QCOMPARE(chart->drawnPoints(), 4);
            QCOMPARE(chart->points().size(), 4);
            QCOMPARE(chart->points()[1].label, QStringLiteral("水管（米）"));
            QCOMPARE(chart->points()[0].tip, QStringLiteral("螺丝\n数量：2 箱\n金额：200.00 元"));
        }
        QCOMPARE(grid->dataRows(), 5);
        // 统计 again while the chart shows: the chart follows at once.
        QTest::mouseClick(stat, Qt::LeftButton);
        // A statistic while a chart shows redraws it at once without the deleted products: three
        // points, and the list has three rows plus its totals.
        QCOMPARE(chart->drawnPoints(), 3);
        QCOMPARE(grid->dataRows(), 4);
    }

    // An administrator sees cost, gross profit and margin per product and
    // in total, exported with the list, and a chart of the profit. A product
    // some of whose lines had no cost price is told apart.
    void saleCostAndProfit()
    {
        TestEnv env;
        QVERIFY(env.ok());
        QString error;
        QVERIFY2(StatFixture::store(&error), qPrintable(error));
        const struct {
            const char *no, *unit;
            int cost;
        } costs[] = {{"A001", "箱", 6000}, {"A001", "个", 100}, {"A%02", "米", 1000}, {"A004", "米", 1000},
                     {"AX05", "个", 400}};
        // Each update must hit exactly one line, so the costs are on known lines.
        for (const auto &c : costs)
            QVERIFY(ADOHelper::ExecSqlRows(QStringLiteral("UPDATE tb_DeliveryDetail SET CostPrice = ? "
                                                          "WHERE DeliveryNO = ? AND ProUnit = ?"),
                                           {c.cost, QString::fromUtf8(c.no), QString::fromUtf8(c.unit)}) == 1);
        loginAs(GlobalHelper::PowerAdmin);
        TfrmStatSale w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::mouseClick(child<QCheckBox>(&w, "chkDeliveryDate"), Qt::LeftButton); // all dates
        QTest::keyClick(&w, Qt::Key_Return);
        auto *grid = child<ListGrid>(&w, "sg1");
        // The total margin is taken over the costed amounts only: 93.40 / (200.00 + 49.40 + 15.00
        // + 3.00) = 93.40 / 267.40 = 34.93%; the kilogram row has no cost and is left out.
        const QList<QStringList> expected = {
            {"1", "螺丝", "箱", "2", "100.00", "200.00", "120.00", "80.00", "40.00%"},
            {"2", "水管", "米", "4", "12.35", "49.40", "40.00", "9.40", "19.03%"},
            {"3", "螺丝", "个", "15", "1.50", "22.50", "10.00", "5.00", "33.33%"}, // one line of two costed
            {"4", "螺丝", "公斤", "2.5", "8.00", "20.00", "", "", ""},
            {"5", "阀门", "个", "1", "3.00", "3.00", "4.00", "-1.00", "-33.33%"},
            {"合计", "共 5 种产品", "", "", "", "294.90", "174.00", "93.40", "34.93%"}};
        for (int r = 0; r < expected.size(); ++r)
            QCOMPARE(grid->rowTexts(r + 1), expected[r]);
        const auto colour = [&](int row, int col) {
            // The row's text colour comes from the model, with rows counted from 1.
            return grid->model()->index(row - 1, col).data(Qt::ForegroundRole).value<QColor>();
        };
        // The partly costed row's cost figures are set apart, its amount not.
        QVERIFY(colour(3, 7).isValid());
        QVERIFY(colour(3, 7) != colour(1, 7));
        QCOMPARE(colour(3, 5), colour(1, 5));
        QVERIFY(child<QLabel>(&w, "lblCostNote")->isVisible());
        grabIfAsked(&w, QStringLiteral("sales-profit-list"));

        const QString file = env.path("毛利.xlsx");
        StatFixture::answerSaveDialog(file);
        QTest::mouseClick(child<QPushButton>(&w, "btnExportExcel"), Qt::LeftButton);
        const ExcelHelper::Sheet sheet = ExcelHelper::ReadFirstSheet(file);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        // An administrator's workbook has cost, profit and margin after the amount.
        QCOMPARE(sheet.rows[0].mid(5), (QStringList{"金额", "成本", "毛利", "毛利率"}));
        // 120.00 and 80.00 come back as number cells.
        QCOMPARE(sheet.rows[1].mid(6, 2), (QStringList{"120", "80"}));

        // The profit chart: one bar per product with a cost, largest first.
        auto *chart = child<StatChart>(&w, "dbcht1");
        // The profit chart is a bar chart without the row lacking a cost: four bars from 80.00
        // down to −1.00, and the tip of the partly costed product says so.
        StatFixture::chooseItem(child<QComboBox>(&w, "cbShowStyle"), QStringLiteral("毛利图表"));
        QCOMPARE(child<QStackedWidget>(&w, "pnlResult")->currentWidget(), chart);
        QCOMPARE(chart->style(), int(StatChart::Bar));
        QCOMPARE(chart->drawnPoints(), 4);
        QCOMPARE(chart->points().first().cents, 8000);
        QCOMPARE(chart->points().last().cents, -100);
        QCOMPARE(chart->points()[2].tip, QStringLiteral("螺丝\n毛利：5.00 元\n毛利率：33.33%\n部分明细无成本价"));
        grabIfAsked(&w, QStringLiteral("sales-profit-chart"));
        // Back to amounts: the bars are the amounts again.
        StatFixture::chooseItem(child<QComboBox>(&w, "cbShowStyle"), StatChart::styleNames()[StatChart::Bar]);
        QCOMPARE(chart->drawnPoints(), 5);
        QCOMPARE(chart->points().first().cents, 20000);
    }

    // Esc only hides the window: its conditions are still there, its
    // results (list, lines, chart) are let go until the next 统计.
    void escapeHides_data()
    {
        // window picks the window to build; list is the object name of its main list.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("list");
        QTest::newRow("sales") << QStringLiteral("sale") << QStringLiteral("sg1");
        QTest::newRow("notes") << QStringLiteral("delivery") << QStringLiteral("sgMain");
    }
    void escapeHides()
    {
        QFETCH(QString, window);
        QFETCH(QString, list);
        TestEnv env;
        QVERIFY(env.ok());
        QString error;
        QVERIFY2(StatFixture::store(&error), qPrintable(error));
        // Held as a QWidget, so one test body drives either window.
        std::unique_ptr<QWidget> w;
        if (window == QLatin1String("sale"))
            w = std::make_unique<TfrmStatSale>();
        else
            w = std::make_unique<TfrmStatDelivery>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        // Looked up without the warning, and skipped when a window has no such box.
        if (auto *c = w->findChild<QCheckBox *>(QStringLiteral("chkCustomerName")))
            c->setChecked(false);
        if (auto *c = w->findChild<QCheckBox *>(QStringLiteral("chkCreateRealName")))
            c->setChecked(false);
        QTest::mouseClick(child<QPushButton>(w.get(), "btnStat"), Qt::LeftButton);
        // Gathered while the results are shown, so every list can be checked after hiding.
        const QList<ListGrid *> grids = w->findChildren<ListGrid *>();
        auto *chart = child<StatChart>(w.get(), "dbcht1");
        QVERIFY(w->findChild<ListGrid *>(list)->dataRows() > 1);
        // The chart shown once, so it holds the result too.
        auto *style = w->findChild<QComboBox *>(QStringLiteral("cbShowStyle"));
        if (!style)
            style = child<QComboBox>(w.get(), "cbbShowStyle");
        StatFixture::chooseItem(style, StatChart::styleNames()[StatChart::Bar]);
        QVERIFY(!chart->points().isEmpty());

        // Text typed into a condition must still be there after Esc; the key is pressed in the
        // edit, not on the window.
        QTest::keyClicks(child<QLineEdit>(w.get(), "edtDeliveryNO"), "A1");
        QTest::keyClick(child<QLineEdit>(w.get(), "edtDeliveryNO"), Qt::Key_Escape);
        QVERIFY(!w->isVisible());
        for (ListGrid *g : grids)
            QCOMPARE(g->dataRows(), 0);
        QVERIFY(chart->points().isEmpty());
        // Shown again, the window has kept its conditions but its results are gone.
        w->show();
        QCOMPARE(child<QLineEdit>(w.get(), "edtDeliveryNO")->text(), QStringLiteral("A1"));
        QCOMPARE(env.sink.messages.size(), 0);
    }
};

KAIDAN_TEST(TestStatWindows)
#include "tst_StatWindows.moc"
