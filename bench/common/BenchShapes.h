#pragma once
#include "DeliveryStore.h"

#include <benchmark/benchmark.h>

class TfrmStatSale;

// The work the local and the server benchmarks both measure, written once so
// the two kinds are compared on the same shapes. Each is a benchmark body:
// the executables register them under their own names.
namespace BenchShapes
{

// A 50-line note of the generated products for one generated customer.
DeliveryNote fiftyLineNote();

// That note through DeliveryStore::AddNote with the next number.
void storeFiftyLines(benchmark::State &state);
// The same rows by plain prepared inserts in one transaction on the same
// connection: the baseline of a store.
void storeFiftyLinesRaw(benchmark::State &state);
// One such raw store under a fresh number (put in *no): an error text, or empty.
QString storeFiftyLinesRawOnce(QString *no = nullptr);

// The history opened on all notes: count and the first 50 rows through the
// list model; and the same rows by plain statements.
void historyOpen(benchmark::State &state);
void historyOpenRaw(benchmark::State &state);

// Sales statistics of 2025: our query; the plain GROUP BY over the same notes
// with the values read and nothing else; "统计" pressed in the sales window
// until its list is filled.
void salesYear(benchmark::State &state);
void salesYearRaw(benchmark::State &state);
void salesYearWindow(benchmark::State &state);
// The sales window set to 2025 and no other condition, shown in the given
// display style (0 the list, 1 bars …).
void setSalesYear(TfrmStatSale &w, int style);

} // namespace BenchShapes
