/*
 * Tests the import of customers and products from spreadsheets at two levels: TestImportRun drives
 * ImportRun directly on rows read back from workbooks written with libxlsxwriter, and
 * TestImportWindow drives the import, list and export windows with keys and clicks. Every test
 * builds a TestEnv first, and the queries and message checks below read its database and message
 * sink; TestImportWindow keeps one TestEnv per test through init and cleanup. Sheets are described
 * as SheetRows, written to disk by writeXlsx and read back by ExcelHelper::ReadFirstSheet, so each
 * check goes through a real file. File choosers, the folder opener and the export chooser are
 * replaced through the windows' static setters, so nothing waits on a user.
 */
#include "ADOHelper.h"
#include "AppPaths.h"
#include "Database.h"
#include "ExcelHelper.h"
#include "FormDriver.h"
#include "GlobalHelper.h"
#include "ImportRun.h"
#include "ImportTemplates.h"
#include "LanguageHelper.h"
#include "NameKey.h"
#include "PyFixture.h"
#include "QueryRows.h"
#include "ServerDatabase.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmImportCustomer.h"
#include "ufrmImportProduct.h"
#include "DiskFull.h"
#include "ufrmCustomer.h"
#include "ufrmProduct.h"

#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <xlsxwriter.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

// Rows of a sheet for the fixtures: a cell "=12.5" is written as a number,
// "" is left out, anything else is a text cell.
using SheetRows = QList<QStringList>;

// firstRow moves every row down: entry r of the list lands on 0-based sheet row firstRow + r, so
// with the default 0 the heading is sheet row 1 in Excel numbering.
void writeRows(lxw_worksheet *ws, const SheetRows &rows, int firstRow = 0)
{
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString &t = rows[r][c];
            if (t.isEmpty())
                continue;
            if (t.startsWith(QLatin1Char('=')))
                worksheet_write_number(ws, lxw_row_t(firstRow + r), lxw_col_t(c), t.mid(1).toDouble(), nullptr);
            else
                worksheet_write_string(ws, lxw_row_t(firstRow + r), lxw_col_t(c), t.toUtf8().constData(), nullptr);
        }
}

// Creates a workbook with one sheet of default name, fills it with writeRows and closes it;
// libxlsxwriter assembles the file on workbook_close. Returns path unchanged, so the call can be
// nested inside ReadFirstSheet or type.
QString writeXlsx(const QString &path, const SheetRows &rows)
{
    lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
    writeRows(workbook_add_worksheet(wb, nullptr), rows);
    workbook_close(wb);
    return path;
}

// Row count of a table, taken as the first value QueryRows returns. The table name is pasted into
// the SQL, and this file only passes fixed table names.
int count(const QString &table)
{
    return QueryRows(QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt();
}

const QStringList CustomerHead = {"助记码", "客户名称", "联系人", "客户电话", "送货地址"};
const QStringList ProductHead = {"助记码", "产品名称", "单位", "单价", "备注"};

// Heading plus n product rows: row i has code P<i>, name 产品<i> and the number price i % 100 plus
// one half, so i = 9999 writes "=99.5" and stores 99.5. Codes and names differ on every row, so no
// row repeats another.
SheetRows productRows(int n)
{
    SheetRows rows{ProductHead};
    for (int i = 0; i < n; ++i)
        rows << QStringList{QStringLiteral("P%1").arg(i), QStringLiteral("产品%1").arg(i), QStringLiteral("个"),
                            QStringLiteral("=%1.5").arg(i % 100), QString()};
    return rows;
}

// A second connection to the data file, as another program would hold it.
class OtherConnection
{
public:
    // Opens a second SQLite connection named "other" on the file at Database::path(). The local
    // handle ends with the constructor, so the destructor can remove the connection while no
    // handle to it is alive.
    OtherConnection()
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        db.setDatabaseName(Database::path());
        db.open();
    }
    ~OtherConnection() { QSqlDatabase::removeDatabase(QStringLiteral("other")); }
    bool exec(const QString &sql)
    {
        // database(name, false) fetches the existing connection without opening it again. The
        // result tells whether the statement ran, which the tests use to check that BEGIN
        // IMMEDIATE really took the lock.
        return QSqlQuery(QSqlDatabase::database(QStringLiteral("other"), false)).exec(sql);
    }
};

// The main connection gives up on a lock quickly instead of after seconds.
void shortBusyWait()
{
    // SQLite's busy_timeout is in milliseconds and holds for this connection only: a statement
    // that meets another connection's lock retries for about 200 ms and then fails, so the lock
    // tests end quickly.
    QSqlQuery(Database::connection()).exec(QStringLiteral("PRAGMA busy_timeout = 200"));
}

// Imports rows as products through a real workbook, two rows a batch, and
// checks the counters (saved, failed, repeated, updated) and the failures
// ("row:reason").
void importProducts(const TestEnv &env, const SheetRows &rows, ImportMode mode, const QList<int> &counts,
                    const QStringList &failures)
{
    const ExcelHelper::Sheet sheet = ExcelHelper::ReadFirstSheet(writeXlsx(env.path("in.xlsx"), rows));
    QVERIFY2(sheet.ok, qPrintable(sheet.error));
    // Batch size 2: with three data rows the run takes two steps, sheet rows 2–3 and then row 4.
    ImportRun run(ImportKind::Product, sheet.rows, 2, mode);
    // Each step runs one batch. A failing step stops the helper through QVERIFY2, which only
    // returns from this function, so callers check QTest::currentTestFailed before going on.
    while (!run.atEnd())
        QVERIFY2(run.step(), qPrintable(run.error()));
    QCOMPARE((QList<int>{run.saved(), run.failed(), run.repeated(), run.updated()}), counts);
    QStringList got;
    // Rows are numbered as in the sheet, the heading being row 1, so the first data row is 2.
    for (const ImportFailure &f : run.failures())
        got << QStringLiteral("%1:%2").arg(f.row).arg(f.reason);
    QCOMPARE(got, failures);
}

} // namespace

// The import itself: what each kind of row counts as and what is stored.
class TestImportRun : public QObject
{
    Q_OBJECT
private slots:
    void counters_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<SheetRows>("rows");
        QTest::addColumn<QList<int>>("counts"); // saved, failed, repeated
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("failures"); // "row:reason"

        const int C = int(ImportKind::Customer), P = int(ImportKind::Product);
        // A heading alone gives no data rows: every counter 0 and nothing listed.
        QTest::newRow("heading only") << C << SheetRows{CustomerHead} << QList<int>{0, 0, 0} << QStringList()
                                      << QStringList();
        // A repeat of an earlier row names that row, and both spellings when
        // only case, width or spaces tell them apart.
        QTest::newRow("repeat in any case") << C
                                            << SheetRows{CustomerHead, {"", "A"}, {"", "B"}, {"", "a"}, {"", "老客户"},
                                                         {"", "B"}, {"", QStringLiteral(" Ｂ ")}}
                                            << QList<int>{2, 0, 4} << QStringList{"A||", "B||"}
                                            << QStringList{QStringLiteral("4:与第 2 行重复（“A”与“a”视为同一名称）"),
                                                           "5:已存在", QStringLiteral("6:与第 3 行重复"),
                                                           QStringLiteral("7:与第 3 行重复（“B”与“Ｂ”视为同一名称）")};
        // Names and addresses may hold at most 200 characters: a 201-character name (row 2) or
        // delivery address (row 3) fails its row and is not shortened, so nothing is stored.
        QTest::newRow("names capped") << C
                                      << SheetRows{CustomerHead, {"", QString(201, QLatin1Char('n'))},
                                                   {"", "短名", "", "", QString(201, QLatin1Char('a'))}}
                                      << QList<int>{0, 2, 0} << QStringList()
                                      << QStringList{QStringLiteral("2:客户名称最多 200 个字（现有 201 个字）"),
                                                     QStringLiteral("3:送货地址最多 200 个字（现有 201 个字）")};
        // Row 2 is stored trimmed of its outer spaces, and the numbers 7 and 13800138000 come back
        // as "7" and "13800138000" without decimals. Row 3 has no name and row 4 is blank; both
        // count as failed. Row 5 keeps its apostrophe and emoji as typed.
        QTest::newRow("customer cells") << C
                                        << SheetRows{CustomerHead,
                                                     {"=7", " 张三五金 ", "张三", "=13800138000", "南街1号"},
                                                     {"", "", "无名", "", ""},
                                                     {},
                                                     {"ZL", "O'Neil 🔩", "", "", ""}}
                                        << QList<int>{2, 2, 0} << QStringList{"张三五金|7|13800138000", "O'Neil 🔩|ZL|"}
                                        << QStringList{"3:客户名称为空", "4:空行"};
        // A sixth column adds the credit limit: "=5000" is accepted, "-5" and "五千" fail with the
        // cell text quoted, and row 5, which ends after the name, imports without a limit. stored
        // only compares name, code and phone.
        QTest::newRow("credit limits") << C
                                       << SheetRows{CustomerHead + QStringList{"信用额度"},
                                                    {"", "甲", "", "", "", "=5000"},
                                                    {"", "乙", "", "", "", "-5"},
                                                    {"", "丙", "", "", "", "五千"},
                                                    {"", "丁"}}
                                       << QList<int>{2, 2, 0} << QStringList{"甲||", "丁||"}
                                       << QStringList{QStringLiteral("3:信用额度“-5”不能是负数"),
                                                      QStringLiteral("4:信用额度“五千”不是有效的数字")};
        // A text price "3.456" fails for its third decimal, an empty or non-numeric price fails,
        // and the number 1e20 fails as out of range, quoted as "1e+20". Row 6 repeats row 2 by
        // name alone although unit and price differ, so it is counted as repeated, not failed.
        QTest::newRow("prices") << P
                                << SheetRows{ProductHead,
                                             {"LS", "螺丝", "个", "=12.5", ""},
                                             {"", "垫片", "", "3.456", "文本里的数字"},
                                             {"", "螺母", "个", "", ""},
                                             {"", "扳手", "把", "十元", ""},
                                             {"", "螺丝", "盒", "=1", ""},
                                             {"", "铁钉", "", "=1e20", ""}}
                                << QList<int>{1, 4, 1} << QStringList{"螺丝|12.5"}
                                << QStringList{"3:单价“3.456”最多只能有两位小数", "4:单价为空",
                                               "5:单价“十元”不是有效的数字", "6:与第 2 行重复", "7:单价“1e+20”超出范围"};
        // A barcode leads to one product: a second row with it fails naming
        // the holder; any number of rows may have none.
        QTest::newRow("barcodes") << P
                                  << SheetRows{ProductHead + QStringList{"条码"},
                                               {"", "甲", "", "=1", "", "690123"},
                                               {"", "乙", "", "=1", "", "690123"},
                                               {"", "丙", "", "=1", "", ""},
                                               {"", "丁", "", "=1"},
                                               {"", "戊", "", "=1", "", "69 01"}}
                                  << QList<int>{3, 2, 0} << QStringList{"甲|1", "丙|1", "丁|1"}
                                  << QStringList{QStringLiteral("3:条码“690123”已用于产品“甲”"),
                                                 QStringLiteral("6:条码“69 01”不能含空格或控制字符")};
        // Typed into text cells the way the grid and the product window take them.
        QTest::newRow("price forms") << P
                                     << SheetRows{ProductHead,
                                                  {"", "角钢", "根", "1,234.5", ""},
                                                  {"", "槽钢", "根", QStringLiteral("１２"), ""},
                                                  {"", "圆钢", "根", "1,23", ""}}
                                     << QList<int>{2, 1, 0} << QStringList{"角钢|1234.5", "槽钢|12"}
                                     << QStringList{"4:单价“1,23”千位分隔符“,”的位置不对"};
    }
    // Each case starts from a fresh TestEnv holding the one customer 老客户, which the repeat case
    // meets as 已存在; products start from an empty table. Besides the counts, the test checks that
    // saved, failed and repeated add up to total, so every data row, blank rows included, falls in
    // exactly one of them.
    void counters()
    {
        QFETCH(int, kind);
        QFETCH(SheetRows, rows);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, failures);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer(CustomerName) VALUES(?)"),
                                      {QStringLiteral("老客户")}));

        // Through a real workbook, as the window reads it.
        const ExcelHelper::Sheet sheet = ExcelHelper::ReadFirstSheet(writeXlsx(env.path("in.xlsx"), rows));
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        ImportRun run(ImportKind(kind), sheet.rows, 2);
        while (!run.atEnd())
            QVERIFY2(run.step(), qPrintable(run.error()));
        // In the repeat case 2/0/4 includes row 5, the name already stored: it counts as repeated
        // and is still listed with 已存在, so the list of failures holds more than the failed rows.
        QCOMPARE((QList<int>{run.saved(), run.failed(), run.repeated()}), counts);
        QCOMPARE(run.saved() + run.failed() + run.repeated(), run.total());
        QStringList got;
        for (const ImportFailure &f : run.failures())
            got << QStringLiteral("%1:%2").arg(f.row).arg(f.reason);
        QCOMPARE(got, failures);
        // Customer rows are compared without the seeded 老客户, as name|code|phone; product rows as
        // name|price. QueryRows joins the columns of a row with "|", as the expected lists show.
        const QString sql = ImportKind(kind) == ImportKind::Customer
                                ? QStringLiteral("SELECT CustomerName, Code, CustomerPhone FROM tb_Customer "
                                                 "WHERE CustomerName <> '老客户' ORDER BY ID")
                                : QStringLiteral("SELECT Name, Price FROM tb_Product ORDER BY ID");
        QCOMPARE(QueryRows(sql), stored);
        QVERIFY(env.sink.messages.isEmpty()); // no box per row
    }

    // 更新已存在: a present name takes the row's other cells, its stored
    // spelling kept; a row equal to the record is left alone and not listed.
    void updateExisting_data()
    {
        QTest::addColumn<SheetRows>("rows");
        QTest::addColumn<QList<int>>("counts"); // saved, failed, repeated, updated
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("failures");
        // Both rows equal the seeded records, the price given as the number 1.5 and the cells
        // missing from Washer as empty, so both are repeated and nothing is updated or listed.
        QTest::newRow("unchanged") << SheetRows{ProductHead, {"LS", "螺丝", "个", "=1.5", "镀锌"}, {"", "Washer", "", "=2"}}
                                   << QList<int>{0, 0, 2, 0} << QStringList{"LS|螺丝|个|1.5|镀锌", "|Washer||2|"}
                                   << QStringList();
        // 螺丝 changes its unit and is updated. ＷＡＳＨＥＲ in full-width capitals matches Washer and
        // brings a code and the text price "2", so it is updated too, while the stored name stays
        // Washer. 新品 is new and saved: 1/0/0/2.
        QTest::newRow("changed in other case")
            << SheetRows{ProductHead, {"LS", "螺丝", "盒", "=1.5", "镀锌"}, {"DP", "ＷＡＳＨＥＲ", "", "2"}, {"", "新品", "", "=1"}}
            << QList<int>{1, 0, 0, 2} << QStringList{"LS|螺丝|盒|1.5|镀锌", "DP|Washer||2|", "|新品||1|"}
            << QStringList();
        // The first Washer row sets the price to 3. The second repeats sheet row 2 and is only
        // counted, so its 4 is never applied. The bad price on row 4 fails and leaves 螺丝 as it
        // was.
        QTest::newRow("twice in the sheet")
            << SheetRows{ProductHead, {"", "Washer", "", "=3"}, {"", "Washer", "", "=4"}, {"", "螺丝", "", "很贵"}}
            << QList<int>{0, 1, 1, 1} << QStringList{"LS|螺丝|个|1.5|镀锌", "|Washer||3|"}
            << QStringList{"3:与第 2 行重复", "4:单价“很贵”不是有效的数字"};
    }
    void updateExisting()
    {
        QFETCH(SheetRows, rows);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, failures);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        // Seeds 螺丝 with every column filled and Washer with only a name and a price; every case
        // compares against these two records.
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Product(Code, Name, Unit, Price, Remark) "
                                                     "VALUES('LS', '螺丝', '个', 1.5, '镀锌'), ('', 'Washer', '', 2, '')"),
                                      {}));
        importProducts(env, rows, ImportMode::UpdateExisting, counts, failures);
        // Failures inside importProducts only return from the helper, so the test stops here
        // before comparing the table.
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(QueryRows(QStringLiteral("SELECT Code, Name, Unit, Price, Remark FROM tb_Product ORDER BY ID")),
                 stored);
    }

    // The cost price is the last column: given, it is an administrator's
    // non-negative amount; a file without the column (older, or exported by
    // an ordinary user) leaves the stored costs as they are.
    void costColumn_data()
    {
        QTest::addColumn<QString>("power");
        QTest::addColumn<bool>("update");
        QTest::addColumn<SheetRows>("rows");
        QTest::addColumn<QList<int>>("counts"); // saved, failed, repeated, updated
        QTest::addColumn<QStringList>("stored"); // name|cost cents
        QTest::addColumn<QStringList>("failures");
        const QString admin = GlobalHelper::PowerAdmin, user = GlobalHelper::PowerUser;
        // ImportHeadings(Product) gives seven headings with the cost price last, so the cost is
        // cell 6 of these rows. stored is name|cost in cents: 7.25 becomes 725.
        const QStringList head7 = ImportHeadings(ImportKind::Product);
        // Skip mode as administrator: 7.25 is stored as 725, -1 fails, and an empty cost leaves
        // NULL. The seeded 螺丝 (100) and Washer (NULL) stay untouched.
        QTest::newRow("new with costs")
            << admin << false
            << SheetRows{head7, {"", "角钢", "根", "=9", "", "", "=7.25"}, {"", "槽钢", "根", "=9", "", "", "-1"},
                         {"", "圆钢", "根", "=9", "", "", ""}}
            << QList<int>{2, 1, 0, 0} << QStringList{"螺丝|100", "Washer|", "角钢|725", "圆钢|"}
            << QStringList{QStringLiteral("3:成本价“-1”不能是负数")};
        // A six-column file (ProductHead plus 条码): the new price 2 updates 螺丝, but its cost stays
        // 100 because the file has no cost column.
        QTest::newRow("old layout keeps the cost")
            << admin << true << SheetRows{ProductHead + QStringList{"条码"}, {"LS", "螺丝", "个", "=2", "镀锌"}}
            << QList<int>{0, 0, 0, 1} << QStringList{"螺丝|100", "Washer|"} << QStringList();
        // In a seven-column file an empty cost cell clears 螺丝's 100 to NULL, and 0.4 sets Washer's
        // cost to 40; both rows count as updated.
        QTest::newRow("cost changed and cleared")
            << admin << true
            << SheetRows{head7, {"LS", "螺丝", "个", "=1.5", "镀锌", "", ""}, {"", "Washer", "", "=2", "", "", "=0.4"}}
            << QList<int>{0, 0, 0, 2} << QStringList{"螺丝|", "Washer|40"} << QStringList();
        // For an ordinary user an empty cost cell is ignored, so 螺丝, otherwise equal to its
        // record, is only repeated and keeps 100. A filled cost fails its row, whether the row is
        // new or an update.
        QTest::newRow("ordinary user: no cost")
            << user << true
            << SheetRows{head7, {"LS", "螺丝", "个", "=1.5", "镀锌", "", ""}, {"", "新品", "", "=1", "", "", "=3"},
                         {"", "Washer", "", "=2", "", "", "=0.4"}}
            << QList<int>{0, 2, 1, 0} << QStringList{"螺丝|100", "Washer|"}
            << QStringList{QStringLiteral("3:只有管理员才能设置成本价"), QStringLiteral("4:只有管理员才能设置成本价")};
    }
    // The scope guard puts back the power that was current before, whatever loginAs sets and
    // however the test ends. The seed gives 螺丝 a cost of 100 cents and Washer none.
    void costColumn()
    {
        QFETCH(QString, power);
        QFETCH(bool, update);
        QFETCH(SheetRows, rows);
        QFETCH(QList<int>, counts);
        QFETCH(QStringList, stored);
        QFETCH(QStringList, failures);
        TestEnv env;
        QVERIFY2(env.ok(), qPrintable(env.error()));
        const QString before = GlobalHelper::CurrentPower;
        const auto restore = qScopeGuard([&] { GlobalHelper::CurrentPower = before; });
        loginAs(power);
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Product(Code, Name, Unit, Price, Remark, CostPrice) "
                                                     "VALUES('LS', '螺丝', '个', 1.5, '镀锌', 100), ('', 'Washer', '', 2, '', NULL)"),
                                      {}));
        // true runs 更新已存在; false skips names that already exist.
        importProducts(env, rows, update ? ImportMode::UpdateExisting : ImportMode::SkipExisting, counts, failures);
        if (QTest::currentTestFailed())
            return;
        // NULL as empty on both kinds (the server driver reads a NULL number as 0).
        QCOMPARE(QueryRows(QStringLiteral("SELECT Name, COALESCE(CAST(CostPrice AS TEXT), '') FROM tb_Product ORDER BY ID")),
                 stored);
    }

    // Batches are committed one by one: what a stopped run leaves in the
    // database is exactly what its counters say.
    void stoppedRunKeepsCommittedBatches()
    {
        TestEnv env;
        QVERIFY(env.ok());
        // written[0] is the heading, so written[5] is sheet row 6 (product P4), and its text price
        // 坏 makes that row fail.
        SheetRows written = productRows(10);
        written[5][3] = QStringLiteral("坏");
        const ExcelHelper::Rows rows = ExcelHelper::ReadFirstSheet(writeXlsx(env.path("ten.xlsx"), written)).rows;
        {
            // Batches of 4: two steps cover sheet rows 2–9, eight rows. The bad row 6 fails and
            // seven are saved, and each committed batch is already in the table while the run is
            // still alive.
            ImportRun run(ImportKind::Product, rows, 4);
            QVERIFY(run.step());
            QVERIFY(run.step());
            QCOMPARE(run.done(), 8);
            QCOMPARE(run.saved(), 7);
            QCOMPARE(run.failed(), 1);
            QCOMPARE(count("tb_Product"), run.saved());
        }
        // The run was destroyed after two of its three steps, and the seven rows are still there:
        // a finished batch is not undone when the run goes away.
        QCOMPARE(count("tb_Product"), 7);
        // Running the same sheet again only finds the rest.
        ImportRun again(ImportKind::Product, rows, 4);
        while (!again.atEnd())
            QVERIFY(again.step());
        // The second run finds the seven saved rows as repeats, fails row 6 again and saves the
        // last two: 2/1/7.
        QCOMPARE((QList<int>{again.saved(), again.failed(), again.repeated()}), (QList<int>{2, 1, 7}));
    }

    // Another program holding the write lock ends the run at once: the open
    // batch goes back, finished batches stay and stay counted, and no row is
    // listed as failed for it.
    void lockedDatabaseEndsTheRun()
    {
        TestEnv env;
        QVERIFY(env.ok());
        // These lock tests rely on SQLite's whole-file write lock, which the other connection
        // takes with BEGIN IMMEDIATE.
        if (Database::isServer())
            QSKIP("the write lock of a database file; the server locks rows, not the whole database");
        // Keeps the failing step short: the run stops waiting on the other connection's lock after
        // about 200 ms.
        shortBusyWait();
        const ExcelHelper::Sheet sheet = ExcelHelper::ReadFirstSheet(writeXlsx(env.path("six.xlsx"), productRows(6)));
        ImportRun run(ImportKind::Product, sheet.rows, 2);
        // The first step saves rows 2 and 3 before any lock is taken.
        QVERIFY(run.step());
        {
            OtherConnection other;
            QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
            // With the lock held, the second step (rows 4–5) fails and the run is at its end, so
            // no further step runs.
            QVERIFY(!run.step());
            QVERIFY(run.atEnd());
            // The cause in the program's words, not the driver's English.
            QVERIFY2(run.error().contains(QStringLiteral("正被其他程序使用")) && run.error().contains(QStringLiteral("第 4 行起"))
                         && !run.error().contains(QStringLiteral("locked")),
                     qPrintable(run.error()));
            // The lock is released inside the block, before the OtherConnection is removed.
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        // Only the first batch counts: two saved, no failures and nothing listed, since the rows
        // themselves are not at fault.
        QCOMPARE((QList<int>{run.saved(), run.failed(), run.repeated()}), (QList<int>{2, 0, 0}));
        QVERIFY(run.failures().isEmpty());
        QCOMPARE(count("tb_Product"), 2);
    }

    // A lock held from the start: nothing imported, and said so plainly.
    void lockedFromTheStart()
    {
        TestEnv env;
        QVERIFY(env.ok());
        if (Database::isServer())
            QSKIP("the write lock of a database file");
        shortBusyWait();
        const ExcelHelper::Sheet sheet = ExcelHelper::ReadFirstSheet(writeXlsx(env.path("two.xlsx"), productRows(2)));
        ImportRun run(ImportKind::Product, sheet.rows, 2);
        // The lock is taken before the first step, so no batch commits; the error says nothing was
        // imported and done stays 0.
        OtherConnection other;
        QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        QVERIFY(!run.step());
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        QVERIFY2(run.error().contains(QStringLiteral("没有导入任何数据")), qPrintable(run.error()));
        QCOMPARE(run.done(), 0);
    }

    // Another program writing for a moment is waited for (within the busy
    // timeout), even though every batch reads before it writes.
    void briefLockIsWaitedFor()
    {
        TestEnv env;
        QVERIFY(env.ok());
        if (Database::isServer())
            QSKIP("the write lock of a database file");
        // The path is read here because the holder thread opens its own connection, and a Qt SQL
        // connection may only be used in the thread that created it.
        const QString path = Database::path();
        std::atomic<bool> locked{false};
        // The holder takes the write lock, inserts a unit under it, sets locked and keeps the lock
        // for 700 ms before it commits.
        std::thread holder([&] {
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
                db.setDatabaseName(path);
                db.open();
                NameKey::registerSqlFunction(db);
                QSqlQuery q(db);
                q.exec(QStringLiteral("BEGIN IMMEDIATE"));
                // A real change, so a batch that had read before it is out of date.
                q.exec(QStringLiteral("INSERT INTO tb_ProductUnit(Name) VALUES('桶')"));
                locked = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(700));
                q.exec(QStringLiteral("COMMIT"));
            }
            // Runs after the inner block has destroyed db and q, so no handle to the "holder"
            // connection is still alive when it is removed.
            QSqlDatabase::removeDatabase(QStringLiteral("holder"));
        });
        // Spins until the holder holds the lock, so the step below starts while the file is
        // locked.
        while (!locked)
            std::this_thread::yield();
        const ExcelHelper::Sheet sheet = ExcelHelper::ReadFirstSheet(writeXlsx(env.path("three.xlsx"), productRows(3)));
        // A batch of 10 covers all three rows in one step. shortBusyWait is not called in this
        // test: its 200 ms would give up before the 700 ms hold ends.
        ImportRun run(ImportKind::Product, sheet.rows, 10);
        const bool stepped = run.step();
        // Joined before any check: a failing QVERIFY returns from the test, and a std::thread that
        // is still joinable when destroyed ends the program.
        holder.join();
        QVERIFY2(stepped, qPrintable(run.error()));
        QCOMPARE(run.saved(), 3);
        QCOMPARE(count("tb_Product"), 3);
    }

    void templatesAreWorkbooks()
    {
        TestEnv env;
        QVERIFY(env.ok());
        // The product template path is overwritten with a one-cell workbook, as a user's own copy,
        // and the customer template is deleted. EnsureInDataDir must then recreate only the
        // missing customer template, with the headings as its single row, and leave the product
        // file as it is.
        const QString userCopy = ImportTemplates::Path(ImportKind::Product);
        QFile::remove(ImportTemplates::Path(ImportKind::Customer));
        writeXlsx(userCopy, {{"my own"}});
        QVERIFY(ImportTemplates::EnsureInDataDir());
        for (ImportKind kind : {ImportKind::Customer, ImportKind::Product}) {
            const ExcelHelper::Sheet s = ExcelHelper::ReadFirstSheet(ImportTemplates::Path(kind));
            QVERIFY2(s.ok, qPrintable(s.error));
            QCOMPARE(s.rows.size(), 1);
            QCOMPARE(s.rows[0], kind == ImportKind::Customer ? ImportHeadings(kind) : QStringList{"my own"});
        }
        // Unlike EnsureInDataDir, Write replaces an existing file: afterwards the first row of the
        // product template is the headings again.
        QVERIFY(ImportTemplates::Write(ImportKind::Product, userCopy));
        QCOMPARE(ExcelHelper::ReadFirstSheet(userCopy).rows.value(0), ImportHeadings(ImportKind::Product));
    }
};

// The windows, driven by keys and clicks; dialogs replaced by stand-ins.
class TestImportWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Folders passed to the folder opener during the current test. init installs an opener that
    // records them here and opens nothing.
    QStringList opened;

    // The three counter labels as "saved/failed/repeated", e.g. "1/1/1". Tests that need the
    // update count read lblUpdateCount on their own.
    static QString counters(const FormDriver &d)
    {
        return d.get<QLabel>("lblSuccessCount")->text() + QLatin1Char('/') + d.get<QLabel>("lblFailCount")->text() +
               QLatin1Char('/') + d.get<QLabel>("lblRepeatCount")->text();
    }

private slots:
    // Set once for the whole run, before any window is built.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }
    // A fresh TestEnv for each test, so every window test starts on its own data; cleanup drops it
    // afterwards.
    void init()
    {
        env = std::make_unique<TestEnv>();
        QVERIFY2(env->ok(), qPrintable(env->error()));
        opened.clear();
        // Returns true, as if the folder had opened.
        TfrmImportBase::setFolderOpener([this](const QString &dir) {
            opened << dir;
            return true;
        });
    }
    void cleanup() { env.reset(); }

    void startsOnTheTemplate()
    {
        TfrmImportCustomer w;
        FormDriver d{&w};
        d.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("批量导入客户信息"));
        // The file field starts on the customer template, which already exists on disk when the
        // window is shown.
        QVERIFY(QFile::exists(d.edit("edtCustomerExcel")->text()));
        QVERIFY(d.edit("edtCustomerExcel")->text().endsWith(QStringLiteral("导入客户信息模板.xlsx")));
        QCOMPARE(counters(d), QStringLiteral("0/0/0"));
        d.click("btnImport"); // the empty template imports nothing
        QCOMPARE(counters(d), QStringLiteral("0/0/0"));
        // No message box either, even for a run with no data rows.
        QVERIFY(env->sink.messages.isEmpty());
        d.click("btnOpenFolder");
        // The folder button opens the data directory, where the template lies.
        QCOMPARE(opened, QStringList{AppPaths::dataDir()});
        grabIfAsked(&w, QStringLiteral("import-customer"));
    }

    void choosingAFile()
    {
        TfrmImportProduct w;
        FormDriver d{&w};
        d.show();
        const QString before = d.edit("edtProductExcel")->text();
        QString filter;
        // A chooser that returns an empty string acts as a cancelled dialog; it also captures the
        // filter it was given.
        TfrmImportBase::setOpenChooser([&filter](QWidget *, const QString &, const QString &, const QString &f) {
            filter = f;
            return QString();
        });
        QTest::mouseClick(d.get<QToolButton>("imgSelectProductExcel"), Qt::LeftButton);
        QCOMPARE(d.edit("edtProductExcel")->text(), before); // no choice, no change
        // The filter lists both upper- and lower-case patterns.
        QVERIFY(filter.contains(QStringLiteral("*.XLS")) && filter.contains(QStringLiteral("*.xlsx")));
        // The chosen path comes with spaces around it and goes into the field trimmed.
        TfrmImportBase::setOpenChooser(
            [](QWidget *, const QString &, const QString &, const QString &) { return QStringLiteral(" /x/产品.XLSX "); });
        QTest::mouseClick(d.get<QToolButton>("imgSelectProductExcel"), Qt::LeftButton);
        QCOMPARE(d.edit("edtProductExcel")->text(), QStringLiteral("/x/产品.XLSX"));
    }

    // One import from a real workbook, failures listed and saved.
    void importsAndListsFailures()
    {
        TfrmImportProduct w;
        FormDriver d{&w};
        d.show();
        // Counts the imported signals, one per finished run.
        QSignalSpy imported(&w, &TfrmImportBase::imported);
        // Named .xls but really an .xlsx: the content decides.
        const QString path = writeXlsx(env->path("货品.xls"), {ProductHead,
                                                               {"A", "螺丝", "个", "=0.5", ""},
                                                               {"", "垫片", "", "", ""},
                                                               {"", "螺丝", "", "=1", ""}});
        d.type("edtProductExcel", path);
        // Return in the path field starts the import just as the button does.
        QTest::keyClick(d.edit("edtProductExcel"), Qt::Key_Return);
        // Row 2 is saved, row 3 fails for its empty price and row 4 repeats row 2's name: 1/1/1.
        QCOMPARE(counters(d), QStringLiteral("1/1/1"));
        QCOMPARE(imported.count(), 1);
        ListGrid *fails = d.get<ListGrid>("sgFail");
        // rowTexts(1) is the first failure here, given as sheet row, name and reason.
        QCOMPARE(fails->rowTexts(1), (QStringList{"3", "垫片", "单价为空"}));
        QCOMPARE(fails->rowTexts(2), (QStringList{"4", "螺丝", "与第 2 行重复"}));
        // A screen reader hears the counts and the result, not only captions.
        QCOMPARE(d.get<QLabel>("lblSuccessCount")->accessibleName(), QStringLiteral("保存成功：1"));
        QCOMPARE(d.get<QLabel>("lblFailCount")->accessibleName(), QStringLiteral("保存失败：1"));
        QCOMPARE(d.get<QLabel>("lblRepeatCount")->accessibleName(), QStringLiteral("重复数据：1"));
        QCOMPARE(d.get<QLabel>("lblResult")->accessibleName(),
                 QStringLiteral("导入结果：") + d.get<QLabel>("lblResult")->text());
        QVERIFY(d.get<QLabel>("lblResult")->text().contains(QStringLiteral("共 3 行")));
        grabIfAsked(&w, QStringLiteral("import-product"));

        QString suggested;
        // The save chooser receives a suggested name built from the source's base name 货品 and
        // returns a path without extension; the list is then found as 失败.xlsx.
        TfrmImportBase::setSaveChooser([&](QWidget *, const QString &, const QString &s, const QString &) {
            suggested = s;
            return env->path("失败");
        });
        d.click("btnSaveFailList");
        QVERIFY(suggested.endsWith(QStringLiteral("货品_未导入的行.xlsx")));
        // Saving reports once, through a Done message.
        QCOMPARE(env->sink.count(MessageSink::Kind::Done), 1);
        // The saved list is in the import layout, the reason in a last
        // column: fixed in place, it imports as it is.
        const ExcelHelper::Sheet saved = ExcelHelper::ReadFirstSheet(env->path("失败.xlsx"));
        QVERIFY2(saved.ok, qPrintable(saved.error));
        // The import headings with 原因 added as a last column.
        const QStringList heading = ImportHeadings(ImportKind::Product) << QStringLiteral("原因");
        QCOMPARE(saved.rows.value(0), heading);
        // Pads the cells up to the last import column and then adds the reason, so {"", "垫片"} gets
        // empty cells and 单价为空 lands under 原因.
        const auto withReason = [&](QStringList cells, const QString &reason) {
            while (cells.size() < heading.size() - 1)
                cells << QString();
            return cells << reason;
        };
        QCOMPARE(saved.rows.value(1), withReason({"", "垫片"}, "单价为空"));
        // The repeated row's number price comes back as the text "1" in the saved list.
        QCOMPARE(saved.rows.value(2), withReason({"", "螺丝", "", "1"}, "与第 2 行重复"));
        // The failed row corrected with a unit and a price, its reason column still present: the
        // extra column is ignored and the row saves, 1/0/0.
        SheetRows fixed{heading, withReason({"", "垫片", "片", "=0.2"}, "单价为空")};
        d.type("edtProductExcel", writeXlsx(env->path("改好的.xlsx"), fixed));
        d.click("btnImport");
        QCOMPARE(counters(d), QStringLiteral("1/0/0"));
        QCOMPARE(QueryRows("SELECT Name, Unit, Price FROM tb_Product ORDER BY ID"),
                 (QStringList{"螺丝|个|0.5", "垫片|片|0.2"}));
    }

    // A list exported from its window is the import layout: edited in a
    // spreadsheet and imported back with 更新已存在, exactly the edited rows
    // change; the filtered list exports the rows in view only.
    void exportEditImportBack()
    {
        // Three customers. The code 007 and phone 013800138000 carry leading zeros that the export
        // must keep.
        QVERIFY(ADOHelper::InsertData(
            QStringLiteral("INSERT INTO tb_Customer(Code, CustomerName, CustomerRealName, CustomerPhone, CustomerAddress)"
                           " VALUES('007', '张三五金', '张三', '013800138000', '南街1号'), ('', 'ACME', '', '', ''),"
                           " ('Z', '赵六建材', '赵六', '', '')"),
            {}));
        QString chosenCaption;
        // Returns a path without extension for every export; the file is read back as 客户.xlsx.
        TfrmBaseForm::setExportChooser([&](QWidget *, const QString &caption, const QString &) {
            chosenCaption = caption;
            return env->path("客户");
        });
        TfrmCustomer list;
        FormDriver l{&list};
        l.show();
        // With 五金 in the search box only 张三五金 is in view, so the export holds the heading and one
        // row.
        l.type("edtSearch", QStringLiteral("五金"));
        l.click("btnExport");
        QVERIFY(l.msg().contains(QStringLiteral("已导出 1 行")));
        ExcelHelper::Sheet out = ExcelHelper::ReadFirstSheet(env->path("客户.xlsx"));
        QVERIFY2(out.ok, qPrintable(out.error));
        QCOMPARE(out.rows.value(0), ImportHeadings(ImportKind::Customer));
        QCOMPARE(out.rows.size(), 2);
        // Leading zeros kept: the code and telephone columns are text.
        QCOMPARE(out.rows.value(1).mid(0, 5), (QStringList{"007", "张三五金", "张三", "013800138000", "南街1号"}));

        // With the search cleared the export holds the heading and all three customers, four rows,
        // and still no message box appears.
        l.type("edtSearch", QString());
        l.click("btnExport");
        out = ExcelHelper::ReadFirstSheet(env->path("客户.xlsx"));
        QCOMPARE(out.rows.size(), 4);
        QVERIFY(env->sink.messages.isEmpty());

        // Edited in a spreadsheet: one address changed, one row added, the
        // name of another typed in other letter case and its credit limit set.
        SheetRows edited;
        for (int r = 0; r < out.rows.size(); ++r)
            edited << out.rows.value(r);
        // Rows are found by name, not by position in the export.
        const int zhang = int(std::find_if(edited.cbegin(), edited.cend(),
                                           [](const QStringList &row) { return row.value(1) == "张三五金"; }) -
                              edited.cbegin());
        const int acme = int(std::find_if(edited.cbegin(), edited.cend(),
                                          [](const QStringList &row) { return row.value(1) == "ACME"; }) -
                             edited.cbegin());
        // Short rows are padded before a cell past their end is set: the address is cell 4, the
        // credit limit cell 5.
        while (edited[zhang].size() < 5)
            edited[zhang] << QString();
        edited[zhang][4] = QStringLiteral("北街2号");
        // The lower-case acme must still match the stored ACME.
        edited[acme][1] = QStringLiteral("acme");
        while (edited[acme].size() < 6)
            edited[acme] << QString();
        edited[acme][5] = QStringLiteral("5000");
        // The new row has only a name.
        edited << QStringList{"", "新客户"};
        // Snapshot of every other customer, to show afterwards that the import left them exactly
        // as they were.
        const QString before =
            QueryRows("SELECT * FROM tb_Customer WHERE CustomerName NOT IN ('张三五金', 'ACME') ORDER BY ID").join("\n");

        TfrmImportCustomer w;
        FormDriver d{&w};
        d.show();
        d.type("edtCustomerExcel", writeXlsx(env->path("改过的客户.xlsx"), edited));
        // 更新已存在 is chosen by clicking its radio button.
        QTest::mouseClick(d.get<QRadioButton>("rbUpdateExisting"), Qt::LeftButton);
        d.click("btnImport");
        // 1/0/1/2: 新客户 saved, the unchanged 赵六建材 repeated, 张三五金 and ACME updated.
        QCOMPARE(counters(d) + QLatin1Char('/') + d.get<QLabel>("lblUpdateCount")->text(),
                 QStringLiteral("1/0/1/2"));
        // The limit 5000 is stored as 500000, in cents, and the name keeps its stored spelling
        // ACME.
        QCOMPARE(QueryRows("SELECT CustomerName, CreditLimit FROM tb_Customer WHERE CreditLimit IS NOT NULL"),
                 QStringList{"ACME|500000"});
        QCOMPARE(d.get<ListGrid>("sgFail")->rows(), 1); // unchanged rows are not failures
        // Code and phone keep their leading zeros through export and re-import, and only the
        // address changed.
        QCOMPARE(QueryRows("SELECT Code, CustomerPhone, CustomerAddress FROM tb_Customer WHERE CustomerName = '张三五金'"),
                 QStringList{"007|013800138000|北街2号"});
        QCOMPARE(QueryRows("SELECT * FROM tb_Customer WHERE CustomerName NOT IN ('张三五金', 'ACME', '新客户') ORDER BY ID")
                     .join("\n"),
                 before);
        // The three seeded customers plus 新客户.
        QCOMPARE(count("tb_Customer"), 4);
    }

    // Products exported by an administrator carry the cost price and come
    // back unchanged; an ordinary user's export has no cost column at all.
    void productExportRoundTrip()
    {
        // One product with every column, barcode 0690001 and cost 875 in cents, and one whose
        // barcode and cost are NULL.
        QVERIFY(ADOHelper::InsertData(
            QStringLiteral("INSERT INTO tb_Product(Code, Name, Unit, Price, Remark, Barcode, CostPrice) VALUES"
                           "('007', '不锈钢螺丝 M6', '盒', 12.5, '镀锌', '0690001', 875), ('', '扳手', '把', 30, '', NULL, NULL)"),
            {}));
        const QString before = GlobalHelper::CurrentPower;
        const auto restore = qScopeGuard([&] { GlobalHelper::CurrentPower = before; });
        // The whole table as text, compared after each round trip.
        const QString stored = QueryRows("SELECT * FROM tb_Product ORDER BY ID").join("\n");
        // The ordinary user goes first, then the administrator; each turn exports to the same
        // 产品.xlsx, overwriting the file of the turn before.
        for (const QString &power : {GlobalHelper::PowerUser, GlobalHelper::PowerAdmin}) {
            loginAs(power);
            const bool admin = power == GlobalHelper::PowerAdmin;
            TfrmBaseForm::setExportChooser([&](QWidget *, const QString &, const QString &) {
                return env->path(QStringLiteral("产品"));
            });
            TfrmProduct list;
            FormDriver l{&list};
            l.show();
            l.click("btnExport");
            const ExcelHelper::Sheet out = ExcelHelper::ReadFirstSheet(env->path("产品.xlsx"));
            QVERIFY2(out.ok, qPrintable(out.error));
            // Only the administrator's export has a 成本价 heading. The seventh cell of the third
            // sheet row is 8.75 for the administrator (875 cents) and empty for the user.
            QCOMPARE(out.rows.value(0).contains(QStringLiteral("成本价")), admin);
            QCOMPARE(out.rows.value(2).value(6), admin ? QStringLiteral("8.75") : QString());

            TfrmImportProduct w;
            FormDriver d{&w};
            d.show();
            d.type("edtProductExcel", env->path("产品.xlsx"));
            QTest::mouseClick(d.get<QRadioButton>("rbUpdateExisting"), Qt::LeftButton);
            d.click("btnImport");
            // Imported back with 更新已存在, both rows equal their records: 0/0/2/0 and an unchanged
            // table, also for the user, whose file without a cost column leaves the costs as they
            // are.
            QCOMPARE(counters(d) + QLatin1Char('/') + d.get<QLabel>("lblUpdateCount")->text(),
                     QStringLiteral("0/0/2/0"));
            QCOMPARE(QueryRows("SELECT * FROM tb_Product ORDER BY ID").join("\n"), stored);
        }
        QVERIFY(env->sink.messages.isEmpty());
    }

    // An export that cannot be written says where and why, and leaves no
    // file behind; the file it would have replaced stays whole.
    void exportRefused_data()
    {
        // true runs the export while a DiskFull object is alive; false points it into a folder
        // that is really a plain file.
        QTest::addColumn<bool>("diskFull");
        QTest::newRow("full disk") << true;
        QTest::newRow("folder is a file") << false;
    }
    void exportRefused()
    {
        QFETCH(bool, diskFull);
        // 300 products with 150-character remarks, so the export has a good amount to write.
        for (int i = 0; i < 300; ++i)
            QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Product(Name, Price, Remark) VALUES(?, 1, ?)"),
                                          {QStringLiteral("产品%1").arg(i), QString(150, QChar(u'备'))}));
        // A plain file named not-a-folder, so no path below it can be created.
        QFile blocker(env->path("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        const QString target = diskFull ? env->path("products.xlsx") : env->path("not-a-folder/products.xlsx");
        // products.xlsx already holds "old"; in the full-disk case it is the file the export would
        // replace.
        QFile old(env->path("products.xlsx"));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        TfrmBaseForm::setExportChooser([&](QWidget *, const QString &, const QString &) { return target; });
        TfrmProduct list;
        FormDriver l{&list};
        l.show();
        {
            // DiskFull lives only around the click, and the pointer is null in the other case.
            std::unique_ptr<DiskFull> full(diskFull ? new DiskFull(4096) : nullptr);
            l.click("btnExport");
        }
        // Exactly one warning, naming the disk or the blocked folder.
        QCOMPARE(env->sink.count(MessageSink::Kind::Warning), 1);
        const QString said = env->sink.lastText();
        QVERIFY2(said.contains(diskFull ? QStringLiteral("磁盘") : QStringLiteral("not-a-folder")), qPrintable(said));
        // No hidden .xlsx-* file is left in the folder after the failure.
        QCOMPARE(QDir(env->path(QString())).entryList(QStringList{".xlsx-*"}, QDir::Hidden | QDir::Files), QStringList());
        QFile kept(env->path("products.xlsx"));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The earlier file keeps its three bytes.
        QCOMPARE(kept.readAll(), QByteArray("old"));
    }

    // In English the result and every reason are worded in English, a reason
    // built from parts (the price's own fault) included.
    void resultsFollowTheLanguage()
    {
        // The language is switched globally before the window is built, and the guard sets it back
        // to the default after the test.
        GlobalHelper::CurrentLanguage = QStringLiteral("English");
        const auto back = qScopeGuard([] { GlobalHelper::CurrentLanguage = LanguageHelper::DefaultLanguage; });
        TfrmImportProduct w;
        FormDriver d{&w};
        d.show();
        // Row 2 saves with the text price 0.5; row 3 has no price, row 4 has three decimals and
        // row 5 repeats row 2.
        const QString path = writeXlsx(env->path("products.xlsx"), {ProductHead,
                                                                     {"", "螺丝", "个", "0.5", ""},
                                                                     {"", "垫片", "", "", ""},
                                                                     {"", "螺母", "", "1.234", ""},
                                                                     {"", "螺丝", "", "1", ""}});
        d.type("edtProductExcel", path);
        QTest::keyClick(d.edit("edtProductExcel"), Qt::Key_Return);
        ListGrid *fails = d.get<ListGrid>("sgFail");
        // Grid rows 1–3 hold sheet rows 3–5, the reason being the third cell.
        QCOMPARE(fails->rowTexts(1).value(2), QStringLiteral("The unit price is empty"));
        QCOMPARE(fails->rowTexts(2).value(2), QStringLiteral("The unit price \"1.234\" has more than two decimals"));
        QCOMPARE(fails->rowTexts(3).value(2), QStringLiteral("Repeats row 2"));
        // "4 rows" counts every data row, the saved one included.
        QCOMPARE(d.get<QLabel>("lblResult")->text(),
                 QStringLiteral("Import finished: 4 rows. The rows not imported and why are listed below; "
                                "the list can be saved as an Excel file."));
    }

    void importsXls()
    {
        const QString path = env->path("old.xls");
        // A short Python script using xlwt writes the old binary format: the heading in row 1, 老王
        // with the number phone 13912345678 in row 2, and 老王 again in row 3.
        const QString script = QStringLiteral("import sys, xlwt\n"
                                              "wb = xlwt.Workbook(encoding='utf-8'); ws = wb.add_sheet('s')\n"
                                              "for c, t in enumerate(%1): ws.write(0, c, t)\n"
                                              "ws.write(1, 1, '老王'); ws.write(1, 3, 13912345678)\n"
                                              "ws.write(2, 1, '老王')\n"
                                              "wb.save(sys.argv[1])\n")
                                   .arg(QStringLiteral("['助记码','客户名称','联系人','客户电话','送货地址']"));
        QProcess py;
        // The target path is the script's sys.argv[1].
        py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script, path});
        // Skipped, not failed, when python3 or xlwt is missing or the script runs longer than 20
        // seconds.
        if (!py.waitForFinished(20000) || py.exitCode() != 0)
            QSKIP("python3-xlwt is not available to write an .xls sample");
        TfrmImportCustomer w;
        FormDriver d{&w};
        d.show();
        d.type("edtCustomerExcel", path);
        d.click("btnImport");
        // 1/0/1: row 2 saved and row 3 a repeat; the number phone is stored without decimals.
        QCOMPARE(counters(d), QStringLiteral("1/0/1"));
        QCOMPARE(QueryRows("SELECT CustomerName, CustomerPhone FROM tb_Customer"), QStringList{"老王|13912345678"});
    }

    // Prices and names computed by formulas in an old .xls come in as Excel
    // shows them; a formula without a stored result is named in the list.
    void importsXlsFormulas()
    {
        const QString path = env->path("formulas.xls");
        const QString script = PyFixture::xlwtPrelude() + QString::fromUtf8(R"(
for c, t in enumerate(['助记码', '产品名称', '单位', '单价', '备注']): ws.write(0, c, t)
ws.write(1, 0, 'LS'); text(1, 1, '螺丝'); ws.write(1, 2, '个'); number(1, 3, 6.5); text(1, 4, '常用')
ws.write(2, 1, '垫片'); lost(2, 3)
ws.write(3, 1, '螺丝'); ws.write(3, 3, 1)
ws.write(4, 1, '扳手'); error(4, 3, 0x07)
ws.write(5, 1, '铁钉'); ws.write(5, 3, 2); lost(5, 4)
wb.save(sys.argv[1])
)");
        QString error;
        // Skipped when the script cannot run, with the reason it gave.
        if (!PyFixture::run(script, {path}, &error))
            QSKIP(qPrintable(QStringLiteral("python3-xlwt could not write the sample: ") + error));
        TfrmImportProduct w;
        FormDriver d{&w};
        d.show();
        d.type("edtProductExcel", path);
        d.click("btnImport");
        // 1/3/1: only row 2 is saved, rows 3, 5 and 6 fail and row 4 repeats 螺丝.
        QCOMPARE(counters(d), QStringLiteral("1/3/1"));
        QCOMPARE(QueryRows("SELECT Code, Name, Unit, Price, Remark FROM tb_Product"), QStringList{"LS|螺丝|个|6.5|常用"});
        ListGrid *fails = d.get<ListGrid>("sgFail");
        // Four listed rows, the repeat included.
        QCOMPARE(fails->dataRows(), 4);
        // The reason follows the cell name: the script's 0-based row 2, column 3 is D3, and row 5,
        // column 4 is E6.
        const QString unreadable = QStringLiteral(" 的公式没有可读取的结果（请在 Excel 中打开并保存后再导入）");
        QCOMPARE(fails->rowTexts(1), (QStringList{"3", "垫片", "D3" + unreadable}));
        QCOMPARE(fails->rowTexts(2), (QStringList{"4", "螺丝", "与第 2 行重复"}));
        // The error value in the price cell is read as its text #DIV/0! and fails as not a number.
        QCOMPARE(fails->rowTexts(3), (QStringList{"5", "扳手", "单价“#DIV/0!”不是有效的数字"}));
        // Row 6 fails for its unreadable remark although its price 2 is valid.
        QCOMPARE(fails->rowTexts(4), (QStringList{"6", "铁钉", "E6" + unreadable}));
    }

    // The database locked by another program half-way: the run stops, says
    // so, and keeps what the finished batch saved.
    void lockedDatabaseStopsTheWindow()
    {
        shortBusyWait();
        // 1200 rows give the window more than one batch.
        const QString path = writeXlsx(env->path("many.xlsx"), productRows(1200));
        TfrmImportProduct w;
        FormDriver d{&w};
        d.show();
        d.type("edtProductExcel", path);
        OtherConnection other;
        // The lock is taken from the progressed signal when 500 rows are done, so the first batch
        // of 500 is committed and the next one runs into the lock.
        connect(&w, &TfrmImportBase::progressed, this, [&](int done, int) {
            if (done == 500)
                QVERIFY(other.exec(QStringLiteral("BEGIN IMMEDIATE")));
        });
        d.click("btnImport");
        // Released only after the run has stopped.
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        // Only the committed batch counts; the lock raises one warning and lists no row as failed.
        QCOMPARE(counters(d), QStringLiteral("500/0/0"));
        QCOMPARE(count("tb_Product"), 500);
        QVERIFY2(d.get<QLabel>("lblResult")->text().contains(QStringLiteral("导入中断")),
                 qPrintable(d.get<QLabel>("lblResult")->text()));
        QCOMPARE(env->sink.count(MessageSink::Kind::Warning), 1);
        QVERIFY2(env->sink.lastText().contains(QStringLiteral("正被其他程序使用")), qPrintable(env->sink.lastText()));
        QCOMPARE(d.get<ListGrid>("sgFail")->dataRows(), 0);
    }

    // 取消 is there from the first moment of reading: pressed then, nothing
    // is read or imported.
    void cancelWhileReading()
    {
        const QString path = writeXlsx(env->path("many.xlsx"), productRows(2000));
        TfrmImportProduct w;
        FormDriver d{&w};
        d.show();
        d.type("edtProductExcel", path);
        bool shown = false;
        // A zero-delay timer fires once the event loop turns, which happens inside the click while
        // the file is being read: the progress dialog must already be visible, and its button is
        // clicked.
        QTimer::singleShot(0, &w, [&] {
            auto *progress = w.findChild<QProgressDialog *>(QStringLiteral("dlgImportProgress"));
            QVERIFY(progress);
            shown = progress->isVisible();
            // click is invoked as a slot on the dialog's push button.
            QMetaObject::invokeMethod(progress->findChild<QPushButton *>(), "click");
        });
        d.click("btnImport");
        QVERIFY(shown);
        // Cancelled before any row: the result says nothing was imported, the table is empty and
        // the button is enabled again.
        QCOMPARE(d.get<QLabel>("lblResult")->text(), QStringLiteral("已取消，没有导入任何数据。"));
        QCOMPARE(count("tb_Product"), 0);
        QVERIFY(d.enabled("btnImport"));
    }

    void badFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // Plain text and an empty file are both refused as not being a workbook.
        QTest::newRow("text") << QByteArray("name,price\n") << QStringLiteral("不是 Excel 工作簿");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("不是 Excel 工作簿");
        // 12 bytes: a zip signature followed by garbage, so the file looks like a workbook but
        // cannot be opened.
        QTest::newRow("cut zip") << QByteArray("PK\x03\x04garbage", 12) << QStringLiteral("无法打开工作簿");
        // Excel keeps a password-protected .xlsx as a compound file holding
        // an encrypted package stream.
        QByteArray cfb("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        cfb += QByteArray(504, '\0');
        // u"EncryptedPackage" is 16 UTF-16 code units, hence the length 32.
        cfb += QByteArray(reinterpret_cast<const char *>(u"EncryptedPackage"), 32);
        QTest::newRow("password") << cfb << QStringLiteral("密码");
        // "-" marks the case in which no file is written, so the path does not exist.
        QTest::newRow("missing") << QByteArray("-") << QStringLiteral("无法读取文件");
    }
    void badFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = env->path("bad.xlsx");
        // Only the missing-file case skips writing.
        if (bytes != "-") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        }
        TfrmImportCustomer w;
        FormDriver d{&w};
        d.show();
        QSignalSpy imported(&w, &TfrmImportBase::imported);
        d.type("edtCustomerExcel", path);
        d.click("btnImport");
        // Each bad file gives one warning naming the problem, leaves the counters at 0/0/0, emits
        // no imported signal and leaves the button enabled.
        QCOMPARE(env->sink.count(MessageSink::Kind::Warning), 1);
        QVERIFY2(env->sink.lastText().contains(message), qPrintable(env->sink.lastText()));
        QCOMPARE(counters(d), QStringLiteral("0/0/0"));
        QCOMPARE(imported.count(), 0);
        QVERIFY(d.enabled("btnImport"));
    }

    // Cancel after the first batch: the batches done stay, the rest is not
    // read, and the counters match the table. A click on the import button
    // while the run goes on starts nothing.
    void cancelHalfWay()
    {
        const QString path = writeXlsx(env->path("many.xlsx"), productRows(2000));
        TfrmImportProduct w;
        FormDriver d{&w};
        d.show();
        d.type("edtProductExcel", path);
        int calls = 0;
        // The handler acts on the first progress only. calls counts every progress, and a final 1
        // shows that no batch ran after the cancel.
        connect(&w, &TfrmImportBase::progressed, this, [&](int done, int) {
            if (++calls > 1)
                return;
            // While the run goes on the import button is disabled, and a click on a disabled
            // button does nothing, so no second run starts.
            QVERIFY(!d.enabled("btnImport"));
            QMetaObject::invokeMethod(d.get<QPushButton>("btnImport"), "click"); // ignored while disabled
            // The first progress comes after a batch of 500 rows.
            QCOMPARE(done, 500);
            auto *progress = w.findChild<QProgressDialog *>(QStringLiteral("dlgImportProgress"));
            QVERIFY(progress);
            QPushButton *cancel = progress->findChild<QPushButton *>();
            QVERIFY(cancel);
            QMetaObject::invokeMethod(cancel, "click");
        });
        d.click("btnImport");
        QCOMPARE(calls, 1);
        // 500/0/0 and 500 rows in the table: the finished batch stays and the other 1500 rows are
        // not imported.
        QCOMPARE(counters(d), QStringLiteral("500/0/0"));
        QCOMPARE(count("tb_Product"), 500);
        QVERIFY(d.get<QLabel>("lblResult")->text().contains(QStringLiteral("已取消")));
        QVERIFY(d.enabled("btnImport"));
    }

    // Sheets that are valid but awkward: formulas (their cached values),
    // merged cells, numbers kept as text, a cell at the sheet's last row and
    // cells far to the right of the import columns.
    void awkwardSheet()
    {
        const QString path = env->path("awkward.xlsx");
        lxw_workbook *wb = workbook_new(QFile::encodeName(path).constData());
        lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
        // Sheet row 2, product F, has an extra cell at column 8; sheet row 3 holds its price as
        // the text "08.50", stored as 8.5.
        writeRows(ws, {ProductHead, {"F", "公式价", "", "", "", "", "", "", "右边的列"}, {"T", "文本价", "", "08.50", ""}});
        // A formula with the cached result 6 takes row 2's price cell, and the import reads the
        // cached value.
        worksheet_write_formula_num(ws, 1, 3, "=2*3", nullptr, 6);
        // Column 16000, far past the import columns.
        worksheet_write_string(ws, 1, 16000, "far right", nullptr);
        // 0-based rows 3–4 of column B are merged: the text 合并 sits in sheet row 4 only, so sheet
        // row 5 has a price but no name.
        worksheet_merge_range(ws, 3, 1, 4, 1, "合并", nullptr);
        worksheet_write_number(ws, 3, 3, 1, nullptr);
        worksheet_write_number(ws, 4, 3, 2, nullptr);
        // 0-based row 1048575 is the sheet's last row, 1048576 in Excel numbering.
        worksheet_write_string(ws, 1048575, 1, "最后一行", nullptr);
        worksheet_write_number(ws, 1048575, 3, 9, nullptr);
        workbook_close(wb);

        TfrmImportProduct w;
        FormDriver d{&w};
        d.show();
        d.type("edtProductExcel", path);
        d.click("btnImport");
        // Rows 2, 3, 4 and 1048576 saved; row 5 (under the merge) has no
        // name; the rows between are empty.
        QCOMPARE(d.get<QLabel>("lblSuccessCount")->text(), QStringLiteral("4"));
        // All 1048575 data rows are counted: 4 saved and the other 1048571 failed, i.e. row 5 plus
        // the blank rows 6–1048575.
        QCOMPARE(d.get<QLabel>("lblFailCount")->text(), QString::number(1048575 - 4));
        QCOMPARE(QueryRows("SELECT Name, Price FROM tb_Product ORDER BY ID"),
                 (QStringList{"公式价|6", "文本价|8.5", "合并|1", "最后一行|9"}));
        QCOMPARE(d.get<ListGrid>("sgFail")->rowTexts(1), (QStringList{"5", "", "产品名称为空"}));
    }

    // A workbook whose sheet claims to inflate beyond what is read is
    // refused before anything is inflated.
    void zipBomb()
    {
        const QString path = writeXlsx(env->path("bomb.xlsx"), {CustomerHead, {"", "x"}});
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // The sheet's entry name as stored inside the zip.
        const QByteArray name("xl/worksheets/sheet1.xml");
        int patched = 0;
        // Walks every zip central directory record (signature PK\x01\x02); in such a record the
        // file name starts at byte 46 and the uncompressed size is the four bytes at 24.
        for (qsizetype at = bytes.indexOf("PK\x01\x02"); at >= 0; at = bytes.indexOf("PK\x01\x02", at + 4)) {
            if (bytes.mid(at + 46, name.size()) == name) {
                const char huge[4] = {'\0', '\0', '\0', '\x7f'}; // 2 GB, little endian
                bytes.replace(at + 24, 4, QByteArray(huge, 4));
                ++patched;
            }
        }
        // Exactly one record must match, or the sheet's claimed size was not changed.
        QCOMPARE(patched, 1);
        f.seek(0);
        f.write(bytes);
        f.close();
        // The reader must refuse the file on the claimed size and report it as damaged (损坏).
        const ExcelHelper::Sheet s = ExcelHelper::ReadFirstSheet(path);
        QVERIFY(!s.ok);
        QVERIFY2(s.error.contains(QStringLiteral("损坏")), qPrintable(s.error));
    }

    void tenThousandRows()
    {
        // 10000 rows, all distinct and valid, so 10000/0/0 is expected.
        const QString path = writeXlsx(env->path("big.xlsx"), productRows(10000));
        TfrmImportProduct w;
        FormDriver d{&w};
        d.show();
        d.type("edtProductExcel", path);
        d.click("btnImport");
        QCOMPARE(counters(d), QStringLiteral("10000/0/0"));
        QCOMPARE(count("tb_Product"), 10000);
        // The last row, i = 9999, has price 9999 % 100 + 0.5 = 99.5.
        QCOMPARE(QueryRows("SELECT Price FROM tb_Product WHERE Name = '产品9999'"), QStringList{"99.5"});
    }
};

KAIDAN_TEST(TestImportRun)
KAIDAN_TEST(TestImportWindow)
#include "tst_Import.moc"
