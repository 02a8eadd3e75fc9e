#pragma once
#include "SqlText.h"

#include <QStringList>

// The history's period filter: 0 "全部单据", 1 "当天单据", 2 "当月单据".
namespace DeliveryPeriod {

enum Filter { All = 0, Today = 1, ThisMonth = 2 };

QStringList names();

// " WHERE DeliveryDate >= ? AND DeliveryDate < ?" with its two values, or
// nothing for all notes; half-open so every second of the last day counts.
QString condition(int filter, QVariantList *params);

} // namespace DeliveryPeriod
