#pragma once
#include "DeliveryNumber.h"

#include <optional>

// On the shared server the numbering lives in the database, one row that
// every PC reads and advances, so two PCs never hand out the same number.
// A store takes the row locked inside its transaction and writes the new
// counter before it commits: a failed store leaves the counter where it was.
namespace ServerNumbering
{

// True while the open database is the server.
bool active();

// The row as stored; with lock, held for the rest of the transaction.
// Deliveries and returns each have a row.
std::optional<DeliveryNOSettings> read(bool lock, QString *error, NoteKind kind = NoteKind::Delivery);
bool write(const DeliveryNOSettings &settings, QString *error, NoteKind kind = NoteKind::Delivery);
bool setCounter(const QString &counter, QString *error, NoteKind kind = NoteKind::Delivery);

} // namespace ServerNumbering
