/*
 * Turns the files of one folder into lists for pickers. SearchFiles filters, sorts and names the
 * files, and the two fill functions put that list into a combo box or into a numbered two-column
 * grid. Each fill function returns how many names it placed.
 */
#include "SearchFileHelper.h"

#include "ListGrid.h"

#include <QComboBox>
#include <QDir>

namespace SearchFileHelper
{

QStringList SearchFiles(const QString &folder, bool stripExtension, const QString &extension)
{
    QStringList out;
    // An empty folder path gives an empty list instead of letting QDir list the current directory.
    if (folder.isEmpty())
        return out;
    const QDir dir(folder);
    // Sorted here rather than trusting the folder: its order differs between
    // file systems and the chosen template is remembered by position.
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &n : names) {
        if (!extension.isEmpty() && !n.endsWith(extension, Qt::CaseSensitive))
            continue;
        // The chop length comes from the extension checked above. For example, "a.txt" with ".txt"
        // gives "a", while a file named just ".txt" gives an empty name, which is skipped.
        const QString shown = stripExtension ? n.chopped(int(extension.size())) : n;
        if (!shown.isEmpty())
            out << shown;
    }
    return out;
}

int SearchFileToComboBox(const QString &folder, QComboBox *combo, bool stripExtension, const QString &extension)
{
    const QStringList names = SearchFiles(folder, stripExtension, extension);
    combo->clear();
    combo->addItems(names);
    return int(names.size());
}

int SearchFileToGrid(const QString &folder, ListGrid *grid, bool stripExtension, const QString &extension)
{
    const QStringList names = SearchFiles(folder, stripExtension, extension);
    // Column 0 holds the running number and column 1 the name, so at least two columns are needed;
    // any extra columns of a wider grid stay empty.
    if (grid->columns() < 2)
        grid->setColumns(2);
    const int cols = grid->columns();
    std::vector<QString> cells(size_t(names.size()) * cols);
    for (int i = 0; i < names.size(); ++i) {
        cells[size_t(i) * cols] = QString::number(i + 1);
        cells[size_t(i) * cols + 1] = names[i];
    }
    grid->fill(std::move(cells));
    return int(names.size());
}

} // namespace SearchFileHelper
