#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

enum class EditResult {
    Done,
    Duplicate, // another record already has the name (letter case ignored)
    Invalid,   // a field the table cannot take; nothing was run
    Clash,     // a value that must stay unique is another record's
    Failed,    // the statement failed or found no row
};

// The records of one master-data table: list, add, change, delete. Fields
// are the table's columns after ID, in list order; one of them is the name
// that stays unique. Every value is trimmed and travels as a bound
// parameter; table and column names are program constants.
class TableStore
{
public:
    TableStore(const QString &table, const QStringList &columns, int nameField);
    virtual ~TableStore() = default;

    QString table() const { return m_table; }
    int fieldCount() const { return int(m_columns.size()); }
    int nameField() const { return m_nameField; }
    QStringList columns() const { return m_columns; }

    // Pads or cuts the fields to the table's columns and brings them into
    // their stored form; false when the table cannot take them.
    bool prepare(QStringList &fields) const;

    // Newest first, row-major: the running number, the ID, then the fields.
    // Returns the number of records, or -1 when the query failed.
    virtual int load(std::vector<QString> &cells) const;
    // Cells a listed row has: the running number, the ID, the fields and
    // any columns a store lists beyond them.
    virtual int listColumns() const { return fieldCount() + 2; }

    // Why fields (as typed or read, before prepare) cannot be stored,
    // naming the field; empty when they can. The base finds nothing.
    virtual QString fieldProblem(const QStringList &) const { return QString(); }
    // Why prepared fields would take a unique value another record holds
    // (exceptId: the record being changed, or -1); empty when they would not.
    virtual QString clash(const QStringList &, qlonglong) const { return QString(); }
    // The reason of the last add or update that was Invalid or a Clash.
    QString problem() const { return m_problem; }
    // Whether the current user may read or write a field. A field not read
    // lists empty; a field not written keeps what the record holds (NULL in
    // a new one). The base allows every field.
    virtual bool reads(int) const { return true; }
    virtual bool writes(int) const { return true; }
    // The columns a SELECT takes for the fields, NULL in place of those not
    // read, joined by commas.
    QString readColumns() const;
    // The fields written, in column order, their columns and their bound
    // values (of prepared fields).
    QList<int> writtenFields() const;
    QStringList columnsOf(const QList<int> &fields) const;
    QVariantList writtenValues(const QStringList &fields, const QList<int> &written) const;
    // The text a stored value is listed with.
    virtual QString listed(int field, const QVariant &value) const;

    EditResult add(QStringList fields) const;
    EditResult update(const QString &id, QStringList fields) const;
    EditResult remove(const QString &id) const;

protected:
    // Brings the fields into the form they are stored in; false refuses the
    // record. The base trims every field.
    virtual bool normalize(QStringList &fields) const;
    // The value a prepared field is stored as; the base stores the text.
    virtual QVariant bound(int, const QString &text) const { return text; }

private:
    // Done, after telling open windows, or Failed.
    EditResult done(bool ok) const;

    // Checks fields for add (id -1) and update; Done when they may go in.
    EditResult check(QStringList &fields, qlonglong id) const;

    QString m_table;
    QStringList m_columns;
    mutable QString m_problem;
    int m_nameField;
};

// Product units and remark texts: a name only.
class NameListStore : public TableStore
{
public:
    explicit NameListStore(const QString &table) : TableStore(table, {QStringLiteral("Name")}, 0) {}
};
