/*
 * Tests the report designer's editing by driving it the way a user would: clicks, keys, drags,
 * drag and drop, dialogs and property panel widgets. After each action a test checks the document
 * model, the undo stack, the saved fr3 XML, and sometimes the prepared or rendered print. Most
 * tests open the form template through openForm or a fixture template. Many then serialise the
 * document with Fr3::write before and after undoAll, so matching bytes show that every edit undoes
 * exactly. The helpers in the unnamed namespace share only the DesignerFixture passed in, and each
 * test builds its own TestEnv and fixture.
 */
#include "DesignerFixture.h"
#include "EditingForm.h"
#include "designer/DesignerEdits.h"
#include "designer/FieldTree.h"
#include "designer/ObjectTree.h"
#include "designer/PropertyPanel.h"
#include "designer/SampleNote.h"
#include "designer/ufrmBandEditor.h"
#include "PrintFixture.h"
#include "PrintService.h"
#include "report/ReportLayout.h"
#include "report/ReportRenderer.h"
#include "report/ufrmPreview.h"
#include "IniHelper.h"
#include "TestEnv.h"
#include "TestRunner.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDropEvent>
#include <QGraphicsScene>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QUndoStack>

namespace
{

// Opens the form XML, in its fixed-rows variant when asked, as if it were 表单.fr3 in the template
// folder; returns false rather than failing, so callers wrap it in QVERIFY.
bool openForm(DesignerFixture &f, bool fixedRows = false)
{
    // The ok() check comes first in the return below, so a failed parse never moves its document
    // into the fixture.
    auto r = Report::Fr3::read(formXml(fixedRows));
    return r.ok() && f.openDocument(std::move(r.document), AppPaths::templateDir() + QStringLiteral("/表单.fr3"));
}

// Gives the names of a node's direct children in the order of its children vector, which is also
// the order the context menu test reads for front and back.
QStringList childNames(const Report::Node *n)
{
    QStringList out;
    for (const auto &c : n->children)
        out << c->name;
    return out;
}

// Presses the toolbar's undo button, not the stack, so each step goes through the same path a user
// takes.
void undoAll(DesignerFixture &f)
{
    // The cap of 200 presses stops the loop even if canUndo never turns false; the tests here make
    // far fewer steps.
    for (int i = 0; i < 200 && f.doc()->undoStack()->canUndo(); ++i)
        f.click(QStringLiteral("btnUndo"));
}

// A click on the band's caption, left of the paper, makes it the current band.
void pickBand(DesignerFixture &f, const QString &band)
{
    // Band rectangles are in scene units; the click is turned into a viewport point by f.at below.
    const QRectF r = f.w->scene()->bandItem(band)->bandRect();
    // x of -100 lies left of the paper, on the caption. y is 8 below the band's top, or half its
    // height for a band under 16 high, e.g. a 10 high band gives top + 5, so the click stays
    // inside thin bands.
    QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.at(QPointF(-100, r.top() + qMin(8.0, r.height() / 2))));
}

// Finds the toolbar or menu action that adds a band of the given kind, or null if no action has
// that object name.
QAction *bandMenuAction(DesignerFixture &f, Report::BandKind kind)
{
    // The action name is "actAddBand" followed by the element name with its first four characters
    // dropped.
    return f.w->findChild<QAction *>(QStringLiteral("actAddBand") + Report::Band::elementFor(kind).mid(4));
}

int countIn(const QString &text, const QString &what)
{
    // QString::count counts occurrences of the text; the PDF test uses it to count how often a
    // note number was printed.
    return int(text.count(what));
}

// Looks for any pixel close to the wanted colour; antialiasing and blending make exact matches
// unreliable.
bool hasColor(const QImage &img, const QRect &area, const QColor &want)
{
    // The area is clipped to the image first, so pixelColor is only asked for points inside it; an
    // area wholly outside gives an empty rect and false.
    const QRect r = area.intersected(img.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Each channel must be within 39 of the wanted one; e.g. (230, 20, 10) counts as red
            // (255, 0, 0) since the gaps are 25, 20 and 10.
            if (qAbs(c.red() - want.red()) < 40 && qAbs(c.green() - want.green()) < 40 &&
                qAbs(c.blue() - want.blue()) < 40)
                return true;
        }
    // Reached only when no pixel in the clipped area matched.
    return false;
}

} // namespace

// Laying out a form: bands, several objects at once, the clipboard, moving
// between bands, fields by drag and drop, the object list and the
// property panel, pictures, colours, fit warnings and the preview's data.
class TestDesignerEditing : public QObject
{
    Q_OBJECT
private slots:
    // Every test of this class lays out and renders with this one application font, including the
    // Chinese captions and texts.
    void initTestCase() { QApplication::setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"))); }

    // A page with no bands must still take a new object: the designer makes a master data band for
    // it on the object's data set.
    void pageWithoutBandsGetsOne()
    {
        TestEnv env;
        auto doc = std::make_unique<Report::Document>();
        auto page = std::make_unique<Report::Page>();
        page->name = QStringLiteral("Page1");
        doc->children.push_back(std::move(page));
        DesignerFixture f;
        // The path only names where a save would go; the document itself is the one built above.
        QVERIFY(f.openDocument(std::move(doc), AppPaths::templateDir() + QStringLiteral("/空白.fr3")));
        const QString memo = f.w->addObject(QStringLiteral("Memo"), QStringLiteral("[frxDsDetail.\"Product\"]"));
        QVERIFY(!memo.isEmpty());
        // No message went to the sink, so the band was made without asking.
        QCOMPARE(env.sink.messages.size(), 0);
        const Report::Band *band = f.doc()->bandOf(memo);
        QVERIFY(band);
        QCOMPARE(band->kind, Report::BandKind::MasterData);
        QCOMPARE(band->dataSetName, QStringLiteral("frxDsDetail"));
        undoAll(f); // the text, then the band made for it
        // An empty band list after undoing proves the band made for the text was its own undo step
        // and nothing is left behind.
        QVERIFY(f.doc()->pages().first()->bands().isEmpty());
    }

    // Adds bands of three kinds, reorders, renames and removes them, then saves and undoes
    // everything back to the opening bytes.
    void bandsAddMoveRenameRemove()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(openForm(f));
        // Byte snapshot of the document as opened, compared after undoAll at the end.
        const QByteArray original = Report::Fr3::write(f.doc()->document());
        Report::Page *page = f.doc()->pages().first();

        bandMenuAction(f, Report::BandKind::PageFooter)->trigger();
        // A child band is linked to the master through the master's childName rather than placed
        // as a child node.
        bandMenuAction(f, Report::BandKind::Child)->trigger();
        // A second report title is named ReportTitle2, because ReportTitle1 already exists, and
        // becomes the current band, so btnBandUp below acts on it.
        bandMenuAction(f, Report::BandKind::ReportTitle)->trigger();
        QVERIFY(page->bandByName(QStringLiteral("PageFooter1")));
        QCOMPARE(page->bandByName(QStringLiteral("MasterData1"))->childName, QStringLiteral("Child1"));
        QCOMPARE(f.w->scene()->currentBand(), QStringLiteral("ReportTitle2"));
        // The page footer sits at the foot of the paper; the child row under its master.
        QVERIFY(f.w->scene()->bandOrigin(QStringLiteral("PageFooter1")).y() >
                f.w->scene()->bandOrigin(QStringLiteral("Footer1")).y());
        // The child band starts exactly at its master's bottom edge, with no gap between them.
        QCOMPARE(f.w->scene()->bandOrigin(QStringLiteral("Child1")).y(),
                 f.w->scene()->bandItem(QStringLiteral("MasterData1"))->bandRect().bottom());

        // Titles trade places among themselves; a kind of its own cannot move.
        f.click(QStringLiteral("btnBandUp"));
        // Reads the band order as it stands after btnBandUp.
        QStringList bands;
        for (Report::Band *b : f.doc()->pages().first()->bands())
            bands << b->name;
        // ReportTitle2 now comes before ReportTitle1 in the page's band list.
        QCOMPARE(bands.indexOf(QStringLiteral("ReportTitle2")) < bands.indexOf(QStringLiteral("ReportTitle1")), true);
        pickBand(f, QStringLiteral("Footer1"));
        f.click(QStringLiteral("btnBandDown"));
        // The status line with 同类带区 is the only sign checked that the move down was refused.
        QVERIFY(f.w->statusText().contains(QStringLiteral("同类带区")));

        // A new name is followed by the master that prints it.
        pickBand(f, QStringLiteral("Child1"));
        QCOMPARE(f.w->scene()->currentBand(), QStringLiteral("Child1"));
        // whenModal sets up a handler for the next modal band editor, so it must come before the
        // click at btnBand that opens it; the handler retypes the name and presses OK.
        whenModal<TfrmBandEditor>([](TfrmBandEditor *e) {
            auto *name = e->findChild<QLineEdit *>(QStringLiteral("edtName"));
            name->selectAll();
            QTest::keyClicks(name, QStringLiteral("ChildBlank"));
            clickOk(e->buttons());
        });
        f.click(QStringLiteral("btnBand"));
        page = f.doc()->pages().first();
        // The master's childName now holds the new name, so renaming a child also updates the
        // master that prints it.
        QCOMPARE(page->bandByName(QStringLiteral("MasterData1"))->childName, QStringLiteral("ChildBlank"));

        // Removing a band with objects asks first; the master forgets a removed child.
        f.click(QStringLiteral("btnRemoveBand"));
        QVERIFY(!f.doc()->node(QStringLiteral("ChildBlank")));
        // With the child gone, the master's childName is emptied instead of pointing at a missing
        // band.
        QVERIFY(f.doc()->pages().first()->bandByName(QStringLiteral("MasterData1"))->childName.isEmpty());
        pickBand(f, QStringLiteral("Footer1"));
        // One queued "no" answers the confirmation for Footer1, so that removal is declined and
        // the band stays.
        env.sink.answers = {false};
        f.click(QStringLiteral("btnRemoveBand"));
        QVERIFY(f.doc()->node(QStringLiteral("Footer1")));
        // The queue is now used up and this press goes through.
        f.click(QStringLiteral("btnRemoveBand"));
        // memTotal lay in Footer1 and went with it.
        QVERIFY(!f.doc()->node(QStringLiteral("memTotal")));

        // Saved, it is a template the print path reads back as it stands.
        QVERIFY(f.w->save());
        auto reread = Report::Fr3::loadFile(f.path);
        QVERIFY(reread.ok());
        // The reread file writes back to the same bytes as the document in memory, so nothing is
        // lost or reordered by saving.
        QCOMPARE(Report::Fr3::write(*reread.document), Report::Fr3::write(f.doc()->document()));
        undoAll(f);
        // Every band step above, including the removal of a band with objects, undoes back to the
        // exact original bytes.
        QCOMPARE(Report::Fr3::write(f.doc()->document()), original);
    }

    // Selects several objects by rubber band and Ctrl+click, then sizes, aligns and moves them
    // together, and undoes it all.
    void selectSeveralAlignSizeSpreadUndo()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(openForm(f));
        const QByteArray original = Report::Fr3::write(f.doc()->document());
        // Scene origin of the title band; the rubber band corners below are offsets from it.
        const QPointF title = f.w->scene()->bandOrigin(QStringLiteral("ReportTitle1"));

        // Rubber band over both texts of the title, not the rule below them.
        f.drag(f.at(title + QPointF(8, 8)), f.at(title + QPointF(360, 90)));
        QCOMPARE(f.w->scene()->selectedNames(), (QStringList{QStringLiteral("memNo"), QStringLiteral("memTitle")}));
        f.click(QStringLiteral("btnSameWidth")); // the first of the list leads: memNo, 100 wide
        // memTitle was 150 wide (see the paste test) and is now 100, the leader's width; its
        // position and height are unchanged.
        QCOMPARE(viewOf(f.doc(), QStringLiteral("memTitle"))->geometry, QRectF(20, 20, 100, 20));

        // Ctrl+click: the object clicked first leads.
        pickBand(f, QStringLiteral("ReportTitle1")); // clears the selection
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("memTitle")));
        QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::ControlModifier, f.centerOf(QStringLiteral("memNo")));
        // anchor() names the leader: the object clicked first, even though memNo was added later.
        QCOMPARE(f.w->scene()->anchor(), QStringLiteral("memTitle"));
        f.click(QStringLiteral("btnAlignLeft"));
        // memNo moves from x 250 to memTitle's left of 20; its y of 60 stays.
        QCOMPARE(viewOf(f.doc(), QStringLiteral("memNo"))->geometry, QRectF(20, 60, 100, 20));
        f.click(QStringLiteral("btnAlignBottom"));
        // Aligning bottoms puts memNo's bottom at memTitle's bottom of 40, so its y becomes 20.
        QCOMPARE(viewOf(f.doc(), QStringLiteral("memNo"))->geometry, QRectF(20, 20, 100, 20));
        // Spreading needs a third object.
        f.click(QStringLiteral("btnSpaceV"));
        // With only two selected, spreading is refused and says that three are needed.
        QVERIFY(f.w->statusText().contains(QStringLiteral("三个")));

        // Moving several together moves each by the same amount, in one step.
        QTest::mouseClick(f.viewport(), Qt::LeftButton, Qt::ControlModifier, f.centerOf(QStringLiteral("linTop")));
        // Adding linTop makes three selected objects.
        QCOMPARE(f.w->scene()->selectedNames().size(), 3);
        const int steps = f.doc()->undoStack()->count();
        const QRectF noBefore = viewOf(f.doc(), QStringLiteral("memNo"))->geometry;
        const QRectF lineBefore = viewOf(f.doc(), QStringLiteral("linTop"))->geometry;
        const QPoint c = f.centerOf(QStringLiteral("memTitle")); // the rule's middle is a resize handle
        // The drag starts on memTitle because grabbing the rule's middle would start a resize.
        f.drag(c, c + QPoint(10, 5));
        // One added undo step covers the moves of all three objects.
        QCOMPARE(f.doc()->undoStack()->count(), steps + 1);
        QCOMPARE(viewOf(f.doc(), QStringLiteral("memNo"))->geometry, noBefore.translated(10, 5));
        QCOMPARE(viewOf(f.doc(), QStringLiteral("linTop"))->geometry, lineBefore.translated(10, 5));

        undoAll(f);
        QCOMPARE(Report::Fr3::write(f.doc()->document()), original);
        // Undoing back to the start also clears the modified flag, so the flag follows the undo
        // stack's clean state.
        QVERIFY(!f.doc()->isModified());
    }

    // Each row lists the expected result for the three input rectangles of arrangeRules; the first
    // rectangle leads and stays where it is in every row.
    void arrangeRules_data()
    {
        QTest::addColumn<int>("op");
        QTest::addColumn<QList<QRectF>>("expected");
        using A = Designer::Edits::Arrange;
        // Right edges meet the leader's 60: the 30 wide second goes to x 30 and the 40 wide third
        // to x 20; y values stay.
        QTest::newRow("right") << int(A::Right)
                               << QList<QRectF>{QRectF(10, 10, 50, 20), QRectF(30, 40, 30, 10), QRectF(20, 5, 40, 40)};
        // Bottoms meet the leader's 30: the 10 high second goes to y 20 and the 40 high third to y
        // -10.
        QTest::newRow("bottom") << int(A::Bottom)
                                << QList<QRectF>{QRectF(10, 10, 50, 20), QRectF(100, 20, 30, 10),
                                                 QRectF(300, -10, 40, 40)};
        // Centres meet the leader's x centre of 35: the second goes to 35 - 15 = 20 and the third
        // to 35 - 20 = 15.
        QTest::newRow("centre") << int(A::HCenter)
                                << QList<QRectF>{QRectF(10, 10, 50, 20), QRectF(20, 40, 30, 10),
                                                 QRectF(15, 5, 40, 40)};
        // Middles meet the leader's y centre of 20: the second goes to 20 - 5 = 15 and the third
        // to 20 - 20 = 0.
        QTest::newRow("middle") << int(A::VCenter)
                                << QList<QRectF>{QRectF(10, 10, 50, 20), QRectF(100, 15, 30, 10),
                                                 QRectF(300, 0, 40, 40)};
        // Only heights change, to the leader's 20; positions stay as they were.
        QTest::newRow("same height") << int(A::SameHeight)
                                     << QList<QRectF>{QRectF(10, 10, 50, 20), QRectF(100, 40, 30, 20),
                                                      QRectF(300, 5, 40, 20)};
        // Spread: 10..340 holds 120 of objects, so 105 between each.
        QTest::newRow("spread across") << int(A::SpaceH)
                                       << QList<QRectF>{QRectF(10, 10, 50, 20), QRectF(165, 40, 30, 10),
                                                        QRectF(300, 5, 40, 40)};
        // Down: 5..50 holds 70 of objects, so they overlap by 12.5 each.
        QTest::newRow("spread down") << int(A::SpaceV)
                                     << QList<QRectF>{QRectF(10, 32.5, 50, 20), QRectF(100, 40, 30, 10),
                                                      QRectF(300, 5, 40, 40)};
    }

    // Runs Designer::Edits::arrange directly on fixed rectangles, with no designer window, for
    // each row of arrangeRules_data.
    void arrangeRules()
    {
        QFETCH(int, op);
        QFETCH(QList<QRectF>, expected);
        const QList<QRectF> in = {QRectF(10, 10, 50, 20), QRectF(100, 40, 30, 10), QRectF(300, 5, 40, 40)};
        // Arrange(op) turns the row's int back into the enum; the third argument is passed as 0 in
        // every row.
        const QList<QRectF> out = Designer::Edits::arrange(in, Designer::Edits::Arrange(op), 0);
        QCOMPARE(out.size(), expected.size());
        // Positions are compared within 1e-9 because spreading computes them in floating point
        // (e.g. 32.5); sizes must match exactly.
        for (int i = 0; i < out.size(); ++i)
            QVERIFY2(qAbs(out[i].x() - expected[i].x()) < 1e-9 && qAbs(out[i].y() - expected[i].y()) < 1e-9 &&
                         out[i].size() == expected[i].size(),
                     qPrintable(QStringLiteral("%1: %2,%3").arg(i).arg(out[i].x()).arg(out[i].y())));
    }

    // Copy and paste into another band, a second paste, duplicate, and cut with paste back, all
    // undone at the end.
    void copyCutPasteDuplicate()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(openForm(f));
        const QByteArray original = Report::Fr3::write(f.doc()->document());
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("memTitle")));
        QTest::keyClick(f.w->view(), Qt::Key_C, Qt::ControlModifier);

        pickBand(f, QStringLiteral("Footer1"));
        // The paste goes into the current band, Footer1, chosen by pickBand just before.
        QTest::keyClick(f.w->view(), Qt::Key_V, Qt::ControlModifier);
        const QStringList first = f.w->scene()->selectedNames();
        QCOMPARE(first.size(), 1);
        // The copy gets a new name, since memTitle is still there.
        QVERIFY(first.first() != QStringLiteral("memTitle"));
        QCOMPARE(f.doc()->bandOf(first.first())->name, QStringLiteral("Footer1"));
        const auto *copy = viewOf(f.doc(), first.first())->as<Report::MemoView>();
        QCOMPARE(copy->text, QStringLiteral("[frxDsMain.\"CustomerName\"]"));
        // The copy keeps memTitle's geometry relative to its new band: 20, 20, 150 by 20.
        QCOMPARE(copy->geometry, QRectF(20, 20, 150, 20));
        // A second paste would cover the first: it shifts by a grid step.
        QTest::keyClick(f.w->view(), Qt::Key_V, Qt::ControlModifier);
        // A grid step of 2.5 mm in pixels; the second paste is shifted by it on both axes.
        const double step = Report::mmToPx(2.5);
        QCOMPARE(viewOf(f.doc(), f.w->scene()->selectedNames().first())->geometry,
                 QRectF(20 + step, 20 + step, 150, 20));

        // Duplicate stays in the object's own band.
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("memProduct")));
        QTest::keyClick(f.w->view(), Qt::Key_D, Qt::ControlModifier);
        // value(0) yields an empty name if nothing is selected, and the band check below then
        // fails.
        const QString dup = f.w->scene()->selectedNames().value(0);
        QCOMPARE(f.doc()->bandOf(dup)->name, QStringLiteral("MasterData1"));

        // Cut takes it away and pastes back where it was.
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("memNo")));
        QTest::keyClick(f.w->view(), Qt::Key_X, Qt::ControlModifier);
        // Cut removes memNo from the document, not only from the scene.
        QVERIFY(!f.doc()->node(QStringLiteral("memNo")));
        pickBand(f, QStringLiteral("ReportTitle1"));
        QTest::keyClick(f.w->view(), Qt::Key_V, Qt::ControlModifier);
        // Pasted back after the cut, it keeps the name memNo because no object holds that name any
        // more.
        QCOMPARE(f.w->scene()->selectedNames(), QStringList{QStringLiteral("memNo")});
        // memNo's place in the title, 250, 60, is the same place it had before the cut.
        QCOMPARE(viewOf(f.doc(), QStringLiteral("memNo"))->geometry, QRectF(250, 60, 100, 20));

        undoAll(f);
        // Paste, duplicate and cut each undo exactly, back to the original bytes.
        QCOMPARE(Report::Fr3::write(f.doc()->document()), original);
    }

    // Many objects pasted at once are selected in the scene and the object
    // list alike, and the scene says so once, not once per object (each
    // saying cost the list a pass over all of them).
    void pastedObjectsSelectedInOneChange()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(openForm(f));
        ObjectTree *tree = f.w->objectTree();
        const QStringList picked{QStringLiteral("memTitle"), QStringLiteral("memNo"), QStringLiteral("memProduct")};
        // selectNames sets the selection directly, without mouse clicks.
        f.w->scene()->selectNames(picked);
        QTest::keyClick(f.w->view(), Qt::Key_C, Qt::ControlModifier);
        pickBand(f, QStringLiteral("Footer1"));
        // The spy is created after pickBand, so only selection changes made by the paste are
        // counted.
        QSignalSpy changes(f.w->scene(), &QGraphicsScene::selectionChanged);
        QTest::keyClick(f.w->view(), Qt::Key_V, Qt::ControlModifier);
        const QStringList pasted = f.w->scene()->selectedNames();
        QCOMPARE(pasted.size(), 3);
        // Exactly one selectionChanged for three pasted objects.
        QCOMPARE(changes.count(), 1);
        QStringList listed;
        for (QTreeWidgetItem *it : tree->selectedItems())
            listed << it->text(0);
        // Both lists are sorted, so only which names are selected is compared, not the list's
        // order.
        listed.sort();
        QStringList want = pasted;
        want.sort();
        QCOMPARE(listed, want);
    }

    // Right-click on an object: the menu offers cut, copy, paste, delete,
    // front/back, alignment and properties; 置前/置后 change which prints
    // over which in one undo step; the grid step and 整页 zoom apply at once.
    void contextMenuFrontBackGridZoom()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        // Reads PageHeader1's children afresh on each call; the last child prints on top and the
        // first underneath.
        auto children = [&] {
            QStringList names;
            for (const auto &c : f.doc()->node(QStringLiteral("PageHeader1"))->children)
                names << c->name;
            return names;
        };
        const QStringList before = children();
        QStringList offered;
        // The timer is armed before the context menu event is sent; it reads the open popup's
        // actions and clicks 置前. If no popup is active it does nothing, and the check of offered
        // then fails.
        QTimer::singleShot(100, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *a : menu->actions())
                if (!a->isSeparator())
                    offered << a->text();
            // findChild gives a first guess; the loop below replaces it with the matching entry
            // from the menu's own action list.
            QAction *front = menu->findChild<QAction *>(QStringLiteral("actToFront"));
            for (QAction *a : menu->actions())
                if (a->objectName() == QLatin1String("actToFront"))
                    front = a;
            // Clicks the middle of 置前's row inside the menu.
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(front).center());
        });
        QContextMenuEvent click(QContextMenuEvent::Mouse, f.centerOf(QStringLiteral("Memo2")));
        QApplication::sendEvent(f.viewport(), &click);
        QCOMPARE(offered, (QStringList{QStringLiteral("剪切"), QStringLiteral("复制"), QStringLiteral("粘贴"),
                                       QStringLiteral("删除"), QStringLiteral("置前"), QStringLiteral("置后"),
                                       QStringLiteral("对齐"), QStringLiteral("属性…")}));
        // After 置前, Memo2 is the last child of PageHeader1, so it prints over the others.
        QCOMPARE(children().last(), QStringLiteral("Memo2"));
        QCOMPARE(f.w->scene()->selectedNames(), QStringList{QStringLiteral("Memo2")});
        f.click(QStringLiteral("btnToBack"));
        // 置后 moves it to the first place.
        QCOMPARE(children().first(), QStringLiteral("Memo2"));
        f.click(QStringLiteral("btnUndo"));
        f.click(QStringLiteral("btnUndo"));
        // Two undos restore the original order, so front and back are one step each.
        QCOMPARE(children(), before);

        auto *grid = f.w->findChild<QComboBox *>(QStringLiteral("cbbGrid"));
        // The grid box's entries hold their step in mm as item data, so findData(5.0) picks 5 mm.
        grid->setCurrentIndex(grid->findData(5.0));
        // The scene takes the new grid at once.
        QCOMPARE(f.w->scene()->gridMm(), 5.0);
        auto *zoom = f.w->findChild<QComboBox *>(QStringLiteral("cbbZoom"));
        // Zoom entry data 0 is the whole-page setting.
        zoom->setCurrentIndex(zoom->findData(0));
        // The whole 241 mm page now fits the view's width.
        const QRectF paper = f.w->view()->mapFromScene(QRectF(0, 0, Report::mmToPx(241), 10)).boundingRect();
        QVERIFY2(paper.width() <= f.viewport()->width(), qPrintable(QString::number(paper.width())));
        // It must also be wider than half the viewport, so the zoom does not shrink the page too
        // far.
        QVERIFY(paper.width() > f.viewport()->width() / 2);
    }

    // Dragged below its band, an object belongs to the band it now lies in,
    // and prints there: once per detail row.
    void dragIntoAnotherBandPrintsThere()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(openForm(f));
        const QPoint c = f.centerOf(QStringLiteral("memNo"));
        const QPointF master = f.w->scene()->bandOrigin(QStringLiteral("MasterData1"));
        // Vertical distance from memNo's scene top to 5 below the master band's origin; it is
        // rounded because mouse positions are whole pixels.
        const double dy = master.y() + 5 - f.w->scene()->objectItem(QStringLiteral("memNo"))->scenePos().y();
        f.drag(c, c + QPoint(0, qRound(dy)));
        QCOMPARE(f.doc()->bandOf(QStringLiteral("memNo"))->name, QStringLiteral("MasterData1"));
        // In its new band memNo keeps x 250 and sits at y 5, the offset aimed for above.
        QCOMPARE(viewOf(f.doc(), QStringLiteral("memNo"))->geometry, QRectF(250, 5, 100, 20));
        // Moving it and giving it a new band together form one undo step.
        QCOMPARE(f.doc()->undoStack()->count(), 1);
        QVERIFY(f.w->save());

        // The saved file has it inside the detail band.
        const QString xml = QString::fromUtf8(readAll(f.path));
        const int masterAt = int(xml.indexOf(QStringLiteral("<TfrxMasterData")));
        const int memoAt = int(xml.indexOf(QStringLiteral("Name=\"memNo\"")));
        // The memo's name attribute lies after the opening master data tag and before its closing
        // tag, that is, inside the band in the saved XML.
        QVERIFY(masterAt > 0 && memoAt > masterAt && memoAt < xml.indexOf(QStringLiteral("</TfrxMasterData>")));

        // A note SH001 is stored with 3 as its second argument; the PDF must then show "NO.SH001"
        // three times, once per detail row.
        QVERIFY(PrintFixture::insertNote(QStringLiteral("SH001"), 3));
        const QString pdf = env.path(QStringLiteral("moved.pdf"));
        QVERIFY(PrintService::exportPdf(QStringLiteral("SH001"), QStringLiteral("表单"), pdf));
        QCOMPARE(countIn(PrintFixture::pdfText(pdf), QStringLiteral("NO.SH001")), 3);

        // Undone, it is back in the title, at its old place.
        f.click(QStringLiteral("btnUndo"));
        // After undo memNo is back in ReportTitle1, at its old 250, 60.
        QCOMPARE(f.doc()->bandOf(QStringLiteral("memNo"))->name, QStringLiteral("ReportTitle1"));
        QCOMPARE(viewOf(f.doc(), QStringLiteral("memNo"))->geometry, QRectF(250, 60, 100, 20));
    }

    void fieldsDropAndFindFreePlaces()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(openForm(f));
        auto *tree = f.w->findChild<FieldTree *>(QStringLiteral("tvFields"));
        // Looks up a field by data set and field name; the item shows both the Chinese caption and
        // the field name.
        QTreeWidgetItem *customer = tree->findField(SampleNote::MainName, QStringLiteral("CustomerName"));
        QVERIFY(customer->text(0).contains(QStringLiteral("客户名称")));
        QVERIFY(customer->text(0).contains(QStringLiteral("CustomerName")));
        QVERIFY(tree->findField(SampleNote::MainName, QStringLiteral("DeliveryDate"))->text(0).contains(
            QStringLiteral("送货日期")));

        // Dropped on the footer, the field lands where it was let go.
        tree->setCurrentItem(customer);
        // The unique_ptr owns the mime data, since the events below only borrow it.
        std::unique_ptr<QMimeData> data(tree->model()->mimeData({tree->currentIndex()}));
        QVERIFY(data && data->hasFormat(FieldTree::MimeType));
        const QPointF footer = f.w->scene()->bandOrigin(QStringLiteral("Footer1"));
        const QPoint to = f.at(footer + QPointF(300, 20));
        // Enter, move and drop go to the viewport at one point, as a real drag would deliver them.
        QDragEnterEvent enter(to, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(f.viewport(), &enter);
        QDragMoveEvent move(to, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(f.viewport(), &move);
        // The view must accept the move for this kind of data, or a real drag could not drop
        // there.
        QVERIFY(move.isAccepted());
        QDropEvent drop(QPointF(to), Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(f.viewport(), &drop);
        const QString dropped = f.w->scene()->selectedNames().value(0);
        QCOMPARE(f.doc()->bandOf(dropped)->name, QStringLiteral("Footer1"));
        const auto *m = viewOf(f.doc(), dropped)->as<Report::MemoView>();
        QCOMPARE(m->text, QStringLiteral("[frxDsMain.\"CustomerName\"]"));
        // The drop point is checked within about one unit, allowing for pixel-to-scene rounding.
        QVERIFY(qAbs(m->geometry.left() - 300) < 1.01 && qAbs(m->geometry.top() - 20) < 1.01);

        // Chosen from the list, each new text takes a free place of the current band.
        for (int i = 0; i < 2; ++i) {
            tree->setCurrentItem(customer);
            // Return on a field adds a text to the current band, still Footer1 after the drop.
            QTest::keyClick(tree, Qt::Key_Return);
        }
        const Report::Node *band = f.doc()->node(QStringLiteral("Footer1"));
        // memTotal, the dropped text and the two added by Return make four objects.
        QCOMPARE(int(band->children.size()), 4);
        // No two objects of the band overlap, so each new text found a free place.
        for (size_t i = 0; i < band->children.size(); ++i)
            for (size_t j = i + 1; j < band->children.size(); ++j)
                QVERIFY(!band->children[i]->as<Report::View>()->geometry.intersects(
                    band->children[j]->as<Report::View>()->geometry));
    }

    void objectListSelectsAndPanelEdits()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(openForm(f));
        // Tab index 1 of the side panel shows the object list.
        f.w->findChild<QTabWidget *>(QStringLiteral("tabSide"))->setCurrentIndex(1);
        ObjectTree *tree = f.w->objectTree();
        QStringList top;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            top << tree->topLevelItem(i)->text(0);
        // The list's top level holds the bands of the form in page order.
        QCOMPARE(top, (QStringList{QStringLiteral("ReportTitle1"), QStringLiteral("MasterData1"),
                                   QStringLiteral("Footer1")}));
        QTreeWidgetItem *item = tree->itemFor(QStringLiteral("memTitle"));
        // Scrolling first makes the item's rectangle visible, so the click lands on it.
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
        QCOMPARE(f.w->scene()->selectedNames(), QStringList{QStringLiteral("memTitle")});
        // And the other way: a click in the scene selects in the list.
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("memNo")));
        QCOMPARE(tree->selectedItems().size(), 1);
        QCOMPARE(tree->selectedItems().first()->text(0), QStringLiteral("memNo"));

        PropertyPanel *panel = f.w->propertyPanel();
        auto *left = panel->findChild<QDoubleSpinBox *>(QStringLiteral("edtLeft"));
        left->setFocus();
        left->selectAll();
        QTest::keyClicks(left, QStringLiteral("30"));
        QTest::keyClick(left, Qt::Key_Return);
        // Left is typed in mm and stored in pixels through mmToPx; the other values stay exactly
        // as they were.
        QCOMPARE(viewOf(f.doc(), QStringLiteral("memNo"))->geometry,
                 QRectF(Report::mmToPx(30), 60, 100, 20)); // the untouched values stay exact
        auto *size = panel->findChild<QDoubleSpinBox *>(QStringLiteral("edtFontSize"));
        size->setFocus();
        size->selectAll();
        QTest::keyClicks(size, QStringLiteral("15"));
        QTest::keyClick(size, Qt::Key_Return);
        // 15 points at 96 per inch is 15 × 96 / 72 = 20 pixels, stored as a negative height.
        QCOMPARE(viewOf(f.doc(), QStringLiteral("memNo"))->as<Report::MemoView>()->font.height, -20);
        QTest::mouseClick(panel->findChild<QCheckBox *>(QStringLiteral("chkPropBold")), Qt::LeftButton);
        QTest::mouseClick(panel->findChild<QCheckBox *>(QStringLiteral("chkPropFrameBottom")), Qt::LeftButton);
        auto *hAlign = panel->findChild<QComboBox *>(QStringLiteral("cbbHAlign"));
        hAlign->setFocus();
        QTest::keyClick(hAlign, Qt::Key_Down); // 左 → 右
        const auto *m = viewOf(f.doc(), QStringLiteral("memNo"))->as<Report::MemoView>();
        // Style 1 is what the bold box gives.
        QCOMPARE(m->font.style, 1);
        QCOMPARE(m->frameSides, int(Report::FrameBottom));
        QCOMPARE(m->hAlign, Report::HAlign::Right);
        // Undo takes the panel's edits back one by one.
        for (int i = 0; i < 5; ++i)
            f.click(QStringLiteral("btnUndo"));
        // Five undos take back left, size, bold, frame and alignment; with all of them gone the
        // document is unmodified.
        QVERIFY(!f.doc()->isModified());
    }

    void coloursSaveAndPrint()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(openForm(f));
        PropertyPanel *panel = f.w->propertyPanel();
        // Sets up the colour dialog handler before the click that opens it; the handler sets the
        // colour and accepts.
        auto pick = [&](const QString &button, const QColor &c) {
            whenModal<QColorDialog>([c](QColorDialog *d) {
                d->setCurrentColor(c);
                d->accept();
            });
            QTest::mouseClick(panel->findChild<QPushButton *>(button), Qt::LeftButton);
        };
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("memTitle")));
        pick(QStringLiteral("btnTextColor"), QColor(255, 0, 0));
        pick(QStringLiteral("btnFillColor"), QColor(192, 192, 192));
        QTest::mouseClick(panel->findChild<QCheckBox *>(QStringLiteral("chkPropFrameTop")), Qt::LeftButton);
        pick(QStringLiteral("btnFrameColor"), QColor(0, 0, 255));
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("linTop")));
        pick(QStringLiteral("btnFrameColor"), QColor(0, 160, 0));
        QVERIFY(f.w->save());

        const QString xml = QString::fromUtf8(readAll(f.path));
        // Colours are saved as one integer with red in the low byte: red 255 gives 255, grey 192
        // gives 192 + 192×256 + 192×65536 = 12632256, blue 255 gives 255×65536 = 16711680 and
        // green 160 gives 160×256 = 40960.
        QVERIFY(xml.contains(QStringLiteral("Font.Color=\"255\"")));
        QVERIFY(xml.contains(QStringLiteral("Color=\"12632256\"")));
        QVERIFY(xml.contains(QStringLiteral("Frame.Color=\"16711680\"")));
        QVERIFY(xml.contains(QStringLiteral("Frame.Color=\"40960\"")));

        auto saved = Report::Fr3::loadFile(f.path);
        QVERIFY(saved.ok());
        // Sample data for one detail row, enough to lay out the first page.
        const QList<Report::DataSet> sets = SampleNote::dataSets(1);
        Report::LayoutInput in;
        in.dataSets = sets;
        const Report::PreparedReport r = Report::ReportLayout::prepare(*saved.document, in);
        // Rendered at 96 per inch, so image pixels and layout pixels line up.
        const QImage img = Report::Renderer::renderImage(r.pages.first(), 96);
        const QPoint o(qRound(Report::mmToPx(10)), qRound(Report::mmToPx(10))); // the margins
        // Red text and grey fill are both looked for within memTitle's 150 by 20 rectangle, moved
        // by the margin.
        QVERIFY(hasColor(img, QRect(o + QPoint(20, 20), QSize(150, 20)), QColor(255, 0, 0)));
        QVERIFY(hasColor(img, QRect(o + QPoint(20, 20), QSize(150, 20)), QColor(192, 192, 192)));
        // Hairlines are antialiased at screen resolution: look for their
        // tint (one channel well above the other two), not the pure colour.
        auto tinted = [&img](const QRect &area, int channel) {
            // Same clipping as hasColor, so only points inside the image are read.
            const QRect r = area.intersected(img.rect());
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor c = img.pixelColor(x, y);
                    const int v[3] = {c.red(), c.green(), c.blue()};
                    // A pixel counts when the chosen channel exceeds each of the other two by more
                    // than 60.
                    if (v[channel] - v[(channel + 1) % 3] > 60 && v[channel] - v[(channel + 2) % 3] > 60)
                        return true;
                }
            return false;
        };
        QVERIFY(tinted(QRect(o + QPoint(20, 16), QSize(150, 8)), 2));  // blue frame of the title
        QVERIFY(tinted(QRect(o + QPoint(20, 96), QSize(300, 8)), 1));  // green line
        // No fill again: the grey is gone.
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("memTitle")));
        // btnNoFill empties the fill colour instead of setting a colour.
        QTest::mouseClick(panel->findChild<QPushButton *>(QStringLiteral("btnNoFill")), Qt::LeftButton);
        QVERIFY(viewOf(f.doc(), QStringLiteral("memTitle"))->as<Report::MemoView>()->fillColor.isEmpty());
    }

    void pictureFilePrints_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("png") << QStringLiteral("seal.png");
        QTest::newRow("jpeg") << QStringLiteral("seal.jpg");
        QTest::newRow("svg") << QStringLiteral("seal.svg");
    }

    void pictureFilePrints()
    {
        QFETCH(QString, file);
        TestEnv env;
        QTemporaryDir outside;
        const QString source = outside.filePath(file);
        // The SVG is written as text; the raster images are saved in the format their suffix
        // names.
        if (file.endsWith(QLatin1String(".svg"))) {
            QFile svg(source);
            QVERIFY(svg.open(QIODevice::WriteOnly));
            svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='40' height='40'>"
                      "<rect width='40' height='40' fill='#ff0000'/></svg>");
        } else {
            QImage red(40, 40, QImage::Format_RGB32);
            red.fill(Qt::red);
            QVERIFY(red.save(source));
        }
        DesignerFixture f;
        QVERIFY(openForm(f));
        pickBand(f, QStringLiteral("Footer1"));
        f.click(QStringLiteral("btnAddPicture"));
        const QString pic = f.w->scene()->selectedNames().value(0);
        QVERIFY(f.doc()->node(pic)->as<Report::PictureView>());
        // The chooser replaces the file dialog with a lambda that returns the prepared file; it is
        // reset just after, so later tests get the default chooser.
        PropertyPanel::setPictureChooser([source](QWidget *) { return source; });
        QTest::mouseClick(f.w->propertyPanel()->findChild<QPushButton *>(QStringLiteral("btnPicture")),
                          Qt::LeftButton);
        PropertyPanel::setPictureChooser({});
        // Kept inside the data folder, linked relative to it.
        const auto *p = viewOf(f.doc(), pic)->as<Report::PictureView>();
        // The picture is copied into the data folder's Pictures and linked by a path relative to
        // that folder.
        QCOMPARE(p->fileLink, QStringLiteral("Pictures/") + file);
        QVERIFY(QFile::exists(AppPaths::dataDir() + QStringLiteral("/Pictures/") + file));
        QVERIFY(f.w->save());

        QVERIFY(PrintFixture::insertNote(QStringLiteral("SH002"), 1));
        // Prepared through the print service from the stored note and the saved template, as
        // printing would.
        auto doc = PrintService::prepare(QStringLiteral("SH002"), QStringLiteral("表单"));
        QVERIFY(doc);
        bool image = false;
        for (const auto &it : doc->pages.first().items)
            image |= it.kind == Report::PreparedItem::Kind::Image && !it.image.isNull();
        QVERIFY(image);
        const QImage img = Report::Renderer::renderImage(doc->pages.first(), 96);
        const QPointF at = f.w->scene()->objectItem(pic)->scenePos();
        // Looks for red in a 30 high strip starting at the picture's scene position and as wide as
        // the picture.
        QVERIFY(hasColor(img, QRect(at.toPoint(), QSize(int(p->geometry.width()), 30)), QColor(255, 0, 0)));
        // A second picture of the same name but other content does not overwrite the first.
        QImage blue(10, 10, QImage::Format_RGB32);
        blue.fill(Qt::blue);
        // Same base name as the first file, in another folder, saved as PNG with other content.
        const QString other = outside.filePath(QStringLiteral("b/") + QFileInfo(file).completeBaseName() +
                                               QStringLiteral(".png"));
        QDir().mkpath(QFileInfo(other).path());
        QVERIFY(blue.save(other));
        QVERIFY(f.w->propertyPanel()->setPictureFile(other));
        if (file == QStringLiteral("seal.png"))
            QCOMPARE(viewOf(f.doc(), pic)->as<Report::PictureView>()->fileLink, QStringLiteral("Pictures/seal_2.png"));
    }

    void fitWarningsInStatusLine()
    {
        TestEnv env;
        DesignerFixture f;
        // true opens the fixed-rows variant of the form, which starts with no fit warning.
        QVERIFY(openForm(f, true));
        QVERIFY(f.w->fitWarning().isEmpty());
        // A text reaching below its band.
        const QPoint c = f.centerOf(QStringLiteral("memTotal"));
        f.drag(c, c + QPoint(0, 35));
        // The warning names both the object and the band it runs out of.
        QVERIFY(f.w->fitWarning().contains(QStringLiteral("memTotal 超出带区 Footer1")));
        f.click(QStringLiteral("btnUndo"));
        // Undo clears the warning again, so warnings are worked out from the current layout.
        QVERIFY(f.w->fitWarning().isEmpty());
        // A taller detail row: five rows and the rest no longer fit one sheet.
        const QRectF master = f.w->scene()->bandItem(QStringLiteral("MasterData1"))->bandRect();
        const QPoint edge = f.at(QPointF(master.center().x(), master.bottom()));
        // Dragging the master band's bottom edge 40 down makes it higher.
        f.drag(edge, edge + QPoint(0, 40));
        QVERIFY(f.doc()->node(QStringLiteral("MasterData1"))->as<Report::Band>()->height > 60);
        // The warning now says the content goes on to a second page.
        QVERIFY(f.w->fitWarning().contains(QStringLiteral("第二页")));
        f.click(QStringLiteral("btnUndo"));
        QVERIFY(f.w->fitWarning().isEmpty());
    }

    void previewWithStoredNote()
    {
        TestEnv env;
        QVERIFY(PrintFixture::insertNote(QStringLiteral("SH010"), 2, QStringLiteral("甲字号商行")));
        QVERIFY(PrintFixture::insertNote(QStringLiteral("SH011"), 4, QStringLiteral("乙字号商行")));
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        auto *notes = f.w->findChild<QComboBox *>(QStringLiteral("cbbPreviewNote"));
        // Two stored notes plus one entry whose data is empty, which previews the sample note.
        QCOMPARE(notes->count(), 3);
        // The newest stored note is chosen first.
        QCOMPARE(notes->currentData().toString(), QStringLiteral("SH011")); // the newest
        auto textOf = [](TfrmPreview *p) {
            QString all;
            // Joins the texts of every item on the first page, so one contains() check looks
            // through them all.
            for (const auto &it : p->document().pages.first().items)
                all += it.text;
            return all;
        };
        f.click(QStringLiteral("btnPreview"));
        // The preview is a child of the designer and is found by findChild.
        auto *p = f.w->findChild<TfrmPreview *>();
        QVERIFY(p);
        QVERIFY(textOf(p).contains(QStringLiteral("乙字号商行")));
        p->close();
        // Deleting the first preview makes the next findChild find the new one.
        delete p;
        // The entry with empty data previews the sample note and its sample customer.
        notes->setCurrentIndex(notes->findData(QString()));
        f.click(QStringLiteral("btnPreview"));
        p = f.w->findChild<TfrmPreview *>();
        QVERIFY(textOf(p).contains(QStringLiteral("示例客户建材商行")));
        p->close();
    }

    void windowFitsScreenAndKeepsSize()
    {
        TestEnv env;
        const QString path = AppPaths::templateDir() + QStringLiteral("/新模板.fr3");
        // The available area of the primary screen, without taskbars.
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        {
            // The block makes w close and be destroyed before the stored size is read.
            TfrmDesigner w(DesignerDocument::emptyTemplate(), path);
            w.show();
            QVERIFY(w.width() <= area.width() && w.height() <= area.height());
            QVERIFY(area.contains(w.geometry().center(), true));
            // The window is centred horizontally, within 20 pixels.
            QVERIFY(qAbs(w.geometry().center().x() - area.center().x()) <= 20);
            w.resize(640, 470);
            QTest::keyClick(w.view(), Qt::Key_Escape);
            // Escape closes the designer.
            QVERIFY(!w.isVisible());
        }
        // The size at closing is kept in the ini file as width x height.
        QCOMPARE(IniHelper::ReadIniString(QStringLiteral("Main"), QStringLiteral("DesignerSize"), QString()),
                 QStringLiteral("640x470"));
        // A new designer opens at the stored size.
        TfrmDesigner again(DesignerDocument::emptyTemplate(), path);
        QCOMPARE(again.size(), QSize(640, 470));
    }

    // Open, edit in every way, save, reopen: the same model, and what this
    // program does not know is still there.
    void roundTripKeepsUnknownParts()
    {
        TestEnv env;
        DesignerFixture f;
        QVERIFY(openForm(f));
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("memTitle")));
        // Moving, duplicating and adding a band change the document in more than one way before
        // saving.
        QTest::keyClick(f.w->view(), Qt::Key_Right, Qt::ControlModifier);
        QTest::keyClick(f.w->view(), Qt::Key_D, Qt::ControlModifier);
        bandMenuAction(f, Report::BandKind::PageHeader)->trigger();
        QVERIFY(f.w->save());
        const QString xml = QString::fromUtf8(readAll(f.path));
        // Elements and properties this program does not model are still in the saved file.
        QVERIFY(xml.contains(QStringLiteral("<TfrxDataPage")));
        QVERIFY(xml.contains(QStringLiteral("<TfrxCrossView")));
        QVERIFY(xml.contains(QStringLiteral("TagStr=\"keep me\"")));
        QVERIFY(xml.contains(QStringLiteral("ScriptText.Text=\"begin end.\"")));
        auto reread = Report::Fr3::loadFile(f.path);
        QVERIFY(reread.ok());
        // Saving the reread document gives the same bytes as the one in memory.
        QCOMPARE(Report::Fr3::write(*reread.document), Report::Fr3::write(f.doc()->document()));
        DesignerFixture g;
        QVERIFY(g.openDocument(std::move(reread.document), f.path));
        // Opening the reread document in a second designer leaves its bytes unchanged too.
        QCOMPARE(Report::Fr3::write(g.doc()->document()), Report::Fr3::write(f.doc()->document()));
    }

    void grabForReview()
    {
        // Saves screenshots only when KAIDAN_RENDER_DIR names a folder; otherwise the test is
        // skipped.
        const QString dir = qEnvironmentVariable("KAIDAN_RENDER_DIR");
        if (dir.isEmpty())
            QSKIP("KAIDAN_RENDER_DIR not set");
        TestEnv env;
        DesignerFixture f;
        QVERIFY(f.open(ThirdFixed));
        // A fixed window size, so every run grabs the same view.
        f.w->resize(1024, 740);
        QTest::mouseClick(f.viewport(), Qt::LeftButton, {}, f.centerOf(QStringLiteral("Memo16")));
        // The short waits let the window repaint before each grab.
        QTest::qWait(50);
        QVERIFY(f.w->grab().save(dir + QStringLiteral("/frmDesigner1024.png")));
        f.w->findChild<QTabWidget *>(QStringLiteral("tabSide"))->setCurrentIndex(1);
        QTest::qWait(50);
        QVERIFY(f.w->grab().save(dir + QStringLiteral("/frmDesignerObjects.png")));
    }
};

KAIDAN_TEST(TestDesignerEditing)
#include "tst_DesignerEditing.moc"
