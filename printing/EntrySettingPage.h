#pragma once
#include <QWidget>

class QCheckBox;

// The "开单设置" page of the print settings: how the entry tab fills a note.
// Each choice is written the moment it changes.
class EntrySettingPage : public QWidget
{
    Q_OBJECT
public:
    explicit EntrySettingPage(QWidget *parent = nullptr);

    QCheckBox *chkUseCustomerPrice;

protected:
    void showEvent(QShowEvent *event) override;
};
