#pragma once
#include <QObject>
#include <QPointer>

#include <functional>

class ListGrid;
class ProductPicker;
class QKeyEvent;
class QLineEdit;

// The keys of the entry page's line grid and its cell editors, so a whole
// note can be typed without the mouse: Enter commits the cell and moves on
// like Tab; while the product picker shows, the arrows move in it, Enter
// takes its row and Esc closes it; Delete empties the current line.
class EntryKeyFlow : public QObject
{
    Q_OBJECT
public:
    EntryKeyFlow(ListGrid *lines, ProductPicker *picker, QObject *parent);

    // The next editable cell after the current one, wrapping to the next line.
    void moveToNextCell();
    // The open name editor, if any, commits text instead of what was typed.
    void commitProductText(const QString &text);
    // Asked first when Enter ends a name cell, with the text typed there: true
    // when it took the text as a barcode (a scanner ends each code with
    // Enter), so the key does nothing else.
    void setBarcodeHandler(std::function<bool(const QString &)> handler) { m_barcode = std::move(handler); }

signals:
    void productTyped(const QString &text);   // each key in a name cell
    void amountTyped();                       // a quantity or price cell changed as typed
    void takeRequested();                     // Enter while the picker shows
    void pickerCloseRequested();
    void cleanLineRequested(int row);
    void textFull(const QString &column, int maxLength); // a cell's text is as long as it may be

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void gridKey(QKeyEvent *e);
    void onEditorCreated(QWidget *editor, int row, int col);
    bool productEditorKey(QKeyEvent *key);
    QWidget *editorOf(QWidget *keyTarget) const;
    void commitEditor(QWidget *editor);

    ListGrid *m_lines;
    ProductPicker *m_picker;
    QPointer<QWidget> m_productEditor;
    std::function<bool(const QString &)> m_barcode;
};
