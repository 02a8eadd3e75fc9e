#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

// What every workbook reader shares: the compact cells of one sheet, the
// limits and progress of a read, the builder that fills the cells, and the
// texts cells are written as.
namespace ExcelHelper
{

class SheetBuilder;

// The cells of a sheet, kept compactly (a dozen bytes a cell plus its text):
// a sheet of a million rows must not cost a list of strings per row.
class Rows
{
public:
    qsizetype size() const { return m_rowStart.empty() ? 0 : qsizetype(m_rowStart.size()) - 1; }
    bool isEmpty() const { return size() == 0; }
    // Row r up to its last cell, gaps as empty texts; empty when out of range.
    QStringList value(qsizetype r) const;
    QStringList operator[](qsizetype r) const { return value(r); }
    // Columns of row r whose formula has no result that can be read.
    QList<int> unreadableFormulas(qsizetype r) const;

private:
    friend class SheetBuilder;
    struct Cell {
        quint32 row;
        quint16 col;
        quint16 len; // text length, or one of the marks below
        quint32 ref; // offset of the text in the pool, or a shared-string index
    };
    QString text(const Cell &c) const;

    std::deque<Cell> m_cells;         // by row, then column
    std::vector<quint32> m_rowStart;  // first cell of each row; one past the end last
    std::vector<QString> m_pool;      // texts, in chunks so growing never copies them all
};

struct Sheet {
    bool ok = false;
    bool cancelled = false;  // the progress function asked to stop
    QString error;           // user-facing, names the file
    Rows rows;               // row 0 is the sheet's first row
    int sheetCount = 1;      // sheets in the workbook; only the first is read
};

// Every cell as text: numbers in their shortest form (2, 2.5), dates as
// yyyy-MM-dd (with HH:mm:ss when they carry a time), booleans as TRUE/FALSE,
// a formula as its last computed result.
// Called now and then while a sheet is read, with the work done so far out of
// total (units of the reader's choosing); returning false stops the read.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// How much a workbook may cost before it is refused. Parts of an .xlsx are
// inflated a piece at a time; a part that inflates far beyond what its sheet
// uses (the shape of a zip bomb) is stopped by the byte allowances, and what
// is kept is capped by the cell and text limits.
struct Limits {
    qint64 baseBytes = 32LL * 1024 * 1024;  // any part may inflate this much
    qint64 bytesPerRow = 64 * 1024;         // and the sheet this much more per row holding data
    qint64 bytesPerString = 4 * 1024;       // and the shared strings this much more per string used
    qint64 maxCells = 6 * 1024 * 1024;      // cells kept
    qint64 maxTextChars = 40LL * 1024 * 1024; // characters kept
};

struct ReadOptions {
    // Columns beyond these are skipped (0: all). A reader that needs five
    // columns should say so: a crafted sheet with cells far to the right
    // would otherwise cost memory for every gap.
    int maxColumns = 0;
    Progress progress;
    Limits limits;
};

// "B12" → column 1, row 11; false for text that is no cell reference.
bool ParseCellRef(const QString &ref, int *column, int *row);
// Column 3, row 4 → "D5".
QString CellName(int column, int row);

// Excel serial day number → text as above; the 1904 system (Mac workbooks)
// counts from 1904-01-01.
QString SerialToText(double serial, bool date1904 = false);

// Whether a number format code shows a date or a time.
bool IsDateFormatCode(const QString &code);
// Shortest decimal text of a number (12.5, 13800138000).
QString NumberText(double v);

// Fills a Rows a cell at a time, within the limits; used by both readers.
class SheetBuilder
{
public:
    SheetBuilder(const Limits &limits, int maxColumns);
    // False once a limit is passed (overLimit() then true); the cell is dropped.
    bool addText(int row, int col, QStringView text);
    bool addShared(int row, int col, quint32 index);
    bool addUnreadable(int row, int col);
    bool overLimit() const { return m_overLimit; }
    qint64 rowsWithData() const { return m_rowsWithData; }

    // Shared-string indices the cells use, sorted, each once.
    const std::vector<quint32> &sharedUsed();
    // Text of shared string number index, in increasing index order; false
    // once a limit is passed.
    bool resolveShared(quint32 index, QStringView text);

    Rows finish();

private:
    bool keep(int row, int col) const;
    bool push(Rows::Cell c);
    bool store(QStringView text, quint16 *len, quint32 *ref);

    Limits m_limits;
    int m_maxColumns;
    Rows m_rows;
    bool m_sorted = true;
    bool m_overLimit = false;
    qint64 m_chars = 0;
    qint64 m_rowsWithData = 0;
    std::vector<quint32> m_shared;
    std::vector<std::pair<quint32, quint16>> m_resolved; // text of m_shared[i]
    bool m_sharedSorted = false;
};

// For the readers: the file as named in messages, the message for a sheet
// past the limits, and the progress passed on now and then.
QString fileLabel(const QString &path);
QString limitMessage(const Limits &l, const QString &path);

class Reporter
{
public:
    Reporter(const Progress &fn, qint64 total) : m_fn(fn), m_total(qMax<qint64>(1, total)) {}
    bool start() { return !m_fn || m_fn(0, m_total); }
    bool add(qint64 n)
    {
        m_done += n;
        m_pending += n;
        if (!m_fn || m_pending < Step)
            return true;
        m_pending = 0;
        return m_fn(qMin(m_done, m_total), m_total);
    }

private:
    static constexpr qint64 Step = 256 * 1024; // work units between two reports

    const Progress &m_fn;
    qint64 m_total;
    qint64 m_done = 0;
    qint64 m_pending = 0;
};

} // namespace ExcelHelper
