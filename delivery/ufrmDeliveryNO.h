#pragma once
#include "DeliveryNote.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class StatusLine;

// The numbering settings window: custom prefix, date part and counter, with
// a preview of the number they give; deliveries and returns each have a rule. Created once, hidden on close, refilled
// from the settings file each time it is shown.
class TfrmDeliveryNO : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmDeliveryNO(QWidget *parent = nullptr);

signals:
    // The next delivery number after the settings were saved, for the entry
    // tab's number field.
    void deliveryNumberChanged(const QString &number);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void fitTexts();
    void chkNOPreCustomClick();
    void edtBeginNumEdited(const QString &text);
    void btnSaveClick();
    NoteKind kind() const;

    QGroupBox *gb1;
    QLabel *lbl1;
    QComboBox *cbbNoteKind;
    QCheckBox *chkNOPreCustom;
    QLineEdit *edtNOPreCustom;
    QCheckBox *chkNOPreDate;
    QLineEdit *edtNOPreDate;
    QLabel *lbl2;
    QLineEdit *edtBeginNum;
    QLabel *lbl3;
    QLabel *lblPreview;
    QLabel *lblMsg;
    QPushButton *btnSave;
    QTimer *tmrAutoHideMsg;
    StatusLine *m_status;

    // Last accepted counter text, to undo a paste or drop that brings in
    // anything but digits.
    QString m_beginNumAccepted;
};
