#pragma once
#include "SheetRead.h"

namespace ExcelHelper
{
// The first sheet of an old binary .xls workbook (Excel 97-2003).
Sheet ReadXls(const QString &path, const ReadOptions &options = {});
} // namespace ExcelHelper
