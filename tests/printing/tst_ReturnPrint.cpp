// A return note printed with every shipped template: the title reads 退货单,
// the amounts stay positive and the capital words say 退货.
#include "ADOHelper.h"
#include "GlobalHelper.h"
#include "PrintFixture.h"
#include "PrintService.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QApplication>
#include <QFont>
#include <QTest>

// Prepares a return note with each listed template and checks the words and amounts printed on its
// first page.
class TestReturnPrint : public QObject
{
    Q_OBJECT
private slots:
    // One application font for every test, so text layout does not depend on the platform default.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    // hasLines is false for the template without detail rows, so no line amount is expected there.
    void titledAsReturn_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasLines");
        for (const char *n : {"三等分（固定行数）", "A4纸张（自适应行数）", "标准送货单（固定行数）"})
            QTest::newRow(n) << QString::fromUtf8(n) << true;
        QTest::newRow("三等分无明细") << QStringLiteral("三等分无明细") << false;
    }
    void titledAsReturn()
    {
        QFETCH(QString, name);
        QFETCH(bool, hasLines);
        TestEnv env;
        // Inserts a note with three lines, then sets NoteKind to 1 so it prints as the return note
        // the checks expect.
        QVERIFY(PrintFixture::insertNote(QStringLiteral("TH0000001"), 3));
        QVERIFY(ADOHelper::UpdateData(QStringLiteral("UPDATE tb_DeliveryMain SET NoteKind = 1 WHERE DeliveryNO = ?"),
                                      {QStringLiteral("TH0000001")}));
        const auto doc = PrintService::prepare(QStringLiteral("TH0000001"), name);
        QVERIFY(doc);
        QStringList all;
        // Only text items on the first page are gathered; joined, they serve as the failure
        // message.
        for (const auto &it : doc->pages[0].items)
            if (it.kind == Report::PreparedItem::Kind::Text)
                all << it.text;
        QVERIFY2(all.contains(QStringLiteral("退  货  单")), qPrintable(all.join(QLatin1Char('|'))));
        QVERIFY(!all.contains(QStringLiteral("送  货  单")));
        // Exactly one text holds the capital-amount caption with 退货.
        QVERIFY2(all.filter(QStringLiteral("合计金额：退货 ")).size() == 1, qPrintable(all.join(QLatin1Char('|'))));
        // No text holds both a minus sign and ￥, so money is never printed negative.
        QVERIFY(all.filter(QStringLiteral("-")).filter(QStringLiteral("￥")).isEmpty());
        if (hasLines)
            QVERIFY(all.contains(QStringLiteral("12.50")));
        // The caption of the shop's own side stays as the form words it.
        QVERIFY(all.contains(QStringLiteral("送货单位及经手人（盖章）：")));
    }
};

KAIDAN_TEST(TestReturnPrint)

#include "tst_ReturnPrint.moc"
