/*
 * Draws the designer's scene items: the paper with its margins and grid, each band as a tinted
 * strip with a caption box left of the paper, and each printed object. An object item holds its
 * own clone of the template node and paints it through the report layout and renderer at 96 dpi,
 * the same path the printout takes. It then adds marks only the designer shows: a dotted outline
 * for unframed text and codes, a red corner for a cut caption, selection handles and a padlock. Z
 * values keep the page under the bands and the bands under the objects. Geometry previews change
 * only the item's copy, so a drag can show a new shape before the document changes.
 */
#include "DesignerItems.h"

#include "AppPaths.h"
#include "LanguageHelper.h"
#include "report/PictureFile.h"
#include "report/ReportLayout.h"
#include "report/ReportRenderer.h"

#include <QGraphicsScene>
#include <QPainter>

namespace Designer
{

namespace
{

// Side of each square resize handle in scene pixels; boundingRect grows by this plus 2 so that
// handles drawn across the edge are repainted.
constexpr double HandleSize = 6;
const QColor Selection(0, 120, 215);

} // namespace

// ---- PageItem ----

PageItem::PageItem(const QSizeF &paperPx, const QRectF &contentPx, double gridPx)
    : m_paper(paperPx), m_content(contentPx), m_grid(gridPx)
{
    // -10 keeps the paper under the bands (-5) and the objects (default 0).
    setZValue(-10);
}

QRectF PageItem::boundingRect() const
{
    // The extra 4 pixels right and down cover the shadow that paint draws offset by (4, 4).
    return QRectF(QPointF(0, 0), m_paper).adjusted(0, 0, 4, 4);
}

void PageItem::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF paper(QPointF(0, 0), m_paper);
    p->fillRect(paper.translated(4, 4), QColor(0, 0, 0, 60));
    p->fillRect(paper, Qt::white);
    // A grid finer than a pixel per line tells nothing and would take
    // endlessly on a huge page.
    const bool gridFits = m_content.width() / m_grid < 4000 && m_content.height() / m_grid < 4000;
    // Lines start at the content's top-left and step by m_grid; the +0.1 tolerance lets the line
    // on the right and bottom margin still be drawn when the sums drift by floating-point error.
    if (m_grid > 1 && gridFits) {
        p->setPen(QPen(QColor(225, 228, 235), 0));
        for (double x = m_content.left(); x <= m_content.right() + 0.1; x += m_grid)
            p->drawLine(QPointF(x, m_content.top()), QPointF(x, m_content.bottom()));
        for (double y = m_content.top(); y <= m_content.bottom() + 0.1; y += m_grid)
            p->drawLine(QPointF(m_content.left(), y), QPointF(m_content.right(), y));
    }
    // The dashed rectangle marks the margins, the area bands are laid across.
    p->setPen(QPen(QColor(150, 160, 180), 0, Qt::DashLine));
    p->setBrush(Qt::NoBrush);
    p->drawRect(m_content);
    p->setPen(QPen(Qt::gray, 0));
    p->drawRect(paper);
}

// ---- BandItem ----

QString BandItem::caption(const Report::Band &b)
{
    using Report::BandKind;
    QString kind;
    switch (b.kind) {
    case BandKind::ReportTitle:
        kind = QStringLiteral("报表标题");
        break;
    case BandKind::PageHeader:
        kind = QStringLiteral("页眉");
        break;
    case BandKind::Header:
        kind = QStringLiteral("表头");
        break;
    case BandKind::MasterData:
        kind = QStringLiteral("明细数据");
        break;
    case BandKind::Child:
        kind = QStringLiteral("子带区");
        break;
    case BandKind::Footer:
        kind = QStringLiteral("数据页脚");
        break;
    case BandKind::ReportSummary:
        kind = QStringLiteral("报表汇总");
        break;
    case BandKind::PageFooter:
        kind = QStringLiteral("页脚");
        break;
    }
    // Worded in the language in use; a language written in Latin letters
    // takes its own punctuation between the parts.
    kind = LanguageHelper::Text(kind);
    // A translated kind ending in an ASCII character is taken as Latin script and gets ": ", ", "
    // and a space as separators; otherwise the full-width forms are used.
    const bool latin = !kind.isEmpty() && kind.back().unicode() < 0x80;
    QString text = kind + (latin ? QStringLiteral(": ") : QStringLiteral("：")) + b.name;
    if (b.kind == BandKind::MasterData) {
        text += QLatin1Char('\n') + (b.dataSetName.isEmpty() ? QStringLiteral("frxDsDetail") : b.dataSetName);
        // Bands with a fixed row count also show how many rows fit on each page.
        if (b.fixedRows)
            text += (latin ? QStringLiteral(", ") : QStringLiteral("，")) +
                    LanguageHelper::Message(QStringLiteral("每页 %1 行").arg(b.pageMaxRow));
    }
    // A hidden band keeps its caption but is marked as hidden; Latin text gets a space before the
    // mark.
    if (!b.visible)
        text += (latin ? QStringLiteral(" ") : QString()) + LanguageHelper::Text(QStringLiteral("（隐藏）"));
    return text;
}

BandItem::BandItem(const Report::Band &band, const QRectF &rect)
    : m_name(band.name), m_caption(caption(band)), m_rect(rect)
{
    // -5 draws bands over the page (-10) and under the objects.
    setZValue(-5);
    setToolTip(m_caption);
}

QRectF BandItem::boundingRect() const
{
    // Band items stay at position (0, 0), so item and scene coordinates agree. The box starts at
    // the caption's left edge, reaches the band's right edge and extends 3 pixels below its bottom
    // line.
    return QRectF(-CaptionWidth - 8, m_rect.top(), m_rect.right() + CaptionWidth + 8, m_rect.height() + 3);
}

void BandItem::setHeightPreview(double h)
{
    // boundingRect depends on m_rect, so the scene must be told before it changes or it keeps the
    // old area indexed and leaves stale pixels.
    prepareGeometryChange();
    // A drag above the band's top gives a negative height, which is clamped to 0.
    m_rect.setHeight(qMax(0.0, h));
}

void BandItem::setCurrent(bool on)
{
    m_current = on;
    update();
}

bool BandItem::onBottomEdge(const QPointF &pos) const
{
    // The hit zone is 3 pixels above and below the bottom line, within the band's width.
    return pos.x() >= m_rect.left() && pos.x() <= m_rect.right() && qAbs(pos.y() - m_rect.bottom()) <= 3;
}

void BandItem::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    p->fillRect(m_rect, m_current ? QColor(255, 248, 220, 120) : QColor(240, 244, 250, 90));
    p->setPen(QPen(QColor(120, 140, 170), 0, Qt::DashLine));
    p->drawLine(m_rect.bottomLeft(), m_rect.bottomRight());
    // The caption box is at least 16 pixels high, so a very short or empty band still shows a
    // readable caption that hangs below it.
    const QRectF cap(-CaptionWidth - 8, m_rect.top(), CaptionWidth, qMax(m_rect.height(), 16.0));
    p->fillRect(cap, m_current ? QColor(255, 224, 150) : QColor(214, 224, 240));
    p->setPen(QColor(60, 70, 90));
    QFont f = p->font();
    f.setPixelSize(12);
    p->setFont(f);
    p->drawText(cap.adjusted(4, 1, -2, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_caption);
}

// ---- ObjectItem ----

ObjectItem::ObjectItem(const Report::View &view, const QPointF &bandOrigin)
    : m_node(view.clone()), m_view(static_cast<const Report::View *>(m_node.get())), m_origin(bandOrigin)
{
    // Selectable but not movable: moving and resizing are done by the scene's own drag code, which
    // commits through the document.
    setFlags(ItemIsSelectable);
    // The band origin is kept in m_origin so that geometry() can subtract it again to give
    // band-relative coordinates.
    setPos(bandOrigin + view.geometry.topLeft());
    setToolTip(view.name);
    if (const auto *pic = view.as<Report::PictureView>(); pic && !pic->fileLink.isEmpty())
        m_picture = Report::loadPicture(pic->fileLink, AppPaths::dataDir(),
                                        QSizeF(Report::pxToMm(view.geometry.width()), Report::pxToMm(view.geometry.height())));
}

QString ObjectItem::shownText() const
{
    // A memo shows its text as written, bracketed expressions included.
    if (const auto *memo = m_view->as<Report::MemoView>())
        return memo->text;
    // A code of a field is drawn with a made-up value of the right form, so
    // the designer shows its size and look; fixed content is drawn as printed.
    if (const auto *code = m_view->as<Report::CodeView>())
        return code->expression.contains(QLatin1Char('[')) ? Report::CodeSymbol::sampleContent(code->kind)
                                                            : code->expression;
    return QString();
}

QRectF ObjectItem::localRect() const
{
    // Normalized so that a view with negative width or height, such as a line drawn up and left,
    // still paints and hit-tests in a positive rectangle.
    return QRectF(QPointF(0, 0), m_view->geometry.size()).normalized();
}

QRectF ObjectItem::geometry() const
{
    // Not normalized: the size is the copy's own, and the position is the item's offset from its
    // band's origin.
    return QRectF(pos() - m_origin, m_view->geometry.size());
}

void ObjectItem::setGeometryPreview(const QRectF &g)
{
    // The bounding rectangle follows the geometry, so the scene is told first; only this item's
    // cloned node changes, never the template.
    prepareGeometryChange();
    auto *v = static_cast<Report::View *>(m_node.get());
    v->geometry.setSize(g.size());
    setPos(m_origin + g.topLeft());
}

QRectF ObjectItem::boundingRect() const
{
    const double m = HandleSize + 2;
    return localRect().adjusted(-m, -m, m, m);
}

QPainterPath ObjectItem::shape() const
{
    // objectAt hits items by shape, so growing the rectangle by 3 pixels lets a zero-height line
    // still be clicked.
    QPainterPath path;
    path.addRect(localRect().adjusted(-3, -3, 3, 3)); // a line stays easy to hit
    return path;
}

QRectF ObjectItem::handleRect(Handle h) const
{
    const QRectF r = localRect();
    const double xs[] = {r.left(), r.center().x(), r.right()};
    const double ys[] = {r.top(), r.center().y(), r.bottom()};
    static const int col[] = {0, 1, 2, 2, 2, 1, 0, 0};
    static const int row[] = {0, 0, 0, 1, 2, 2, 2, 1};
    // Handles run clockwise from TopLeft; col and row pick one of the 3×3 points. For example,
    // Right (3) gives column 2 and row 1, the middle of the right edge.
    const QPointF c(xs[col[h]], ys[row[h]]);
    return QRectF(c.x() - HandleSize / 2, c.y() - HandleSize / 2, HandleSize, HandleSize);
}

ObjectItem::Handle ObjectItem::handleAt(const QPointF &scenePos) const
{
    if (!isSelected() || isLocked())
        return NoHandle;
    const QPointF local = mapFromScene(scenePos);
    // Tests all eight handles, each grown by 1 pixel, so the hit area is 8×8 while 6×6 is drawn.
    for (int h = TopLeft; h <= Left; ++h)
        if (handleRect(Handle(h)).adjusted(-1, -1, 1, 1).contains(local))
            return Handle(h);
    return NoHandle;
}

QRectF ObjectItem::resized(const QRectF &g, Handle h, const QPointF &d)
{
    // Only the edges the handle owns take the delta. For example, Right with d = (10, 5) on a
    // 100×20 rectangle gives 110×20; the y part is ignored.
    QRectF r = g;
    switch (h) {
    case TopLeft:
        r.setTopLeft(r.topLeft() + d);
        break;
    case Top:
        r.setTop(r.top() + d.y());
        break;
    case TopRight:
        r.setTopRight(r.topRight() + d);
        break;
    case Right:
        r.setRight(r.right() + d.x());
        break;
    case BottomRight:
        r.setBottomRight(r.bottomRight() + d);
        break;
    case Bottom:
        r.setBottom(r.bottom() + d.y());
        break;
    case BottomLeft:
        r.setBottomLeft(r.bottomLeft() + d);
        break;
    case Left:
        r.setLeft(r.left() + d.x());
        break;
    case NoHandle:
        break;
    }
    // Never turned inside out; a line may stay flat in one direction.
    if (r.width() < 0)
        r.setWidth(0);
    // setWidth and setHeight keep the left and top edges, so an edge dragged past its opposite
    // collapses onto the rectangle's left or top side.
    if (r.height() < 0)
        r.setHeight(0);
    return r;
}

void ObjectItem::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    const auto *memo = m_view->as<Report::MemoView>();
    const auto *picture = m_view->as<Report::PictureView>();
    // A picture whose file was read is drawn by the renderer with that image, then outlined so its
    // bounds stay visible.
    if (picture && !m_picture.isNull()) {
        Report::PreparedPage page;
        if (auto item = Report::ReportLayout::itemFor(*m_view, QPointF(0, 0), QString(), m_picture)) {
            // The painter already works in item coordinates, whose origin is the object's
            // top-left, so the laid-out item is moved there.
            item->rect.moveTopLeft(QPointF(0, 0));
            page.items << *item;
            Report::Renderer::paintPage(*p, page, 96);
        }
        p->setPen(QPen(QColor(190, 200, 215), 0, Qt::DotLine));
        p->setBrush(Qt::NoBrush);
        p->drawRect(localRect());
    } else if (picture) {
        p->setPen(QPen(QColor(130, 130, 130), 0, Qt::DashLine));
        p->drawRect(localRect());
        QFont f = p->font();
        f.setPixelSize(11);
        p->setFont(f);
        p->drawText(localRect(), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("图片\n") + m_view->name);
    } else if (auto item = Report::ReportLayout::itemFor(*m_view, QPointF(0, 0), shownText())) {
        // The same drawing the printout gets, expressions shown as written.
        Report::PreparedPage page;
        item->rect.moveTopLeft(QPointF(0, 0));
        // A line's end points are set separately from its rectangle: from the item origin to the
        // far corner of the geometry, in millimetres, the unit pxToMm gives.
        if (item->kind == Report::PreparedItem::Kind::Line)
            item->line = QLineF(QPointF(0, 0), QPointF(Report::pxToMm(m_view->geometry.width()),
                                                       Report::pxToMm(m_view->geometry.height())));
        page.items << *item;
        Report::Renderer::paintPage(*p, page, 96);
        // A fixed caption that does not fit at the smallest printed size is
        // cut with "…"; a red corner says so (fields are shown as written,
        // so only the preview can tell for them).
        if (memo && !memo->text.contains(QLatin1Char('[')) && Report::Renderer::fitText(*item, 96).overflow) {
            const QRectF r = localRect();
            // The marker is at most 8 pixels and at most half the shorter side; for example, a
            // 40×10 box gets 5 pixels.
            const double s = qMin(8.0, qMin(r.width(), r.height()) / 2);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(220, 40, 40));
            p->drawPolygon(QPolygonF({r.bottomRight(), r.bottomRight() - QPointF(s, 0), r.bottomRight() - QPointF(0, s)}));
        }
        // Memos not framed on all four sides and code objects get a dotted outline.
        if ((memo && memo->frameSides != Report::FrameAll) || m_view->as<Report::CodeView>()) {
            p->setPen(QPen(QColor(190, 200, 215), 0, Qt::DotLine)); // where an unframed text ends
            p->setBrush(Qt::NoBrush);
            p->drawRect(localRect());
        }
    }
    // Selected: a dashed outline, then all eight handles.
    if (isSelected()) {
        p->setPen(QPen(Selection, 0, Qt::DashLine));
        p->setBrush(Qt::NoBrush);
        p->drawRect(localRect());
        // A locked object shows grey handles and a padlock: it stays put.
        p->setPen(QPen(isLocked() ? QColor(140, 140, 140) : Selection, 0));
        p->setBrush(isLocked() ? QColor(200, 200, 200) : QColor(Qt::white));
        for (int h = TopLeft; h <= Left; ++h)
            p->drawRect(handleRect(Handle(h)));
    }
    if (isLocked()) {
        const QRectF r = localRect();
        // Padlock near the top-right corner: a 7×5 body and a half-circle shackle above it (Qt arc
        // angles are in sixteenths of a degree, so 180 * 16 is half a turn).
        const QRectF body(r.right() - 9, r.top() + 5, 7, 5);
        p->setPen(QPen(QColor(90, 90, 90), 0));
        p->setBrush(QColor(90, 90, 90));
        p->drawRect(body);
        p->setBrush(Qt::NoBrush);
        p->drawArc(QRectF(body.left() + 1, body.top() - 4, 5, 7), 0, 180 * 16);
    }
}

} // namespace Designer
