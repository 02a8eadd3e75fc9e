#pragma once
#include "DeliveryNote.h"

#include <QString>
#include <optional>

// Stores, replaces and deletes delivery notes. Every change is one
// transaction: header, lines, a new customer and the number all go in
// together or not at all.
namespace DeliveryStore {

struct Result {
    bool ok = false;
    QString deliveryNo;   // the number the note was stored under
    QString message;      // why it failed, for a message box
    int line = -1;        // 0-based grid line at fault, -1 for none
    int column = -1;      // grid column at fault (3 quantity, 4 price), -1 for none
    int count = 0;        // notes removed by DeleteAll
};

// Checks the lines before anything is written: every filled line needs a
// quantity and a price that are numbers within range.
Result CheckLines(const DeliveryNote &note);

// Stores a new note under note.deliveryNo, or under the next free number
// when that one is taken (or empty), and then advances the counter. The
// stored total and its words are computed from the lines.
Result AddNote(const DeliveryNote &note);

// Replaces the note stored under loadedNo by this one, keeping the number.
// Administrators only.
Result UpdateNote(const QString &loadedNo, const DeliveryNote &note);

// Administrators only.
Result DeleteNote(const QString &deliveryNo);

// Deletes every note of the period (filter 0 all, 1 today, 2 this month).
// Administrators only.
Result DeleteAll(int filter);

// The note as stored, lines in their order; empty when it does not exist.
std::optional<DeliveryNote> LoadNote(const QString &deliveryNo);

bool NoteExists(const QString &deliveryNo);

inline const QString AdminOnlyEdit = QStringLiteral("只有管理员才能修改送货单！");
inline const QString AdminOnlyDelete = QStringLiteral("只有管理员才能删除送货单！");

} // namespace DeliveryStore
