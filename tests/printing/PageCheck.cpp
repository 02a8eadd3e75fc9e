/*
 * Reports each pair of printed text or picture boxes on one prepared page whose areas overlap by
 * more than a small slack, naming both boxes in the message.
 */
#include "PageCheck.h"

namespace Report
{

namespace
{

// Shared edges of ruled cells and rounding of the file's pixel units stay
// below this, in millimetres.
constexpr double Slack = 0.3;

// A picture counts only when it holds an image, and a text only when something other than
// whitespace is left; every other kind is skipped.
bool counts(const PreparedItem &it)
{
    if (it.kind == PreparedItem::Kind::Image)
        return !it.image.isNull();
    return it.kind == PreparedItem::Kind::Text && !it.text.trimmed().isEmpty();
}

QString label(const PreparedItem &it)
{
    const QString what = it.kind == PreparedItem::Kind::Image ? QStringLiteral("picture") : it.text.left(20);
    return it.name.isEmpty() ? what : QStringLiteral("%1 (%2)").arg(it.name, what);
}

} // namespace

QStringList overlappingBoxes(const PreparedPage &page)
{
    QStringList out;
    const QList<PreparedItem> &items = page.items;
    for (int i = 0; i < items.size(); ++i) {
        if (!counts(items[i]))
            continue;
        const QRectF a = items[i].rect.normalized();
        for (int j = i + 1; j < items.size(); ++j) {
            if (!counts(items[j]))
                continue;
            const QRectF both = a.intersected(items[j].rect.normalized());
            // Both sides of the overlap must exceed the slack, so boxes that share an edge
            // (zero-width overlap) or meet in a 0.2 mm sliver are not reported.
            if (both.width() > Slack && both.height() > Slack)
                out << QStringLiteral("%1 covers %2").arg(label(items[i]), label(items[j]));
        }
    }
    return out;
}

} // namespace Report
