#include "Startup.h"

#include "Database.h"
#include "GlobalHelper.h"
#include "InstanceGuard.h"
#include "LanguageHelper.h"
#include "WindowPlacement.h"
#include "MessageSink.h"
#include "QtTranslations.h"
#include "ufrmLogin.h"
#include "ufrmMain.h"
#include "WindowRegistry.h"
#include "StartupProbe.h"

#include <QApplication>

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
    if (!ShowLogin()) {
        Database::close();
        return 0;
    }

    int rc = 0;
    {
        TfrmMain mainWindow;
        MessageSink::setParentWindow(&mainWindow);
        QObject::connect(&guard, &InstanceGuard::raiseRequested, &mainWindow, [&mainWindow] {
            if (mainWindow.isMinimized())
                mainWindow.showNormal();
            mainWindow.raise();
            mainWindow.activateWindow();
        });
        StartupProbe::watchMain(&mainWindow);
        WindowCatalog::registerAll();
        WindowPlacement::install();
        mainWindow.createWindowsLater();
        mainWindow.show();
        rc = app.exec();
        MessageSink::setParentWindow(nullptr);
    }
    Database::close();
    return rc;
}
