/*
 * Validates, numbers and stores delivery and return notes, and also updates, deletes and reads
 * them back, all on the shared connection. AddNote, UpdateNote, DeleteNote and DeleteAll each open
 * a Transaction and make every write inside it. prepare first turns grid lines into checked Money
 * figures, and checkReturn limits a return to what its source note has left. insertNote then
 * writes the main row and its detail rows with their costs, and CustomerPrices is kept in step.
 * Statements go through StatementCache; a failure comes back as a Result naming the row and column
 * at fault.
 */
#include "DeliveryStore.h"

#include "ADOHelper.h"
#include "Clock.h"
#include "CustomerPrices.h"
#include "Database.h"
#include "ServerDatabase.h"
#include "DeliveryNumber.h"
#include "DeliveryPeriod.h"
#include "GlobalHelper.h"
#include "Money.h"
#include "NameKey.h"
#include "ServerNumbering.h"
#include "SqlText.h"
#include "StatementCache.h"
#include "StoreQuery.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <algorithm>

// A line is blank when all five cells are empty after trimming; prepare and checkReturn skip such
// lines.
bool DeliveryLine::isBlank() const
{
    return product.trimmed().isEmpty() && unit.trimmed().isEmpty() && quantity.trimmed().isEmpty()
           && price.trimmed().isEmpty() && remark.trimmed().isEmpty();
}

namespace DeliveryStore {

namespace {

// A non-blank line with its parsed figures. line points into the note's list, so a PreparedLine is
// only valid while that note lives.
struct PreparedLine {
    const DeliveryLine *line;
    QString productKey; // the product name folded by the name rule, once
    Money quantity;
    Money price;
    Money amount;
};

Result fail(const QString &message)
{
    Result r;
    r.message = message;
    return r;
}

// Validates and computes the lines; on failure r carries the reason.
bool prepare(const DeliveryNote &note, QList<PreparedLine> *out, Money *total, Result *r)
{
    Money sum;
    // Messages give i + 1, counting blank rows too, so they name the row as the user sees it in
    // the grid; r->line stays 0-based.
    for (int i = 0; i < note.lines.size(); ++i) {
        const DeliveryLine &l = note.lines[i];
        if (l.isBlank())
            continue;
        // Checked before the figures: a line without a product is the fault
        // to name, whatever else it lacks.
        if (l.product.trimmed().isEmpty()) {
            r->message = QStringLiteral("第%1行的【名称及规格】未填写，请改正后再保存。").arg(i + 1);
            r->line = i;
            r->column = 1;
            return false;
        }
        // The product name is folded once here. lineCosts and CustomerPrices use productKey rather
        // than folding again on each lookup.
        PreparedLine p{&l, NameKey::fold(l.product), {}, {}, {}};
        // Quantity is checked before price, so a bad quantity is reported first. The column
        // numbers are the grid's.
        const struct {
            const QString *text;
            Money *value;
            int column;
            const char *name;
        } cells[] = {{&l.quantity, &p.quantity, 3, "数量"}, {&l.price, &p.price, 4, "单价"}};
        for (const auto &c : cells) {
            QString why;
            const auto v = Money::parseEntered(*c.text, &why);
            if (!v) {
                r->message = QStringLiteral("第%1行的【%2】%3，请改正后再保存。")
                                 .arg(i + 1)
                                 .arg(QString::fromUtf8(c.name), why);
                r->line = i;
                r->column = c.column;
                return false;
            }
            *c.value = *v;
        }
        // times and plus return nullopt on overflow. Either case makes this line the fault,
        // reported on the price column.
        const auto amount = p.price.times(p.quantity);
        const auto next = amount ? sum.plus(*amount) : std::nullopt;
        if (!amount || !next) {
            r->message = QStringLiteral("第%1行的金额过大，超出可以记录的范围。").arg(i + 1);
            r->line = i;
            r->column = 4;
            return false;
        }
        p.amount = *amount;
        sum = *next;
        out->append(p);
    }
    // A note with only blank lines, or none, is refused with EmptyNote, pointing at the first
    // row's product cell.
    if (out->isEmpty()) {
        r->message = EmptyNote;
        r->line = 0;
        r->column = 1;
        return false;
    }
    *total = sum;
    return true;
}

// The store's statements stay prepared for the connection's life.
bool run(const QString &sql, const QVariantList &params, QString *error, int *rows = nullptr)
{
    // rows is optional; the DELETE callers use it to learn whether anything was removed.
    QSqlQuery *q = StatementCache::get(sql, error);
    if (!q || !StatementCache::run(q, params, error))
        return false;
    if (rows)
        *rows = q->numRowsAffected();
    return true;
}

QString lineKey(const QString &product, const QString &unit)
{
    // Trimmed product and unit are joined by U+001F, so two different splits of the same text stay
    // apart as long as neither part holds that character. Case and width are kept as given here,
    // not folded.
    return product.trimmed() + QChar(0x1f) + unit.trimmed();
}

// The stored cost in cents as a 64-bit integer, or a NULL of that type.
QVariant costValue(const QVariant &stored)
{
    // A typed NULL: the server takes it for the BIGINT column as it is.
    return stored.isNull() ? QVariant(QMetaType::fromType<qlonglong>()) : QVariant(stored.toLongLong());
}

// What each line costs, kept with it so a later change of the catalogue
// leaves sold goods at the cost they had: the product's cost price now
// (its name compared as names are, its unit the line's), or for a return
// made from a stored note the cost of that note's line. NULL where none is
// known. Products are looked up a batch at a time through one prepared
// statement, not one query per line; the source note is the one the
// return's check has just read.
bool lineCosts(const QList<PreparedLine> &lines, const Returnable &source, QVariantList *costs, QString *error)
{
    // Source-note costs are entered first and win over the catalogue. They are keyed by the raw
    // trimmed product and unit.
    QHash<QString, QVariant> known; // lineKey → cents or NULL
    if (source.ok)
        for (const ReturnableLine &l : source.lines)
            known.insert(lineKey(l.product, l.unit), l.cost);
    // Each folded product appears once. A line whose raw name and unit matched a source line is
    // not looked up.
    QStringList names; // folded, each once, of the lines the source did not cost
    for (const PreparedLine &p : lines)
        if (!known.contains(lineKey(p.line->product, p.line->unit)) && !names.contains(p.productKey))
            names << p.productKey;
    // One SQL text with 16 placeholders serves every batch, so a single prepared statement is
    // reused. A short batch repeats its last name, which IN ignores. Example: 20 names run as one
    // batch of 16, then one of 4 names plus 12 repeats of the twentieth.
    constexpr int Batch = 16;
    static const QString sql = QStringLiteral("SELECT Name, Unit, CostPrice FROM tb_Product WHERE CostPrice IS NOT "
                                              "NULL AND NameKey IN (%1)")
                                   .arg(QStringList(Batch, QStringLiteral("?")).join(QStringLiteral(", ")));
    QHash<QString, QVariant> catalogue; // folded name + unit → cents
    for (int from = 0; from < names.size(); from += Batch) {
        QVariantList keys;
        for (int i = 0; i < Batch; ++i)
            keys << names.value(qMin(from + i, int(names.size()) - 1)); // the last one repeats to fill
        QSqlQuery *q = StatementCache::get(sql, error);
        if (!q || !StatementCache::run(q, keys, error))
            return false;
        // Rows are keyed by folded name and trimmed unit, so a line matches a product whose name
        // folds the same way and whose unit is equal after trimming.
        while (q->next())
            catalogue.insert(lineKey(NameKey::fold(q->value(0).toString()), q->value(1).toString()),
                             costValue(q->value(2)));
        // Releases the result set so the cached statement can run the next batch.
        q->finish();
    }
    costs->clear();
    // costs gets one entry per prepared line, in the same order, and insertNote reads it by index.
    // A line found in neither place gets a typed NULL.
    for (const PreparedLine &p : lines) {
        const auto fromSource = known.constFind(lineKey(p.line->product, p.line->unit));
        *costs << (fromSource != known.constEnd()
                       ? *fromSource
                       : catalogue.value(lineKey(p.productKey, p.line->unit), costValue({})));
    }
    return true;
}

// Writes the note and its lines; *stored gets what the last prices are
// made from, as written.
bool insertNote(const DeliveryNote &note, const QString &no, const QList<PreparedLine> &lines, Money total,
                const Returnable &source, CustomerPrices::StoredNote *stored, QString *error)
{
    QVariantList costs;
    if (!lineCosts(lines, source, &costs, error))
        return false;
    // The amount in words is computed once from the total, in the configured capital style.
    const QString words = GlobalHelper::MoneyToChinese(total, GlobalHelper::CapitalStyleSetting());
    const bool isReturn = note.kind == NoteKind::Return;
    const QString date = SqlText::dateTime(note.deliveryDate);
    const QString customer = note.customerName.trimmed();
    // SourceNO is written only for returns; a delivery gets an empty string even if the note
    // carried a source number.
    QSqlQuery *main = StatementCache::get(
        QStringLiteral("INSERT INTO tb_DeliveryMain (DeliveryNO, DeliveryDate, CustomerName, CustomerRealName, "
                       "CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, Remark, CreateRealName, "
                       "NoteKind, SourceNO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING ID"),
        error);
    if (!main
        || !StatementCache::run(main,
                                {no, date, customer, note.customerRealName, note.customerPhone, note.customerAddress,
                                 total.toText(), words, note.remark, note.createRealName, isReturn ? 1 : 0,
                                 isReturn ? note.sourceNo.trimmed() : QString()},
                                error))
        return false;
    // The row's ID comes back with the insert: on the server another
    // question would cost a round trip.
    *stored = {no, main->next() ? main->value(0).toLongLong() : 0, date, customer, {}};
    // If the insert returned no row, the stored ID is 0. finish frees the cached statement before
    // the detail rows are written.
    main->finish();
    QList<QVariantList> rows;
    rows.reserve(lines.size());
    int index = 0;
    for (const PreparedLine &p : lines) {
        const QStringList digits = GlobalHelper::MoneyDigitColumns(p.amount); // Money1..Money9
        const QString product = p.line->product.trimmed(), unit = p.line->unit.trimmed();
        QVariantList values{++index, no, product, unit, p.price.toText(), p.quantity.toText(), p.amount.toText(),
                            p.line->remark.trimmed()};
        // The column list runs from Money9 down to Money1, so the digit texts are appended from
        // the last to the first. A missing entry becomes an empty string.
        for (int d = 8; d >= 0; --d)
            values << digits.value(d);
        values << costs.value(index - 1);
        rows.append(std::move(values));
        stored->lines.append({product, p.productKey, unit, p.price.cents()});
    }
    // All detail rows go through runRows at 18 values per row: index, number, product, unit,
    // price, quantity, amount, remark, nine digit columns and cost.
    return StatementCache::runRows(QStringLiteral("INSERT INTO tb_DeliveryDetail (\"index\", DeliveryNO, Product, "
                                                  "ProUnit, Price, Num, SubTotal, Remark, Money9, Money8, Money7, "
                                                  "Money6, Money5, Money4, Money3, Money2, Money1, CostPrice) VALUES "),
                                   18, QString(), rows, error);
}

bool exists(const QString &no, QString *error, bool *found)
{
    // Compares the folded key, so two numbers that fold alike under the name rule count as the
    // same number.
    QSqlQuery *q = StatementCache::get(QStringLiteral("SELECT 1 FROM tb_DeliveryMain WHERE DeliveryNOKey = ? LIMIT 1"),
                                       error);
    if (!q || !StatementCache::run(q, {NameKey::fold(no)}, error))
        return false;
    *found = q->next();
    q->finish();
    return true;
}

bool addCustomerIfNew(const DeliveryNote &note, QString *error)
{
    const QString name = note.customerName.trimmed();
    if (name.isEmpty())
        return true; // a note without a customer adds no nameless customer
    // A customer is matched by folded name. Only an unknown one is added, with an empty code and
    // the note's contact details.
    QSqlQuery *q =
        StatementCache::get(QStringLiteral("SELECT 1 FROM tb_Customer WHERE CustomerNameKey = ? LIMIT 1"), error);
    if (!q || !StatementCache::run(q, {NameKey::fold(name)}, error))
        return false;
    const bool known = q->next();
    q->finish();
    if (known)
        return true;
    return run(QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName, CustomerRealName, CustomerPhone, "
                              "CustomerAddress) VALUES (?, ?, ?, ?, ?)"),
               {QStringLiteral(""), name, note.customerRealName, note.customerPhone, note.customerAddress}, error);
}

// Detail rows go first, then the main row. removed counts main rows only, so 0 means the note was
// already gone.
bool deleteNote(const QString &no, QString *error, int *removed)
{
    return run(QStringLiteral("DELETE FROM tb_DeliveryDetail WHERE DeliveryNO = ?"), {no}, error)
           && run(QStringLiteral("DELETE FROM tb_DeliveryMain WHERE DeliveryNO = ?"), {no}, error, removed);
}

// A quantity that cannot be parsed, NULL included, counts as zero.
Money quantityOf(const QVariant &v)
{
    return Money::parse(v.toString()).value_or(Money());
}

// Reads what the source note allows; inside a store's transaction, on the
// server with the source row locked so two returns from it take turns.
bool readReturnable(const QString &sourceNo, const QString &exceptNo, bool lock, Returnable *out, QString *error)
{
    QSqlQuery q(Database::connection());
    q.setForwardOnly(true);
    // FOR UPDATE is added only on the server and only when lock is asked for; ReturnableOf reads
    // without a lock.
    const QString lockSql = lock && Database::isServer() ? QStringLiteral(" FOR UPDATE") : QString();
    if (!RunStoreQuery(q,
                       QStringLiteral("SELECT NoteKind, CustomerName, CustomerRealName, CustomerPhone, "
                                      "CustomerAddress FROM tb_DeliveryMain WHERE DeliveryNO = ?")
                           + lockSql,
                       {sourceNo}, error))
        return false;
    // A missing source, or a source that is a return, is not a database error. The call succeeds
    // without setting ok, and message says why; checkReturn passes that message on to the user.
    if (!q.next()) {
        out->message = QStringLiteral("原送货单 %1 不存在（可能已被删除），不能按原单退货。").arg(sourceNo);
        return true;
    }
    if (q.value(0).toInt() != 0) {
        out->message = QStringLiteral("%1 是退货单，只能按送货单退货。").arg(sourceNo);
        return true;
    }
    out->customerName = q.value(1).toString();
    out->customerRealName = q.value(2).toString();
    out->customerPhone = q.value(3).toString();
    out->customerAddress = q.value(4).toString();
    q.finish();
    // Maps each product-and-unit key to its index in out->lines, so repeated lines of the source
    // merge into one entry.
    QHash<QString, int> at;
    if (!RunStoreQuery(q,
                       QStringLiteral("SELECT Product, ProUnit, Num, Price, CostPrice FROM tb_DeliveryDetail "
                                      "WHERE DeliveryNO = ? ORDER BY \"index\", ID"),
                       {sourceNo}, error))
        return false;
    while (q.next()) {
        const QString key = lineKey(q.value(0).toString(), q.value(1).toString());
        auto it = at.constFind(key);
        if (it == at.constEnd()) {
            it = at.insert(key, int(out->lines.size()));
            // The first line of a key creates the entry with that line's price and cost; later
            // lines of the same key only add to its quantity.
            out->lines.append({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                               quantityOf(q.value(3)), Money(), Money(), costValue(q.value(4))});
        }
        ReturnableLine &l = out->lines[*it];
        // Quantities add as cents: 2.5 and 1.25 give 375 hundredths, which is 3.75.
        l.delivered = Money::fromCents(l.delivered.cents() + quantityOf(q.value(2)).cents());
    }
    // Summed per product and unit by the database, in whole hundredths: a
    // note returned in many parts would otherwise be read line by line at
    // every store.
    if (!RunStoreQuery(q,
                       QStringLiteral("SELECT d.Product, d.ProUnit, SUM(CAST(ROUND(d.Num * 100) AS BIGINT)) "
                                      "FROM tb_DeliveryDetail d "
                                      "JOIN tb_DeliveryMain m ON m.DeliveryNO = d.DeliveryNO "
                                      "WHERE m.SourceNO = ? AND m.NoteKind = 1 AND m.DeliveryNO <> ? "
                                      "GROUP BY d.Product, d.ProUnit"),
                       {sourceNo, exceptNo}, error))
        return false;
    // Returned totals for products that are not on the source note are ignored. exceptNo leaves
    // out the note being edited, so its own old quantities do not count against it.
    while (q.next()) {
        const auto it = at.constFind(lineKey(q.value(0).toString(), q.value(1).toString()));
        if (it == at.constEnd())
            continue;
        ReturnableLine &l = out->lines[*it];
        l.returned = Money::fromCents(l.returned.cents() + q.value(2).toLongLong());
    }
    // ok is set only after all three reads have succeeded.
    out->ok = true;
    return true;
}

// A return from a stored note: every line a product of that note, and no
// product more than it has left. The row and field at fault are named.
bool checkReturn(const DeliveryNote &note, const QString &exceptNo, Result *r, Returnable *read, QString *error)
{
    // Only a return with a source number is checked; a delivery or a free return passes.
    const QString source = note.sourceNo.trimmed();
    if (note.kind != NoteKind::Return || source.isEmpty())
        return true;
    if (!readReturnable(source, exceptNo, true, read, error))
        return false;
    const Returnable &from = *read;
    // The source's refusal becomes the Result message with no row named. Callers stop on a
    // non-empty message.
    if (!from.ok) {
        r->message = from.message;
        return true;
    }
    // Sums quantities per key across the whole note, so two lines of one product are checked
    // together against what is left. Example: with 3 left, lines of 2 and 2 reach 4 on the second
    // line, which is refused.
    QHash<QString, qint64> asked;
    for (int i = 0; i < note.lines.size(); ++i) {
        const DeliveryLine &l = note.lines[i];
        if (l.isBlank())
            continue;
        const QString key = lineKey(l.product, l.unit);
        // Matches by the trimmed product and unit as lineKey builds them, the same key the source
        // lines were merged under.
        const auto it = std::find_if(from.lines.cbegin(), from.lines.cend(), [&](const ReturnableLine &f) {
            return lineKey(f.product, f.unit) == key;
        });
        if (it == from.lines.cend()) {
            r->message = QStringLiteral("第%1行的【名称及规格】“%2”（%3）不在原送货单 %4 中，退货单未保存。")
                             .arg(i + 1)
                             .arg(l.product.trimmed(), l.unit.trimmed(), source);
            r->line = i;
            r->column = 1;
            return true;
        }
        // A quantity that cannot be parsed counts as zero here; in the store paths prepare has
        // already refused such lines.
        const qint64 total = (asked[key] += Money::parseEntered(l.quantity).value_or(Money()).cents());
        if (total > it->left().cents()) {
            r->message = QStringLiteral("第%1行的【数量】超过可退数量：原送货单 %2 送货 %3，已退 %4，最多还能退 %5。"
                                        "\n退货单未保存，请改正后再保存。")
                             .arg(i + 1)
                             .arg(source, it->delivered.toQuantityText(), it->returned.toQuantityText(),
                                  it->left().toQuantityText());
            r->line = i;
            r->column = 3;
            return true;
        }
    }
    return true;
}

// Prefixes a database error with the step that failed, and tells the user the entry stays on
// screen.
Result storeFailed(const QString &what, const QString &error)
{
    return fail(QStringLiteral("%1失败，送货单未保存，输入的内容仍保留在界面上。\n\n%2").arg(what, error));
}

} // namespace

Result CheckLines(const DeliveryNote &note)
{
    // Runs prepare alone, without touching the database, to check the grid.
    Result r;
    QList<PreparedLine> lines;
    Money total;
    r.ok = prepare(note, &lines, &total, &r);
    return r;
}

Result AddNote(const DeliveryNote &note)
{
    Result r;
    QList<PreparedLine> lines;
    Money total;
    if (!prepare(note, &lines, &total, &r))
        return r;

    // On the shared server the numbering row is read locked inside the
    // transaction, so a second PC storing now waits and then takes the next number.
    const bool shared = ServerNumbering::active();
    // Every later step runs inside this transaction; any return before commit leaves it
    // uncommitted.
    Transaction tx;
    if (!tx.started())
        return storeFailed(QStringLiteral("开始保存"), Database::plainError(Database::connection().lastError()));
    QString error;
    Returnable source;
    // The return check runs inside the transaction, so the lock on the source row is held until
    // commit.
    if (!checkReturn(note, QString(), &r, &source, &error))
        return storeFailed(QStringLiteral("读取原送货单"), error);
    if (!r.message.isEmpty())
        return r;
    std::optional<DeliveryNOSettings> locked;
    // A failed locked read stops the store before any number is chosen.
    if (shared && !(locked = ServerNumbering::read(true, &error, note.kind)))
        return storeFailed(QStringLiteral("读取送货单号"), error);
    const DeliveryNOSettings settings = shared ? *locked : GlobalHelper::ReadDeliveryNOSettings(note.kind);
    QString counter = settings.counter;
    const bool counterOk = GlobalHelper::NextCounterText(counter).has_value();
    // A counter that cannot advance would give one note a number and then
    // refuse every later one; say so before anything is stored.
    if (!counterOk)
        return fail(QStringLiteral("送货单号的起始数“%1”无效，送货单未保存。\n请在【送货单号】设置中填写由数字组成的起始数。")
                        .arg(counter));
    // A number typed on the note is kept; otherwise the counter's number is used.
    QString no = note.deliveryNo.trimmed();
    if (no.isEmpty())
        no = GlobalHelper::ComposeDeliveryNO(settings, counter, Clock::today());

    // A taken number gives way to the first free one from the counter on:
    // the counter's own number first, so none is skipped. The counter then
    // moves past the one used.
    bool fromCounter = no == GlobalHelper::ComposeDeliveryNO(settings, counter, Clock::today());
    // Example: counter 0007, with 0007 and 0008 taken. 0007 is taken, so the counter steps to
    // 0008, which is taken too, then to 0009, which is free. The note gets 0009 and the counter
    // later moves to 0010. A typed number that is taken switches to the counter's own number
    // first, without stepping.
    for (int guard = 0;; ++guard) {
        bool taken = false;
        if (!exists(no, &error, &taken))
            return storeFailed(QStringLiteral("检查送货单号"), error);
        if (!taken)
            break;
        if (fromCounter) {
            const auto next = GlobalHelper::NextCounterText(counter);
            if (!next || guard > 100000)
                return fail(
                    QStringLiteral("送货单号 %1 已经存在，且无法自动取得新的单号。\n请在【送货单号】设置中检查编号规则。")
                        .arg(no));
            counter = *next;
        }
        fromCounter = true;
        no = GlobalHelper::ComposeDeliveryNO(settings, counter, Clock::today());
    }
    CustomerPrices::StoredNote stored;
    // Writes the note, then a new customer if needed, then the customer's last prices for
    // deliveries only; returns leave the last prices alone.
    if (!insertNote(note, no, lines, total, source, &stored, &error) || !addCustomerIfNew(note, &error)
        || (note.kind == NoteKind::Delivery && !CustomerPrices::noteStored(stored, &error)))
        return storeFailed(QStringLiteral("保存送货单"), error);
    const auto advanced = GlobalHelper::NextCounterText(counter);
    // With shared numbering, the row moves past the number used inside the same transaction.
    if (shared && (!advanced || !ServerNumbering::setCounter(*advanced, &error, note.kind)))
        return storeFailed(QStringLiteral("更新送货单号"), error);
    if (!tx.commit())
        return storeFailed(QStringLiteral("提交"), tx.error());

    r.ok = true;
    r.deliveryNo = no;
    // Shared numbering has already moved; the local settings file is updated only after commit.
    if (shared)
        return r;
    // The counter lives in the settings file, outside the transaction: it
    // moves only once the note is safely stored.
    const auto next = GlobalHelper::NextCounterText(counter);
    if (!next || !GlobalHelper::SetDeliveryNOBeginNum(*next, note.kind))
        r.message = QStringLiteral("送货单已保存，但无法更新设置文件中的起始编号。");
    return r;
}

Result UpdateNote(const QString &loadedNo, const DeliveryNote &note)
{
    // Only admins may edit, and this is checked before anything is read.
    if (!GlobalHelper::IsAdmin())
        return fail(AdminOnlyEdit);
    Result r;
    QList<PreparedLine> lines;
    Money total;
    if (!prepare(note, &lines, &total, &r))
        return r;
    Transaction tx;
    if (!tx.started())
        return storeFailed(QStringLiteral("开始保存"), Database::plainError(Database::connection().lastError()));
    QString error;
    Returnable source;
    // loadedNo is passed as exceptNo, so the note's own earlier quantities are not counted as
    // already returned.
    if (!checkReturn(note, loadedNo, &r, &source, &error))
        return storeFailed(QStringLiteral("读取原送货单"), error);
    if (!r.message.isEmpty())
        return r;
    int removed = 0;
    QList<CustomerPrices::Key> priceKeys;
    // The note's old price entries are forgotten and its rows deleted. The customer-price keys
    // they touched are collected so they can be recomputed once the new rows are in.
    if (!CustomerPrices::forgetNotes(QStringLiteral(" WHERE DeliveryNO = ?"), {loadedNo}, &priceKeys, &error)
        || !deleteNote(loadedNo, &error, &removed))
        return storeFailed(QStringLiteral("修改送货单"), error);
    // No main row removed means the note is gone, and nothing new is written.
    if (removed == 0)
        return fail(QStringLiteral("送货单 %1 已不存在（可能已被删除），无法修改。").arg(loadedNo));
    CustomerPrices::StoredNote stored;
    // The note is written again under loadedNo, so its number never changes when edited. Prices
    // are recomputed before the delivery's new last prices are recorded.
    if (!insertNote(note, loadedNo, lines, total, source, &stored, &error)
        || !CustomerPrices::recompute(priceKeys, &error)
        || (note.kind == NoteKind::Delivery && !CustomerPrices::noteStored(stored, &error)))
        return storeFailed(QStringLiteral("修改送货单"), error);
    if (!tx.commit())
        return storeFailed(QStringLiteral("提交"), tx.error());
    r.ok = true;
    r.deliveryNo = loadedNo;
    return r;
}

Result DeleteNote(const QString &deliveryNo)
{
    if (!GlobalHelper::IsAdmin())
        return fail(AdminOnlyDelete);
    Transaction tx;
    QString error;
    int removed = 0;
    QList<CustomerPrices::Key> priceKeys;
    // A failure at any step leaves the transaction uncommitted. The message uses that step's error
    // when there is one, and the transaction's error otherwise.
    if (!tx.started()
        || !CustomerPrices::forgetNotes(QStringLiteral(" WHERE DeliveryNO = ?"), {deliveryNo}, &priceKeys, &error)
        || !deleteNote(deliveryNo, &error, &removed) || !CustomerPrices::recompute(priceKeys, &error) || !tx.commit())
        return fail(QStringLiteral("删除送货单失败，数据未改动。\n\n%1").arg(error.isEmpty() ? tx.error() : error));
    Result r;
    r.ok = true;
    r.deliveryNo = deliveryNo;
    r.count = removed;
    return r;
}

Result DeleteAll(const DeliveryPeriod::Bounds &period)
{
    if (!GlobalHelper::IsAdmin())
        return fail(AdminOnlyDelete);
    QVariantList params;
    // One clause with one parameter list serves the price cleanup and both deletes. Detail rows
    // are chosen through the main table, so they must go before the main rows.
    const QString where = DeliveryPeriod::condition(period, &params);
    Transaction tx;
    QString error;
    int removed = 0;
    QList<CustomerPrices::Key> priceKeys;
    const bool ok = tx.started() && CustomerPrices::forgetNotes(where, params, &priceKeys, &error)
                    && run(QStringLiteral("DELETE FROM tb_DeliveryDetail WHERE DeliveryNO IN "
                                          "(SELECT DeliveryNO FROM tb_DeliveryMain") + where + QLatin1Char(')'),
                           params, &error)
                    && run(QStringLiteral("DELETE FROM tb_DeliveryMain") + where, params, &error, &removed)
                    && CustomerPrices::recompute(priceKeys, &error) && tx.commit();
    if (!ok)
        return fail(QStringLiteral("删除送货单失败，数据未改动。\n\n%1").arg(error.isEmpty() ? tx.error() : error));
    Result r;
    r.ok = true;
    r.count = removed;
    return r;
}

Returnable ReturnableOf(const QString &sourceNo, const QString &exceptNo)
{
    Returnable r;
    QString error;
    // A read failure comes back as a Returnable with ok false, carrying the database error as its
    // message.
    if (!readReturnable(sourceNo.trimmed(), exceptNo, false, &r, &error)) {
        r.ok = false;
        r.message = error;
    }
    return r;
}

bool NoteExists(const QString &deliveryNo)
{
    QString error;
    bool found = false;
    // A failed lookup counts as not existing.
    return exists(deliveryNo, &error, &found) && found;
}

std::optional<CustomerDetails> FindCustomer(const QString &typed)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QSqlQuery q;
    // Matches the typed text as a code or by folded name. LIMIT 2 is enough to tell one match from
    // several.
    if (!ADOHelper::GetQuery(q,
                             QStringLiteral("SELECT CustomerName, CustomerRealName, CustomerPhone, CustomerAddress "
                                            "FROM tb_Customer WHERE Code = ? OR CustomerNameKey = ? LIMIT 2"),
                             {text, NameKey::fold(text)})
        || !q.next())
        return std::nullopt;
    CustomerDetails c{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
    if (q.next())
        return std::nullopt; // a code of one customer that is another one's name: ambiguous
    return c;
}

std::optional<DeliveryNote> LoadNote(const QString &deliveryNo)
{
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q,
                             QStringLiteral("SELECT DeliveryNO, DeliveryDate, CustomerName, CustomerRealName, "
                                            "CustomerPhone, CustomerAddress, TotalMoney, TotalMoneyBig, Remark, "
                                            "CreateRealName, NoteKind, SourceNO FROM tb_DeliveryMain "
                                            "WHERE DeliveryNO = ?"),
                             {deliveryNo})
        || !q.next())
        return std::nullopt;
    DeliveryNote n;
    n.deliveryNo = q.value(0).toString();
    // A date that does not match SqlText::DateTimeFormat gives an invalid QDateTime.
    n.deliveryDate = QDateTime::fromString(q.value(1).toString(), SqlText::DateTimeFormat);
    n.customerName = q.value(2).toString();
    n.customerRealName = q.value(3).toString();
    n.customerPhone = q.value(4).toString();
    n.customerAddress = q.value(5).toString();
    // The total goes through Money so it shows in Money's text form; a value that cannot be read
    // shows as zero.
    n.totalMoney = Money::parse(q.value(6).toString()).value_or(Money()).toText();
    n.totalMoneyBig = q.value(7).toString();
    n.remark = q.value(8).toString();
    n.createRealName = q.value(9).toString();
    // Any NoteKind value other than 1 reads as a delivery.
    n.kind = q.value(10).toInt() == 1 ? NoteKind::Return : NoteKind::Delivery;
    n.sourceNo = q.value(11).toString();
    QSqlQuery d;
    // A failed detail read loses the whole note, not just its lines.
    if (!ADOHelper::GetQuery(d,
                             QStringLiteral("SELECT Product, ProUnit, Num, Price, Remark FROM tb_DeliveryDetail "
                                            "WHERE DeliveryNO = ? ORDER BY \"index\", ID"),
                             {deliveryNo}))
        return std::nullopt;
    while (d.next()) {
        DeliveryLine l;
        l.product = d.value(0).toString();
        l.unit = d.value(1).toString();
        l.quantity = d.value(2).toString(); // as stored: 2 reads as "2", 2.5 as "2.5"
        // The price goes through Money in the same way as the total, unlike the quantity, which is
        // shown as stored.
        l.price = Money::parse(d.value(3).toString()).value_or(Money()).toText();
        l.remark = d.value(4).toString();
        n.lines << l;
    }
    return n;
}

} // namespace DeliveryStore
