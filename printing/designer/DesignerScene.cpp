#include "DesignerScene.h"

#include "DesignerDocument.h"
#include "DesignerItems.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QUndoStack>

namespace Designer
{

namespace
{

constexpr double CaptionGap = BandItem::CaptionWidth + 20;

QString mm(double px)
{
    return QString::number(Report::pxToMm(px), 'f', 1);
}

} // namespace

DesignerScene::DesignerScene(DesignerDocument *doc, QObject *parent) : QGraphicsScene(parent), m_doc(doc)
{
    connect(doc, &DesignerDocument::changed, this, &DesignerScene::rebuild);
    connect(this, &QGraphicsScene::selectionChanged, this, &DesignerScene::describeSelection);
    rebuild();
}

void DesignerScene::setPageIndex(int index)
{
    m_pageIndex = index;
    m_currentBand.clear();
    rebuild();
}

void DesignerScene::setGrid(double mmStep, bool snapOn)
{
    m_gridMm = qBound(0.5, mmStep, 50.0);
    m_snap = snapOn;
    rebuild();
}

void DesignerScene::rebuild()
{
    if (m_drag != Drag::None) // a drag in progress ends in its own rebuild
        return;
    const QStringList selected = selectedNames();
    m_rebuilding = true;
    clear();
    m_objects.clear();
    m_bands.clear();
    const QList<Report::Page *> pages = m_doc->pages();
    if (pages.isEmpty()) {
        m_rebuilding = false;
        return;
    }
    m_pageIndex = qBound(0, m_pageIndex, int(pages.size()) - 1);
    const Report::Page &page = *pages[m_pageIndex];
    const QSizeF paper(Report::mmToPx(page.paperWidth), Report::mmToPx(page.paperHeight));
    const QRectF content(Report::mmToPx(page.leftMargin), Report::mmToPx(page.topMargin),
                         paper.width() - Report::mmToPx(page.leftMargin + page.rightMargin),
                         paper.height() - Report::mmToPx(page.topMargin + page.bottomMargin));
    addItem(new PageItem(paper, content, Report::mmToPx(m_gridMm)));

    double y = content.top();
    const QList<Report::Band *> bands = DesignerDocument::printOrder(page);
    if (!bands.isEmpty() && (m_currentBand.isEmpty() || !page.bandByName(m_currentBand)))
        m_currentBand = bands.first()->name;
    for (Report::Band *b : bands) {
        // The page footer prints at the foot of the paper.
        if (b->kind == Report::BandKind::PageFooter)
            y = qMax(y, content.bottom() - b->height);
        auto *bi = new BandItem(*b, QRectF(content.left(), y, content.width(), b->height));
        bi->setCurrent(b->name == m_currentBand);
        addItem(bi);
        m_bands.insert(b->name, bi);
        for (const auto &c : b->children) {
            const auto *v = c->as<Report::View>();
            if (!v)
                continue;
            auto *oi = new ObjectItem(*v, QPointF(content.left(), y));
            addItem(oi);
            m_objects.insert(v->name, oi);
        }
        y += b->height;
    }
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
    out.sort();
    return out;
}

void DesignerScene::selectNames(const QStringList &names)
{
    clearSelection();
    for (const QString &n : names)
        if (ObjectItem *oi = m_objects.value(n))
            oi->setSelected(true);
}

void DesignerScene::setCurrentBand(const QString &name)
{
    if (!m_bands.contains(name))
        return;
    m_currentBand = name;
    for (BandItem *b : std::as_const(m_bands))
        b->setCurrent(b->name() == name);
}

QPointF DesignerScene::bandOrigin(const QString &name) const
{
    BandItem *b = m_bands.value(name);
    return b ? b->bandRect().topLeft() : QPointF();
}

void DesignerScene::describeSelection()
{
    if (m_rebuilding)
        return;
    const QStringList names = selectedNames();
    QString text;
    if (names.size() == 1) {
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
    for (QGraphicsItem *i : items(pos, Qt::IntersectsItemShape, Qt::DescendingOrder))
        if (i->type() == ObjectType)
            return static_cast<ObjectItem *>(i);
    return nullptr;
}

BandItem *DesignerScene::bandAt(const QPointF &pos) const
{
    for (BandItem *b : m_bands)
        if (b->onBottomEdge(pos) || (pos.y() >= b->bandRect().top() && pos.y() < b->bandRect().bottom() &&
                                     pos.x() >= -CaptionGap && pos.x() <= b->bandRect().right()))
            return b;
    return nullptr;
}

double DesignerScene::snap(double v, bool on) const
{
    if (!on || !m_snap)
        return v;
    const double step = Report::mmToPx(m_gridMm);
    return std::round(v / step) * step;
}

void DesignerScene::mousePressEvent(QGraphicsSceneMouseEvent *e)
{
    if (e->button() != Qt::LeftButton) {
        e->ignore();
        return;
    }
    const QPointF pos = e->scenePos();
    m_pressPos = pos;
    m_startGeometry.clear();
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
        if (e->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)) {
            oi->setSelected(!oi->isSelected());
        } else if (!oi->isSelected()) {
            clearSelection();
            oi->setSelected(true);
        }
        if (oi->isSelected()) {
            m_drag = Drag::Move;
            for (QGraphicsItem *i : selectedItems())
                m_startGeometry.insert(static_cast<ObjectItem *>(i)->name(), static_cast<ObjectItem *>(i)->geometry());
        }
        e->accept();
        return;
    }
    if (BandItem *b = bandAt(pos)) {
        setCurrentBand(b->name());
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
    const bool snapOn = !(e->modifiers() & Qt::AltModifier);
    switch (m_drag) {
    case Drag::Move:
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
    const double bandHeight = m_bands.value(m_dragName) ? m_bands.value(m_dragName)->bandRect().height() : 0;
    m_drag = Drag::None;

    if (drag == Drag::BandHeight) {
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
    if (changed.isEmpty()) {
        rebuild();
        return;
    }
    const QString what = drag == Drag::Resize ? QStringLiteral("调整大小") : QStringLiteral("移动对象");
    m_doc->undoStack()->beginMacro(what);
    for (const QString &n : changed)
        m_doc->setGeometry(n, now.value(n), what);
    m_doc->undoStack()->endMacro();
}

void DesignerScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e)
{
    if (e->button() != Qt::LeftButton)
        return;
    const QPointF pos = e->scenePos();
    if (ObjectItem *oi = objectAt(pos)) {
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

bool DesignerScene::nudge(int dx, int dy, bool resize)
{
    const QStringList names = selectedNames();
    if (names.isEmpty())
        return false;
    const QString what = resize ? QStringLiteral("调整大小") : QStringLiteral("移动对象");
    m_doc->undoStack()->beginMacro(what);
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
    m_doc->undoStack()->endMacro();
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
        if (selectedNames().size() == 1) {
            emit editObjectRequested(selectedNames().first());
            e->accept();
            return;
        }
        break;
    default:
        break;
    }
    if ((dx || dy) && (ctrl || shift) && nudge(dx, dy, shift && !ctrl)) {
        e->accept();
        return;
    }
    QGraphicsScene::keyPressEvent(e);
}

} // namespace Designer
