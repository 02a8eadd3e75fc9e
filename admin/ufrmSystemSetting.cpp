/*
 * Shows two on/off options kept under the "Main" section of the ini file as check boxes, and saves
 * them from the same window. The constructor builds the widgets and then calls FormShow, which
 * loads both values through the static read and lets only an administrator change them. OK runs
 * save, which hands the check states to the static write. On failure the reason appears in
 * lblStatus and the window stays open; on success it closes. Because read and write are static,
 * other code can use the settings without creating the window.
 */
#include "ufrmSystemSetting.h"

#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// The section and key names are shared by read and write, so both address the same two entries.
const QString Main = QStringLiteral("Main");
const QString KeyScan = QStringLiteral("ScanAddsQuantity");
const QString KeyRefuse = QStringLiteral("CreditLimitRefuse");

// Builds one labelled check box whose accessible name repeats its text and whose tooltip explains
// the option; the caller's layout places it.
QCheckBox *option(QWidget *parent, const char *name, const QString &text, const QString &tip)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    c->setAccessibleName(text);
    c->setToolTip(tip);
    return c;
}

} // namespace

TfrmSystemSetting::TfrmSystemSetting(QWidget *parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("frmSystemSetting"));
    setWindowTitle(QStringLiteral("系统设置"));
    setAccessibleName(windowTitle());

    chkScanAddsQuantity = option(this, "chkScanAddsQuantity", QStringLiteral("扫码重复商品时数量加1"),
                                 QStringLiteral("扫到单上已有的商品时，该行数量加 1，而不是另起一行"));
    chkCreditLimitRefuse = option(this, "chkCreditLimitRefuse", QStringLiteral("超出信用额度时禁止保存"),
                                  QStringLiteral("不勾选时只提示，由开单人决定是否保存"));
    lblStatus = MakeLabel(this, "lblStatus", QString());
    lblStatus->setWordWrap(true);
    btnBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    btnBox->setObjectName(QStringLiteral("btnBox"));
    btnBox->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
    btnBox->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("btnOK"));
    btnBox->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消"));
    btnBox->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
    // Accessible names are taken after the texts are replaced just above, so they match what is
    // shown.
    for (QAbstractButton *b : btnBox->buttons())
        b->setAccessibleName(b->text());

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(chkScanAddsQuantity);
    lay->addWidget(chkCreditLimitRefuse);
    lay->addWidget(lblStatus);
    lay->addStretch(1);
    lay->addWidget(btnBox);
    resize(420, 200);

    connect(btnBox, &QDialogButtonBox::accepted, this, &TfrmSystemSetting::save);
    connect(btnBox, &QDialogButtonBox::rejected, this, &QWidget::close);
    setDefaultButton(btnBox->button(QDialogButtonBox::Ok));
    FormShow();
    LanguageHelper::TranslateForm(this);
}

TfrmSystemSetting::Values TfrmSystemSetting::read()
{
    // read passes false as the fallback for each key, with members in Values order:
    // scanAddsQuantity, then creditLimitRefuse.
    return {IniHelper::ReadIniBool(Main, KeyScan, false), IniHelper::ReadIniBool(Main, KeyRefuse, false)};
}

bool TfrmSystemSetting::write(const Values &v, QString *why)
{
    // The admin check is repeated here rather than relying on the disabled widgets, so a caller of
    // the static write is refused too; why is dereferenced on both failure paths and must not be
    // null.
    if (!GlobalHelper::IsAdmin()) {
        *why = QStringLiteral("只有管理员才能修改系统设置");
        return false;
    }
    // The || stops at the first failed write, so the second key is tried only after the first has
    // been written.
    if (!IniHelper::WriteIniBool(Main, KeyScan, v.scanAddsQuantity) ||
        !IniHelper::WriteIniBool(Main, KeyRefuse, v.creditLimitRefuse)) {
        *why = QStringLiteral("无法写入设置文件，设置未保存");
        return false;
    }
    return true;
}

// Shows what the file holds now; an ordinary user sees it but cannot change it.
void TfrmSystemSetting::FormShow()
{
    const Values v = read();
    chkScanAddsQuantity->setChecked(v.scanAddsQuantity);
    chkCreditLimitRefuse->setChecked(v.creditLimitRefuse);
    const bool admin = GlobalHelper::IsAdmin();
    for (QWidget *w : {static_cast<QWidget *>(chkScanAddsQuantity), static_cast<QWidget *>(chkCreditLimitRefuse),
                       static_cast<QWidget *>(btnBox->button(QDialogButtonBox::Ok))})
        w->setEnabled(admin);
    // An administrator gets an empty label, which also clears any message left by an earlier
    // failed save.
    lblStatus->setText(admin ? QString() : LanguageHelper::Text(QStringLiteral("只有管理员才能修改系统设置")));
}

void TfrmSystemSetting::save()
{
    QString why;
    // why is filled only when write returns false; it is translated here, not inside write.
    if (!write({chkScanAddsQuantity->isChecked(), chkCreditLimitRefuse->isChecked()}, &why)) {
        lblStatus->setText(LanguageHelper::Text(why));
        return;
    }
    // The window closes only on success, so a failure message stays on screen.
    close();
}
