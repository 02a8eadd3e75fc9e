#include "ImportRun.h"

#include "ADOHelper.h"
#include "CustomerStore.h"
#include "Database.h"
#include "NameKey.h"
#include "Money.h"
#include "ProductStore.h"
#include "TextLimits.h"

#include <QSqlError>

QStringList ImportHeadings(ImportKind kind)
{
    if (kind == ImportKind::Customer)
        return {QStringLiteral("助记码"), QStringLiteral("客户名称"), QStringLiteral("联系人"),
                QStringLiteral("客户电话"), QStringLiteral("送货地址"), QStringLiteral("信用额度")};
    return {QStringLiteral("助记码"), QStringLiteral("产品名称"), QStringLiteral("单位"), QStringLiteral("单价"),
            QStringLiteral("备注"), QStringLiteral("条码"), QStringLiteral("成本价")};
}

namespace
{

// A refusal that belongs to the row (a constraint on its values) rather
// than to the database as a whole (locked, full, read-only, broken).
bool rowRefused(const QSqlError &e)
{
    bool ok = false;
    const int code = e.nativeErrorCode().toInt(&ok);
    return ok && (code & 0xFF) == 19; // SQLITE_CONSTRAINT and its extended codes
}

// In the program's words, not the driver's English.
QString databaseTrouble(const QSqlError &e)
{
    return Database::plainError(e);
}

} // namespace

ImportRun::ImportRun(ImportKind kind, ExcelHelper::Rows rows, int batchSize, ImportMode mode)
    : m_kind(kind), m_mode(mode), m_columns(int(ImportHeadings(kind).size())), m_rows(std::move(rows)),
      m_batch(qMax(1, batchSize)), m_exists(Database::connection()), m_insert(Database::connection()),
      m_update(Database::connection())
{
    if (kind == ImportKind::Customer)
        m_store = std::make_unique<CustomerStore>();
    else
        m_store = std::make_unique<ProductStore>();
    m_total = qMax(0, int(m_rows.size()) - 1);

    // Prepared once for the whole run: thousands of rows cost one parse.
    const QString name = m_store->columns()[m_store->nameField()];
    m_written = m_store->writtenFields();
    const QStringList cols = m_store->columnsOf(m_written);
    const QString marks = QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    // The stored name stays as it is spelt: notes and receipts refer to it.
    // A column the sheet's heading lacks (a file from before the column
    // was added) leaves what the records hold.
    const QStringList heading = m_rows.value(0);
    int width = 0;
    for (int c = 0; c < heading.size(); ++c)
        if (!heading[c].trimmed().isEmpty())
            width = c + 1;
    for (int f : m_written)
        if (f != m_store->nameField() && (width == 0 || f < width))
            m_rewritten << f;
    const QStringList others = m_store->columnsOf(m_rewritten);
    if (!m_exists.prepare(QStringLiteral("SELECT ID, %3 FROM %1 WHERE %2 LIMIT 1")
                              .arg(m_store->table(), NameKey::equalsClause(m_store->table(), name),
                                   m_store->readColumns())) ||
        !m_insert.prepare(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                              .arg(m_store->table(), cols.join(QStringLiteral(", ")), marks)) ||
        !m_update.prepare(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?")
                              .arg(m_store->table(), others.join(QStringLiteral(" = ?, ")))))
        m_error = QStringLiteral("无法准备数据库语句：%1").arg(m_insert.lastError().text());
}

ImportRun::~ImportRun() = default;

// Why the row cannot be a record; empty when it can.
QString ImportRun::problem(const QStringList &cells) const
{
    bool blank = true;
    for (const QString &c : cells)
        blank = blank && c.trimmed().isEmpty();
    if (blank)
        return QStringLiteral("空行");
    if (cells[m_store->nameField()].trimmed().isEmpty())
        return m_kind == ImportKind::Customer ? QStringLiteral("客户名称为空") : QStringLiteral("产品名称为空");
    const QStringList headings = ImportHeadings(m_kind);
    for (int c = 0; c < m_columns && c < cells.size(); ++c) {
        const QString why = TextLimits::tooLong(headings[c], cells[c],
                                                c == m_store->nameField() ? TextLimits::Name : TextLimits::Detail);
        if (!why.isEmpty())
            return why;
    }
    if (m_kind == ImportKind::Product) {
        const QString price = cells[ProductStore::Price];
        QString why;
        if (!Money::parseEntered(price, &why))
            return why == QStringLiteral("未填写") ? QStringLiteral("单价为空")
                                                  : QStringLiteral("单价“%1”%2").arg(price.trimmed(), why);
    }
    return QString();
}

ImportRun::Outcome ImportRun::importRow(int index, QString *reason)
{
    QStringList unreadable;
    for (int col : m_rows.unreadableFormulas(index))
        if (col < m_columns)
            unreadable << ExcelHelper::CellName(col, index);
    if (!unreadable.isEmpty()) {
        *reason = QStringLiteral("%1 的公式没有可读取的结果（请在 Excel 中打开并保存后再导入）")
                      .arg(unreadable.join(QStringLiteral("、")));
        return Outcome::Failed;
    }
    QStringList fields = m_rows.value(index).mid(0, m_columns);
    while (fields.size() < m_columns)
        fields << QString();
    *reason = problem(fields);
    if (reason->isEmpty())
        *reason = m_store->fieldProblem(fields);
    if (!reason->isEmpty() || !m_store->prepare(fields)) {
        if (reason->isEmpty())
            *reason = QStringLiteral("数据无效");
        return Outcome::Failed;
    }
    const QString name = fields[m_store->nameField()];
    const QString nameColumn = m_store->columns()[m_store->nameField()];
    const QString lookup = NameKey::bindValue(m_store->table(), nameColumn, name);
    m_exists.addBindValue(lookup);
    if (!m_exists.exec()) {
        *reason = databaseTrouble(m_exists.lastError());
        return Outcome::DatabaseFailed;
    }
    const bool present = m_exists.next();
    QVariantList stored;
    for (int c = 0; present && c <= fields.size(); ++c)
        stored << m_exists.value(c);
    m_exists.finish();
    // The same equality as the lookup: the folded key, or letter case only.
    const QString key = NameKey::keyColumn(m_store->table(), nameColumn).isEmpty() ? name.toLower() : lookup;
    if (present) {
        // Brought by an earlier row of this sheet: say which, and how it was
        // spelt when only width, case or spaces tell the two apart.
        const auto earlier = m_seen.constFind(key);
        if (earlier == m_seen.constEnd() && m_mode == ImportMode::UpdateExisting) {
            m_seen.insert(key, {index + 1, name});
            return updateRow(fields, stored, reason);
        }
        if (earlier == m_seen.constEnd())
            *reason = QStringLiteral("已存在");
        else if (earlier->second == name)
            *reason = QStringLiteral("与第 %1 行重复").arg(earlier->first);
        else
            *reason = QStringLiteral("与第 %1 行重复（“%2”与“%3”视为同一名称）")
                          .arg(earlier->first)
                          .arg(earlier->second, name);
        return Outcome::Repeated;
    }
    *reason = m_store->clash(fields, -1);
    if (!reason->isEmpty())
        return Outcome::Failed;
    ADOHelper::BindValues(m_insert, m_store->writtenValues(fields, m_written));
    const Outcome written = runWrite(m_insert, reason);
    if (written != Outcome::Saved)
        return written;
    m_seen.insert(key, {index + 1, name});
    return Outcome::Saved;
}

ImportRun::Outcome ImportRun::runWrite(QSqlQuery &q, QString *reason)
{
    if (q.exec())
        return Outcome::Saved;
    const QSqlError e = q.lastError();
    if (!rowRefused(e)) {
        *reason = databaseTrouble(e);
        return Outcome::DatabaseFailed;
    }
    *reason = QStringLiteral("数据库拒绝写入：%1").arg(e.text());
    return Outcome::Failed;
}

// stored: the record's ID and its fields as the lookup read them.
ImportRun::Outcome ImportRun::updateRow(const QStringList &fields, const QVariantList &stored, QString *reason)
{
    bool same = true;
    for (int f : m_rewritten)
        same = same && m_store->listed(f, stored.value(f + 1)) == fields[f];
    if (same)
        return Outcome::Unchanged;
    *reason = m_store->clash(fields, stored.value(0).toLongLong());
    if (!reason->isEmpty())
        return Outcome::Failed;
    QVariantList values = m_store->writtenValues(fields, m_rewritten);
    values << stored.value(0);
    ADOHelper::BindValues(m_update, values);
    const Outcome written = runWrite(m_update, reason);
    return written == Outcome::Saved ? Outcome::Updated : written;
}

QString ImportRun::stopped(const QString &cause) const
{
    if (m_next == 0)
        return QStringLiteral("导入已停止：%1。\n没有导入任何数据，请稍后再试。").arg(cause);
    return QStringLiteral("导入已停止：%1。\n第 %2 行起的数据未导入，之前保存的 %3 行保留。")
        .arg(cause)
        .arg(m_next + 2)
        .arg(m_saved);
}

bool ImportRun::step()
{
    if (atEnd())
        return m_error.isEmpty();
    // The write lock is taken first: a batch that read before writing
    // would fail at once on another program's lock instead of waiting.
    Transaction tx(Transaction::Mode::Immediate);
    if (!tx.started()) {
        m_error = stopped(tx.error());
        return false;
    }
    const int end = qMin(m_total, m_next + m_batch);
    int saved = 0, failed = 0, repeated = 0, updated = 0;
    QList<ImportFailure> failures;
    for (int i = m_next; i < end; ++i) {
        QString reason;
        const Outcome outcome = importRow(i + 1, &reason);
        if (outcome == Outcome::DatabaseFailed) {
            // The open batch goes back (the transaction is not committed);
            // what earlier batches saved stays and stays counted.
            m_error = stopped(reason);
            return false;
        }
        if (outcome == Outcome::Saved || outcome == Outcome::Updated || outcome == Outcome::Unchanged) {
            ++(outcome == Outcome::Saved ? saved : outcome == Outcome::Updated ? updated : repeated);
            continue;
        }
        ++(outcome == Outcome::Repeated ? repeated : failed);
        QStringList cells = m_rows.value(i + 1).mid(0, m_columns);
        while (cells.size() < m_columns)
            cells << QString();
        failures << ImportFailure{i + 2, cells.value(m_store->nameField()).trimmed(), reason, cells};
    }
    if (!tx.commit()) {
        m_error = stopped(tx.error());
        return false;
    }
    m_saved += saved;
    m_failed += failed;
    m_repeated += repeated;
    m_updated += updated;
    m_failures += failures;
    m_next = end;
    return true;
}
