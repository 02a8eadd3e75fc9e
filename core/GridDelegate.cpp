#include "GridDelegate.h"

#include "ListGrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>

GridDelegate::GridDelegate(ListGrid *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

QWidget *GridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(option);
    const int row = index.row() + 1;
    const int col = index.column();
    QWidget *editor = nullptr;
    switch (m_grid->columnEditor(col)) {
    case ListGrid::Editor::None:
        return nullptr;
    case ListGrid::Editor::Text: {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        editor = e;
        break;
    }
    case ListGrid::Editor::Number: {
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        // Decimal point always '.', whatever the system locale: the text is
        // stored and computed as it is typed.
        static const QRegularExpression re(QStringLiteral("^[-+]?[0-9]*(\\.[0-9]*)?$"));
        e->setValidator(new QRegularExpressionValidator(re, e));
        editor = e;
        break;
    }
    case ListGrid::Editor::Combo: {
        auto *c = new QComboBox(parent);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setFrame(false);
        // The owner fills the list each time the editor opens, so it always
        // offers the names as they are now.
        c->addItems(m_grid->comboItemsFor(row, col));
        editor = c;
        break;
    }
    }
    editor->setObjectName(QStringLiteral("gridEditor"));
    editor->setAccessibleName(m_grid->headings().value(col));
    emit m_grid->editorCreated(editor, row, col);
    return editor;
}

void GridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    if (auto *c = qobject_cast<QComboBox *>(editor)) {
        const int i = c->findText(text);
        c->setCurrentIndex(i);
        c->setEditText(text);
    } else if (auto *e = qobject_cast<QLineEdit *>(editor)) {
        e->setText(text);
    }
}

void GridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *c = qobject_cast<QComboBox *>(editor))
        model->setData(index, c->currentText(), Qt::EditRole);
    else if (auto *e = qobject_cast<QLineEdit *>(editor))
        model->setData(index, e->text(), Qt::EditRole);
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // Most cells of an entry page are empty. Without text, a background of
    // its own, a selection or the focus on it the style would draw nothing
    // (the view has drawn the row's colour already), yet it would first look
    // up every role and lay the cell out.
    if (!(option.state & (QStyle::State_Selected | QStyle::State_HasFocus))
        && index.data(Qt::DisplayRole).toString().isEmpty() && !index.data(Qt::BackgroundRole).isValid()
        && !index.data(Qt::DecorationRole).isValid() && !index.data(Qt::CheckStateRole).isValid())
        return;
    QStyledItemDelegate::paint(painter, option, index);
}
