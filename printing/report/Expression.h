#pragma once
#include "ReportModel.h"

#include <QDateTime>
#include <QHash>
#include <QString>

namespace Report
{

class DataSet;

// What a memo's [ ... ] expressions can see while one band is printed.
struct ExprContext {
    QHash<QString, const DataSet *> dataSets; // by name
    QHash<QString, int> currentRow;           // dataset name → row; 0 when absent
    int line = 0;                             // [Line#]: row number within the master band
    int page = 0;                             // [Page#]
};

namespace Expression
{

// Marker left for [TotalPages#] until the number of pages is known.
inline const QString TotalPagesMarker = QStringLiteral("\u0001TotalPages\u0001");

// Replaces each [dataset."Field"], [Line#], [Page#] and [TotalPages#] in the
// text; values are shaped by the memo's display format. Unknown expressions
// are left as written so a template fault shows instead of vanishing.
QString expand(const QString &text, const ExprContext &ctx, FormatKind kind, const QString &format);

// One value as a memo shows it.
QString formatValue(const QVariant &value, FormatKind kind, const QString &format);

// Delphi-style number format: %[w].[p](n|f|d|g|m); 'n' groups thousands.
QString formatNumber(const QString &decimalText, const QString &format);

// Delphi-style date format: yyyy, yy, mm, m, dd, d, hh, h, nn, n, ss, s;
// an "mm" right after hours means minutes. Other characters are copied.
QString formatDate(const QDateTime &dt, const QString &format);

} // namespace Expression
} // namespace Report
