#include "TestRunner.h"
#include "ToolWindow.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

class TestPasswordStars : public QObject
{
    Q_OBJECT
private slots:
    // Typed characters show as "*", with or without a look's style sheet on
    // the application (the sheet wraps the field's own style).
    void typedShowsStars_data()
    {
        QTest::addColumn<QString>("appSheet");
        QTest::newRow("no look") << QString();
        QTest::newRow("look styles line edits")
            << QStringLiteral("QLineEdit { background: #fff8e0; border: 1px solid #c08040; }");
    }
    void typedShowsStars()
    {
        QFETCH(QString, appSheet);
        qApp->setStyleSheet(appSheet);
        QLineEdit edit;
        ShowPasswordAsStars(&edit);
        edit.show();
        QTest::keyClicks(&edit, QStringLiteral("k3y!"));
        QCOMPARE(edit.text(), QStringLiteral("k3y!"));
        QCOMPARE(edit.displayText(), QStringLiteral("****"));
        qApp->setStyleSheet(QString());
    }
};

KAIDAN_TEST(TestPasswordStars)
#include "tst_PasswordStars.moc"
