#pragma once
#include <QImage>
#include <QSizeF>
#include <QString>

// Picture files a template names (a seal, a second logo). A relative path
// counts from the data folder, so a data folder copied to another PC keeps
// its pictures; SVG drawings are rasterised for the size they print at.
namespace Report
{

// Where the file lies: absolute as written, relative against folder.
QString picturePath(const QString &fileLink, const QString &folder);
// Null when missing or unreadable. sizeMm is the printed size (for SVG).
QImage loadPicture(const QString &fileLink, const QString &folder, const QSizeF &sizeMm = QSizeF());

} // namespace Report
