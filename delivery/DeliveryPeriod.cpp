#include "DeliveryPeriod.h"

#include "Clock.h"

#include <QVariant>

namespace DeliveryPeriod {

QStringList names()
{
    return {QStringLiteral("全部单据"), QStringLiteral("当天单据"), QStringLiteral("当月单据")};
}

QString condition(int filter, QVariantList *params)
{
    if (filter != Today && filter != ThisMonth)
        return QString();
    const SqlText::Period p = filter == Today ? SqlText::dayPeriod(Clock::today()) : SqlText::monthPeriod(Clock::today());
    *params << p.from << p.to;
    return QStringLiteral(" WHERE DeliveryDate >= ? AND DeliveryDate < ?");
}

} // namespace DeliveryPeriod
