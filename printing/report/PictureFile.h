#pragma once
#include <QImage>
#include <QSizeF>
#include <QString>

// Picture files a template or the print settings name (a logo, a seal). A
// relative path counts from the data folder, so a data folder copied to
// another PC keeps its pictures; SVG drawings are rasterised for the size
// they print at. Every read is bounded: a file too large or a picture too
// big to decode is refused with the reason, never left to freeze the
// preview or exhaust memory.
namespace Report
{

struct PictureLimits {
    static constexpr qint64 MaxFileBytes = 20 * 1024 * 1024;
    static constexpr qint64 MaxPixels = 50'000'000; // e.g. 8,000 × 6,000
    static constexpr qint64 MaxSvgBytes = 2 * 1024 * 1024;
    static constexpr int MaxSvgElements = 20000;
    // Printed pictures carry no more detail than this at their printed size.
    static constexpr double PrintDpi = 600;
};

// Where the file lies: absolute as written, relative against folder.
QString picturePath(const QString &fileLink, const QString &folder);

// The picture at `path`, no larger than PrintDpi at sizeMm (any size within
// the limits when sizeMm is empty). Null when missing, unreadable or over a
// limit; *why then says which, in the program's language.
QImage readPictureFile(const QString &path, const QSizeF &sizeMm = QSizeF(), QString *why = nullptr);

// The same for a link as a template writes it.
QImage loadPicture(const QString &fileLink, const QString &folder, const QSizeF &sizeMm = QSizeF(),
                   QString *why = nullptr);

// The image scaled down to PrintDpi at sizeMm; itself when already small.
QImage atPrintResolution(const QImage &img, const QSizeF &sizeMm);

} // namespace Report
