/*
 * Edits where the data lives, either the local file or a PostgreSQL server, and saves the choice
 * to the settings. FormShow loads the fields from ServerSettings and keeps the stored password
 * only in m_savedPassword. connectionFromFields turns the fields back into a Connection. The test,
 * save and upload handlers each start with allowed(), which passes during start-up or for an
 * administrator. Saving a server connection tests it first, then writes the connection and after
 * it the kind. Outside start-up, switched asks for a restart, while in start-up mode the window
 * just hides.
 */
#include "ufrmDatabaseConnection.h"

#include "ADOHelper.h"
#include "AppPaths.h"
#include "GlobalHelper.h"
#include "LanguageHelper.h"
#include "SecretStore.h"
#include "ServerDatabase.h"
#include "ServerUpload.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

TfrmDatabaseConnection::TfrmDatabaseConnection(QWidget *parent) : ToolWindow(parent)
{
    setObjectName(QStringLiteral("frmDatabaseConnection"));
    setWindowTitle(QStringLiteral("数据库连接"));
    setAccessibleName(windowTitle());

    auto *gbKind = new QGroupBox(QStringLiteral("数据保存在"), this);
    gbKind->setObjectName(QStringLiteral("gbKind"));
    rbLocal = new QRadioButton(QStringLiteral("本机数据（只在这台电脑使用）"), gbKind);
    rbLocal->setObjectName(QStringLiteral("rbLocal"));
    rbServer = new QRadioButton(QStringLiteral("数据库服务器 PostgreSQL（多台电脑共用）"), gbKind);
    rbServer->setObjectName(QStringLiteral("rbServer"));
    auto *kindLayout = new QVBoxLayout(gbKind);
    kindLayout->addWidget(rbLocal);
    kindLayout->addWidget(rbServer);

    auto *gbServer = new QGroupBox(QStringLiteral("服务器"), this);
    gbServer->setObjectName(QStringLiteral("gbServer"));
    auto *form = new QFormLayout(gbServer);
    // Each caption becomes the field's buddy, for its keyboard shortcut, and its accessible name.
    auto add = [&](const char *labelName, const QString &caption, QWidget *field) {
        QLabel *l = MakeLabel(gbServer, labelName, caption);
        l->setBuddy(field);
        field->setAccessibleName(caption);
        form->addRow(l, field);
    };
    edtHost = MakeEdit(gbServer, "edtHost", QStringLiteral("服务器地址"));
    edtHost->setPlaceholderText(QStringLiteral("留空为本机"));
    add("lblHost", QStringLiteral("服务器地址"), edtHost);
    spnPort = new QSpinBox(gbServer);
    spnPort->setObjectName(QStringLiteral("spnPort"));
    // The full TCP port range; 0 cannot be entered.
    spnPort->setRange(1, 65535);
    add("lblPort", QStringLiteral("端口"), spnPort);
    edtDatabase = MakeEdit(gbServer, "edtDatabase", QStringLiteral("数据库名"));
    add("lblDatabase", QStringLiteral("数据库名"), edtDatabase);
    edtUserID = MakeEdit(gbServer, "edtUserID", QStringLiteral("用户名"));
    add("lblUserID", QStringLiteral("用户名"), edtUserID);
    edtPassword = MakeEdit(gbServer, "edtPassword", QStringLiteral("密码"));
    edtPassword->setEchoMode(QLineEdit::Password);
    add("lblPassword", QStringLiteral("密码"), edtPassword);
    chkNoPassword = new QCheckBox(QStringLiteral("不保存密码（使用 ~/.pgpass）"), gbServer);
    chkNoPassword->setObjectName(QStringLiteral("chkNoPassword"));
    chkNoPassword->setAccessibleName(chkNoPassword->text());
    form->addRow(QString(), chkNoPassword);
    lblPasswordPlace = MakeLabel(gbServer, "lblPasswordPlace", QString());
    lblPasswordPlace->setWordWrap(true);
    // Leaves room for three lines, since the longest notice wraps.
    lblPasswordPlace->setMinimumHeight(lblPasswordPlace->fontMetrics().lineSpacing() * 3);
    form->addRow(QString(), lblPasswordPlace);
    cboSSLMode = new QComboBox(gbServer);
    cboSSLMode->setObjectName(QStringLiteral("cboSSLMode"));
    // These are the sslmode values libpq accepts, in order from no encryption to full certificate
    // checking.
    cboSSLMode->addItems({QStringLiteral("disable"), QStringLiteral("allow"), QStringLiteral("prefer"),
                          QStringLiteral("require"), QStringLiteral("verify-ca"), QStringLiteral("verify-full")});
    add("lblSSLMode", QStringLiteral("加密连接（SSL）"), cboSSLMode);

    btnTest = MakeButton(this, "btnTest", QStringLiteral("测试连接"));
    btnSave = MakeButton(this, "btnSave", QStringLiteral("保存并切换"));
    btnUpload = MakeButton(this, "btnUpload", QStringLiteral("上传本机数据到服务器"));
    lblStatus = MakeLabel(this, "lblStatus", QString());
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lblStatus->setMinimumHeight(48);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnTest);
    buttons->addWidget(btnUpload);
    buttons->addStretch();
    buttons->addWidget(btnSave);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbKind);
    layout->addWidget(gbServer);
    layout->addWidget(lblStatus);
    layout->addLayout(buttons);
    resize(520, 520);

    // Both toggles re-run updateEnabled so the fields follow the radio buttons and the checkbox.
    connect(rbServer, &QRadioButton::toggled, this, &TfrmDatabaseConnection::updateEnabled);
    connect(chkNoPassword, &QCheckBox::toggled, this, &TfrmDatabaseConnection::updateEnabled);
    connect(btnTest, &QPushButton::clicked, this, &TfrmDatabaseConnection::btnTestClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmDatabaseConnection::btnSaveClick);
    connect(btnUpload, &QPushButton::clicked, this, &TfrmDatabaseConnection::btnUploadClick);
    setDefaultButton(btnTest);
    // The status shows raw server errors and summaries, which must not be run through translation.
    LanguageHelper::SetNoTranslate(lblStatus);
    LanguageHelper::TranslateForm(this);
}

void TfrmDatabaseConnection::FormShow()
{
    const ServerSettings::Connection c = ServerSettings::read();
    (ServerSettings::configuredKind() == ServerSettings::Kind::Postgresql ? rbServer : rbLocal)->setChecked(true);
    edtHost->setText(c.host);
    spnPort->setValue(c.port);
    edtDatabase->setText(c.database);
    edtUserID->setText(c.userId);
    // The stored password is never put in the box. An empty box later means "keep
    // m_savedPassword", and the placeholder says so.
    m_savedPassword = c.password;
    edtPassword->clear();
    edtPassword->setPlaceholderText(m_savedPassword.isEmpty() ? QString()
                                                              : QStringLiteral("已保存（不显示），留空则不变"));
    // Unchecked on every show, so a saved password is used unless the user ticks it again.
    chkNoPassword->setChecked(false);
    showPasswordPlace();
    const int ssl = cboSSLMode->findText(c.sslMode);
    // An unknown or empty sslMode finds -1 and falls back to "prefer", at index 2.
    cboSSLMode->setCurrentIndex(ssl < 0 ? cboSSLMode->findText(QStringLiteral("prefer")) : ssl);
    lblStatus->clear();
    // Called directly because setChecked emits no toggled when the radio is already in that state.
    updateEnabled();
    LanguageHelper::TranslateForm(this);
}

// Where the password is (or will be) kept, said plainly: the settings file
// only hides it from a glance.
void TfrmDatabaseConnection::showPasswordPlace()
{
    // There are three cases: the password is already in the secret store; it will go there on
    // save; or no store is running. Only the last is coloured red, because the password then sits
    // in Config.ini.
    const ServerSettings::PasswordPlace place = ServerSettings::passwordPlace();
    const bool store = SecretStore::backend().available();
    QString text;
    if (place == ServerSettings::PasswordPlace::SecretStore)
        text = QStringLiteral("密码保存在桌面的密钥服务（钥匙环）中，设置文件中没有密码。");
    else if (store)
        text = QStringLiteral("保存时密码将存入桌面的密钥服务（钥匙环），不写入设置文件。");
    else
        text = QStringLiteral("注意：本机没有运行桌面密钥服务，密码保存在设置文件 Config.ini 中，"
                              "只是简单变换、并未加密：能读取该文件的人就能得到密码。");
    lblPasswordPlace->setText(text);
    lblPasswordPlace->setAccessibleName(text);
    lblPasswordPlace->setStyleSheet(place != ServerSettings::PasswordPlace::SecretStore && !store
                                        ? QStringLiteral("color: #b00000")
                                        : QString());
}

void TfrmDatabaseConnection::hideEvent(QHideEvent *event)
{
    ToolWindow::hideEvent(event);
    // Emitted after the base class has handled the hide.
    emit hidden();
}

void TfrmDatabaseConnection::updateEnabled()
{
    const bool server = rbServer->isChecked();
    // In local mode every server field and Test/Upload are disabled, but Save stays enabled so the
    // switch back to local can be saved.
    for (QWidget *w : std::initializer_list<QWidget *>{edtHost, spnPort, edtDatabase, edtUserID, chkNoPassword,
                                                       cboSSLMode, btnTest, btnUpload})
        w->setEnabled(server);
    // Disabled when chkNoPassword is ticked, because connectionFromFields then sends no password
    // at all.
    edtPassword->setEnabled(server && !chkNoPassword->isChecked());
}

ServerSettings::Connection TfrmDatabaseConnection::connectionFromFields() const
{
    ServerSettings::Connection c;
    c.host = edtHost->text().trimmed();
    c.port = spnPort->value();
    c.database = edtDatabase->text().trimmed();
    c.userId = edtUserID->text().trimmed();
    if (!chkNoPassword->isChecked())
        c.password = edtPassword->text().isEmpty() ? m_savedPassword : edtPassword->text();
    c.sslMode = cboSSLMode->currentText();
    return c;
}

bool TfrmDatabaseConnection::allowed()
{
    // In start-up mode nobody is logged in yet, so the admin check is skipped.
    if (m_startup || GlobalHelper::IsAdmin())
        return true;
    showStatus(QStringLiteral("只有管理员才能修改数据库连接"));
    return false;
}

void TfrmDatabaseConnection::showStatus(const QString &text)
{
    lblStatus->setText(text);
    lblStatus->setAccessibleName(text);
}

void TfrmDatabaseConnection::btnTestClick()
{
    if (!allowed())
        return;
    const ServerSettings::Connection c = connectionFromFields();
    // The host may stay empty (the placeholder says this means this PC), but the database and user
    // may not.
    if (c.database.isEmpty() || c.userId.isEmpty()) {
        showStatus(QStringLiteral("请填写数据库名和用户名"));
        return;
    }
    showStatus(QStringLiteral("正在连接……"));
    // The test blocks the UI thread, so a wait cursor covers it. An empty error string means
    // success.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = Database::testServer(c);
    QApplication::restoreOverrideCursor();
    showStatus(error.isEmpty() ? QStringLiteral("连接成功") : error);
}

void TfrmDatabaseConnection::btnSaveClick()
{
    if (!allowed())
        return;
    const bool server = rbServer->isChecked();
    const ServerSettings::Connection c = connectionFromFields();
    // Only a server connection is tested; saving the local kind needs no test.
    if (server) {
        if (c.database.isEmpty() || c.userId.isEmpty()) {
            showStatus(QStringLiteral("请填写数据库名和用户名"));
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const QString error = Database::testServer(c);
        QApplication::restoreOverrideCursor();
        if (!error.isEmpty()) {
            showStatus(QStringLiteral("连接失败，未保存：\n") + error);
            return;
        }
    }
    // The server fields are written even when switching to local, so they are there the next time.
    const QString error = ServerSettings::write(c);
    if (!error.isEmpty()) {
        showStatus(error);
        return;
    }
    // The kind is written only after the connection has been written successfully.
    if (!ServerSettings::setConfiguredKind(server ? ServerSettings::Kind::Postgresql : ServerSettings::Kind::Sqlite)) {
        showStatus(QStringLiteral("无法写入设置文件"));
        return;
    }
    // The new password becomes the saved one and the box is emptied again. The notice is refreshed
    // because the password may now be in a different place.
    m_savedPassword = c.password;
    edtPassword->clear();
    showPasswordPlace();
    if (m_startup) {
        showStatus(QStringLiteral("已保存"));
        hide();
        return;
    }
    // This is true whenever a server is saved, and when switching from a running server back to
    // local. For example, local→server, server→server and server→local are true, while local→local
    // is false.
    const bool changed = server != Database::isServer() || server;
    showStatus(QStringLiteral("已保存"));
    if (changed) {
        ADOHelper::ShowHintBox(QStringLiteral("数据库连接已保存，请重新运行程序！"));
        emit switched();
    }
}

void TfrmDatabaseConnection::btnUploadClick()
{
    if (!allowed())
        return;
    const ServerSettings::Connection c = connectionFromFields();
    // A confirm box showing the target's description and that the server database must be empty.
    if (!ADOHelper::ShowConfirmBox(QStringLiteral("把本机的全部数据（送货单、客户、产品、单位、备注、用户和打印设置）"
                                                  "上传到服务器数据库 %1？\r\r服务器数据库必须是空的。")
                                       .arg(ServerSettings::describe(c))))
        return;
    showStatus(QStringLiteral("正在上传……"));
    // The empty cancel text means no cancel button. The range 0–0 shows a busy bar until the first
    // callback sets a maximum.
    QProgressDialog progress(QStringLiteral("正在上传本机数据到服务器……"), QString(), 0, 0, this);
    progress.setObjectName(QStringLiteral("dlgUpload"));
    progress.setWindowModality(Qt::WindowModal);
    // Short uploads finish before the dialog would appear.
    progress.setMinimumDuration(500);
    const ServerUpload::Result r =
        ServerUpload::upload(AppPaths::databaseFile(), c, [&progress](qint64 done, qint64 total) {
            // Totals are qint64 but QProgressDialog takes int, so both values are clamped to
            // INT_MAX.
            progress.setMaximum(int(qMin<qint64>(total, INT_MAX)));
            progress.setValue(int(qMin<qint64>(done, INT_MAX)));
        });
    // Closes the dialog before the result is shown.
    progress.reset();
    showStatus(r.ok ? r.summary : QStringLiteral("上传失败，服务器上的数据未改动：\n") + r.error);
}
