#include "ufrmCustomer.h"

#include "CustomerStore.h"
#include "ListGrid.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmCustomer::TfrmCustomer(QWidget *parent)
    : TfrmBaseForm(std::make_unique<CustomerStore>(), QStringLiteral("客户总数: "), parent)
{
    setObjectName(QStringLiteral("frmCustomer"));
    setWindowTitle(QStringLiteral("客户信息"));
    setAccessibleName(windowTitle());

    edtName->setObjectName(QStringLiteral("edtCustomerName"));
    lblName->setText(QStringLiteral("客户名称"));
    lblName->setAccessibleName(lblName->text());
    edtName->setAccessibleName(lblName->text());
    lblCode = MakeLabel(grpCtrl, "lblCode", QStringLiteral("助记码"));
    edtCode = MakeEdit(grpCtrl, "edtCode", lblCode->text());
    lblRealName = MakeLabel(grpCtrl, "lblRealName", QStringLiteral("联系人"));
    edtRealName = MakeEdit(grpCtrl, "edtRealName", lblRealName->text());
    lblPhone = MakeLabel(grpCtrl, "lblPhone", QStringLiteral("客户电话"));
    edtPhone = MakeEdit(grpCtrl, "edtPhone", lblPhone->text());
    lblAddress = MakeLabel(grpCtrl, "lblAddress", QStringLiteral("送货地址"));
    edtAddress = MakeEdit(grpCtrl, "edtAddress", lblAddress->text());
    addField(lblCode, edtCode);
    addField(lblName, edtName);
    addField(lblRealName, edtRealName);
    addField(lblPhone, edtPhone);
    addField(lblAddress, edtAddress, 2);

    btnRefreshStudent = MakeButton(grpCtrl, "btnRefreshStudent", QStringLiteral("刷新"));
    addButton(btnRefreshStudent);
    connect(btnRefreshStudent, &QPushButton::clicked, this, &TfrmCustomer::LoadList);
    addSearch();

    InitListGrid(sgList,
                 {QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("助记码"), QStringLiteral("客户名称"),
                  QStringLiteral("联系人"), QStringLiteral("客户电话"), QStringLiteral("送货地址"),
                  QStringLiteral("应收余额")},
                 {60, -1, 80, 200, 100, 120, 260, 110});
    resize(1000, 620); // the balance column in view without scrolling
    // Each customer's deliveries minus receipts; a heading click sorts by it.
    sgList->setColumnNumeric(7, true);
    sgList->gridModel()->setColumnGrouped(7, true);
    sgList->setColumnAlignment(7, Qt::AlignRight | Qt::AlignVCenter);
    // Back to "提示:" after each message's countdown, like the other
    // windows' status lines; only the first words at start lack the colon.
    setRestingStatus(QStringLiteral("提示:"));
    finishForm();
}

QList<QLineEdit *> TfrmCustomer::edits() const
{
    return {edtCode, edtName, edtRealName, edtPhone, edtAddress};
}

// No field is required; the name stays unique (an empty one too).
bool TfrmCustomer::readInput(QStringList *fields)
{
    fields->clear();
    for (QLineEdit *e : edits())
        *fields << e->text().trimmed();
    return true;
}

void TfrmCustomer::showRecord(const QStringList &fields)
{
    const QList<QLineEdit *> e = edits();
    for (int i = 0; i < e.size(); ++i)
        e[i]->setText(fields.value(i));
}

void TfrmCustomer::clearInput()
{
    for (QLineEdit *e : edits())
        e->clear();
}

QString TfrmCustomer::duplicateText(const QStringList &) const
{
    return QStringLiteral("提示: 客户名称已存在！");
}
