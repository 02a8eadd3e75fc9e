#pragma once
#include <QWidget>

#include <functional>

class ListGrid;
class QLabel;
class QPushButton;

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

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    void btnOpenFolderClick();
    void btnRefreshClick();
    void sgDblClick(int row);
    void fitColumns();

    QLabel *lbl4;
    QPushButton *btnOpenFolder, *btnRefresh;
    ListGrid *sg;
};
