#pragma once
#include <QString>

#include <vector>

// Sorts row-major list rows (cols cells a row) by one column, keeping the
// order of equal rows, and numbers them again in column 0. Numeric columns
// compare as two-decimal amounts (blank lowest), the others as text in the
// user's language.
void SortRows(std::vector<QString> &rows, size_t cols, int column, bool numeric, bool ascending);
