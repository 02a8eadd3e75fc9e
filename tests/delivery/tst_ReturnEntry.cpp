/*
 * Drives returns on the entry page and in the return-from-note dialog the way a user would,
 * finding widgets by object name and sending mouse and key events. `storedDelivery` stores a
 * two-line delivery and yields its number. `setQuantity` writes a quantity cell of the dialog's
 * table, and `pressOk` clicks its OK button. `init` logs in as `PowerAdmin` before every slot, and
 * each slot builds its own `TestEnv`.
 */
#include "DeliveryNumber.h"
#include "DeliveryStore.h"
#include "FilledEntry.h"
#include "GlobalHelper.h"
#include "QueryScalar.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmReturnFromNote.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

// A return made on the entry page as the user makes it: the switch beside
// the number, and lines picked from a stored note.
namespace {

QString storedDelivery()
{
    DeliveryNote n;
    n.deliveryDate = QDateTime(QDate(2026, 3, 20), QTime(9, 0));
    n.customerName = QStringLiteral("回连五金");
    n.customerPhone = QStringLiteral("0571-1");
    // 10 螺丝 at 2.00 and 5 垫片 at 0.10: the returnable amounts the dialog tests check against.
    n.lines << DeliveryLine{QStringLiteral("螺丝"), QStringLiteral("个"), QStringLiteral("10"), QStringLiteral("2.00"), {}}
            << DeliveryLine{QStringLiteral("垫片"), QStringLiteral("片"), QStringLiteral("5"), QStringLiteral("0.10"), {}};
    return DeliveryStore::AddNote(n).deliveryNo;
}

// Writes the cell text directly; the dialog checks it only when OK is pressed.
void setQuantity(TfrmReturnFromNote *d, int row, const QString &quantity)
{
    d->findChild<QTableWidget *>(QStringLiteral("sgLines"))->item(row, TfrmReturnFromNote::ColQuantity)->setText(quantity);
}

void pressOk(TfrmReturnFromNote *d)
{
    auto *box = d->findChild<QDialogButtonBox *>(QStringLiteral("btnsReturn"));
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

} // namespace

class TestReturnEntry : public QObject
{
    Q_OBJECT
private slots:
    void init() { loginAs(GlobalHelper::PowerAdmin); }

    // The switch shows the return's own number and caption; Ctrl+T flips
    // it; a stored return is a return, and the page is a delivery again.
    void switchMakesAReturn()
    {
        TestEnv env;
        FilledEntry e;
        // The page must be the active window so the Ctrl+T shortcut reaches it.
        QApplication::setActiveWindow(&e.page);
        auto *number = e.page.findChild<QLineEdit *>(QStringLiteral("edtDeliveryNO"));
        auto *caption = e.page.findChild<QLabel *>(QStringLiteral("lblDeliveryNOCaption"));
        // Kept so the test can confirm switching back restores the delivery number.
        const QString deliveryNo = number->text();
        QTest::mouseClick(e.page.findChild<QToolButton *>(QStringLiteral("btnKindReturn")), Qt::LeftButton);
        QCOMPARE(number->text(), QStringLiteral("TH0000001"));
        QCOMPARE(caption->text(), QStringLiteral("退货单号"));
        // Ctrl+T flips the kind back to delivery and restores its number; the second press makes
        // it a return again.
        QTest::keyClick(&e.page, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(e.page.noteKind(), NoteKind::Delivery);
        QCOMPARE(number->text(), deliveryNo);
        QTest::keyClick(&e.page, Qt::Key_T, Qt::ControlModifier);
        QCOMPARE(e.page.noteKind(), NoteKind::Return);
        e.pressAdd();
        QCOMPARE(env.sink.messages.size(), 0);
        // NoteKind 1 in the main table marks the stored note as a return.
        QCOMPARE(QueryScalar(QStringLiteral("SELECT NoteKind FROM tb_DeliveryMain WHERE DeliveryNO = ?"),
                             {QStringLiteral("TH0000001")})
                     .toInt(),
                 1);
        // After a return is stored the page resets to a delivery, and the return counter has moved
        // on to TH0000002.
        QCOMPARE(e.page.noteKind(), NoteKind::Delivery);
        QVERIFY(e.page.findChild<QToolButton *>(QStringLiteral("btnKindDelivery"))->isChecked());
        QCOMPARE(number->text(), deliveryNo);
        QCOMPARE(GlobalHelper::MakeDeliveryNO(NoteKind::Return), QStringLiteral("TH0000002"));
    }

    // The dialog lists what is left and refuses more, naming the row.
    void dialogRefusesMoreThanLeft()
    {
        TestEnv env;
        const QString d = storedDelivery();
        TfrmReturnFromNote dialog(d);
        dialog.show();
        auto *lines = dialog.findChild<QTableWidget *>(QStringLiteral("sgLines"));
        QCOMPARE(lines->rowCount(), 2);
        // Nothing has been returned yet, so all 10 of the first line are left.
        QCOMPARE(lines->item(0, TfrmReturnFromNote::ColLeft)->text(), QStringLiteral("10"));
        // Row 1 is the 垫片 line with 5 left, so 6 must be refused.
        setQuantity(&dialog, 1, QStringLiteral("6"));
        pressOk(&dialog);
        // A refused OK keeps the dialog open, and the message names the row (第2行) and the quantity
        // left.
        QVERIFY(dialog.isVisible());
        QVERIFY2(env.sink.lastText().contains(QStringLiteral("第2行")) && env.sink.lastText().contains(QStringLiteral("5")),
                 qPrintable(env.sink.lastText()));
        // Rows with an empty quantity are left out of the note. The price comes from the stored
        // line, not from the dialog.
        setQuantity(&dialog, 1, QString());
        setQuantity(&dialog, 0, QStringLiteral("4"));
        pressOk(&dialog);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        const DeliveryNote n = dialog.note();
        QCOMPARE(n.sourceNo, d);
        QCOMPARE(n.lines.size(), 1);
        QCOMPARE(n.lines[0].quantity, QStringLiteral("4"));
        QCOMPARE(n.lines[0].price, QStringLiteral("2.00"));
    }

    // The number typed and Enter: the note's lines are listed and the keys
    // go on to its quantities; the dialog stays open and says nothing.
    void enterInTheNumberFindsTheNote()
    {
        TestEnv env;
        const QString d = storedDelivery();
        TfrmReturnFromNote dialog;
        dialog.show();
        auto *number = dialog.findChild<QLineEdit *>(QStringLiteral("edtSourceNO"));
        number->setFocus();
        QTest::keyClicks(number, d);
        // Enter in the number field finds the note as the find button does, silently, then moves
        // focus to the quantity column of the table.
        QTest::keyClick(number, Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QVERIFY2(env.sink.messages.isEmpty(), qPrintable(env.sink.lastText()));
        auto *lines = dialog.findChild<QTableWidget *>(QStringLiteral("sgLines"));
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(dialog.focusWidget(), static_cast<QWidget *>(lines));
        QCOMPARE(lines->currentColumn(), int(TfrmReturnFromNote::ColQuantity));
    }

    // 按原单退货 on the page: the picked lines come in as a return of that
    // note's customer, and stored they count against the note.
    void pageTakesReturnFromNote()
    {
        TestEnv env;
        const QString d = storedDelivery();
        FilledEntry e{QString()};
        e.page.lineGrid()->clearCells(1, 1, 1, 6);
        // The button opens the dialog modally and the click returns only when it closes, so the
        // steps are queued first and run inside the dialog's own event loop. First an unknown
        // number is searched, then the real one; "take all" fills each quantity with what is left,
        // and row 0 is lowered to 3.
        QTimer::singleShot(0, [d] {
            auto *dialog = qobject_cast<TfrmReturnFromNote *>(QApplication::activeModalWidget());
            // If no modal return dialog is up, nothing is clicked and the checks after the button
            // click fail.
            if (!dialog)
                return;
            dialog->findChild<QLineEdit *>(QStringLiteral("edtSourceNO"))->setText(QStringLiteral("X"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnFind")), Qt::LeftButton);
            dialog->findChild<QLineEdit *>(QStringLiteral("edtSourceNO"))->setText(d);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnFind")), Qt::LeftButton);
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("btnTakeAll")), Qt::LeftButton);
            setQuantity(dialog, 0, QStringLiteral("3"));
            pressOk(dialog);
        });
        QTest::mouseClick(e.page.findChild<QPushButton *>(QStringLiteral("btnReturnFromNote")), Qt::LeftButton);
        QCOMPARE(e.page.noteKind(), NoteKind::Return);
        // The customer of the source note is copied onto the page.
        QCOMPARE(e.customerBox()->currentText(), QStringLiteral("回连五金"));
        // Grid rows 1 and 2 receive the picked lines: 3 of the first line and all 5 of the second.
        QCOMPARE(e.page.lineGrid()->cell(1, 3), QStringLiteral("3"));
        QCOMPARE(e.page.lineGrid()->cell(2, 3), QStringLiteral("5"));
        QVERIFY(e.page.findChild<QLabel *>(QStringLiteral("lblEditMode"))->text().contains(d));
        e.pressAdd();
        // The stored return keeps the delivery it came from.
        QCOMPARE(QueryScalar(QStringLiteral("SELECT SourceNO FROM tb_DeliveryMain WHERE NoteKind = 1")).toString(), d);
        const auto left = DeliveryStore::ReturnableOf(d);
        // 10 − 3 = 7 left of the first line, and 5 − 5 = 0 of the second.
        QCOMPARE(left.lines[0].left().toQuantityText(), QStringLiteral("7"));
        QCOMPARE(left.lines[1].left().toQuantityText(), QStringLiteral("0"));
    }
};

KAIDAN_TEST(TestReturnEntry)

#include "tst_ReturnEntry.moc"
