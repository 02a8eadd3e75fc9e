/*
 * Provides list and edit operations over one table, whose columns are given in field order with
 * one name field that must be unique. load lists every row, highest ID first. add and update pass
 * through check (fieldProblem, then prepare and normalize, then clash) and a name-duplicate test
 * before running a statement with parameters. That statement covers only the fields writes()
 * allows. remove deletes by ID, and every successful edit notifies DataNotifier of the table.
 * Subclasses adjust reading, writing, binding and listing through the virtual hooks; the last
 * problem text is kept in m_problem.
 */
#include "TableStore.h"

#include "ADOHelper.h"
#include "DataNotifier.h"
#include "DuplicateCheck.h"

#include <QSqlQuery>

namespace
{

bool idValue(const QString &id, qlonglong *out)
{
    bool ok = false;
    *out = id.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace

TableStore::TableStore(const QString &table, const QStringList &columns, int nameField)
    : m_table(table), m_columns(columns), m_nameField(nameField)
{
}

int TableStore::load(std::vector<QString> &cells) const
{
    QSqlQuery q;
    q.setForwardOnly(true);
    // Fields the user may not read are selected as NULL, which keeps the value positions
    // unchanged.
    if (!ADOHelper::GetQuery(q, QStringLiteral("SELECT ID, %1 FROM %2 ORDER BY ID DESC").arg(readColumns(), m_table)))
        return -1;
    const int fields = fieldCount();
    // Each listed row holds a sequence number, the ID, then one cell per field, so 7 fields give 9
    // cells a row. Returns the row count, or -1 when the query fails.
    const size_t cols = size_t(fields) + 2;
    cells.clear();
    int n = 0;
    while (q.next()) {
        cells.resize(cells.size() + cols);
        QString *row = &cells[size_t(n) * cols];
        row[0] = QString::number(n + 1);
        row[1] = q.value(0).toString();
        for (int f = 0; f < fields; ++f)
            row[2 + f] = listed(f, q.value(1 + f));
        ++n;
    }
    return n;
}

bool TableStore::normalize(QStringList &fields) const
{
    for (QString &f : fields)
        f = f.trimmed();
    return true;
}

QString TableStore::readColumns() const
{
    QStringList cols;
    for (int f = 0; f < fieldCount(); ++f)
        cols << (reads(f) ? m_columns[f] : QStringLiteral("NULL"));
    return cols.join(QStringLiteral(", "));
}

QList<int> TableStore::writtenFields() const
{
    QList<int> written;
    for (int f = 0; f < fieldCount(); ++f)
        if (writes(f))
            written << f;
    return written;
}

QStringList TableStore::columnsOf(const QList<int> &fields) const
{
    QStringList cols;
    for (int f : fields)
        cols << m_columns[f];
    return cols;
}

QVariantList TableStore::writtenValues(const QStringList &fields, const QList<int> &written) const
{
    QVariantList v;
    for (int f : written)
        v << bound(f, fields.value(f));
    return v;
}

QString TableStore::listed(int, const QVariant &value) const
{
    return value.toString();
}

bool TableStore::prepare(QStringList &fields) const
{
    // Pads or cuts the list to one entry per column, so indexing by field cannot run past its end.
    while (fields.size() < m_columns.size())
        fields << QString();
    fields = fields.mid(0, m_columns.size());
    return normalize(fields);
}

EditResult TableStore::done(bool ok) const
{
    if (!ok)
        return EditResult::Failed;
    // Other views are notified only after a successful change.
    DataNotifier::changed(m_table);
    return EditResult::Done;
}

EditResult TableStore::check(QStringList &fields, qlonglong id) const
{
    // fieldProblem sees the fields as given, before they are padded or trimmed. A normalize
    // failure returns Invalid with m_problem left empty.
    m_problem = fieldProblem(fields);
    if (!m_problem.isEmpty() || !prepare(fields))
        return EditResult::Invalid;
    m_problem = clash(fields, id);
    return m_problem.isEmpty() ? EditResult::Done : EditResult::Clash;
}

EditResult TableStore::add(QStringList fields) const
{
    if (const EditResult r = check(fields, -1); r != EditResult::Done)
        return r;
    // The name must not be taken yet. Fields writes() refuses, such as a cost price for a
    // non-administrator, are left out of the insert.
    if (ADOHelper::Exists(m_table, m_columns[m_nameField], fields[m_nameField], true))
        return EditResult::Duplicate;
    const QList<int> written = writtenFields();
    const QStringList cols = columnsOf(written);
    // Builds one placeholder per written column, so three columns give "?, ?, ?".
    const QString marks = QStringList(cols.size(), QStringLiteral("?")).join(QStringLiteral(", "));
    const QString sql =
        QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(m_table, cols.join(QStringLiteral(", ")), marks);
    return done(ADOHelper::InsertData(sql, writtenValues(fields, written)));
}

EditResult TableStore::update(const QString &id, QStringList fields) const
{
    qlonglong key = 0;
    // An ID that is not a number fails before anything else is checked.
    if (!idValue(id, &key))
        return EditResult::Failed;
    if (const EditResult r = check(fields, key); r != EditResult::Done)
        return r;
    if (DuplicateCheck::TakenByOther(m_table, m_columns[m_nameField], fields[m_nameField], key))
        return EditResult::Duplicate;
    const QList<int> written = writtenFields();
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?").arg(m_table, columnsOf(written).join(QStringLiteral(" = ?, ")));
    QVariantList params = writtenValues(fields, written);
    params << key;
    return done(ADOHelper::UpdateData(sql, params));
}

EditResult TableStore::remove(const QString &id) const
{
    qlonglong key = 0;
    if (!idValue(id, &key))
        return EditResult::Failed;
    return done(ADOHelper::DeleteData(QStringLiteral("DELETE FROM %1 WHERE ID = ?").arg(m_table), {key}));
}
