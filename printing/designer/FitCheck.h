#pragma once
#include "report/ReportModel.h"

#include <QStringList>

// What would print other than it shows: objects reaching out of their band
// or off the paper, and fixed-row detail that no longer fits one page and
// would spill every note onto a second sheet.
namespace Designer::FitCheck
{

QStringList warnings(const Report::Document &doc);

} // namespace Designer::FitCheck
