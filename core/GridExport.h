#pragma once
#include <QString>

class ListGrid;
class GridModel;

// Writes every cell of the grid, heading row included, into the first sheet
// of a new .xlsx workbook: grid cell (row, col) lands in sheet row row+1,
// column col+1. Columns the grid marks numeric are written as numbers where
// their text is one (keeping its decimals as the cell format), date columns
// as date cells with a date format; everything else is text, line breaks
// kept. An existing file is replaced only once the
// new one is complete. False with a user-facing reason in *error on failure.
bool ExportGridToExcel(const ListGrid *grid, const QString &fileName, QString *error = nullptr);
