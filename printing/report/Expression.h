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
    // Rows of a repeated dataset printed so far in this copy, and where the
    // current page's began: what Sum and PageSum add up.
    QHash<QString, int> printedRows;
    QHash<QString, int> pageFirstRow;
    QDate today;                              // [Date]; empty: the system's date
};

namespace Expression
{

// Marker left for [TotalPages#] until the number of pages is known.
inline const QString TotalPagesMarker = QStringLiteral("\u0001TotalPages\u0001");

// Replaces each [dataset."Field"], [Line#], [Page#] and [TotalPages#] in the
// text; values are shaped by the memo's display format. Also:
//   [Sum(<ds."F">)]      the field added up over the rows printed so far (累计)
//   [PageSum(<ds."F">)]  the same over this page's rows (本页小计)
//   [Count(ds)]          the number of rows of a dataset (e.g. the note's lines)
//   [Date]               today's date
//   [FormatDateTime('yyyy年mm月dd日', <ds."F">)] or (…, Date): a date in any form
//   [FormatFloat('%2.2n', <ds."F">)] or (…, Sum(…)): a number in any form
// Sums are exact to the cent and printed with two decimals unless the memo
// or FormatFloat gives a format. Unknown expressions are left as written so
// a template fault shows instead of vanishing.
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
