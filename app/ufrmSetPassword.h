#pragma once
#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QLineEdit;

// "设置密码": offered right after an administrator logged in without a
// password. "以后再说" leaves the account as it is.
class TfrmSetPassword : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmSetPassword(const QString &userName, QWidget *parent = nullptr);

    void accept() override;

private:
    QString m_userName;
    QLineEdit *edtNewPWD;
    QLineEdit *edtNewPWD2;
    QLabel *lblMsg;
    QDialogButtonBox *m_buttons;
};
