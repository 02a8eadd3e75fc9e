#pragma once
#include <QStyledItemDelegate>

class ListGrid;

// The cell editors of a ListGrid, chosen per column: a plain line edit, an
// editable drop-down whose items the grid's owner gives when it opens, or a
// line edit that takes only a decimal number.
class GridDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit GridDelegate(ListGrid *grid);

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    ListGrid *m_grid;
};
