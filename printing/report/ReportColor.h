#pragma once
#include <QColor>
#include <QString>

// Colours as templates write them: a decimal number with blue in the high
// byte (0 black, 255 red, 16777215 white); older files may hold a name or
// #rrggbb. Negative numbers are system colours or "none".
namespace Report
{

// Invalid for empty text, "none" and system colours.
QColor colorFromText(const QString &text);
// The decimal form; empty for an invalid colour.
QString colorToText(const QColor &color);

} // namespace Report
