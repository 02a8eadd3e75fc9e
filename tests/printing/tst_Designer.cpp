/*
 * Drives the report designer through its real view. Each test builds a TestEnv, opens a shipped
 * template through DesignerFixture, and acts with mouse, keys, toolbar buttons and modal editors.
 * It then checks the document model, its undo stack, the file on disk or the printed layout.
 * Editors run modally, so their answers are queued with whenModal before the click that opens
 * them. layoutOf turns a prepared sample note into comparable text lines, and two tests print
 * through PrintFixture and PrintService to tie what the designer saves to what prints.
 */
#include "AppPaths.h"
#include "designer/DesignerDocument.h"
#include "designer/DesignerItems.h"
#include "designer/DesignerScene.h"
#include "designer/DesignerView.h"
#include "designer/FieldTree.h"
#include "designer/SampleNote.h"
#include "designer/ufrmBandEditor.h"
#include "designer/ufrmDesigner.h"
#include "designer/ufrmMemoEditor.h"
#include "designer/ufrmPageSetup.h"
#include "DesignerFixture.h"
#include "PrintFixture.h"
#include "PrintService.h"
#include "report/Fr3Io.h"
#include "report/ReportLayout.h"
#include "report/ReportRenderer.h"
#include "report/ufrmPreview.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

using namespace Designer;

namespace
{

// The laid-out sample note as comparable text: one line per printed item.
QStringList layoutOf(const Report::Document &doc)
{
    // Layout runs on the sample note with eight detail lines and a single copy caption.
    // shippedTemplatesSaveWithoutChange feeds both the template as read and as saved through here.
    const QList<Report::DataSet> sets = SampleNote::dataSets(8);
    Report::LayoutInput in;
    in.dataSets = sets;
    in.copyCaptions = {QStringLiteral("①存根联")};
    const Report::PreparedReport r = Report::ReportLayout::prepare(doc, in);
    QStringList out;
    for (const auto &p : r.pages) {
        out << QStringLiteral("page %1x%2").arg(p.paperSize.width()).arg(p.paperSize.height());
        // Each item becomes one line: its kind as a number, its box in millimetres to three
        // decimals, its text, font and size, then alignment and frame sides in one number. Because
        // << binds tighter than |, frameSides is shifted up 16 bits before it is joined to
        // alignment.
        for (const auto &it : p.items)
            out << QStringLiteral("%1 %2,%3 %4x%5 %6 %7 %8 %9")
                       .arg(int(it.kind))
                       .arg(it.rect.x(), 0, 'f', 3)
                       .arg(it.rect.y(), 0, 'f', 3)
                       .arg(it.rect.width(), 0, 'f', 3)
                       .arg(it.rect.height(), 0, 'f', 3)
                       .arg(it.text, it.fontFamily)
                       .arg(it.fontPoints)
                       .arg(it.alignment | it.frameSides << 16);
    }
    return out;
}

} // namespace

// Editing through the real view: mouse, keys, toolbar, editors, undo.
class TestDesigner : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    // With snap off from the fixture, the geometry must move by exactly the 30 by 12 pixels
    // dragged. Undo must also bring back the unmodified state, and Ctrl+Y redoes the move.
    void dragMovesAndUndoRestores()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        const QRectF before = viewOf(f.doc(), QStringLiteral("Memo2"))->geometry;
        const QPoint c = f.centerOf(QStringLiteral("Memo2"));
        f.drag(c, c + QPoint(30, 12));
        QCOMPARE(f.w->scene()->selectedNames(), QStringList{QStringLiteral("Memo2")});
        QCOMPARE(viewOf(f.doc(), QStringLiteral("Memo2"))->geometry, before.translated(30, 12));
        QVERIFY(f.doc()->isModified());

        QTest::keyClick(f.w->view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(viewOf(f.doc(), QStringLiteral("Memo2"))->geometry, before);
        QVERIFY(!f.doc()->isModified());
        QTest::keyClick(f.w->view(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(viewOf(f.doc(), QStringLiteral("Memo2"))->geometry, before.translated(30, 12));
    }

    void dragSnapsToGrid()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        // Snap is switched back on here; the fixture turns it off for every other test.
        f.w->findChild<QCheckBox *>(QStringLiteral("chkSnap"))->setChecked(true);
        const QRectF before = viewOf(f.doc(), QStringLiteral("Memo4"))->geometry;
        const QPoint c = f.centerOf(QStringLiteral("Memo4"));
        // A 13-pixel drag is expected to land exactly one grid step of 2.5 mm to the right, not 13
        // pixels.
        f.drag(c, c + QPoint(13, 0));
        const double step = Report::mmToPx(2.5);
        QCOMPARE(viewOf(f.doc(), QStringLiteral("Memo4"))->geometry, before.translated(step, 0));
    }

    void keysMoveAndResize_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<int>("times");
        QTest::addColumn<QRectF>("delta"); // dx, dy, dw, dh
        // Each row gives a key, its modifiers, how many presses and the expected change. For
        // example, ctrl+right pressed three times adds 3 to x and nothing else. Shift with an
        // arrow changes width or height, and a plain arrow changes nothing.
        QTest::newRow("ctrl+right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << 3 << QRectF(3, 0, 0, 0);
        QTest::newRow("ctrl+left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << 2 << QRectF(-2, 0, 0, 0);
        QTest::newRow("ctrl+up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << 1 << QRectF(0, -1, 0, 0);
        QTest::newRow("ctrl+down") << int(Qt::Key_Down) << int(Qt::ControlModifier) << 4 << QRectF(0, 4, 0, 0);
        QTest::newRow("shift+right widens") << int(Qt::Key_Right) << int(Qt::ShiftModifier) << 5 << QRectF(0, 0, 5, 0);
        QTest::newRow("shift+up lowers") << int(Qt::Key_Up) << int(Qt::ShiftModifier) << 2 << QRectF(0, 0, 0, -2);
        QTest::newRow("plain arrow scrolls only") << int(Qt::Key_Right) << 0 << 2 << QRectF(0, 0, 0, 0);
    }

    void keysMoveAndResize()
    {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(int, times);
        QFETCH(QRectF, delta);
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        const QString name = QStringLiteral("Memo16"); // a cell of the detail row
        const QRectF before = viewOf(f.doc(), name)->geometry;
        // A plain click selects just this cell, which the key presses then act on.
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(name));
        QCOMPARE(f.w->scene()->selectedNames(), QStringList{name});
        for (int i = 0; i < times; ++i)
            QTest::keyClick(f.w->view(), Qt::Key(key), Qt::KeyboardModifiers(mods));
        const QRectF g = viewOf(f.doc(), name)->geometry;
        QCOMPARE(g, QRectF(before.x() + delta.x(), before.y() + delta.y(), before.width() + delta.width(),
                           before.height() + delta.height()));
        // Every press that changes the geometry is one undo step, so three ctrl+right presses
        // leave a count of 3. The plain-arrow row leaves none.
        const bool moves = delta != QRectF(0, 0, 0, 0);
        QCOMPARE(f.doc()->undoStack()->count(), moves ? times : 0);
        // Each key press is one step; the toolbar's undo takes them back one by one.
        for (int i = 0; i < f.doc()->undoStack()->count(); ++i)
            f.click(QStringLiteral("btnUndo"));
        // QUndoStack keeps its count while undoing, so the loop above runs once per recorded step
        // and must end at the geometry as read.
        QCOMPARE(viewOf(f.doc(), name)->geometry, before);
    }

    void handleResizes()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        const QString name = QStringLiteral("Memo7");
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(name));
        const QRectF before = viewOf(f.doc(), name)->geometry;
        auto *item = f.w->scene()->objectItem(name);
        // The bottom-right resize handle sits at the item's local point (width, height). It is
        // mapped to the scene and then to viewport pixels for the drag.
        const QPoint corner = f.at(item->mapToScene(QPointF(before.width(), before.height())));
        f.drag(corner, corner + QPoint(-40, 10));
        // Dragging that corner 40 left and 10 down keeps the top-left fixed and changes the size
        // by (-40, +10), in a single undo step.
        QCOMPARE(viewOf(f.doc(), name)->geometry, QRectF(before.topLeft(), before.size() + QSizeF(-40, 10)));
        QCOMPARE(f.doc()->undoStack()->count(), 1);
    }

    void doubleClickEditsText()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        const QString name = QStringLiteral("Memo8");
        bool seen = false;
        // The answer is queued before the double click because the editor is exec()'d, and the
        // click does not return until the dialog closes. seen shows that the editor really came
        // up.
        whenModal<TfrmMemoEditor>(
            [](TfrmMemoEditor *e) {
                QVERIFY(QTest::qWaitForWindowExposed(e));
                // Selecting all before typing replaces the whole text. Return on the field tree
                // then inserts the field reference after the typed prefix.
                e->textEdit()->selectAll();
                QTest::keyClicks(e->textEdit(), QStringLiteral("Addr: "));
                FieldTree *tree = e->fieldTree();
                QTreeWidgetItem *it = tree->findField(SampleNote::MainName, QStringLiteral("CustomerAddress"));
                tree->setCurrentItem(it);
                QTest::keyClick(tree, Qt::Key_Return);
                QTest::mouseClick(e->findChild<QCheckBox *>(QStringLiteral("chkBold")), Qt::LeftButton);
                QTest::mouseClick(e->findChild<QCheckBox *>(QStringLiteral("chkFrameBottom")), Qt::LeftButton);
                clickOk(e->buttons());
            },
            &seen);
        QTest::mouseDClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(name));
        QVERIFY(seen);
        const auto *m = viewOf(f.doc(), name)->as<Report::MemoView>();
        QCOMPARE(m->text, QStringLiteral("Addr: [frxDsMain.\"CustomerAddress\"]"));
        // Bold is expected to store a font style of 1, and the bottom-frame box to set only the
        // bottom side.
        QCOMPARE(m->font.style, 1);
        QCOMPARE(m->frameSides, int(Report::FrameBottom));
        QCOMPARE(m->font.height, -12); // untouched size stays exact
        // One toolbar undo is expected to bring back the template's text as read.
        f.click(QStringLiteral("btnUndo"));
        QCOMPARE(viewOf(f.doc(), name)->as<Report::MemoView>()->text,
                 QStringLiteral("送货地址：[frxDsMain.\"CustomerAddress\"]"));
    }

    void editorCancelChangesNothing()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        // Typing and then Cancel must record nothing; the count checked at the end covers both
        // rounds.
        whenModal<TfrmMemoEditor>([](TfrmMemoEditor *e) {
            QTest::keyClicks(e->textEdit(), QStringLiteral("xyz"));
            QTest::mouseClick(e->buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        QTest::mouseDClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("Memo4")));
        // OK without any change records no step either.
        whenModal<TfrmMemoEditor>([](TfrmMemoEditor *e) { clickOk(e->buttons()); });
        QTest::mouseDClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("Memo4")));
        QCOMPARE(f.doc()->undoStack()->count(), 0);
    }

    void renameToTakenNameIsRefused()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        // The new name is already used in this template. The refusal comes as a message that names
        // it, Memo4 keeps its name, and no step is recorded.
        whenModal<TfrmMemoEditor>([](TfrmMemoEditor *e) {
            auto *name = e->findChild<QLineEdit *>(QStringLiteral("edtName"));
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("mmLian"));
            clickOk(e->buttons());
        });
        QTest::mouseDClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("Memo4")));
        QVERIFY(env.sink.lastText().contains(QStringLiteral("mmLian")));
        QVERIFY(f.doc()->node(QStringLiteral("Memo4")));
        QCOMPARE(f.doc()->undoStack()->count(), 0);
    }

    void addDeleteUndoRedo()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        // A click on the footer band makes it the band new objects go to.
        auto *footer = f.w->scene()->bandItem(QStringLiteral("Footer1"));
        // An empty spot: right of the first signature caption, above its line.
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {},
                          f.at(footer->bandRect().topLeft() + QPointF(Report::mmToPx(175), Report::mmToPx(6))));
        QCOMPARE(f.w->scene()->currentBand(), QStringLiteral("Footer1"));
        const int before = int(f.doc()->node(QStringLiteral("Footer1"))->children.size());
        // Each add button puts a new object into the current band, so the footer gains two
        // children. Afterwards exactly one name is selected, and its snapshot is kept for
        // comparison.
        f.click(QStringLiteral("btnAddShape"));
        f.click(QStringLiteral("btnAddMemo"));
        QCOMPARE(int(f.doc()->node(QStringLiteral("Footer1"))->children.size()), before + 2);
        const QStringList sel = f.w->scene()->selectedNames();
        QCOMPARE(sel.size(), 1);
        const QByteArray added = f.doc()->snapshot(sel.first());
        QVERIFY(f.doc()->bandOf(sel.first())->name == QStringLiteral("Footer1"));

        // After Delete and Ctrl+Z the snapshot must match byte for byte, and Ctrl+Y deletes it
        // again.
        QTest::keyClick(f.w->view(), Qt::Key_Delete);
        QVERIFY(!f.doc()->node(sel.first()));
        QTest::keyClick(f.w->view(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.doc()->snapshot(sel.first()), added); // same name, same object
        QTest::keyClick(f.w->view(), Qt::Key_Y, Qt::ControlModifier);
        QVERIFY(!f.doc()->node(sel.first()));
        // The stack now holds the shape, the memo and the delete. Three undos walk back to the
        // clean state, so the document counts as unmodified.
        for (int i = 0; i < 3; ++i)
            f.click(QStringLiteral("btnUndo"));
        QCOMPARE(int(f.doc()->node(QStringLiteral("Footer1"))->children.size()), before);
        QVERIFY(!f.doc()->isModified());
    }

    void deleteSeveralRestoresOrder()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        const QByteArray band = f.doc()->snapshot(QStringLiteral("MasterData1"));
        // A plain click and two Ctrl+clicks select three cells of the detail band.
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("Memo15")));
        QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::ControlModifier, f.centerOf(QStringLiteral("Memo18")));
        QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::ControlModifier, f.centerOf(QStringLiteral("Memo20")));
        QCOMPARE(f.w->scene()->selectedNames().size(), 3);
        f.click(QStringLiteral("btnDelete"));
        // The band is left with three children, so it had six before the delete.
        QCOMPARE(int(f.doc()->node(QStringLiteral("MasterData1"))->children.size()), 3);
        f.click(QStringLiteral("btnUndo"));
        // A single undo takes back all three deletions. The band's snapshot, including the order
        // of its children, must equal the one taken first.
        QCOMPARE(f.doc()->snapshot(QStringLiteral("MasterData1")), band);
    }

    void bandPropertiesSetFixedRows()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(QStringLiteral("三等分（自适应行数）")));
        auto *band = f.w->scene()->bandItem(QStringLiteral("MasterData1"));
        QVERIFY(band);
        whenModal<TfrmBandEditor>([](TfrmBandEditor *e) {
            auto *fixed = e->findChild<QCheckBox *>(QStringLiteral("chkFixedRows"));
            // The box is clicked only when unchecked, since a click on a checked box would turn
            // fixed rows off.
            if (!fixed->isChecked())
                QTest::mouseClick(fixed, Qt::LeftButton);
            auto *rows = e->findChild<QSpinBox *>(QStringLiteral("edtPageMaxRow"));
            // Selecting all first makes the typed 4 replace the spin box's value instead of adding
            // a digit.
            rows->selectAll();
            QTest::keyClicks(rows, QStringLiteral("4"));
            clickOk(e->buttons());
        });
        // Double click on the band's caption, left of the paper.
        QTest::mouseDClick(f.viewport(), Qt::LeftButton, {}, f.at(QPointF(-100, band->bandRect().center().y())));
        auto *b = f.doc()->node(QStringLiteral("MasterData1"))->as<Report::Band>();
        QVERIFY(b->fixedRows);
        QCOMPARE(b->pageMaxRow, 4);
        // Saved and printed, five lines now take two pages.
        QVERIFY(f.w->save());
        // With four rows per page, a five-line note prints four lines on the first page and one on
        // the second.
        QVERIFY(PrintFixture::insertNote(QStringLiteral("NO5"), 5));
        auto doc = PrintService::prepare(QStringLiteral("NO5"), QStringLiteral("三等分（自适应行数）"));
        QVERIFY(doc);
        QCOMPARE(doc->pages.size(), 2);
    }

    void pageSetupChangesPaper()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        whenModal<TfrmPageSetup>([](TfrmPageSetup *e) {
            auto *left = e->findChild<QDoubleSpinBox *>(QStringLiteral("edtLeftMargin"));
            left->selectAll();
            QTest::keyClicks(left, QStringLiteral("15"));
            clickOk(e->buttons());
        });
        f.click(QStringLiteral("btnPage"));
        Report::Page *p = f.doc()->pages().first();
        QCOMPARE(p->leftMargin, 15.0);
        // The first band's width is expected to follow the new margin: 241 - 15 - 8 mm, converted
        // to pixels.
        QCOMPARE(p->bands().first()->width, Report::mmToPx(241 - 15 - 8));
        // The objects of the scene moved with the margin.
        QCOMPARE(f.w->scene()->bandOrigin(QStringLiteral("PageHeader1")).x(), Report::mmToPx(15));
        f.click(QStringLiteral("btnUndo"));
        QCOMPARE(f.doc()->pages().first()->leftMargin, 8.0);
    }

    void pageSetupRefusesBadSizes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("named");
        // Each row names a spin box, the text typed into it and part of the expected warning. The
        // rows cover an exponent, a negative value, a value under 10 mm and letters, and every one
        // must fail.
        QTest::newRow("exponent") << QStringLiteral("edtPaperWidth") << QStringLiteral("1e308")
                                  << QStringLiteral("纸张宽度须为 10–2000 mm");
        QTest::newRow("negative") << QStringLiteral("edtPaperHeight") << QStringLiteral("-100")
                                  << QStringLiteral("纸张高度须为 10–2000 mm");
        QTest::newRow("too small") << QStringLiteral("edtPaperWidth") << QStringLiteral("3")
                                   << QStringLiteral("纸张宽度须为 10–2000 mm");
        QTest::newRow("letters") << QStringLiteral("edtLeftMargin") << QStringLiteral("abc")
                                 << QStringLiteral("左边距须为 0–200 mm");
    }

    // What cannot be a size is refused when editing ends, with a message
    // naming the field and its range; the old value stays. Margins that
    // leave no paper are refused at 确定 and the dialog stays open.
    void pageSetupRefusesBadSizes()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, named);
        TestEnv env;
        Report::Page page;
        // A default Page is edited on its own, without the designer.
        TfrmPageSetup dlg(page);
        dlg.show();
        QApplication::setActiveWindow(&dlg);
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        auto *spin = dlg.findChild<QDoubleSpinBox *>(box);
        const double before = spin->value();
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, typed);
        // Tab ends editing, which is when the value is checked; QTRY_COMPARE waits until the one
        // warning has arrived.
        QTest::keyClick(spin, Qt::Key_Tab);
        QTRY_COMPARE(env.sink.count(MessageSink::Kind::Warning), 1);
        QVERIFY2(env.sink.lastText().contains(named), qPrintable(env.sink.lastText()));
        QCOMPARE(spin->value(), before);

        auto *left = dlg.findChild<QDoubleSpinBox *>(QStringLiteral("edtLeftMargin"));
        auto *right = dlg.findChild<QDoubleSpinBox *>(QStringLiteral("edtRightMargin"));
        // Margins of 150 and 100 mm leave no paper on the default width. OK must then give a
        // second warning naming the paper width, keep the dialog up and leave QDialog::result() at
        // Rejected.
        left->setValue(150);
        right->setValue(100);
        clickOk(dlg.buttons());
        QCOMPARE(env.sink.count(MessageSink::Kind::Warning), 2);
        QVERIFY(env.sink.lastText().contains(QStringLiteral("纸张宽度")));
        QVERIFY(dlg.isVisible());
        // QDialog::result() is named outright because TfrmPageSetup has its own result(), which
        // returns the edited page as used below.
        QCOMPARE(dlg.QDialog::result(), int(QDialog::Rejected));
        // With a right margin of 10, the same left margin fits and OK is accepted.
        right->setValue(10);
        clickOk(dlg.buttons());
        QCOMPARE(dlg.QDialog::result(), int(QDialog::Accepted));
        QCOMPARE(dlg.result()->leftMargin, 150.0);
    }

    // What the designer shows is where it prints: after a move and a save,
    // each object of the first page prints at its place in the scene.
    void savedTemplatePrintsAsShown()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        const QPoint c = f.centerOf(QStringLiteral("Memo3"));
        // Memo3 is moved by an uneven amount and the template is saved before a three-line note is
        // printed with it.
        f.drag(c, c + QPoint(-57, 9));
        QVERIFY(f.w->save());
        QVERIFY(PrintFixture::insertNote(QStringLiteral("NO3"), 3));
        auto doc = PrintService::prepare(QStringLiteral("NO3"), ThirdFixed);
        QVERIFY(doc);
        const Report::PreparedPage &page = doc->pages.first();
        // Bands above the detail rows print where they stand; the footer
        // follows the padded rows, so it matches within its band.
        const double footerTopMm = [&] {
            for (const auto &it : page.items)
                if (it.text.startsWith(QStringLiteral("合计金额：")))
                    return it.rect.y();
            return -1.0;
        }();
        const QPointF footerOrigin = f.w->scene()->bandOrigin(QStringLiteral("Footer1"));
        // The checked objects include the moved Memo3 and a line. For footer objects, the scene
        // position is shifted by the gap between that printed position and the footer band's scene
        // origin.
        for (const QString &name : {QStringLiteral("Memo3"), QStringLiteral("Memo9"), QStringLiteral("Memo15"),
                                    QStringLiteral("Memo30"), QStringLiteral("Line3")}) {
            const auto *item = f.w->scene()->objectItem(name);
            QPointF shown = item->scenePos();
            if (f.doc()->bandOf(name)->name == QStringLiteral("Footer1"))
                shown.ry() += Report::mmToPx(footerTopMm) - footerOrigin.y();
            bool found = false;
            // An object counts as found when some printed item matches its x, y and width within
            // 0.01 mm, after the scene pixels are converted to millimetres.
            for (const auto &it : page.items)
                found |= qAbs(it.rect.x() - Report::pxToMm(shown.x())) < 0.01 &&
                         qAbs(it.rect.y() - Report::pxToMm(shown.y())) < 0.01 &&
                         qAbs(it.rect.width() - Report::pxToMm(item->view().geometry.width())) < 0.01;
            QVERIFY2(found, qPrintable(name));
        }
    }

    void saveKeepsBackupAndReopensEqual()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        // The file is read before editing so the backup can be compared with it.
        const QByteArray original = readAll(f.path);
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("Memo5")));
        QTest::keyClick(f.w->view(), Qt::Key_Down, Qt::ControlModifier);
        f.click(QStringLiteral("btnAddLine"));
        // A trailing " *" in the title marks unsaved changes; Ctrl+S must clear both it and the
        // modified flag.
        QVERIFY(f.w->windowTitle().endsWith(QStringLiteral(" *")));
        QTest::keyClick(f.w->view(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(!f.doc()->isModified());
        QVERIFY(!f.w->windowTitle().endsWith(QStringLiteral(" *")));
        QCOMPARE(readAll(f.path + QStringLiteral(".bak")), original);

        auto reread = Report::Fr3::loadFile(f.path);
        QVERIFY(reread.ok());
        // The reread file and the document in memory are compared through their written form, so
        // any difference in what was saved shows up.
        QCOMPARE(Report::Fr3::write(*reread.document), Report::Fr3::write(f.doc()->document()));
        // A second save of the same content leaves the backup of the real previous version.
        QVERIFY(f.w->save());
        QCOMPARE(readAll(f.path + QStringLiteral(".bak")), original);
    }

    void failedSaveChangesNothingOnDisk()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        const QByteArray original = readAll(f.path);
        // The backup's place is taken by a folder, so the backup cannot be written.
        QVERIFY(QDir().mkpath(f.path + QStringLiteral(".bak")));
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("Memo5")));
        QTest::keyClick(f.w->view(), Qt::Key_Down, Qt::ControlModifier);
        // With the backup blocked, save returns false, the warning mentions the backup, the
        // template keeps its bytes and the document stays modified.
        QVERIFY(!f.w->save());
        QVERIFY(env.sink.lastText().contains(QStringLiteral("备份")));
        QCOMPARE(readAll(f.path), original);
        QVERIFY(f.doc()->isModified());
    }

    void closingAsksAboutChanges_data()
    {
        // answers feeds the confirm prompts in order. The first answer chooses whether to save.
        // When it is no, a second prompt decides whether to close without saving or to stay open.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        QTest::newRow("save") << QList<bool>{true} << true << true;
        QTest::newRow("discard") << QList<bool>{false, true} << true << false;
        QTest::newRow("stay") << QList<bool>{false, false} << false << false;
    }

    void closingAsksAboutChanges()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        const QByteArray original = readAll(f.path);
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("Memo5")));
        QTest::keyClick(f.w->view(), Qt::Key_Right, Qt::ControlModifier);
        env.sink.answers = answers;
        // Escape closes the designer, which raises the prompts; the number asked must equal the
        // number of answers given.
        QTest::keyClick(f.w->view(), Qt::Key_Escape);
        QCOMPARE(env.sink.count(MessageSink::Kind::Confirm), answers.size());
        QCOMPARE(f.w->isVisible(), !closed);
        QCOMPARE(readAll(f.path) != original, saved);
    }

    void previewShowsSampleNote()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        f.click(QStringLiteral("btnPreview"));
        // The preview opens as a child of the designer with one page, filled from the sample note
        // rather than stored data.
        auto *p = f.w->findChild<TfrmPreview *>();
        QVERIFY(p);
        QVERIFY(p->isVisible());
        QCOMPARE(p->pageCount(), 1);
        bool sample = false;
        for (const auto &it : p->document().pages.first().items)
            sample |= it.text.contains(QStringLiteral("示例客户建材商行"));
        QVERIFY(sample);
        p->close();
    }

    void missingFileOpensEmptyAndSaveCreatesIt()
    {
        TestEnv env;
        const QString path = AppPaths::templateDir() + QStringLiteral("/新模板.fr3");
        // The path has no file behind it, so the designer starts from the empty template with one
        // page.
        TfrmDesigner w(DesignerDocument::emptyTemplate(), path);
        w.show();
        QCOMPARE(w.document()->pages().size(), 1);
        QVERIFY(w.addObject(QStringLiteral("Memo"), QStringLiteral("[frxDsMain.\"DeliveryNO\"]")).size() > 0);
        QVERIFY(w.save());
        QVERIFY(QFile::exists(path));
        // Saving where no file existed creates the file but no backup.
        QVERIFY(!QFile::exists(path + QStringLiteral(".bak")));
        QVERIFY(Report::Fr3::loadFile(path).ok());
    }

    // Opening and saving a shipped template changes nothing it prints.
    void shippedTemplatesSaveWithoutChange_data()
    {
        QTest::addColumn<QString>("name");
        // Each row is named by the template name, decoded from UTF-8.
        for (const char *n : {"三等分（固定行数）", "三等分（自适应行数）", "二等分（固定行数）",
                              "二等分（自适应行数）", "A4纸张（固定行数）", "A4纸张（自适应行数）", "三等分无明细",
                              "标准送货单（固定行数）"})
            QTest::newRow(n) << QString::fromUtf8(n);
    }

    void shippedTemplatesSaveWithoutChange()
    {
        QFETCH(QString, name);
        TestEnv env;
        const QString path = AppPaths::templateDir() + QLatin1Char('/') + name + QStringLiteral(".fr3");
        auto before = Report::Fr3::loadFile(path);
        QVERIFY(before.ok());
        const QStringList layoutBefore = layoutOf(*before.document);
        DesignerFixture f;
        QVERIFY(f.open(name));
        // A move there and back leaves the model as read; then it is saved.
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {},
                          f.centerOf(f.w->scene()->objectItem(QStringLiteral("mmLian")) ? QStringLiteral("mmLian")
                                                                                        : QStringLiteral("Memo1")));
        // The clicked object is mmLian where the template has one and Memo1 otherwise; the two
        // presses cancel out.
        QTest::keyClick(f.w->view(), Qt::Key_Left, Qt::ControlModifier);
        QTest::keyClick(f.w->view(), Qt::Key_Right, Qt::ControlModifier);
        QVERIFY(f.w->save());
        auto after = Report::Fr3::loadFile(path);
        QVERIFY(after.ok());
        // The saved template must lay out to the same text lines, the same page count and the same
        // pixels on the first page rendered at 96 dpi. The second layout runs without a copy
        // caption.
        QCOMPARE(layoutOf(*after.document), layoutBefore);
        const QList<Report::DataSet> sets = SampleNote::dataSets(8);
        Report::LayoutInput in;
        in.dataSets = sets;
        const auto a = Report::ReportLayout::prepare(*before.document, in);
        const auto b = Report::ReportLayout::prepare(*after.document, in);
        QCOMPARE(a.pages.size(), b.pages.size());
        QCOMPARE(Report::Renderer::renderImage(b.pages.first(), 96),
                 Report::Renderer::renderImage(a.pages.first(), 96));
    }

    void grabForReview()
    {
        // Screenshots are taken only when KAIDAN_RENDER_DIR names a folder; otherwise the test is
        // skipped.
        const QString dir = qEnvironmentVariable("KAIDAN_RENDER_DIR");
        if (dir.isEmpty())
            QSKIP("KAIDAN_RENDER_DIR not set");
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("Memo16")));
        QVERIFY(f.w->grab().save(dir + QStringLiteral("/frmDesigner.png")));
        // Each answer is queued before the action that opens its dialog. A double click opens the
        // memo editor, btnBand the band editor and btnPage the page setup. Each answer grabs its
        // dialog and then presses OK.
        whenModal<TfrmMemoEditor>([dir](TfrmMemoEditor *e) {
            e->grab().save(dir + QStringLiteral("/frmMemoEditor.png"));
            clickOk(e->buttons());
        });
        QTest::mouseDClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("Memo16")));
        whenModal<TfrmBandEditor>([dir](TfrmBandEditor *e) {
            e->grab().save(dir + QStringLiteral("/frmBandEditor.png"));
            clickOk(e->buttons());
        });
        f.click(QStringLiteral("btnBand"));
        whenModal<TfrmPageSetup>([dir](TfrmPageSetup *e) {
            e->grab().save(dir + QStringLiteral("/frmPageSetup.png"));
            clickOk(e->buttons());
        });
        f.click(QStringLiteral("btnPage"));
    }
};

KAIDAN_TEST(TestDesigner)
#include "tst_Designer.moc"
