/*
 * Drives the main window with simulated keys and clicks to check that leaving a delivery note that
 * was typed but not stored asks first. The helpers type a quantity into the entry grid, store
 * notes straight through DeliveryStore and double-click rows of the history list. Each case builds
 * its own TestEnv, whose sink records every question and replies from env.sink.answers. Those
 * answers are set before the action that asks, and the count of Confirm messages shows whether a
 * question came.
 */
#include "DeliveryEntryPage.h"
#include "DeliveryHistoryPage.h"
#include "DeliveryHookup.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "ListGrid.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmMain.h"

#include <QApplication>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using MessageSink::Kind;

namespace
{

// The exact question both tests expect the sink to record.
const QString Discard = QStringLiteral("当前送货单尚未保存，是否放弃？");

// Types a quantity into line `row` of the entry grid as a user does.
void typeQuantity(DeliveryEntryPage *entry, int row, const QString &digits)
{
    ListGrid *grid = entry->lineGrid();
    grid->setFocus();
    // Column 3 is where the tests later read the quantity back through cell(row, 3).
    grid->setCurrentCell(row, 3);
    // Keys go to the current focus widget rather than to the grid, so they reach whatever editor
    // has focus; Return then ends the edit.
    for (QChar c : digits)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

void storeNote(const QString &no, const QString &quantity)
{
    DeliveryNote n;
    n.deliveryNo = no;
    // A fixed date and customer keep the stored notes the same on every run.
    n.deliveryDate = QDateTime(QDate(2026, 3, 30), QTime(9, 0));
    n.customerName = QStringLiteral("老客户");
    n.lines << DeliveryLine{QStringLiteral("螺母"), QStringLiteral("个"), quantity, QStringLiteral("1.5"), {}};
    QVERIFY(DeliveryStore::AddNote(n).ok);
}

void doubleClickNote(TfrmMain &main, int row)
{
    // The history tab is made current first, so the list is shown and exposed before it is
    // clicked.
    main.pageControl()->setCurrentWidget(main.tsHistory());
    QTableView *list = main.delivery()->history()->list();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    const QRect cell = list->visualRect(list->model()->index(row, 1));
    // A single click on the cell in column 1 comes before the double click.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

class TestUnsavedNote : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }
    // Every case starts logged in as PowerAdmin, the administrator role the double-click test
    // relies on.
    void init() { loginAs(GlobalHelper::PowerAdmin); }

    // Closing the main window with a note typed but not stored asks first;
    // "否" keeps the window and the note.
    void closeAsksFirst_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("closes");
        // Columns are typed, answer, closes: with nothing typed no question is asked and the
        // window closes; with "keep it" the answer false leaves it open.
        QTest::newRow("nothing typed") << false << false << true;
        QTest::newRow("typed, keep it") << true << false << false;
        QTest::newRow("typed, discard") << true << true << true;
    }
    void closeAsksFirst()
    {
        QFETCH(bool, typed);
        QFETCH(bool, answer);
        QFETCH(bool, closes);
        TestEnv env;
        IniHelper::WriteIniString(QStringLiteral("Main"), QStringLiteral("DatabaseBackupPath"), env.path(QStringLiteral("bak")));
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        DeliveryEntryPage *entry = main.delivery()->entry();
        if (typed)
            typeQuantity(entry, 2, QStringLiteral("5"));
        env.sink.answers = {answer};
        main.close();
        QCOMPARE(env.sink.count(Kind::Confirm), typed ? 1 : 0);
        if (typed)
            QCOMPARE(env.sink.messages.first().text, Discard);
        QCOMPARE(main.isVisible(), !closes);
        if (!closes) {
            // When the window stays open, the typed 5 is still in row 2 and the entry tab is still
            // current.
            QCOMPARE(entry->lineGrid()->cell(2, 3), QStringLiteral("5"));
            QCOMPARE(main.pageControl()->currentWidget(), main.tsEdit());
        }
    }

    // As administrator, a double click in 送货单记录 would load the note over
    // the lines on screen: it asks first, and a loaded note not changed since
    // is simply replaced.
    void historyDoubleClickAsksFirst()
    {
        TestEnv env;
        storeNote(QStringLiteral("A0001"), QStringLiteral("2"));
        storeNote(QStringLiteral("A0002"), QStringLiteral("7"));
        TfrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        DeliveryEntryPage *entry = main.delivery()->entry();
        typeQuantity(entry, 1, QStringLiteral("9"));

        // Answering false leaves the page out of edit mode, and the typed 9 stays in row 1.
        env.sink.answers = {false};
        doubleClickNote(main, 0);
        QCOMPARE(env.sink.count(Kind::Confirm), 1);
        QCOMPARE(env.sink.lastText(), Discard);
        QVERIFY(!entry->isEditMode());
        QCOMPARE(entry->lineGrid()->cell(1, 3), QStringLiteral("9"));

        env.sink.answers = {true};
        doubleClickNote(main, 0);
        QCOMPARE(env.sink.count(Kind::Confirm), 2);
        QVERIFY(entry->isEditMode());
        // The loaded number is kept so the later loads can be told apart from this first one.
        const QString first = entry->loadedNumber();
        QVERIFY(!entry->hasUnsavedChanges());

        // Unchanged: the other note replaces it without a question.
        doubleClickNote(main, 1);
        // The count stays at 2, so the unchanged note was replaced without a question.
        QCOMPARE(env.sink.count(Kind::Confirm), 2);
        QVERIFY(entry->loadedNumber() != first);

        // Changed: asked again.
        typeQuantity(entry, 1, QStringLiteral("3"));
        QVERIFY(entry->hasUnsavedChanges());
        env.sink.answers = {false};
        doubleClickNote(main, 0);
        QCOMPARE(env.sink.count(Kind::Confirm), 3);
        // The refusal keeps the second note loaded rather than reloading the first.
        QVERIFY(entry->loadedNumber() != first);
    }
};

KAIDAN_TEST(TestUnsavedNote)
#include "tst_UnsavedNote.moc"
