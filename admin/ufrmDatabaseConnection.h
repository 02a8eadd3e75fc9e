#pragma once
#include "ServerSettings.h"
#include "ToolWindow.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "数据库连接": where the data lives — this PC's file or a PostgreSQL server
// that several PCs share. Administrators edit the connection, test it and
// switch to it; the switch takes effect when the program starts again. The
// saved password is never shown: an empty box keeps it.
class TfrmDatabaseConnection : public ToolWindow
{
    Q_OBJECT
public:
    explicit TfrmDatabaseConnection(QWidget *parent = nullptr);

    // At start-up, before anyone has logged in, the window edits the
    // connection that could not be reached; saving then does not end the run.
    void setStartupMode(bool on) { m_startup = on; }

    // The connection as the boxes describe it (the saved password where the box is empty).
    ServerSettings::Connection connectionFromFields() const;

signals:
    // Saved with a different kind or server: the program must start again.
    void switched();
    void hidden();

protected:
    void FormShow() override;
    void hideEvent(QHideEvent *event) override;

private:
    void btnTestClick();
    void btnSaveClick();
    void btnUploadClick();
    bool allowed();
    void showStatus(const QString &text);
    void updateEnabled();
    void showPasswordPlace();

    QRadioButton *rbLocal;
    QRadioButton *rbServer;
    QLineEdit *edtHost;
    QSpinBox *spnPort;
    QLineEdit *edtDatabase;
    QLineEdit *edtUserID;
    QLineEdit *edtPassword;
    QCheckBox *chkNoPassword;
    QComboBox *cboSSLMode;
    QPushButton *btnTest;
    QPushButton *btnSave;
    QPushButton *btnUpload;
    QLabel *lblStatus;
    QLabel *lblPasswordPlace;
    QString m_savedPassword;
    bool m_startup = false;
};
