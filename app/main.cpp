#include "Startup.h"

#include "Database.h"
#include "MessageSink.h"

#include <QApplication>
#include <QMainWindow>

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

    Startup::applyFont();
    if (!Startup::prepareData(opts.dataDir))
        return 1;

    QMainWindow w;
    w.setWindowTitle(MessageSink::programTitle());
    w.resize(1024, 700);
    w.show();
    const int rc = app.exec();
    Database::close();
    return rc;
}
