/*
 * Drives the delivery entry and history pages as a user would, through keys, clicks and signals,
 * against a test database. It checks both the widgets and the rows that land in tb_DeliveryMain
 * and tb_DeliveryDetail. The entry page is filled either by typing into the focused widget or by
 * setting grid cells, and it stores through its buttons or Ctrl+S. The history page lists stored
 * notes, asks before deleting, gates edits by the current power and keeps its template choice.
 * Where both pages take part, the test itself connects history's editRequested to entry's
 * loadNoteForEditing, or entry's noteStored to history's showStoredNote. Each page has prepare()
 * called before it is used.
 */
#include "ADOHelper.h"
#include "DeliveryEntryPage.h"
#include "DeliveryHistoryPage.h"
#include "DeliveryListModel.h"
#include "DeliveryStore.h"
#include "AppPaths.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "ListGrid.h"
#include "Money.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Returns the first column of the first row, or an invalid QVariant when the query fails or yields
// no row, so a toString() compare then sees an empty string.
QVariant scalar(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q, sql, params) || !q.next())
        return QVariant();
    return q.value(0);
}

// Keys go where a user's keys would go: to the widget that has the focus.
void type(const QString &text)
{
    // Each character is sent as its Latin-1 code, so only Latin-1 text can be typed this way.
    for (QChar c : text) {
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QCoreApplication::processEvents(); // a person is slower than this
    }
}

void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), k, m);
    QCoreApplication::processEvents();
}

// Pictures of the pages for a person to look at: KAIDAN_GRAB_DIR=/some/dir.
void grab(QWidget *w, const char *name)
{
    // With the variable unset or empty, nothing is saved.
    const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name));
}

void seed()
{
    ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName, CustomerRealName, CustomerPhone, "
                                         "CustomerAddress) VALUES ('DF', '东风五金', '王经理', '0571-1', '杭州')"));
    // This customer's name equals the other customer's code DF; the lookup tests use it to show
    // that a code typed for one customer is not taken as another's name.
    ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName) VALUES ('XY', 'DF')"));
    ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName) VALUES ('HX', '华星商行')"));
    // The picker tests rely on these codes: ls matches only LS8, and f or fm match only FM.
    ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Product (Code, Name, Unit, Price) VALUES ('LS8', '不锈钢螺丝 M8', '个', 0.5)"));
    ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Product (Code, Name, Unit, Price) VALUES ('FM', '铜球阀 DN20', '只', 38)"));
}

// A stored note of one line under the given number.
bool storeOneLineNote(const QString &no)
{
    // Only the number, date and one line are filled; the return value is AddNote's ok flag.
    DeliveryNote n;
    n.deliveryNo = no;
    n.deliveryDate = QDateTime(QDate(2026, 3, 31), QTime(8, 0));
    n.lines << DeliveryLine{QStringLiteral("螺母"), QStringLiteral("个"), QStringLiteral("1"), QStringLiteral("1"), {}};
    return DeliveryStore::AddNote(n).ok;
}

} // namespace

class TestDeliveryPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    // Runs before each test function, so every test starts as administrator unless it lowers
    // CurrentPower itself.
    void init() { loginAs(GlobalHelper::PowerAdmin); }

    void customerLookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("contact");
        // A known code replaces the typed text with that customer's name; the contact field stays
        // empty because that customer has no contact stored.
        QTest::newRow("code fills the customer") << "HX" << "华星商行" << "";
        // DF is one customer's code and another's name, and the typed text is left as it is.
        QTest::newRow("code of one, name of another: nothing") << "DF" << "DF" << "";
        QTest::newRow("unknown") << "ZZ" << "ZZ" << "";
    }
    void customerLookup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(QString, contact);
        TestEnv env;
        seed();
        DeliveryEntryPage page;
        page.prepare();
        auto *combo = page.findChild<QComboBox *>(QStringLiteral("cbbCustomerName"));
        // Typed into the combo's line edit, as a user would type, rather than set through the
        // combo's API.
        QTest::keyClicks(combo->lineEdit(), typed);
        QCOMPARE(combo->currentText(), name);
        QCOMPARE(page.findChild<QLineEdit *>(QStringLiteral("edtCustomerRealName"))->text(), contact);
    }

    void keyboardOnlyNote()
    {
        TestEnv env;
        seed();
        DeliveryEntryPage page;
        page.resize(1100, 700);
        // type() and key() send to QApplication::focusWidget(), which needs the window shown,
        // exposed and active.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        page.activateWindow();
        page.prepare();
        // The number shown before storing is used to find the stored row and to see that a new
        // number follows.
        const QString number = page.findChild<QLineEdit *>(QStringLiteral("edtDeliveryNO"))->text();

        auto *combo = page.findChild<QComboBox *>(QStringLiteral("cbbCustomerName"));
        combo->setFocus();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("DF"));
        QCOMPARE(combo->currentText(), QStringLiteral("DF")); // a code of one customer and another's name: stays as typed
        // Correct it by the other customer's code instead.
        combo->lineEdit()->clear();
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("HX"));
        QCOMPARE(combo->currentText(), QStringLiteral("华星商行"));

        // Grid cells are addressed from 1: column 1 is the product, 3 the quantity, 4 the price
        // and 5 the amount.
        ListGrid *grid = page.lineGrid();
        grid->setFocus();
        grid->setCurrentCell(1, 1);
        type(QStringLiteral("ls")); // first key opens the editor, the rest go into it
        QVERIFY(page.picker()->isVisible());
        grab(&page, "entry-picker.png");
        // rows() reads 2 with a single match, so it counts one row beyond the matches; currentRow
        // 1 is the first match.
        QCOMPARE(page.picker()->rows(), 2);
        key(Qt::Key_Return);                           // takes the picked product
        QVERIFY(!page.picker()->isVisible());
        QCOMPARE(grid->cell(1, 1), QStringLiteral("不锈钢螺丝 M8"));
        // Picking fills the quantity with 1 and the price from the catalogue, so the amount is 1 ×
        // 0.5 = 0.50 and the cursor moves to the quantity.
        QCOMPARE(grid->cell(1, 3), QStringLiteral("1"));
        QCOMPARE(grid->cell(1, 5), QStringLiteral("0.50"));
        QCOMPARE(grid->currentCol(), 3);
        type(QStringLiteral("12"));
        key(Qt::Key_Return);                           // quantity done, on to the price
        QCOMPARE(grid->cell(1, 3), QStringLiteral("12"));
        // The amount follows the quantity: 12 × 0.5 = 6.00; Return then moves the cursor to column
        // 4, the price.
        QCOMPARE(grid->cell(1, 5), QStringLiteral("6.00"));
        QCOMPARE(grid->currentCol(), 4);

        grid->setCurrentCell(2, 1);
        type(QStringLiteral("f"));
        QCOMPARE(page.picker()->rows(), 2);            // only the valve matches "f" (code FM)
        key(Qt::Key_Escape);                           // closes the picker, keeps typing
        QVERIFY(!page.picker()->isVisible());
        type(QStringLiteral("m"));                     // typing opens it again: "fm" is the valve's code
        QVERIFY(page.picker()->isVisible());
        key(Qt::Key_Down);                             // stays on the only row
        QCOMPARE(page.picker()->currentRow(), 1);
        key(Qt::Key_Return);
        QCOMPARE(grid->cell(2, 1), QStringLiteral("铜球阀 DN20"));

        // Total of both lines: 6.00 for the screws plus 1 × 38 = 38.00 for the valve gives 44.00.
        QCOMPARE(page.findChild<QLineEdit *>(QStringLiteral("edtTotalMoney"))->text(), QStringLiteral("44.00"));
        grab(&page, "entry-filled.png");
        key(Qt::Key_S, Qt::ControlModifier);           // 新增
        // The store shows no message when it succeeds.
        QCOMPARE(env.sink.messages.size(), 0);
        QCOMPARE(scalar(QStringLiteral("SELECT CustomerName FROM tb_DeliveryMain WHERE DeliveryNO = ?"), {number}).toString(),
                 QStringLiteral("华星商行"));
        // The stored total reads back as 44, without decimals.
        QCOMPARE(scalar(QStringLiteral("SELECT TotalMoney FROM tb_DeliveryMain")).toString(), QStringLiteral("44"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryDetail")).toInt(), 2);
        // The entry is ready for the next note.
        QCOMPARE(grid->cell(1, 1), QString());
        // After a store the counter has advanced, so the entry shows another number.
        QVERIFY(page.findChild<QLineEdit *>(QStringLiteral("edtDeliveryNO"))->text() != number);
    }

    void badLineKeepsTheEntry()
    {
        TestEnv env;
        DeliveryEntryPage page;
        page.prepare();
        ListGrid *grid = page.lineGrid();
        // Row 3 has a product and a price but no quantity.
        grid->setCell(3, 1, QStringLiteral("扳手"));
        grid->setCell(3, 4, QStringLiteral("5"));
        page.findChild<QPushButton *>(QStringLiteral("btnOnlyAdd"))->click();
        // The warning names the failing row (第3行).
        QCOMPARE(env.sink.count(MessageSink::Kind::Warning), 1);
        QVERIFY(env.sink.lastText().contains(QStringLiteral("第3行")));
        // The cursor is put on the cell at fault, row 3 column 3, the quantity, and the typed
        // lines stay.
        QCOMPARE(grid->currentRow(), 3);
        QCOMPARE(grid->currentCol(), 3);
        QCOMPARE(grid->cell(3, 1), QStringLiteral("扳手"));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")).toInt(), 0);
    }

    void editFromHistory()
    {
        TestEnv env;
        DeliveryNote n;
        n.deliveryNo = QStringLiteral("A0001");
        n.deliveryDate = QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5));
        n.customerName = QStringLiteral("老客户");
        n.lines << DeliveryLine{QStringLiteral("螺母"), QStringLiteral("个"), QStringLiteral("2"), QStringLiteral("1.5"), {}};
        // Quantity 2 at price 1.5 gives the 3.00 amount checked once the note is loaded.
        QVERIFY(DeliveryStore::AddNote(n).ok);

        DeliveryEntryPage entry;
        DeliveryHistoryPage history;
        // The double-click on history reaches the entry only through this connection.
        connect(&history, &DeliveryHistoryPage::editRequested, &entry, &DeliveryEntryPage::loadNoteForEditing);
        entry.prepare();
        history.prepare();
        QCOMPARE(history.caption(), QStringLiteral("【送货单记录：1】"));
        history.resize(1100, 400);
        grab(&history, "history.png");

        // As an ordinary user, the double-click is refused with the admin-only message and the
        // entry stays out of edit mode.
        GlobalHelper::CurrentPower = GlobalHelper::PowerUser;
        QTableView *list = history.list();
        history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&history));
        const QRect cell = list->visualRect(list->model()->index(0, 1));
        // A single click first makes the row current; then the double-clicks follow.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(env.sink.lastText(), QStringLiteral("只有管理员才能修改送货单！"));
        QVERIFY(!entry.isEditMode());

        GlobalHelper::CurrentPower = GlobalHelper::PowerAdmin;
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(entry.isEditMode());
        QCOMPARE(entry.lineGrid()->cell(1, 5), QStringLiteral("3.00"));
        auto *btnEdit = entry.findChild<QPushButton *>(QStringLiteral("btnEdit"));
        QVERIFY(btnEdit->isEnabled());
        // The loaded note's time is not overwritten by the clock.
        QTest::qWait(1200);
        QCOMPARE(entry.collectNote().deliveryDate, n.deliveryDate);

        // Quantity 4 × 1.5 = 6 is stored as 6, and saving ends edit mode.
        entry.lineGrid()->setCell(1, 3, QStringLiteral("4"));
        btnEdit->click();
        QVERIFY(!entry.isEditMode());
        QCOMPARE(scalar(QStringLiteral("SELECT TotalMoney FROM tb_DeliveryMain WHERE DeliveryNO = 'A0001'")).toString(),
                 QStringLiteral("6"));
        // The count stays 1: the edit replaced the note instead of adding one.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")).toInt(), 1);

        // 清空 ends edit mode, so 修改 can never store an emptied note over the loaded one.
        QVERIFY(entry.loadNoteForEditing(QStringLiteral("A0001")));
        entry.findChild<QPushButton *>(QStringLiteral("btnClean"))->click();
        QVERIFY(!btnEdit->isEnabled());
    }

    // A note stored from the entry tab shows in the history at once: the
    // caption's count and every row as the table has them, even where the
    // list had been read before (stale pages) and for a period list a note
    // dated outside it.
    void storedNoteReachesHistory_data()
    {
        // The filter is written as DeliveryListFilter: 0 lists all notes, 2 the current month.
        QTest::addColumn<int>("filter");
        QTest::addColumn<QString>("action");
        QTest::newRow("all, new note") << 0 << "add";
        QTest::newRow("all, two new notes") << 0 << "add-twice";
        QTest::newRow("all, new note, another stored elsewhere first") << 0 << "add-after-other";
        QTest::newRow("all, note dated last year") << 0 << "add-old";
        QTest::newRow("all, note changed") << 0 << "edit";
        QTest::newRow("month, new note") << 2 << "add";
        QTest::newRow("month, note dated last year") << 2 << "add-old";
        QTest::newRow("month, note moved out of the month") << 2 << "edit";
    }
    void storedNoteReachesHistory()
    {
        QFETCH(int, filter);
        QFETCH(QString, action);
        TestEnv env;
        seed();
        // 600 earlier notes: even i are dated in month 3 and odd i in month 2, so the month filter
        // sees half of them.
        for (int i = 0; i < 600; ++i) {
            DeliveryNote n;
            n.deliveryNo = QStringLiteral("H%1").arg(i, 4, 10, QLatin1Char('0'));
            n.deliveryDate = QDateTime(QDate(2026, 3 - i % 2, 5), QTime(8, 0));
            n.customerName = QStringLiteral("东风五金");
            n.lines << DeliveryLine{QStringLiteral("铜球阀 DN20"), QStringLiteral("只"), QStringLiteral("1"),
                                    QStringLiteral("38"), {}};
            QVERIFY(DeliveryStore::AddNote(n).ok);
        }
        // Written before the pages are built, so history reads the filter when it is prepared.
        IniHelper::WriteIniInteger(QStringLiteral("Main"), QStringLiteral("DeliveryListFilter"), filter);
        DeliveryEntryPage entry;
        DeliveryHistoryPage history;
        // The stored number is dropped; only whether the note was added or changed reaches the
        // history.
        connect(&entry, &DeliveryEntryPage::noteStored, &history,
                [&history](const QString &, bool added) { history.showStoredNote(added); });
        entry.prepare();
        history.prepare();
        DeliveryListModel *model = history.model();
        // Rows are read across the whole list before storing, so cached pages exist that the
        // stored note must not leave stale.
        for (int r = model->rowCount() - 1; r >= 0; r -= 50)
            QVERIFY(!model->deliveryNo(r).isEmpty());

        if (action == QLatin1String("edit")) {
            // H0002 has even i, so it lies in month 3; moving it to month 1 takes it out of the
            // month period.
            QVERIFY(entry.loadNoteForEditing(QStringLiteral("H0002")));
            entry.findChild<QDateEdit *>(QStringLiteral("edtDeliveryDate"))->setDate(QDate(2026, 1, 9));
            entry.findChild<QPushButton *>(QStringLiteral("btnEdit"))->click();
        } else {
            if (action == QLatin1String("add-after-other")) {
                // Another PC on the same database stores a note meanwhile.
                DeliveryNote other;
                other.deliveryNo = QStringLiteral("X0001");
                other.deliveryDate = QDateTime(QDate(2026, 3, 6), QTime(8, 0));
                other.lines << DeliveryLine{QStringLiteral("铜球阀 DN20"), QStringLiteral("只"), QStringLiteral("1"),
                                            QStringLiteral("38"), {}};
                QVERIFY(DeliveryStore::AddNote(other).ok);
            }
            // Runs twice for add-twice and once otherwise; the quantity k + 1 makes the two notes
            // differ.
            for (int k = action == QLatin1String("add-twice") ? 2 : 1; k > 0; --k) {
                entry.findChild<QComboBox *>(QStringLiteral("cbbCustomerName"))->setEditText(QStringLiteral("华星商行"));
                if (action == QLatin1String("add-old"))
                    entry.findChild<QDateEdit *>(QStringLiteral("edtDeliveryDate"))->setDate(QDate(2025, 6, 1));
                entry.lineGrid()->setCell(1, 1, QStringLiteral("铜球阀 DN20"));
                entry.lineGrid()->setCell(1, 3, QString::number(k + 1));
                entry.lineGrid()->setCell(1, 4, QStringLiteral("38"));
                entry.findChild<QPushButton *>(QStringLiteral("btnOnlyAdd"))->click();
            }
        }
        QCOMPARE(env.sink.messages.size(), 0);

        QSqlQuery q;
        // The expected list is rebuilt from the table itself, newest ID first; the month filter is
        // written here as dates from the first of month 3.
        QVERIFY(ADOHelper::GetQuery(q,
                                    QStringLiteral("SELECT DeliveryNO, CustomerName, TotalMoney FROM tb_DeliveryMain")
                                        + (filter ? QStringLiteral(" WHERE DeliveryDate >= '2026-03-01'") : QString())
                                        + QStringLiteral(" ORDER BY ID DESC")));
        QStringList want;
        QStringList top;
        while (q.next()) {
            want << q.value(0).toString();
            if (top.isEmpty())
                top << q.value(1).toString() << Money::parse(q.value(2).toString()).value_or(Money()).toText();
        }
        // The caption counts the notes stored here at once, those of another
        // PC once the list is read again; a hidden list takes the rows in
        // when it is shown, with the newest note chosen.
        const int elsewhere = action == QLatin1String("add-after-other") ? 1 : 0;
        // Before the list is shown, the caption counts every expected row except the note stored
        // from elsewhere.
        QCOMPARE(history.caption(), QStringLiteral("【送货单记录：%1】").arg(want.size() - elsewhere));
        history.show();
        QCOMPARE(history.caption(), QStringLiteral("【送货单记录：%1】").arg(want.size()));
        // Showing reads the list again, and the newest row is the chosen one.
        QCOMPARE(history.list()->currentIndex().row(), 0);
        QCOMPARE(history.selectedNumber(), want.value(0));
        QCOMPARE(model->rowCount(), want.size());
        // Each row is compared with the table, from last to first.
        for (int r = want.size() - 1; r >= 0; --r)
            QCOMPARE(model->deliveryNo(r), want.at(r));
        // The newest row reads as the table has it, not only its number.
        QCOMPARE(model->data(model->index(0, DeliveryListModel::CustomerName)).toString(), top.value(0));
        QCOMPARE(model->data(model->index(0, DeliveryListModel::TotalMoney)).toString(), top.value(1));
    }

    void deleteAskFirst()
    {
        TestEnv env;
        QVERIFY(storeOneLineNote(QStringLiteral("B7")));
        DeliveryHistoryPage history;
        history.prepare();
        history.list()->selectRow(0);
        // The queued answers feed the confirmation: false refuses the delete, true allows it.
        env.sink.answers = {false};
        QAction *del = history.findChild<QAction *>(QStringLiteral("mniDeleteDelivery"));
        del->trigger();
        // The question names the note's number.
        QVERIFY(env.sink.lastText().contains(QStringLiteral("B7")));
        QCOMPARE(history.model()->noteCount(), 1);
        env.sink.answers = {true};
        del->trigger();
        QCOMPARE(history.model()->noteCount(), 0);
        QCOMPARE(history.caption(), QStringLiteral("【送货单记录：0】"));
    }

    // The right-click picture items ask for the chosen note with the chosen
    // template; with nothing chosen they say so and ask for nothing.
    void pictureItemsAskForTheChosenNote()
    {
        TestEnv env;
        QVERIFY(storeOneLineNote(QStringLiteral("P9")));
        DeliveryHistoryPage history;
        history.prepare();
        QSignalSpy save(&history, &DeliveryHistoryPage::savePictureRequested);
        QSignalSpy copy(&history, &DeliveryHistoryPage::copyPictureRequested);
        // Clearing both the selection and the current index leaves no note chosen.
        history.list()->clearSelection();
        history.list()->setCurrentIndex(QModelIndex());
        history.findChild<QAction *>(QStringLiteral("mniSavePicture"))->trigger();
        QCOMPARE(save.count(), 0);
        // With no note chosen, no signal is sent and the user is told to choose first.
        QVERIFY(env.sink.lastText().contains(QStringLiteral("请先选择")));
        history.list()->selectRow(0);
        history.findChild<QAction *>(QStringLiteral("mniSavePicture"))->trigger();
        history.findChild<QAction *>(QStringLiteral("mniCopyPicture"))->trigger();
        QCOMPARE(save.count(), 1);
        QCOMPARE(copy.count(), 1);
        // Each signal carries the note's number and the current template name.
        QCOMPARE(save.first(), (QVariantList{QStringLiteral("P9"), history.templateName()}));
        QCOMPARE(copy.first(), (QVariantList{QStringLiteral("P9"), history.templateName()}));
    }

    // The template a user picks stays picked while files come and go in the
    // template folder: after ⟳ and at the next start alike.
    void templateChoiceSurvivesNewFiles()
    {
        TestEnv env;
        const QString chosen = QStringLiteral("二等分（固定行数）");
        DeliveryHistoryPage history;
        history.prepare();
        QComboBox *box = history.templateBox();
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Home);
        // Walks down from the first entry until the chosen template is current or the list ends.
        while (box->currentText() != chosen && box->currentIndex() + 1 < box->count())
            QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(box->currentText(), chosen);
        // Choosing the template writes it to DeliveryTemplateName in the settings.
        QCOMPARE(IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("DeliveryTemplateName"), QString()),
                 chosen);
        const int oldIndex = box->currentIndex();

        const QString dir = AppPaths::templateDir();
        for (const QString &extra : {QStringLiteral("0甲"), QStringLiteral("0乙"), QStringLiteral("0丙")})
            QVERIFY(QFile::copy(dir + QStringLiteral("/三等分无明细.fr3"), dir + QLatin1Char('/') + extra + QStringLiteral(".fr3")));
        QTest::mouseClick(history.findChild<QToolButton *>(QStringLiteral("imgRefreshTemplate")), Qt::LeftButton);
        // Three added files bring the box from 8 to 11 entries.
        QCOMPARE(box->count(), 11);
        QVERIFY(box->currentIndex() != oldIndex);
        QCOMPARE(box->currentText(), chosen);
        QCOMPARE(history.templateName(), chosen);

        // A new page reads the saved name back, as it would at the next start.
        DeliveryHistoryPage nextStart;
        nextStart.prepare();
        QCOMPARE(nextStart.templateName(), chosen);
    }
};

KAIDAN_TEST(TestDeliveryPages)
#include "tst_DeliveryPages.moc"
