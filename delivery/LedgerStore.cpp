/*
 * Records customer receipts in tb_Receipt and works out what each customer owes: signed note
 * totals from tb_DeliveryMain less receipts, matched by the folded name key. Every change goes
 * through write(), which checks the receipt with problem() and then, in one transaction, settles
 * the customer's stored spelling, runs the statement, checks that a row was hit and commits. The
 * lists fill a flat vector of grid cells, eight per receipt, with a count and a cent-exact total.
 * BuildStatement reads an opening balance, the period's notes (optionally with their lines) and
 * receipts, then merges them by time and carries a running balance. LedgerOf, Balances and
 * balanceText/balanceWords give the same balance per customer, with a negative one shown as 预收.
 */
#include "LedgerStore.h"

#include "ADOHelper.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "DeliveryNote.h"
#include "GridModel.h"
#include "LongQuery.h"
#include "NameKey.h"
#include "SqlText.h"
#include "StoreQuery.h"

#include <QSqlError>
#include <QSqlQuery>

#include <algorithm>
#include <cmath>

namespace LedgerStore
{

namespace
{

// A refusal that carries only its message; every other field keeps its default.
Result fail(const QString &message)
{
    Result r;
    r.message = message;
    return r;
}

// Forward-only because each result here is read once, front to back.
bool run(QSqlQuery &q, const QString &sql, const QVariantList &params, QString *error)
{
    q.setForwardOnly(true);
    return RunStoreQuery(q, sql, params, error);
}

// The statement's reads: under a LongQuery on the server kind 取消 can stop them.
bool read(QSqlQuery &q, const QString &sql, const QVariantList &params, QString *error)
{
    // Goes through LongQuery::select rather than run(), so these statement reads can be stopped.
    // The error is turned into plain words before it reaches the caller.
    QSqlError e;
    if (LongQuery::select(q, sql, params, &e))
        return true;
    // In the user's words: a server out of reach is no driver message.
    *error = Database::plainError(e);
    return false;
}

// A sum of whole cents: an integer, or a floating-point number holding one
// exactly (the engine sums rounded numeric columns that way).
qint64 cents(const QVariant &v)
{
    // Rounds instead of truncating, so a double sum such as 1234.9999999 becomes 1235 cents, not
    // 1234.
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

// Note totals are stored as two-decimal numbers; this reads one back exactly.
Money noteTotal(const QVariant &v)
{
    // Parses the stored text rather than taking a double, so 0.29 stays 29 cents. Text that does
    // not parse reads as zero.
    return Money::parse(v.toString()).value_or(Money());
}

// Checks a receipt before it is written; empty when it is fine.
QString problem(const Receipt &r)
{
    // The checks run in this order, so only the first problem is reported. A negative amount gets
    // its own message before zero is refused.
    if (r.customer.trimmed().isEmpty())
        return QStringLiteral("提示: 请填写客户名称！");
    if (!r.date.isValid())
        return QStringLiteral("提示: 收款日期无效！");
    if (r.amount.cents() < 0)
        return NegativeReceipt;
    if (r.amount.cents() == 0)
        return QStringLiteral("提示: 收款金额必须大于0！");
    // The method must be one of methods() exactly. An empty method means none was chosen.
    if (!methods().contains(r.method))
        return QStringLiteral("提示: 请选择收款方式！");
    return QString();
}

Result changeFailed(const QString &what, const QString &error)
{
    // Example: what = 保存收款记录 gives "保存收款记录失败，数据未改动。" followed by a blank line and the error.
    return fail(QStringLiteral("%1失败，数据未改动。\n\n%2").arg(what, error));
}

// The customer of the list the typed name (or code) is, by the customer
// name rule; empty when there is none or the code is ambiguous.
bool customerOf(const QString &typed, QString *name, QString *error)
{
    // Cleared first, so a true return with an empty name means no customer was found.
    name->clear();
    QSqlQuery q(Database::connection());
    // The name first: a code that is also another customer's name is that name.
    if (!run(q, QStringLiteral("SELECT CustomerName FROM tb_Customer WHERE CustomerNameKey = ?"),
             {NameKey::fold(typed)}, error))
        return false;
    // The folded name is tried before the code. Only the first matching row is used.
    if (q.next()) {
        *name = q.value(0).toString();
        return true;
    }
    // The code is compared trimmed, not folded. Code <> '' keeps an empty input from matching
    // customers who have no code. LIMIT 2 is enough to tell one match from several.
    if (!run(q, QStringLiteral("SELECT CustomerName FROM tb_Customer WHERE Code = ? AND Code <> '' LIMIT 2"),
             {typed.trimmed()}, error))
        return false;
    if (q.next()) {
        const QString found = q.value(0).toString();
        // If a second row exists, the name stays empty and the code counts as unknown.
        if (!q.next())
            *name = found; // a code two customers share names neither
    }
    return true;
}

// The name a receipt is stored under: the listed customer's own spelling,
// or the typed name when addCustomer adds it. Inside the write's transaction.
bool settleCustomer(const QString &typed, bool addCustomer, QString *name, Result *refused, QString *error)
{
    // Returns false only when the database fails. An unknown customer without addCustomer still
    // returns true and is reported through refused, so write() can hand that result back instead
    // of a failure.
    if (!customerOf(typed, name, error))
        return false;
    if (!name->isEmpty())
        return true;
    if (!addCustomer) {
        refused->unknownCustomer = true;
        refused->message = QStringLiteral("客户“%1”不在客户资料中，收款记录没有保存。").arg(typed.trimmed());
        return true;
    }
    *name = typed.trimmed();
    // The new customer gets an empty code and the trimmed typed name.
    QSqlQuery q(Database::connection());
    return run(q, QStringLiteral("INSERT INTO tb_Customer (Code, CustomerName) VALUES (?, ?)"),
               {QStringLiteral(""), *name}, error);
}

// One statement on tb_Receipt as its own transaction. gone: what to say
// when it matched no row (empty for an insert, whose new ID is returned).
// With a customer, the statement's second value is the customer's name,
// settled first.
enum class Customer { None, Settle, SettleOrAdd };
Result write(const QString &what, const QString &sql, QVariantList params, qlonglong id, const QString &gone,
             Customer customer = Customer::None)
{
    // Every early return below leaves before tx.commit().
    Transaction tx;
    QSqlQuery q(Database::connection());
    QString error;
    if (!tx.started())
        return changeFailed(what, Database::plainError(Database::connection().lastError()));
    if (customer != Customer::None) {
        QString name;
        Result refused;
        // Callers put the customer name second in params; that value is the one settled.
        if (!settleCustomer(params.value(1).toString(), customer == Customer::SettleOrAdd, &name, &refused, &error))
            return changeFailed(what, error);
        if (refused.unknownCustomer)
            return refused;
        // The listed spelling replaces what was typed. For example, a typed code is stored as that
        // customer's name.
        params[1] = name;
    }
    if (!run(q, sql, params, &error))
        return changeFailed(what, error);
    // For an update or delete, no affected row means the receipt is gone, and the caller's gone
    // message is returned.
    if (!gone.isEmpty() && q.numRowsAffected() == 0)
        return fail(gone);
    Result ok;
    // An insert's new ID is read before the commit. Updates and deletes echo the ID they were
    // given.
    ok.id = gone.isEmpty() ? q.lastInsertId().toLongLong() : id;
    if (!tx.commit())
        return changeFailed(what, Database::connection().lastError().text());
    ok.ok = true;
    return ok;
}

} // namespace

// problem() checks against this list. The entry UI can offer it in this order.
QStringList methods()
{
    return {QStringLiteral("现金"), QStringLiteral("转账"), QStringLiteral("微信"), QStringLiteral("支付宝"),
            QStringLiteral("其他")};
}

// Any user may add a receipt. The 0 ID is never used, because an empty gone makes write() return
// the inserted ID.
Result AddReceipt(const Receipt &r, bool addCustomer)
{
    const QString bad = problem(r);
    if (!bad.isEmpty())
        return fail(bad);
    return write(QStringLiteral("保存收款记录"),
                 QStringLiteral("INSERT INTO tb_Receipt (ReceiptDate, CustomerName, AmountCents, Method, Remark, "
                                "CreateRealName) VALUES (?, ?, ?, ?, ?, ?)"),
                 {SqlText::dateTime(r.date), r.customer.trimmed(), r.amount.cents(), r.method, r.remark.trimmed(),
                  GlobalHelper::CurrentRealName},
                 0, QString(), addCustomer ? Customer::SettleOrAdd : Customer::Settle);
}

// r.id is both the last bound value and the ID echoed back on success.
Result UpdateReceipt(const Receipt &r, bool addCustomer)
{
    if (!GlobalHelper::IsAdmin())
        return fail(AdminOnlyEdit);
    const QString bad = problem(r);
    if (!bad.isEmpty())
        return fail(bad);
    return write(
        QStringLiteral("修改收款记录"),
        QStringLiteral("UPDATE tb_Receipt SET ReceiptDate = ?, CustomerName = ?, AmountCents = ?, Method = ?, "
                       "Remark = ? WHERE ID = ?"),
        {SqlText::dateTime(r.date), r.customer.trimmed(), r.amount.cents(), r.method, r.remark.trimmed(), r.id}, r.id,
        QStringLiteral("该收款记录已不存在（可能已被删除），无法修改。"),
        addCustomer ? Customer::SettleOrAdd : Customer::Settle);
}

// No customer is settled, so the only parameter is the ID.
Result DeleteReceipt(qlonglong id)
{
    if (!GlobalHelper::IsAdmin())
        return fail(AdminOnlyDelete);
    return write(QStringLiteral("删除收款记录"), QStringLiteral("DELETE FROM tb_Receipt WHERE ID = ?"), {id}, id,
                 QStringLiteral("该收款记录已不存在（可能已被删除）。"));
}

// Empty both on a query error and when no row has this ID. A date not in SqlText::DateTimeFormat
// comes back as an invalid QDateTime.
std::optional<Receipt> LoadReceipt(qlonglong id)
{
    QSqlQuery q(Database::connection());
    QString error;
    if (!run(q,
             QStringLiteral("SELECT ID, ReceiptDate, CustomerName, AmountCents, Method, Remark, CreateRealName "
                            "FROM tb_Receipt WHERE ID = ?"),
             {id}, &error) ||
        !q.next())
        return std::nullopt;
    Receipt r;
    r.id = q.value(0).toLongLong();
    r.date = QDateTime::fromString(q.value(1).toString(), SqlText::DateTimeFormat);
    r.customer = q.value(2).toString();
    r.amount = Money::fromCents(q.value(3).toLongLong());
    r.method = q.value(4).toString();
    r.remark = q.value(5).toString();
    r.createRealName = q.value(6).toString();
    return r;
}

namespace
{

// The alias r is what OrphanReceipts' subquery refers to. receiptCells reads the columns by these
// positions.
const QString ReceiptRows = QStringLiteral(
    "SELECT ID, ReceiptDate, CustomerName, AmountCents, Method, Remark, CreateRealName FROM tb_Receipt r");

// The grid rows of receipts read by ReceiptRows.
bool receiptCells(const QString &sql, const QVariantList &params, std::vector<QString> *cells, int *count,
                  Money *total)
{
    // Runs through ADOHelper on a default-constructed query, not Database::connection().
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!ADOHelper::GetQuery(q, sql, params))
        return false;
    cells->clear();
    qint64 sum = 0;
    int n = 0;
    while (q.next()) {
        // AmountCents is summed as an integer, so the total is exact to the cent.
        const qint64 c = q.value(3).toLongLong();
        sum += c;
        const QDateTime when = QDateTime::fromString(q.value(1).toString(), SqlText::DateTimeFormat);
        // Eight cells per receipt: running number from 1, ID, time, customer, amount, method,
        // remark, creator. Receipt k therefore fills cells 8k to 8k+7.
        for (const QString &t : std::initializer_list<QString>{
                 QString::number(++n), q.value(0).toString(), when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                 q.value(2).toString(), Money::fromCents(c).toText(), q.value(4).toString(), q.value(5).toString(),
                 q.value(6).toString()})
            cells->push_back(t);
    }
    *count = n;
    *total = Money::fromCents(sum);
    return true;
}

} // namespace

bool ListReceipts(const ReceiptFilter &f, std::vector<QString> *cells, int *count, Money *total)
{
    // 1 = 1 lets each optional filter be appended with AND.
    QString sql = ReceiptRows + QStringLiteral(" WHERE 1 = 1");
    QVariantList params;
    if (f.useDate) {
        // daysPeriod gives from and to for the half-open test below, covering begin through end.
        const SqlText::Period p = SqlText::daysPeriod(f.begin, f.end);
        sql += QStringLiteral(" AND ReceiptDate >= ? AND ReceiptDate < ?");
        params << p.from << p.to;
    }
    if (!f.customer.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND CustomerNameKey = ?");
        // Matching on the folded key finds every spelling of the name that reads the same.
        params << NameKey::fold(f.customer);
    }
    sql += QStringLiteral(" ORDER BY ReceiptDate DESC, ID DESC");
    return receiptCells(sql, params, cells, count, total);
}

// Receipts whose key matches no customer in tb_Customer, newest first.
bool OrphanReceipts(std::vector<QString> *cells, int *count, Money *total)
{
    return receiptCells(ReceiptRows + QStringLiteral(" WHERE NOT EXISTS (SELECT 1 FROM tb_Customer c "
                                                     "WHERE c.CustomerNameKey = r.CustomerNameKey) "
                                                     "ORDER BY ReceiptDate DESC, ID DESC"),
                        {}, cells, count, total);
}

// Admins only. All the IDs are moved in one transaction to a customer resolved by customerOf, so
// each row gets that customer's stored name.
Result MoveReceipts(const QList<qlonglong> &ids, const QString &customer)
{
    if (!GlobalHelper::IsAdmin())
        return fail(AdminOnlyEdit);
    if (ids.isEmpty())
        return fail(QStringLiteral("请先选择要移动的收款记录。"));
    Transaction tx;
    QString error;
    QString name;
    if (!tx.started())
        return changeFailed(QStringLiteral("移动收款记录"), Database::plainError(Database::connection().lastError()));
    if (!customerOf(customer, &name, &error))
        return changeFailed(QStringLiteral("移动收款记录"), error);
    // An unlisted or ambiguous name returns before the commit, leaving every receipt where it was.
    if (name.isEmpty())
        return fail(QStringLiteral("客户“%1”不在客户资料中，请从客户列表中选择。").arg(customer.trimmed()));
    QSqlQuery q(Database::connection());
    for (qlonglong id : ids)
        if (!run(q, QStringLiteral("UPDATE tb_Receipt SET CustomerName = ? WHERE ID = ?"), {name, id}, &error))
            return changeFailed(QStringLiteral("移动收款记录"), error);
    if (!tx.commit())
        return changeFailed(QStringLiteral("移动收款记录"), tx.error());
    Result ok;
    ok.ok = true;
    return ok;
}

// Payments have fixed text; notes take the name of their kind.
QString StatementLine::kindText() const
{
    if (kind == Payment)
        return QStringLiteral("收款");
    return noteKindName(kind == Return ? NoteKind::Return : NoteKind::Delivery);
}

bool BuildStatement(const QString &customer, const QDate &first, const QDate &last, bool withDetails, Statement *out,
                    QString *error)
{
    Statement s;
    s.customer = customer.trimmed();
    s.first = first;
    s.last = last;
    if (s.customer.isEmpty()) {
        *error = QStringLiteral("请选择客户！");
        return false;
    }
    // Invalid dates and a reversed range all get the same message.
    if (!first.isValid() || !last.isValid() || first > last) {
        *error = QStringLiteral("开始日期不能晚于结束日期！");
        return false;
    }
    const SqlText::Period p = SqlText::daysPeriod(first, last);
    // Every spelling of the name that reads the same is this customer.
    const QString key = NameKey::fold(s.customer);

    // Opening balance: everything before the period.
    QSqlQuery q;
    // Opening = signed note totals before the period minus receipts before it. For example, notes
    // of 500.00 (50000 cents) and receipts of 200.00 (20000 cents) give an opening of 30000, that
    // is 300.00.
    if (!read(q,
             QStringLiteral("SELECT SUM(ROUND(TotalMoney * 100) * %1) FROM tb_DeliveryMain "
                            "WHERE CustomerNameKey = ? AND DeliveryDate < ?")
                 .arg(noteSignSql()),
             {key, p.from}, error))
        return false;
    // SUM over no rows yields one NULL row, and cents() reads that as 0.
    qint64 opening = q.next() ? cents(q.value(0)) : 0;
    if (!read(q,
              QStringLiteral("SELECT SUM(AmountCents) FROM tb_Receipt WHERE CustomerNameKey = ? AND ReceiptDate < ?"),
              {key, p.from}, error))
        return false;
    opening -= q.next() ? cents(q.value(0)) : 0;
    s.opening = Money::fromCents(opening);

    // Notes in the period, in the order of the customer-and-date index. The
    // totals come as whole cents: thousands of notes are not each turned
    // into text and parsed back. Notes and then receipts are read straight
    // into the statement's lines and merged there.
    QList<StatementLine> &lines = s.lines;
    if (!read(q,
             QStringLiteral("SELECT DeliveryDate, DeliveryNO, ROUND(TotalMoney * 100), NoteKind FROM tb_DeliveryMain "
                            "WHERE CustomerNameKey = ? AND DeliveryDate >= ? AND DeliveryDate < ? "
                            "ORDER BY DeliveryDate, DeliveryNO"),
             {key, p.from, p.to}, error))
        return false;
    while (q.next()) {
        StatementLine &l = lines.emplace_back();
        // A return takes off what the customer owes.
        const bool isReturn = q.value(3).toInt() == 1;
        l.kind = isReturn ? StatementLine::Return : StatementLine::Delivery;
        l.when = q.value(0).toString();
        l.number = q.value(1).toString();
        const qint64 total = cents(q.value(2));
        l.delivered = Money::fromCents(isReturn ? -total : total);
    }
    // Marks where the date-sorted notes end and the date-sorted receipts begin, for the merge.
    const qsizetype notes = lines.size();
    if (withDetails && notes > 0) {
        // Maps each note number to its line, so detail rows can be attached in one pass.
        QHash<QString, qsizetype> at;
        for (qsizetype i = 0; i < notes; ++i)
            at.insert(lines[i].number, i);
        if (!read(q,
                 QStringLiteral("SELECT d.DeliveryNO, d.Product, d.ProUnit, d.Num, d.Price, d.SubTotal "
                                "FROM tb_DeliveryDetail d JOIN tb_DeliveryMain m ON m.DeliveryNO = d.DeliveryNO "
                                "WHERE m.CustomerNameKey = ? AND m.DeliveryDate >= ? AND m.DeliveryDate < ? "
                                "ORDER BY d.DeliveryNO, d.\"index\", d.ID"),
                 {key, p.from, p.to}, error))
            return false;
        while (q.next()) {
            const auto it = at.constFind(q.value(0).toString());
            // Only lines of notes already read are kept.
            if (it == at.constEnd())
                continue;
            // Example: "螺丝 个 10 × 0.50 = 5.00", with price and subtotal parsed exactly.
            lines[*it].details << QStringLiteral("%1 %2 %3 × %4 = %5")
                                      .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                           noteTotal(q.value(4)).toText(), noteTotal(q.value(5)).toText());
        }
    }

    if (!read(q,
             QStringLiteral("SELECT ReceiptDate, Method, AmountCents, Remark FROM tb_Receipt "
                            "WHERE CustomerNameKey = ? AND ReceiptDate >= ? AND ReceiptDate < ? "
                            "ORDER BY ReceiptDate, ID"),
             {key, p.from, p.to}, error))
        return false;
    while (q.next()) {
        StatementLine &l = lines.emplace_back();
        l.kind = StatementLine::Payment;
        l.when = q.value(0).toString();
        // For a payment, the number column shows the payment method.
        l.number = q.value(1).toString();
        l.received = Money::fromCents(q.value(2).toLongLong());
        l.remark = q.value(3).toString();
    }

    // Merged by time (the stored text sorts as the time does); at the same
    // moment the notes, the first run, come first.
    std::inplace_merge(lines.begin(), lines.begin() + notes, lines.end(),
                       [](const StatementLine &x, const StatementLine &y) { return x.when < y.when; });
    // Carried in cents. Opening 300.00, a delivery of 120.00 gives 420.00, and a payment of 100.00
    // then gives 320.00.
    qint64 balance = opening, delivered = 0, received = 0;
    for (StatementLine &l : lines) {
        delivered += l.delivered.cents();
        received += l.received.cents();
        balance += l.delivered.cents() - l.received.cents();
        l.balance = Money::fromCents(balance);
    }
    // Notes are the first run; everything after it is a receipt.
    s.notes = int(notes);
    s.receipts = int(lines.size() - notes);
    s.delivered = Money::fromCents(delivered);
    s.received = Money::fromCents(received);
    s.closing = Money::fromCents(balance);
    *out = std::move(s);
    return true;
}

// Empty if either query fails. The balance uses the same sign rule and key as BuildStatement, over
// all dates.
std::optional<CustomerLedger> LedgerOf(const QString &customer)
{
    CustomerLedger l;
    qint64 cents = 0;
    const QString key = NameKey::fold(customer);
    QSqlQuery q;
    if (!ADOHelper::GetQuery(q,
                             QStringLiteral("SELECT COUNT(*), SUM(ROUND(TotalMoney * 100) * %1) FROM tb_DeliveryMain "
                                            "WHERE CustomerNameKey = ?")
                                 .arg(noteSignSql()),
                             {key}) ||
        !q.next())
        return std::nullopt;
    l.notes = q.value(0).toInt();
    // Qualified because the local cents variable hides the helper.
    cents = LedgerStore::cents(q.value(1));
    if (!ADOHelper::GetQuery(q, QStringLiteral("SELECT COUNT(*), SUM(AmountCents) FROM tb_Receipt "
                                               "WHERE CustomerNameKey = ?"),
                             {key}) ||
        !q.next())
        return std::nullopt;
    l.receipts = q.value(0).toInt();
    l.balance = Money::fromCents(cents - LedgerStore::cents(q.value(1)));
    return l;
}

// Balances() is keyed by this same fold, so a customer's balance is found under balanceKey(name).
QString balanceKey(const QString &customer)
{
    return NameKey::fold(customer);
}

QString balanceText(Money balance, bool grouped)
{
    const auto text = [grouped](Money m) { return grouped ? GridModel::groupedNumber(m.toText()) : m.toText(); };
    // Example: -5000 cents reads "预收 50.00". grouped adds separators through
    // GridModel::groupedNumber.
    if (balance.cents() >= 0)
        return text(balance);
    return QStringLiteral("预收 ") + text(Money::fromCents(-balance.cents()));
}

QString balanceWords(Money balance)
{
    const CapitalStyle style = GlobalHelper::CapitalStyleSetting();
    if (balance.cents() >= 0)
        return GlobalHelper::MoneyToChinese(balance, style);
    // Same rule in capital words, with 预收 joined to the words without a space.
    return QStringLiteral("预收") + GlobalHelper::MoneyToChinese(Money::fromCents(-balance.cents()), style);
}

// If one query fails, its part is left out and its message is kept in error. The hash still holds
// what the other query gave.
QHash<QString, Money> Balances(QString *error)
{
    QHash<QString, qint64> sums;
    QSqlQuery q(Database::connection());
    if (run(q,
            QStringLiteral("SELECT CustomerNameKey, SUM(ROUND(TotalMoney * 100) * %1) FROM tb_DeliveryMain "
                           "GROUP BY CustomerNameKey")
                .arg(noteSignSql()),
            {}, error))
        while (q.next())
            sums[q.value(0).toString()] += cents(q.value(1));
    if (run(q, QStringLiteral("SELECT CustomerNameKey, SUM(AmountCents) FROM tb_Receipt GROUP BY CustomerNameKey"),
            {}, error))
        while (q.next())
            sums[q.value(0).toString()] -= cents(q.value(1));
    QHash<QString, Money> out;
    out.reserve(sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        out.insert(it.key(), Money::fromCents(it.value()));
    return out;
}

} // namespace LedgerStore
