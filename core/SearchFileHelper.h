#pragma once
#include <QString>
#include <QStringList>

class QComboBox;
class ListGrid;

// Lists of the files in one folder, for the template lists.
namespace SearchFileHelper
{

// Regular files of the folder (hidden ones too; folders never), sorted by
// name so a position in the list means the same file on every run. With an
// extension, only names ending in exactly it (letter case counted); with
// strip, that ending is cut off. A name that would be empty is skipped.
QStringList SearchFiles(const QString &folder, bool stripExtension, const QString &extension);

// Empties the combo box and adds one item per file; returns the count.
int SearchFileToComboBox(const QString &folder, QComboBox *combo, bool stripExtension, const QString &extension);

// Cuts the grid to its heading row and adds one row per file: column 0 the
// running number 1, 2, …, column 1 the name. Returns the count.
int SearchFileToGrid(const QString &folder, ListGrid *grid, bool stripExtension, const QString &extension);

} // namespace SearchFileHelper
