#pragma once
#include <QDateTime>
#include <QDialog>

#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class PictureButton;

// "登录": a borderless window covering the screen with the login panel in
// its middle. Enter logs in from any field; Esc or the close picture ends
// the program.
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);

    QComboBox *userNameBox() const { return m_cbUserName; }
    QLineEdit *passwordEdit() const { return m_edtPWD; }
    // An administrator got in without a password; the program offers to set one.
    bool passwordUnset() const { return m_passwordUnset; }
    // Work done once, during the first check of a password (a try with an
    // unknown name checks none).
    void setWhileChecking(std::function<void()> work) { m_whileChecking = std::move(work); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void actLoginExecute();
    void imgExitClick();
    void placePanel();
    void fitLabels();

    QLabel *m_imgBackground;
    QWidget *m_spnlLoginUI;
    QLabel *m_imgLoginUI;
    QLabel *m_sLabel1;
    QLabel *m_sLabel2;
    QLabel *m_sLabel3;
    QComboBox *m_cbUserName;
    QLineEdit *m_edtPWD;
    PictureButton *m_imgLogin;
    PictureButton *m_imgExit;
    QAction *m_actLogin;
    bool m_passwordUnset = false;
    std::function<void()> m_whileChecking;
};

// Runs the login as a modal dialog; true only after a successful login,
// which has fixed the current user. whileChecking, if given, runs once during
// the first password check (see TfrmLogin::setWhileChecking).
bool ShowLogin(std::function<void()> whileChecking = {});
