#pragma once
#include "LedgerStore.h"

#include <QString>

// A customer statement as an .xlsx workbook: a heading block, then one row
// per line with the opening balance first and the closing balance last.
// Dates are date cells and amounts number cells, so the shop's spreadsheet
// sorts and sums them. Written under a temporary name and put in place only
// when complete.
namespace StatementExport
{

bool write(const LedgerStore::Statement &s, const QString &fileName, QString *error);

} // namespace StatementExport
