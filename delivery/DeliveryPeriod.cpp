/*
 * Turns the history's period and kind choices into Bounds pinned to today's day or month, and
 * turns Bounds into a SQL WHERE clause with positional parameters.
 */
#include "DeliveryPeriod.h"

#include "Clock.h"

#include <QStringList>
#include <QVariant>

namespace DeliveryPeriod {

QStringList names()
{
    return {QStringLiteral("全部单据"), QStringLiteral("当天单据"), QStringLiteral("当月单据")};
}

QStringList kindNames()
{
    return {QStringLiteral("全部类型"), QStringLiteral("送货单"), QStringLiteral("退货单")};
}

Bounds bounds(int filter, int kind)
{
    Bounds b;
    // Only 0 and 1 are taken as kinds; any other value, AnyKind included, leaves both kinds in.
    if (kind == 0 || kind == 1)
        b.kind = kind;
    // An unknown filter falls back to all notes, with no period set.
    if (filter != Today && filter != ThisMonth)
        return b;
    b.filter = filter;
    b.period = filter == Today ? SqlText::dayPeriod(Clock::today()) : SqlText::monthPeriod(Clock::today());
    return b;
}

QString condition(const Bounds &b, QVariantList *params)
{
    // Values are appended to *params in placeholder order, so a caller that already holds
    // placeholders of its own must have their values in the list first.
    QStringList parts;
    if (b.filter == Today || b.filter == ThisMonth) {
        parts << QStringLiteral("DeliveryDate >= ? AND DeliveryDate < ?");
        *params << b.period.from << b.period.to;
    }
    if (b.kind != AnyKind) {
        parts << QStringLiteral("NoteKind = ?");
        *params << b.kind;
    }
    // upToId is bound only when bounded is set; otherwise its value is never used.
    if (b.bounded) {
        parts << QStringLiteral("ID <= ?");
        *params << b.upToId;
    }
    // With no parts the result is an empty string, so callers can append it to their SQL in every
    // case.
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}

QString condition(int filter, QVariantList *params) { return condition(bounds(filter), params); }

} // namespace DeliveryPeriod
