/*
 * Drives real confirm boxes rather than captured ones. With the sink cleared, ShowConfirmBox shows
 * a modal box and blocks. A zero-delay timer queued before the call runs inside the box's event
 * loop, reads the box, and presses Return, so the answer is whatever the default button gives. The
 * first test checks that delete questions default to No and others to Yes. The second checks that
 * the box is parented to the active tool window rather than the main window, and that its caption,
 * text and buttons are translated.
 */
#include "ADOHelper.h"
#include "AppPaths.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "MessageSink.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QDir>
#include <QPointer>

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
        // Without a sink the box is a real modal window that the timer can find.
        MessageSink::setSink(nullptr);
        QString defaultText;
        // The references stay valid because ShowConfirmBox blocks until Return closes the box.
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

    // A box belongs to the window the user works in, never to the main
    // window behind it (the window manager would raise the main window with
    // the box and leave it on top); and it speaks the language in use, its
    // buttons included, with 否 still first for a delete in any wording.
    void boxBelongsToTheAskingWindowInItsLanguage()
    {
        // The temporary data folder gives Words.ini a language folder of its own.
        TestEnv env(false);
        MessageSink::setSink(nullptr);
        const QString file = AppPaths::languageDir() + QStringLiteral("/Words.ini");
        QDir().mkpath(AppPaths::languageDir());
        // The question asked below matches the delete template with %1 = 螺丝, so it must come out
        // as "Delete [螺丝]? This cannot be undone!".
        QVERIFY(IniHelper::WriteIniStrings(LanguageHelper::Section,
                                           {{QStringLiteral("确认"), QStringLiteral("Confirm")},
                                            {QStringLiteral("是(&Y)"), QStringLiteral("&Yes")},
                                            {QStringLiteral("否(&N)"), QStringLiteral("&No")},
                                            {QStringLiteral("确定要删除【%1】吗？删除后不能恢复！"),
                                             QStringLiteral("Delete [%1]? This cannot be undone!")}},
                                           file));
        GlobalHelper::CurrentLanguage = QStringLiteral("Words");

        QWidget mainWindow;
        mainWindow.setObjectName(QStringLiteral("TfrmMain"));
        // A second top-level window owned by the main window; it is made active while the parent
        // window given to the sink stays the main one.
        QWidget tool(&mainWindow, Qt::Window);
        MessageSink::setParentWindow(&mainWindow);
        mainWindow.show();
        tool.show();
        tool.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&tool));

        QPointer<QMessageBox> seen;
        QString title, text, yes, no, byDefault;
        QTimer::singleShot(0, this, [&] {
            seen = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!seen)
                return;
            title = seen->windowTitle();
            text = seen->text();
            yes = seen->button(QMessageBox::Yes)->text();
            no = seen->button(QMessageBox::No)->text();
            byDefault = seen->defaultButton()->text();
            QCOMPARE(seen->parentWidget(), &tool);
            QTest::keyClick(seen, Qt::Key_Return);
        });
        const bool answer = ADOHelper::ShowConfirmBox(QStringLiteral("确定要删除【螺丝】吗？删除后不能恢复！"));
        // The globals are restored before the checks, so a failing check does not leave them set
        // for later tests.
        MessageSink::setParentWindow(nullptr);
        GlobalHelper::CurrentLanguage = LanguageHelper::DefaultLanguage;
        QVERIFY(!answer);
        QCOMPARE(title, QStringLiteral("Confirm"));
        QCOMPARE(text, QStringLiteral("Delete [螺丝]? This cannot be undone!"));
        QCOMPARE(yes, QStringLiteral("&Yes"));
        QCOMPARE(no, QStringLiteral("&No"));
        QCOMPARE(byDefault, no);
    }
};

KAIDAN_TEST(TestConfirmDefault)
#include "tst_ConfirmDefault.moc"
