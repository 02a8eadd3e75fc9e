#pragma once
#include "DeliveryStore.h"

#include <benchmark/benchmark.h>

class DeliveryListModel;
class TfrmStatSale;

// The work the local and the server benchmarks both measure, written once so
// the two kinds are compared on the same shapes. Each is a benchmark body:
// the executables register them under their own names.
namespace BenchShapes
{

// A 50-line note of the generated products for one generated customer.
DeliveryNote fiftyLineNote();

// That note through DeliveryStore::AddNote with the next number: an error
// text, or empty.
QString storeFiftyLinesOnce();
// The same rows by plain prepared inserts in one transaction on the same
// connection, the baseline of a store, under a fresh number (put in *no).
QString storeFiftyLinesRawOnce(QString *no = nullptr);
// The two in alternation (see Paired).
void storeFiftyLinesPaired(benchmark::State &state, double target);

// The history opened on all notes: count and the first 50 rows through the
// list model, against the same rows by plain statements.
void historyOpenPaired(benchmark::State &state, double target);
QString historyOpenOnce(DeliveryListModel &model);

// Sales statistics of 2025: our query, or "统计" pressed in the sales window
// until its list is filled, against the plain GROUP BY over the same notes
// with the values read and nothing else. Both sides read what the user
// logged in may see: an administrator's also the cost sums.
void salesYearPaired(benchmark::State &state, double target);
void salesYearWindowPaired(benchmark::State &state, double target);
// Logs in as an ordinary user (who 0) or an administrator (1) for the
// scope of a benchmark, naming the shape in its label.
class SalesUser
{
public:
    enum { Ordinary = 0, Admin = 1 };
    SalesUser(benchmark::State &state, int who);
    ~SalesUser();
    SalesUser(const SalesUser &) = delete;
    SalesUser &operator=(const SalesUser &) = delete;

private:
    QString m_power;
};
// The sales window set to 2025 and no other condition, shown in the given
// display style (0 the list, 1 bars …).
void setSalesYear(TfrmStatSale &w, int style);

} // namespace BenchShapes
