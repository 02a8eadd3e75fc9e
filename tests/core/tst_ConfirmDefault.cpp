#include "ADOHelper.h"
#include "MessageSink.h"
#include "TestRunner.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

class TestConfirmDefault : public QObject
{
    Q_OBJECT
private slots:
    // The confirm box starts on 是, except when it asks about deleting:
    // there Enter answers 否.
    void enterAnswers_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<bool>("answer");
        QTest::newRow("delete a note") << "确定要删除送货单【A1】吗？删除后不能恢复！" << false;
        QTest::newRow("delete a user") << "确定要删除用户【u】吗？删除后不能恢复！" << false;
        QTest::newRow("store as new") << "是否将当前内容保存为新的送货单？" << true;
    }
    void enterAnswers()
    {
        QFETCH(QString, question);
        QFETCH(bool, answer);
        MessageSink::setSink(nullptr);
        QString defaultText;
        QTimer::singleShot(0, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (box->defaultButton())
                defaultText = box->defaultButton()->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        const bool yes = ADOHelper::ShowConfirmBox(question);
        QCOMPARE(yes, answer);
        QCOMPARE(defaultText, answer ? QStringLiteral("是(&Y)") : QStringLiteral("否(&N)"));
    }
};

KAIDAN_TEST(TestConfirmDefault)
#include "tst_ConfirmDefault.moc"
