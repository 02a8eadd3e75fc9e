#include "StartupProbe.h"

#include "FirstPaint.h"
#include "LoginCheck.h"
#include "MessageSink.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

namespace StartupProbe
{

namespace
{

enum class Stage { None, Login, Main };

Stage stage()
{
    static const Stage s = [] {
        const QByteArray v = qgetenv("KAIDAN_STARTUP_PROBE");
        if (v == "login")
            return Stage::Login;
        if (v == "main")
            return Stage::Main;
        return Stage::None;
    }();
    return s;
}

qint64 g_loginMs = -1;

// Shared libraries mapped into the process now: what the start paid to load.
int mappedLibraries()
{
    std::FILE *f = std::fopen("/proc/self/maps", "r");
    if (!f)
        return -1;
    std::set<std::string> libs;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
        const char *path = std::strchr(line, '/');
        if (path && std::strstr(path, ".so"))
            libs.insert(std::string(path, std::strcspn(path, "\n")));
    }
    std::fclose(f);
    return int(libs.size());
}

[[noreturn]] void stop(const char *what)
{
    std::printf("painted %s login_ms=%lld libs=%d\n", what, static_cast<long long>(g_loginMs), mappedLibraries());
    std::fflush(stdout);
    std::_Exit(0);
}

// A message box during a probed start (a refused login, say) would wait for
// a hand that never comes: the run ends instead, saying why.
class EndOnMessage : public MessageSink::Sink
{
public:
    bool show(MessageSink::Kind, const QString &, const QString &text) override
    {
        std::fprintf(stderr, "kaidan: probe: %s\n", qPrintable(text));
        std::_Exit(3);
    }
};

void typeAndEnter(QWidget *login)
{
    static EndOnMessage endOnMessage;
    MessageSink::setSink(&endOnMessage);
    auto *user = login->findChild<QComboBox *>(QStringLiteral("cbUserName"));
    auto *pwd = login->findChild<QLineEdit *>(QStringLiteral("edtPWD"));
    if (!user || !pwd) {
        std::fprintf(stderr, "kaidan: probe: login fields not found\n");
        std::_Exit(3);
    }
    user->setEditText(QString::fromLocal8Bit(qgetenv("KAIDAN_PROBE_USER")));
    pwd->setText(QString::fromLocal8Bit(qgetenv("KAIDAN_PROBE_PASSWORD")));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(pwd, &press);
    // The password check alone, slow on purpose: what else the login does
    // (the main window is built meanwhile) counts as start-up.
    g_loginMs = LoginCheck::lastHashMs();
    if (login->isVisible()) {
        std::fprintf(stderr, "kaidan: probe: the login was refused\n");
        std::_Exit(3);
    }
}

} // namespace

void watchLogin(QWidget *login)
{
    if (stage() == Stage::Login)
        afterFirstPaint(login, [] { stop("login"); });
    else if (stage() == Stage::Main)
        afterFirstPaint(login, [login] { typeAndEnter(login); });
}

void watchMain(QWidget *mainWindow)
{
    if (stage() == Stage::Main)
        afterFirstPaint(mainWindow, [] { stop("main"); });
}

} // namespace StartupProbe
