/*
 * Keeps the texts of a ListGrid in one row-major vector and shows its data rows to Qt views, with
 * the heading row served as the horizontal header. Every owner callback (editable, alignment,
 * colour, background) and the cellEdited signal use grid rows, where the heading is row 0, while
 * Qt indexes use that row minus one. Bulk changes go through fill, appendRows and clearCells with
 * one notification each, and setMoreRows lets a view pull further batches through fetchMore.
 * Per-column settings live in vectors grown on demand, so columns never set keep their defaults.
 */
#include "GridModel.h"

#include <QApplication>
#include <QPalette>

GridModel::GridModel(QObject *parent) : QAbstractTableModel(parent) {}

// The row stride changes, so kept cells move: with 3 columns cut to 2, cell (r, c) moves from
// r*3+c to r*2+c and column 2 is dropped. Headings are padded with empty texts or cut to match.
void GridModel::setColumns(int count)
{
    count = qMax(0, count);
    if (count == m_cols)
        return;
    beginResetModel();
    std::vector<QString> cells(size_t(m_rows) * size_t(count));
    const int keep = qMin(count, m_cols);
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < keep; ++c)
            cells[size_t(r) * count + c] = std::move(m_cells[size_t(r) * m_cols + c]);
    m_cells = std::move(cells);
    m_cols = count;
    while (m_headings.size() < count)
        m_headings.append(QString());
    while (m_headings.size() > count)
        m_headings.removeLast();
    endResetModel();
}

void GridModel::setRows(int count)
{
    // The count includes the heading, so setRows(1) or less leaves no data rows; added rows are
    // empty cells from the resize.
    const int data = qMax(0, count - 1);
    if (data == m_rows)
        return;
    if (data < m_rows) {
        beginRemoveRows(QModelIndex(), data, m_rows - 1);
        m_cells.resize(size_t(data) * m_cols);
        m_rows = data;
        endRemoveRows();
    } else {
        beginInsertRows(QModelIndex(), m_rows, data - 1);
        m_cells.resize(size_t(data) * m_cols);
        m_rows = data;
        endInsertRows();
    }
}

QString GridModel::cell(int row, int col) const
{
    if (col < 0 || col >= m_cols)
        return QString();
    // Row 0 reads the heading, and any row or column outside the grid reads as empty text.
    if (row == 0)
        return m_headings.value(col);
    if (row < 1 || row > m_rows)
        return QString();
    return m_cells[size_t(row - 1) * m_cols + col];
}

bool GridModel::setCell(int row, int col, const QString &text)
{
    if (col < 0 || col >= m_cols || row < 0 || row > m_rows)
        return false;
    // A heading change notifies only the header. A data cell whose text is unchanged emits
    // nothing, and neither path emits cellEdited.
    if (row == 0) {
        m_headings[col] = text;
        emit headerDataChanged(Qt::Horizontal, col, col);
        return true;
    }
    QString &c = m_cells[size_t(row - 1) * m_cols + col];
    if (c == text)
        return true;
    c = text;
    const QModelIndex i = index(row - 1, col);
    emit dataChanged(i, i, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

void GridModel::clearCells(int first, int last, int firstCol, int lastCol)
{
    // The range is clamped to existing data rows and columns; a range left empty after clamping
    // clears nothing and emits nothing.
    first = qMax(1, first);
    last = qMin(m_rows, last);
    firstCol = qMax(0, firstCol);
    lastCol = qMin(m_cols - 1, lastCol);
    bool changed = false;
    for (int r = first; r <= last; ++r)
        for (int c = firstCol; c <= lastCol; ++c) {
            QString &cell = m_cells[size_t(r - 1) * m_cols + c];
            if (!cell.isEmpty()) {
                cell = QString();
                changed = true;
            }
        }
    if (changed)
        emit dataChanged(index(first - 1, firstCol), index(last - 1, lastCol), {Qt::DisplayRole, Qt::EditRole});
}

QStringList GridModel::rowTexts(int row) const
{
    QStringList out;
    out.reserve(m_cols);
    for (int c = 0; c < m_cols; ++c)
        out << cell(row, c);
    return out;
}

void GridModel::setHeadings(const QStringList &headings)
{
    // setColumns first pads or cuts the stored headings and cells, then the given list replaces
    // the headings whole.
    if (headings.size() != m_cols)
        setColumns(int(headings.size()));
    m_headings = headings;
    if (m_cols > 0)
        emit headerDataChanged(Qt::Horizontal, 0, m_cols - 1);
}

void GridModel::fill(std::vector<QString> &&cells)
{
    beginResetModel();
    m_cells = std::move(cells);
    if (m_cols == 0) {
        m_cells.clear();
        m_rows = 0;
    } else {
        // The row count rounds up: 7 cells with 3 columns make 3 rows, the last one padded with
        // two empty cells. With no columns every cell is dropped.
        m_rows = int((m_cells.size() + m_cols - 1) / m_cols);
        m_cells.resize(size_t(m_rows) * m_cols);
    }
    endResetModel();
}

void GridModel::appendRows(std::vector<QString> &&cells)
{
    if (m_cols == 0 || cells.empty())
        return;
    const int added = int((cells.size() + m_cols - 1) / m_cols);
    // The insert notice comes before the cells are added, as Qt requires, and it covers a padded
    // last row too.
    beginInsertRows(QModelIndex(), m_rows, m_rows + added - 1);
    cells.resize(size_t(added) * m_cols);
    if (m_cells.empty()) {
        m_cells = std::move(cells);
    } else {
        m_cells.insert(m_cells.end(), std::make_move_iterator(cells.begin()), std::make_move_iterator(cells.end()));
    }
    m_rows += added;
    endInsertRows();
}

void GridModel::setMoreRows(MoreFn more)
{
    m_more = std::move(more);
}

bool GridModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && bool(m_more);
}

void GridModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || !m_more)
        return;
    std::vector<QString> batch = m_more();
    // An empty batch drops the callback, so canFetchMore turns false and the view stops asking.
    if (batch.empty()) {
        m_more = nullptr;
        return;
    }
    appendRows(std::move(batch));
}

void GridModel::setColumnGrouped(int col, bool grouped)
{
    if (col < 0)
        return;
    grow(m_grouped, col + 1, char(0));
    m_grouped[col] = grouped ? 1 : 0;
}

QString GridModel::groupedNumber(const QString &text)
{
    // Only a plain number is regrouped; anything else shows as it is.
    qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // The integer part runs from after a leading minus to the first point, or to the end. A plus
    // sign, a second point or any other character makes the check below return the text unchanged.
    qsizetype end = text.indexOf(QLatin1Char('.'));
    if (end < 0)
        end = text.size();
    if (end - start <= 3)
        return text;
    for (qsizetype i = start; i < text.size(); ++i)
        if (!text.at(i).isDigit() && !(i == end && text.at(i) == QLatin1Char('.')))
            return text;
    QString out = text.left(start);
    // A comma goes before each digit whose count of remaining integer digits is a multiple of
    // three. For "-11140.50", start is 1 and end is 6, so the comma lands before index 3, giving
    // "-11,140.50".
    for (qsizetype i = start; i < end; ++i) {
        if (i > start && (end - i) % 3 == 0)
            out += QLatin1Char(',');
        out += text.at(i);
    }
    return out + text.mid(end);
}

void GridModel::setColumnAlignment(int col, Qt::Alignment a)
{
    if (col < 0)
        return;
    grow(m_colAlign, col + 1, Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    m_colAlign[col] = a;
}

void GridModel::setColumnEditable(int col, bool editable)
{
    if (col < 0)
        return;
    grow(m_colEditable, col + 1, char(0));
    m_colEditable[col] = editable ? 1 : 0;
}

bool GridModel::columnEditable(int col) const
{
    return col >= 0 && col < int(m_colEditable.size()) && m_colEditable[col];
}

int GridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}
int GridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols;
}

QVariant GridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row() + 1;
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Only the display is grouped; edit and accessible text keep the stored plain number.
        if (col < int(m_grouped.size()) && m_grouped[col])
            return groupedNumber(m_cells[size_t(index.row()) * m_cols + col]);
        return m_cells[size_t(index.row()) * m_cols + col];
    case Qt::EditRole:
    case Qt::AccessibleTextRole:
        return m_cells[size_t(index.row()) * m_cols + col];
    case Qt::TextAlignmentRole:
        // The owner's alignment callback, when set, overrides every per-column alignment.
        if (m_alignFn)
            return QVariant::fromValue(m_alignFn(row, col));
        if (col < int(m_colAlign.size()))
            return QVariant::fromValue(m_colAlign[col]);
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ForegroundRole:
        if (m_colorFn) {
            const QColor c = m_colorFn(row, col);
            if (c.isValid())
                return c;
        }
        return QVariant();
    case Qt::BackgroundRole:
        if (m_backgroundFn) {
            const QColor c = m_backgroundFn(row, col);
            if (c.isValid())
                return c;
        }
        // Fixed columns take the button colour unless the background callback gave a valid colour.
        if (col < m_fixedCols)
            return QApplication::palette().button();
        return QVariant();
    default:
        return QVariant();
    }
}

bool GridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole)
        return false;
    const int row = index.row() + 1;
    QString &c = m_cells[size_t(index.row()) * m_cols + index.column()];
    const QString text = value.toString();
    // cellEdited is emitted even when the text is unchanged, so the owner hears of every committed
    // edit. Only EditRole writes are taken.
    if (c != text) {
        c = text;
        emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    }
    emit cellEdited(row, index.column());
    return true;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return m_headings.value(section);
        return QVariant();
    }
    // The vertical header numbers data rows from 1, matching their grid rows.
    if (role == Qt::DisplayRole)
        return section + 1;
    return QVariant();
}

Qt::ItemFlags GridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    const int col = index.column();
    // A cell is editable only past the fixed columns, in a column marked editable, and where the
    // owner's callback, if any, agrees for that grid row.
    if (col >= m_fixedCols && columnEditable(col) && (!m_editable || m_editable(index.row() + 1, col)))
        f |= Qt::ItemIsEditable;
    return f;
}
