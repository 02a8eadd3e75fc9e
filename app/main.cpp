#include "Startup.h"

#include "Database.h"
#include "GlobalHelper.h"
#include "InstanceGuard.h"
#include "LanguageHelper.h"
#include "LanguageNotifier.h"
#include "WindowPlacement.h"
#include "MessageSink.h"
#include "QtTranslations.h"
#include "ufrmLogin.h"
#include "ufrmMain.h"
#include "WindowRegistry.h"
#include "StartupProbe.h"

#include <QApplication>

#include <memory>

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const Startup::Options opts = Startup::parseCommandLine(args);
    if (opts.exitNow)
        return opts.exitCode;

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kaidan"));
    QApplication::setApplicationDisplayName(MessageSink::programTitle());
    QApplication::setApplicationVersion(QStringLiteral(KAIDAN_VERSION));
    // The login window closing must not end the run before the main window exists.
    QApplication::setQuitOnLastWindowClosed(false);
    // Matches the desktop entry, so the taskbar groups the windows under its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("cn.yanxi.kaidan"));

    Startup::applyFont();
    InstanceGuard guard;
    if (!Startup::prepareData(opts.dataDir, &guard))
        return guard.outcome() == InstanceGuard::Outcome::OtherRaised ? 0 : 1;

    LanguageHelper::InitCurrentLanguage();
    QtTranslations::install(GlobalHelper::CurrentLanguage);
    // Window managers show the program's name after each window's caption.
    auto nameInLanguage = [] {
        QApplication::setApplicationDisplayName(LanguageHelper::Text(MessageSink::programTitle()));
    };
    nameInLanguage();
    QObject::connect(LanguageNotifier::instance(), &LanguageNotifier::languageChanged, &app, nameInLanguage);
    QObject::connect(LanguageNotifier::instance(), &LanguageNotifier::textsChanged, &app, nameInLanguage);
    // The main window is built while the password is checked, which takes a
    // moment on purpose on another core; it is shown only after a login.
    std::unique_ptr<TfrmMain> mainWindow;
    auto buildMain = [&mainWindow] {
        if (!mainWindow)
            mainWindow = std::make_unique<TfrmMain>();
    };
    if (!ShowLogin(buildMain)) {
        mainWindow.reset();
        Database::close();
        return 0;
    }
    buildMain();

    TfrmMain &w = *mainWindow;
    MessageSink::setParentWindow(&w);
    QObject::connect(&guard, &InstanceGuard::raiseRequested, &w, [&w] {
        if (w.isMinimized())
            w.showNormal();
        w.raise();
        w.activateWindow();
    });
    StartupProbe::watchMain(&w);
    WindowCatalog::registerAll();
    WindowPlacement::install();
    w.createWindowsLater();
    w.show();
    const int rc = app.exec();
    MessageSink::setParentWindow(nullptr);
    mainWindow.reset();
    Database::close();
    return rc;
}
