#pragma once
#include <QDialog>
#include <QLabel>

#include <functional>

class QCheckBox;
class QComboBox;
class QLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QToolButton;

// A picture box that reports clicks (the logo and QR-code previews).
class ClickableLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *e) override;
};

// Print settings: logo, QR code, title and bottom remark (table row 1) and
// the default orientation, copies and copy captions (settings file).
class TfrmPrintSetting : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmPrintSetting(QWidget *parent = nullptr);

    // Stand-in for the file dialog, so tests can choose a picture.
    using FileChooser = std::function<QString(QWidget *parent, const QString &title, const QString &filter)>;
    static void setFileChooser(FileChooser f);

    QString rememberedLogo() const { return m_logoPath; }
    QString rememberedQRCode() const { return m_qrPath; }

private:
    void LoadPrintSettings();
    void btnSaveBaseClick();
    void btnSaveLianClick();
    void choosePicture(const QString &title, QString &remembered, QLineEdit *edit, ClickableLabel *preview);
    void showPreview(ClickableLabel *preview, const QString &path);
    void showStatus(const QString &message);
    void tmrAutoHideMsgTimer();
    void updateDefaultButton();
    QLayout *buildCapitalStyleRow();

    QTabWidget *spgcntrl1;
    ClickableLabel *imgLogo, *imgQRCode;
    QLineEdit *edtLogo, *edtQRCode, *edtDeliveryTitle;
    QToolButton *imgSelectLogo, *imgSelectQRCode;
    QPlainTextEdit *mmBottomRemark;
    QPushButton *btnSaveBase;
    QRadioButton *rbtnPortrait, *rbtnLandscape;
    QLineEdit *edtPrintCopies;
    QCheckBox *chkLian1, *chkLian2, *chkLian3;
    QLineEdit *edtLian1, *edtLian2, *edtLian3;
    QPushButton *btnSaveLian;
    QTimer *tmrAutoHideMsg;
    QComboBox *cbbTotalMoneyBigStyle;
    int m_tag = 5;
    QString m_logoPath;
    QString m_qrPath;
};
