#pragma once
#include "Money.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace BenchData
{

// Amounts as delivery notes carry them: mostly a few yuan to some ten
// thousand, a tail up to the largest amount there are words for, a few
// negatives (returns) and round sums. Same seed, same amounts.
std::vector<Money> amounts(std::size_t count, std::uint64_t seed = 20260331);

// The same amounts as typed text, for the parser.
std::vector<QString> amountTexts(const std::vector<Money> &amounts);

} // namespace BenchData
