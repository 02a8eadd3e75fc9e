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

// The five columns of an import workbook, left to right, as its heading row
// names them.
QStringList ImportHeadings(ImportKind kind);

struct ImportFailure {
    int row = 0;    // row number in the sheet (the heading is row 1)
    QString name;   // the row's name cell, to find the row again
    QString reason; // user-facing
};

// One import of a sheet's rows into the customers or products. Row 1 is the
// heading; every later row up to the last one holding a value counts once,
// as saved, failed or repeated (its name is present already, letter case
// ignored, also when an earlier row of the same sheet brought it).
//
// Rows go in batches, each in a transaction of its own, and the counters
// take a batch only once it is committed: a run stopped between batches
// (Cancel, or a database that fails) leaves exactly the rows counted as
// saved in the database.
class ImportRun
{
public:
    static constexpr int Columns = 5;

    // rows: the sheet as read, heading row first.
    ImportRun(ImportKind kind, ExcelHelper::Rows rows, int batchSize = 500);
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
    // Every row not saved, failed or repeated, in sheet order.
    const QList<ImportFailure> &failures() const { return m_failures; }
    QString error() const { return m_error; }

private:
    enum class Outcome { Saved, Failed, Repeated, DatabaseFailed };
    Outcome importRow(int index, QString *reason);
    QString problem(const QStringList &cells) const;
    // The message of a run stopped by the database, cause in plain words.
    QString stopped(const QString &cause) const;

    ImportKind m_kind;
    std::unique_ptr<TableStore> m_store;
    ExcelHelper::Rows m_rows;
    int m_batch;
    int m_total = 0;
    int m_next = 0;
    int m_saved = 0;
    int m_failed = 0;
    int m_repeated = 0;
    QList<ImportFailure> m_failures;
    QString m_error;
    QSqlQuery m_exists;
    QSqlQuery m_insert;
    // Folded name → sheet row and spelling of the rows saved by this run.
    QHash<QString, std::pair<int, QString>> m_seen;
};
