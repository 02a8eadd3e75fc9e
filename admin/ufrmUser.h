#pragma once
#include "ToolWindow.h"
#include "UserStore.h"

class ListGrid;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class StatusLine;

// The user accounts window: lists tb_User and lets the logged-in user add,
// change and delete accounts within the rights of their own account. The
// buttons follow the rights; UserStore enforces them.
class TfrmUser : public ToolWindow
{
    Q_OBJECT
public:
    explicit TfrmUser(QWidget *parent = nullptr);

protected:
    void FormShow() override;

private:
    void LoadUserList();
    bool CheckUserInput(UserAccount *account, QString *password);
    void ResetUserInput();
    void sgListClick(int row);
    void btnAddClick();
    void btnUpdateClick();
    void btnDeleteClick();
    void say(const QString &message);

    QGroupBox *gbCtrl;
    QLabel *lblUserName;
    QLineEdit *edtUserName;
    QLabel *lblRealName;
    QLineEdit *edtRealName;
    QLabel *lblPWD;
    QLineEdit *edtPWD;
    QLabel *lblConfPWD;
    QLineEdit *edtConfPWD;
    QCheckBox *chkClearPWD;
    QLabel *lblStatus;
    QComboBox *cbStatus;
    QLabel *lblPower;
    QComboBox *cbPower;
    QLabel *lblMsg;
    QPushButton *btnClean;
    QPushButton *btnDelete;
    QPushButton *btnUpdate;
    QPushButton *btnAdd;
    QLabel *lbl6;
    QGroupBox *gbList;
    ListGrid *sgList;
    QTimer *tmrAutoHideMsg;
    StatusLine *m_status;

    UserAccount m_selected;
};
