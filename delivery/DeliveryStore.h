#pragma once
#include "DeliveryNote.h"
#include "DeliveryPeriod.h"
#include "Money.h"

#include <QString>
#include <QVariant>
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

// Checks the lines before anything is written: a note needs at least one
// filled line, and every filled line a product name and a quantity and a
// price that are numbers within range.
Result CheckLines(const DeliveryNote &note);

// What a stored delivery note still allows to return, per product and unit
// in the order of its lines: delivered, less what returns made from it took
// (leaving out the return stored under exceptNo, when one is being changed).
struct ReturnableLine {
    QString product;
    QString unit;
    Money price;       // of the note's first line of the product and unit
    Money delivered;   // quantities, hundredths as Money does
    Money returned;
    QVariant cost;     // cents of the note's first line of the product and unit; NULL when none
    Money left() const { return Money::fromCents(delivered.cents() - returned.cents()); }
};
struct Returnable {
    bool ok = false;
    QString message;   // why there is nothing to return from it
    QString customerName;
    QString customerRealName;
    QString customerPhone;
    QString customerAddress;
    QList<ReturnableLine> lines;
};
Returnable ReturnableOf(const QString &sourceNo, const QString &exceptNo = QString());

// Stores a new note under note.deliveryNo, or under the next free number
// when that one is taken (or empty), and then advances the counter of the
// note's kind. The stored total and its words are computed from the lines.
// A return made from a stored note takes no more of a product than that
// note has left to return; a return never becomes a last price.
Result AddNote(const DeliveryNote &note);

// Replaces the note stored under loadedNo by this one, keeping the number.
// Administrators only.
Result UpdateNote(const QString &loadedNo, const DeliveryNote &note);

// Administrators only.
Result DeleteNote(const QString &deliveryNo);

// Deletes every note of the period, with the bounds it had when the list
// was read and counted. Administrators only.
Result DeleteAll(const DeliveryPeriod::Bounds &period);

// The note as stored, lines in their order; empty when it does not exist.
std::optional<DeliveryNote> LoadNote(const QString &deliveryNo);

bool NoteExists(const QString &deliveryNo);

// The customer whose code or name is the typed text (trimmed; names compared
// as the user reads them); empty when none or when the text is one
// customer's code and another one's name.
struct CustomerDetails {
    QString name;
    QString realName;
    QString phone;
    QString address;
};
std::optional<CustomerDetails> FindCustomer(const QString &typed);

inline const QString AdminOnlyEdit = QStringLiteral("只有管理员才能修改送货单！");
inline const QString AdminOnlyDelete = QStringLiteral("只有管理员才能删除送货单！");
inline const QString EmptyNote = QStringLiteral("送货单还没有任何产品明细，未保存。\n请至少填写一行【名称及规格】、数量和单价后再保存。");

} // namespace DeliveryStore
