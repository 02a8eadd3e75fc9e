#pragma once
#include "report/ReportModel.h"

#include <QGraphicsItem>
#include <QImage>

// Scene items of the designer. Scene units are the template's own: pixels
// at 96 dots per inch, the paper's top-left corner at the origin. Items
// keep copies of what they draw, never pointers into the template.
namespace Designer
{

enum ItemType { PageType = QGraphicsItem::UserType + 1, BandType, ObjectType };

// The paper with its margins and the grid.
class PageItem : public QGraphicsItem
{
public:
    PageItem(const QSizeF &paperPx, const QRectF &contentPx, double gridPx);
    int type() const override { return PageType; }
    QRectF boundingRect() const override;
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override;

private:
    QSizeF m_paper;
    QRectF m_content;
    double m_grid;
};

// One band across the printable width; its caption sits left of the paper.
class BandItem : public QGraphicsItem
{
public:
    static constexpr double CaptionWidth = 170;

    BandItem(const Report::Band &band, const QRectF &rect);
    int type() const override { return BandType; }
    QRectF boundingRect() const override;
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override;

    const QString &name() const { return m_name; }
    QRectF bandRect() const { return m_rect; }
    void setHeightPreview(double h);
    void setCurrent(bool on);
    bool isCurrent() const { return m_current; }
    // Near the bottom edge, where dragging changes the band's height.
    bool onBottomEdge(const QPointF &scenePos) const;

    static QString caption(const Report::Band &band);

private:
    QString m_name;
    QString m_caption;
    QRectF m_rect;
    bool m_current = false;
};

// A printed object, drawn by the report renderer itself.
class ObjectItem : public QGraphicsItem
{
public:
    enum Handle { NoHandle = -1, TopLeft, Top, TopRight, Right, BottomRight, Bottom, BottomLeft, Left };

    ObjectItem(const Report::View &view, const QPointF &bandOrigin);
    int type() const override { return ObjectType; }
    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override;

    const QString &name() const { return m_view->name; }
    bool isLocked() const { return m_view->locked; }
    const Report::View &view() const { return *m_view; }
    QPointF bandOrigin() const { return m_origin; }
    // The geometry the item shows now, relative to its band.
    QRectF geometry() const;
    void setGeometryPreview(const QRectF &g);

    // NoHandle for a locked object: it offers no handles to drag.
    Handle handleAt(const QPointF &scenePos) const;
    static QRectF resized(const QRectF &g, Handle h, const QPointF &delta);

private:
    QRectF localRect() const;
    QRectF handleRect(Handle h) const;
    QString shownText() const;

    std::unique_ptr<Report::Node> m_node; // a copy of the object as drawn
    const Report::View *m_view;
    QImage m_picture; // the file a picture object links, when it can be read
    QPointF m_origin;
};

} // namespace Designer
