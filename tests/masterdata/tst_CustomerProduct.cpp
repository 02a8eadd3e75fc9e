/*
 * Drives the customer and product windows through a FormDriver against a test database, as a user
 * would, and checks three things: the text d.msg() reads back, the rows stored in tb_Customer or
 * tb_Product, and what the grid lists. Each test class keeps a WindowSession. init() starts it and
 * seeds rows, cleanup() ends it, and open() hands out a driver for a freshly opened form. Each
 * _data method fills the columns that the test function of the same name reads with QFETCH, one
 * run per row. Stored rows are compared as the "|"-joined strings from QueryRows, so a NULL column
 * shows as an empty field. Many tests also require the env's message sink to stay empty, meaning a
 * refusal is reported in the window and not in a separate box.
 */
#include "ADOHelper.h"
#include "DeliveryEntryPage.h"
#include "FormDriver.h"
#include "GlobalHelper.h"
#include "ProductStore.h"
#include "QueryRows.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmCustomer.h"
#include "ufrmProduct.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace
{

void exec(const QString &sql, const QVariantList &params = {})
{
    // Only a negative row count counts as failure. A statement that touches no rows, such as a
    // DELETE on an empty table, still passes, and the SQL text is printed when it fails.
    QVERIFY2(ADOHelper::ExecSqlRows(sql, params) >= 0, qPrintable(sql));
}

} // namespace

// Exercises TfrmCustomer. init() leaves two customers, ACME with ID 1 and O'Neil with ID 2, so a
// customer added in a test gets ID 3.
class TestCustomerForm : public QObject
{
    Q_OBJECT
    WindowSession<TfrmCustomer> s;
    FormDriver open() { return s.open(); }
    // Types the values of v, in order, into code, name, real name, phone and address.
    // QStringList::value gives an empty string past the end of the list, so a short list blanks
    // the remaining fields. For example, {"", "acme"} types "acme" as the name and empties the
    // other four edits; an empty list clears all five.
    static void fill(const FormDriver &d, const QStringList &v)
    {
        const char *names[] = {"edtCode", "edtCustomerName", "edtRealName", "edtPhone", "edtAddress"};
        for (int i = 0; i < 5; ++i)
            d.type(names[i], v.value(i));
    }
    // Gives one string per customer in ID order, as
    // ID|Code|CustomerName|CustomerRealName|CustomerPhone|CustomerAddress. The seeded O'Neil row,
    // with no real name, phone or address, reads "2|ON|O'Neil|||".
    static QStringList customers() { return QueryRows(QStringLiteral("SELECT ID, Code, CustomerName, CustomerRealName, CustomerPhone, CustomerAddress FROM tb_Customer ORDER BY ID")); }

private slots:
    void init()
    {
        // start() returns an error text, and an empty text means the session is ready for open().
        const QString error = s.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The doubled quote is SQL escaping, so the stored name is O'Neil, with one apostrophe.
        exec(QStringLiteral("INSERT INTO tb_Customer(Code, CustomerName) VALUES('AC', 'ACME'), ('ON', 'O''Neil')"));
    }
    void cleanup() { s.end(); }

    // An empty "stored" means the add must be refused and leave only the two seeded customers.
    void add_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");
        // Spaces around the code, name and address are dropped before storing. The new row gets ID
        // 3, and the inner spaces of the address are kept.
        QTest::newRow("new, trimmed") << QStringList{" ZS ", " 张三五金 ", "张三", "138", " 北京路 1 号 "}
                                      << QStringLiteral("提示: 增加成功！")
                                      << QStringLiteral("3|ZS|张三五金|张三|138|北京路 1 号");
        // "acme" clashes with the stored "ACME", so the name check ignores letter case.
        QTest::newRow("other case") << QStringList{"", "acme"} << QStringLiteral("提示: 客户名称已存在！") << QString();
        // The leading space is trimmed before the comparison, and the apostrophe still matches the
        // stored O'Neil.
        QTest::newRow("quote twice") << QStringList{"", " O'Neil"} << QStringLiteral("提示: 客户名称已存在！")
                                     << QString();
        // With every field blank the customer is still added, and all five text columns of row 3
        // read empty.
        QTest::newRow("all empty") << QStringList{} << QStringLiteral("提示: 增加成功！") << QStringLiteral("3|||||");
    }
    void add()
    {
        QFETCH(QStringList, input);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        FormDriver d = open();
        fill(d, input);
        d.click("btnAdd");
        QCOMPARE(d.msg(), message);
        // A refused add leaves 2 rows and an accepted one leaves 3.
        QCOMPARE(customers().size(), stored.isEmpty() ? 2 : 3);
        if (!stored.isEmpty()) {
            QCOMPARE(customers().last(), stored);
            // The group box title carries the new total after a successful add.
            QCOMPARE(d.get<QGroupBox>("gbList")->title(), QStringLiteral("客户总数: 3"));
            // A successful add empties the name edit, ready for the next entry.
            QVERIFY(d.edit("edtCustomerName")->text().isEmpty());
        }
        QCOMPARE(s.env->sink.messages.size(), 0);
    }

    // A second customer without a name is refused like any duplicate.
    void emptyNameOnce()
    {
        // The form starts with blank fields, so this first press adds a customer with an empty
        // name.
        FormDriver d = open();
        d.click("btnAdd");
        QCOMPARE(d.msg(), QStringLiteral("提示: 增加成功！"));
        // The second press meets the blank-named customer stored by the first press, and it is
        // refused as a duplicate.
        d.click("btnAdd");
        QCOMPARE(d.msg(), QStringLiteral("提示: 客户名称已存在！"));
    }

    void change_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("new name") << QStringLiteral("奥尼尔") << QStringLiteral("提示: 修改成功！");
        // Changing O'Neil to "o'neil" compares the name against its own record, and that is not a
        // clash.
        QTest::newRow("own name, other case") << QStringLiteral("o'neil") << QStringLiteral("提示: 修改成功！");
        // "Acme" differs from ACME only in case, and it belongs to another customer, so the change
        // is refused.
        QTest::newRow("another customer's") << QStringLiteral("Acme") << QStringLiteral("提示: 客户名称已存在！");
    }
    void change()
    {
        QFETCH(QString, name);
        QFETCH(QString, message);
        FormDriver d = open();
        // findRow(3, …) looks for the grid row whose column 3 holds the name, and clickRow loads
        // that customer into the edits.
        d.clickRow(d.findRow(3, QStringLiteral("O'Neil")));
        // Checks that the click loaded the right record, whose code is ON.
        QCOMPARE(d.edit("edtCode")->text(), QStringLiteral("ON"));
        d.type("edtCustomerName", name);
        d.type("edtPhone", QStringLiteral("555"));
        d.click("btnUpdate");
        QCOMPARE(d.msg(), message);
        // Success is recognised by the message ending in 成功！.
        const bool done = message.endsWith(QStringLiteral("成功！"));
        // On success, row 2 holds the new name and phone 555, and real name and address stay
        // empty. On a refusal, neither the name nor the phone is written.
        QCOMPARE(customers().last(),
                 done ? QStringLiteral("2|ON|%1||555|").arg(name) : QStringLiteral("2|ON|O'Neil|||"));
        // After a change the record is let go: a second press cannot blank it.
        QCOMPARE(d.enabled("btnUpdate"), !done);
        QCOMPARE(d.enabled("btnDelete"), !done);
    }

    // A credit limit is optional; given, it is a non-negative amount, kept
    // in cents and listed with two decimals. A bad one names the field and
    // stores nothing.
    void creditLimit_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // "stored" is CreditLimit cast to text, in cents, or the word NULL when the column is
        // empty.
        QTest::addColumn<QString>("stored"); // cents, or NULL
        QTest::addColumn<QString>("listed");
        QTest::newRow("none") << "" << "提示: 修改成功！" << "NULL" << "";
        // Surrounding spaces and a thousands separator are accepted. 5,000.5 becomes 500050 cents
        // and is listed as 5000.50.
        QTest::newRow("amount") << " 5,000.5 " << "提示: 修改成功！" << "500050" << "5000.50";
        QTest::newRow("zero") << "0" << "提示: 修改成功！" << "0" << "0.00";
        // In this row and the two after it the change is refused, so the 100 cents set by the test
        // stay and the list still shows 1.00.
        QTest::newRow("negative") << "-1" << "提示: 信用额度“-1”不能是负数！" << "100" << "1.00";
        QTest::newRow("words") << "一千" << "提示: 信用额度“一千”不是有效的数字！" << "100" << "1.00";
        QTest::newRow("third decimal") << "1.005" << "提示: 信用额度“1.005”最多只能有两位小数！" << "100" << "1.00";
    }
    void creditLimit()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QFETCH(QString, listed);
        // Puts 100 cents on O'Neil before the form opens, and the edit shows it as 1.00.
        exec(QStringLiteral("UPDATE tb_Customer SET CreditLimit = 100 WHERE Code = 'ON'"));
        FormDriver d = open();
        d.clickRow(d.findRow(3, QStringLiteral("O'Neil")));
        QCOMPARE(d.edit("edtCreditLimit")->text(), QStringLiteral("1.00"));
        d.type("edtCreditLimit", typed);
        d.click("btnUpdate");
        QCOMPARE(d.msg(), message);
        // COALESCE over the text cast tells a NULL limit apart from zero: an empty limit reads
        // "NULL", while a limit of 0 reads "0".
        QCOMPARE(QueryRows(QStringLiteral("SELECT COALESCE(CAST(CreditLimit AS TEXT), 'NULL') FROM tb_Customer "
                                          "WHERE Code = 'ON'")),
                 QStringList{stored});
        // Column 7 of the grid lists the credit limit. It is re-read after the update, so it
        // reflects the reloaded list.
        QCOMPARE(d.grid()->cell(d.findRow(3, QStringLiteral("O'Neil")), 7), listed);
        QCOMPARE(s.env->sink.messages.size(), 0);
    }

    void deleteTwice()
    {
        FormDriver d = open();
        d.clickRow(d.findRow(3, QStringLiteral("ACME")));
        d.click("btnDelete");
        QCOMPARE(d.msg(), QStringLiteral("提示: 删除成功！"));
        QCOMPARE(customers(), QStringList{QStringLiteral("2|ON|O'Neil|||")});
        // After a delete the record is released, and the delete button stays disabled until a row
        // is picked again.
        QVERIFY(!d.enabled("btnDelete"));
        // Row 1 is now O'Neil, the only customer left, and picking it enables delete again.
        d.clickRow(1);
        // The customer is removed behind the form's back, so the following delete affects nothing
        // and reports 删除失败.
        exec(QStringLiteral("DELETE FROM tb_Customer"));
        d.click("btnDelete");
        QCOMPARE(d.msg(), QStringLiteral("提示: 删除失败！"));
    }

    // The search box narrows the list as the user types; a click on a
    // filtered row still picks that customer.
    void searchAsYouType()
    {
        // The third customer's address contains "acme", so the search below matches ACME by name
        // and 李四建材 by address, ignoring case.
        exec(QStringLiteral("INSERT INTO tb_Customer(Code, CustomerName, CustomerAddress) VALUES('LS', '李四建材', "
                            "'acme 路')"));
        FormDriver d = open();
        QCOMPARE(d.grid()->dataRows(), 3);
        d.type("edtSearch", QStringLiteral("ACM"));
        QCOMPARE(d.grid()->dataRows(), 2); // name and address match
        // Column 0 of the first filtered row reads 1.
        QCOMPARE(d.grid()->cell(1, 0), QStringLiteral("1"));
        // The title shows both the full count and the filtered count.
        QCOMPARE(d.get<QGroupBox>("gbList")->title(), QStringLiteral("客户总数: 3（筛选出 2）"));
        d.type("edtSearch", QStringLiteral("李四"));
        QCOMPARE(d.grid()->dataRows(), 1);
        // The click on the only filtered row has to load 李四建材 and not whichever customer sits in
        // that row of the unfiltered list.
        d.clickRow(1);
        QCOMPARE(d.edit("edtCustomerName")->text(), QStringLiteral("李四建材"));
        // An empty search brings back every customer.
        d.type("edtSearch", QString());
        QCOMPARE(d.grid()->dataRows(), 3);
    }

    // Each customer's deliveries minus receipts, sorted by a heading click.
    void balanceColumnSorts()
    {
        // 张三 has no deliveries, so its balance is 0.00.
        exec(QStringLiteral("INSERT INTO tb_Customer(CustomerName) VALUES('张三')"));
        // Both 'acme' and 'ACME' count for ACME, because customer names match ignoring case.
        // TotalMoney is in yuan, so ACME's deliveries come to 100.5 + 0.1 = 100.6.
        exec(QStringLiteral("INSERT INTO tb_DeliveryMain(DeliveryNO, DeliveryDate, CustomerName, TotalMoney) VALUES "
                            "('N1', '2026-03-01 08:00:00', 'acme', 100.5), ('N2', '2026-03-02 08:00:00', 'O''Neil', 300),"
                            " ('N3', '2026-03-03 08:00:00', 'ACME', 0.1)"));
        // AmountCents 2000 is 20.00 yuan, which gives ACME 100.6 − 20.00 = 80.60. O'Neil keeps
        // 300.00.
        exec(QStringLiteral("INSERT INTO tb_Receipt(ReceiptDate, CustomerName, AmountCents, Method) VALUES "
                            "('2026-03-05 08:00:00', 'ACME', 2000, '现金')"));
        FormDriver d = open();
        // Column 8 of the grid is the receivable balance.
        QCOMPARE(d.grid()->headings().value(8), QStringLiteral("应收余额"));
        // Lists each data row, starting at grid row 1, as name=balance, reading column 3 for the
        // name and column 8 for the balance.
        auto column = [&d] {
            QStringList out;
            for (int r = 1; r < d.grid()->rows(); ++r)
                out << d.grid()->cell(r, 3) + QLatin1Char('=') + d.grid()->cell(r, 8);
            return out;
        };
        // Before any sort, the customers come newest first: 张三 (ID 3), O'Neil (ID 2), ACME (ID 1).
        QCOMPARE(column(), (QStringList{"张三=0.00", "O'Neil=300.00", "ACME=80.60"}));
        QHeaderView *header = d.grid()->horizontalHeader();
        // Clicks 5 pixels inside the left edge of the section, at half the header's height, in the
        // header viewport, which is where a user's click lands.
        auto clickHeading = [header](int col) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(col) + 5, header->height() / 2));
        };
        // The first click on the balance heading sorts it ascending, as numbers: 0.00, then 80.60,
        // then 300.00.
        clickHeading(8);
        QCOMPARE(column(), (QStringList{"张三=0.00", "ACME=80.60", "O'Neil=300.00"}));
        // The top row is 张三, the customer with ID 3, yet its column 0 reads 1, so column 0 follows
        // the shown order.
        QCOMPARE(d.grid()->cell(1, 0), QStringLiteral("1"));
        // A second click on the same heading reverses the order.
        clickHeading(8);
        QCOMPARE(column(), (QStringList{"O'Neil=300.00", "ACME=80.60", "张三=0.00"}));
        // Row 2 of the descending order is ACME, and the click must map through the sort to that
        // record.
        d.clickRow(2);
        QCOMPARE(d.edit("edtCustomerName")->text(), QStringLiteral("ACME"));
        // Clicking column 0 brings back the newest-first order.
        clickHeading(0);
        QCOMPARE(column(), (QStringList{"张三=0.00", "O'Neil=300.00", "ACME=80.60"}));
    }

    // A customer with an open balance is deleted knowingly; a new customer
    // of that name takes over the notes and receipts only when asked to.
    void deleteAndNameAgainTellsTheBalance()
    {
        // Gives ACME 100.5 in deliveries on one note.
        exec(QStringLiteral("INSERT INTO tb_DeliveryMain(DeliveryNO, DeliveryDate, CustomerName, TotalMoney) VALUES "
                            "('N1', '2026-03-01 08:00:00', 'ACME', 100.5)"));
        // The receipt is booked under the full-width ＡＣＭＥ and still counts against ACME, so the
        // balance is 100.5 − 20.00 = 80.50.
        exec(QStringLiteral("INSERT INTO tb_Receipt(ReceiptDate, CustomerName, AmountCents, Method) VALUES "
                            "('2026-03-05 08:00:00', 'ＡＣＭＥ', 2000, '现金')"));
        FormDriver d = open();
        d.clickRow(d.findRow(3, QStringLiteral("ACME")));
        // The queued false answers the delete's confirmation with 否, so the first delete is
        // cancelled, as the count of 2 below shows.
        s.env->sink.answers = {false};
        d.click("btnDelete");
        const QString asked = s.env->sink.lastText();
        // The question names the open balance, 80.50, and the single delivery note.
        QVERIFY2(asked.contains(QStringLiteral("80.50")) && asked.contains(QStringLiteral("1 张送货单")),
                 qPrintable(asked));
        QCOMPARE(customers().size(), 2);
        d.clickRow(d.findRow(3, QStringLiteral("ACME")));
        // With the queued answer used up, this delete goes ahead and leaves only O'Neil.
        d.click("btnDelete");
        QCOMPARE(customers().size(), 1);

        // The same name again: asked; 否 keeps the records apart (nothing added).
        s.env->sink.clear();
        s.env->sink.answers = {false};
        // "acme" differs in case from the deleted ACME, but its notes and receipts are still
        // found, and the add asks first.
        fill(d, {"", "acme"});
        d.click("btnAdd");
        QCOMPARE(s.env->sink.count(MessageSink::Kind::Confirm), 1);
        QVERIFY(s.env->sink.lastText().contains(QStringLiteral("80.50")));
        QCOMPARE(customers().size(), 1);
        // A 是 answer lets the same add through, and the new customer takes over the old records.
        s.env->sink.answers = {true};
        d.click("btnAdd");
        QCOMPARE(customers().size(), 2);
        // A name nothing is booked under is added without a question.
        s.env->sink.clear();
        // A name with nothing booked under it skips the confirmation.
        fill(d, {"", "新客户"});
        d.click("btnAdd");
        QCOMPARE(s.env->sink.count(MessageSink::Kind::Confirm), 0);
        QCOMPARE(customers().size(), 3);
    }

    // Balances are read, never typed: shown grouped.
    void balanceIsGrouped()
    {
        exec(QStringLiteral("INSERT INTO tb_DeliveryMain(DeliveryNO, DeliveryDate, CustomerName, TotalMoney) VALUES "
                            "('N1', '2026-03-01 08:00:00', 'ACME', 11140)"));
        FormDriver d = open();
        const int row = d.findRow(3, QStringLiteral("ACME"));
        // The driver's cell() text reads 11140.00, while the model's display data for the same
        // cell carries a thousands separator.
        QCOMPARE(d.grid()->cell(row, 8), QStringLiteral("11140.00"));
        // Grid row numbers count data rows from 1, so the model row is one less.
        QCOMPARE(d.grid()->model()->index(row - 1, 8).data().toString(), QStringLiteral("11,140.00"));
    }

    // A customer added or renamed here is offered by the open entry page at
    // once, without its refresh button.
    void entryPageCompletesAtOnce()
    {
        // A delivery entry page is prepared in the same process before the customer form changes
        // anything. Its customer combo is then checked, without any refresh, after an add and
        // after a rename.
        DeliveryEntryPage entry;
        entry.prepare();
        auto *names = entry.findChild<QComboBox *>(QStringLiteral("cbbCustomerName"));
        FormDriver d = open();
        fill(d, {QString(), QStringLiteral("新客户甲")});
        d.click("btnAdd");
        QVERIFY(names->findText(QStringLiteral("新客户甲")) >= 0);
        d.clickRow(d.findRow(3, QStringLiteral("ACME")));
        d.type("edtCustomerName", QStringLiteral("ACME 建材"));
        d.click("btnUpdate");
        QVERIFY(names->findText(QStringLiteral("ACME 建材")) >= 0);
        // After the rename, the old name is gone from the combo as well.
        QCOMPARE(names->findText(QStringLiteral("ACME")), -1);
    }

    // Each field stops at its cap as it is typed, and says so.
    void typedNamesAreCapped()
    {
        FormDriver d = open();
        // 205 characters are typed, and the edit keeps only the first 200.
        d.type("edtCustomerName", QString(205, QLatin1Char('n')));
        QCOMPARE(d.edit("edtCustomerName")->text().size(), 200);
        QCOMPARE(d.msg(), QStringLiteral("提示: 客户名称最多 200 个字！"));
    }

    void refreshAndGrab()
    {
        FormDriver d = open();
        // The row is inserted after the form opened, so only the refresh button brings it into the
        // list.
        exec(QStringLiteral("INSERT INTO tb_Customer(CustomerName) VALUES('王五')"));
        d.click("btnRefreshStudent");
        // The new customer is newest, so it is listed in row 1.
        QCOMPARE(d.grid()->cell(1, 3), QStringLiteral("王五"));
        d.clickRow(2);
        grabIfAsked(s.form.get(), QStringLiteral("TfrmCustomer"));
    }
};

// Exercises TfrmProduct. init() leaves BOLT with ID 1 at price 0.5, and the unit list holds
// exactly 箱 and 个.
class TestProductForm : public QObject
{
    Q_OBJECT
    WindowSession<TfrmProduct> s;
    FormDriver open() { return s.open(); }
    // Gives one string per product in ID order, as ID|Code|Name|Unit|Price|Remark.
    static QStringList products() { return QueryRows(QStringLiteral("SELECT ID, Code, Name, Unit, Price, Remark FROM tb_Product ORDER BY ID")); }

private slots:
    void init()
    {
        const QString error = s.start();
        QVERIFY2(error.isEmpty(), qPrintable(error));
        exec(QStringLiteral("INSERT INTO tb_Product(Code, Name, Unit, Price, Remark) VALUES('LS', 'BOLT', '个', "
                            "0.5, '')"));
        // Clearing tb_ProductUnit first fixes the choices at two. 个 is inserted last, which puts
        // it first in the newest-first combo.
        exec(QStringLiteral("DELETE FROM tb_ProductUnit"));
        exec(QStringLiteral("INSERT INTO tb_ProductUnit(Name) VALUES('箱'), ('个')"));
    }
    void cleanup() { s.end(); }

    void add_data()
    {
        // An empty "focus" means the test does not check which widget ends up with focus.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("price"); // set as if pasted, past the key filter
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("focus");
        // With both fields empty, the name is checked first, so focus goes to the name edit.
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "提示: 请填写名称！"
                                    << "edtName";
        // A price of spaces only counts as not filled in.
        QTest::newRow("no price") << "螺母"
                                  << " "
                                  << "提示: 请填写单价！"
                                  << "edtPrice";
        QTest::newRow("lone minus") << "螺母"
                                    << "-"
                                    << "提示: 单价不是有效的数字！"
                                    << "edtPrice";
        QTest::newRow("lone dot") << "螺母"
                                  << "."
                                  << "提示: 单价不是有效的数字！"
                                  << "edtPrice";
        QTest::newRow("letters") << "螺母"
                                 << "12元"
                                 << "提示: 单价不是有效的数字！"
                                 << "edtPrice";
        // A price with 13 digits is refused as out of range, not as an invalid number.
        QTest::newRow("too large") << "螺母"
                                   << "1000000000000"
                                   << "提示: 单价超出范围！"
                                   << "edtPrice";
        QTest::newRow("third decimal") << "螺母"
                                       << "2.005"
                                       << "提示: 单价最多只能有两位小数！"
                                       << "edtPrice";
        // "bolt" clashes with the stored BOLT, ignoring case.
        QTest::newRow("other case") << "bolt"
                                    << "1"
                                    << "提示: 产品名称已存在！"
                                    << "";
        // Cents are the smallest step: a third decimal is refused, not
        // rounded away unseen.
        QTest::newRow("three decimals") << "螺母"
                                        << "2.005"
                                        << "提示: 单价最多只能有两位小数！"
                                        << "edtPrice";
        // The name is trimmed, and the price "２.０1", with full-width digits, is read as 2.01. The
        // unit " 箱 " is stored trimmed as 箱.
        QTest::newRow("good") << " 螺母 "
                              << QStringLiteral("２.０1")
                              << "提示: 增加成功！"
                              << "";
    }
    void add()
    {
        QFETCH(QString, name);
        QFETCH(QString, price);
        QFETCH(QString, message);
        QFETCH(QString, focus);
        FormDriver d = open();
        d.type("edtName", name);
        // setText bypasses the key filter that the priceKeys rows test, so text that cannot be
        // typed still reaches validation.
        d.edit("edtPrice")->setText(price);
        FormDriver::typeInto(d.get<QComboBox>("cbUnit"), QStringLiteral(" 箱 "));
        d.click("btnAdd");
        QCOMPARE(d.msg(), message);
        QCOMPARE(s.env->sink.messages.size(), 0); // refused in the window, no database error box
        // A refusal moves focus to the field at fault.
        if (!focus.isEmpty())
            QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        if (message.endsWith(QStringLiteral("成功！"))) {
            // The new product gets ID 2 and an empty code, and its unit and price are stored
            // trimmed and as 2.01.
            QCOMPARE(products().last(), QStringLiteral("2||螺母|箱|2.01|"));
            // The new product is newest, so it is listed first, with its price in column 5.
            QCOMPARE(d.grid()->cell(1, 5), QStringLiteral("2.01"));
            // Code, name and price are emptied; the unit stays for the next product.
            QVERIFY(d.edit("edtName")->text().isEmpty() && d.edit("edtPrice")->text().isEmpty());
            // The combo still holds the text exactly as typed, spaces included, while the stored
            // unit is trimmed.
            QCOMPARE(d.get<QComboBox>("cbUnit")->currentText(), QStringLiteral(" 箱 "));
        } else {
            QCOMPARE(products().size(), 1);
        }
    }

    void priceKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("shown");
        // Typed characters only: a second point, a minus after the first
        // character and anything that is no digit are dropped as typed.
        QTest::newRow("second dot and late minus dropped") << "1.5.2a-"
                                                           << "1.52";
        QTest::newRow("leading minus") << "-3"
                                       << "-3";
        // The comma, "e" and "+" are all dropped, so neither thousands separators nor exponents
        // can be typed.
        QTest::newRow("letters and separators dropped") << "a1b,2e+"
                                                        << "12";
        // Full-width digits and point are kept as typed, not converted to ASCII.
        QTest::newRow("full-width digits") << QStringLiteral("１２．５")
                                           << QStringLiteral("１２．５");
        // The ASCII "." comes first, so the full-width point counts as a second point and is
        // dropped, and so is the late full-width minus. That leaves １.５２.
        QTest::newRow("full-width second point") << QStringLiteral("１.５．２－")
                                                 << QStringLiteral("１.５２");
        QTest::newRow("three decimals kept, refused on storing") << "2.005"
                                                                 << "2.005";
    }
    void priceKeys()
    {
        QFETCH(QString, keys);
        QFETCH(QString, shown);
        FormDriver d = open();
        d.type("edtPrice", keys);
        QCOMPARE(d.edit("edtPrice")->text(), shown);
    }

    void rowClickAndChange()
    {
        FormDriver d = open();
        auto *unit = d.get<QComboBox>("cbUnit");
        // Only the two units seeded by init() are offered.
        QCOMPARE(unit->count(), 2);
        QCOMPARE(unit->itemText(0), QStringLiteral("个")); // newest first
        // No unit is picked when the form opens.
        QVERIFY(unit->currentText().isEmpty());
        // 桶 is not among the unit choices. Clearing the form and calling LoadList makes the grid
        // pick up this change.
        exec(QStringLiteral("UPDATE tb_Product SET Unit = '桶'"));
        d.click("btnClean");
        s.form->LoadList();
        d.clickRow(1);
        // The stored 0.5 is shown with two decimals.
        QCOMPARE(d.edit("edtPrice")->text(), QStringLiteral("0.50"));
        QCOMPARE(unit->currentIndex(), -1); // not among the choices: shown as text
        QCOMPARE(unit->currentText(), QStringLiteral("桶"));
        d.type("edtPrice", QStringLiteral("0.75"));
        d.click("btnUpdate");
        QCOMPARE(d.msg(), QStringLiteral("提示: 修改成功！"));
        // The update keeps the unlisted unit 桶 and stores the new price.
        QCOMPARE(products(), QStringList{QStringLiteral("1|LS|BOLT|桶|0.75|")});
        QVERIFY(!d.enabled("btnUpdate"));
        // A unit added meanwhile is offered after the refresh button.
        exec(QStringLiteral("INSERT INTO tb_ProductUnit(Name) VALUES('米')"));
        QTest::mouseClick(d.get<QToolButton>("imgRefreshProUnit"), Qt::LeftButton);
        // After the refresh, the newly added 米 heads the combo, newest first.
        QCOMPARE(unit->itemText(0), QStringLiteral("米"));
        d.clickRow(1);
        grabIfAsked(s.form.get(), QStringLiteral("TfrmProduct"));
    }

    // A barcode is optional and leads to one product only: a second product
    // with the same one is refused with the holder's name, on adding and on
    // changing alike; none at all is no clash.
    void barcodes_data()
    {
        QTest::addColumn<bool>("change"); // change BOLT rather than add 螺母
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("stored"); // name|barcode, by ID
        // The spaces around the barcode are trimmed before storing.
        QTest::newRow("add new") << false << " 6901234567892 " << "提示: 增加成功！"
                                 << QStringList{"BOLT|690000000001", "螺母|6901234567892"};
        // Leaving the barcode empty is accepted, and 螺母 is stored with none.
        QTest::newRow("add none") << false << "" << "提示: 增加成功！" << QStringList{"BOLT|690000000001", "螺母|"};
        QTest::newRow("add taken") << false << "690000000001" << "提示: 条码“690000000001”已用于产品“BOLT”！"
                                   << QStringList{"BOLT|690000000001"};
        // A space inside the barcode is refused, and nothing is added.
        QTest::newRow("add with a space") << false << "6900 01" << "提示: 条码“6900 01”不能含空格或控制字符！"
                                          << QStringList{"BOLT|690000000001"};
        // BOLT keeping its own barcode is not a clash with itself.
        QTest::newRow("change keeps its own") << true << "690000000001" << "提示: 修改成功！"
                                              << QStringList{"BOLT|690000000001"};
        QTest::newRow("change to none") << true << "" << "提示: 修改成功！" << QStringList{"BOLT|"};
    }
    void barcodes()
    {
        QFETCH(bool, change);
        QFETCH(QString, barcode);
        QFETCH(QString, message);
        QFETCH(QStringList, stored);
        // Gives BOLT the barcode that the "taken" rows clash with.
        exec(QStringLiteral("UPDATE tb_Product SET Barcode = '690000000001'"));
        FormDriver d = open();
        if (change) {
            d.clickRow(1);
            QCOMPARE(d.edit("edtBarcode")->text(), QStringLiteral("690000000001"));
        } else {
            d.type("edtName", QStringLiteral("螺母"));
            d.type("edtPrice", QStringLiteral("1"));
        }
        d.type("edtBarcode", barcode);
        d.click(change ? "btnUpdate" : "btnAdd");
        QCOMPARE(d.msg(), message);
        QCOMPARE(QueryRows(QStringLiteral("SELECT Name, COALESCE(Barcode, '') FROM tb_Product ORDER BY ID")), stored);
        // No product is ever stored with an empty barcode: a missing barcode is stored as NULL,
        // which COALESCE shows as empty.
        QCOMPARE(QueryRows(QStringLiteral("SELECT COUNT(*) FROM tb_Product WHERE Barcode = ''")), QStringList{"0"});
        QCOMPARE(s.env->sink.messages.size(), 0);
    }

    // A cost price is optional, a non-negative amount kept in cents, and
    // the administrator's alone: for anyone else the field and the column
    // are not shown, a change keeps the stored cost, and the store itself
    // refuses a cost from them.
    void costPrice_data()
    {
        QTest::addColumn<QString>("power");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored"); // cents, or NULL
        QTest::addColumn<QString>("listed");
        // The two power levels come from GlobalHelper, and each row runs the test as one of them.
        const QString admin = GlobalHelper::PowerAdmin, user = GlobalHelper::PowerUser;
        QTest::newRow("none") << admin << "" << "提示: 修改成功！" << "NULL" << "";
        QTest::newRow("amount") << admin << " 1,234.5 " << "提示: 修改成功！" << "123450" << "1234.50";
        QTest::newRow("zero") << admin << "0" << "提示: 修改成功！" << "0" << "0.00";
        QTest::newRow("negative") << admin << "-0.3" << "提示: 成本价“-0.3”不能是负数！" << "30" << "0.30";
        QTest::newRow("words") << admin << "三毛" << "提示: 成本价“三毛”不是有效的数字！" << "30" << "0.30";
        // For an ordinary user the stored 30 cents survive the change, and column 8 lists nothing.
        QTest::newRow("ordinary user keeps it") << user << "" << "提示: 修改成功！" << "30" << "";
    }
    void costPrice()
    {
        QFETCH(QString, power);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QFETCH(QString, listed);
        // The current power is saved so the line at the end of the test can restore it for later
        // tests.
        const QString before = GlobalHelper::CurrentPower;
        loginAs(power);
        // 30 cents, which an administrator sees as 0.30.
        exec(QStringLiteral("UPDATE tb_Product SET CostPrice = 30"));
        FormDriver d = open();
        const bool admin = power == GlobalHelper::PowerAdmin;
        // isVisibleTo checks visibility relative to the form, so the result does not depend on
        // whether the window itself is on screen.
        QCOMPARE(d.edit("edtCostPrice")->isVisibleTo(s.form.get()), admin);
        QCOMPARE(d.grid()->isColumnHidden(8), !admin);
        d.clickRow(1);
        QCOMPARE(d.edit("edtCostPrice")->text(), admin ? QStringLiteral("0.30") : QString());
        d.type("edtCostPrice", typed);
        // A valid price is typed so that the update does not fail for a reason unrelated to the
        // cost.
        d.type("edtPrice", QStringLiteral("0.8"));
        d.click("btnUpdate");
        QCOMPARE(d.msg(), message);
        QCOMPARE(QueryRows(QStringLiteral("SELECT COALESCE(CAST(CostPrice AS TEXT), 'NULL') FROM tb_Product")),
                 QStringList{stored});
        QCOMPARE(d.grid()->cell(1, 8), listed);
        grabIfAsked(s.form.get(), QStringLiteral("product-cost-") + QTest::currentDataTag());

        // Below the window: a cost from an ordinary user goes nowhere.
        loginAs(GlobalHelper::PowerUser);
        // ProductStore is called directly, without the window, to show that the store refuses a
        // cost from a non-administrator by itself.
        ProductStore store;
        const QString id = QueryRows(QStringLiteral("SELECT ID FROM tb_Product")).value(0);
        // The cost 9 is the last of the seven fields. The update is Invalid, and the store reports
        // CostAdminOnly.
        QCOMPARE(store.update(id, {"LS", "BOLT", "个", "0.5", "", "", "9"}), EditResult::Invalid);
        QCOMPARE(store.problem(), ProductStore::CostAdminOnly);
        QCOMPARE(store.add({"", "螺母", "个", "1", "", "", "9"}), EditResult::Invalid);
        // Neither direct call changed the stored cost.
        QCOMPARE(QueryRows(QStringLiteral("SELECT COALESCE(CAST(CostPrice AS TEXT), 'NULL') FROM tb_Product")),
                 QStringList{stored});
        QCOMPARE(s.env->sink.messages.size(), 0);
        GlobalHelper::CurrentPower = before;
    }
};

KAIDAN_TEST(TestCustomerForm)
KAIDAN_TEST(TestProductForm)
#include "tst_CustomerProduct.moc"
