#pragma once
#include <QColor>
#include <QImage>
#include <QLineF>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include "CodeSymbol.h"

// The laid-out document: absolute positions in millimetres from each
// page's top-left corner, ready for any painter.
namespace Report
{

struct PreparedItem {
    enum class Kind { Text, Line, Rect, Ellipse, Image, Code };
    Kind kind = Kind::Text;
    QString name; // the template object it was laid out from
    QRectF rect;
    QLineF line;
    // text
    QString text;
    QString fontFamily;
    double fontPoints = 10;
    int fontStyle = 0; // 1 bold, 2 italic, 4 underline, 8 strike-out
    QColor color = Qt::black;
    int alignment = 0; // Qt::Alignment bits
    bool wordWrap = false;
    int rotation = 0;
    int frameSides = 0;       // FrameSide bits; for Rect the whole outline
    double frameWidth = 0.26; // millimetres
    QColor frameColor = Qt::black;
    QColor fill;              // invalid: none
    bool roundCorners = false;
    // image
    QImage image;
    bool keepAspect = true;
    bool center = true;
    // code: drawn as vectors; one with an error prints a notice box instead
    std::shared_ptr<const CodeDrawing> code;
};

struct PreparedPage {
    QSizeF paperSize; // millimetres
    // Landscape was chosen and the page is wider than tall: the printer is
    // told so, and feeds the sheet turned.
    bool landscape = false;
    QList<PreparedItem> items;
};

struct PreparedReport {
    QList<PreparedPage> pages;
    // Index of the first page of each labelled copy.
    QList<int> copyStarts;
    // Set when the layout stopped at its bounds; the pages are then unusable.
    QString error;
    // What the reader should know though the pages are fine (a picture
    // that could not be read, a page that could not be turned); the
    // preview shows it in its status line.
    QStringList notices;
    int itemCount = 0; // items laid out, across all pages
};

} // namespace Report
