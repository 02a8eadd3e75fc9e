#pragma once
#include <QString>

class QDialog;
class QDialogButtonBox;

namespace Designer {

// The 确定/取消 row the designer's property dialogs end with, wired to
// accept and reject; its buttons are named btnOK and btnCancel for tests and
// screen readers.
QDialogButtonBox *okCancelButtons(QDialog *dialog, const QString &objectName);

} // namespace Designer
