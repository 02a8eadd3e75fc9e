#include "DeliveryPeriod.h"

#include "Clock.h"

#include <QVariant>

namespace DeliveryPeriod {

QStringList names()
{
    return {QStringLiteral("全部单据"), QStringLiteral("当天单据"), QStringLiteral("当月单据")};
}

Bounds bounds(int filter)
{
    Bounds b;
    if (filter != Today && filter != ThisMonth)
        return b;
    b.filter = filter;
    b.period = filter == Today ? SqlText::dayPeriod(Clock::today()) : SqlText::monthPeriod(Clock::today());
    return b;
}

QString condition(const Bounds &b, QVariantList *params)
{
    if (b.filter != Today && b.filter != ThisMonth)
        return QString();
    *params << b.period.from << b.period.to;
    return QStringLiteral(" WHERE DeliveryDate >= ? AND DeliveryDate < ?");
}

QString condition(int filter, QVariantList *params) { return condition(bounds(filter), params); }

} // namespace DeliveryPeriod
