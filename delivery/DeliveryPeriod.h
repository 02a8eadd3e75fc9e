#pragma once
#include "SqlText.h"

#include <QStringList>

// The history's period filter: 0 "全部单据", 1 "当天单据", 2 "当月单据".
namespace DeliveryPeriod {

enum Filter { All = 0, Today = 1, ThisMonth = 2 };

QStringList names();

// A filter pinned to the day or month it meant when it was chosen, so a list
// and a delete made from it agree even when midnight falls in between.
struct Bounds {
    int filter = All;
    SqlText::Period period;   // empty for all notes
    // The highest note ID a list counted, when bounded: a delete made from
    // that list leaves notes stored after it (by another PC) alone.
    bool bounded = false;
    qint64 upToId = 0;
};
Bounds bounds(int filter);

// " WHERE DeliveryDate >= ? AND DeliveryDate < ?" with its two values, or
// nothing for all notes; half-open so every second of the last day counts.
// A bounded period adds "ID <= ?".
QString condition(const Bounds &b, QVariantList *params);
QString condition(int filter, QVariantList *params);

} // namespace DeliveryPeriod
