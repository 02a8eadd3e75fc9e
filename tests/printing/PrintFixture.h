#pragma once
#include <QString>
#include <QStringList>

class QImage;

// Stored notes for printing tests, written straight into the tables.
namespace PrintFixture
{

// A note with `lines` lines; line i sells i pieces at 12.50, stored in
// reverse order so only an ordered read prints them right.
bool insertNote(const QString &no, int lines, const QString &customer = QStringLiteral("华丰建材商行"));

// Text of a PDF through pdftotext -layout; empty when the tool fails.
QString pdfText(const QString &pdfPath);
int pdfPages(const QString &pdfPath);

// Share of dark pixels in a rendered page.
double inkShare(const QImage &img);

} // namespace PrintFixture
