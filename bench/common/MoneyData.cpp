/*
 * Generates reproducible sample amounts from a seeded 64-bit Mersenne Twister, and turns them into
 * the text Money prints, for formatting and parsing benchmarks.
 */
#include "MoneyData.h"

#include <random>

namespace BenchData
{

std::vector<Money> amounts(std::size_t count, std::uint64_t seed)
{
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> kind(0, 99);
    std::uniform_int_distribution<qint64> everyday(1, 5'000'000); // up to 50 000 yuan
    std::uniform_int_distribution<qint64> large(1, Money::LimitCents - 1);
    std::uniform_int_distribution<qint64> round(1, 9'999);
    std::vector<Money> out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // k from 0 to 99 sets the mix: 80% everyday amounts, 10% whole hundreds (37 gives 370 000
        // cents, 3 700 yuan), 7% anywhere below Money::LimitCents, and 3% negated everyday
        // amounts.
        const int k = kind(rng);
        qint64 cents;
        if (k < 80)
            cents = everyday(rng);
        else if (k < 90)
            cents = round(rng) * 100 * 100; // whole hundreds of yuan
        else if (k < 97)
            cents = large(rng);
        else
            cents = -everyday(rng);
        out.push_back(Money::fromCents(cents));
    }
    return out;
}

std::vector<QString> amountTexts(const std::vector<Money> &amounts)
{
    std::vector<QString> out;
    out.reserve(amounts.size());
    for (const Money &m : amounts)
        out.push_back(m.toText());
    return out;
}

} // namespace BenchData
