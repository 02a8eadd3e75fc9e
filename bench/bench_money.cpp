// Capital-money words, two-decimal text and parsing, over one million
// amounts per run; the counter "per_amount" is the time for one amount.
#include "MoneyData.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr std::size_t Count = 1'000'000;

// The static vector is built on the first call, before any timed loop, and is then shared by every
// benchmark in the process.
const std::vector<Money> &data()
{
    static const std::vector<Money> d = BenchData::amounts(Count);
    return d;
}

void perAmount(benchmark::State &state)
{
    // The rate flag multiplies Count by the iterations and divides by the time, and kInvert flips
    // it into seconds per amount: 50 ms per iteration gives 1e6 / 0.05 = 2e7 per second, shown as
    // 50 ns.
    state.counters["per_amount"] =
        benchmark::Counter(double(Count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MoneyToChinese(benchmark::State &state, CapitalStyle style)
{
    const std::vector<Money> &amounts = data();
    for (auto _ : state) {
        for (const Money &m : amounts) {
            QString words = GlobalHelper::MoneyToChinese(m, style);
            benchmark::DoNotOptimize(words);
        }
    }
    perAmount(state);
}
BENCHMARK_CAPTURE(BM_MoneyToChinese, place_by_place, CapitalStyle::PlaceByPlace)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_MoneyToChinese, financial, CapitalStyle::Financial)->Unit(benchmark::kMillisecond);

void BM_TwoDecimalText(benchmark::State &state)
{
    const std::vector<Money> &amounts = data();
    for (auto _ : state) {
        for (const Money &m : amounts) {
            QString text = m.toText();
            benchmark::DoNotOptimize(text);
        }
    }
    perAmount(state);
}
BENCHMARK(BM_TwoDecimalText)->Unit(benchmark::kMillisecond);

void BM_Parse(benchmark::State &state)
{
    // The texts are built before the loop, so only Money::parse is timed.
    const std::vector<QString> texts = BenchData::amountTexts(data());
    for (auto _ : state) {
        for (const QString &t : texts) {
            std::optional<Money> m = Money::parse(t);
            benchmark::DoNotOptimize(m);
        }
    }
    perAmount(state);
}
BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);

} // namespace

// The macro supplies a main that initialises and runs every registered benchmark.
BENCHMARK_MAIN();
