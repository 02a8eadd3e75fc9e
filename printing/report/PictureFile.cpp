/*
 * Resolves a template's picture link to a path and decodes the picture within fixed limits.
 * loadPicture joins picturePath and readPictureFile. Raster files are checked for byte size and
 * for pixel count from the header, then decoded already scaled down to what PrintDpi needs at the
 * printed size. SVG files pass a byte limit and an element count before QSvgRenderer draws them
 * into a transparent image. Every refusal goes through fail, which fills the optional reason and
 * returns false.
 */
#include "PictureFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QtMath>
#include <QXmlStreamReader>

namespace Report
{

namespace
{

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1024 * 1024), 'f', 1);
}

QSize printPixels(const QSizeF &sizeMm)
{
    // Converts millimetres to pixels at PrintDpi, rounded up to at least 1; e.g. 25.4 × 12.7 mm
    // gives 600 × 300.
    const QSizeF px = sizeMm * (PictureLimits::PrintDpi / 25.4);
    return QSize(qMax(1, qCeil(px.width())), qMax(1, qCeil(px.height())));
}

bool fail(QString *why, const QString &text)
{
    if (why)
        *why = text;
    return false;
}

// An SVG of more elements than any logo has is a drawing that would take
// seconds to render; counting is one pass that stops at the limit.
bool svgSmallEnough(const QString &path, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return fail(why, f.errorString());
    QXmlStreamReader xml(&f);
    int elements = 0;
    while (!xml.atEnd()) {
        // Counting stops at the first element past the limit, so a huge drawing is not parsed to
        // its end.
        if (xml.readNext() == QXmlStreamReader::StartElement && ++elements > PictureLimits::MaxSvgElements)
            return fail(why, QStringLiteral("图形元素过多（超过 %1 个）").arg(PictureLimits::MaxSvgElements));
    }
    if (xml.hasError())
        return fail(why, QStringLiteral("不是有效的 SVG 文件"));
    return true;
}

QImage readSvg(const QString &path, const QSizeF &sizeMm, QString *why)
{
    if (QFileInfo(path).size() > PictureLimits::MaxSvgBytes) {
        fail(why, QStringLiteral("SVG 文件过大（%1 MB，最多 %2 MB）")
                      .arg(megabytes(QFileInfo(path).size()), megabytes(PictureLimits::MaxSvgBytes)));
        return QImage();
    }
    if (!svgSmallEnough(path, why))
        return QImage();
    QSvgRenderer svg(path);
    if (!svg.isValid()) {
        fail(why, QStringLiteral("不是有效的 SVG 文件"));
        return QImage();
    }
    // 300 dots per inch of the printed size, bounded so a huge box stays cheap.
    QSizeF px = sizeMm.isValid() && !sizeMm.isEmpty() ? sizeMm * (300 / 25.4) : QSizeF(svg.defaultSize());
    px = svg.defaultSize().scaled(px.toSize().boundedTo(QSize(4000, 4000)).expandedTo(QSize(16, 16)),
                                  Qt::KeepAspectRatio);
    // expandedTo keeps the image at least 1 × 1, even for a degenerate default size.
    QImage img(px.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    svg.render(&p);
    return img;
}

} // namespace

QString picturePath(const QString &fileLink, const QString &folder)
{
    const QString link = QDir::fromNativeSeparators(fileLink.trimmed());
    if (link.isEmpty())
        return QString();
    // An absolute link, or one given with no folder, is used as written after cleaning. Otherwise
    // it is joined to folder, and cleanPath resolves any ".." in it.
    if (QDir::isAbsolutePath(link) || folder.isEmpty())
        return QDir::cleanPath(link);
    return QDir::cleanPath(folder + QLatin1Char('/') + link);
}

QImage atPrintResolution(const QImage &img, const QSizeF &sizeMm)
{
    if (img.isNull() || !sizeMm.isValid() || sizeMm.isEmpty())
        return img;
    const QSize most = printPixels(sizeMm);
    // Only downscales: an image already within the print size is returned unchanged.
    if (img.width() <= most.width() && img.height() <= most.height())
        return img;
    return img.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage readPictureFile(const QString &path, const QSizeF &sizeMm, QString *why)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile()) {
        fail(why, QStringLiteral("找不到文件"));
        return QImage();
    }
    // SVG is chosen by extension alone and skips MaxFileBytes, because it has its own smaller
    // limit.
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive))
        return readSvg(path, sizeMm, why);
    if (info.size() > PictureLimits::MaxFileBytes) {
        fail(why, QStringLiteral("文件过大（%1 MB，最多 %2 MB）")
                      .arg(megabytes(info.size()), megabytes(PictureLimits::MaxFileBytes)));
        return QImage();
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // size() comes from the header, so the pixel count can be refused before any decoding.
    const QSize size = reader.size();
    if (!size.isValid()) {
        fail(why, QStringLiteral("无法识别的图片格式"));
        return QImage();
    }
    // qint64 keeps the product from overflowing int; e.g. 10000 × 6000 is 60 million pixels, over
    // the limit.
    if (qint64(size.width()) * size.height() > PictureLimits::MaxPixels) {
        fail(why, QStringLiteral("图片过大（%1×%2 像素，最多 %3 万像素）")
                      .arg(size.width())
                      .arg(size.height())
                      .arg(PictureLimits::MaxPixels / 10000));
        return QImage();
    }
    // Decoded no larger than it prints: a phone photo as a logo would
    // otherwise be embedded whole in every PDF.
    if (sizeMm.isValid() && !sizeMm.isEmpty()) {
        const QSize most = printPixels(sizeMm);
        if (size.width() > most.width() || size.height() > most.height())
            reader.setScaledSize(size.scaled(most, Qt::KeepAspectRatio));
    }
    const QImage img = reader.read();
    // A failed decode still returns the null image, with the reader's error text in why.
    if (img.isNull())
        fail(why, QStringLiteral("图片无法解码（%1）").arg(reader.errorString()));
    return img;
}

QImage loadPicture(const QString &fileLink, const QString &folder, const QSizeF &sizeMm, QString *why)
{
    return readPictureFile(picturePath(fileLink, folder), sizeMm, why);
}

} // namespace Report
