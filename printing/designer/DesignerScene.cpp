/*
 * Shows one page of the designer document as scene items and turns mouse, key and drop input on
 * them back into document edits. rebuild clears the scene and recreates the page item, the band
 * items stacked in print order and the object items, keeps name-to-item maps and reselects by
 * name; it runs on every document change. A move, resize or band-height drag changes only the item
 * previews. On release, commitDrag reads the previewed geometry and issues one undoable change,
 * which in turn triggers rebuild. While a drag is active rebuild returns at once, so the items
 * being dragged are not destroyed under the mouse.
 */
#include "DesignerScene.h"

#include "DesignerDocument.h"
#include "DesignerItems.h"
#include "FieldTree.h"

#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMimeData>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QUndoStack>

namespace Designer
{

namespace
{

// Room left of the paper for band captions plus 20 pixels; the scene rectangle and the band hit
// test both start this far left.
constexpr double CaptionGap = BandItem::CaptionWidth + 20;

QString mm(double px)
{
    // Scene pixels as millimetres with one decimal, for the status text.
    return QString::number(Report::pxToMm(px), 'f', 1);
}

} // namespace

DesignerScene::DesignerScene(DesignerDocument *doc, QObject *parent) : QGraphicsScene(parent), m_doc(doc)
{
    // Every document change rebuilds the scene; the first rebuild shows the state the document
    // already has.
    connect(doc, &DesignerDocument::changed, this, &DesignerScene::rebuild);
    connect(this, &QGraphicsScene::selectionChanged, this, &DesignerScene::describeSelection);
    rebuild();
}

void DesignerScene::setPageIndex(int index)
{
    m_pageIndex = index;
    // Band names belong to the old page, so the current band is cleared and rebuild picks the
    // first band of the new one.
    m_currentBand.clear();
    rebuild();
}

void DesignerScene::setGrid(double mmStep, bool snapOn)
{
    // The grid step is kept between 0.5 and 50 mm.
    m_gridMm = qBound(0.5, mmStep, 50.0);
    m_snap = snapOn;
    rebuild();
}

void DesignerScene::rebuild()
{
    if (m_drag != Drag::None) // a drag in progress ends in its own rebuild
        return;
    // Names are read before clear() deletes the items, so the same objects can be reselected
    // afterwards.
    const QStringList selected = selectedNames();
    // Silences describeSelection while clear() and the reselection change the selection; one
    // description follows at the end.
    m_rebuilding = true;
    clear();
    m_objects.clear();
    m_bands.clear();
    const QList<Report::Page *> pages = m_doc->pages();
    if (pages.isEmpty()) {
        m_rebuilding = false;
        return;
    }
    // The index is clamped to the pages that exist; for example, index 3 with two pages becomes 1,
    // so removing the shown page falls back to the last one.
    m_pageIndex = qBound(0, m_pageIndex, int(pages.size()) - 1);
    const Report::Page &page = *pages[m_pageIndex];
    const QSizeF paper(Report::mmToPx(page.paperWidth), Report::mmToPx(page.paperHeight));
    // Content is the paper less its four margins, all converted from millimetres to pixels.
    const QRectF content(Report::mmToPx(page.leftMargin), Report::mmToPx(page.topMargin),
                         paper.width() - Report::mmToPx(page.leftMargin + page.rightMargin),
                         paper.height() - Report::mmToPx(page.topMargin + page.bottomMargin));
    addItem(new PageItem(paper, content, Report::mmToPx(m_gridMm)));

    double y = content.top();
    // Bands stack downwards from the content's top, each starting where the previous one ended.
    const QList<Report::Band *> bands = DesignerDocument::printOrder(page);
    if (!bands.isEmpty() && (m_currentBand.isEmpty() || !page.bandByName(m_currentBand)))
        m_currentBand = bands.first()->name;
    for (Report::Band *b : bands) {
        // The page footer prints at the foot of the paper.
        if (b->kind == Report::BandKind::PageFooter)
            y = qMax(y, content.bottom() - b->height);
        // For example, with the content bottom at 1080, a 40-pixel footer and the earlier bands
        // ending at 300, the footer starts at 1040; if the bands already reach past 1040, it
        // follows them instead.
        auto *bi = new BandItem(*b, QRectF(content.left(), y, content.width(), b->height));
        bi->setCurrent(b->name == m_currentBand);
        addItem(bi);
        m_bands.insert(b->name, bi);
        for (const auto &c : b->children) {
            // Only view children become object items; other kinds of children are not shown.
            const auto *v = c->as<Report::View>();
            if (!v)
                continue;
            // Objects are positioned relative to their band's top-left corner.
            auto *oi = new ObjectItem(*v, QPointF(content.left(), y));
            addItem(oi);
            m_objects.insert(v->name, oi);
        }
        y += b->height;
    }
    // The scene covers the caption gap, the paper and any bands running past it, with 20 pixels
    // above and 40 below and to the right.
    const double bottom = qMax(paper.height(), y);
    setSceneRect(QRectF(-CaptionGap, -20, paper.width() + CaptionGap + 40, bottom + 60));
    for (const QString &n : selected)
        if (ObjectItem *oi = m_objects.value(n))
            oi->setSelected(true);
    m_rebuilding = false;
    describeSelection();
}

QStringList DesignerScene::selectedNames() const
{
    QStringList out;
    for (QGraphicsItem *i : selectedItems())
        if (i->type() == ObjectType)
            out << static_cast<ObjectItem *>(i)->name();
    // Sorted so the order does not depend on scene stacking; arrangeSelected matches this list's
    // indices to rectangles and the anchor.
    out.sort();
    return out;
}

void DesignerScene::selectNames(const QStringList &names)
{
    // The first name becomes the anchor the other objects follow when arranging.
    m_anchor = names.value(0);
    // Each item selected would say so on its own, and every listener (the
    // object list, the properties) would redo its work per item: hundreds of
    // pasted objects cost seconds. One change, said once.
    const bool quiet = blockSignals(true);
    clearSelection();
    for (const QString &n : names)
        if (ObjectItem *oi = m_objects.value(n))
            oi->setSelected(true);
    blockSignals(quiet);
    // If the caller had already blocked signals, nothing is emitted; otherwise the change is
    // announced once.
    if (!quiet)
        emit selectionChanged();
}

void DesignerScene::setCurrentBand(const QString &name)
{
    // Names of bands not on the shown page are ignored.
    if (!m_bands.contains(name))
        return;
    m_currentBand = name;
    for (BandItem *b : std::as_const(m_bands))
        b->setCurrent(b->name() == name);
}

QPointF DesignerScene::bandOrigin(const QString &name) const
{
    BandItem *b = m_bands.value(name);
    // An unknown band gives the origin (0, 0).
    return b ? b->bandRect().topLeft() : QPointF();
}

void DesignerScene::describeSelection()
{
    // Skipped during rebuild; rebuild describes the selection once when it is done.
    if (m_rebuilding)
        return;
    const QStringList names = selectedNames();
    QString text;
    if (names.size() == 1) {
        // A single object is described by its band-relative geometry in millimetres, and its band
        // becomes the current one.
        const QRectF g = m_objects.value(names.first())->geometry();
        text = QStringLiteral("%1　左 %2  上 %3  宽 %4  高 %5 (毫米)")
                   .arg(names.first(), mm(g.left()), mm(g.top()), mm(g.width()), mm(g.height()));
        if (Report::Band *b = m_doc->bandOf(names.first()))
            setCurrentBand(b->name);
    } else if (names.size() > 1) {
        text = QStringLiteral("已选择 %1 个对象").arg(names.size());
    } else {
        text = QStringLiteral("当前带区：%1").arg(m_currentBand);
    }
    emit selectionDescribed(text);
}

ObjectItem *DesignerScene::objectAt(const QPointF &pos) const
{
    // Returns the topmost object whose shape contains the point; bands and the page are passed
    // over.
    for (QGraphicsItem *i : items(pos, Qt::IntersectsItemShape, Qt::DescendingOrder))
        if (i->type() == ObjectType)
            return static_cast<ObjectItem *>(i);
    return nullptr;
}

BandItem *DesignerScene::bandAt(const QPointF &pos) const
{
    // A bottom edge wins over the top of the band below it.
    for (BandItem *b : m_bands)
        if (b->onBottomEdge(pos))
            return b;
    // Rows are top-inclusive and bottom-exclusive, so a y on a boundary belongs to the lower band;
    // the caption area to the left counts as part of its band.
    for (BandItem *b : m_bands)
        if (pos.y() >= b->bandRect().top() && pos.y() < b->bandRect().bottom() && pos.x() >= -CaptionGap &&
            pos.x() <= b->bandRect().right())
            return b;
    return nullptr;
}

double DesignerScene::snap(double v, bool on) const
{
    // Snapping applies only when the grid snap is on and the event has not turned it off.
    if (!on || !m_snap)
        return v;
    const double step = Report::mmToPx(m_gridMm);
    // For example, with a step of 18.9 pixels a value of 30 rounds 1.59 to 2 and gives 37.8.
    return std::round(v / step) * step;
}

void DesignerScene::mousePressEvent(QGraphicsSceneMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const QPointF pos = e->scenePos();
    // Every drag delta in mouseMoveEvent is measured from this point.
    m_pressPos = pos;
    m_startGeometry.clear();
    m_pressedLocked = false;
    // Handles of selected objects are tested before anything else, so a handle over a neighbouring
    // object still resizes. Only object items set the selectable flag, so the cast holds.
    for (QGraphicsItem *i : selectedItems()) {
        auto *oi = static_cast<ObjectItem *>(i);
        const int h = oi->handleAt(pos);
        if (h != ObjectItem::NoHandle) {
            m_drag = Drag::Resize;
            m_dragName = oi->name();
            m_handle = h;
            m_startGeometry.insert(oi->name(), oi->geometry());
            e->accept();
            return;
        }
    }
    if (ObjectItem *oi = objectAt(pos)) {
        // Ctrl or Shift toggles the object; the anchor moves to it only when the old anchor is no
        // longer selected.
        if (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
            oi->setSelected(!oi->isSelected());
            if (oi->isSelected() && !selectedNames().contains(m_anchor))
                m_anchor = oi->name();
        } else if (!oi->isSelected()) {
            clearSelection();
            oi->setSelected(true);
            m_anchor = oi->name();
        }
        if (oi->isSelected()) {
            // Locked objects stay where they are; the others of the selection move.
            for (QGraphicsItem *i : selectedItems())
                if (auto *o = static_cast<ObjectItem *>(i); !o->isLocked())
                    m_startGeometry.insert(o->name(), o->geometry());
            // When every selected object is locked no drag starts, and a later mouse drag shows
            // the locked notice instead.
            if (!m_startGeometry.isEmpty())
                m_drag = Drag::Move;
            else
                m_pressedLocked = true; // said so if the mouse then drags

        }
        e->accept();
        return;
    }
    if (BandItem *b = bandAt(pos)) {
        setCurrentBand(b->name());
        // Pressing on a band's bottom edge starts a height drag and clears the object selection.
        if (b->onBottomEdge(pos)) {
            m_drag = Drag::BandHeight;
            m_dragName = b->name();
            m_startBandHeight = b->bandRect().height();
            clearSelection();
            e->accept();
            return;
        }
    }
    clearSelection();
    describeSelection();
    e->ignore(); // the view draws a rubber band over the empty paper
}

void DesignerScene::mouseMoveEvent(QGraphicsSceneMouseEvent *e)
{
    const QPointF d = e->scenePos() - m_pressPos;
    // Holding Alt turns snapping off for this move.
    const bool snapOn = !(e->modifiers() & Qt::AltModifier);
    switch (m_drag) {
    case Drag::Move:
        // Each object moves by the same snapped delta from its start geometry, so the spacing
        // between objects is kept; an object off the grid stays off it by the same amount.
        for (auto it = m_startGeometry.cbegin(); it != m_startGeometry.cend(); ++it)
            if (ObjectItem *oi = m_objects.value(it.key()))
                oi->setGeometryPreview(it.value().translated(snap(d.x(), snapOn), snap(d.y(), snapOn)));
        break;
    case Drag::Resize:
        if (ObjectItem *oi = m_objects.value(m_dragName))
            oi->setGeometryPreview(ObjectItem::resized(m_startGeometry.value(m_dragName), ObjectItem::Handle(m_handle),
                                                       QPointF(snap(d.x(), snapOn), snap(d.y(), snapOn))));
        break;
    case Drag::BandHeight:
        if (BandItem *b = m_bands.value(m_dragName))
            b->setHeightPreview(m_startBandHeight + snap(d.y(), snapOn));
        break;
    case Drag::None:
        // The notice appears once the pointer is more than 3 pixels from the press, and only once
        // per press because the flag is then cleared.
        if (m_pressedLocked && (e->buttons() & Qt::LeftButton) && QLineF(QPointF(), d).length() > 3) {
            m_pressedLocked = false;
            emit selectionDescribed(lockedNotice());
        }
        // Without a drag of its own, the base class handles the move (for example, the view's
        // rubber band).
        QGraphicsScene::mouseMoveEvent(e);
        return;
    }
    e->accept();
}

void DesignerScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *e)
{
    if (m_drag == Drag::None) {
        QGraphicsScene::mouseReleaseEvent(e);
        return;
    }
    commitDrag();
    e->accept();
}

void DesignerScene::commitDrag()
{
    const Drag drag = m_drag;
    // Read what the items show before any command rebuilds them.
    QHash<QString, QRectF> now;
    for (auto it = m_startGeometry.cbegin(); it != m_startGeometry.cend(); ++it)
        if (ObjectItem *oi = m_objects.value(it.key()))
            now.insert(it.key(), oi->geometry());
    // Read before m_drag is reset, while the band item still shows the dragged height.
    const double bandHeight = m_bands.value(m_dragName) ? m_bands.value(m_dragName)->bandRect().height() : 0;
    // Reset before any document change, because rebuild does nothing while a drag is active and
    // the change triggers a rebuild.
    m_drag = Drag::None;

    if (drag == Drag::BandHeight) {
        // An unchanged height changes nothing in the document, so rebuild is called directly to
        // drop the preview.
        if (!qFuzzyCompare(bandHeight, m_startBandHeight))
            m_doc->change(m_dragName, QStringLiteral("调整带区高度"),
                          [&](Report::Node &n) { n.as<Report::Band>()->height = bandHeight; });
        else
            rebuild();
        return;
    }
    QStringList changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it)
        if (it.value() != m_startGeometry.value(it.key()))
            changed << it.key();
    // A click without movement changes nothing; rebuild restores the previews because no document
    // change will.
    if (changed.isEmpty()) {
        rebuild();
        return;
    }
    // A resize keeps each object in its band; the macro makes all the changes one undo step.
    if (drag == Drag::Resize) {
        const QString what = QStringLiteral("调整大小");
        m_doc->beginMacro(what);
        for (const QString &n : changed)
            m_doc->setGeometry(n, now.value(n), what);
        m_doc->endMacro();
        return;
    }
    // A move may carry objects into another band.
    QHash<QString, QRectF> rects;
    // Geometry goes back into scene coordinates so place() can find the band under each object's
    // top edge.
    for (const QString &n : changed)
        if (ObjectItem *oi = m_objects.value(n))
            rects.insert(n, now.value(n).translated(oi->bandOrigin()));
    place(rects, QStringLiteral("移动对象"));
}

QString DesignerScene::bandAtY(double y) const
{
    // First band whose row holds y, top inclusive and bottom exclusive; empty when y lies in no
    // band.
    for (BandItem *b : m_bands)
        if (y >= b->bandRect().top() && y < b->bandRect().bottom())
            return b->name();
    return QString();
}

void DesignerScene::place(const QHash<QString, QRectF> &sceneRects, const QString &what)
{
    QHash<QString, Edits::Placement> placements;
    for (auto it = sceneRects.cbegin(); it != sceneRects.cend(); ++it) {
        ObjectItem *oi = m_objects.value(it.key());
        if (!oi)
            continue;
        const QString current = m_doc->bandOf(it.key()) ? m_doc->bandOf(it.key())->name : QString();
        // An object belongs to the band its top edge lies in; one that is
        // taller than its band, or let go outside every band, stays put.
        QString band = current;
        const BandItem *own = m_bands.value(current);
        const double top = it.value().normalized().top();
        // For example, for an object in a band spanning 100 to 200 whose top is dragged to 250,
        // over a band spanning 200 to 300, the object moves to the lower band at a top of 50. A
        // top still inside its own band keeps it there, even when the bottom hangs over.
        if (own && (top < own->bandRect().top() || top >= own->bandRect().bottom()) && !bandAtY(top).isEmpty())
            band = bandAtY(top);
        // The geometry is stored relative to the chosen band's origin.
        placements.insert(it.key(), {band, it.value().translated(-bandOrigin(band))});
    }
    if (placements.isEmpty())
        return;
    // All placements go to the document in one edit, labelled with the given undo text.
    Edits::placeObjects(*m_doc, placements, what);
}

QString DesignerScene::anchor() const
{
    const QStringList names = selectedNames();
    // The remembered anchor is used only while it is still selected; otherwise the first selected
    // name is used.
    return names.contains(m_anchor) ? m_anchor : names.value(0);
}

bool DesignerScene::arrangeSelected(Edits::Arrange op)
{
    const QStringList names = selectedNames();
    const bool spread = op == Edits::Arrange::SpaceH || op == Edits::Arrange::SpaceV;
    // Distributing needs three objects, aligning two; with fewer, nothing is done and false is
    // returned.
    if (names.size() < (spread ? 3 : 2))
        return false;
    QList<QRectF> rects;
    for (const QString &n : names)
        rects << m_objects.value(n)->geometry().translated(m_objects.value(n)->bandOrigin());
    const QList<QRectF> arranged = Edits::arrange(rects, op, int(names.indexOf(anchor())));
    QHash<QString, QRectF> changed;
    const QStringList movable = unlocked(names);
    // Locked objects still serve as references for the others but are never moved.
    for (int i = 0; i < names.size(); ++i)
        if (arranged[i] != rects[i] && movable.contains(names[i]))
            changed.insert(names[i], arranged[i]);
    if (!changed.isEmpty())
        place(changed, QStringLiteral("对齐对象"));
    // True even when nothing moved, since the request suited the selection.
    return true;
}

void DesignerScene::dragEnterEvent(QGraphicsSceneDragDropEvent *e)
{
    // Only drags carrying the field tree's format are accepted.
    e->setAccepted(e->mimeData()->hasFormat(FieldTree::MimeType));
}

void DesignerScene::dragMoveEvent(QGraphicsSceneDragDropEvent *e)
{
    const QString band = bandAtY(e->scenePos().y());
    // A drop is accepted only over a band, and the band under the pointer becomes current to show
    // where it would land.
    e->setAccepted(e->mimeData()->hasFormat(FieldTree::MimeType) && !band.isEmpty());
    if (!band.isEmpty())
        setCurrentBand(band);
}

void DesignerScene::dropEvent(QGraphicsSceneDragDropEvent *e)
{
    const QString band = bandAtY(e->scenePos().y());
    const QString expression = QString::fromUtf8(e->mimeData()->data(FieldTree::MimeType));
    if (band.isEmpty() || expression.isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    setCurrentBand(band);
    // The drop point becomes band-relative and is always snapped, whatever the modifiers; the
    // receiver of fieldDropped creates the object.
    QPointF at = e->scenePos() - bandOrigin(band);
    at = QPointF(snap(at.x(), true), snap(at.y(), true));
    emit fieldDropped(expression, band, at);
}

void DesignerScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF pos = e->scenePos();
    if (ObjectItem *oi = objectAt(pos)) {
        // A double click edits the object under it, otherwise the band, otherwise the page.
        clearSelection();
        oi->setSelected(true);
        emit editObjectRequested(oi->name());
    } else if (BandItem *b = bandAt(pos)) {
        emit editBandRequested(b->name());
    } else {
        emit editPageRequested();
    }
    e->accept();
}

QString DesignerScene::lockedNotice()
{
    return QStringLiteral("对象已锁定，不能移动或改变大小（在属性中取消“锁定位置和大小”）");
}

QStringList DesignerScene::unlocked(const QStringList &names) const
{
    // Names without an item are dropped as well as locked ones.
    QStringList out;
    for (const QString &n : names)
        if (ObjectItem *oi = m_objects.value(n); oi && !oi->isLocked())
            out << n;
    return out;
}

bool DesignerScene::nudge(int dx, int dy, bool resize)
{
    const QStringList all = selectedNames();
    if (all.isEmpty())
        return false;
    const QStringList names = unlocked(all);
    if (names.isEmpty()) {
        emit selectionDescribed(lockedNotice());
        return true; // the key was meant for the objects, not for scrolling
    }
    // One macro per key press, so each nudge is a single undo step.
    const QString what = resize ? QStringLiteral("调整大小") : QStringLiteral("移动对象");
    m_doc->beginMacro(what);
    for (const QString &n : names) {
        ObjectItem *oi = m_objects.value(n);
        if (!oi)
            continue;
        QRectF g = oi->geometry();
        if (resize)
            g.setSize(QSizeF(qMax(0.0, g.width() + dx), qMax(0.0, g.height() + dy)));
        else
            g.translate(dx, dy);
        m_doc->setGeometry(n, g, what);
    }
    m_doc->endMacro();
    return true;
}

void DesignerScene::keyPressEvent(QKeyEvent *e)
{
    const bool ctrl = e->modifiers() & Qt::ControlModifier;
    const bool shift = e->modifiers() & Qt::ShiftModifier;
    int dx = 0, dy = 0;
    switch (e->key()) {
    case Qt::Key_Left:
        dx = -1;
        break;
    case Qt::Key_Right:
        dx = 1;
        break;
    case Qt::Key_Up:
        dy = -1;
        break;
    case Qt::Key_Down:
        dy = 1;
        break;
    case Qt::Key_Delete:
        if (!selectedNames().isEmpty()) {
            emit deleteRequested();
            e->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter opens the editor only when exactly one object is selected.
        if (selectedNames().size() == 1) {
            emit editObjectRequested(selectedNames().first());
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    // Ctrl+arrow moves by one pixel, Shift alone resizes, Ctrl+Shift moves; plain arrows and keys
    // not used here go to the base class.
    if ((dx || dy) && (ctrl || shift) && nudge(dx, dy, shift && !ctrl)) {
        e->accept();
        return;
    }
    QGraphicsScene::keyPressEvent(e);
}

} // namespace Designer
