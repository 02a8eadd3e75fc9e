#pragma once
#include "SheetRead.h"

namespace ExcelHelper
{
// The first sheet of an .xlsx workbook (Office Open XML).
Sheet ReadXlsx(const QString &path, const ReadOptions &options = {});
} // namespace ExcelHelper
