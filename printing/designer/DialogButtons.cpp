/*
 * Builds the shared OK/Cancel button box for a dialog, renames its buttons and wires them to the
 * dialog's accept and reject.
 */
#include "DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace Designer {

QDialogButtonBox *okCancelButtons(QDialog *dialog, const QString &objectName)
{
    // The dialog is the parent, so it owns the box; the caller still has to place it in a layout.
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    box->setObjectName(objectName);
    box->setAccessibleName(QStringLiteral("确定取消"));
    QPushButton *ok = box->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("确定"));
    ok->setObjectName(QStringLiteral("btnOK"));
    QPushButton *cancel = box->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("btnCancel"));
    QObject::connect(box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return box;
}

} // namespace Designer
