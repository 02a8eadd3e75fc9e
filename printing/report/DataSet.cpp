/*
 * Holds a table copied out of a query, with a lower-cased name index built once in the constructor
 * so that value() finds fields regardless of case.
 */
#include "DataSet.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace Report
{

DataSet::DataSet(QString name, QStringList fields, QList<QVariantList> rows)
    : m_name(std::move(name)), m_fields(std::move(fields)), m_rows(std::move(rows))
{
    // insert replaces, so when two fields differ only in case the later column wins.
    for (int i = 0; i < m_fields.size(); ++i)
        m_index.insert(m_fields[i].toLower(), i); // field names match without case, like the columns
}

DataSet DataSet::fromQuery(const QString &name, QSqlQuery &query, const QStringList &leaveOut)
{
    QStringList fields;
    QList<int> columns;
    const QSqlRecord rec = query.record();
    for (int i = 0; i < rec.count(); ++i)
        if (!leaveOut.contains(rec.fieldName(i), Qt::CaseInsensitive)) {
            fields << rec.fieldName(i);
            columns << i;
        }
    QList<QVariantList> rows;
    // Reads from wherever the query stands; rows already passed are not included.
    while (query.next()) {
        QVariantList row;
        row.reserve(fields.size());
        for (int i : columns)
            row << query.value(i);
        rows << row;
    }
    return DataSet(name, fields, rows);
}

QVariant DataSet::value(int row, const QString &field) const
{
    const auto it = m_index.constFind(field.toLower());
    if (it == m_index.constEnd() || row < 0 || row >= m_rows.size())
        return QVariant();
    // A row shorter than the field list yields an invalid QVariant here.
    return m_rows[row].value(*it);
}

} // namespace Report
