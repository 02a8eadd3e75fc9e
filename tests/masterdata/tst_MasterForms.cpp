/*
 * Qt Test cases that drive the product-unit and remark name-list forms, plus the customer form for
 * the status countdown, through FormDriver. For each case, init builds a fresh TestEnv and empties
 * both tables. open then seeds the chosen table, builds the form and shows it, and the checks
 * compare the status line, the stored rows, button states, the grid and any prompts recorded by
 * env->sink. Each data-driven row set is added once for "unit" and once for "remark". cleanup
 * releases the form before the environment.
 */
#include "ADOHelper.h"
#include "FormDriver.h"
#include "GlobalHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"
#include "ufrmCustomer.h"
#include "ufrmProduct.h"
#include "ufrmProductUnit.h"
#include "ufrmRemark.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>
#include <QSqlQuery>
#include <QTest>
#include <QToolButton>

#include <memory>

namespace
{

// Returns the first column of every row as text, in query order; a query that fails or finds
// nothing gives an empty list.
QStringList column(const QString &sql)
{
    QStringList out;
    QSqlQuery q;
    if (ADOHelper::GetQuery(q, sql))
        while (q.next())
            out << q.value(0).toString();
    return out;
}

// A failed QVERIFY2 here marks the current test failed but only returns from this helper, so the
// calling test keeps running.
void exec(const QString &sql, const QVariantList &params = {})
{
    QVERIFY2(ADOHelper::ExecSqlRows(sql, params) >= 0, qPrintable(sql));
}

// Any value other than "unit", including "customer", yields the remark form.
std::unique_ptr<TfrmBaseForm> makeNameList(const QString &which)
{
    if (which == QLatin1String("unit"))
        return std::make_unique<TfrmProductUnit>();
    return std::make_unique<TfrmRemark>();
}

// Uses the same fallback as makeNameList, so "remark" and any other value both map to the remark
// table.
QString tableOf(const QString &which)
{
    return which == QLatin1String("unit") ? GlobalHelper::ProductUnitTable : GlobalHelper::RemarkTable;
}

} // namespace

// Add, change, delete and clear of the common form, on both name lists.
class TestNameListForm : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Held here so the form outlives the FormDriver copies handed out by open; open, grab and
    // statusCountdown replace it, which destroys the previous form.
    std::unique_ptr<TfrmBaseForm> form;
    // Set by open and read by stored, so stored is only meaningful after open.
    QString table;

    // Rows are inserted before the form is built, so the form's first load already lists them, and
    // the order of names becomes ID order.
    FormDriver open(const QString &which, const QStringList &names)
    {
        table = tableOf(which);
        for (const QString &n : names)
            exec(QStringLiteral("INSERT INTO %1(Name) VALUES(?)").arg(table), {n});
        form = makeNameList(which);
        FormDriver d{form.get()};
        d.show();
        return d;
    }
    // Ordering by ID gives insertion order, which is the order the expected "after" lists use.
    QStringList stored() const { return column(QStringLiteral("SELECT Name FROM %1 ORDER BY ID").arg(table)); }

private slots:
    // Runs before every test row; emptying both tables keeps seeds and inserts from earlier rows
    // out of the comparisons.
    void init()
    {
        env = std::make_unique<TestEnv>();
        QVERIFY2(env->ok(), qPrintable(env->error()));
        exec(QStringLiteral("DELETE FROM tb_ProductUnit"));
        exec(QStringLiteral("DELETE FROM tb_Remark"));
    }
    void cleanup()
    {
        form.reset();
        env.reset();
    }

    // Case traced for "other case": "kg" is stored and " KG" is typed; the add is refused, and the
    // message shows the trimmed "KG", so the duplicate check ignores case and runs after trimming.
    void add_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        for (const char *w : {"unit", "remark"}) {
            const QString which = QString::fromLatin1(w);
            QTest::addRow("%s: new name trimmed", w)
                << which << QStringList{QStringLiteral("箱")} << QStringLiteral("  个 ")
                << QStringLiteral("提示: 增加成功！") << QStringList{QStringLiteral("箱"), QStringLiteral("个")};
            QTest::addRow("%s: only spaces", w) << which << QStringList{} << QStringLiteral("   ")
                                                << QStringLiteral("提示: 请填写名称！") << QStringList{};
            QTest::addRow("%s: same name", w)
                << which << QStringList{QStringLiteral("箱")} << QStringLiteral("箱")
                << QStringLiteral("提示: 名称已存在: 箱") << QStringList{QStringLiteral("箱")};
            QTest::addRow("%s: other case", w)
                << which << QStringList{QStringLiteral("kg")} << QStringLiteral(" KG")
                << QStringLiteral("提示: 名称已存在: KG") << QStringList{QStringLiteral("kg")};
            // An apostrophe inside the name must be stored verbatim beside the existing "O'Neil".
            QTest::addRow("%s: quote", w) << which << QStringList{QStringLiteral("O'Neil")}
                                          << QStringLiteral("O'Neil's") << QStringLiteral("提示: 增加成功！")
                                          << QStringList{QStringLiteral("O'Neil"), QStringLiteral("O'Neil's")};
        }
    }
    void add()
    {
        QFETCH(QString, which);
        QFETCH(QStringList, existing);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        FormDriver d = open(which, existing);
        d.type("edtName", typed);
        d.click("btnAdd");
        QCOMPARE(d.msg(), message);
        QCOMPARE(stored(), after);
        QCOMPARE(env->sink.messages.size(), 0); // no database error box on any path
        // Success is read from the message ending, so a refused add keeps the typed text while a
        // successful one clears it.
        const bool done = message.endsWith(QStringLiteral("增加成功！"));
        QCOMPARE(d.edit("edtName")->text().isEmpty(), done);
        // Focus returns to the field only when the entry was blank; a duplicate leaves focus where
        // it was.
        if (!done && typed.trimmed().isEmpty())
            QCOMPARE(QApplication::focusWidget(), d.edit("edtName"));
        // Newest first, numbered from 1, count in the caption.
        QCOMPARE(d.grid()->dataRows(), after.size());
        QCOMPARE(d.get<QGroupBox>("gbList")->title(), QStringLiteral("记录总数: %1").arg(after.size()));
        if (!after.isEmpty()) {
            // Grid row index 1 holds the first listed record; column 0 is its running number and
            // column 2 is the name.
            QCOMPARE(d.grid()->cell(1, 0), QStringLiteral("1"));
            QCOMPARE(d.grid()->cell(1, 2), after.last());
        }
    }

    // Every row edits the seeded "kg" record next to "箱". "own name in other case" succeeds
    // because the duplicate check skips the record being edited.
    void change_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("after");
        for (const char *w : {"unit", "remark"}) {
            const QString which = QString::fromLatin1(w);
            QTest::addRow("%s: new name", w) << which << QStringLiteral(" 件 ") << QStringLiteral("提示: 修改成功！")
                                             << QStringList{QStringLiteral("箱"), QStringLiteral("件")};
            QTest::addRow("%s: own name in other case", w)
                << which << QStringLiteral("KG") << QStringLiteral("提示: 修改成功！")
                << QStringList{QStringLiteral("箱"), QStringLiteral("KG")};
            QTest::addRow("%s: name of another row", w)
                << which << QStringLiteral("箱") << QStringLiteral("提示: 名称已存在: 箱")
                << QStringList{QStringLiteral("箱"), QStringLiteral("kg")};
            QTest::addRow("%s: emptied", w) << which << QString() << QStringLiteral("提示: 请填写名称！")
                                            << QStringList{QStringLiteral("箱"), QStringLiteral("kg")};
        }
    }
    void change()
    {
        QFETCH(QString, which);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QStringList, after);
        FormDriver d = open(which, {QStringLiteral("箱"), QStringLiteral("kg")});
        // Update and Delete stay disabled until a list row is picked.
        QVERIFY(!d.enabled("btnUpdate") && !d.enabled("btnDelete"));
        // findRow searches column 2, the name column.
        d.clickRow(d.findRow(2, QStringLiteral("kg")));
        QCOMPARE(d.edit("edtName")->text(), QStringLiteral("kg"));
        QVERIFY(d.enabled("btnUpdate") && d.enabled("btnDelete"));
        d.type("edtName", typed);
        d.click("btnUpdate");
        QCOMPARE(d.msg(), message);
        QCOMPARE(stored(), after);
        // The suffix matches only a successful change; the refusal messages end differently.
        const bool done = message.endsWith(QStringLiteral("成功！"));
        // A done change lets the record go; a refused one keeps it.
        QCOMPARE(d.enabled("btnUpdate"), !done);
        QCOMPARE(d.enabled("btnDelete"), !done);
    }

    void deleteOnce_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("unit") << QStringLiteral("unit");
        QTest::newRow("remark") << QStringLiteral("remark");
    }
    void deleteOnce()
    {
        QFETCH(QString, which);
        FormDriver d = open(which, {QStringLiteral("箱"), QStringLiteral("kg")});
        d.clickRow(d.findRow(2, QStringLiteral("箱")));
        d.type("edtName", QStringLiteral("别的")); // delete goes by the row, not the field
        // Asked first, naming the record; No keeps it.
        env->sink.answers = {false};
        d.click("btnDelete");
        QCOMPARE(env->sink.count(MessageSink::Kind::Confirm), 1);
        QCOMPARE(env->sink.lastText(), QStringLiteral("确定要删除【箱】吗？删除后不能恢复！"));
        QCOMPARE(stored().size(), 2);
        // The second click is answered Yes, so this time the row goes.
        env->sink.answers = {true};
        d.click("btnDelete");
        QCOMPARE(d.msg(), QStringLiteral("提示: 删除成功！"));
        QCOMPARE(stored(), QStringList{QStringLiteral("kg")});
        // After a delete the selection is dropped: both buttons are off and the field is empty.
        QVERIFY(!d.enabled("btnDelete") && !d.enabled("btnUpdate"));
        QVERIFY(d.edit("edtName")->text().isEmpty());
    }

    // The selected row is removed straight from the database, so both actions must report failure
    // instead of success.
    void deleteVanishedRow()
    {
        FormDriver d = open(QStringLiteral("unit"), {QStringLiteral("箱")});
        d.clickRow(1);
        exec(QStringLiteral("DELETE FROM tb_ProductUnit")); // another window got there first
        d.click("btnDelete");
        QCOMPARE(d.msg(), QStringLiteral("提示: 删除失败！"));
        // Update gives a failure message here rather than the empty-name prompt, which shows the
        // field still holds the name after the failed delete.
        d.click("btnUpdate");
        QCOMPARE(d.msg(), QStringLiteral("提示: 修改失败！"));
    }

    // Clearing the field keeps the picked record, so Update stays enabled and is refused as empty,
    // leaving the stored name unchanged.
    void clearKeepsTheSelection()
    {
        FormDriver d = open(QStringLiteral("remark"), {QStringLiteral("易碎")});
        d.clickRow(1);
        d.click("btnClean");
        QVERIFY(d.edit("edtName")->text().isEmpty());
        QVERIFY(d.enabled("btnUpdate"));
        d.click("btnUpdate");
        QCOMPARE(d.msg(), QStringLiteral("提示: 请填写名称！"));
        QCOMPARE(stored(), QStringList{QStringLiteral("易碎")});
    }

    // Enter adds; Esc hides; showing again reloads what others stored.
    void keyboardAndShowing()
    {
        FormDriver d = open(QStringLiteral("unit"), {});
        d.type("edtName", QStringLiteral("米"));
        // Return in the name field acts as Add.
        QTest::keyClick(d.edit("edtName"), Qt::Key_Return);
        QCOMPARE(d.msg(), QStringLiteral("提示: 增加成功！"));
        QCOMPARE(stored(), QStringList{QStringLiteral("米")});
        QTest::keyClick(d.edit("edtName"), Qt::Key_Escape);
        // Esc only hides the form; the object stays alive, so it can be shown again below.
        QVERIFY(!form->isVisible());
        exec(QStringLiteral("INSERT INTO tb_ProductUnit(Name) VALUES('卷')"));
        // Showing again reloads the list, so the row inserted directly appears first as the
        // newest.
        d.show();
        QCOMPARE(d.grid()->cell(1, 2), QStringLiteral("卷"));
        QCOMPARE(d.grid()->dataRows(), 2);
        // Enter on a list row loads it as a click does.
        d.grid()->setFocus();
        // Row 2 is "米", because "卷" now sits above it.
        d.grid()->setCurrentCell(2, 2);
        QTest::keyClick(d.grid(), Qt::Key_Return);
        QCOMPARE(d.edit("edtName")->text(), QStringLiteral("米"));
        QVERIFY(d.enabled("btnUpdate"));
    }

    // Each message stays its full count, then the line returns to its
    // resting word: "提示" in the name lists, "提示:" in 客户信息.
    void statusCountdown_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("resting");
        QTest::newRow("units") << "unit" << QStringLiteral("提示");
        QTest::newRow("customers") << "customer" << QStringLiteral("提示:");
    }
    void statusCountdown()
    {
        QFETCH(QString, which);
        QFETCH(QString, resting);
        // The customer form is built inline because open handles only the name lists; assigning it
        // to form keeps it alive for the driver.
        FormDriver d = which == QLatin1String("customer") ? FormDriver{(form = std::make_unique<TfrmCustomer>()).get()}
                                                          : open(which, {});
        d.show();
        auto *timer = d.get<QTimer>("tmrAutoHideMsg");
        // A 20 ms tick keeps the test short.
        timer->setInterval(20);
        // The first 50 ms wait lets part of a count run, so the test checks that a new message
        // restarts the whole count.
        QTest::qWait(50); // part of a count has run
        d.get<QLineEdit>(which == QLatin1String("customer") ? "edtCustomerName" : "edtName")->setText(QString());
        d.click("btnAdd");
        if (which != QLatin1String("customer")) {
            QCOMPARE(d.msg(), QStringLiteral("提示: 请填写名称！"));
            // After another 50 ms, more than two ticks, the message must still be showing.
            QTest::qWait(50);
            QCOMPARE(d.msg(), QStringLiteral("提示: 请填写名称！"));
        }
        // Polls for up to 1000 ms until the line is back to its resting word; for the customer
        // form only this return is checked.
        QTRY_COMPARE_WITH_TIMEOUT(d.msg(), resting, 1000);
    }

    // The one name column fills the list: its heading is in sight and no
    // sideways scrolling is needed.
    void nameColumnFillsTheList_data()
    {
        QTest::addColumn<QString>("which");
        QTest::newRow("units") << "unit";
        QTest::newRow("remarks") << "remark";
    }
    void nameColumnFillsTheList()
    {
        QFETCH(QString, which);
        FormDriver d = open(which, {QStringLiteral("箱")});
        // Processing events lets the layout settle before the header is measured.
        QCoreApplication::processEvents();
        QHeaderView *header = d.grid()->horizontalHeader();
        // Column 2 must end exactly at the right edge of the viewport.
        QCOMPARE(header->sectionViewportPosition(2) + header->sectionSize(2), header->viewport()->width());
        QVERIFY(!d.grid()->horizontalScrollBar()->isVisible());
        // And a name stops at its cap as it is typed.
        d.type("edtName", QString(205, QLatin1Char('n')));
        QCOMPARE(d.edit("edtName")->text().size(), 200);
        QVERIFY2(d.msg().contains(QStringLiteral("最多 200 个字")), qPrintable(d.msg()));
    }

    void grab()
    {
        FormDriver d = open(QStringLiteral("unit"), {QStringLiteral("箱"), QStringLiteral("个"), QStringLiteral("kg")});
        // Selects a row so the unit form is captured with a record picked.
        d.clickRow(2);
        grabIfAsked(form.get(), QStringLiteral("TfrmProductUnit"));
        // Replacing form destroys the unit form, so the driver is rebuilt for the remark form
        // before it is shown.
        form = makeNameList(QStringLiteral("remark"));
        d = FormDriver{form.get()};
        d.show();
        grabIfAsked(form.get(), QStringLiteral("TfrmRemark"));
    }
};

KAIDAN_TEST(TestNameListForm)
#include "tst_MasterForms.moc"
