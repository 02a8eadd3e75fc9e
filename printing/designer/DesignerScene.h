#pragma once
#include "DesignerEdits.h"

#include <QGraphicsScene>
#include <QHash>
#include <QPointer>

class QKeyEvent;

namespace Designer
{

class BandItem;
class DesignerDocument;
class ObjectItem;

// One page of the template laid out for editing: the bands stacked in the
// order they print, each object where it prints on the first page. Mouse
// and keys change the template only through the document's commands.
class DesignerScene : public QGraphicsScene
{
    Q_OBJECT
public:
    explicit DesignerScene(DesignerDocument *doc, QObject *parent = nullptr);

    void setPageIndex(int index);
    int pageIndex() const { return m_pageIndex; }
    // Grid step in millimetres; dragging snaps moves to it unless Alt is held.
    void setGrid(double mm, bool snap);
    double gridMm() const { return m_gridMm; }

    QStringList selectedNames() const;
    void selectNames(const QStringList &names);
    QString currentBand() const { return m_currentBand; }
    void setCurrentBand(const QString &name);

    ObjectItem *objectItem(const QString &name) const { return m_objects.value(name); }
    BandItem *bandItem(const QString &name) const { return m_bands.value(name); }
    // Scene position of a band's top-left corner.
    QPointF bandOrigin(const QString &name) const;

    // Of the named objects, those not locked in place.
    QStringList unlocked(const QStringList &names) const;
    // What the status line says when a locked object was to move.
    static QString lockedNotice();

    // Ctrl+arrow moves by a pixel, Shift+arrow resizes, locked objects
    // excepted; false when nothing is selected.
    bool nudge(int dx, int dy, bool resize);

    // The object the others follow when arranging: the one clicked first.
    QString anchor() const;
    // Aligns, sizes or spreads the selected objects (a locked one may lead
    // but keeps its place); false when fewer than two (three for spreading)
    // are selected.
    bool arrangeSelected(Edits::Arrange op);
    // The band under a scene height; empty outside every band.
    QString bandAtY(double y) const;

signals:
    void editObjectRequested(const QString &name);
    void editBandRequested(const QString &name);
    void editPageRequested();
    void deleteRequested();
    void selectionDescribed(const QString &text);
    // A field from the field list let go over a band, at that place in it.
    void fieldDropped(const QString &expression, const QString &band, const QPointF &posInBand);

public slots:
    void rebuild();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *e) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *e) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *e) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *e) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *e) override;
    void dropEvent(QGraphicsSceneDragDropEvent *e) override;

private:
    enum class Drag { None, Move, Resize, BandHeight };
    ObjectItem *objectAt(const QPointF &pos) const;
    BandItem *bandAt(const QPointF &pos) const;
    double snap(double v, bool on) const;
    void describeSelection();
    void commitDrag();
    // Each object goes to the scene rectangle given, in the band its top edge lies in.
    void place(const QHash<QString, QRectF> &sceneRects, const QString &what);

    DesignerDocument *m_doc;
    int m_pageIndex = 0;
    double m_gridMm = 2.5;
    bool m_snap = true;
    bool m_rebuilding = false;
    QString m_currentBand;
    QString m_anchor;
    QHash<QString, ObjectItem *> m_objects;
    QHash<QString, BandItem *> m_bands;

    Drag m_drag = Drag::None;
    QPointF m_pressPos;
    QHash<QString, QRectF> m_startGeometry;
    QString m_dragName; // the resized object or band
    int m_handle = -1;
    double m_startBandHeight = 0;
    bool m_pressedLocked = false; // pressed on locked objects only
};

} // namespace Designer
