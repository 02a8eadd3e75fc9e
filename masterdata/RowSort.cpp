/*
 * Sorts row-major list cells by building a permutation of row indices and stable-sorting it on the
 * chosen column. Whole rows are then moved into a new vector in that order, and column 0 is
 * renumbered from 1.
 */
#include "RowSort.h"

#include "Money.h"

#include <algorithm>
#include <limits>
#include <numeric>

void SortRows(std::vector<QString> &rows, size_t cols, int column, bool numeric, bool ascending)
{
    // A zero width or an out-of-range column leaves rows untouched. n rounds down, so a trailing
    // partial row is dropped.
    if (cols == 0 || column < 0 || size_t(column) >= cols)
        return;
    const size_t n = rows.size() / cols;
    std::vector<qint64> keys;
    if (numeric) {
        keys.reserve(n);
        for (size_t r = 0; r < n; ++r) {
            const auto m = Money::parse(rows[r * cols + size_t(column)]);
            // Text that does not parse, blank included, gets the lowest key, so it sorts first
            // ascending and last descending.
            keys.push_back(m ? m->cents() : std::numeric_limits<qint64>::min());
        }
    }
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        int c;
        if (numeric)
            c = keys[a] < keys[b] ? -1 : keys[a] > keys[b] ? 1 : 0;
        else
            c = QString::localeAwareCompare(rows[a * cols + size_t(column)], rows[b * cols + size_t(column)]);
        // Equal keys compare false both ways, so stable_sort keeps equal rows in their order in
        // either direction.
        return ascending ? c < 0 : c > 0;
    });
    std::vector<QString> sorted;
    sorted.reserve(rows.size());
    for (size_t i = 0; i < n; ++i) {
        const size_t from = order[i] * cols;
        sorted.insert(sorted.end(), std::make_move_iterator(rows.begin() + qsizetype(from)),
                      std::make_move_iterator(rows.begin() + qsizetype(from + cols)));
        sorted[i * cols] = QString::number(i + 1);
    }
    rows = std::move(sorted);
}
