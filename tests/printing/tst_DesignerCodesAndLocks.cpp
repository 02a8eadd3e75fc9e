// The designer's code objects and locked objects, driven through the real
// toolbar, property panel, mouse and keys.
#include "DesignerFixture.h"
#include "designer/PropertyPanel.h"
#include "report/ReportLayout.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QUndoStack>

namespace
{

// Makes the footer the current band by a click on an empty spot of it.
void chooseFooter(DesignerFixture &f)
{
    auto *footer = f.w->scene()->bandItem(QStringLiteral("Footer1"));
    QTest::mouseClick(f.viewport(), Qt::LeftButton, {},
                      f.at(footer->bandRect().topLeft() + QPointF(Report::mmToPx(175), Report::mmToPx(6))));
}

// On its box: the check box runs the panel's width, its middle is past the text.
void clickLock(QCheckBox *lock)
{
    QTest::mouseClick(lock, Qt::LeftButton, {}, QPoint(8, lock->height() / 2));
}

void select(DesignerFixture &f, const QString &name)
{
    QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(name));
}

enum class Attempt { Drag, CtrlArrow, ShiftArrow, Handle, DeleteKey, Cut, AlignLeft };

} // namespace

class TestDesignerCodesAndLocks : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    // "条码/二维码" puts a QR code of the note number on the current band;
    // the panel turns it into a Code 128 of a text with the number, which is
    // what is saved and what the sample note prints.
    void codeInsertedAndEdited()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        chooseFooter(f);
        f.click(QStringLiteral("btnAddCode"));
        const QStringList sel = f.w->scene()->selectedNames();
        QCOMPARE(sel.size(), 1);
        const QString name = sel.first();
        QCOMPARE(f.doc()->bandOf(name)->name, QStringLiteral("Footer1"));
        const auto *code = viewOf(f.doc(), name)->as<Report::CodeView>();
        QVERIFY(code);
        QCOMPARE(code->kind, Report::CodeKind::QR);
        QCOMPARE(code->expression, QStringLiteral("[frxDsMain.\"DeliveryNO\"]"));

        PropertyPanel *panel = f.w->propertyPanel();
        auto *kind = panel->findChild<QComboBox *>(QStringLiteral("cbbCodeKind"));
        auto *text = panel->findChild<QLineEdit *>(QStringLiteral("edtCodeText"));
        QVERIFY(kind && kind->isVisibleTo(panel) && text);
        QCOMPARE(kind->currentText(), QStringLiteral("二维码"));
        kind->setFocus();
        QTest::keyClick(kind, Qt::Key_Down); // 二维码 → Code 128
        text->setFocus();
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("NO:[frxDsMain.\"DeliveryNO\"]"));
        QTest::keyClick(text, Qt::Key_Return);
        code = viewOf(f.doc(), name)->as<Report::CodeView>();
        QCOMPARE(code->kind, Report::CodeKind::Code128);
        QCOMPARE(code->expression, QStringLiteral("NO:[frxDsMain.\"DeliveryNO\"]"));
        QCOMPARE(f.doc()->undoStack()->count(), 3); // insert, kind, content

        QVERIFY(f.w->save());
        const auto reread = Report::Fr3::loadFile(f.path);
        QVERIFY(reread.ok());
        const auto *saved = reread.document->findByName(name)->as<Report::CodeView>();
        QVERIFY(saved);
        QCOMPARE(saved->kind, Report::CodeKind::Code128);
        QCOMPARE(saved->expression, code->expression);

        Report::LayoutInput in;
        in.dataSets << Report::DataSet(QStringLiteral("frxDsMain"), {QStringLiteral("DeliveryNO")},
                                       {{QStringLiteral("SH0042")}});
        const Report::PreparedReport doc = Report::ReportLayout::prepare(*reread.document, in);
        bool printed = false;
        for (const Report::PreparedItem &it : doc.pages.value(0).items)
            printed = printed || (it.kind == Report::PreparedItem::Kind::Code && it.text == QLatin1String("NO:SH0042") &&
                                  it.code && it.code->error.isEmpty());
        QVERIFY(printed);
    }

    // A locked object does not move, resize or go away by mouse, arrow
    // keys, Delete, Cut or alignment; unlocked again, it moves as before.
    // The lock is an undoable step and is saved with the template.
    void lockedObjectStays_data()
    {
        QTest::addColumn<int>("attempt");
        QTest::newRow("drag") << int(Attempt::Drag);
        QTest::newRow("ctrl+arrow") << int(Attempt::CtrlArrow);
        QTest::newRow("shift+arrow") << int(Attempt::ShiftArrow);
        QTest::newRow("resize handle") << int(Attempt::Handle);
        QTest::newRow("delete key") << int(Attempt::DeleteKey);
        QTest::newRow("cut") << int(Attempt::Cut);
        QTest::newRow("align left to another") << int(Attempt::AlignLeft);
    }

    void lockedObjectStays()
    {
        QFETCH(int, attempt);
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        const QString name = QStringLiteral("Memo16"), other = QStringLiteral("Memo17");
        select(f, name);
        auto *lock = f.w->propertyPanel()->findChild<QCheckBox *>(QStringLiteral("chkPropLocked"));
        QVERIFY(lock && !lock->isChecked());
        clickLock(lock);
        QVERIFY(viewOf(f.doc(), name)->locked);
        const QByteArray before = f.doc()->snapshot(name);
        const QRectF otherBefore = viewOf(f.doc(), other)->geometry;
        const int steps = f.doc()->undoStack()->count();
        QCOMPARE(steps, 1);

        select(f, name);
        const QPoint c = f.centerOf(name);
        switch (Attempt(attempt)) {
        case Attempt::Drag:
            f.drag(c, c + QPoint(30, 12));
            QVERIFY(f.w->statusText().contains(QStringLiteral("锁定")));
            break;
        case Attempt::CtrlArrow:
            // With an unlocked neighbour in the selection, only the neighbour moves.
            QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::ControlModifier, f.centerOf(other));
            QCOMPARE(f.w->scene()->selectedNames().size(), 2);
            QTest::keyClick(f.w->view(), Qt::Key_Right, Qt::ControlModifier);
            QCOMPARE(viewOf(f.doc(), other)->geometry, otherBefore.translated(1, 0));
            break;
        case Attempt::ShiftArrow:
            QTest::keyClick(f.w->view(), Qt::Key_Right, Qt::ShiftModifier);
            QVERIFY(f.w->statusText().contains(QStringLiteral("锁定")));
            break;
        case Attempt::Handle: {
            const QRectF g = viewOf(f.doc(), name)->geometry;
            const QPoint corner = f.at(f.w->scene()->objectItem(name)->mapToScene(QPointF(g.width(), g.height())));
            f.drag(corner, corner + QPoint(-20, 8));
            break;
        }
        case Attempt::DeleteKey:
            QTest::keyClick(f.w->view(), Qt::Key_Delete);
            QVERIFY(env.sink.lastText().contains(QStringLiteral("锁定")));
            break;
        case Attempt::Cut:
            f.click(QStringLiteral("btnCut"));
            QVERIFY(env.sink.lastText().contains(QStringLiteral("锁定")));
            break;
        case Attempt::AlignLeft:
            // The other object was clicked first, so it leads; the locked one stays.
            select(f, other);
            QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::ControlModifier, c);
            QCOMPARE(f.w->scene()->selectedNames().size(), 2);
            f.w->action(QStringLiteral("actAlignLeft"))->trigger();
            break;
        }
        QCOMPARE(f.doc()->snapshot(name), before);
        QVERIFY(f.w->scene()->objectItem(name));
        if (Attempt(attempt) != Attempt::CtrlArrow)
            QCOMPARE(f.doc()->undoStack()->count(), steps);

        // Saved locked; unlocked, the arrow keys move it again.
        QVERIFY(f.w->save());
        QVERIFY(Report::Fr3::loadFile(f.path).document->findByName(name)->as<Report::View>()->locked);
        select(f, name);
        clickLock(lock);
        QVERIFY(!viewOf(f.doc(), name)->locked);
        const QRectF g = viewOf(f.doc(), name)->geometry;
        QTest::keyClick(f.w->view(), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(viewOf(f.doc(), name)->geometry, g.translated(0, 1));
    }

    // Copies of a locked object are placed by hand, so they come unlocked.
    void copiesOfLockedComeUnlocked()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        const QString name = QStringLiteral("Memo16");
        select(f, name);
        clickLock(f.w->propertyPanel()->findChild<QCheckBox *>(QStringLiteral("chkPropLocked")));
        const QStringList copies = f.w->duplicateSelected();
        QCOMPARE(copies.size(), 1);
        QVERIFY(viewOf(f.doc(), name)->locked);
        QVERIFY(!viewOf(f.doc(), copies.first())->locked);
    }
};

KAIDAN_TEST(TestDesignerCodesAndLocks)

#include "tst_DesignerCodesAndLocks.moc"
