/*
 * Checks the capital-words choice in the print settings form. Changing the combo box writes the
 * setting at once and reports it in the window title. A newly built form shows whatever style is
 * already stored.
 */
#include "IniHelper.h"
#include "Money.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmPrintSetting.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

// 打印设置 offers how new notes write their totals in capital words.
class TestCapitalStyleChoice : public QObject
{
    Q_OBJECT
private slots:
    // Every test in the class runs with this application font.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    void choiceIsSavedAtOnce()
    {
        TestEnv env;
        TfrmPrintSetting w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto *box = w.findChild<QComboBox *>(QStringLiteral("cbbTotalMoneyBigStyle"));
        QVERIFY(box);
        QCOMPARE(box->currentText(), QStringLiteral("标准写法（贰佰零柒元整）"));
        box->setFocus();
        // Down moves to the next entry, and the stored value under CapitalStyleKey is read
        // straight after, with no save button pressed. Up then returns to the first entry, which
        // reads back as Financial.
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), QStringLiteral("逐位写法（贰佰零拾柒元零角零分）"));
        QCOMPARE(IniHelper::ReadIniString(QStringLiteral("Main"), CapitalStyleKey, QString()),
                 QStringLiteral("0"));
        QVERIFY(w.windowTitle().contains(QStringLiteral("保存成功")));
        QTest::keyClick(box, Qt::Key_Up);
        QCOMPARE(GlobalHelper::CapitalStyleSetting(), CapitalStyle::Financial);
    }

    void showsTheStoredChoice()
    {
        TestEnv env;
        // The style is written before the form is built, and the form is never shown, so
        // construction alone must fill the combo box.
        QVERIFY(GlobalHelper::WriteCapitalStyleSetting(CapitalStyle::PlaceByPlace));
        TfrmPrintSetting w;
        QCOMPARE(w.findChild<QComboBox *>(QStringLiteral("cbbTotalMoneyBigStyle"))->currentText(),
                 QStringLiteral("逐位写法（贰佰零拾柒元零角零分）"));
    }
};

KAIDAN_TEST(TestCapitalStyleChoice)
#include "tst_CapitalStyleChoice.moc"
