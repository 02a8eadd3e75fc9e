/*
 * Helpers for the statistics tests. store() fills the database with five delivery notes through
 * DeliveryStore::AddNote and stops at the first failure, leaving its reason in *error. chooseItem
 * picks a combo box entry by keyboard, and answerSaveDialog answers a save dialog that opens
 * later.
 */
#include "StatFixture.h"

#include "DeliveryStore.h"
#include "GlobalHelper.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QTest>
#include <QTimer>

namespace StatFixture
{

bool addNote(const QString &no, const QDateTime &when, const QString &customer, const QString &creator,
             const QStringList &lines, QString *error)
{
    // Notes are added with administrator power, and this global stays set after the call.
    GlobalHelper::CurrentPower = GlobalHelper::PowerAdmin;
    DeliveryNote n;
    n.deliveryNo = no;
    n.deliveryDate = when;
    n.customerName = customer;
    n.customerRealName = QStringLiteral("王经理");
    n.createRealName = creator;
    // Each line string holds four |-separated fields, as in 螺丝|个|10|1.50, copied in order into the
    // line, plus a remark built from the first field.
    for (const QString &l : lines) {
        const QStringList f = l.split(QLatin1Char('|'));
        n.lines << DeliveryLine{f[0], f[1], f[2], f[3], QStringLiteral("备注") + f[0]};
    }
    const DeliveryStore::Result r = DeliveryStore::AddNote(n);
    // A note stored under a different number also counts as failure. *error, written only on
    // failure, then holds the requested number, the message and the number actually given.
    if (!r.ok || r.deliveryNo != no) {
        *error = QStringLiteral("%1: %2 (%3)").arg(no, r.message, r.deliveryNo);
        return false;
    }
    return true;
}

bool store(QString *error)
{
    // Times sit on month edges, the last second of one month and the first of the next, so range
    // filters are checked at their bounds.
    auto at = [](int m, int d, int h, int mi, int s) { return QDateTime(QDate(2026, m, d), QTime(h, mi, s)); };
    return addNote(QStringLiteral("A001"), at(2, 28, 23, 59, 59), QStringLiteral("甲五金"), QStringLiteral("admin"),
                   {QStringLiteral("螺丝|个|10|1.50"), QStringLiteral("螺丝|箱|2|100")}, error) &&
           addNote(QStringLiteral("A%02"), at(3, 1, 0, 0, 0), QStringLiteral("O'Brien 100%_商行"),
                   QStringLiteral("李会计"), {QStringLiteral("水管|米|3|12.35"), QStringLiteral("螺丝|个|5|1.50")},
                   error) &&
           addNote(QStringLiteral("A003"), at(3, 31, 23, 59, 59), QStringLiteral("甲五金"), QStringLiteral("李会计"),
                   {QStringLiteral("螺丝|公斤|2.5|8")}, error) &&
           addNote(QStringLiteral("A004"), at(4, 1, 0, 0, 0), QStringLiteral("乙建材"), QStringLiteral("admin"),
                   {QStringLiteral("水管|米|1|12.35")}, error) &&
           addNote(QStringLiteral("AX05"), at(3, 15, 12, 0, 0), QStringLiteral("O'Brien 100X商行"),
                   QStringLiteral("admin"), {QStringLiteral("阀门|个|1|3")}, error);
}

void chooseItem(QComboBox *combo, const QString &text)
{
    combo->setFocus();
    const int target = combo->findText(text);
    QVERIFY2(target >= 0, qPrintable(text));
    // Home moves to the first item, then one Down per index, so target 3 takes three presses; the
    // final check fails if the keys did not land.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < target; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    QCOMPARE(combo->currentIndex(), target);
}

void answerSaveDialog(const QString &path, QString *proposed)
{
    // Queued with zero delay, so it runs once an event loop spins, such as the one a save dialog
    // opened right after this call runs. It handles the first visible QFileDialog among top-level
    // windows and does nothing if none is showing then.
    QTimer::singleShot(0, [path, proposed] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *dlg = qobject_cast<QFileDialog *>(w); dlg && dlg->isVisible()) {
                // proposed, when given, receives the first path the dialog suggested before it is
                // replaced.
                if (proposed)
                    *proposed = dlg->selectedFiles().value(0);
                dlg->selectFile(path);
                // accept is invoked through the meta-object, ending the dialog as pressing Save
                // would.
                QMetaObject::invokeMethod(dlg, "accept");
                return;
            }
        }
    });
}

} // namespace StatFixture
