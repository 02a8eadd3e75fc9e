#pragma once
#include "ImportRun.h"

#include <QString>

// The two workbooks users fill in for an import: a heading row naming the
// five columns. They are written by the program itself, so they are real
// workbooks every spreadsheet program opens.
namespace ImportTemplates
{

QString FileName(ImportKind kind); // "导入客户信息模板.xlsx" / "导入产品信息模板.xlsx"
QString Path(ImportKind kind);     // in the data folder

// Writes the template to path, replacing a file only once the new one is
// complete. False with a user-facing reason in *error.
bool Write(ImportKind kind, const QString &path, QString *error = nullptr);

// A workbook in the import layout holding rows (one cell per import column,
// then the extra columns named by extraHeadings): exported lists and the
// rows an import could not take, so either can be edited and imported
// again. Amounts that read as numbers are number cells; codes, telephone
// numbers and barcodes stay text.
struct SheetOut {
    QList<QStringList> rows;
    QStringList extraHeadings;
    bool ownerOnly = false;
    int columns = -1; // import columns written, from the left; -1 all
};
bool WriteRows(ImportKind kind, const QString &path, const SheetOut &sheet, QString *error = nullptr);

// Writes whichever template is missing from the data folder; a user's own
// copy is never overwritten.
bool EnsureInDataDir(QString *error = nullptr);

} // namespace ImportTemplates
