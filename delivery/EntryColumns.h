#pragma once

// The columns of the entry page's line grid; row 0 is the heading.
namespace EntryColumns
{
enum Col { ColNo, ColProduct, ColUnit, ColNum, ColPrice, ColAmount, ColRemark, ColCount };
inline constexpr int LineRows = 50;
} // namespace EntryColumns
