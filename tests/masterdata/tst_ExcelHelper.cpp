#include "ExcelHelper.h"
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
        lxw_worksheet *ws = workbook_add_worksheet(wb, "客户");
        workbook_add_worksheet(wb, "second");
        lxw_format *date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy-mm-dd");
        worksheet_write_string(ws, 0, 0, "助记码", nullptr);
        worksheet_write_string(ws, 0, 1, "客户名称", nullptr);
        worksheet_write_string(ws, 0, 4, "送货地址", nullptr);
        worksheet_write_string(ws, 1, 0, "ZS", nullptr);
        worksheet_write_string(ws, 1, 1, "张三五金 'O'", nullptr);
        worksheet_write_number(ws, 1, 2, 12.5, nullptr);
        worksheet_write_number(ws, 1, 3, 3, nullptr);
        lxw_datetime dt = {2026, 3, 31, 0, 0, 0};
        worksheet_write_datetime(ws, 1, 4, &dt, date);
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
        QCOMPARE(s.rows.size(), 4);
        QCOMPARE(s.rows[0], QStringList({QStringLiteral("助记码"), QStringLiteral("客户名称"), QString(), QString(),
                                         QStringLiteral("送货地址")}));
        QCOMPARE(s.rows[1], QStringList({QStringLiteral("ZS"), QStringLiteral("张三五金 'O'"), QStringLiteral("12.5"),
                                         QStringLiteral("3"), QStringLiteral("2026-03-31")}));
        QVERIFY(s.rows[2].isEmpty());
        QCOMPARE(s.rows[3], QStringList({QStringLiteral("TRUE"), QString(), QStringLiteral("第四行")}));
    }

    // In constant-memory mode libxlsxwriter writes inline strings instead of
    // a shared-string table; a progress function sees the read and can stop
    // it; columns past the asked-for ones are not kept.
    void inlineStringsProgressAndColumnCap()
    {
        TestEnv env(false);
        const QString path = env.path(QStringLiteral("inline.xlsx"));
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
        ExcelHelper::ReadOptions capped;
        capped.maxColumns = 5;
        capped.progress = [&calls](qint64 done, qint64 total) {
            ++calls;
            return done >= 0 && done <= total;
        };
        const Sheet s = ExcelHelper::ReadFirstSheet(path, capped);
        QVERIFY2(s.ok, qPrintable(s.error));
        QVERIFY(calls > 0);
        QCOMPARE(s.rows.size(), 5000);
        QCOMPARE(s.rows[4999], QStringList({QString(), QStringLiteral("行4999 😀")}));
        QCOMPARE(ExcelHelper::ReadFirstSheet(path).rows[7].value(9), QStringLiteral("7"));

        ExcelHelper::ReadOptions stop;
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
        QTest::newRow("A1") << "A1" << true << 0 << 0;
        QTest::newRow("Z9") << "Z9" << true << 25 << 8;
        QTest::newRow("AA10") << "AA10" << true << 26 << 9;
        QTest::newRow("XFD1") << "XFD1" << true << 16383 << 0;
        QTest::newRow("no row") << "AB" << false << 0 << 0;
        QTest::newRow("no column") << "12" << false << 0 << 0;
        QTest::newRow("row 0") << "A0" << false << 0 << 0;
    }
    void cellReferences()
    {
        QFETCH(QString, ref);
        QFETCH(bool, ok);
        QFETCH(int, col);
        QFETCH(int, row);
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
        QTest::addColumn<QString>("text");
        QTest::newRow("1900-01-01") << 1.0 << "1900-01-01";
        QTest::newRow("1900-02-28") << 59.0 << "1900-02-28";
        QTest::newRow("1900-03-01") << 61.0 << "1900-03-01";
        QTest::newRow("2026-03-31") << 46112.0 << "2026-03-31";
        QTest::newRow("with time") << 46112.5 << "2026-03-31 12:00:00";
    }
    void serialDates()
    {
        QFETCH(double, serial);
        QFETCH(QString, text);
        QCOMPARE(ExcelHelper::SerialToText(serial), text);
    }

    void badFilesAreReported()
    {
        TestEnv env(false);
        const QString good = writeSample(env.dir());
        QFile f(good);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        f.close();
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
                           "wb.save(sys.argv[1])\n");
        QProcess py;
        py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
        if (!py.waitForFinished(20000) || py.exitCode() != 0)
            QSKIP("python3-xlwt is not available to write an .xls sample");
        const Sheet s = ExcelHelper::ReadFirstSheet(path);
        QVERIFY2(s.ok, qPrintable(s.error));
        QCOMPARE(s.rows.size(), 3);
        QCOMPARE(s.rows[0].mid(0, 2), QStringList({QStringLiteral("名称"), QStringLiteral("单价")}));
        QCOMPARE(s.rows[1],
                 QStringList({QStringLiteral("螺丝"), QStringLiteral("2.5"), QString(), QStringLiteral("7")}));
        QCOMPARE(s.rows[2].value(2), QStringLiteral("2026-03-31"));
    }
};

KAIDAN_TEST(TestExcelHelper)
#include "tst_ExcelHelper.moc"
