/*
 * Drives the receipt window (收款登记) and the customer statement window (客户对账单) through their
 * widgets, then checks what they show, what lands in tb_Receipt and tb_Customer, which texts reach
 * the message sink, and what the printed PDF and the exported workbook contain. Each slot gets a
 * fresh WindowSession in init and ends it in cleanup. The helpers at the top store notes and
 * receipts for one customer through DeliveryStore and LedgerStore before a window opens. Printed
 * output is read by rendering the preview to a PDF and running pdftotext, and workbooks are read
 * with python3 and openpyxl or with ExcelHelper, so those tools must be installed.
 */
#include "ExcelHelper.h"
#include "ADOHelper.h"
#include "Database.h"
#include "DeliveryStore.h"
#include "FormDriver.h"
#include "GlobalHelper.h"
#include "LedgerStore.h"
#include "report/ReportRenderer.h"
#include "report/ufrmPreview.h"
#include "StatementPrint.h"
#include "StatFixture.h"
#include "TestRunner.h"
#include "ufrmReceipt.h"
#include "ufrmStatement.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialog>
#include <QFileDialog>
#include <QGroupBox>
#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

namespace
{

// Every note and receipt the helpers store goes under this one name, and the tests type the same
// name into cbbCustomerName, so the stored rows and the window's query match.
const QString Customer = QStringLiteral("东风五金");

// Accepts only the exact "yyyy-MM-dd HH:mm:ss" shape; any other text gives an invalid QDateTime
// instead of an error.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), "yyyy-MM-dd HH:mm:ss");
}

// One line of 1 根 角钢 at the given price, so the note is worth exactly amount: "20.00" gives a note
// of 20.00.
void addNote(const char *when, const char *amount)
{
    DeliveryNote n;
    n.deliveryDate = at(when);
    n.customerName = Customer;
    n.lines << DeliveryLine{QStringLiteral("角钢"), QStringLiteral("根"), QStringLiteral("1"),
                            QString::fromLatin1(amount), QString()};
    // A failing QVERIFY returns only from this helper, so the calling test carries on with one
    // note fewer.
    QVERIFY(DeliveryStore::AddNote(n).ok);
}

void addReceipt(const char *when, qint64 cents)
{
    // Cents are whole fen, so 3000 is a receipt of 30.00, booked as 转账 with the remark 货款.
    QVERIFY(LedgerStore::AddReceipt({0, at(when), Customer, Money::fromCents(cents), QStringLiteral("转账"),
                                     QStringLiteral("货款"), QString()},
                                    true)
                .ok);
}

} // namespace

// 收款登记 driven through its fields and buttons.
class TestReceiptWindow : public QObject
{
    Q_OBJECT
    WindowSession<TfrmReceipt> s;
private slots:
    // One CJK font for every widget, applied before any window of this class opens.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }
    // start() must return an empty string; any text fails the slot before a window is opened.
    void init() { QVERIFY(s.start().isEmpty()); }
    void cleanup() { s.end(); }

    // A power user may add a receipt, but update and delete are refused with LedgerStore's
    // admin-only texts.
    void ordinaryUserRecordsButCannotChange()
    {
        loginAs(GlobalHelper::PowerUser);
        FormDriver d = s.open();
        QCOMPARE(d.w->windowTitle(), QStringLiteral("收款登记"));
        d.type("cbbCustomerName", Customer);
        d.type("edtAmount", QStringLiteral("1234.5"));
        StatFixture::chooseItem(d.get<QComboBox>("cbbMethod"), QStringLiteral("微信"));
        d.type("edtRemark", QStringLiteral("三月货款"));
        d.click("btnAdd");
        QCOMPARE(d.msg(), QStringLiteral("提示: 增加成功！"));
        // The count includes the header row, so 2 means exactly one stored receipt.
        QCOMPARE(d.grid()->rows(), 2);
        // The first two columns are skipped; the date and the creator 张会计 are not typed here, so
        // they come from the session's environment.
        QCOMPARE(d.grid()->rowTexts(1).mid(2),
                 (QStringList{QStringLiteral("2026-03-31 10:00:00"), Customer, QStringLiteral("1234.50"),
                              QStringLiteral("微信"), QStringLiteral("三月货款"), QStringLiteral("张会计")}));
        // The typed 1234.5 comes back with a thousands separator and two decimals as 1,234.50.
        QCOMPARE(d.get<QGroupBox>("gbList")->title(), QStringLiteral("收款记录: 1 笔，合计 1,234.50 元"));
        grabIfAsked(d.w, QStringLiteral("receipt"));

        d.clickRow(1);
        QVERIFY(d.enabled("btnUpdate"));
        d.type("edtAmount", QStringLiteral("1"));
        d.click("btnUpdate");
        QCOMPARE(s.env->sink.lastText(), LedgerStore::AdminOnlyEdit);
        d.click("btnDelete");
        QCOMPARE(s.env->sink.lastText(), LedgerStore::AdminOnlyDelete);
        // Reads the table directly: one row of 123450 cents proves that neither the refused update
        // to 1 nor the refused delete reached the database.
        QSqlQuery q(Database::connection());
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*), SUM(AmountCents) FROM tb_Receipt")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toLongLong(), 123450);
    }

    // Two receipts of 50.00 and 70.00: the first is changed to 55, the second deleted, leaving one
    // receipt of 55.00.
    void administratorChangesAndDeletes()
    {
        loginAs(GlobalHelper::PowerAdmin);
        addReceipt("2026-03-02 09:00:00", 5000);
        addReceipt("2026-03-03 09:00:00", 7000);
        FormDriver d = s.open();
        QCOMPARE(d.grid()->rows(), 3);
        // Column 4 holds the amount, so the row is found by its text instead of by its position.
        d.clickRow(d.findRow(4, QStringLiteral("50.00")));
        QCOMPARE(d.edit("edtAmount")->text(), QStringLiteral("50.00"));
        d.type("edtAmount", QStringLiteral("55"));
        d.click("btnUpdate");
        QCOMPARE(d.msg(), QStringLiteral("提示: 修改成功！"));
        QVERIFY(d.findRow(4, QStringLiteral("55.00")) > 0);
        d.clickRow(d.findRow(4, QStringLiteral("70.00")));
        d.click("btnDelete");
        QCOMPARE(d.msg(), QStringLiteral("提示: 删除成功！"));
        // Header plus the one receipt that is left.
        QCOMPARE(d.grid()->rows(), 2);
        QCOMPARE(d.get<QGroupBox>("gbList")->title(), QStringLiteral("收款记录: 1 笔，合计 55.00 元"));
    }

    // The amount is checked before the customer: with only a customer the message asks for the
    // amount, and with only an amount it asks for the customer.
    void refusesWithoutAmountOrCustomer()
    {
        loginAs(GlobalHelper::PowerAdmin);
        FormDriver d = s.open();
        d.type("cbbCustomerName", Customer);
        d.click("btnAdd");
        QCOMPARE(d.msg(), QStringLiteral("提示: 请填写收款金额！"));
        // Clears the name and fills the amount so the click reaches the second check.
        d.type("cbbCustomerName", QString());
        d.type("edtAmount", QStringLiteral("10"));
        d.click("btnAdd");
        QCOMPARE(d.msg(), QStringLiteral("提示: 请填写客户名称！"));
        // Only the header row, so neither refused click stored anything.
        QCOMPARE(d.grid()->rows(), 1);
    }

    // A name of no customer is asked about: 否 stores nothing, 是 adds the
    // customer with the receipt; a listed one typed in another width is
    // stored under the customer's own spelling.
    void customerComesFromTheList_data()
    {
        // Each row gives the typed name, the answers queued for confirm boxes, the name expected
        // in tb_Receipt and how many confirm boxes should appear; the full-width ＤＦ五金 must match
        // the listed DF五金 with no question.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QString>("stored"); // empty: nothing stored
        QTest::addColumn<int>("asked");
        QTest::newRow("listed, full width") << "ＤＦ五金" << QList<bool>() << "DF五金" << 0;
        QTest::newRow("unknown, not added") << "Nobody Ltd" << QList<bool>{false} << "" << 1;
        QTest::newRow("unknown, added") << "Nobody Ltd" << QList<bool>{true} << "Nobody Ltd" << 1;
    }
    void customerComesFromTheList()
    {
        QFETCH(QString, typed);
        QFETCH(QList<bool>, answers);
        QFETCH(QString, stored);
        QFETCH(int, asked);
        loginAs(GlobalHelper::PowerUser);
        // The listed customer goes in with an empty code before the window opens, so the window's
        // customer list includes it.
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName) VALUES ('', ?)"),
                                      {QStringLiteral("DF五金")}));
        FormDriver d = s.open();
        d.type("cbbCustomerName", typed);
        d.type("edtAmount", QStringLiteral("88"));
        // Answers are queued before the click, because btnAdd raises the confirm box and takes
        // them in order.
        s.env->sink.answers = answers;
        d.click("btnAdd");
        QCOMPARE(s.env->sink.count(MessageSink::Kind::Confirm), asked);
        QSqlQuery q(Database::connection());
        QVERIFY(q.exec(QStringLiteral("SELECT CustomerName FROM tb_Receipt")));
        QCOMPARE(q.next() ? q.value(0).toString() : QString(), stored);
        // tb_Customer gains Nobody Ltd only when the answer was 是; after 否 the count must stay 0.
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tb_Customer WHERE CustomerName = 'Nobody Ltd'")) && q.next());
        QCOMPARE(q.value(0).toInt(), stored == QLatin1String("Nobody Ltd") ? 1 : 0);
        // When nothing is stored, the typed name and amount must stay in the fields.
        if (stored.isEmpty()) {
            QCOMPARE(d.get<QComboBox>("cbbCustomerName")->currentText(), typed); // kept to be corrected
            QCOMPARE(d.edit("edtAmount")->text(), QStringLiteral("88"));
        }
    }

    // Money going back is no negative receipt: a box says how to book it.
    void negativeAmountIsRefusedWithABox()
    {
        // A receipt of −20 is refused with one Warning whose text names 送货单, and the grid keeps
        // only its header.
        loginAs(GlobalHelper::PowerAdmin);
        FormDriver d = s.open();
        d.type("cbbCustomerName", Customer);
        d.type("edtAmount", QStringLiteral("-20"));
        d.click("btnAdd");
        QCOMPARE(s.env->sink.count(MessageSink::Kind::Warning), 1);
        QCOMPARE(s.env->sink.lastText(), LedgerStore::NegativeReceipt);
        QVERIFY(s.env->sink.lastText().contains(QStringLiteral("送货单")));
        QCOMPARE(d.grid()->rows(), 1);
    }
};

// 客户对账单: periods, the list, the printed statement and the workbook.
class TestStatementWindow : public QObject
{
    Q_OBJECT
    WindowSession<TfrmStatement> s;

    // 打印预览 pressed, the preview written to a PDF, and the PDF's text.
    static QString printedText(const FormDriver &d, const QString &pdf)
    {
        // Clicks 打印预览, renders the preview's document to pdf, closes the preview and returns
        // pdftotext's layout text. On failure it returns "no preview" or the renderer's error, so
        // the callers' contains checks fail and print that text. If pdftotext is missing or runs
        // past 30 s, the result is empty.
        d.click("btnPrint");
        TfrmPreview *preview = d.w->findChild<TfrmPreview *>();
        if (!preview || preview->pageCount() < 1)
            return QStringLiteral("no preview");
        QString error;
        if (!Report::Renderer::writePdf(preview->document(), pdf, &error))
            return error;
        preview->close();
        QProcess text;
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        text.waitForFinished(30000);
        return QString::fromUtf8(text.readAllStandardOutput());
    }

    // The window with the customer's statement of this month listed.
    FormDriver listed()
    {
        // A new window with the customer typed and queried at the window's default period; the
        // FormDriver is returned by value.
        FormDriver d = s.open();
        d.type("cbbCustomerName", Customer);
        d.click("btnQuery");
        return d;
    }

    // With KAIDAN_GRAB_DIR set, keeps a printed statement there to look at.
    static void keepIfAsked(const QString &pdf, const QString &name)
    {
        // QFile::copy does not overwrite, so a file already in the directory under that name stays
        // as it was.
        const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR");
        if (!dir.isEmpty())
            QFile::copy(pdf, dir + QLatin1Char('/') + name + QStringLiteral(".pdf"));
    }

    // February closes at 100.00; March: a receipt of 30 and a note of 20.
    void fixture()
    {
        // The numbers the statement tests rely on: February's 100.00 note opens March at 100.00,
        // the 30.00 receipt brings it to 70.00 and the 20.00 note to 90.00. The 999.00 note at
        // 2026-04-01 00:00:00 falls just outside March and must appear in no March total.
        loginAs(GlobalHelper::PowerAdmin);
        addNote("2026-02-10 10:00:00", "100.00");
        addReceipt("2026-03-05 09:00:00", 3000);
        addNote("2026-03-10 08:30:00", "20.00");
        addNote("2026-04-01 00:00:00", "999.00");
    }

private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }
    void init() { QVERIFY(s.start().isEmpty()); }
    void cleanup() { s.end(); }

    // The dates show the session's today lies in March 2026, whose previous month has 28 days;
    // both fixed periods lock the date edits.
    void periodChoices_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("editable");
        QTest::newRow("本月") << "本月" << QDate(2026, 3, 1) << QDate(2026, 3, 31) << false;
        QTest::newRow("上月") << "上月" << QDate(2026, 2, 1) << QDate(2026, 2, 28) << false;
    }
    void periodChoices()
    {
        QFETCH(QString, period);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, editable);
        FormDriver d = s.open();
        StatFixture::chooseItem(d.get<QComboBox>("cbbPeriod"), period);
        QCOMPARE(d.get<QDateEdit>("edtBegin")->date(), first);
        QCOMPARE(d.get<QDateEdit>("edtEnd")->date(), last);
        QCOMPARE(d.enabled("edtBegin"), editable);
        // Choosing 自定义 after a fixed period must unlock both date edits again.
        StatFixture::chooseItem(d.get<QComboBox>("cbbPeriod"), QStringLiteral("自定义"));
        QVERIFY(d.enabled("edtBegin") && d.enabled("edtEnd"));
    }

    void listsPrintsAndExports()
    {
        fixture();
        FormDriver d = s.open();
        // Printing stays off until a query has listed something.
        QVERIFY(!d.enabled("btnPrint"));
        d.type("cbbCustomerName", Customer);
        d.click("btnQuery");
        ListGrid *g = d.grid();
        // Header, opening balance, the receipt, the March note and closing balance; the April note
        // is not listed.
        QCOMPARE(g->rows(), 5);
        QCOMPARE(g->rowTexts(1).mid(1), (QStringList{"2026-03-01", "期初余额", "", "", "", "100.00", ""}));
        QCOMPARE(g->rowTexts(2).mid(1),
                 (QStringList{"2026-03-05 09:00:00", "收款", "转账", "", "30.00", "70.00", "货款"}));
        // The note number in column 3 is assigned by the store, so it is compared with itself.
        QCOMPARE(g->rowTexts(3).mid(2, 5), (QStringList{"送货单", g->cell(3, 3), "20.00", "", "90.00"}));
        // Closing row: 20.00 delivered, 30.00 received, balance 100 + 20 − 30 = 90.00.
        QCOMPARE(g->rowTexts(4).mid(1), (QStringList{"2026-03-31", "期末余额", "", "20.00", "30.00", "90.00", ""}));
        // Showing details adds one row for the note's single line, giving 6 rows.
        d.get<QCheckBox>("chkShowDetail")->click();
        QCOMPARE(g->rows(), 6);
        QCOMPARE(g->cell(4, 7), QStringLiteral("角钢 根 1 × 20.00 = 20.00"));
        grabIfAsked(d.w, QStringLiteral("statement"));

        // Printed through the shipped template: a preview, and its PDF.
        const QString pdf = s.env->path("statement.pdf");
        const QString out = printedText(d, pdf);
        // Also expects 90.00 written in Chinese capitals in the configured style.
        for (const QString &expected :
             {Customer, QStringLiteral("期初余额"), QStringLiteral("100.00"), QStringLiteral("70.00"),
              QStringLiteral("90.00"), QStringLiteral("2026-03-01 至 2026-03-31"),
              GlobalHelper::MoneyToChinese(Money::fromCents(9000), GlobalHelper::CapitalStyleSetting())})
            QVERIFY2(out.contains(expected), qPrintable(expected + QStringLiteral("\n") + out));
        if (!qEnvironmentVariable("KAIDAN_GRAB_DIR").isEmpty())
            QFile::copy(pdf, qEnvironmentVariable("KAIDAN_GRAB_DIR") + QStringLiteral("/statement.pdf"));

        // The workbook: dates as dates, amounts as numbers.
        const QString xlsx = s.env->path("statement.xlsx");
        // Must be armed before the click, because btnExportExcel opens the save dialog and waits
        // on it.
        StatFixture::answerSaveDialog(xlsx);
        d.click("btnExportExcel");
        QCOMPARE(s.env->sink.lastText(), QStringLiteral("导出成功！"));
        QProcess py;
        // Prints rows 6 to 8, first six columns: numbers as bare %.2f, anything else as its Python
        // type and value, so "datetime:" proves a date cell and a bare "30.00" a numeric one.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import openpyxl,sys\n"
                                 "ws=openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "f=lambda v:'%.2f'%v if isinstance(v,(int,float)) else type(v).__name__+':'+str(v)\n"
                                 "for row in ws.iter_rows(min_row=6,max_row=8):\n"
                                 "  print('|'.join(f(c.value) for c in row[:6]))\n"),
                  xlsx});
        QVERIFY(py.waitForFinished(30000));
        const QStringList rows = QString::fromUtf8(py.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
        // Empty cells read as None, so blank columns are truly empty, not empty strings.
        QCOMPARE(rows.value(0), QStringLiteral("datetime:2026-03-01 00:00:00|str:期初余额|NoneType:None|NoneType:None|"
                                               "NoneType:None|100.00"));
        QCOMPARE(rows.value(1), QStringLiteral("datetime:2026-03-05 09:00:00|str:收款|str:转账|NoneType:None|"
                                               "30.00|70.00"));
        QVERIFY2(rows.value(2).startsWith(QStringLiteral("datetime:2026-03-10 08:30:00|str:送货单|")),
                 qPrintable(rows.value(2)));
    }

    // A customer's credit limit, when set, is in the statement's summary.
    void creditLimitShown()
    {
        fixture();
        // The update touches every customer; at least one row must exist. 1234500 cents is
        // 12,345.00.
        QVERIFY(ADOHelper::ExecSqlRows(QStringLiteral("UPDATE tb_Customer SET CreditLimit = 1234500"), {}) >= 1);
        FormDriver d = listed();
        const QString summary = d.get<QLabel>("lblSummary")->text();
        QVERIFY2(summary.endsWith(QStringLiteral("信用额度 12,345.00")), qPrintable(summary));
        // On paper too.
        const QString out = printedText(d, s.env->path("limit.pdf"));
        // On paper the label is followed by a full-width colon; on screen by a space.
        QVERIFY2(out.contains(QStringLiteral("信用额度：12,345.00")), qPrintable(out));
        keepIfAsked(s.env->path("limit.pdf"), QStringLiteral("statement-limit"));
    }

    // Returns are notes of the period, counted apart from the deliveries on
    // screen, on paper and in the workbook; without any, one count as before.
    void returnsCountedApart()
    {
        fixture();
        // A 5.00 return and a 7.00 delivery in March: 20 + 7 − 5 = 22.00 delivered net, from 2
        // delivery notes and 1 return.
        DeliveryNote back;
        back.kind = NoteKind::Return;
        back.deliveryDate = at("2026-03-12 15:00:00");
        back.customerName = Customer;
        back.lines << DeliveryLine{QStringLiteral("角钢"), QStringLiteral("根"), QStringLiteral("1"),
                                   QStringLiteral("5.00"), QString()};
        QVERIFY(DeliveryStore::AddNote(back).ok);
        addNote("2026-03-20 10:00:00", "7.00");
        FormDriver d = listed();
        const QString summary = d.get<QLabel>("lblSummary")->text();
        QVERIFY2(summary.contains(QStringLiteral("本期送货 22.00（送货 2 张，退货 1 张）")), qPrintable(summary));
        const QString out = printedText(d, s.env->path("returns.pdf"));
        QVERIFY2(out.contains(QStringLiteral("（送货 2 张，退货 1 张）")), qPrintable(out));
        grabIfAsked(d.w, QStringLiteral("statement-returns"));
        keepIfAsked(s.env->path("returns.pdf"), QStringLiteral("statement-returns"));
        QVERIFY2(!out.contains(QStringLiteral("信用额度")), qPrintable(out)); // none set

        const QString xlsx = s.env->path("returns.xlsx");
        StatFixture::answerSaveDialog(xlsx);
        d.click("btnExportExcel");
        const ExcelHelper::Sheet sheet = ExcelHelper::ReadFirstSheet(xlsx);
        QVERIFY2(sheet.ok, qPrintable(sheet.error));
        // The workbook's last row counts each kind apart, the receipt included.
        QCOMPARE(sheet.rows.value(sheet.rows.size() - 1).mid(0, 2), (QStringList{"本期单据", "送货单 2 张，退货单 1 张，收款 1 笔"}));

        // A period without returns keeps the one count.
        StatFixture::chooseItem(d.get<QComboBox>("cbbPeriod"), QStringLiteral("上月"));
        d.click("btnQuery");
        QVERIFY2(d.get<QLabel>("lblSummary")->text().contains(QStringLiteral("（1 张）")),
                 qPrintable(d.get<QLabel>("lblSummary")->text()));
    }

    // Enter in the customer's name lists the statement, as 查询 does.
    void enterInTheNameQueries()
    {
        fixture();
        FormDriver d = s.open();
        d.type("cbbCustomerName", Customer);
        // Return in the combo's own line edit must query as 查询 does: 5 rows and printing enabled.
        QTest::keyClick(d.get<QComboBox>("cbbCustomerName")->lineEdit(), Qt::Key_Return);
        QCOMPARE(d.grid()->rows(), 5);
        QVERIFY(d.enabled("btnPrint"));
    }

    // A customer paid ahead: 预收, on screen and printed, never a minus.
    void paidInAdvanceReadsAsSuch()
    {
        // Note 1.63, receipt 98,371.00: the balance is 1.63 − 98,371.00 = −98,369.37, which must
        // read 预收 98,369.37 with no minus sign.
        loginAs(GlobalHelper::PowerAdmin);
        addNote("2026-03-02 10:00:00", "1.63");
        addReceipt("2026-03-03 10:00:00", 9837100);
        FormDriver d = s.open();
        d.type("cbbCustomerName", Customer);
        d.click("btnQuery");
        const QString summary = d.get<QLabel>("lblSummary")->text();
        QVERIFY2(summary.contains(QStringLiteral("期末余额 预收 98,369.37")), qPrintable(summary));
        QVERIFY2(!summary.contains(QStringLiteral("信用额度")), qPrintable(summary)); // none set
        grabIfAsked(d.w, QStringLiteral("statement-advance"));
        QCOMPARE(d.grid()->cell(d.grid()->rows() - 1, 6), QStringLiteral("预收 98,369.37"));
        const QString out = printedText(d, s.env->path("advance.pdf"));
        QVERIFY2(out.contains(QStringLiteral("预收 98,369.37")), qPrintable(out));
        QVERIFY2(!out.contains(QStringLiteral("-98")) && !out.contains(QStringLiteral("负")), qPrintable(out));
    }

    // Receipts under a name of no customer are pointed out, and the check
    // moves them to the right customer.
    void orphanReceiptsAreFoundAndMoved()
    {
        // The orphan receipt of 10.00 is under 东风五金厂, so it leaves Customer's closing balance at
        // 90.00 until it is moved, after which it is 90 − 10 = 80.00.
        fixture();
        QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Receipt (ReceiptDate, CustomerName, AmountCents, "
                                                     "Method) VALUES ('2026-03-06 10:00:00', '东风五金厂', 1000, '现金')")));
        FormDriver d = s.open();
        QLabel *notice = d.get<QLabel>("lblOrphans");
        QVERIFY(notice->isVisible());
        grabIfAsked(d.w, QStringLiteral("statement-orphans"));
        QVERIFY2(notice->text().contains(QStringLiteral("1 笔")), qPrintable(notice->text()));
        d.type("cbbCustomerName", Customer);
        d.click("btnQuery");
        QCOMPARE(d.grid()->cell(d.grid()->rows() - 1, 6), QStringLiteral("90.00"));

        // Queued before the click, because btnOrphans opens a modal dialog and the click returns
        // only after it closes; the lambda runs inside that dialog's event loop, and a failing
        // check there returns only from the lambda.
        QTimer::singleShot(0, [] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            auto *grid = dialog->findChild<ListGrid *>(QStringLiteral("sgList"));
            // Header plus the one orphan receipt.
            QCOMPARE(grid->rows(), 2);
            QCOMPARE(grid->cell(1, 3), QStringLiteral("东风五金厂"));
            grabIfAsked(dialog, QStringLiteral("orphan-receipts"));
            const QRect r = grid->visualRect(grid->gridModel()->index(0, 2));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
            FormDriver::typeInto(dialog->findChild<QComboBox *>(QStringLiteral("cbbCustomerName")), Customer);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnMove")), Qt::LeftButton);
            // After the move only the header is left, so the dialog holds no more orphans.
            QCOMPARE(grid->rows(), 1);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnClose")), Qt::LeftButton);
        });
        d.click("btnOrphans");
        QVERIFY(!notice->isVisible());
        QCOMPARE(d.grid()->cell(d.grid()->rows() - 1, 6), QStringLiteral("80.00"));
    }

    // An empty name gives 请选择客户！, and export stays disabled since nothing was listed.
    void asksForACustomer()
    {
        FormDriver d = s.open();
        d.type("cbbCustomerName", QString());
        d.click("btnQuery");
        QCOMPARE(s.env->sink.lastText(), QStringLiteral("请选择客户！"));
        QVERIFY(!d.enabled("btnExportExcel"));
    }
};

KAIDAN_TEST(TestReceiptWindow)
KAIDAN_TEST(TestStatementWindow)
#include "tst_LedgerWindows.moc"
