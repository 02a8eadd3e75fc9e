#pragma once
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

class QPainter;

namespace Report
{

enum class CodeKind { QR, Code128, Ean13 };

// A QR code or barcode as zint lays it out, in zint's own units (two to a
// module), ready to be drawn as vectors at any size.
struct CodeDrawing {
    struct Text {
        QPointF baseline; // x is where the text is anchored (see align)
        double size = 0;  // font size in the drawing's units
        double width = 0; // room the text may take; 0 when unbounded
        int align = 0;    // 0 centre, 1 left, 2 right, as zint gives it
        QString text;
    };
    QSizeF size;
    bool square = false; // a QR code keeps its proportions; bars may stretch
    QList<QRectF> bars;
    QList<Text> texts;
    // Why the content cannot be printed as this code; then nothing else is set.
    QString error;
};

namespace CodeSymbol
{

// Past this the content is refused before zint sees it: no code of these
// kinds holds more, and a huge field must not cost more than a glance.
constexpr int MaxContent = 4000;

QString kindCaption(CodeKind kind);
// What the designer draws for an object whose content is a field.
QString sampleContent(CodeKind kind);

// The code for `content`, shaped for a box of boxMm: 1D codes take the
// box's proportions (bars as tall as the box leaves room for), a QR code
// stays square. The error is in the program's language.
std::shared_ptr<const CodeDrawing> encode(CodeKind kind, const QString &content, bool showText, const QSizeF &boxMm);

// Draws the code inside `box` (device units), centred, its text in the
// first installed family of `families`.
void paint(QPainter &painter, const CodeDrawing &code, const QRectF &box, const QStringList &families);

} // namespace CodeSymbol
} // namespace Report
