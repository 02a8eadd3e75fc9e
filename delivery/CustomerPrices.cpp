#include "CustomerPrices.h"

#include "ADOHelper.h"
#include "Database.h"
#include "StatementCache.h"
#include "IniHelper.h"
#include "ListGrid.h"
#include "NameKey.h"
#include "Schema.h"
#include "ServerDatabase.h"
#include "StoreQuery.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>

#include <atomic>

namespace CustomerPrices
{

namespace
{

std::atomic<int> g_generation{0};

const QString Main = QStringLiteral("Main");

} // namespace

bool enabled()
{
    return IniHelper::ReadIniBool(Main, SettingKey, true);
}

bool setEnabled(bool on)
{
    return IniHelper::WriteIniBool(Main, SettingKey, on);
}

int generation()
{
    return g_generation.load();
}

std::optional<LastPrice> lookup(const QString &customer, const QString &product, const QString &unit)
{
    const QString c = customer.trimmed(), p = product.trimmed();
    if (c.isEmpty() || p.isEmpty())
        return std::nullopt;
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    QString error;
    if (!RunStoreQuery(q,
                       QStringLiteral("SELECT PriceCents, DeliveryNO, DeliveryDate FROM tb_CustomerPrice "
                                      "WHERE CustomerNameKey = ? AND ProductKey = ? AND ProUnit = ?"),
                       {NameKey::fold(c), NameKey::fold(p), unit.trimmed()}, &error) ||
        !q.next())
        return std::nullopt;
    LastPrice r;
    r.price = Money::fromCents(q.value(0).toLongLong());
    r.deliveryNo = q.value(1).toString();
    // Only the day is shown; parsing the whole stored time would cost more than the lookup.
    r.date = QDate::fromString(q.value(2).toString().left(10), Qt::ISODate);
    return r;
}

QString statusText(const LastPrice &p)
{
    return QStringLiteral("上次价格 %1（%2，单号 %3）")
        .arg(p.price.toText(), p.date.toString(QStringLiteral("yyyy-MM-dd")), p.deliveryNo);
}

Choice choose(const QString &customer, const QString &product, const QString &unit, const QString &listPrice)
{
    if (enabled())
        if (const auto last = lookup(customer, product, unit))
            return {last->price.toText(), statusText(*last)};
    return {listPrice, QString()};
}

bool forgetNotes(const QString &noteCondition, const QVariantList &params, QList<Key> *keys, QString *error)
{
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    ++g_generation;
    if (noteCondition.isEmpty()) {
        // Every note goes: nothing is left to recompute.
        keys->clear();
        return RunStoreQuery(q, QStringLiteral("DELETE FROM tb_CustomerPrice"), {}, error);
    }
    const QString source = QStringLiteral(" WHERE DeliveryNO IN (SELECT DeliveryNO FROM tb_DeliveryMain") +
                           noteCondition + QLatin1Char(')');
    if (!RunStoreQuery(q, QStringLiteral("SELECT CustomerNameKey, ProductKey, ProUnit FROM tb_CustomerPrice") + source,
                       params, error))
        return false;
    while (q.next())
        keys->append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString()});
    QSqlQuery d(Database::connection());
    return RunStoreQuery(d, QStringLiteral("DELETE FROM tb_CustomerPrice") + source, params, error);
}

bool recompute(const QList<Key> &keys, QString *error)
{
    ++g_generation;
    QSqlQuery q(Database::connection());
    for (const Key &k : keys)
        if (!RunStoreQuery(q, Schema::customerPriceLatestSql(), {k.customer, k.unit, k.product}, error))
            return false;
    return true;
}

namespace
{

// Updates the rows of *rows (upsert order: customer key, product key, unit,
// customer, product, cents, number, date, note ID) that already have a last
// price, where this note is at least as late, and leaves in *rows those it
// did not update.
bool takeOverExisting(const QString &customerKey, QList<QVariantList> *rows, QString *error)
{
    QList<QVariantList> values;
    for (const QVariantList &r : std::as_const(*rows))
        values.append({customerKey, r[1], r[2], r[5], r[6], r[7], r[8]});
    QSet<QString> taken;
    const auto key = [](const QString &product, const QString &unit) { return product + QChar(0x1f) + unit; };
    if (!StatementCache::runRows(
            QStringLiteral("UPDATE tb_CustomerPrice AS p SET PriceCents = v.cents, DeliveryNO = v.no, "
                           "DeliveryDate = v.day, NoteID = v.id FROM (VALUES "),
            QStringLiteral("(?, ?, ?, ?::bigint, ?, ?, ?::bigint)"),
            QStringLiteral(") AS v(ck, pk, unit, cents, no, day, id) WHERE p.CustomerNameKey = v.ck AND "
                           "p.ProductKey = v.pk AND p.ProUnit = v.unit AND (p.DeliveryDate < v.day OR "
                           "(p.DeliveryDate = v.day AND p.NoteID <= v.id)) RETURNING p.ProductKey, p.ProUnit"),
            values, [&](const QSqlQuery &q) { taken.insert(key(q.value(0).toString(), q.value(1).toString())); },
            error))
        return false;
    rows->removeIf([&](const QVariantList &r) { return taken.contains(key(r[1].toString(), r[2].toString())); });
    return true;
}

} // namespace

bool noteStored(const StoredNote &note, QString *error)
{
    ++g_generation;
    const QString customer = note.customer.trimmed();
    if (customer.isEmpty())
        return true;
    const QString customerKey = NameKey::fold(customer);
    // Later lines of the same note win: the same note counts as "at least as
    // late". One key once per statement, or the upsert would meet its own row.
    QList<QVariantList> rows;
    QHash<QString, qsizetype> at;
    for (const StoredNote::Line &l : note.lines) {
        const QString product = l.product.trimmed();
        if (product.isEmpty())
            continue;
        const QString unit = l.unit.trimmed();
        QVariantList row{customerKey, l.productKey, unit, customer, product, l.priceCents, note.deliveryNo,
                         note.date, note.noteId};
        const QString key = l.productKey + QChar(0x1f) + unit;
        const auto it = at.constFind(key);
        if (it == at.constEnd()) {
            at.insert(key, rows.size());
            rows.append(std::move(row));
        } else {
            rows[*it] = std::move(row);
        }
    }
    // On the server the insert half of an upsert runs the key triggers (the
    // name rule, twice a row) even where the row exists and the conflict
    // turns it into an update. Rows that exist are updated first, by key;
    // only the rest go through the upsert.
    if (Database::isServer() && !takeOverExisting(customerKey, &rows, error))
        return false;
    // A row is taken over only by a note at least as late; the names stay as
    // first written, and the keys find them whatever the width.
    return StatementCache::runRows(
        QStringLiteral("INSERT INTO tb_CustomerPrice (CustomerNameKey, ProductKey, ProUnit, CustomerName, Product, "
                       "PriceCents, DeliveryNO, DeliveryDate, NoteID) VALUES "),
        9,
        QStringLiteral(" ON CONFLICT (CustomerNameKey, ProductKey, ProUnit) DO UPDATE SET "
                       "PriceCents = excluded.PriceCents, DeliveryNO = excluded.DeliveryNO, "
                       "DeliveryDate = excluded.DeliveryDate, NoteID = excluded.NoteID "
                       "WHERE tb_CustomerPrice.DeliveryDate < excluded.DeliveryDate OR "
                       "(tb_CustomerPrice.DeliveryDate = excluded.DeliveryDate AND "
                       "tb_CustomerPrice.NoteID <= excluded.NoteID)"),
        rows, error);
}

bool rebuild(QString *error)
{
    ++g_generation;
    Transaction tx;
    QSqlQuery q(Database::connection());
    if (!tx.started()) {
        *error = Database::connection().lastError().text();
        return false;
    }
    if (!RunStoreQuery(q, QStringLiteral("DELETE FROM tb_CustomerPrice"), {}, error) ||
        !RunStoreQuery(q, Schema::customerPriceFillSql(), {}, error))
        return false;
    if (!tx.commit()) {
        *error = Database::connection().lastError().text();
        return false;
    }
    return true;
}

void PickerColumn::setup(ListGrid *picker)
{
    QStringList headings = picker->headings().mid(0, Column);
    while (headings.size() < Column)
        headings << QString();
    picker->setColumns(Column + 1);
    picker->setHeadings(headings << QStringLiteral("上次价格"));
    picker->setColumnWidthPx(Column, 90);
    picker->setColumnAlignment(Column, Qt::AlignRight | Qt::AlignVCenter);
}

void PickerColumn::annotate(ListGrid *picker, const QString &customer, int firstRow)
{
    const QString c = NameKey::fold(customer);
    if (c != m_customer || m_generation != generation()) {
        m_customer = c;
        m_generation = generation();
        m_prices.clear();
        if (!c.isEmpty()) {
            QSqlQuery q(Database::connection());
            q.setForwardOnly(true);
            QString error;
            // Under the product's name as the picker lists it, which may be
            // written in another width than on the note.
            if (RunStoreQuery(q,
                              QStringLiteral("SELECT COALESCE(p.Name, cp.Product), cp.ProUnit, cp.PriceCents "
                                             "FROM tb_CustomerPrice cp LEFT JOIN tb_Product p ON p.NameKey = "
                                             "cp.ProductKey WHERE cp.CustomerNameKey = ?"),
                              {c}, &error))
                while (q.next())
                    m_prices[q.value(0).toString()].append(
                        {q.value(1).toString(), Money::fromCents(q.value(2).toLongLong()).toText()});
        }
    }
    if (m_prices.isEmpty() || picker->columns() <= Column)
        return;
    // Only the products this customer bought are written, one cell each.
    for (int r = qMax(1, firstRow); r < picker->rows(); ++r) {
        const auto it = m_prices.constFind(picker->cell(r, 2));
        if (it == m_prices.constEnd())
            continue;
        const QString unit = picker->cell(r, 3);
        for (const auto &[u, price] : *it)
            if (u == unit)
                picker->setCell(r, Column, price);
    }
}

} // namespace CustomerPrices
