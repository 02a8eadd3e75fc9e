#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Reads the first worksheet of a workbook without any spreadsheet program:
// .xlsx with our own reader (zip + XML), .xls through FreeXL.
namespace ExcelHelper
{

struct Sheet {
    bool ok = false;
    bool cancelled = false;  // the progress function asked to stop
    QString error;           // user-facing, names the file
    QList<QStringList> rows; // row 0 is the sheet's first row; gaps are empty texts
};

// Every cell as text: numbers in their shortest form (2, 2.5), dates as
// yyyy-MM-dd (with HH:mm:ss when they carry a time), booleans as TRUE/FALSE.
// Called now and then while a large sheet is read, with the work done so
// far out of total (units of the reader's choosing); returning false stops
// the read.
using Progress = std::function<bool(qint64 done, qint64 total)>;

struct ReadOptions {
    // Columns beyond these are skipped (0: all). A reader that needs five
    // columns should say so: a crafted sheet with cells far to the right
    // would otherwise cost memory for every gap.
    int maxColumns = 0;
    Progress progress;
};

// The kind of workbook is told by its content, whatever the extension.
Sheet ReadFirstSheet(const QString &path, const ReadOptions &options = {});

Sheet ReadXlsx(const QString &path, const ReadOptions &options = {});
Sheet ReadXls(const QString &path, const ReadOptions &options = {});

// "B12" → column 1, row 11; false for text that is no cell reference.
bool ParseCellRef(const QString &ref, int *column, int *row);

// Excel serial day number (1900 system) → text as above.
QString SerialToText(double serial);

} // namespace ExcelHelper
