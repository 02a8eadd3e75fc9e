#pragma once
#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <functional>
#include <vector>

// The strings behind a ListGrid. Cells are kept row-major in one vector so a
// list of 100,000 rows is one allocation and one model reset; nothing here
// emits a signal per row or per cell while filling.
//
// Rows are counted as the grid counts them: row 0 is the heading row, data
// rows start at 1. The Qt model rows are the data rows only (model row =
// grid row - 1); the heading is the horizontal header.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    using CellFn = std::function<bool(int row, int col)>;
    using AlignFn = std::function<Qt::Alignment(int row, int col)>;
    using ColorFn = std::function<QColor(int row, int col)>;
    using MoreFn = std::function<std::vector<QString>()>;

    explicit GridModel(QObject *parent = nullptr);

    // --- grid addressing (row 0 = heading) ---
    int columns() const { return m_cols; }
    void setColumns(int count);
    int rows() const { return m_rows + 1; } // heading row included
    int dataRows() const { return m_rows; }
    // Heading row included; a lower count drops the rows below.
    void setRows(int count);

    QString cell(int row, int col) const;
    bool setCell(int row, int col, const QString &text);
    // Empties the data cells of rows first..last, columns firstCol..lastCol
    // (grid addressing) with one change notification for the whole block.
    void clearCells(int first, int last, int firstCol, int lastCol);
    QStringList rowTexts(int row) const;

    QStringList headings() const { return m_headings; }
    void setHeadings(const QStringList &headings);

    // Replaces every data row with cells (row-major, columns() per row) in
    // one reset. A trailing partial row is padded with empty cells.
    void fill(std::vector<QString> &&cells);
    // Adds rows below the last one with a single insert notification.
    void appendRows(std::vector<QString> &&cells);
    void clearRows() { setRows(1); }

    // Rows arriving on demand: the view asks for more while scrolling near
    // the end; an empty batch means there is no more.
    void setMoreRows(MoreFn more);

    // --- what the grid asks its owner ---
    void setEditableFn(CellFn fn) { m_editable = std::move(fn); }
    void setAlignmentFn(AlignFn fn) { m_alignFn = std::move(fn); }
    void setColorFn(ColorFn fn) { m_colorFn = std::move(fn); }
    // Background of a cell; an invalid colour keeps the usual one.
    void setBackgroundFn(ColorFn fn) { m_backgroundFn = std::move(fn); }
    void setColumnAlignment(int col, Qt::Alignment a);
    // Shows the column's plain decimal numbers with thousands separators
    // (11140.00 as 11,140.00); the cells themselves keep the plain text.
    void setColumnGrouped(int col, bool grouped);
    static QString groupedNumber(const QString &text);
    void setFixedColumns(int count) { m_fixedCols = count; }
    int fixedColumns() const { return m_fixedCols; }
    // Columns the owner lets the user edit at all (per-column editor set).
    void setColumnEditable(int col, bool editable);
    bool columnEditable(int col) const;

    // --- QAbstractTableModel ---
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

signals:
    // A cell changed through the view's editor (not through setCell).
    void cellEdited(int row, int col);

private:
    template <typename T> static void grow(std::vector<T> &v, int n, const T &fill)
    {
        if (int(v.size()) < n)
            v.resize(size_t(n), fill);
    }

    std::vector<QString> m_cells; // m_rows * m_cols
    int m_rows = 0;               // data rows
    int m_cols = 0;
    QStringList m_headings;
    std::vector<Qt::Alignment> m_colAlign;
    std::vector<char> m_grouped;
    std::vector<char> m_colEditable;
    int m_fixedCols = 0;
    CellFn m_editable;
    AlignFn m_alignFn;
    ColorFn m_colorFn;
    ColorFn m_backgroundFn;
    MoreFn m_more;
};
