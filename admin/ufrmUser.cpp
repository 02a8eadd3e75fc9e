/*
 * Manages user accounts: an edit group with name, password, status and rights fields sits above a
 * grid of existing users. Picking a row copies it into m_selected and the fields, then asks
 * UserStore what the current actor may do with that user and enables the buttons to match.
 * ResetUserInput empties m_selected and returns to add mode; an empty m_selected.id means no row
 * is picked. Add and change first check the input with CheckUserInput, while delete asks for
 * confirmation. Each then calls the matching UserStore operation and shows its message. On success
 * the grid is reloaded and the input reset.
 */
#include "ufrmUser.h"

#include "PasswordHash.h"

#include "ADOHelper.h"
#include "GlobalHelper.h"
#include "LanguageHelper.h"
#include "ListGrid.h"
#include "StatusLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using namespace GlobalHelper;

namespace
{

// A labelled edit from MakeEdit whose text is masked; both password fields use it.
QLineEdit *passwordEdit(QWidget *parent, const char *name, const QString &label)
{
    QLineEdit *e = MakeEdit(parent, name, label);
    ShowPasswordAsStars(e);
    return e;
}

} // namespace

TfrmUser::TfrmUser(QWidget *parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("frmUser"));
    setWindowTitle(QStringLiteral("用户管理"));
    setAccessibleName(windowTitle());
    resize(860, 600);

    gbCtrl = new QGroupBox(QStringLiteral("编辑"), this);
    gbCtrl->setObjectName(QStringLiteral("gbCtrl"));
    lblUserName = MakeLabel(gbCtrl, "lblUserName", QStringLiteral("用户名"));
    edtUserName = MakeEdit(gbCtrl, "edtUserName", lblUserName->text());
    lblRealName = MakeLabel(gbCtrl, "lblRealName", QStringLiteral("真实姓名"));
    edtRealName = MakeEdit(gbCtrl, "edtRealName", lblRealName->text());
    lblPWD = MakeLabel(gbCtrl, "lblPWD", QStringLiteral("新密码"));
    edtPWD = passwordEdit(gbCtrl, "edtPWD", lblPWD->text());
    lblConfPWD = MakeLabel(gbCtrl, "lblConfPWD", QStringLiteral("确认密码"));
    edtConfPWD = passwordEdit(gbCtrl, "edtConfPWD", lblConfPWD->text());
    // Empty password fields keep the stored password; clearing it is a
    // choice of its own.
    chkClearPWD = new QCheckBox(QStringLiteral("清除密码"), gbCtrl);
    chkClearPWD->setObjectName(QStringLiteral("chkClearPWD"));
    chkClearPWD->setAccessibleName(chkClearPWD->text());
    chkClearPWD->setToolTip(QStringLiteral("选中后按【修改】，该用户登录时不再需要密码"));
    lblStatus = MakeLabel(gbCtrl, "lblStatus", QStringLiteral("状态"));
    cbStatus = MakeCombo(gbCtrl, "cbStatus", lblStatus->text(), false);
    // The combos are filled with the built-in texts and then translated in place. CheckUserInput
    // reads the built-in text back by index, so the value stored does not depend on the language
    // shown.
    cbStatus->addItems({StatusActive, StatusDisabled});
    lblPower = MakeLabel(gbCtrl, "lblPower", QStringLiteral("用户权限"));
    cbPower = MakeCombo(gbCtrl, "cbPower", lblPower->text(), false);
    cbPower->addItems({PowerAdmin, PowerUser});
    LanguageHelper::TranslateItems(cbStatus);
    LanguageHelper::TranslateItems(cbPower);
    lblMsg = MakeLabel(gbCtrl, "lblMsg", QStringLiteral("提示"));
    lblMsg->setAccessibleName(QStringLiteral("状态"));
    LanguageHelper::SetNoTranslate(lblMsg);
    btnClean = MakeButton(gbCtrl, "btnClean", QStringLiteral("重置"));
    btnDelete = MakeButton(gbCtrl, "btnDelete", QStringLiteral("删除"));
    btnUpdate = MakeButton(gbCtrl, "btnUpdate", QStringLiteral("修改"));
    btnAdd = MakeButton(gbCtrl, "btnAdd", QStringLiteral("增加"));
    setDefaultButton(btnAdd);
    lbl6 = MakeLabel(
        gbCtrl, "lbl6",
        QStringLiteral("用户帐号管理提示:\r\n\r\n1、admin（最高级管理员）\r\n     可以管理所有的用户帐号\r\n\r\n"
                       "2、普通管理员\r\n     可以管理除 admin 外的用户帐号\r\n\r\n3、普通用户\r\n     "
                       "只能管理自己的帐号"));
    // The text is written with \r\n pairs; dropping each '\r' leaves plain '\n' line breaks for
    // the label.
    lbl6->setText(lbl6->text().remove(QLatin1Char('\r')));
    lbl6->setAccessibleName(QStringLiteral("用户帐号管理提示"));
    lbl6->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto *fields = new QGridLayout;
    const QList<QPair<QLabel *, QWidget *>> pairs = {{lblUserName, edtUserName}, {lblRealName, edtRealName},
                                                     {lblPWD, edtPWD},           {lblConfPWD, edtConfPWD},
                                                     {lblStatus, cbStatus},      {lblPower, cbPower}};
    // Pairs go two to a row: i / 2 picks the row and (i % 2) * 3 picks column 0 or 3 for the
    // label, with the field one column to the right. For example, i = 3 (confirm password) lands
    // in row 1, columns 3 and 4. Column 2 stays empty as the 16-pixel gap.
    for (int i = 0; i < pairs.size(); ++i) {
        fields->addWidget(pairs[i].first, i / 2, (i % 2) * 3);
        fields->addWidget(pairs[i].second, i / 2, (i % 2) * 3 + 1);
        pairs[i].first->setBuddy(pairs[i].second);
    }
    // The check box takes a fourth row under the left-hand fields, which the six pairs leave free.
    fields->addWidget(chkClearPWD, 3, 1);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(4, 1);
    fields->setColumnMinimumWidth(2, 16);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(lblMsg, 1);
    for (QPushButton *b : {btnClean, btnDelete, btnUpdate, btnAdd}) {
        b->setMinimumWidth(80);
        buttons->addWidget(b);
    }
    auto *left = new QVBoxLayout;
    left->addLayout(fields);
    left->addStretch(1);
    left->addLayout(buttons);
    auto *edit = new QHBoxLayout(gbCtrl);
    edit->addLayout(left, 1);
    edit->addSpacing(16);
    edit->addWidget(lbl6);

    gbList = new QGroupBox(QStringLiteral("已有用户"), this);
    gbList->setObjectName(QStringLiteral("gbList"));
    sgList = new ListGrid(gbList);
    sgList->setObjectName(QStringLiteral("sgList"));
    sgList->setAccessibleName(QStringLiteral("已有用户"));
    InitListGrid(sgList,
                 {QStringLiteral("序号"), QStringLiteral("ID"), QStringLiteral("用户名"), QStringLiteral("真实姓名"),
                  QStringLiteral("用户权限"), QStringLiteral("状态")},
                 {60, -1, 150, 150, 150, 150});
    (new QVBoxLayout(gbList))->addWidget(sgList);

    auto *main = new QVBoxLayout(this);
    main->addWidget(gbCtrl);
    main->addWidget(gbList, 1);

    tmrAutoHideMsg = new QTimer(this);
    tmrAutoHideMsg->setObjectName(QStringLiteral("tmrAutoHideMsg"));
    m_status = new StatusLine(lblMsg, tmrAutoHideMsg, QStringLiteral("提示"));

    QWidget *order[] = {edtUserName, edtRealName, edtPWD,    edtConfPWD, cbStatus, cbPower, chkClearPWD,
                        btnClean,    btnDelete,   btnUpdate, btnAdd,     sgList};
    // Each step links element i-1 to element i, so Tab runs through the fields, then the buttons,
    // then the grid.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(chkClearPWD, &QCheckBox::toggled, this, [this](bool on) {
        for (QLineEdit *e : {edtPWD, edtConfPWD}) {
            // When checked, both password fields are emptied and disabled, so CheckUserInput sees
            // two matching empty passwords. Unchecking enables them again but leaves them empty.
            if (on)
                e->clear();
            e->setEnabled(!on);
        }
    });
    connect(btnClean, &QPushButton::clicked, this, &TfrmUser::ResetUserInput);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmUser::btnDeleteClick);
    connect(btnUpdate, &QPushButton::clicked, this, &TfrmUser::btnUpdateClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmUser::btnAddClick);
    OnRowPicked(sgList, this, [this](int row) { sgListClick(row); });

    // Starts in add mode with every field empty and the clear-password box off.
    ResetUserInput();
    LanguageHelper::TranslateForm(this);
}

void TfrmUser::FormShow()
{
    // The list is reloaded every time FormShow runs, so changes made elsewhere appear when the
    // window is shown again.
    LoadUserList();
    // A row picked before the window was hidden keeps its buttons.
    if (m_selected.id.isEmpty())
        btnAdd->setEnabled(UserStore::canAdd(UserActor::current()));
}

void TfrmUser::LoadUserList()
{
    std::vector<QString> cells;
    // A negative result leaves the grid as it was rather than filling it with whatever cells
    // holds.
    if (UserStore::load(cells) >= 0)
        sgList->fill(std::move(cells));
}

void TfrmUser::say(const QString &message)
{
    m_status->restart();
    m_status->show(message);
}

bool TfrmUser::CheckUserInput(UserAccount *account, QString *password)
{
    // Both outputs are filled before any check, so they hold the trimmed input even when false is
    // returned. A name made only of spaces counts as empty.
    account->userName = edtUserName->text().trimmed();
    account->realName = edtRealName->text().trimmed();
    account->power = LanguageHelper::BuiltinItemText(cbPower, cbPower->currentIndex());
    account->status = LanguageHelper::BuiltinItemText(cbStatus, cbStatus->currentIndex());
    *password = PasswordHash::trimPassword(edtPWD->text());
    if (account->userName.isEmpty()) {
        say(QStringLiteral("提示: 用户名不能为空！"));
        edtUserName->setFocus();
        return false;
    }
    if (account->realName.isEmpty()) {
        say(QStringLiteral("提示: 真实姓名不能为空！"));
        edtRealName->setFocus();
        return false;
    }
    // Both fields go through the same trimPassword rule before comparing. Two empty fields match,
    // which is how the stored password is kept on update.
    if (*password != PasswordHash::trimPassword(edtConfPWD->text())) {
        say(QStringLiteral("提示: 两次输入的密码不相同！"));
        return false;
    }
    return true;
}

void TfrmUser::ResetUserInput()
{
    // A default UserAccount has an empty id, which FormShow reads as no row picked.
    m_selected = UserAccount();
    btnAdd->setEnabled(UserStore::canAdd(UserActor::current()));
    btnUpdate->setEnabled(false);
    btnDelete->setEnabled(false);
    edtUserName->setEnabled(true);
    cbPower->setEnabled(true);
    cbStatus->setEnabled(true);
    for (QLineEdit *e : {edtUserName, edtRealName, edtPWD, edtConfPWD})
        e->clear();
    cbPower->setCurrentIndex(0);
    cbStatus->setCurrentIndex(0);
    chkClearPWD->setChecked(false);
    // With nothing picked there is no stored password to clear, so the box is disabled until a row
    // is chosen.
    chkClearPWD->setEnabled(false);
}

void TfrmUser::sgListClick(int row)
{
    // Row 0 is the heading row; it and out-of-range rows are ignored.
    if (row < 1 || row >= sgList->rows())
        return;
    // Grid columns 1 to 5 are copied in UserAccount member order: id, userName, realName, power,
    // status. Column 0 is only the sequence number.
    m_selected = {sgList->cell(row, 1), sgList->cell(row, 2), sgList->cell(row, 3), sgList->cell(row, 4),
                  sgList->cell(row, 5)};
    // The name field is locked, so the name sent with an update is the picked user's.
    edtUserName->setEnabled(false);
    edtUserName->setText(m_selected.userName);
    edtRealName->setText(m_selected.realName);
    ADOHelper::SetComboBoxItemIndex(cbPower, m_selected.power);
    ADOHelper::SetComboBoxItemIndex(cbStatus, m_selected.status);
    // The actor's rights over this user decide what is enabled: rightsAndStatus unlocks both
    // combos, change unlocks update and the clear-password box, and remove unlocks delete.
    const UserRights rights = UserStore::rightsFor(UserActor::current(), m_selected.userName);
    cbPower->setEnabled(rights.rightsAndStatus);
    cbStatus->setEnabled(rights.rightsAndStatus);
    btnAdd->setEnabled(false);
    btnUpdate->setEnabled(rights.change);
    btnDelete->setEnabled(rights.remove);
    chkClearPWD->setChecked(false);
    chkClearPWD->setEnabled(rights.change);
}

void TfrmUser::btnAddClick()
{
    m_status->restart();
    UserAccount account;
    QString password;
    if (!CheckUserInput(&account, &password))
        return;
    const UserStore::Result r = UserStore::add(UserActor::current(), account, password);
    say(UserStore::message(r, QStringLiteral("增加")));
    // Focus moves to the field behind a duplicate. Only Done reloads and resets, so after any
    // other result the input stays for correction.
    if (r == UserStore::Result::UserNameExists)
        edtUserName->setFocus();
    else if (r == UserStore::Result::RealNameExists)
        edtRealName->setFocus();
    else if (r == UserStore::Result::Done) {
        LoadUserList();
        ResetUserInput();
    }
}

void TfrmUser::btnUpdateClick()
{
    m_status->restart();
    UserAccount account;
    QString password;
    if (!CheckUserInput(&account, &password))
        return;
    // The id comes from the picked row and the rest from the fields. The clear flag is passed on
    // its own because empty password fields mean "keep".
    account.id = m_selected.id;
    const UserStore::Result r = UserStore::update(UserActor::current(), account, password, chkClearPWD->isChecked());
    say(UserStore::message(r, QStringLiteral("修改")));
    // Unlike add there is no UserNameExists branch, the name field being locked while a row is
    // picked.
    if (r == UserStore::Result::RealNameExists)
        edtRealName->setFocus();
    else if (r == UserStore::Result::Done) {
        LoadUserList();
        ResetUserInput();
    }
}

void TfrmUser::btnDeleteClick()
{
    m_status->restart();
    // Delete is enabled only after a row is picked, so m_selected names a real user here.
    // Declining returns without any message.
    if (!ADOHelper::ShowConfirmBox(QStringLiteral("确定要删除用户【%1】吗？删除后不能恢复！").arg(m_selected.userName)))
        return;
    const UserStore::Result r = UserStore::remove(UserActor::current(), m_selected.id);
    say(UserStore::message(r, QStringLiteral("删除")));
    if (r == UserStore::Result::Done) {
        LoadUserList();
        ResetUserInput();
    }
}
