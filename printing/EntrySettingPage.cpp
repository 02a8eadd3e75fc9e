/*
 * Builds the delivery-entry settings page, with one check box for pricing by a customer's last
 * price. The box is set from CustomerPrices::enabled() when built and on every show, and each
 * toggle writes through setEnabled.
 */
#include "EntrySettingPage.h"

#include "ADOHelper.h"
#include "CustomerPrices.h"

#include <QCheckBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

EntrySettingPage::EntrySettingPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("stbsht3"));
    setAccessibleName(QStringLiteral("开单设置"));
    chkUseCustomerPrice = new QCheckBox(QStringLiteral("按客户上次价格开单"), this);
    chkUseCustomerPrice->setObjectName(QStringLiteral("chkUseCustomerPrice"));
    chkUseCustomerPrice->setAccessibleName(chkUseCustomerPrice->text());
    auto *hint = new QLabel(QStringLiteral("选择产品时，若该客户以前买过同一产品、同一单位，单价填该客户上次的价格；"
                                           "否则填产品信息中的单价。"),
                            this);
    hint->setObjectName(QStringLiteral("lblUseCustomerPrice"));
    hint->setWordWrap(true);
    auto *v = new QVBoxLayout(this);
    v->addWidget(chkUseCustomerPrice);
    v->addWidget(hint);
    v->addStretch();
    chkUseCustomerPrice->setChecked(CustomerPrices::enabled());
    connect(chkUseCustomerPrice, &QCheckBox::toggled, this, [this](bool on) {
        // On a failed write the box is flipped back under a signal blocker, so the undo does not
        // rerun this handler and write again; then a warning is shown.
        if (CustomerPrices::setEnabled(on))
            return;
        const QSignalBlocker block(chkUseCustomerPrice);
        chkUseCustomerPrice->setChecked(!on);
        ADOHelper::ShowWarningBox(QStringLiteral("无法写入设置文件，设置未保存。"));
    });
}

void EntrySettingPage::showEvent(QShowEvent *event)
{
    // Blocked so that syncing the box to the stored setting is not taken as a toggle and written
    // back.
    const QSignalBlocker block(chkUseCustomerPrice);
    chkUseCustomerPrice->setChecked(CustomerPrices::enabled());
    QWidget::showEvent(event);
}
