#pragma once
#include "GridModel.h"

#include <QTableView>

#include <functional>
#include <vector>

class QKeyEvent;

// The list control of every list window and of the entry grid: a table view
// over a GridModel of strings.
//
// Rows count the heading row as row 0 (data rows are 1..rows()-1), columns
// count from 0, and every cell is text. Fill a whole list with fill() (one
// model reset, no per-row signals); setCell() is for single edits.
//
//     grid->setColumns(3);
//     grid->setHeadings({"序号", "ID", "名称"});
//     grid->setColumnWidths({60, -1, 200});   // -1 hides the ID column
//     std::vector<QString> cells;             // row-major, 3 per row
//     ... cells.push_back(...) ...
//     grid->fill(std::move(cells));
class ListGrid : public QTableView
{
    Q_OBJECT
public:
    enum class Editor { None, Text, Combo, Number };

    explicit ListGrid(QWidget *parent = nullptr);

    GridModel *gridModel() const { return m_model; }

    // --- cells ---
    int columns() const { return m_model->columns(); }
    void setColumns(int count);
    int rows() const { return m_model->rows(); } // heading row included
    int dataRows() const { return m_model->dataRows(); }
    void setRows(int count); // heading row included
    QString cell(int row, int col) const { return m_model->cell(row, col); }
    bool setCell(int row, int col, const QString &text) { return m_model->setCell(row, col, text); }
    void clearCells(int first, int last, int firstCol, int lastCol) { m_model->clearCells(first, last, firstCol, lastCol); }
    QStringList rowTexts(int row) const { return m_model->rowTexts(row); }
    QStringList headings() const { return m_model->headings(); }
    void setHeadings(const QStringList &headings);
    void fill(std::vector<QString> &&cells) { m_model->fill(std::move(cells)); }
    void appendRows(std::vector<QString> &&cells) { m_model->appendRows(std::move(cells)); }
    void clearRows() { m_model->clearRows(); }

    // --- layout ---
    // Width in pixels; -1 hides the column (its cells stay readable).
    void setColumnWidthPx(int col, int width);
    void setColumnWidths(const QList<int> &widths);
    int columnWidthPx(int col) const; // -1 for a hidden column
    // The width a column of a view needs to show its heading whole; widths
    // chosen for one language's headings cut another's.
    static int headingWidth(const QTableView *view, int col);
    // Widens the view's columns to their headings now and whenever the
    // headings change (a language switch); a wider column is left alone.
    static void keepHeadingsWhole(QTableView *view);
    void setDefaultRowHeight(int height);
    int defaultRowHeight() const;
    // Makes the grid exactly tall enough for the heading and n rows.
    void setVisibleRows(int n);
    void setColumnsResizable(bool on);
    void setColumnAlignment(int col, Qt::Alignment a) { m_model->setColumnAlignment(col, a); }
    // Leading columns that stay fixed: drawn like the heading, never edited.
    void setFixedColumns(int count);

    // --- current cell and selection ---
    int currentRow() const; // grid row, -1 when there is none
    int currentCol() const;
    void setCurrentCell(int row, int col);
    void setRowSelect(bool wholeRow);

    // --- editing ---
    // Turns cell editing on for the grid; which cells is decided per column.
    void setEditing(bool on);
    bool isEditing() const { return state() == QAbstractItemView::EditingState; } // an editor is open
    void setColumnEditor(int col, Editor editor);
    Editor columnEditor(int col) const;
    // A column whose texts are numbers (an export writes them as numbers).
    void setColumnNumeric(int col, bool numeric);
    bool columnNumeric(int col) const;
    // A column of dates, yyyy-MM-dd with or without HH:mm:ss (an export
    // writes them as dates).
    void setColumnDate(int col, bool date);
    bool columnDate(int col) const;
    // Tab and Shift+Tab move between cells instead of leaving the grid.
    void setTabBetweenCells(bool on) { setTabKeyNavigation(on); }

    // --- what the grid asks its owner (all optional) ---
    void setCanEdit(std::function<bool(int row, int col)> fn) { m_model->setEditableFn(std::move(fn)); }
    void setComboItems(std::function<QStringList(int row, int col)> fn) { m_comboItems = std::move(fn); }
    void setAlignmentFn(std::function<Qt::Alignment(int row, int col)> fn) { m_model->setAlignmentFn(std::move(fn)); }
    void setFontColorFn(std::function<QColor(int row, int col)> fn) { m_model->setColorFn(std::move(fn)); }
    void setBackgroundFn(std::function<QColor(int row, int col)> fn) { m_model->setBackgroundFn(std::move(fn)); }

    QStringList comboItemsFor(int row, int col) const;

signals:
    void cellClicked(int row, int col);
    void cellDoubleClicked(int row, int col);
    void headingClicked(int col);
    void cellEdited(int row, int col); // an editor committed its text
    // The editor of a cell was just made (QLineEdit or QComboBox), for owners
    // that follow typing, such as a search popup.
    void editorCreated(QWidget *editor, int row, int col);
    // Emitted before the grid handles the key; accept() the event to keep the
    // grid from handling it.
    void keyPressed(QKeyEvent *event);
    void keyReleased(QKeyEvent *event);
    void mouseMoved(const QPoint &pos);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    friend class GridDelegate;
    void applyEditTriggers();
    void applyWidth(int col);

    GridModel *m_model;
    std::vector<int> m_widths; // 0: not set, -1: hidden
    std::vector<Editor> m_editors;
    std::vector<char> m_numeric;
    std::vector<char> m_dates;
    std::function<QStringList(int, int)> m_comboItems;
    bool m_editing = false;
};
