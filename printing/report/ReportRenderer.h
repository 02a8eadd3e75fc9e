#pragma once
#include "PreparedReport.h"

#include <QImage>
#include <QString>
#include <QStringList>

class QIODevice;
class QPainter;
class QPrinter;

namespace Report
{

// The one painter of laid-out pages: screen preview, printer and PDF all
// go through paintPage, so what is previewed is what comes out.
namespace Renderer
{

// Printed text never shrinks below this size; there a one-line text may
// take a second line, and what still does not fit is cut with a visible "…".
constexpr double MinPoints = 7.0;
// Inner padding of every text box, so neighbouring cells never run together.
constexpr double CellPaddingMm = 1.0;

struct FittedText {
    double points = 0; // the size the text is drawn at
    QString text;      // as drawn; ends in "…" when it was cut
    QStringList lines; // the same, line by line as printed
    bool overflow = false;
};

// How a text item fills its box at the given resolution: shrunk step by
// step down to MinPoints (never below the template's own size), then
// wrapped, then cut. The work is bounded by the box, not by the text: a
// 20,000-character name costs a few measurements.
FittedText fitText(const PreparedItem &item, double dpi);

// Paints with the page's top-left corner at the painter's origin, at the
// given device resolution (dots per inch); fonts follow the device's DPI.
void paintPage(QPainter &painter, const PreparedPage &page, double dpi);

QImage renderImage(const PreparedPage &page, double dpi);

// The document repeated `sets` times, one after the other. The file is
// written beside its target under a temporary name and put in place only
// when complete; on failure (a full disk among them) the target is left as
// it was and the error says why.
bool writePdf(const PreparedReport &doc, const QString &path, QString *error, int sets = 1,
              const QString &title = QString());
// The same into any device; false when the device refused a write.
bool writePdf(const PreparedReport &doc, QIODevice &out, QString *error, int sets = 1,
              const QString &title = QString());
bool print(const PreparedReport &doc, QPrinter &printer, QString *error, int sets = 1);

// The family used for a template font this machine lacks; it carries CJK.
QString fallbackFamily();

// The installed family that prints a template's font: Windows Song, Hei and
// Kai faces map to the nearest CJK face of this machine.
QString resolveFamily(const QString &family);

} // namespace Renderer
} // namespace Report
