#pragma once
#include "SqlText.h"

#include <QStringList>

// The history's period filter: 0 "全部单据", 1 "当天单据", 2 "当月单据".
namespace DeliveryPeriod {

enum Filter { All = 0, Today = 1, ThisMonth = 2 };

QStringList names();

// The history's kind filter: "全部类型", "送货单", "退货单"; the index less
// one is the NoteKind shown, AnyKind for both.
inline constexpr int AnyKind = -1;
QStringList kindNames();

// A filter pinned to the day or month it meant when it was chosen, so a list
// and a delete made from it agree even when midnight falls in between.
struct Bounds {
    int filter = All;
    SqlText::Period period;   // empty for all notes
    int kind = AnyKind;       // else only notes of this NoteKind
    // The highest note ID a list counted, when bounded: a delete made from
    // that list leaves notes stored after it (by another PC) alone.
    bool bounded = false;
    qint64 upToId = 0;
};
Bounds bounds(int filter, int kind = AnyKind);
// Every note of every period and kind.
inline bool isEverything(const Bounds &b) { return b.filter == All && b.kind == AnyKind; }

// " WHERE DeliveryDate >= ? AND DeliveryDate < ?" with its two values, or
// nothing for all notes; half-open so every second of the last day counts.
// A bounded period adds "ID <= ?", a kind "NoteKind = ?".
QString condition(const Bounds &b, QVariantList *params);
QString condition(int filter, QVariantList *params);

} // namespace DeliveryPeriod
