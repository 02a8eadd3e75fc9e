#include "ufrmCustomer.h"

#include "ADOHelper.h"
#include "CustomerStore.h"
#include "LedgerStore.h"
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
    lblCreditLimit = MakeLabel(grpCtrl, "lblCreditLimit", QStringLiteral("信用额度"));
    edtCreditLimit = MakeEdit(grpCtrl, "edtCreditLimit", lblCreditLimit->text());
    edtCreditLimit->setToolTip(QStringLiteral("不填为不限；开单时应收余额加本单超过额度会提示"));
    addField(lblAddress, edtAddress);
    addField(lblCreditLimit, edtCreditLimit);

    btnRefreshStudent = MakeButton(grpCtrl, "btnRefreshStudent", QStringLiteral("刷新"));
    addButton(btnRefreshStudent);
    connect(btnRefreshStudent, &QPushButton::clicked, this, &TfrmCustomer::LoadList);
    addSearch();
    addExport(ImportKind::Customer);

    InitListGrid(sgList,
                 {QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("助记码"), QStringLiteral("客户名称"),
                  QStringLiteral("联系人"), QStringLiteral("客户电话"), QStringLiteral("送货地址"),
                  QStringLiteral("信用额度"), QStringLiteral("应收余额")},
                 {60, -1, 80, 180, 90, 110, 200, 100, 110});
    resize(1000, 620); // the balance column in view without scrolling
    // Each customer's deliveries minus receipts; a heading click sorts by it.
    for (int col : {7, 8}) {
        sgList->setColumnNumeric(col, true);
        sgList->gridModel()->setColumnGrouped(col, true);
        sgList->setColumnAlignment(col, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Back to "提示:" after each message's countdown, like the other
    // windows' status lines; only the first words at start lack the colon.
    setRestingStatus(QStringLiteral("提示:"));
    finishForm();
}

QList<QLineEdit *> TfrmCustomer::edits() const
{
    return {edtCode, edtName, edtRealName, edtPhone, edtAddress, edtCreditLimit};
}

// No field is required; the name stays unique (an empty one too).
bool TfrmCustomer::readInput(QStringList *fields)
{
    fields->clear();
    for (QLineEdit *e : edits())
        *fields << e->text().trimmed();
    const QString why = store().fieldProblem(*fields);
    if (!why.isEmpty()) {
        say(QStringLiteral("提示: %1！").arg(why));
        edtCreditLimit->setFocus();
        return false;
    }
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

// A customer who still owes (or paid ahead) is deleted knowingly: the notes
// and receipts stay, under the name, for a later customer of that name.
QString TfrmCustomer::deleteNotice(const QString &name) const
{
    const auto ledger = LedgerStore::LedgerOf(name);
    if (!ledger || ledger->balance.isZero())
        return QString();
    return QStringLiteral("客户【%1】的余额还没有结清：%2 元（%3 张送货单，%4 笔收款）。\n"
                          "删除客户不会删除这些送货单和收款记录。\n\n")
        .arg(name.trimmed(), LedgerStore::balanceText(ledger->balance))
        .arg(ledger->notes)
        .arg(ledger->receipts);
}

// Notes and receipts left by a deleted customer of the same name would
// silently become the new customer's: the user decides.
bool TfrmCustomer::confirmAdd(const QStringList &fields)
{
    const QString name = fields.value(CustomerStore::Name);
    if (name.isEmpty())
        return true;
    const auto ledger = LedgerStore::LedgerOf(name);
    if (!ledger || ledger->empty())
        return true;
    return ADOHelper::ShowConfirmBox(
        QStringLiteral("名称“%1”下已有 %2 张送货单和 %3 笔收款（余额 %4 元），可能属于一个已删除的客户。\n\n"
                       "选【是】：新客户接手这些记录，它们计入新客户的对账单；\n"
                       "选【否】：不增加，请换一个名称（例如“%1（新）”）以分开记账。")
            .arg(name)
            .arg(ledger->notes)
            .arg(ledger->receipts)
            .arg(LedgerStore::balanceText(ledger->balance)));
}
