#pragma once
#include "report/ReportModel.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRectF>
#include <QStringList>

namespace Designer
{

class DesignerDocument;

// Edits that change the shape of the template rather than one node: bands
// added, removed, reordered and renamed, objects carried into another band,
// copied and pasted. Each is one undo step on the document.
namespace Edits
{

// --- bands ---
// A fresh band of that kind across widthPx, with a height a user can work in.
std::unique_ptr<Report::Band> newBand(Report::BandKind kind, double widthPx);
// Adds the band to the page; a child band becomes the child of the band
// given when that is a detail or child band without one, else of the master
// data band when that has none yet. Returns its name.
QString addBand(DesignerDocument &doc, const QString &pageName, Report::BandKind kind,
                const QString &parentBand = QString());
// Removes the band with its objects; bands that named it as their child forget it.
bool removeBand(DesignerDocument &doc, const QString &band);
// Moves the band one place up (step -1) or down among the bands of its
// kind; the engine prints kinds in a fixed order, so false when there is
// no band of the same kind to pass.
bool moveBand(DesignerDocument &doc, const QString &band, int step);
// Replaces a band by an edited copy; a new name is followed by the bands that point to it.
bool editBand(DesignerDocument &doc, const QString &band, const Report::Band &edited);

// --- objects ---
// Moves each named object to the band given with its new geometry in that
// band; objects that stay in their band only change geometry.
struct Placement {
    QString band;
    QRectF geometry;
};
void placeObjects(DesignerDocument &doc, const QHash<QString, Placement> &placements, const QString &what);

// The named objects as one XML fragment, for the clipboard.
QByteArray copyObjects(const DesignerDocument &doc, const QStringList &names);
// Puts the objects of a fragment into the band, moved by offset (pixels);
// names already taken are replaced by fresh ones. Returns the new names.
QStringList pasteObjects(DesignerDocument &doc, const QString &band, const QByteArray &fragment,
                         const QPointF &offset, const QString &what);
// Moves the named objects to the end of their band's list (printed over
// the others) or to its start (printed under them), keeping their order
// among themselves; one undo step. False when none of them could move.
bool reorder(DesignerDocument &doc, const QStringList &names, bool front);

// Where a new object of that size fits in the band without covering another:
// the first free grid place, row by row; (step, step) when the band is full.
QPointF freeSpot(const Report::Band &band, const QSizeF &size, double step);

// --- arranging several objects (rectangles in one coordinate system) ---
enum class Arrange { Left, Right, Top, Bottom, HCenter, VCenter, SameWidth, SameHeight, SpaceH, SpaceV };
// anchor: the index of the object the others follow (its width, its edge for
// centring); distributing needs three objects and keeps the outer two.
QList<QRectF> arrange(const QList<QRectF> &rects, Arrange op, int anchor);

} // namespace Edits
} // namespace Designer
