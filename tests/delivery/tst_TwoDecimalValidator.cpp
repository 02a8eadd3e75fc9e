/*
 * Checks TwoDecimalValidator by typing each row's characters one at a time into a QLineEdit that
 * carries it. It then compares what the editor holds, and whether the editor counts that input
 * acceptable, with the row's expected values. Real key events mean the editor's own insertion path
 * consults the validator for every character.
 */
#include "TestRunner.h"
#include "TwoDecimalValidator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

class TestTwoDecimalValidator : public QObject
{
    Q_OBJECT
private slots:
    // Keys typed into an editor carrying the validator → what it holds.
    // Nothing typed is dropped: a refused number stays visible, marked not
    // acceptable, so the line can say why.
    // clang-format off
    void typing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("acceptable");
        QTest::newRow("integer") << "12" << "12" << true;
        QTest::newRow("two decimals") << "3.25" << "3.25" << true;
        QTest::newRow("third decimal kept") << "0.005" << "0.005" << false;
        QTest::newRow("negative") << "-0.5" << "-0.5" << true;
        QTest::newRow("lone minus") << "-" << "-" << false;
        QTest::newRow("lone point") << "." << "." << false;
        QTest::newRow("second point kept") << "1.2.3" << "1.2.3" << false;
        QTest::newRow("letters kept") << "1a2" << "1a2" << false;
        QTest::newRow("exponent kept") << "1e308" << "1e308" << false;
        QTest::newRow("grouping") << "1,000" << "1,000" << true;
        QTest::newRow("full-width digits") << QStringLiteral("１２") << QStringLiteral("１２") << true;
        QTest::newRow("twelve integer digits") << "999999999999" << "999999999999" << true;
        QTest::newRow("fourteen digits kept") << "99999999999999.99" << "99999999999999.99" << false;
        // Forty-five ones are typed but only the first forty are expected to remain, so characters
        // past forty are dropped, and the forty kept are still not acceptable.
        QTest::newRow("past forty characters") << QString(45, QLatin1Char('1')) << QString(40, QLatin1Char('1')) << false;
    }
    // clang-format on
    void typing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(bool, acceptable);
        QLineEdit edit;
        // The editor is the parent, so the validator is deleted with it at the end of each row.
        edit.setValidator(new TwoDecimalValidator(&edit));
        edit.show();
        for (QChar c : typed) { // whole characters, as input methods deliver them
            // Key code 0 with the character as the event text makes the editor insert that text,
            // as an input method would.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&edit, &press);
        }
        QCOMPARE(edit.text(), text);
        QCOMPARE(edit.hasAcceptableInput(), acceptable);
    }
};

KAIDAN_TEST(TestTwoDecimalValidator)
#include "tst_TwoDecimalValidator.moc"
