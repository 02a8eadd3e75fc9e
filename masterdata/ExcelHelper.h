#pragma once
#include "SheetRead.h"
#include "XlsReader.h"
#include "XlsxReader.h"

// Reads the first worksheet of a workbook without any spreadsheet program:
// .xlsx with our own streaming reader (zip + XML), .xls through FreeXL with
// the cached results of formulas read from the workbook stream itself.
namespace ExcelHelper
{

// The kind of workbook is told by its content, whatever the extension.
Sheet ReadFirstSheet(const QString &path, const ReadOptions &options = {});

} // namespace ExcelHelper
