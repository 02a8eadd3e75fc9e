#pragma once
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

// Times of the work measured and its ratios to a baseline run interleaved
// with it, as counters: the median time (and the slowest) under `name`,
// the median ratio and its range.
void setRatioCounters(benchmark::State &state, const std::string &name, const std::vector<double> &seconds,
                      const std::vector<double> &ratios);
