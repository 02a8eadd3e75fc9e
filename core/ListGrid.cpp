/*
 * A QTableView wired to its own GridModel, with a GridDelegate for editing. Per-column settings
 * (widths, editors, numeric and date flags) live in vectors that grow on demand, so they may be
 * set before the columns exist. Widths are applied again whenever the column count changes or the
 * model is reset, and headings are kept fully visible. Signals and current-cell calls turn model
 * rows into grid rows by adding 1, since grid row 0 is the heading. Key events go to the owner
 * first through keyPressed and keyReleased, and only then to the view.
 */
#include "ListGrid.h"

#include "GridDelegate.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>

ListGrid::ListGrid(QWidget *parent) : QTableView(parent), m_model(new GridModel(this))
{
    setModel(m_model);
    setItemDelegate(new GridDelegate(this));
    setWordWrap(false);
    setTabKeyNavigation(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setMouseTracking(true);

    // Uniform fixed rows keep layout independent of the row count.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setSectionsClickable(true);
    setDefaultRowHeight(30);

    // Model row 0 is the first data row, so clicking it emits row 1; the heading row never reaches
    // these signals.
    connect(this, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &i) { emit cellClicked(i.row() + 1, i.column()); });
    connect(this, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex &i) { emit cellDoubleClicked(i.row() + 1, i.column()); });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, &ListGrid::headingClicked);
    connect(m_model, &GridModel::cellEdited, this, &ListGrid::cellEdited);
    // A reset forgets the header's section sizes; the widths set by the
    // owner (hidden columns included) belong to the grid, not to one fill.
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        for (int c = 0; c < int(m_widths.size()) && c < columns(); ++c)
            applyWidth(c);
    });
    // Connected after the reset handler above, so on a reset the owner's widths are applied first
    // and then any column narrower than its heading is widened.
    keepHeadingsWhole(this);
}

void ListGrid::setColumns(int count)
{
    m_model->setColumns(count);
    // Only widths already set are applied; columns beyond m_widths keep the header's default size.
    for (int c = 0; c < count && c < int(m_widths.size()); ++c)
        applyWidth(c);
}

void ListGrid::setRows(int count)
{
    m_model->setRows(count);
}

void ListGrid::setHeadings(const QStringList &headings)
{
    // The column count follows the heading list: three headings on an empty grid first make three
    // columns.
    if (headings.size() != columns())
        setColumns(int(headings.size()));
    m_model->setHeadings(headings);
}

void ListGrid::applyWidth(int col)
{
    // Every caller checks that col lies within m_widths. -1 hides the column and 0 leaves its
    // width as it is. A positive width is raised to the heading's need: 40 with a heading that
    // needs 72 becomes 72.
    const int w = m_widths[col];
    if (w < 0) {
        setColumnHidden(col, true);
    } else {
        setColumnHidden(col, false);
        if (w > 0)
            setColumnWidth(col, std::max(w, headingWidth(this, col)));
    }
}

int ListGrid::headingWidth(const QTableView *view, int col)
{
    const QString text = view->model()->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    if (text.isEmpty())
        return 0;
    const QHeaderView *head = view->horizontalHeader();
    // Looks may draw headings bold through their style sheets, which the
    // header's own font does not tell; measure bold to be safe. Then the
    // margins on both sides and the section divider.
    QFont bold = head->font();
    bold.setBold(true);
    // With a header margin metric of 4 this adds 2*4+8 = 16 pixels to the width of the bold text.
    const int margin = 2 * head->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, head) + 8;
    return QFontMetrics(bold).horizontalAdvance(text) + margin;
}

void ListGrid::keepHeadingsWhole(QTableView *view)
{
    // Hidden columns are skipped and a column is only widened, never narrowed. first is clamped to
    // 0 and the loop stops at the model's column count, so an empty model widens nothing.
    auto widen = [view](int first, int last) {
        for (int c = std::max(0, first); c <= last && c < view->model()->columnCount(); ++c) {
            if (view->isColumnHidden(c))
                continue;
            const int needed = headingWidth(view, c);
            if (view->columnWidth(c) < needed)
                view->setColumnWidth(c, needed);
        }
    };
    // The connections go to the model the view has now, with the view as context, so they end when
    // the view is destroyed.
    QAbstractItemModel *m = view->model();
    QObject::connect(m, &QAbstractItemModel::headerDataChanged, view,
                     [widen](Qt::Orientation o, int first, int last) {
                         if (o == Qt::Horizontal)
                             widen(first, last);
                     });
    QObject::connect(m, &QAbstractItemModel::modelReset, view, [widen, view] {
        widen(0, view->model()->columnCount() - 1);
    });
    // Covers headings that are already set when this is called.
    widen(0, m->columnCount() - 1);
}

void ListGrid::setColumnWidthPx(int col, int width)
{
    if (col < 0)
        return;
    // Widths may come before setColumns. Skipped columns get 0 (not set), so setting column 4 on
    // an empty vector gives {0,0,0,0,w}.
    if (int(m_widths.size()) <= col)
        m_widths.resize(size_t(col) + 1, 0);
    // Any negative width is stored as -1, which means hidden.
    m_widths[col] = width < 0 ? -1 : width;
    // A width for a column that does not exist yet is applied later by setColumns or by the model
    // reset.
    if (col < columns())
        applyWidth(col);
}

void ListGrid::setColumnWidths(const QList<int> &widths)
{
    for (int c = 0; c < widths.size(); ++c)
        setColumnWidthPx(c, widths[c]);
}

int ListGrid::columnWidthPx(int col) const
{
    // Returns the live width, which can differ from the stored one after the user drags a column
    // or a heading widens it.
    return isColumnHidden(col) ? -1 : columnWidth(col);
}

void ListGrid::setDefaultRowHeight(int height)
{
    // The minimum is lowered to height when it is larger, and never raised, so rows can be as
    // short as height.
    verticalHeader()->setMinimumSectionSize(qMin(height, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(height);
    // Keeps the heading row at least one row tall.
    horizontalHeader()->setMinimumHeight(height);
}

int ListGrid::defaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

void ListGrid::setVisibleRows(int n)
{
    const QHeaderView *head = horizontalHeader();
    // With a header 30 high, 5 rows of 30 and a frame of 1 this gives 30+150+2 = 182, plus the
    // scroll bar's height when it is shown.
    int h = (head->isHidden() ? 0 : qMax(head->sizeHint().height(), head->minimumHeight())) + n * defaultRowHeight() +
            2 * frameWidth();
    if (horizontalScrollBar()->isVisible())
        h += horizontalScrollBar()->height();
    resize(width(), h);
}

void ListGrid::setColumnsResizable(bool on)
{
    horizontalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void ListGrid::setFixedColumns(int count)
{
    m_model->setFixedColumns(count);
    viewport()->update();
}

int ListGrid::currentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() + 1 : -1;
}

int ListGrid::currentCol() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.column() : -1;
}

void ListGrid::setCurrentCell(int row, int col)
{
    // row is a grid row, so row 1 becomes model row 0. Row 0 (the heading) or a cell out of range
    // gives an invalid index, and nothing changes.
    const QModelIndex i = m_model->index(row - 1, col);
    if (!i.isValid())
        return;
    setCurrentIndex(i);
    scrollTo(i);
}

void ListGrid::setRowSelect(bool wholeRow)
{
    setSelectionBehavior(wholeRow ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void ListGrid::setEditing(bool on)
{
    m_editing = on;
    applyEditTriggers();
}

void ListGrid::applyEditTriggers()
{
    // These triggers only allow editing; which cells open an editor is left to the model, whose
    // columns are made editable through setColumnEditor.
    setEditTriggers(m_editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                              : QAbstractItemView::NoEditTriggers);
}

void ListGrid::setColumnEditor(int col, Editor editor)
{
    if (col < 0)
        return;
    // New columns get Editor::None, so unset columns stay read-only; the model's editable flag
    // follows whether any editor is chosen.
    if (int(m_editors.size()) <= col)
        m_editors.resize(size_t(col) + 1, Editor::None);
    m_editors[col] = editor;
    m_model->setColumnEditable(col, editor != Editor::None);
}

ListGrid::Editor ListGrid::columnEditor(int col) const
{
    return col >= 0 && col < int(m_editors.size()) ? m_editors[col] : Editor::None;
}

void ListGrid::setColumnNumeric(int col, bool numeric)
{
    if (col < 0)
        return;
    if (int(m_numeric.size()) <= col)
        m_numeric.resize(size_t(col) + 1, 0);
    m_numeric[col] = numeric ? 1 : 0;
}

bool ListGrid::columnNumeric(int col) const
{
    // A column with a Number editor counts as numeric even without setColumnNumeric.
    if (columnEditor(col) == Editor::Number)
        return true;
    return col >= 0 && col < int(m_numeric.size()) && m_numeric[col];
}

void ListGrid::setColumnDate(int col, bool date)
{
    if (col < 0)
        return;
    m_dates.resize(qMax(m_dates.size(), size_t(col) + 1), 0);
    m_dates[col] = date ? 1 : 0;
}

bool ListGrid::columnDate(int col) const
{
    return col >= 0 && col < int(m_dates.size()) && m_dates[col];
}

QStringList ListGrid::comboItemsFor(int row, int col) const
{
    // With no owner function set, there are no combo items.
    return m_comboItems ? m_comboItems(row, col) : QStringList();
}

void ListGrid::keyPressEvent(QKeyEvent *event)
{
    // The event starts ignored, so a receiver of keyPressed must call accept() to stop the view's
    // own handling. With no receiver the event stays ignored and the view handles it.
    event->ignore();
    emit keyPressed(event);
    if (event->isAccepted())
        return;
    QTableView::keyPressEvent(event);
}

void ListGrid::keyReleaseEvent(QKeyEvent *event)
{
    event->ignore();
    emit keyReleased(event);
    if (event->isAccepted())
        return;
    QTableView::keyReleaseEvent(event);
}

void ListGrid::mouseMoveEvent(QMouseEvent *event)
{
    // Mouse tracking is on in the viewport (see the constructor), so moves without a pressed
    // button are reported too; the view still handles every move.
    emit mouseMoved(event->position().toPoint());
    QTableView::mouseMoveEvent(event);
}
