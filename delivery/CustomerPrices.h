#pragma once
#include "Money.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

class ListGrid;

// Each customer's last price of a product in a unit: the price of the
// latest note (by delivery date, then by the order of storing) that sold it
// to that customer. Customer and product are compared by the name rule
// (NameKey): "螺丝M6" and "螺丝Ｍ６" have one last price. The answers come from tb_CustomerPrice, which the
// delivery store keeps in the same transaction as the notes, so a lookup is
// one indexed row however long the customer's history is.
namespace CustomerPrices
{

struct LastPrice {
    Money price;
    QString deliveryNo;
    QDate date;
};

// Settings key (section Main): "1" fills a picked product with the
// customer's last price, "0" always with the list price.
inline const QString SettingKey = QStringLiteral("UseCustomerLastPrice");
bool enabled();
bool setEnabled(bool on);

std::optional<LastPrice> lookup(const QString &customer, const QString &product, const QString &unit);

// "上次价格 12.50（2026-11-02，单号 A0001）"
QString statusText(const LastPrice &p);

// What a product taken into a line costs for this customer: the last price
// when the setting is on and there is one, otherwise the list price;
// message is the status-line text for a last price, empty otherwise.
struct Choice {
    QString price;
    QString message;
};
Choice choose(const QString &customer, const QString &product, const QString &unit, const QString &listPrice);

// Key of a last price: the customer and product names folded (NameKey).
struct Key {
    QString customer;
    QString product;
    QString unit;
};

// Upkeep, called by the delivery store inside its transaction.
// Before notes are deleted: removes the last prices those notes were the
// source of and returns their keys (noteCondition as DeliveryPeriod gives it,
// " WHERE …" on tb_DeliveryMain, or empty for every note).
bool forgetNotes(const QString &noteCondition, const QVariantList &params, QList<Key> *keys, QString *error);
// After the deletion (and any re-insert): the latest remaining price of each key.
bool recompute(const QList<Key> &keys, QString *error);
// A note as the store has just written it (names as stored, the date as
// its text in the table, the note's row ID).
struct StoredNote {
    QString deliveryNo;
    qlonglong noteId = 0;
    QString date;
    QString customer;
    struct Line {
        QString product;
        QString productKey; // NameKey::fold of the product
        QString unit;
        qint64 priceCents = 0;
    };
    QList<Line> lines;
};
// After a note was inserted: its lines become the last prices wherever the
// note is at least as late as the current source. Taken from what was
// written, so the lines are not read back.
bool noteStored(const StoredNote &note, QString *error);

// Refills the whole table from the notes; one transaction.
bool rebuild(QString *error);

// Changes whenever a last price may have changed, so caches can tell.
int generation();

// The picker's column of this customer's last prices; the prices of one
// customer are read once and kept until they change.
class PickerColumn
{
public:
    static constexpr int Column = 6;
    // Adds the heading "上次价格" after the picker's own columns.
    static void setup(ListGrid *picker);
    // Writes the customer's last price into every listed product (name in
    // column 2, unit in column 3) the customer has bought, from firstRow on
    // (rows listed later as the picker is scrolled).
    void annotate(ListGrid *picker, const QString &customer, int firstRow = 1);

private:
    QString m_customer;
    int m_generation = -1;
    // Product name as listed → (unit, price text). Looked up with the name as
    // listed, so a keystroke over every product allocates nothing per row.
    QHash<QString, QList<QPair<QString, QString>>> m_prices;
};

} // namespace CustomerPrices
