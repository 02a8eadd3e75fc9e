#include "TestRunner.h"
#include "TwoDecimalValidator.h"

#include <QLineEdit>
#include <QTest>

class TestTwoDecimalValidator : public QObject
{
    Q_OBJECT
private slots:
    // Keys typed into an editor carrying the validator → what it holds.
    // clang-format off
    void typing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("integer") << "12" << "12" << true;
        QTest::newRow("two decimals") << "3.25" << "3.25" << true;
        QTest::newRow("third decimal dropped") << "12.345" << "12.34" << true;
        QTest::newRow("negative") << "-0.5" << "-0.5" << true;
        QTest::newRow("lone minus") << "-" << "-" << false;
        QTest::newRow("lone point") << "." << "." << false;
        QTest::newRow("second point dropped") << "1.2.3" << "1.23" << true;
        QTest::newRow("letters dropped") << "1a2" << "12" << true;
        QTest::newRow("exponent dropped") << "1e5" << "15" << true;
        QTest::newRow("comma dropped") << "1,000" << "1000" << true;
        QTest::newRow("blank dropped") << "1 2" << "12" << true;
        QTest::newRow("sign only in front") << "5-" << "5" << true;
        QTest::newRow("twelve integer digits") << "999999999999" << "999999999999" << true;
        QTest::newRow("thirteenth digit dropped") << "9999999999999" << "999999999999" << true;
    }
    // clang-format on
    void typing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        QLineEdit edit;
        edit.setValidator(new TwoDecimalValidator(&edit));
        edit.show();
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), text);
        QCOMPARE(edit.hasAcceptableInput(), acceptable);
    }
};

KAIDAN_TEST(TestTwoDecimalValidator)
#include "tst_TwoDecimalValidator.moc"
