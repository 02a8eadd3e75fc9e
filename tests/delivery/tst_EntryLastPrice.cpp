#include "ADOHelper.h"
#include "CustomerPrices.h"
#include "DeliveryEntryPage.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "ListGrid.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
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

private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    void pickerAndLineTakeTheLastPrice()
    {
        TestEnv env;
        QVERIFY(env.ok());
        loginAs(GlobalHelper::PowerAdmin);
        ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName) VALUES ('HX', '华星商行')"));
        ADOHelper::InsertData(QStringLiteral(
            "INSERT INTO tb_Product (Code, Name, Unit, Price) VALUES ('LS8', '不锈钢螺丝 M8', '个', 0.5)"));
        DeliveryNote earlier;
        earlier.deliveryDate = QDateTime(QDate(2026, 3, 2), QTime(9, 0));
        earlier.customerName = QStringLiteral("华星商行");
        earlier.lines << DeliveryLine{QStringLiteral("不锈钢螺丝 M8"), QStringLiteral("个"), QStringLiteral("100"),
                                      QStringLiteral("0.45"), QString()};
        const DeliveryStore::Result stored = DeliveryStore::AddNote(earlier);
        QVERIFY(stored.ok);

        DeliveryEntryPage page;
        page.resize(1100, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        page.prepare();
        auto *combo = page.findChild<QComboBox *>(QStringLiteral("cbbCustomerName"));
        combo->setFocus();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("HX"));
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
};

KAIDAN_TEST(TestEntryLastPrice)
#include "tst_EntryLastPrice.moc"
