/*
 * Shared helpers for both statistics windows: window flags, list grid columns, the totals-row
 * colour, keys, the period check and freeing results. A window calls setupGrid once per list with
 * its Column descriptions. markTotalsRow keeps a pointer to the window's totals-row index, so the
 * colour follows each new result. releaseResults empties the grids and the chart whenever the
 * window is hidden.
 */
#include "StatWindow.h"

#include <QHeaderView>

#include "ADOHelper.h"
#include "ListGrid.h"
#include "StatChart.h"
#include "StatQuery.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include <QWidget>

#include <malloc.h>

namespace StatWindow
{

void makeToplevel(QWidget *w, const QString &objectName, const QString &caption)
{
    w->setObjectName(objectName);
    w->setWindowTitle(caption);
    w->setAccessibleName(caption);
    w->setWindowFlag(Qt::Window, true);
    // Closing only hides the window, so the widget and its condition controls survive until it is
    // shown again.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->setWindowModality(Qt::NonModal);
}

void setupGrid(ListGrid *grid, const char *objectName, const QString &accessible, const QList<Column> &columns)
{
    grid->setObjectName(QString::fromLatin1(objectName));
    grid->setAccessibleName(accessible);
    QStringList headings;
    QList<int> widths;
    for (const Column &c : columns) {
        headings << c.heading;
        widths << c.width;
    }
    grid->setColumns(int(columns.size()));
    grid->setHeadings(headings);
    grid->setColumnWidths(widths);
    for (int i = 0; i < columns.size(); ++i) {
        // AlignVCenter is OR-ed in here, so a Column only needs to give the horizontal alignment.
        grid->setColumnAlignment(i, columns[i].align | Qt::AlignVCenter);
        grid->setColumnNumeric(i, columns[i].numeric);
        grid->setColumnDate(i, columns[i].date);
        // Amounts and quantities read as on paper: 11,140.00.
        if (columns[i].numeric && (columns[i].align & Qt::AlignRight))
            grid->gridModel()->setColumnGrouped(i, true);
    }
    grid->setRowSelect(true);
    grid->setColumnsResizable(true);
    // Free width goes to the last column rather than staying empty.
    grid->horizontalHeader()->setStretchLastSection(true);
}

void markTotalsRow(ListGrid *grid, const int *totalsRow)
{
    // The lambda captures the pointer, not the value, so the caller's int must outlive the grid
    // and may change between runs. Rows other than the totals row get an invalid QColor().
    grid->setFontColorFn([totalsRow](int row, int) { return row == *totalsRow ? QColor(0, 0, 160) : QColor(); });
}

bool handleKey(QWidget *window, QAbstractButton *statButton, QKeyEvent *event)
{
    // Esc acts only with no modifier held. Enter acts with any modifier, but only while the
    // statistics button is enabled.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        window->close();
        return true;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && statButton->isEnabled()) {
        statButton->click();
        return true;
    }
    return false;
}

bool periodIsValid(const StatConditions &c)
{
    if (c.useDate && c.begin > c.end) {
        ADOHelper::ShowHintBox(QStringLiteral("开始日期不能晚于结束日期！"));
        return false;
    }
    return true;
}

void releaseResults(const QList<ListGrid *> &grids, StatChart *chart)
{
    for (ListGrid *g : grids) {
        // The grid's row source is set to null before its rows are cleared.
        g->gridModel()->setMoreRows(nullptr);
        g->clearRows();
    }
    chart->setPoints({}, QString(), false);
#ifdef __GLIBC__
    // malloc_trim exists only in glibc. Elsewhere the freed memory stays with the allocator.
    malloc_trim(0);
#endif
}

} // namespace StatWindow
