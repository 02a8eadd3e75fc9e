#include "EntryKeyFlow.h"

#include "EntryColumns.h"
#include "ProductPicker.h"
#include "TextLimits.h"
#include "TwoDecimalValidator.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

using namespace EntryColumns;

EntryKeyFlow::EntryKeyFlow(ListGrid *lines, ProductPicker *picker, QObject *parent)
    : QObject(parent), m_lines(lines), m_picker(picker)
{
    connect(m_lines, &ListGrid::editorCreated, this, &EntryKeyFlow::onEditorCreated);
    connect(m_lines, &ListGrid::keyPressed, this, &EntryKeyFlow::gridKey);
}

void EntryKeyFlow::gridKey(QKeyEvent *e)
{
    // Enter takes the picker's row while the picker is open; otherwise it
    // moves on like Tab, so a whole note can be typed without the mouse.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (m_picker->isVisible())
            emit takeRequested();
        else
            moveToNextCell();
        e->accept();
    } else if (e->key() == Qt::Key_Escape && m_picker->isVisible()) {
        emit pickerCloseRequested();
        e->accept();
    } else if ((e->key() == Qt::Key_Down || e->key() == Qt::Key_Up) && m_picker->isVisible()) {
        m_picker->step(e->key() == Qt::Key_Down ? 1 : -1);
        e->accept();
    } else if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier && !m_picker->isVisible()) {
        // Delete on a line (not in its editor) empties it, as the menu's
        // "清空选中行数据" does: the keyboard way out of a line begun by mistake.
        const int r = m_lines->currentRow();
        if (r >= 1)
            emit cleanLineRequested(r);
        e->accept();
    }
}

bool EntryKeyFlow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // A scanner may send the keypad's Enter.
        const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                           (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        if (watched == m_productEditor && enter && m_barcode) {
            if (auto *line = qobject_cast<QLineEdit *>(m_productEditor.data()); line && m_barcode(line->text()))
                return true;
        }
        if (watched == m_productEditor && productEditorKey(key))
            return true;
        if (watched == m_productEditor && key->key() == Qt::Key_Escape) {
            // No picker to close: Esc leaves the cell with what was typed,
            // never a line without its name.
            commitEditor(m_productEditor);
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            commitEditor(watched == m_productEditor ? m_productEditor.data() : editorOf(static_cast<QWidget *>(watched)));
            moveToNextCell();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void EntryKeyFlow::onEditorCreated(QWidget *editor, int row, int col)
{
    Q_UNUSED(row);
    auto *line = qobject_cast<QLineEdit *>(editor);
    // Installed on the editor itself once the view's own filter is in place,
    // so this one sees Enter first: it commits the cell and moves on. (On a
    // drop-down's inner line edit it came after the view's filter, which had
    // already queued a commit of its own for an editor closed by then.)
    QWidget *keys = editor;
    QTimer::singleShot(0, keys, [this, keys] { keys->installEventFilter(this); });
    QLineEdit *text = line;
    if (auto *combo = qobject_cast<QComboBox *>(editor))
        text = combo->lineEdit();
    if (text && (col == ColProduct || col == ColUnit || col == ColRemark)) {
        text->setMaxLength(TextLimits::Name);
        connect(text, &QLineEdit::inputRejected, this, [this, text, col] {
            if (text->text().size() >= text->maxLength())
                emit textFull(m_lines->headings().value(col), text->maxLength());
        });
    }
    if (col == ColNum || col == ColPrice) {
        if (line) {
            line->setValidator(new TwoDecimalValidator(line));
            connect(line, &QLineEdit::textEdited, this, [this, line, col] {
                // The amount follows each key, as the user types.
                const int r = m_lines->currentRow();
                if (r >= 1) {
                    m_lines->setCell(r, col, line->text());
                    emit amountTyped();
                }
            });
        }
        return;
    }
    if (col != ColProduct || !line)
        return;
    m_productEditor = line;
    connect(line, &QLineEdit::textEdited, this, &EntryKeyFlow::productTyped);
}

bool EntryKeyFlow::productEditorKey(QKeyEvent *key)
{
    if (!m_picker->isVisible())
        return false;
    switch (key->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp:
        m_picker->step(key->key() == Qt::Key_Down ? 1 : key->key() == Qt::Key_Up ? -1
                       : key->key() == Qt::Key_PageDown ? 9 : -9);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_picker->hasMatches()) {
            emit takeRequested();
            return true;
        }
        emit pickerCloseRequested();
        return false;
    case Qt::Key_Escape:
        emit pickerCloseRequested();
        return true;
    default:
        return false;
    }
}

QWidget *EntryKeyFlow::editorOf(QWidget *keyTarget) const
{
    // A drop-down editor takes its keys in its line edit.
    if (qobject_cast<QComboBox *>(keyTarget->parentWidget()))
        return keyTarget->parentWidget();
    return keyTarget;
}

void EntryKeyFlow::commitEditor(QWidget *editor)
{
    // Only an editor that still has the keyboard. Once focus has left an
    // editor the delegate has queued its own commit-and-close; closing it
    // here as well made that queued call find an editor the grid no longer
    // knew ("commitData/closeEditor called with an editor that does not
    // belong to this view"). The queued commit writes the same text.
    if (!editor || !editor->isVisible() || !editor->hasFocus() || !m_lines->isEditing())
        return;
    QAbstractItemDelegate *d = m_lines->itemDelegate();
    emit d->commitData(editor);
    emit d->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void EntryKeyFlow::commitProductText(const QString &text)
{
    if (auto *line = qobject_cast<QLineEdit *>(m_productEditor.data())) {
        line->setText(text);
        commitEditor(line);
    }
}

void EntryKeyFlow::moveToNextCell()
{
    int row = qMax(1, m_lines->currentRow());
    int col = m_lines->currentCol() + 1;
    if (col == ColAmount)
        ++col;
    if (col >= ColCount) {
        col = ColProduct;
        row = qMin(row + 1, int(LineRows));
    }
    m_lines->setCurrentCell(row, col);
    m_lines->setFocus();
}
