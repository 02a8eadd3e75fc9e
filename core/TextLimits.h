#pragma once
#include <QString>

// How long a typed or imported text may be. Every name and remark ends up
// on a printed note, where a few hundred characters already fill the box;
// far longer texts only slow every list and preview down.
namespace TextLimits
{

inline constexpr int Name = 200;   // customer, product, unit and remark names
inline constexpr int Detail = 200; // contact, phone, address, code, line and note remarks

// "客户名称最多 200 个字（现有 250 个字）", or empty when text fits.
inline QString tooLong(const QString &field, const QString &text, int max)
{
    const int n = int(text.trimmed().size());
    if (n <= max)
        return QString();
    return QStringLiteral("%1最多 %2 个字（现有 %3 个字）").arg(field).arg(max).arg(n);
}

} // namespace TextLimits
