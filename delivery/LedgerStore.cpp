#include "LedgerStore.h"

#include "ADOHelper.h"
#include "Database.h"
#include "GlobalHelper.h"
#include "LongQuery.h"
#include "SqlText.h"
#include "StoreQuery.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

namespace LedgerStore
{

namespace
{

Result fail(const QString &message)
{
    Result r;
    r.message = message;
    return r;
}

bool run(QSqlQuery &q, const QString &sql, const QVariantList &params, QString *error)
{
    q.setForwardOnly(true);
    return RunStoreQuery(q, sql, params, error);
}

// The statement's reads: under a LongQuery on the server kind 取消 can stop them.
bool read(QSqlQuery &q, const QString &sql, const QVariantList &params, QString *error)
{
    QSqlError e;
    if (LongQuery::select(q, sql, params, &e))
        return true;
    *error = e.text();
    return false;
}

// A sum of whole cents: an integer, or a floating-point number holding one
// exactly (the engine sums rounded numeric columns that way).
qint64 cents(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double)
        return qint64(std::llround(v.toDouble()));
    return v.toLongLong();
}

// Note totals are stored as two-decimal numbers; this reads one back exactly.
Money noteTotal(const QVariant &v)
{
    return Money::parse(v.toString()).value_or(Money());
}

// Checks a receipt before it is written; empty when it is fine.
QString problem(const Receipt &r)
{
    if (r.customer.trimmed().isEmpty())
        return QStringLiteral("提示: 请填写客户名称！");
    if (!r.date.isValid())
        return QStringLiteral("提示: 收款日期无效！");
    if (r.amount.cents() <= 0)
        return QStringLiteral("提示: 收款金额必须大于0！");
    if (!methods().contains(r.method))
        return QStringLiteral("提示: 请选择收款方式！");
    return QString();
}

Result changeFailed(const QString &what, const QString &error)
{
    return fail(QStringLiteral("%1失败，数据未改动。\n\n%2").arg(what, error));
}

// One statement on tb_Receipt as its own transaction. gone: what to say
// when it matched no row (empty for an insert, whose new ID is returned).
Result write(const QString &what, const QString &sql, const QVariantList &params, qlonglong id, const QString &gone)
{
    Transaction tx;
    QSqlQuery q(Database::connection());
    QString error;
    if (!tx.started() || !run(q, sql, params, &error))
        return changeFailed(what, error);
    if (!gone.isEmpty() && q.numRowsAffected() == 0)
        return fail(gone);
    Result ok;
    ok.id = gone.isEmpty() ? q.lastInsertId().toLongLong() : id;
    if (!tx.commit())
        return changeFailed(what, Database::connection().lastError().text());
    ok.ok = true;
    return ok;
}

} // namespace

QStringList methods()
{
    return {QStringLiteral("现金"), QStringLiteral("转账"), QStringLiteral("微信"), QStringLiteral("支付宝"),
            QStringLiteral("其他")};
}

Result AddReceipt(const Receipt &r)
{
    const QString bad = problem(r);
    if (!bad.isEmpty())
        return fail(bad);
    return write(QStringLiteral("保存收款记录"),
                 QStringLiteral("INSERT INTO tb_Receipt (ReceiptDate, CustomerName, AmountCents, Method, Remark, "
                                "CreateRealName) VALUES (?, ?, ?, ?, ?, ?)"),
                 {SqlText::dateTime(r.date), r.customer.trimmed(), r.amount.cents(), r.method, r.remark.trimmed(),
                  GlobalHelper::CurrentRealName},
                 0, QString());
}

Result UpdateReceipt(const Receipt &r)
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
        QStringLiteral("该收款记录已不存在（可能已被删除），无法修改。"));
}

Result DeleteReceipt(qlonglong id)
{
    if (!GlobalHelper::IsAdmin())
        return fail(AdminOnlyDelete);
    return write(QStringLiteral("删除收款记录"), QStringLiteral("DELETE FROM tb_Receipt WHERE ID = ?"), {id}, id,
                 QStringLiteral("该收款记录已不存在（可能已被删除）。"));
}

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

bool ListReceipts(const ReceiptFilter &f, std::vector<QString> *cells, int *count, Money *total)
{
    QString sql = QStringLiteral("SELECT ID, ReceiptDate, CustomerName, AmountCents, Method, Remark, CreateRealName "
                                 "FROM tb_Receipt WHERE 1 = 1");
    QVariantList params;
    if (f.useDate) {
        const SqlText::Period p = SqlText::daysPeriod(f.begin, f.end);
        sql += QStringLiteral(" AND ReceiptDate >= ? AND ReceiptDate < ?");
        params << p.from << p.to;
    }
    if (!f.customer.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND CustomerName = ?");
        params << f.customer.trimmed();
    }
    sql += QStringLiteral(" ORDER BY ReceiptDate DESC, ID DESC");
    QSqlQuery q;
    q.setForwardOnly(true);
    if (!ADOHelper::GetQuery(q, sql, params))
        return false;
    cells->clear();
    qint64 sum = 0;
    int n = 0;
    while (q.next()) {
        const qint64 c = q.value(3).toLongLong();
        sum += c;
        const QDateTime when = QDateTime::fromString(q.value(1).toString(), SqlText::DateTimeFormat);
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
    if (!first.isValid() || !last.isValid() || first > last) {
        *error = QStringLiteral("开始日期不能晚于结束日期！");
        return false;
    }
    const SqlText::Period p = SqlText::daysPeriod(first, last);

    // Opening balance: everything before the period.
    QSqlQuery q;
    if (!read(q,
             QStringLiteral("SELECT SUM(ROUND(TotalMoney * 100)) FROM tb_DeliveryMain "
                            "WHERE CustomerName = ? AND DeliveryDate < ?"),
             {s.customer, p.from}, error))
        return false;
    qint64 opening = q.next() ? cents(q.value(0)) : 0;
    if (!read(q, QStringLiteral("SELECT SUM(AmountCents) FROM tb_Receipt WHERE CustomerName = ? AND ReceiptDate < ?"),
             {s.customer, p.from}, error))
        return false;
    opening -= q.next() ? cents(q.value(0)) : 0;
    s.opening = Money::fromCents(opening);

    // Notes in the period, in the order of the customer-and-date index.
    QList<StatementLine> notes;
    if (!read(q,
             QStringLiteral("SELECT DeliveryDate, DeliveryNO, TotalMoney FROM tb_DeliveryMain "
                            "WHERE CustomerName = ? AND DeliveryDate >= ? AND DeliveryDate < ? "
                            "ORDER BY DeliveryDate, DeliveryNO"),
             {s.customer, p.from, p.to}, error))
        return false;
    while (q.next()) {
        StatementLine l;
        l.kind = StatementLine::Delivery;
        l.when = q.value(0).toString();
        l.number = q.value(1).toString();
        l.delivered = noteTotal(q.value(2));
        notes << l;
    }
    if (withDetails && !notes.isEmpty()) {
        QHash<QString, int> at;
        for (int i = 0; i < notes.size(); ++i)
            at.insert(notes[i].number, i);
        if (!read(q,
                 QStringLiteral("SELECT d.DeliveryNO, d.Product, d.ProUnit, d.Num, d.Price, d.SubTotal "
                                "FROM tb_DeliveryDetail d JOIN tb_DeliveryMain m ON m.DeliveryNO = d.DeliveryNO "
                                "WHERE m.CustomerName = ? AND m.DeliveryDate >= ? AND m.DeliveryDate < ? "
                                "ORDER BY d.DeliveryNO, d.\"index\", d.ID"),
                 {s.customer, p.from, p.to}, error))
            return false;
        while (q.next()) {
            const auto it = at.constFind(q.value(0).toString());
            if (it == at.constEnd())
                continue;
            notes[*it].details << QStringLiteral("%1 %2 %3 × %4 = %5")
                                      .arg(q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                                           noteTotal(q.value(4)).toText(), noteTotal(q.value(5)).toText());
        }
    }

    QList<StatementLine> paid;
    if (!read(q,
             QStringLiteral("SELECT ReceiptDate, Method, AmountCents, Remark FROM tb_Receipt "
                            "WHERE CustomerName = ? AND ReceiptDate >= ? AND ReceiptDate < ? ORDER BY ReceiptDate, ID"),
             {s.customer, p.from, p.to}, error))
        return false;
    while (q.next()) {
        StatementLine l;
        l.kind = StatementLine::Payment;
        l.when = q.value(0).toString();
        l.number = q.value(1).toString();
        l.received = Money::fromCents(q.value(2).toLongLong());
        l.remark = q.value(3).toString();
        paid << l;
    }

    // Merge by time; the stored text sorts as the time does.
    qint64 balance = opening, delivered = 0, received = 0;
    s.lines.reserve(notes.size() + paid.size());
    int a = 0, b = 0;
    while (a < notes.size() || b < paid.size()) {
        const bool takeNote = b >= paid.size() || (a < notes.size() && notes[a].when <= paid[b].when);
        StatementLine l = takeNote ? notes[a++] : paid[b++];
        delivered += l.delivered.cents();
        received += l.received.cents();
        balance += l.delivered.cents() - l.received.cents();
        l.balance = Money::fromCents(balance);
        s.lines << l;
    }
    s.notes = int(notes.size());
    s.receipts = int(paid.size());
    s.delivered = Money::fromCents(delivered);
    s.received = Money::fromCents(received);
    s.closing = Money::fromCents(balance);
    *out = std::move(s);
    return true;
}

QHash<QString, Money> Balances(QString *error)
{
    QHash<QString, qint64> sums;
    QSqlQuery q(Database::connection());
    if (run(q,
            QStringLiteral(
                "SELECT CustomerName, SUM(ROUND(TotalMoney * 100)) FROM tb_DeliveryMain GROUP BY CustomerName"),
            {}, error))
        while (q.next())
            sums[q.value(0).toString().toLower()] += cents(q.value(1));
    if (run(q, QStringLiteral("SELECT CustomerName, SUM(AmountCents) FROM tb_Receipt GROUP BY CustomerName"), {},
            error))
        while (q.next())
            sums[q.value(0).toString().toLower()] -= cents(q.value(1));
    QHash<QString, Money> out;
    out.reserve(sums.size());
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        out.insert(it.key(), Money::fromCents(it.value()));
    return out;
}

} // namespace LedgerStore
