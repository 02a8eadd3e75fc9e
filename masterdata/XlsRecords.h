#pragma once
#include <QString>

#include <vector>

// What FreeXL does not give of an old binary workbook (Excel 97-2003),
// read from the records of its workbook stream: the cached results of
// formula cells of the first sheet, the date system and whether the
// workbook is encrypted.
namespace XlsRecords
{

struct Formula {
    enum Kind { Number, Text, Unreadable };
    int row = 0;
    int col = 0;
    Kind kind = Unreadable;
    double number = 0;
    bool date = false; // the cell's format shows the number as a date
    QString text;      // Text: the result (a string, TRUE/FALSE or an error such as #DIV/0!)
};

struct Scan {
    bool ok = false;        // a compound file with a workbook stream
    bool encrypted = false; // saved with a password (FILEPASS)
    bool date1904 = false;  // dates count from 1904 (DATEMODE)
    std::vector<Formula> formulas;
};

Scan ScanFirstSheet(const QString &path);

// The workbook stream of a compound file as written ("Workbook", or "Book"
// for Excel 5/95); false when the file is no compound file or has neither.
bool ReadWorkbookStream(const QString &path, QByteArray *out);

} // namespace XlsRecords
