/*
 * Times the two sides of a benchmark in alternation and turns their per-pair times into counters.
 * run times each side with one QElapsedTimer, collects two parallel vectors of nanoseconds, and
 * reports our side as the iteration's manual time. report reduces the vectors to means, the median
 * ratio and its range.
 */
#include "Paired.h"

#include <QElapsedTimer>

#include <algorithm>
#include <vector>

namespace Paired
{

double median(std::vector<double> v)
{
    // v is taken by value, so sorting leaves the caller's data alone. Empty gives 0, and an even
    // size averages the two middle values: {1, 2, 3, 10} gives 2.5.
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void report(benchmark::State &state, const std::vector<double> &oursNs, const std::vector<double> &baseNs,
            double target)
{
    // Only complete pairs count: a time left unmatched because the other side failed is dropped.
    const size_t n = std::min(oursNs.size(), baseNs.size());
    if (n == 0)
        return;
    std::vector<double> ratios;
    double ours = 0, base = 0;
    for (size_t i = 0; i < n; ++i) {
        ours += oursNs[i];
        base += baseNs[i];
        // A zero baseline time gives no ratio but still counts in the means.
        if (baseNs[i] > 0)
            ratios.push_back(oursNs[i] / baseNs[i]);
    }
    // Nanoseconds to milliseconds: 30e6 ns summed over 10 pairs gives 3 ms.
    state.counters["ours_ms"] = ours / double(n) / 1e6;
    state.counters["base_ms"] = base / double(n) / 1e6;
    state.counters["x"] = median(ratios);
    state.counters["x_min"] = ratios.empty() ? 0 : *std::min_element(ratios.begin(), ratios.end());
    state.counters["x_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
    state.counters["target"] = target;
    state.counters["pairs"] = double(n);
}

void run(benchmark::State &state, const Sides &sides, double target)
{
    std::vector<double> oursNs, baseNs;
    QElapsedTimer timer;
    // A failing before step skips the timing. A failing work step still has its time pushed, and
    // report later trims the vectors to complete pairs.
    auto timed = [&](const Work &before, const Work &work, std::vector<double> &into) -> bool {
        if (before) {
            const QString e = before();
            if (!e.isEmpty()) {
                state.SkipWithError(qPrintable(e));
                return false;
            }
        }
        timer.start();
        const QString e = work();
        into.push_back(double(timer.nsecsElapsed()));
        if (!e.isEmpty()) {
            state.SkipWithError(qPrintable(e));
            return false;
        }
        return true;
    };
    // One untimed round of each, so neither side pays for a cold cache alone.
    std::vector<double> warm;
    // Warm-up times go into a throwaway vector. A failure here ends the benchmark before any pair
    // and without counters.
    if (!timed(sides.beforeOurs, sides.ours, warm) || !timed(sides.beforeBase, sides.base, warm))
        return;
    bool oursFirst = true;
    for (auto _ : state) {
        bool ok = oursFirst ? timed(sides.beforeOurs, sides.ours, oursNs) && timed(sides.beforeBase, sides.base, baseNs)
                            : timed(sides.beforeBase, sides.base, baseNs) && timed(sides.beforeOurs, sides.ours, oursNs);
        if (!ok)
            break;
        // Only our side becomes the iteration time; the baseline appears only in the counters.
        state.SetIterationTime(oursNs.back() / 1e9);
        oursFirst = !oursFirst;
    }
    report(state, oursNs, baseNs, target);
}

} // namespace Paired
