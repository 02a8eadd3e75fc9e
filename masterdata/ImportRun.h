#pragma once
#include "ExcelHelper.h"

#include <QHash>
#include <QList>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

#include <memory>

class TableStore;

enum class ImportKind { Customer, Product };

// What a row whose name is present already does: counted as a repeat and
// left alone, or brought over the stored record (name kept as stored).
enum class ImportMode { SkipExisting, UpdateExisting };

// The columns of an import workbook, left to right, as its heading row
// names them. Columns added later go at the end, so older files still fit.
QStringList ImportHeadings(ImportKind kind);

struct ImportFailure {
    int row = 0;       // row number in the sheet (the heading is row 1)
    QString name;      // the row's name cell, to find the row again
    QString reason;    // user-facing
    QStringList cells; // the row as read, one cell per import column
};

// One import of a sheet's rows into the customers or products. Row 1 is the
// heading; every later row up to the last one holding a value counts once,
// as saved, failed or repeated (its name is present already, letter case
// ignored, also when an earlier row of the same sheet brought it).
//
// In UpdateExisting mode a present name takes the row's other cells; a row
// equal to what is stored counts as a repeat but is not listed, so an
// exported list imported back changes exactly the rows edited in between.
//
// Rows go in batches, each in a transaction of its own, and the counters
// take a batch only once it is committed: a run stopped between batches
// (Cancel, or a database that fails) leaves exactly the rows counted as
// saved in the database.
class ImportRun
{
public:
    // The widest layout: what a reader needs to take of a sheet.
    static constexpr int Columns = 7;

    // rows: the sheet as read, heading row first.
    ImportRun(ImportKind kind, ExcelHelper::Rows rows, int batchSize = 500,
              ImportMode mode = ImportMode::SkipExisting);
    ~ImportRun();
    ImportRun(const ImportRun &) = delete;
    ImportRun &operator=(const ImportRun &) = delete;

    int total() const { return m_total; } // data rows
    int done() const { return m_next; }
    bool atEnd() const { return m_next >= m_total || !m_error.isEmpty(); }

    // Imports the next batch. False on a database failure (locked by another
    // program, disk full…): that batch is rolled back and not counted,
    // error() says why and the run is over. A row the database refuses for
    // its content only fails that row.
    bool step();

    int saved() const { return m_saved; }
    int failed() const { return m_failed; }
    int repeated() const { return m_repeated; }
    int updated() const { return m_updated; }
    // Every row failed or repeated, in sheet order (unchanged rows of an
    // update run aside).
    const QList<ImportFailure> &failures() const { return m_failures; }
    QString error() const { return m_error; }

private:
    enum class Outcome { Saved, Updated, Unchanged, Failed, Repeated, DatabaseFailed };
    Outcome importRow(int index, QString *reason);
    QString problem(const QStringList &cells) const;
    // The message of a run stopped by the database, cause in plain words.
    QString stopped(const QString &cause) const;
    Outcome updateRow(const QStringList &fields, const QVariantList &stored, QString *reason);
    Outcome runWrite(QSqlQuery &q, QString *reason);

    ImportKind m_kind;
    ImportMode m_mode;
    int m_columns;
    std::unique_ptr<TableStore> m_store;
    ExcelHelper::Rows m_rows;
    int m_batch;
    int m_total = 0;
    int m_next = 0;
    int m_saved = 0;
    int m_failed = 0;
    int m_repeated = 0;
    int m_updated = 0;
    QList<ImportFailure> m_failures;
    QString m_error;
    QList<int> m_written;   // fields an insert writes
    QList<int> m_rewritten; // fields an update writes: those less the name
    QSqlQuery m_exists;
    QSqlQuery m_insert;
    QSqlQuery m_update;
    // Folded name → sheet row and spelling of the rows saved by this run.
    QHash<QString, std::pair<int, QString>> m_seen;
};
