/*
 * Builds a modal dialog that asks twice for a new password for the named administrator and stores
 * it only when both entries, after the same trimming, are non-empty and equal. The constructor
 * lays out an intro label, two masked fields, a message label and a button box whose accepted and
 * rejected signals reach the dialog's own slots. accept() is overridden so the dialog closes only
 * after UserStore::setOwnPassword reports Done. On any other result the reason is shown in lblMsg
 * and the dialog stays open.
 */
#include "ufrmSetPassword.h"

#include "GlobalHelper.h"
#include "LanguageHelper.h"
#include "PasswordHash.h"
#include "UserStore.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

QLineEdit *passwordField(const char *name, const QString &label)
{
    // Masks the typed text and gives the field an accessible name equal to its visible row label.
    auto *e = new QLineEdit;
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setAccessibleName(label);
    return e;
}

} // namespace

TfrmSetPassword::TfrmSetPassword(const QString &userName, QWidget *parent) : QDialog(parent), m_userName(userName)
{
    setObjectName(QStringLiteral("frmSetPassword"));
    setWindowTitle(QStringLiteral("设置密码"));
    // Worded around the account's name, so looked up as a composed text.
    auto *intro = new QLabel(LanguageHelper::Message(
        QStringLiteral("管理员帐号“%1”还没有密码，任何人都能以管理员身份登录、查看和删除数据。\n请现在设置一个密码：")
            .arg(userName)));
    intro->setObjectName(QStringLiteral("lblIntro"));
    // Marked so the TranslateForm pass at the end leaves this already composed text alone.
    LanguageHelper::SetNoTranslate(intro);
    intro->setWordWrap(true);
    edtNewPWD = passwordField("edtNewPWD", QStringLiteral("新密码"));
    edtNewPWD2 = passwordField("edtNewPWD2", QStringLiteral("确认密码"));
    lblMsg = new QLabel;
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAccessibleName(QStringLiteral("提示"));
    m_buttons = new QDialogButtonBox;
    m_buttons->setObjectName(QStringLiteral("bbSetPassword"));
    QPushButton *ok = m_buttons->addButton(QStringLiteral("设置密码"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    QPushButton *later = m_buttons->addButton(QStringLiteral("以后再说"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("btnLater"));
    // The accessible names copy the captions as set here, before TranslateForm runs.
    for (QPushButton *b : {ok, later})
        b->setAccessibleName(b->text());
    connect(m_buttons, &QDialogButtonBox::accepted, this, &TfrmSetPassword::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &TfrmSetPassword::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("新密码"), edtNewPWD);
    form->addRow(QStringLiteral("确认密码"), edtNewPWD2);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(intro);
    lay->addLayout(form);
    lay->addWidget(lblMsg);
    lay->addWidget(m_buttons);
    setMinimumWidth(380);
    // Runs last, so every label, field and button made above exists when the form is translated.
    LanguageHelper::TranslateForm(this);
}

void TfrmSetPassword::accept()
{
    // Both entries pass through the same trimming before any check, so the empty check and the
    // comparison see what will be stored.
    const QString pwd = PasswordHash::trimPassword(edtNewPWD->text());
    if (pwd.isEmpty()) {
        lblMsg->setText(QStringLiteral("提示: 请输入新密码！"));
        edtNewPWD->setFocus();
        return;
    }
    if (pwd != PasswordHash::trimPassword(edtNewPWD2->text())) {
        lblMsg->setText(QStringLiteral("提示: 两次输入的密码不一致！"));
        // Only the confirmation is cleared on a mismatch; the first entry is kept for a second
        // try.
        edtNewPWD2->clear();
        edtNewPWD2->setFocus();
        return;
    }
    // The change is made as this user acting with PowerAdmin rights on their own account.
    const UserStore::Result r = UserStore::setOwnPassword(UserActor{m_userName, GlobalHelper::PowerAdmin}, pwd);
    if (r != UserStore::Result::Done) {
        lblMsg->setText(UserStore::message(r, QStringLiteral("设置密码")));
        return;
    }
    // Reached only after the store succeeds; "以后再说" goes through reject and changes nothing.
    QDialog::accept();
}
