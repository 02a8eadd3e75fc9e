#pragma once
#include <QList>
#include <QStringList>

class ListGrid;
class StatChart;
class QAbstractButton;
class QKeyEvent;
class QWidget;
struct StatConditions;

// Small pieces both statistics windows set up alike.
namespace StatWindow
{

// Window flags of a statistics window: a normal top-level window that
// leaves the main window usable.
void makeToplevel(QWidget *w, const QString &objectName, const QString &caption);

// A control named for translation, tests and screen readers.
template <typename W> W *named(W *w, const char *name, const QString &accessible)
{
    w->setObjectName(QString::fromLatin1(name));
    w->setAccessibleName(accessible);
    return w;
}

struct Column {
    QString heading;
    int width;
    Qt::Alignment align; // horizontal; every cell is centred vertically
    bool numeric = false;
    bool date = false; // yyyy-MM-dd[ HH:mm:ss], exported as dates
};
void setupGrid(ListGrid *grid, const char *objectName, const QString &accessible, const QList<Column> &columns);

// Colour of the totals line that closes a result list.
void markTotalsRow(ListGrid *grid, const int *totalsRow);

// Esc hides the window, Enter runs the statistic; true when the key was used.
bool handleKey(QWidget *window, QAbstractButton *statButton, QKeyEvent *event);

// A hidden window keeps its conditions but not its results: a year's
// statistics hold a hundred thousand rows and points. The freed memory is
// handed back to the system at once.
void releaseResults(const QList<ListGrid *> &grids, StatChart *chart);

// False, after telling the user, for a period that ends before it starts.
bool periodIsValid(const StatConditions &c);

} // namespace StatWindow
