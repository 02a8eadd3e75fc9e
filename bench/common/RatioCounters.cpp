/*
 * Reduces interleaved timings to benchmark counters; nothing is set unless both vectors hold data.
 */
#include "RatioCounters.h"

#include <algorithm>

namespace
{

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    // An even size takes the upper middle, without averaging: {1, 2, 3, 4} gives 3.
    return v.empty() ? 0.0 : v[v.size() / 2];
}

} // namespace

void setRatioCounters(benchmark::State &state, const std::string &name, const std::vector<double> &seconds,
                      const std::vector<double> &ratios)
{
    if (seconds.empty() || ratios.empty())
        return;
    state.counters[name] = median(seconds);
    state.counters[name + "_max"] = *std::max_element(seconds.begin(), seconds.end());
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
}
