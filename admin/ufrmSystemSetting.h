#pragma once
#include "ToolWindow.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;

// 系统设置: how the program behaves where a shop may want it otherwise —
// a scanned product already on the note counts up its line, and a note past
// the customer's credit limit is refused instead of asked about. Only
// administrators change them; anyone else sees them greyed.
class TfrmSystemSetting : public ToolWindow
{
    Q_OBJECT
public:
    explicit TfrmSystemSetting(QWidget *parent = nullptr);

    struct Values {
        bool scanAddsQuantity = false;
        bool creditLimitRefuse = false;
    };
    static Values read();
    // Writes both keys of Config.ini; false (nothing written) for anyone
    // but an administrator, or with the file unwritable.
    static bool write(const Values &v, QString *why);

protected:
    void FormShow() override;

private:
    void save();

    QCheckBox *chkScanAddsQuantity;
    QCheckBox *chkCreditLimitRefuse;
    QLabel *lblStatus;
    QDialogButtonBox *btnBox;
};
