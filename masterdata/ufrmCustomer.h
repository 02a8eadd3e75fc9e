/*
 * Declares the customer window: the base editing form with six line edits and a refresh button,
 * overriding the input hooks and adding ledger checks before add and delete.
 */
#pragma once
#include "ufrmBaseForm.h"

// The customers delivery notes are made out to.
class TfrmCustomer : public TfrmBaseForm
{
    Q_OBJECT
public:
    explicit TfrmCustomer(QWidget *parent = nullptr);

protected:
    bool readInput(QStringList *fields) override;
    void showRecord(const QStringList &fields) override;
    void clearInput() override;
    QString duplicateText(const QStringList &fields) const override;
    QString deleteNotice(const QString &name) const override;
    bool confirmAdd(const QStringList &fields) override;

private:
    // The one field order shared by reading, showing and clearing the inputs.
    QList<QLineEdit *> edits() const;

    QLabel *lblCode;
    QLineEdit *edtCode;
    QLabel *lblRealName;
    QLineEdit *edtRealName;
    QLabel *lblPhone;
    QLineEdit *edtPhone;
    QLabel *lblAddress;
    QLineEdit *edtAddress;
    QLabel *lblCreditLimit;
    QLineEdit *edtCreditLimit;
    QPushButton *btnRefreshStudent;
};
