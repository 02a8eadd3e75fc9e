/*
 * Base window for the tools opened from the menus, plus helpers that build named controls and set
 * up list grids. Esc closes the window through a window-wide shortcut, each non-spontaneous show
 * calls the subclass's FormShow() to refill it, and Enter clicks the focused button or else the
 * default button. The free functions give labels, buttons, edits and combos an object name and an
 * accessible name, and configure ListGrid columns, row height, selection and row-picking signals.
 */
#include "ToolWindow.h"

#include "ListGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>

ToolWindow::ToolWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setObjectName(QStringLiteral("scEscape"));
    // With WindowShortcut, Esc fires wherever the focus is inside this window, but not from other
    // windows.
    esc->setContext(Qt::WindowShortcut);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
}

void ToolWindow::showEvent(QShowEvent *event)
{
    // Placed on the screen by WindowPlacement.
    QWidget::showEvent(event);
    // A restore from the task bar is spontaneous and must not drop edits.
    if (!event->spontaneous())
        FormShow();
}

void ToolWindow::keyPressEvent(QKeyEvent *event)
{
    // Line edits pass Enter on; a focused button takes it for itself.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // A focused button comes before the default one, so Enter never presses a button other
        // than the one the user moved to.
        auto *button = qobject_cast<QAbstractButton *>(focusWidget());
        if (!button)
            button = m_default;
        // A disabled or hidden button is not clicked; Enter then falls through to the normal
        // handling.
        if (button && button->isEnabled() && button->isVisible()) {
            button->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

void InitListGrid(ListGrid *grid, const QStringList &headings, const QList<int> &widths)
{
    grid->setColumns(int(headings.size()));
    grid->setHeadings(headings);
    grid->setColumnWidths(widths);
    // Column 0 is centred and fixed so the running number stays in place while the other columns
    // scroll.
    grid->setColumnAlignment(0, Qt::AlignCenter);
    grid->setFixedColumns(1);
    grid->setDefaultRowHeight(30);
    grid->setRowSelect(true);
    grid->setColumnsResizable(true);
}

void OnRowPicked(ListGrid *grid, QObject *context, const std::function<void(int row)> &pick)
{
    // The connections belong to context and end when it is destroyed; the clicked column is
    // ignored.
    QObject::connect(grid, &ListGrid::cellClicked, context, [pick](int row, int) { pick(row); });
    QObject::connect(grid, &ListGrid::keyPressed, context, [grid, pick](QKeyEvent *e) {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // A key event carries no row, so Enter picks the grid's current row.
            pick(grid->currentRow());
            e->accept();
        }
    });
}

QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    // The accessible name is set from the shown text once; changing the text later does not update
    // it.
    l->setAccessibleName(text);
    return l;
}

QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAccessibleName(text);
    return b;
}

QLineEdit *MakeEdit(QWidget *parent, const char *name, const QString &accessibleName)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setAccessibleName(accessibleName);
    return e;
}

namespace
{

class StarPasswordStyle : public QProxyStyle
{
public:
    // Parented to the edit so the style is deleted with it, since QWidget::setStyle does not take
    // ownership.
    explicit StarPasswordStyle(QObject *owner) { setParent(owner); }
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        // Every other hint goes to the base style, so only the mask character differs from the
        // normal look.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void ShowPasswordAsStars(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyle(new StarPasswordStyle(edit));
}

QComboBox *MakeCombo(QWidget *parent, const char *name, const QString &accessibleName, bool editable)
{
    auto *c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setAccessibleName(accessibleName);
    c->setEditable(editable);
    // Enter is the window's add key, not "append the text to the choices".
    c->setInsertPolicy(QComboBox::NoInsert);
    return c;
}
