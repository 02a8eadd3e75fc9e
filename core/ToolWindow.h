#pragma once
#include <QList>
#include <QStringList>
#include <QWidget>

#include <functional>

class ListGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// A window opened from the main window's menus: top level, never blocking
// the main window, created once and only hidden when closed (Esc too), and
// refreshed each time it is shown.
class ToolWindow : public QWidget
{
    Q_OBJECT
public:
    explicit ToolWindow(QWidget *parent = nullptr);

    // Enter anywhere in the window presses this button (a focused button
    // presses itself instead).
    void setDefaultButton(QPushButton *button) { m_default = button; }
    QPushButton *defaultButton() const { return m_default; }

protected:
    // Refills the window from the database; runs on every showing.
    virtual void FormShow() {}
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QPushButton *m_default = nullptr;
};

// The list grids of the editing windows: column 0 the running number
// (centred, fixed), column 1 the hidden ID, one heading row, rows 30 pixels
// high, whole rows selected, columns the user can resize.
void InitListGrid(ListGrid *grid, const QStringList &headings, const QList<int> &widths);
// Calls pick(row) when a row is clicked or Enter is pressed on it.
void OnRowPicked(ListGrid *grid, QObject *context, const std::function<void(int row)> &pick);

// Controls named for translation, tests and screen readers.
QLabel *MakeLabel(QWidget *parent, const char *name, const QString &text);
QPushButton *MakeButton(QWidget *parent, const char *name, const QString &text);
QLineEdit *MakeEdit(QWidget *parent, const char *name, const QString &accessibleName);
// Hides what is typed, one "*" for each character. Set by a style hint, not a
// style sheet: the login is the first window painted, and a style sheet on
// one widget sets up a second style machinery before that paint.
void ShowPasswordAsStars(QLineEdit *edit);
QComboBox *MakeCombo(QWidget *parent, const char *name, const QString &accessibleName, bool editable);
