#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class QSqlQuery;

namespace Report
{

// A read-only table handed to the layout engine: the report sees copies of
// the stored values, never the live query or the entry widgets.
class DataSet
{
public:
    DataSet() = default;
    DataSet(QString name, QStringList fields, QList<QVariantList> rows);

    // Reads every row of an executed query, but for the columns named in
    // leaveOut (letter case ignored).
    static DataSet fromQuery(const QString &name, QSqlQuery &query, const QStringList &leaveOut = {});

    const QString &name() const { return m_name; }
    const QStringList &fields() const { return m_fields; }
    int rowCount() const { return int(m_rows.size()); }
    bool hasField(const QString &field) const { return m_index.contains(field.toLower()); }
    // Invalid QVariant for an unknown field or a row out of range.
    QVariant value(int row, const QString &field) const;

private:
    QString m_name;
    QStringList m_fields;
    QHash<QString, int> m_index; // lower-case field name → column
    QList<QVariantList> m_rows;
};

} // namespace Report
