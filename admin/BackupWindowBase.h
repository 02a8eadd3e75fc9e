#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// The common build of the backup and restore windows: a text across the
// top, a path row with a chooser, the status label and three buttons.
class BackupWindowBase : public QDialog
{
    Q_OBJECT
public:
    BackupWindowBase(const QString &caption, const QString &intro, const QString &pathCaption,
                     const QString &actionName, const QString &actionText, QWidget *parent = nullptr);

    QLineEdit *pathEdit() const { return m_edtPath; }
    QLabel *statusLabel() const { return m_lblMsg; }

protected:
    // "提示：" + text + " " + the time, the form every message of these windows takes.
    static QString stamped(const QString &text);
    void showStatus(const QString &text, const QString &detail = QString());

    virtual void imgSelectClick() = 0;
    virtual void actionClick() = 0;
    void btnOpenClick();

    QLabel *m_lbl1;
    QLabel *m_lbl2;
    QLineEdit *m_edtPath;
    QToolButton *m_imgSelect;
    QLabel *m_lblMsg;
    QPushButton *m_btnOpen;
    QPushButton *m_btnAction;
    QPushButton *m_btnClose;
};
