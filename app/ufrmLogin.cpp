#include "ufrmLogin.h"

#include "ADOHelper.h"
#include "Clock.h"
#include "ConfigKeys.h"
#include "FirstPaint.h"
#include "GlobalHelper.h"
#include "IniHelper.h"
#include "LanguageHelper.h"
#include "LanguageNotifier.h"
#include "LoginArt.h"
#include "LoginCheck.h"
#include "MessageSink.h"
#include "PasswordHash.h"
#include "ufrmSetPassword.h"
#include "Startup.h"
#include "StartupProbe.h"
#include "ToolWindow.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>
#include <utility>

namespace
{

// Colours by palette rather than style sheets: the login is the first thing
// painted, and a style sheet on any one widget costs a second style
// machinery at start-up.
QLabel *whiteLabel(const QString &name, const QString &text, const QRect &place, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(place);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(pal);
    return l;
}

} // namespace

TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TfrmLogin"));
    setWindowTitle(QStringLiteral("登录"));
    setModal(true);

    // The backdrop covers every pixel, so neither it nor the window clears first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_imgBackground = new ArtPicture(LoginArt::paintBackground, this);
    m_imgBackground->setObjectName(QStringLiteral("imgBackground"));
    m_imgBackground->setAttribute(Qt::WA_OpaquePaintEvent);

    m_spnlLoginUI = new QWidget(this);
    m_spnlLoginUI->setObjectName(QStringLiteral("spnlLoginUI"));
    m_spnlLoginUI->resize(379, 277);

    m_imgLoginUI = new ArtPicture(LoginArt::paintPanel, m_spnlLoginUI);
    m_imgLoginUI->setObjectName(QStringLiteral("imgLoginUI"));
    m_imgLoginUI->setGeometry(0, -1, 379, 278);

    m_sLabel2 = whiteLabel(QStringLiteral("sLabel2"), QStringLiteral("用户名"), QRect(61, 76, 45, 16), m_spnlLoginUI);
    m_cbUserName = new QComboBox(m_spnlLoginUI);
    m_cbUserName->setObjectName(QStringLiteral("cbUserName"));
    m_cbUserName->setEditable(true);
    m_cbUserName->setInsertPolicy(QComboBox::NoInsert);
    m_cbUserName->setGeometry(120, 72, 200, 24);
    m_cbUserName->setAccessibleName(QStringLiteral("用户名"));
    m_sLabel2->setBuddy(m_cbUserName);

    m_sLabel3 = whiteLabel(QStringLiteral("sLabel3"), QStringLiteral("密   码"), QRect(61, 121, 42, 16), m_spnlLoginUI);
    m_edtPWD = new QLineEdit(m_spnlLoginUI);
    m_edtPWD->setObjectName(QStringLiteral("edtPWD"));
    ShowPasswordAsStars(m_edtPWD);
    m_edtPWD->setGeometry(120, 118, 200, 24);
    m_edtPWD->setToolTip(QStringLiteral("初始密码为空"));
    m_edtPWD->setAccessibleName(QStringLiteral("密码"));
    m_sLabel3->setBuddy(m_edtPWD);

    m_sLabel1 = whiteLabel(QStringLiteral("sLabel1"), QStringLiteral("最高管理员: admin   默认无密码"),
                           QRect(133, 161, 172, 14), m_spnlLoginUI);
    QFont small = m_sLabel1->font();
    small.setPixelSize(11);
    m_sLabel1->setFont(small);

    m_imgLogin = new PictureButton(PictureButton::Kind::Login, m_spnlLoginUI);
    m_imgLogin->setObjectName(QStringLiteral("imgLogin"));
    m_imgLogin->setText(QStringLiteral("登录")); // painted on the picture, reworded like any button
    m_imgLogin->setGeometry(136, 190, 109, 38);
    m_imgLogin->setToolTip(QStringLiteral("登录"));
    m_imgLogin->setAccessibleName(QStringLiteral("登录"));

    m_imgExit = new PictureButton(PictureButton::Kind::Close, m_spnlLoginUI);
    m_imgExit->setObjectName(QStringLiteral("imgExit"));
    m_imgExit->setGeometry(265, 190, 40, 38);
    m_imgExit->setToolTip(QStringLiteral("关闭"));
    m_imgExit->setAccessibleName(QStringLiteral("关闭"));

    for (QLabel *l : {m_sLabel1, m_sLabel2, m_sLabel3})
        l->setAccessibleName(l->text());
    m_imgBackground->setAccessibleName(QStringLiteral("背景"));
    m_imgLoginUI->setAccessibleName(QStringLiteral("登录面板"));

    m_actLogin = new QAction(QStringLiteral("登录"), this);
    m_actLogin->setObjectName(QStringLiteral("actLogin"));
    connect(m_actLogin, &QAction::triggered, this, &TfrmLogin::actLoginExecute);
    connect(m_imgExit, &QAbstractButton::clicked, this, &TfrmLogin::imgExitClick);

    // The window sees every key before its controls do.
    installEventFilter(this);
    for (QWidget *w : findChildren<QWidget *>())
        w->installEventFilter(this);

    if (const QScreen *screen = QGuiApplication::primaryScreen())
        setGeometry(screen->geometry());
    else
        resize(1024, 768);
    placePanel();

    LanguageHelper::TranslateForm(this);
    fitLabels();
    // After the window's own follow-up of a switch (connected first above).
    auto refit = [this] {
        fitLabels();
        m_imgLoginUI->update();
    };
    connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, this, refit);
    connect(LanguageNotifier::instance(), &LanguageNotifier::textsChanged, this, refit);
}

// The captions were laid out for their Chinese wording; another wording
// gets the room it needs: the field captions end just left of their
// fields, the note is centred under them and wraps when the panel is too narrow.
void TfrmLogin::fitLabels()
{
    const int panel = m_spnlLoginUI->width();
    for (auto [label, field] : {std::pair<QLabel *, QWidget *>{m_sLabel2, m_cbUserName}, {m_sLabel3, m_edtPWD}}) {
        const QSize want = label->sizeHint();
        const int right = field->x() - 10;
        const int width = std::min(want.width(), right - 8);
        label->setGeometry(right - width, field->y() + (field->height() - want.height()) / 2, width, want.height());
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    m_sLabel1->setWordWrap(false);
    QSize note = m_sLabel1->sizeHint();
    const int room = panel - 40;
    if (note.width() > room) {
        m_sLabel1->setWordWrap(true);
        note = QSize(room, m_sLabel1->heightForWidth(room));
    }
    const int bottom = m_imgLogin->y() - 4; // the note sits between the password field and the buttons
    const int top = std::max(m_edtPWD->geometry().bottom() + 4, std::min(161, bottom - note.height()));
    m_sLabel1->setGeometry((panel - note.width()) / 2, top, note.width(), std::min(note.height(), bottom - top));
    m_sLabel1->setAlignment(Qt::AlignCenter);
}

void TfrmLogin::placePanel()
{
    m_imgBackground->setGeometry(rect());
    m_spnlLoginUI->move((width() - m_spnlLoginUI->width()) / 2, (height() - m_spnlLoginUI->height()) / 2);
}

void TfrmLogin::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    placePanel();
}

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    connect(m_imgLogin, &QAbstractButton::clicked, m_actLogin, &QAction::trigger, Qt::UniqueConnection);
    GlobalHelper::BindLoginUserNames(m_cbUserName);
    // "默认无密码" is true only until admin has a password.
    m_sLabel1->setVisible(LoginCheck::adminPasswordEmpty());
    m_edtPWD->setFocus();
}

bool TfrmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            m_actLogin->trigger();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            imgExitClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmLogin::imgExitClick()
{
    reject();
}

void TfrmLogin::actLoginExecute()
{
    const QDateTime now = Clock::now();
    const QString typedName = m_cbUserName->currentText();
    // Counted per user name in the database, so a restart waits just as long.
    const QDateTime retryAt = LoginCheck::retryAt(LoginCheck::failuresOf(typedName), now);
    if (retryAt.isValid()) {
        const qint64 left = qMax<qint64>(1, (now.msecsTo(retryAt) + 999) / 1000);
        ADOHelper::ShowHintBox(QStringLiteral("登录失败次数过多，请 %1 秒后再试。").arg(left));
        m_edtPWD->setFocus();
        return;
    }
    const LoginCheck::Result r = LoginCheck::check(typedName, m_edtPWD->text(), [this] {
        if (auto work = std::exchange(m_whileChecking, {}))
            work();
    });
    switch (r.outcome) {
    case LoginCheck::Outcome::QueryFailed:
        // The error box has been shown; the user may simply try again.
        m_edtPWD->setFocus();
        return;
    case LoginCheck::Outcome::Refused: {
        // Each failure past the free ones makes the next try wait longer.
        const LoginCheck::Failures failed = LoginCheck::recordFailure(typedName, now);
        const int wait = LoginCheck::waitSeconds(failed.count);
        QString text = QStringLiteral("登录失败，可能存在以下原因：\r\r1、用户名或密码错误；\r2、帐号失效。");
        if (wait > 0)
            text += QStringLiteral("\r\r已连续失败 %1 次，请 %2 秒后再试。").arg(failed.count).arg(wait);
        ADOHelper::ShowHintBox(text);
        m_edtPWD->clear();
        m_edtPWD->setFocus();
        return;
    }
    case LoginCheck::Outcome::LoggedIn:
        break;
    }
    LoginCheck::clearFailures(typedName);
    m_passwordUnset = r.power == GlobalHelper::PowerAdmin && PasswordHash::trimPassword(m_edtPWD->text()).isEmpty();
    GlobalHelper::CurrentUserName = r.userName;
    GlobalHelper::CurrentRealName = r.realName;
    GlobalHelper::CurrentPower = r.power;
    accept();
    // A full disk is told now, before notes are entered; the settings file
    // itself stays as it was.
    if (!IniHelper::WriteIniString(QString::fromLatin1(ConfigKeys::Main), QStringLiteral("LastLogin"), typedName))
        ADOHelper::ShowWarningBox(QStringLiteral("无法保存设置文件 Config.ini：%1\n原有设置没有改动。")
                                      .arg(IniHelper::LastWriteError()));
}

bool ShowLogin(std::function<void()> whileChecking)
{
    auto *login = new TfrmLogin;
    login->setWhileChecking(std::move(whileChecking));
    // Drawing the icon from its SVG first loads the SVG module: it can wait
    // until the login is on screen. Every window made later has it at once.
    afterFirstPaint(login, [] {
        QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/kaidan.svg")));
        Startup::finishAfterLoginPainted();
    });
    StartupProbe::watchLogin(login);
    MessageSink::setParentWindow(login);
    const bool ok = login->exec() == QDialog::Accepted;
    MessageSink::setParentWindow(nullptr);
    const bool askPassword = ok && login->passwordUnset();
    delete login;
    if (askPassword) {
        TfrmSetPassword dlg(GlobalHelper::CurrentUserName);
        dlg.exec(); // "以后再说" is a fine answer too
    }
    return ok;
}
