#pragma once
#include <QGraphicsView>

namespace Designer
{

class Ruler;

// The scene seen through a zoom, with rulers in millimetres from the
// paper's top-left corner along the top and the left.
class DesignerView : public QGraphicsView
{
    Q_OBJECT
public:
    explicit DesignerView(QGraphicsScene *scene, QWidget *parent = nullptr);

    void setZoom(int percent);
    int zoom() const { return m_zoom; }
    // Where a scene point shows in the viewport's own coordinates.
    QPoint viewportPoint(const QPointF &scenePos) const { return mapFromScene(scenePos); }

signals:
    void zoomChanged(int percent);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *e) override;

private:
    void placeRulers();

    Ruler *m_top, *m_left;
    int m_zoom = 100;
    bool m_shown = false;
};

} // namespace Designer
