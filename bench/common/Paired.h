#pragma once
#include <QString>

#include <benchmark/benchmark.h>

#include <functional>

// Our work and a baseline doing the same work, timed in alternation inside one
// benchmark, so that disk and load drift hit both sides alike. Each iteration
// of the benchmark is one pair; the side that goes first swaps every pair.
// The benchmark's own time is ours (register it with UseManualTime()); its
// counters carry what bench/run.sh prints:
//   ours_ms, base_ms   means of the two sides
//   x                  median of the per-pair ratios ours / base
//   x_min, x_max       their range
//   target             the ratio the path is held to (0: none)
namespace Paired
{

// One side's work: an error text, or empty when it went well.
using Work = std::function<QString()>;

struct Sides {
    Work ours;
    Work base;
    // Untimed work before each side (filling a window, removing a row the
    // other side stored); may be empty.
    Work beforeOurs;
    Work beforeBase;
};

void run(benchmark::State &state, const Sides &sides, double target);

// Sets the counters from per-pair times in nanoseconds (for benchmarks that
// time their pairs themselves, e.g. across processes).
void report(benchmark::State &state, const std::vector<double> &oursNs, const std::vector<double> &baseNs,
            double target);

double median(std::vector<double> v);

} // namespace Paired
