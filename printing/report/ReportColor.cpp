/*
 * Converts between the decimal colour form of templates, with red in the low byte, and QColor,
 * falling back to QColor's own name parsing for any text that is not an integer.
 */
#include "ReportColor.h"

namespace Report
{

QColor colorFromText(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QColor();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok) {
        // Out-of-range numbers, negative ones included, give an invalid colour rather than a
        // wrapped one.
        if (n < 0 || n > 0xFFFFFF)
            return QColor();
        // For example, 65280 gives red 0, green 255 and blue 0.
        return QColor(int(n & 0xFF), int((n >> 8) & 0xFF), int((n >> 16) & 0xFF));
    }
    const QColor c = QColor::fromString(t);
    return c.isValid() ? c : QColor();
}

QString colorToText(const QColor &color)
{
    if (!color.isValid())
        return QString();
    return QString::number(qlonglong(color.red()) | qlonglong(color.green()) << 8 | qlonglong(color.blue()) << 16);
}

} // namespace Report
