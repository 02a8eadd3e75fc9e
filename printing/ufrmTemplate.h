#pragma once
#include <QDialog>
#include <QWidget>

#include <functional>

class ListGrid;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// Asks for a template name (and, for a new one, what it starts from); the
// name is checked when 确定 is pressed and a bad one is refused with the
// reason, the dialog staying open.
class TfrmTemplateName : public QDialog
{
    Q_OBJECT
public:
    TfrmTemplateName(const QString &title, const QString &name, const QStringList &starts, QWidget *parent = nullptr);
    void setCheck(std::function<QString(const QString &)> check);
    QString name() const;
    int startIndex() const;
    void accept() override;

private:
    QLineEdit *edtName;
    QComboBox *cbbStart;
    std::function<QString(const QString &)> m_check;
};

// The list of print templates: opens the chosen one in the designer, opens
// the template folder in the file browser, reloads the list. Not modal;
// closing only hides it.
class TfrmTemplate : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmTemplate(QWidget *parent = nullptr);

    // Stand-in for the desktop's file browser, so tests see what would open.
    using FolderOpener = std::function<bool(const QString &folder)>;
    static void setFolderOpener(FolderOpener f);

    // Opens the designer on the named template, modally; false when the
    // name or the file cannot be used (the user has been told why).
    bool designTemplate(const QString &name);
    // The same for a template file by its path, also outside the list's
    // folder (the statement's).
    bool designFile(const QString &path);

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void btnOpenFolderClick();
    void btnRefreshClick();
    void sgDblClick(int row);
    void btnNewClick();
    void btnCopyClick();
    void btnRenameClick();
    void btnDeleteClick();
    void loadNames(const QString &select = QString());
    QString currentName() const;
    QString chosenNoteTemplate();
    void fitColumns();

    QLabel *lbl4;
    QPushButton *btnOpenFolder, *btnRefresh, *btnNew, *btnCopy, *btnRename, *btnDelete;
    ListGrid *sg;
};
