/*
 * A zoomable QGraphicsView with two Ruler widgets set in the viewport margins along the top and
 * left. Zoom is a uniform scale transform clamped to 25–400 %, and Ctrl+wheel changes it in steps
 * of 10. Each ruler maps the scene origin into viewport coordinates on every paint, so the view
 * repaints both rulers after any zoom or scroll. placeRulers keeps them over the margin strips on
 * resize, and the first show scrolls to the top-left corner.
 */
#include "DesignerView.h"

#include "report/ReportModel.h"

#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace Designer
{

namespace
{
// Thickness of both rulers and of the viewport margins reserved for them; Ruler::paintEvent
// assumes the two are equal when it shifts viewport coordinates into its own.
constexpr int RulerSize = 22;
}

class Ruler : public QWidget
{
public:
    Ruler(DesignerView *view, Qt::Orientation o) : QWidget(view), m_view(view), m_o(o)
    {
        setObjectName(o == Qt::Horizontal ? QStringLiteral("rulerTop") : QStringLiteral("rulerLeft"));
        setAccessibleName(o == Qt::Horizontal ? QStringLiteral("水平标尺") : QStringLiteral("垂直标尺"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(245, 245, 240));
        p.setPen(QColor(120, 120, 120));
        QFont f = font();
        f.setPixelSize(9);
        p.setFont(f);
        const bool h = m_o == Qt::Horizontal;
        const int offset = RulerSize; // the viewport starts after the other ruler
        // Uses m11 for both orientations, which holds because setZoom always scales x and y alike.
        const double pxPerMm = Report::mmToPx(1) * m_view->transform().m11();
        // Viewport coordinates begin RulerSize past the ruler widget's own origin, so scene x = 0
        // shown at viewport x 40 lands at ruler x 62.
        const QPoint zero = m_view->viewportPoint(QPointF(0, 0));
        const int origin = (h ? zero.x() : zero.y()) + offset;
        const int length = h ? width() : height();
        // Range of whole millimetres across the ruler's length; firstMm goes negative when the
        // view shows space left of or above the paper.
        const int firstMm = int(std::floor((offset - origin) / pxPerMm));
        const int lastMm = int(std::ceil((length - origin) / pxPerMm));
        // Labels every centimetre unless a centimetre is under 25 px; at pxPerMm = 2, 10 mm is 20
        // px, so only every 50 mm is labelled.
        const int labelEvery = pxPerMm * 10 < 25 ? 50 : 10;
        for (int mm = firstMm; mm <= lastMm; ++mm) {
            const int at = origin + int(std::lround(mm * pxPerMm));
            // Ticks falling under the corner square, where the other ruler lies, are skipped.
            if (at < offset)
                continue;
            // Ticks are 10 px at whole centimetres and 6 px at half centimetres; single
            // millimetres get 3 px only when a millimetre is at least 3 px wide.
            const int tick = mm % 10 == 0 ? 10 : (mm % 5 == 0 ? 6 : (pxPerMm >= 3 ? 3 : 0));
            if (!tick)
                continue;
            if (h)
                p.drawLine(at, RulerSize - tick, at, RulerSize);
            else
                p.drawLine(RulerSize - tick, at, RulerSize, at);
            if (mm % labelEvery == 0) {
                // Integer division: mm = 50 prints "5" and mm = -10 prints "-1".
                const QString t = QString::number(mm / 10); // centimetres, as on a paper ruler
                if (h)
                    p.drawText(at + 2, 10, t);
                else
                    p.drawText(2, at + 10, t);
            }
        }
        p.setPen(QColor(180, 180, 180));
        if (h)
            p.drawLine(0, RulerSize - 1, width(), RulerSize - 1);
        else
            p.drawLine(RulerSize - 1, 0, RulerSize - 1, height());
    }

private:
    DesignerView *m_view;
    Qt::Orientation m_o;
};

DesignerView::DesignerView(QGraphicsScene *scene, QWidget *parent) : QGraphicsView(scene, parent)
{
    setObjectName(QStringLiteral("gvDesign"));
    setAccessibleName(QStringLiteral("设计区"));
    setBackgroundBrush(QColor(160, 166, 176));
    setDragMode(QGraphicsView::RubberBandDrag);
    setRubberBandSelectionMode(Qt::IntersectsItemShape);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    setFocusPolicy(Qt::StrongFocus);
    setViewportMargins(RulerSize, RulerSize, 0, 0);
    m_top = new Ruler(this, Qt::Horizontal);
    m_left = new Ruler(this, Qt::Vertical);
    placeRulers();
}

// Values are clamped before the comparison, so Ctrl+wheel past 400 stops at 400 and, once there,
// sets nothing and emits nothing.
void DesignerView::setZoom(int percent)
{
    percent = qBound(25, percent, 400);
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    // Replaces the whole transform, not composing with the current one.
    setTransform(QTransform::fromScale(percent / 100.0, percent / 100.0));
    m_top->update();
    m_left->update();
    emit zoomChanged(percent);
}

void DesignerView::placeRulers()
{
    // contentsRect lies inside the frame but includes the margin strips, so both rulers cover the
    // strips and overlap in the top-left corner; raise keeps them above the viewport.
    const QRect r = contentsRect();
    m_top->setGeometry(r.left(), r.top(), r.width(), RulerSize);
    m_left->setGeometry(r.left(), r.top(), RulerSize, r.height());
    m_top->raise();
    m_left->raise();
}

void DesignerView::resizeEvent(QResizeEvent *e)
{
    QGraphicsView::resizeEvent(e);
    placeRulers();
}

void DesignerView::showEvent(QShowEvent *e)
{
    QGraphicsView::showEvent(e);
    // Only on the first show; later shows keep whatever scroll position the user left.
    if (!m_shown) { // open on the band captions and the paper's top-left corner
        m_shown = true;
        horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
        verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    }
}

void DesignerView::scrollContentsBy(int dx, int dy)
{
    // Scrolling moves the scene under fixed rulers, so their ticks must be redrawn.
    QGraphicsView::scrollContentsBy(dx, dy);
    m_top->update();
    m_left->update();
}

void DesignerView::wheelEvent(QWheelEvent *e)
{
    if (e->modifiers() & Qt::ControlModifier) {
        // Only the sign of the vertical delta counts; a zero vertical delta zooms out by 10.
        setZoom(m_zoom + (e->angleDelta().y() > 0 ? 10 : -10));
        e->accept();
        return;
    }
    QGraphicsView::wheelEvent(e);
}

} // namespace Designer
