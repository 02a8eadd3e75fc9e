#include "ADOHelper.h"
#include "Database.h"
#include "CustomerPrices.h"
#include "DeliveryEntryPage.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "ListGrid.h"
#include "SqlDialect.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTest>

// The entry page fills a picked product with the customer's last price and
// says where it comes from; the picker lists both prices.
class TestEntryLastPrice : public QObject
{
    Q_OBJECT
    static void keys(const QString &text)
    {
        for (QChar c : text) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
            QCoreApplication::processEvents();
        }
    }

    // The page on screen with 华星商行 chosen by its code.
    static void showForCustomer(DeliveryEntryPage &page)
    {
        page.resize(1100, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        page.prepare();
        auto *combo = page.findChild<QComboBox *>(QStringLiteral("cbbCustomerName"));
        combo->setFocus();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("HX"));
    }

    // "ls" typed into the product cell of a line: the picker lists the screw.
    static void typeScrew(ListGrid *grid, int row)
    {
        grid->setFocus();
        grid->setCurrentCell(row, 1);
        keys(QStringLiteral("ls"));
    }

    // 华星商行 bought the screw at 0.45 where the list says 0.50; the note
    // may name it in another width or case than the product list.
    static DeliveryStore::Result boughtBefore(const QString &asWritten = QStringLiteral("不锈钢螺丝 M8"))
    {
        loginAs(GlobalHelper::PowerAdmin);
        ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName) VALUES ('HX', '华星商行')"));
        ADOHelper::InsertData(QStringLiteral(
            "INSERT INTO tb_Product (Code, Name, Unit, Price) VALUES ('LS8', '不锈钢螺丝 M8', '个', 0.5)"));
        DeliveryNote earlier;
        earlier.deliveryDate = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        earlier.customerName = QStringLiteral("华星商行");
        earlier.lines << DeliveryLine{asWritten, QStringLiteral("个"), QStringLiteral("100"),
                                      QStringLiteral("0.45"), QString()};
        return DeliveryStore::AddNote(earlier);
    }

private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    void pickerAndLineTakeTheLastPrice()
    {
        TestEnv env;
        QVERIFY(env.ok());
        const DeliveryStore::Result stored = boughtBefore();
        QVERIFY(stored.ok);

        DeliveryEntryPage page;
        showForCustomer(page);
        auto *combo = page.findChild<QComboBox *>(QStringLiteral("cbbCustomerName"));
        QCOMPARE(combo->currentText(), QStringLiteral("华星商行"));

        ListGrid *grid = page.lineGrid();
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        keys(QStringLiteral("ls"));
        QVERIFY(page.picker()->isVisible());
        QCOMPARE(page.picker()->headings().value(CustomerPrices::PickerColumn::Column), QStringLiteral("上次价格"));
        QCOMPARE(page.picker()->cell(1, 4), QStringLiteral("0.50"));
        QCOMPARE(page.picker()->cell(1, CustomerPrices::PickerColumn::Column), QStringLiteral("0.45"));
        const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR");
        if (!dir.isEmpty())
            page.grab().save(dir + QStringLiteral("/entry-last-price.png"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(grid->cell(1, 4), QStringLiteral("0.45"));
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("lblMsg"))->text(),
                 QStringLiteral("上次价格 0.45（2026-03-02，单号 %1）").arg(stored.deliveryNo));

        // Turned off: the list price, and nothing said.
        QVERIFY(CustomerPrices::setEnabled(false));
        grid->setCurrentCell(2, 1);
        keys(QStringLiteral("ls"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(grid->cell(2, 4), QStringLiteral("0.50"));
        QVERIFY(!page.findChild<QLabel *>(QStringLiteral("lblMsg"))->text().startsWith(QStringLiteral("上次价格")));
    }

    // The picker lists the product's name, the note wrote it otherwise: the
    // name rule finds the last price all the same, for the column and the line.
    void pickerFindsAPriceWrittenOtherwise_data()
    {
        QTest::addColumn<QString>("asWritten");
        QTest::newRow("full width") << QStringLiteral("不锈钢螺丝 Ｍ８");
        QTest::newRow("lower case") << QStringLiteral("不锈钢螺丝 m8");
    }
    void pickerFindsAPriceWrittenOtherwise()
    {
        QFETCH(QString, asWritten);
        TestEnv env;
        QVERIFY(env.ok());
        QVERIFY(boughtBefore(asWritten).ok);
        DeliveryEntryPage page;
        showForCustomer(page);
        ListGrid *grid = page.lineGrid();
        typeScrew(grid, 1);
        QVERIFY(page.picker()->isVisible());
        QCOMPARE(page.picker()->cell(1, 2), QStringLiteral("不锈钢螺丝 M8"));
        QCOMPARE(page.picker()->cell(1, CustomerPrices::PickerColumn::Column), QStringLiteral("0.45"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(grid->cell(1, 4), QStringLiteral("0.45"));
    }

    // A last price changed by another PC since the picker was last open is
    // what the picker shows next time, as it is what the line takes.
    void pickerColumnIsNotStale()
    {
        TestEnv env;
        QVERIFY(env.ok());
        QVERIFY(boughtBefore().ok);

        DeliveryEntryPage page;
        showForCustomer(page);
        ListGrid *grid = page.lineGrid();
        typeScrew(grid, 1);
        QCOMPARE(page.picker()->cell(1, CustomerPrices::PickerColumn::Column), QStringLiteral("0.45"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!page.picker()->isVisible());

        // Another PC stores a note at a new price: only the table changes here.
        QVERIFY(ADOHelper::ExecSqlRows(QStringLiteral("UPDATE tb_CustomerPrice SET PriceCents = 55")) > 0);
        grid->setCurrentCell(2, 1);
        keys(QStringLiteral("ls"));
        QVERIFY(page.picker()->isVisible());
        QCOMPARE(page.picker()->cell(1, CustomerPrices::PickerColumn::Column), QStringLiteral("0.55"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(grid->cell(2, 4), QStringLiteral("0.55"));
    }

    // The picker lists the first rows at once and the rest as it is
    // scrolled: in the end every matching product, newest first, numbered
    // without a gap, with the last price also on rows listed late.
    void pickerListsTheRestAsScrolled_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("matches");
        QTest::newRow("empty cell: every product") << QString() << 1234;
        QTest::newRow("a word in a third of them") << QStringLiteral("钉") << 412;
    }
    void pickerListsTheRestAsScrolled()
    {
        QFETCH(QString, typed);
        QFETCH(int, matches);
        TestEnv env;
        QVERIFY(env.ok());
        loginAs(GlobalHelper::PowerAdmin);
        ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName) VALUES ('HX', '华星商行')"));
        QSqlDatabase db = Database::connection();
        QVERIFY(db.transaction());
        QSqlQuery ins(db);
        QVERIFY(ins.prepare(QStringLiteral("INSERT INTO tb_Product (Code, Name, Unit, Price) VALUES (?, ?, '个', 1)")));
        for (int i = 0; i < 1234; ++i) {
            ins.addBindValue(QStringLiteral("P%1").arg(i));
            ins.addBindValue((i % 3 ? QStringLiteral("螺母 %1") : QStringLiteral("铁钉 %1")).arg(i));
            QVERIFY(ins.exec());
        }
        QVERIFY(db.commit());
        // The oldest product is listed last.
        DeliveryNote bought;
        bought.deliveryDate = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        bought.customerName = QStringLiteral("华星商行");
        bought.lines << DeliveryLine{QStringLiteral("铁钉 0"), QStringLiteral("个"), QStringLiteral("3"),
                                     QStringLiteral("0.77"), QString()};
        QVERIFY(DeliveryStore::AddNote(bought).ok);

        DeliveryEntryPage page;
        showForCustomer(page);
        page.lineGrid()->setFocus();
        page.lineGrid()->setCurrentCell(1, 1);
        keys(QStringLiteral("x")); // opens the editor
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        if (!typed.isEmpty()) {
            // A key carrying CJK text, as an input method delivers it.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, typed);
            QApplication::sendEvent(QApplication::focusWidget(), &press);
        }
        QCoreApplication::processEvents();
        ListGrid *picker = page.picker();
        QVERIFY(picker->isVisible());
        QVERIFY2(picker->dataRows() < matches, "the first screen only, not every product");
        if (const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR"); !dir.isEmpty())
            page.grab().save(dir + QStringLiteral("/entry-picker-%1.png").arg(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_')));

        for (int before = -1; before != picker->dataRows();) {
            before = picker->dataRows();
            picker->verticalScrollBar()->setValue(picker->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
        }
        QSqlQuery q;
        QVERIFY(ADOHelper::GetQuery(q,
                                    QStringLiteral("SELECT Name FROM tb_Product WHERE ") +
                                        SqlDialect::likeClause(QStringLiteral("Name")) +
                                        QStringLiteral(" ORDER BY ID DESC"),
                                    {QStringLiteral("%") + typed + QStringLiteral("%")}));
        QStringList want;
        while (q.next())
            want << q.value(0).toString();
        QCOMPARE(want.size(), matches);
        QCOMPARE(picker->dataRows(), matches);
        for (int r = 1; r <= matches; ++r) {
            QCOMPARE(picker->cell(r, 0), QString::number(r));
            QCOMPARE(picker->cell(r, 2), want.at(r - 1));
        }
        QCOMPARE(picker->cell(matches, CustomerPrices::PickerColumn::Column), QStringLiteral("0.77"));
        QCOMPARE(env.sink.messages.size(), 0);
    }
};

KAIDAN_TEST(TestEntryLastPrice)
#include "tst_EntryLastPrice.moc"
