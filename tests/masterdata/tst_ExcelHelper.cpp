/*
 * Tests ExcelHelper, which reads the first sheet of an .xlsx or .xls workbook into a Sheet of
 * string rows, and its cell-reference, cell-name and serial-date helpers. Fixtures are written
 * while the tests run: .xlsx files in-process with libxlsxwriter, and .xls files and special .xlsx
 * files by Python scripts (xlwt, openpyxl). A test skips when Python cannot write its fixture.
 * Each test works in its own TestEnv directory. ReadOptions carries a column cap, a progress
 * callback whose false return cancels the read, and limits on inflated bytes and on kept cells and
 * text. Tests check the rows returned and, for a failure, the error text, which names the file.
 */
#include "ExcelHelper.h"
#include "PyFixture.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QFile>
#include <QProcess>
#include <QTest>

#include <xlsxwriter.h>

using ExcelHelper::Sheet;

class TestExcelHelper : public QObject
{
    Q_OBJECT

    // A workbook as shops send them: heading row, Chinese text, numbers,
    // a date, a boolean, an empty cell in the middle and a skipped row.
    static QString writeSample(const QString &dir)
    {
        const QString path = dir + QStringLiteral("/sample.xlsx");
        lxw_workbook *wb = workbook_new(path.toUtf8().constData());
        // The first sheet is the one read. The second exists only so that sheetCount comes back as
        // 2.
        lxw_worksheet *ws = workbook_add_worksheet(wb, "客户");
        workbook_add_worksheet(wb, "second");
        lxw_format *date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        worksheet_write_string(ws, 0, 0, "助记码", nullptr);
        worksheet_write_string(ws, 0, 1, "客户名称", nullptr);
        // Row 0 has headings in columns 0, 1 and 4 only, so columns 2 and 3 come back as empty
        // strings.
        worksheet_write_string(ws, 0, 4, "送货地址", nullptr);
        worksheet_write_string(ws, 1, 0, "ZS", nullptr);
        worksheet_write_string(ws, 1, 1, "张三五金 'O'", nullptr);
        worksheet_write_number(ws, 1, 2, 12.5, nullptr);
        worksheet_write_number(ws, 1, 3, 3, nullptr);
        lxw_datetime dt = {2026, 3, 31, 0, 0, 0};
        // The date format makes the cell read back as 2026-03-31 rather than as a serial number.
        worksheet_write_datetime(ws, 1, 4, &dt, date);
        // Row 2 is left empty, and row 3 begins with a boolean, which is read as TRUE.
        worksheet_write_boolean(ws, 3, 0, 1, nullptr);
        worksheet_write_string(ws, 3, 2, "第四行", nullptr);
        workbook_close(wb);
        return path;
    }

private slots:
    void readsXlsx()
    {
        TestEnv env(false);
        const Sheet s = ExcelHelper::ReadFirstSheet(writeSample(env.dir()));
        QVERIFY2(s.ok, qPrintable(s.error));
        // The empty row 2 still counts, which makes four rows.
        QCOMPARE(s.rows.size(), 4);
        QCOMPARE(s.rows[0], QStringList({QStringLiteral("助记码"), QStringLiteral("客户名称"), QString(), QString(),
                                         QStringLiteral("送货地址")}));
        QCOMPARE(s.rows[1], QStringList({QStringLiteral("ZS"), QStringLiteral("张三五金 'O'"), QStringLiteral("12.5"),
                                         QStringLiteral("3"), QStringLiteral("2026-03-31")}));
        QVERIFY(s.rows[2].isEmpty());
        // A row ends at its last written cell, so row 3 has three entries.
        QCOMPARE(s.rows[3], QStringList({QStringLiteral("TRUE"), QString(), QStringLiteral("第四行")}));
        QCOMPARE(s.sheetCount, 2); // the import says only the first was read
    }

    // In constant-memory mode libxlsxwriter writes inline strings instead of
    // a shared-string table; a progress function sees the read and can stop
    // it; columns past the asked-for ones are not kept.
    void inlineStringsProgressAndColumnCap()
    {
        TestEnv env(false);
        const QString path = env.path(QStringLiteral("inline.xlsx"));
        // The options start zeroed, and only constant_memory is switched on.
        lxw_workbook_options options = {};
        options.constant_memory = LXW_TRUE;
        lxw_workbook *wb = workbook_new_opt(path.toUtf8().constData(), &options);
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        for (int r = 0; r < 5000; ++r) {
            worksheet_write_string(ws, lxw_row_t(r), 1, QStringLiteral("行%1 😀").arg(r).toUtf8().constData(), nullptr);
            worksheet_write_number(ws, lxw_row_t(r), 9, r, nullptr);
        }
        workbook_close(wb);

        int calls = 0;
        qint64 first = -1;
        ExcelHelper::ReadOptions capped;
        // Only columns 0 to 4 are kept, so the number in column 9 is dropped from every row.
        capped.maxColumns = 5;
        // Each call is counted and the first done value is recorded. The callback returns true
        // while done stays within [0, total]; an out-of-range value would cancel the read and fail
        // s.ok.
        capped.progress = [&calls, &first](qint64 done, qint64 total) {
            if (++calls == 1)
                first = done;
            return done >= 0 && done <= total;
        };
        const Sheet s = ExcelHelper::ReadFirstSheet(path, capped);
        QVERIFY2(s.ok, qPrintable(s.error));
        QVERIFY(calls > 0);
        QCOMPARE(first, 0); // before the first byte is inflated, so Cancel is there at once
        QCOMPARE(s.rows.size(), 5000);
        // With the column cap, the last row ends at column 1, and the emoji survives the
        // inline-string path.
        QCOMPARE(s.rows[4999], QStringList({QString(), QStringLiteral("行4999 😀")}));
        // Without a cap, column 9 is kept, and the number 7 reads as "7".
        QCOMPARE(ExcelHelper::ReadFirstSheet(path).rows[7].value(9), QStringLiteral("7"));

        ExcelHelper::ReadOptions stop;
        // A callback that always answers false cancels the read: ok is false, cancelled is true,
        // and no rows are kept.
        stop.progress = [](qint64, qint64) { return false; };
        const Sheet stopped = ExcelHelper::ReadFirstSheet(path, stop);
        QVERIFY(!stopped.ok);
        QVERIFY(stopped.cancelled);
        QVERIFY(stopped.rows.isEmpty());
    }

    void cellReferences_data()
    {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("col");
        QTest::addColumn<int>("row");
        // Letters count base 26 from A = 1, and both column and row come back zero-based.
        QTest::newRow("A1") << "A1" << true << 0 << 0;
        QTest::newRow("Z9") << "Z9" << true << 25 << 8;
        QTest::newRow("AA10") << "AA10" << true << 26 << 9;
        // X = 24, F = 6 and D = 4 give 24·676 + 6·26 + 4 = 16384, which is 16383 zero-based.
        QTest::newRow("XFD1") << "XFD1" << true << 16383 << 0;
        QTest::newRow("no row") << "AB" << false << 0 << 0;
        QTest::newRow("no column") << "12" << false << 0 << 0;
        // Rows are numbered from 1, so A0 is refused.
        QTest::newRow("row 0") << "A0" << false << 0 << 0;
    }
    void cellReferences()
    {
        QFETCH(QString, ref);
        QFETCH(bool, ok);
        QFETCH(int, col);
        QFETCH(int, row);
        // c and r are checked only when the parse succeeds.
        int c = -1, r = -1;
        QCOMPARE(ExcelHelper::ParseCellRef(ref, &c, &r), ok);
        if (ok) {
            QCOMPARE(c, col);
            QCOMPARE(r, row);
        }
    }

    void serialDates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        QTest::newRow("1900-01-01") << 1.0 << false << "1900-01-01";
        // Serial 60 stands for the 1900-02-29 of the 1900 system, a day that does not exist, so 59
        // and 61 fall on either side of it.
        QTest::newRow("1900-02-28") << 59.0 << false << "1900-02-28";
        QTest::newRow("1900-03-01") << 61.0 << false << "1900-03-01";
        QTest::newRow("2026-03-31") << 46112.0 << false << "2026-03-31";
        // The fraction of a day is added as a time: 0.5 is 12:00:00.
        QTest::newRow("with time") << 46112.5 << false << "2026-03-31 12:00:00";
        // Mac workbooks count from 1904-01-01, without the 1900 leap day.
        QTest::newRow("1904: day 0") << 0.0 << true << "1904-01-01";
        // 43904 days after 1904-01-01 is 2024-03-15.
        QTest::newRow("1904: 2024-03-15") << 43904.0 << true << "2024-03-15";
        QTest::newRow("1904: with time") << 43904.25 << true << "2024-03-15 06:00:00";
    }
    void serialDates()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        QCOMPARE(ExcelHelper::SerialToText(serial, date1904), text);
    }

    void badFilesAreReported()
    {
        TestEnv env(false);
        const QString good = writeSample(env.dir());
        QFile f(good);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
        // The five broken files are: empty, plain text, the first half of the good file, its first
        // 40 bytes, and a short binary header followed by garbage.
        const QList<QByteArray> mangled = {QByteArray(), QByteArray("plain text"), bytes.left(bytes.size() / 2),
                                           bytes.left(40), QByteArray("\xD0\xCF\x11\xE0garbage")};
        int i = 0;
        for (const QByteArray &m : mangled) {
            const QString p = env.path(QStringLiteral("bad%1.xlsx").arg(i++));
            QFile out(p);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(m);
            out.close();
            const Sheet s = ExcelHelper::ReadFirstSheet(p);
            QVERIFY2(!s.ok, qPrintable(p));
            // Every file is named bad<n>.xlsx, so finding "bad" in the error shows that the
            // message names the file.
            QVERIFY(s.error.contains(QStringLiteral("bad")));
        }
        QVERIFY(!ExcelHelper::ReadFirstSheet(env.path(QStringLiteral("missing.xlsx"))).ok);
    }

    void readsXls()
    {
        // Old binary workbooks are written here by xlwt, the way Excel 97-2003 saves them.
        TestEnv env(false);
        const QString path = env.path(QStringLiteral("old.xls"));
        const QString script =
            QStringLiteral("import sys, xlwt, datetime\n"
                           "wb = xlwt.Workbook(encoding='utf-8')\n"
                           "ws = wb.add_sheet('s')\n"
                           "ws.write(0, 0, '名称'); ws.write(0, 1, '单价')\n"
                           "ws.write(1, 0, '螺丝'); ws.write(1, 1, 2.5); ws.write(1, 3, 7)\n"
                           "ws.write(2, 2, datetime.date(2026, 3, 31), xlwt.easyxf(num_format_str='YYYY-MM-DD'))\n"
                           "wb.add_sheet('t'); wb.add_sheet('u')\n"
                           "wb.save(sys.argv[1])\n");
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
        // The test skips if Python has not finished within 20 seconds or exits with an error.
        if (!py.waitForFinished(20000) || py.exitCode() != 0)
            QSKIP("python3-xlwt is not available to write an .xls sample");
        const Sheet s = ExcelHelper::ReadFirstSheet(path);
        QVERIFY2(s.ok, qPrintable(s.error));
        QCOMPARE(s.rows.size(), 3);
        // Only the first two cells of the heading row are compared.
        QCOMPARE(s.rows[0].mid(0, 2), QStringList({QStringLiteral("名称"), QStringLiteral("单价")}));
        // The gap at column 2 comes back as an empty string, before the 7 in column 3.
        QCOMPARE(s.rows[1],
                 QStringList({QStringLiteral("螺丝"), QStringLiteral("2.5"), QString(), QStringLiteral("7")}));
        QCOMPARE(s.rows[2].value(2), QStringLiteral("2026-03-31"));
        QCOMPARE(s.sheetCount, 3);
    }
    // Formula cells of an old binary workbook give the result Excel cached
    // (number, text, boolean, error); one whose result is missing is marked
    // so the import can name it. Dates follow the workbook's date system.
    void xlsFormulasAndDates_data()
    {
        QTest::addColumn<bool>("date1904");
        QTest::newRow("1900 system") << false;
        QTest::newRow("1904 system") << true;
    }
    void xlsFormulasAndDates()
    {
        QFETCH(bool, date1904);
        TestEnv env(false);
        const QString path = env.path(QStringLiteral("formulas.xls"));
        // The script relies on helpers supplied by PyFixture::xlwtPrelude to write formula cells
        // with cached results, or without one in the case of lost().
        const QString script = PyFixture::xlwtPrelude() + QString::fromUtf8(R"(
wb.dates_1904 = sys.argv[2] == '1'
day = xlwt.easyxf(num_format_str='YYYY-MM-DD')
epoch = datetime.date(1904, 1, 1) if wb.dates_1904 else datetime.date(1899, 12, 30)
ws.write(0, 0, '名称'); ws.write(0, 1, '单价')
text(1, 0, '螺丝 M6'); number(1, 1, 6.5); boolean(1, 2, True); error(1, 3, 0x07)
lost(2, 0); number(2, 1, 13800138000); ws.write(2, 2, '文本')
ws.write(3, 0, datetime.date(2024, 3, 15), day); number(3, 1, (datetime.date(2024, 3, 15) - epoch).days, day)
text(4, 1, '长' * 300)
wb.save(sys.argv[1])
)");
        QString error;
        // The second argument picks the date system: "1" switches the workbook to 1904 dates.
        if (!PyFixture::run(script, {path, date1904 ? QStringLiteral("1") : QStringLiteral("0")}, &error))
            QSKIP(qPrintable(QStringLiteral("python3-xlwt could not write the sample: ") + error));
        const Sheet s = ExcelHelper::ReadFirstSheet(path);
        QVERIFY2(s.ok, qPrintable(s.error));
        QCOMPARE(s.rows.size(), 5);
        // The cached formula results come back as text, a number, a boolean and an error string.
        QCOMPARE(s.rows[1], (QStringList{"螺丝 M6", "6.5", "TRUE", "#DIV/0!"}));
        // The formula without a result reads empty, and the eleven-digit number comes back whole,
        // with no exponent.
        QCOMPARE(s.rows[2], (QStringList{"", "13800138000", "文本"}));
        // unreadableFormulas lists the columns in a row whose formula result is missing. Here that
        // is column 0 of row 2, which lets the import name it.
        QCOMPARE(s.rows.unreadableFormulas(2), QList<int>{0});
        QVERIFY(s.rows.unreadableFormulas(1).isEmpty());
        // Both cells read as the same date under either date system, because the script counts the
        // number from that system's own epoch.
        QCOMPARE(s.rows[3], (QStringList{"2024-03-15", "2024-03-15"}));
        // A 300-character text cell is read whole.
        QCOMPARE(s.rows[4].value(1), QString(300, QChar(u'长')));
    }

    // FreeXL stops at the FILEPASS record with no reason given; the user is
    // told the workbook has a password, as for an .xlsx.
    void xlsWithPassword()
    {
        TestEnv env(false);
        const QString path = env.path(QStringLiteral("locked.xls"));
        QString error;
        if (!PyFixture::run(PyFixture::xlwtPrelude() +
                                QStringLiteral("filepass()\nws.write(0, 0, 'x')\nwb.save(sys.argv[1])\n"),
                            {path}, &error))
            QSKIP(qPrintable(QStringLiteral("python3-xlwt could not write the sample: ") + error));
        const Sheet s = ExcelHelper::ReadFirstSheet(path);
        QVERIFY(!s.ok);
        // The error mentions a password, 密码, and names the file.
        QVERIFY2(s.error.contains(QStringLiteral("密码")) && s.error.contains(QStringLiteral("locked.xls")),
                 qPrintable(s.error));
    }

    // A Mac workbook (1904 dates) as openpyxl saves it, with a formula whose
    // result was never computed.
    void xlsxDate1904AndUncomputedFormula()
    {
        TestEnv env(false);
        const QString path = env.path(QStringLiteral("mac.xlsx"));
        QString error;
        if (!PyFixture::run(QString::fromUtf8(R"(
import sys, datetime, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
wb = openpyxl.Workbook()
wb.epoch = CALENDAR_MAC_1904
ws = wb.active
ws.append(['名称', '日期', '单价'])
ws.append(['螺丝', datetime.datetime(2024, 3, 15), '=2*3'])
ws['B2'].number_format = 'yyyy-mm-dd'
ws.append(['垫片', datetime.datetime(2024, 3, 15, 6, 30), 2])
ws['B3'].number_format = 'yyyy-mm-dd hh:mm'
wb.save(sys.argv[1])
)"),
                            {path}, &error))
            QSKIP(qPrintable(QStringLiteral("python3-openpyxl could not write the sample: ") + error));
        const Sheet s = ExcelHelper::ReadFirstSheet(path);
        QVERIFY2(s.ok, qPrintable(s.error));
        // The formula '=2*3' was never computed, so it reads empty, and column 2 of row 1 is
        // listed as unreadable.
        QCOMPARE(s.rows[1], (QStringList{"螺丝", "2024-03-15", ""}));
        QCOMPARE(s.rows.unreadableFormulas(1), QList<int>{2});
        // A time of day with minutes is shown including seconds.
        QCOMPARE(s.rows[2], (QStringList{"垫片", "2024-03-15 06:30:00", "2"}));
    }

    // Parts that inflate far beyond what the sheet uses are stopped by the
    // allowances (set small here, so the fixtures stay small): a strings
    // part of tiny texts whose used string sits at its end, and a sheet of
    // cells outside the columns read. Strings after the last one used are
    // never inflated at all.
    void inflationIsBounded_data()
    {
        QTest::addColumn<int>("strings"); // tiny shared strings before the last one
        QTest::addColumn<int>("used");    // the index B1 refers to
        QTest::addColumn<int>("farRows"); // rows holding only a cell in column XA
        QTest::addColumn<QString>("expected"); // B1, or a part of the error
        // B1 refers to string 1, so the 300000 strings after it are never inflated, and the read
        // succeeds.
        QTest::newRow("used string early") << 300000 << 1 << 0 << "a";
        // The used string is the last of 300000, so the strings part has to inflate past its
        // allowance, and the read fails.
        QTest::newRow("used string last") << 300000 << 300000 << 0 << "共享文本解压后超过";
        QTest::newRow("small part") << 5000 << 5000 << 0 << "末尾";
        // 40000 rows each hold only a cell in column XA, far past the 5 columns read, so the sheet
        // part inflates past its allowance.
        QTest::newRow("sheet of far cells") << 2 << 1 << 40000 << "工作表解压后超过";
    }
    void inflationIsBounded()
    {
        QFETCH(int, strings);
        QFETCH(int, used);
        QFETCH(int, farRows);
        QFETCH(QString, expected);
        TestEnv env(false);
        const QString path = env.path(QStringLiteral("bomb.xlsx"));
        QString error;
        const bool made = PyFixture::run(PyFixture::bombScript(),
                                         {path, QString::number(strings), QString::number(used),
                                          QString::number(farRows)},
                                         &error);
        QVERIFY2(made, qPrintable(error));
        ExcelHelper::ReadOptions options;
        options.maxColumns = 5;
        // The allowances are made small so that a few hundred KiB of fixture is enough to exceed
        // them.
        options.limits.baseBytes = 256 * 1024;
        options.limits.bytesPerRow = 1024;
        options.limits.bytesPerString = 1024;
        qint64 inflated = 0;
        // The last done value reported is kept, to measure how much was inflated.
        options.progress = [&inflated](qint64 done, qint64) {
            inflated = done;
            return true;
        };
        const Sheet s = ExcelHelper::ReadFirstSheet(path, options);
        if (s.ok) {
            QCOMPARE(s.rows[0].value(1), expected);
        } else {
            QVERIFY2(s.error.contains(expected) && s.error.contains(QStringLiteral("bomb.xlsx")),
                     qPrintable(s.error));
        }
        // In every case the read stops before inflating twice the base allowance, 512 KiB.
        QVERIFY2(inflated < 2 * options.limits.baseBytes, qPrintable(QString::number(inflated)));
    }

    // What is kept is capped too, with a message that says what to do.
    void keptCellsAreCapped()
    {
        TestEnv env(false);
        const QString path = writeSample(env.dir());
        ExcelHelper::ReadOptions options;
        // The sample holds more than four cells, so the read is refused with a message that
        // suggests splitting the data into several files.
        options.limits.maxCells = 4;
        Sheet s = ExcelHelper::ReadFirstSheet(path, options);
        QVERIFY(!s.ok);
        QVERIFY2(s.error.contains(QStringLiteral("分成几个文件")) && s.error.contains(QStringLiteral("sample.xlsx")),
                 qPrintable(s.error));
        // The limits are reset to their defaults before the text cap is tried, so the cell cap
        // from the previous case no longer applies.
        options.limits = {};
        options.limits.maxTextChars = 10;
        // A cap of 10 text characters also refuses the sample.
        QVERIFY(!ExcelHelper::ReadFirstSheet(path, options).ok);
    }

    void cellNames()
    {
        // CellName turns a zero-based column and row back into a reference, the reverse of
        // ParseCellRef.
        QCOMPARE(ExcelHelper::CellName(0, 0), QStringLiteral("A1"));
        QCOMPARE(ExcelHelper::CellName(3, 4), QStringLiteral("D5"));
        QCOMPARE(ExcelHelper::CellName(26, 9), QStringLiteral("AA10"));
        // The largest column and row give XFD1048576, the last cell an .xlsx sheet can hold.
        QCOMPARE(ExcelHelper::CellName(16383, 1048575), QStringLiteral("XFD1048576"));
    }
};

KAIDAN_TEST(TestExcelHelper)
#include "tst_ExcelHelper.moc"
