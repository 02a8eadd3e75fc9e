#include "ADOHelper.h"
#include "Clock.h"
#include "DeliveryEntryPage.h"
#include "DeliveryHistoryPage.h"
#include "DeliveryListModel.h"
#include "DeliveryNumber.h"
#include "DeliveryStore.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "ListGrid.h"
#include "Database.h"
#include "ServerDatabase.h"
#include "MessageSink.h"
#include "Money.h"
#include "NameKey.h"
#include "QueryScalar.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QApplication>
#include <functional>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTableView>
#include <QSqlDatabase>
#include <QTest>
#include <QTimer>

// The entry and history pages driven by keys and mouse the way a shop owner
// uses them day to day.
namespace {

// Characters as an input method delivers them (CJK included), to the focus.
void type(const QString &text)
{
    for (QChar c : text) {
        QWidget *w = QApplication::focusWidget();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
        QCoreApplication::processEvents();
    }
}

void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), k, m);
    QCoreApplication::processEvents();
}

void addCustomer(const QString &name, const QString &contact, const QString &phone, const QString &address)
{
    QVERIFY(ADOHelper::InsertData(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName, CustomerRealName, "
                                                 "CustomerPhone, CustomerAddress) VALUES ('', ?, ?, ?, ?)"),
                                  {name, contact, phone, address}));
}

void addProduct(const QString &code, const QString &name, const QString &price)
{
    QVERIFY(ADOHelper::InsertData(
        QStringLiteral("INSERT INTO tb_Product (Code, Name, Unit, Price) VALUES (?, ?, '个', ?)"), {code, name, price}));
}

DeliveryNote storedNote(const QString &no, const QDateTime &when)
{
    DeliveryNote n;
    n.deliveryNo = no;
    n.deliveryDate = when;
    n.customerName = QStringLiteral("老客户");
    n.lines << DeliveryLine{QStringLiteral("螺母"), QStringLiteral("个"), QStringLiteral("2"), QStringLiteral("1.5"), {}};
    return n;
}

// A shown, active entry page with the keyboard in it.
struct Entry {
    DeliveryEntryPage page;
    Entry()
    {
        page.resize(1100, 700);
        page.show();
        if (!QTest::qWaitForWindowExposed(&page))
            qWarning("entry page not exposed");
        page.activateWindow();
        QApplication::setActiveWindow(&page);
        page.prepare();
    }
    template <typename T = QWidget> T *get(const char *name) const
    {
        T *w = page.findChild<T *>(QString::fromLatin1(name));
        if (!w)
            qFatal("no %s", name);
        return w;
    }
    QComboBox *customer() const { return get<QComboBox>("cbbCustomerName"); }
    QString text(const char *name) const { return get<QLineEdit>(name)->text(); }
    QString msg() const { return get<QLabel>("lblMsg")->text(); }
    ListGrid *grid() const { return page.lineGrid(); }
    // The cell's rectangle in page coordinates.
    QRect cellRect(int row, int col) const
    {
        const QRect r = grid()->visualRect(grid()->gridModel()->index(row - 1, col));
        return QRect(grid()->viewport()->mapTo(&page, r.topLeft()), r.size());
    }
    void clickCell(int row, int col) const
    {
        const QRect r = grid()->visualRect(grid()->gridModel()->index(row - 1, col));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }
    // A product typed (Enter picks it when the picker offers it), then
    // quantity and price.
    void typeLine(int row, const QString &product, const QString &quantity, const QString &price) const
    {
        grid()->setFocus();
        grid()->setCurrentCell(row, 1);
        if (!product.isEmpty()) {
            type(product);
            key(Qt::Key_Return);
        }
        grid()->setCurrentCell(row, 3);
        type(quantity);
        key(Qt::Key_Return);
        type(price);
        key(Qt::Key_Return);
    }
};

// Pictures for a person to look at: KAIDAN_GRAB_DIR=/some/dir.
void grab(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("KAIDAN_GRAB_DIR");
    if (!dir.isEmpty())
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QStringList g_editorWarnings;
QtMessageHandler g_previousHandler = nullptr;

void catchEditorWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (message.contains(QLatin1String("commitData")) || message.contains(QLatin1String("closeEditor")))
        g_editorWarnings << message;
    g_previousHandler(type, context, message);
}

// Shows the real confirm boxes while the step runs and answers each with
// Enter, recording the button Enter pressed.
QStringList enterOnRealBoxes(const std::function<void()> &step)
{
    MessageSink::Sink *captured = MessageSink::sink();
    MessageSink::setSink(nullptr);
    QStringList defaults;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        defaults << (box->defaultButton() ? box->defaultButton()->text() : QString());
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start();
    step();
    poll.stop();
    MessageSink::setSink(captured);
    return defaults;
}

// Another PC's connection to the same database file.
struct OtherPc {
    QSqlDatabase db;
    OtherPc()
    {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other-pc"));
        db.setDatabaseName(Database::path());
        if (!db.open() || !NameKey::registerSqlFunction(db))
            qWarning("second connection not open");
    }
    ~OtherPc()
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("other-pc"));
    }
    bool store(const QString &no, const QString &when)
    {
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, TotalMoney) "
                                 "VALUES (?, ?, '别家客户', 9)"));
        q.addBindValue(no);
        q.addBindValue(when);
        return q.exec();
    }
};

// Answers Yes to the bulk delete's question, after another PC stored a
// note into the period meanwhile.
class StoreWhileAsked : public CaptureSink {
public:
    OtherPc *other = nullptr;
    bool show(MessageSink::Kind kind, const QString &caption, const QString &text) override
    {
        if (kind == MessageSink::Kind::Confirm && other)
            other->store(QStringLiteral("OTHER1"), QStringLiteral("2026-03-31 10:30:00"));
        return CaptureSink::show(kind, caption, text);
    }
};

} // namespace

class TestEntryUse : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    void init() { loginAs(GlobalHelper::PowerAdmin); }

    // Details filled from a customer go when the name stops being that
    // customer; what the user typed into them stays.
    void customerDetailsFollowTheName()
    {
        TestEnv env;
        addCustomer(QStringLiteral("宏兴建材有限公司"), QStringLiteral("李经理"), QStringLiteral("0571-888"),
                    QStringLiteral("城东路1号"));
        addProduct(QStringLiteral("LS"), QStringLiteral("螺丝"), QStringLiteral("2"));
        Entry e;
        e.customer()->setFocus();
        type(QStringLiteral("宏"));   // completes to the known customer
        QCOMPARE(e.customer()->currentText(), QStringLiteral("宏兴建材有限公司"));
        QCOMPARE(e.text("edtCustomerRealName"), QStringLiteral("李经理"));
        QCOMPARE(e.text("edtCustomerAddress"), QStringLiteral("城东路1号"));
        type(QStringLiteral("达五金店"));
        QCOMPARE(e.customer()->currentText(), QStringLiteral("宏达五金店"));
        QCOMPARE(e.text("edtCustomerRealName"), QString());
        QCOMPARE(e.text("edtCustomerPhone"), QString());
        QCOMPARE(e.text("edtCustomerAddress"), QString());

        // Filled again, then the phone typed by hand: erasing the name keeps it.
        e.customer()->lineEdit()->selectAll();
        type(QStringLiteral("宏兴建材有限公司"));
        QCOMPARE(e.text("edtCustomerPhone"), QStringLiteral("0571-888"));
        e.get<QLineEdit>("edtCustomerPhone")->setFocus();
        e.get<QLineEdit>("edtCustomerPhone")->selectAll();
        type(QStringLiteral("139"));
        e.customer()->setFocus();
        e.customer()->lineEdit()->selectAll();
        key(Qt::Key_Backspace);
        QCOMPARE(e.text("edtCustomerRealName"), QString());
        QCOMPARE(e.text("edtCustomerPhone"), QStringLiteral("139"));

        // The new customer is stored with only what was typed for it.
        type(QStringLiteral("宏达五金店"));
        e.typeLine(1, QStringLiteral("螺丝"), QStringLiteral("2"), QStringLiteral("3"));
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(env.sink.messages.size(), 0);
        QSqlQuery q;
        QVERIFY(ADOHelper::GetQuery(q, QStringLiteral("SELECT CustomerRealName, CustomerPhone, CustomerAddress FROM "
                                                      "tb_Customer WHERE CustomerName = ?"),
                                    {QStringLiteral("宏达五金店")}));
        QVERIFY(q.next());
        QCOMPARE(QStringList({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()}),
                 QStringList({QString(), QStringLiteral("139"), QString()}));
    }

    // Names are looked up the way they read: full-width, any letter case.
    void customerLookupFoldsWidthAndCase()
    {
        TestEnv env;
        addCustomer(QStringLiteral("ＡＢ公司"), QStringLiteral("王"), {}, {});
        Entry e;
        e.customer()->setFocus();
        type(QStringLiteral("ab公司"));
        QCOMPARE(e.customer()->currentText(), QStringLiteral("ＡＢ公司"));
        QCOMPARE(e.text("edtCustomerRealName"), QStringLiteral("王"));
    }

    void emptyEntryIsNotStored()
    {
        TestEnv env;
        Entry e;
        const QString number = e.text("edtDeliveryNO");
        e.customer()->setFocus();
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(env.sink.count(MessageSink::Kind::Warning), 1);
        QCOMPARE(env.sink.lastText(), DeliveryStore::EmptyNote);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")).toInt(), 0);
        QCOMPARE(e.text("edtDeliveryNO"), number);
        QCOMPARE(e.grid()->currentRow(), 1);
        QCOMPARE(e.grid()->currentCol(), 1);
    }

    void lineWithoutProductNamesTheColumn()
    {
        TestEnv env;
        Entry e;
        e.typeLine(1, QStringLiteral("扳手"), QStringLiteral("1"), QStringLiteral("5"));
        e.typeLine(3, QString(), QStringLiteral("2"), QStringLiteral("4"));
        key(Qt::Key_S, Qt::ControlModifier);
        QVERIFY2(env.sink.lastText().contains(QStringLiteral("第3行的【名称及规格】")), qPrintable(env.sink.lastText()));
        QCOMPARE(e.grid()->currentRow(), 3);
        QCOMPARE(e.grid()->currentCol(), 1);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")).toInt(), 0);
    }

    // A loaded note says so; 修改 is what Ctrl+S does; 新增 asks first and
    // then stores a new note with a new number and the time of now.
    void editModeIsUnmistakable()
    {
        TestEnv env;
        const QDateTime stored(QDate(2025, 1, 2), QTime(3, 4, 5));
        QVERIFY(DeliveryStore::AddNote(storedNote(QStringLiteral("A0001"), stored)).ok);
        Entry e;
        auto *lbl = e.get<QLabel>("lblEditMode");
        auto *btnEdit = e.get<QPushButton>("btnEdit");
        auto *btnAddAndPrint = e.get<QPushButton>("btnAddAndPrint");
        QVERIFY(!lbl->isVisible());
        QVERIFY(btnAddAndPrint->isDefault());
        QVERIFY(e.page.loadNoteForEditing(QStringLiteral("A0001")));
        QVERIFY(lbl->isVisible());
        QCOMPARE(lbl->text(), QStringLiteral("正在修改：A0001"));
        grab(&e.page, QStringLiteral("entry-edit-mode"));
        QVERIFY(btnEdit->isDefault());
        QVERIFY(!btnAddAndPrint->isDefault());

        env.sink.answers = {false};
        QTest::mouseClick(e.get<QPushButton>("btnOnlyAdd"), Qt::LeftButton);
        QVERIFY(env.sink.lastText().contains(QStringLiteral("A0001")));
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")).toInt(), 1);
        QVERIFY(e.page.isEditMode());

        const QString next = GlobalHelper::MakeDeliveryNO();
        env.sink.answers = {true};
        QTest::mouseClick(e.get<QPushButton>("btnOnlyAdd"), Qt::LeftButton);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")).toInt(), 2);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT DeliveryDate FROM tb_DeliveryMain WHERE DeliveryNO = ?"), {next}).toString(),
                 Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        QCOMPARE(QueryScalar(QStringLiteral("SELECT DeliveryDate FROM tb_DeliveryMain WHERE DeliveryNO = 'A0001'")).toString(),
                 QStringLiteral("2025-01-02 03:04:05"));
        QVERIFY(!e.page.isEditMode());
        QVERIFY(!lbl->isVisible());
        QCOMPARE(e.msg(), QStringLiteral("已保存送货单 %1").arg(next));

        // Ctrl+S on a loaded note stores it under its own number.
        QVERIFY(e.page.loadNoteForEditing(QStringLiteral("A0001")));
        e.grid()->setFocus();
        e.grid()->setCurrentCell(1, 3);
        type(QStringLiteral("4"));
        key(Qt::Key_Return);
        env.sink.clear();
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(env.sink.messages.size(), 0);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")).toInt(), 2);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT TotalMoney FROM tb_DeliveryMain WHERE DeliveryNO = 'A0001'")).toString(),
                 QStringLiteral("6"));
        QCOMPARE(e.msg(), QStringLiteral("已修改送货单 A0001"));
        QVERIFY(!e.page.isEditMode());
    }

    // Enter in the customer field leads to the first empty line; Tab runs
    // through the fields typed for every note, then the grid; after a store
    // the keyboard is back at the customer.
    void keyboardPath()
    {
        TestEnv env;
        Entry e;
        e.typeLine(1, QStringLiteral("扳手"), QStringLiteral("1"), QStringLiteral("5"));
        e.customer()->setFocus();
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e.grid()));
        QCOMPARE(e.grid()->currentRow(), 2);
        QCOMPARE(e.grid()->currentCol(), 1);

        e.customer()->setFocus();
        QStringList path;
        for (int i = 0; i < 5; ++i) {
            key(Qt::Key_Tab);
            QWidget *w = QApplication::focusWidget();
            if (qobject_cast<QComboBox *>(w->parentWidget()))
                w = w->parentWidget();
            path << w->objectName();
        }
        QCOMPARE(path, QStringList({"edtCustomerRealName", "edtCustomerPhone", "edtCustomerAddress", "cbbRemarkMain",
                                    "sgAdd"}));

        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(env.sink.messages.size(), 0);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(e.customer()));
        QVERIFY(e.msg().startsWith(QStringLiteral("已保存送货单 ")));
    }

    void cleanAsksWhenThereAreLines()
    {
        TestEnv env;
        Entry e;
        auto *btnClean = e.get<QPushButton>("btnClean");
        QTest::mouseClick(btnClean, Qt::LeftButton);
        QCOMPARE(env.sink.messages.size(), 0);   // nothing to lose: no question
        e.typeLine(2, QStringLiteral("扳手"), QStringLiteral("1"), QStringLiteral("5"));
        env.sink.answers = {false};
        QTest::mouseClick(btnClean, Qt::LeftButton);
        QCOMPARE(env.sink.count(MessageSink::Kind::Confirm), 1);
        QCOMPARE(e.grid()->cell(2, 1), QStringLiteral("扳手"));
        env.sink.answers = {true};
        QTest::mouseClick(btnClean, Qt::LeftButton);
        QCOMPARE(e.grid()->cell(2, 1), QString());
        QCOMPARE(e.text("edtTotalMoney"), QStringLiteral("0.00"));
    }

    // Delete on a line empties it and the totals follow; inside a cell's
    // editor Delete stays an editing key.
    void deleteEmptiesTheLine()
    {
        TestEnv env;
        Entry e;
        e.typeLine(1, QStringLiteral("扳手"), QStringLiteral("2"), QStringLiteral("5"));
        e.typeLine(2, QStringLiteral("水管"), QStringLiteral("1"), QStringLiteral("3"));
        QCOMPARE(e.text("edtTotalMoney"), QStringLiteral("13.00"));
        e.grid()->setFocus();
        e.grid()->setCurrentCell(1, 4);
        key(Qt::Key_F2); // editing the price: Delete removes a character only
        key(Qt::Key_Home);
        key(Qt::Key_Delete);
        key(Qt::Key_Escape);
        QCOMPARE(e.grid()->cell(1, 1), QStringLiteral("扳手"));
        e.grid()->setCurrentCell(1, 3);
        key(Qt::Key_Delete);
        for (int c = 1; c <= 6; ++c)
            QCOMPARE(e.grid()->cell(1, c), QString());
        QCOMPARE(e.grid()->cell(2, 1), QStringLiteral("水管"));
        QCOMPARE(e.text("edtTotalMoney"), QStringLiteral("3.00"));
        QCOMPARE(env.sink.messages.size(), 0);
    }

    // A note that takes the customer's balance past the credit limit is
    // shown on the page as it is typed, and storing asks once (or, with the
    // setting, refuses); a note within the limit is stored without a word.
    void creditLimit_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("confirms");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<bool>("stored");
        QTest::newRow("within") << "3" << false << QList<bool>{} << 0 << 0 << true;
        QTest::newRow("over, kept back") << "4" << false << QList<bool>{false} << 1 << 0 << false;
        QTest::newRow("over, stored") << "4" << false << QList<bool>{true} << 1 << 0 << true;
        QTest::newRow("over, refused") << "4" << true << QList<bool>{true} << 0 << 1 << false;
    }
    void creditLimit()
    {
        QFETCH(QString, quantity);
        QFETCH(bool, refuse);
        QFETCH(QList<bool>, answers);
        QFETCH(int, confirms);
        QFETCH(int, warnings);
        QFETCH(bool, stored);
        TestEnv env;
        addCustomer(QStringLiteral("老客户"), QString(), QString(), QString());
        addProduct(QStringLiteral("LS"), QStringLiteral("螺丝"), QStringLiteral("2"));
        QVERIFY(ADOHelper::ExecSqlRows(QStringLiteral("UPDATE tb_Customer SET CreditLimit = 1000"), {}) == 1);
        QVERIFY(DeliveryStore::AddNote(storedNote(QStringLiteral("C1"), Clock::now())).ok); // owes 3.00
        QVERIFY(IniHelper::WriteIniBool(QStringLiteral("Main"), QStringLiteral("CreditLimitRefuse"), refuse));
        Entry e;
        e.customer()->setFocus();
        type(QStringLiteral("老客户"));
        e.typeLine(1, QStringLiteral("LS"), quantity, QStringLiteral("2"));
        const bool over = quantity == QStringLiteral("4");
        QCOMPARE(e.msg().contains(QStringLiteral("超出信用额度 10.00 元 1.00 元")), over);
        env.sink.answers = answers;
        QTest::mouseClick(e.get<QPushButton>("btnOnlyAdd"), Qt::LeftButton);
        QCOMPARE(env.sink.count(MessageSink::Kind::Confirm), confirms);
        QCOMPARE(env.sink.count(MessageSink::Kind::Warning), warnings);
        if (confirms + warnings > 0)
            QVERIFY2(env.sink.lastText().contains(QStringLiteral("应收余额 3.00 元，加本单 8.00 元")),
                     qPrintable(env.sink.lastText()));
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")).toInt(), stored ? 2 : 1);
        // Kept back, the note stays on the page for a change.
        QCOMPARE(e.grid()->cell(1, 1).isEmpty(), stored);
    }

    // A scanner types a barcode and Enter into a name cell: the product goes
    // on the line with quantity 1 and the next line waits for the next scan;
    // with ScanAddsQuantity a product already on a line counts up there. The
    // picker finds the product by its barcode while it is typed; digits that
    // are no barcode stay typed text.
    void scanBarcodes_data()
    {
        QTest::addColumn<bool>("addsQuantity");
        QTest::addColumn<QStringList>("lines"); // product|unit|quantity|amount
        QTest::addColumn<int>("nextRow");
        QTest::newRow("next line") << false
                                   << QStringList{"螺丝|个|1|2.00", "螺母|个|1|0.50", "螺丝|个|1|2.00", "123|||"} << 5;
        QTest::newRow("counts up") << true << QStringList{"螺丝|个|2|4.00", "螺母|个|1|0.50", "123|||", "|||"} << 4;
    }
    void scanBarcodes()
    {
        QFETCH(bool, addsQuantity);
        QFETCH(QStringList, lines);
        QFETCH(int, nextRow);
        TestEnv env;
        addProduct(QStringLiteral("LS"), QStringLiteral("螺丝"), QStringLiteral("2"));
        addProduct(QStringLiteral("LM"), QStringLiteral("螺母"), QStringLiteral("0.5"));
        QVERIFY(ADOHelper::ExecSqlRows(QStringLiteral("UPDATE tb_Product SET Barcode = CASE Code WHEN 'LS' THEN "
                                                      "'6901234567892' ELSE '6901234567908' END"),
                                       {}) == 2);
        QVERIFY(IniHelper::WriteIniBool(QStringLiteral("Main"), QStringLiteral("ScanAddsQuantity"), addsQuantity));
        Entry e;
        e.grid()->setFocus();
        e.grid()->setCurrentCell(1, 1);
        type(QStringLiteral("6901234567892"));
        QVERIFY(e.page.picker()->isVisible());
        QCOMPARE(e.page.picker()->cell(1, 2), QStringLiteral("螺丝"));
        key(Qt::Key_Return);
        QCOMPARE(e.grid()->currentRow(), 2);
        QCOMPARE(e.grid()->currentCol(), 1);
        type(QStringLiteral("6901234567908"));
        key(Qt::Key_Enter, Qt::KeypadModifier);
        type(QStringLiteral("6901234567892"));
        key(Qt::Key_Return);
        type(QStringLiteral("123"));
        key(Qt::Key_Return);
        QStringList got;
        for (int r = 1; r <= lines.size(); ++r)
            got << QStringList{e.grid()->cell(r, 1), e.grid()->cell(r, 2), e.grid()->cell(r, 3), e.grid()->cell(r, 5)}
                       .join(QLatin1Char('|'));
        QCOMPARE(got, lines);
        QCOMPARE(e.grid()->currentRow(), nextRow - 1); // the free text moved on within its line
        QCOMPARE(e.text("edtTotalMoney"), QStringLiteral("4.50"));
    }

    // The picker opens just below the cell typed into, or above it near the
    // bottom, whether the cell was reached by mouse or by keys; the cell is
    // never covered.
    void pickerBesideTheCell_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("byMouse");
        QTest::addColumn<bool>("below");
        QTest::newRow("row 2 by mouse") << 2 << true << true;
        QTest::newRow("row 5 by keys") << 5 << false << true;
        QTest::newRow("last row by keys") << 50 << false << false;
    }
    void pickerBesideTheCell()
    {
        QFETCH(int, row);
        QFETCH(bool, byMouse);
        QFETCH(bool, below);
        TestEnv env;
        addProduct(QStringLiteral("LS"), QStringLiteral("螺丝"), QStringLiteral("2"));
        Entry e;
        e.grid()->setFocus();
        if (byMouse) {
            e.clickCell(row, 1);
        } else {
            for (int r = 1; r < row; ++r)
                key(Qt::Key_Down);
        }
        QCOMPARE(e.grid()->currentRow(), row);
        type(QStringLiteral("l"));
        ListGrid *picker = e.page.picker();
        QVERIFY(picker->isVisible());
        grab(&e.page, QStringLiteral("entry-picker-row%1").arg(row));
        const QRect cell = e.cellRect(row, 1);
        QVERIFY2(!picker->geometry().intersects(cell), qPrintable(QStringLiteral("picker %1,%2 %3x%4, cell top %5")
                                                                      .arg(picker->x()).arg(picker->y())
                                                                      .arg(picker->width()).arg(picker->height())
                                                                      .arg(cell.top())));
        if (below)
            QCOMPARE(picker->y(), cell.bottom() + 1);
        else
            QCOMPARE(picker->geometry().bottom() + 1, cell.top());
        QVERIFY(picker->rows() > 1);
    }

    // A typed product that matches nothing leaves no empty picker open, and
    // the text is kept as typed, whether the cell is left by Enter or Esc.
    void noMatchNoPicker()
    {
        TestEnv env;
        addProduct(QStringLiteral("LS"), QStringLiteral("螺丝"), QStringLiteral("2"));
        Entry e;
        e.grid()->setFocus();
        e.grid()->setCurrentCell(1, 1);
        type(QStringLiteral("螺"));
        QVERIFY(e.page.picker()->isVisible());
        type(QStringLiteral("母"));
        QVERIFY(!e.page.picker()->isVisible());
        key(Qt::Key_Return);
        QCOMPARE(e.grid()->cell(1, 1), QStringLiteral("螺母"));
        QCOMPARE(e.grid()->currentCol(), 2);

        // Esc closes the picker when it shows, and otherwise leaves the cell
        // with what was typed (never a line without its name).
        e.grid()->setCurrentCell(2, 1);
        type(QStringLiteral("螺"));
        QVERIFY(e.page.picker()->isVisible());
        key(Qt::Key_Escape);
        QVERIFY(!e.page.picker()->isVisible());
        QVERIFY(e.grid()->isEditing());
        type(QStringLiteral("帽"));
        key(Qt::Key_Escape);
        QVERIFY(!e.grid()->isEditing());
        QCOMPARE(e.grid()->cell(2, 1), QStringLiteral("螺帽"));
    }

    // Picking by keys or mouse, and moving on by Enter, closes every editor
    // through its own view: the view never hears of an editor it lost.
    void pickingLeavesNoEditorWarnings()
    {
        TestEnv env;
        addProduct(QStringLiteral("LS"), QStringLiteral("螺丝"), QStringLiteral("2"));
        addProduct(QStringLiteral("FM"), QStringLiteral("阀门"), QStringLiteral("30"));
        Entry e;
        g_editorWarnings.clear();
        g_previousHandler = qInstallMessageHandler(catchEditorWarnings);
        e.grid()->setFocus();
        e.grid()->setCurrentCell(1, 1);
        type(QStringLiteral("ls"));
        key(Qt::Key_Return);                 // picked by key
        type(QStringLiteral("3"));
        key(Qt::Key_Return);
        e.clickCell(2, 1);
        type(QStringLiteral("f"));
        QVERIFY(e.page.picker()->isVisible());
        const QRect pick = e.page.picker()->visualRect(e.page.picker()->gridModel()->index(0, 2));
        QTest::mouseClick(e.page.picker()->viewport(), Qt::LeftButton, {}, pick.center());   // picked by mouse
        QCoreApplication::processEvents();
        QCOMPARE(e.grid()->cell(2, 1), QStringLiteral("阀门"));
        e.clickCell(3, 2);
        type(QStringLiteral("箱"));
        key(Qt::Key_Return);
        QCoreApplication::processEvents();
        qInstallMessageHandler(g_previousHandler);
        QCOMPARE(g_editorWarnings, QStringList());
        QCOMPARE(e.grid()->cell(1, 5), QStringLiteral("6.00"));
        QCOMPARE(e.grid()->cell(3, 2), QStringLiteral("箱"));
    }

    // Questions whose 是 stores a copy, empties the lines or throws typed
    // work away start on 否: Enter out of habit keeps everything.
    void questionsThatDropWorkStartOnNo_data()
    {
        QTest::addColumn<int>("action");
        QTest::newRow("清空 filled lines") << 0;
        QTest::newRow("store a loaded note as a copy") << 1;
        QTest::newRow("load another note over typed lines") << 2;
    }
    void questionsThatDropWorkStartOnNo()
    {
        QFETCH(int, action);
        TestEnv env;
        QVERIFY(DeliveryStore::AddNote(storedNote(QStringLiteral("S1"), Clock::now())).ok);
        Entry e;
        if (action == 1)
            QVERIFY(e.page.loadNoteForEditing(QStringLiteral("S1")));
        e.typeLine(action == 1 ? 2 : 1, QStringLiteral("扳手"), QStringLiteral("1"), QStringLiteral("5"));
        const QStringList defaults = enterOnRealBoxes([&] {
            if (action == 0)
                QTest::mouseClick(e.get<QPushButton>("btnClean"), Qt::LeftButton);
            else if (action == 1)
                QTest::mouseClick(e.get<QPushButton>("btnOnlyAdd"), Qt::LeftButton);
            else
                QVERIFY(!e.page.loadNoteForEditing(QStringLiteral("S1")));
        });
        QCOMPARE(defaults, QStringList{QStringLiteral("否(&N)")});
        QCOMPARE(e.grid()->cell(action == 1 ? 2 : 1, 1), QStringLiteral("扳手"));
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain")).toInt(), 1);
    }

    // After the page is made ready the keys go to 客户名称.
    void focusStartsInTheCustomer()
    {
        TestEnv env;
        Entry e;
        QCoreApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus == e.customer() || focus == e.customer()->lineEdit());
    }

    // The total is shown grouped; its words are those of the amount.
    void totalIsGrouped()
    {
        TestEnv env;
        Entry e;
        e.typeLine(1, QStringLiteral("扳手"), QStringLiteral("1000"), QStringLiteral("11.14"));
        QCOMPARE(e.text("edtTotalMoney"), QStringLiteral("11,140.00"));
        QCOMPARE(e.text("edtTotalMoneyBig"),
                 GlobalHelper::MoneyToChinese(Money::fromCents(1114000), GlobalHelper::CapitalStyleSetting()));
        key(Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT TotalMoney FROM tb_DeliveryMain")).toDouble(), 11140.0);
    }

    // Names and remarks stop at their cap where they are typed, and the
    // status line names the field.
    void typedTextsAreCapped_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("caption");
        QTest::newRow("customer") << "cbbCustomerName" << "客户名称";
        QTest::newRow("address") << "edtCustomerAddress" << "送货地址";
        QTest::newRow("line name") << "sgAdd" << "名称及规格";
    }
    void typedTextsAreCapped()
    {
        QFETCH(QString, field);
        QFETCH(QString, caption);
        TestEnv env;
        Entry e;
        QWidget *w = e.page.findChild<QWidget *>(field);
        QVERIFY(w);
        if (auto *grid = qobject_cast<ListGrid *>(w)) {
            grid->setFocus();
            grid->setCurrentCell(1, 1);
            type(QStringLiteral("x"));   // opens the editor
        } else {
            w->setFocus();
        }
        QTest::keyClicks(QApplication::focusWidget(), QString(205, QLatin1Char('y')));
        key(Qt::Key_Tab);
        QString text;
        if (auto *combo = qobject_cast<QComboBox *>(w))
            text = combo->currentText();
        else if (auto *line = qobject_cast<QLineEdit *>(w))
            text = line->text();
        else
            text = e.grid()->cell(1, 1);
        QCOMPARE(text.size(), 200);
        QVERIFY2(e.msg().contains(caption + QStringLiteral("最多 200 个字")), qPrintable(e.msg()));
    }

    // 删除所有收据 deletes the notes it counted and named: a note another PC
    // stores into the period while the question is open stays, and the
    // result says how many went.
    void deleteAllTakesOnlyTheCountedNotes()
    {
        TestEnv env;
        // The other PC here is a second connection to the embedded file.
        if (Database::isServer())
            QSKIP("the second connection is an embedded file");
        QVERIFY(DeliveryStore::AddNote(storedNote(QStringLiteral("D1"), QDateTime(QDate(2026, 3, 31), QTime(8, 0)))).ok);
        QVERIFY(DeliveryStore::AddNote(storedNote(QStringLiteral("D2"), QDateTime(QDate(2026, 3, 31), QTime(9, 0)))).ok);
        QVERIFY(IniHelper::WriteIniInteger(QStringLiteral("Main"), QStringLiteral("DeliveryListFilter"), 1));
        DeliveryHistoryPage history;
        history.prepare();
        OtherPc other;
        StoreWhileAsked sink;
        sink.other = &other;
        MessageSink::setSink(&sink);
        history.findChild<QAction *>(QStringLiteral("mniDeleteAllDelivery"))->trigger();
        MessageSink::setSink(&env.sink);
        QCOMPARE(sink.messages.size(), 2);
        QCOMPARE(sink.messages.last().text, QStringLiteral("已删除 2 张送货单。"));
        QVERIFY2(sink.messages.first().text.startsWith(QStringLiteral("将删除当天单据（2026-03-31），共 2 张送货单")),
                 qPrintable(sink.messages.first().text));
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain WHERE DeliveryNO IN ('D1', 'D2')")).toInt(), 0);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain WHERE DeliveryNO = 'OTHER1'")).toInt(), 1);
        QCOMPARE(history.caption(), QStringLiteral("【送货单记录：1】"));
    }

    // The history's default button 打印 is what Enter on the list does.
    void historyEnterPrints()
    {
        TestEnv env;
        QVERIFY(DeliveryStore::AddNote(storedNote(QStringLiteral("P1"), Clock::now())).ok);
        DeliveryHistoryPage history;
        history.prepare();
        history.show();
        QVERIFY(QTest::qWaitForWindowExposed(&history));
        history.activateWindow();
        QApplication::setActiveWindow(&history);
        QSignalSpy printed(&history, &DeliveryHistoryPage::printRequested);
        history.list()->setFocus();
        key(Qt::Key_Return);
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().first().toString(), QStringLiteral("P1"));
    }

    // "当天单据" listed and confirmed before midnight, deleted after it: the
    // notes deleted are those listed and counted, not the new day's.
    void deleteAllAcrossMidnight()
    {
        TestEnv env(true, QDateTime(QDate(2026, 3, 31), QTime(23, 59, 50)));
        QVERIFY(DeliveryStore::AddNote(storedNote(QStringLiteral("D31"), QDateTime(QDate(2026, 3, 31), QTime(10, 0)))).ok);
        QVERIFY(DeliveryStore::AddNote(storedNote(QStringLiteral("D01"), QDateTime(QDate(2026, 4, 1), QTime(0, 0, 5)))).ok);
        QVERIFY(IniHelper::WriteIniInteger(QStringLiteral("Main"), QStringLiteral("DeliveryListFilter"), 1));
        DeliveryHistoryPage history;
        history.prepare();
        QCOMPARE(history.caption(), QStringLiteral("【送货单记录：1】"));
        Clock::setFixed(QDateTime(QDate(2026, 4, 1), QTime(0, 0, 10)));
        env.sink.answers = {true};
        history.findChild<QAction *>(QStringLiteral("mniDeleteAllDelivery"))->trigger();
        QVERIFY2(env.sink.messages.first().text.contains(QStringLiteral("当天单据（2026-03-31），共 1 张")),
                 qPrintable(env.sink.messages.first().text));
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain WHERE DeliveryNO = 'D31'")).toInt(), 0);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryMain WHERE DeliveryNO = 'D01'")).toInt(), 1);
        QCOMPARE(QueryScalar(QStringLiteral("SELECT COUNT(*) FROM tb_DeliveryDetail WHERE DeliveryNO = 'D01'")).toInt(), 1);
    }
};

KAIDAN_TEST(TestEntryUse)
#include "tst_EntryUse.moc"
