#pragma once
#include <QDate>
#include <QString>

#include "DeliveryNote.h"

#include <optional>

// Delivery numbers: custom prefix + optional date part (yyMMdd) + a running
// counter kept as a digit text in the settings file, its length the minimum
// width. Uniqueness is finally checked by the store against the notes table,
// inside its transaction, using ComposeDeliveryNO and NextCounterText to step
// over numbers already taken.
// Returns have a rule of their own under the same keys with "ReturnNO" for
// "DeliveryNO", prefix "TH" until the user sets one.
struct DeliveryNOSettings {
    QString prefix;       // DeliveryNOPreCustom; empty when there is none
    bool useDate = false; // DeliveryNOPreDate; a missing or unreadable value means no date
    QString counter;      // DeliveryNOBeginNum as stored
};

namespace GlobalHelper
{

DeliveryNOSettings ReadDeliveryNOSettings(NoteKind kind = NoteKind::Delivery);
// The three keys in one atomic rewrite of the settings file.
bool WriteDeliveryNOSettings(const DeliveryNOSettings &settings, NoteKind kind = NoteKind::Delivery);

QString DeliveryNODatePart(const QDate &date);
QString ComposeDeliveryNO(const DeliveryNOSettings &settings, const QString &counter, const QDate &date);

// The number the next note gets, from the settings and today's date.
QString MakeDeliveryNO(NoteKind kind = NoteKind::Delivery);

// The counter as stored; empty when the key is absent.
QString GetDeliveryNOBeginNum(NoteKind kind = NoteKind::Delivery);
bool SetDeliveryNOBeginNum(const QString &counter, NoteKind kind = NoteKind::Delivery);

// Advances the stored counter by one. False, and the counter unchanged, when
// it is not a digit text or the settings file cannot be written.
bool IncDeliveryNOBeginNum(NoteKind kind = NoteKind::Delivery);

// Adds one to a text of decimal digits, keeping its width and growing past
// it ("0099" → "0100", "999" → "1000"); there is no integer to overflow.
// Empty for anything but one or more ASCII digits.
std::optional<QString> NextCounterText(const QString &counter);

// Status-line messages for settings that must not be saved; empty when fine.
QString CheckCounterText(const QString &counter);
QString CheckPrefixText(const QString &prefix);

inline constexpr int MaxPrefixLength = 20;

} // namespace GlobalHelper
