#include "PictureFile.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace Report
{

QString picturePath(const QString &fileLink, const QString &folder)
{
    const QString link = QDir::fromNativeSeparators(fileLink.trimmed());
    if (link.isEmpty())
        return QString();
    if (QDir::isAbsolutePath(link) || folder.isEmpty())
        return QDir::cleanPath(link);
    return QDir::cleanPath(folder + QLatin1Char('/') + link);
}

QImage loadPicture(const QString &fileLink, const QString &folder, const QSizeF &sizeMm)
{
    const QString path = picturePath(fileLink, folder);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return QImage();
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer svg(path);
        if (!svg.isValid())
            return QImage();
        // 300 dots per inch of the printed size, bounded so a huge box stays cheap.
        QSizeF px = sizeMm.isValid() && !sizeMm.isEmpty() ? sizeMm * (300 / 25.4) : QSizeF(svg.defaultSize());
        px = svg.defaultSize().scaled(px.toSize().boundedTo(QSize(4000, 4000)).expandedTo(QSize(16, 16)),
                                      Qt::KeepAspectRatio);
        QImage img(px.toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        svg.render(&p);
        return img;
    }
    QImageReader reader(path);
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace Report
