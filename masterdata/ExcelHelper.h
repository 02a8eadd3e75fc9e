#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// Reads the first worksheet of a workbook without any spreadsheet program:
// .xlsx with our own reader (zip + XML), .xls through FreeXL.
namespace ExcelHelper
{

struct Sheet {
    bool ok = false;
    QString error;           // user-facing, names the file
    QList<QStringList> rows; // row 0 is the sheet's first row; gaps are empty texts
};

// Every cell as text: numbers in their shortest form (2, 2.5), dates as
// yyyy-MM-dd (with HH:mm:ss when they carry a time), booleans as TRUE/FALSE.
Sheet ReadFirstSheet(const QString &path);

Sheet ReadXlsx(const QString &path);
Sheet ReadXls(const QString &path);

// "B12" → column 1, row 11; false for text that is no cell reference.
bool ParseCellRef(const QString &ref, int *column, int *row);

// Excel serial day number (1900 system) → text as above.
QString SerialToText(double serial);

} // namespace ExcelHelper
