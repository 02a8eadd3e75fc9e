/*
 * Opens the configured database at start and keeps asking the user what to do while a server
 * connection fails. Only the PostgreSQL kind enters the loop; any other kind's result is returned
 * as it is, whether it succeeded or not. Each failure goes to the chooser hook set by setChooser,
 * or to a warning box when none is set. The answer leads to a retry, an edit of the connection
 * (through the editor hook or the connection window), this PC's local file for this run, or
 * quitting.
 */
#include "ServerStartup.h"

#include "AppPaths.h"
#include "MessageSink.h"
#include "ServerDatabase.h"
#include "ServerSettings.h"
#include "ufrmDatabaseConnection.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>

namespace ServerStartup
{

namespace
{

Chooser g_chooser;
Editor g_editor;

Choice askUser(const QString &reason)
{
    QMessageBox box(QMessageBox::Warning, MessageSink::programTitle(),
                    QStringLiteral("无法连接数据库服务器，程序还不能使用。\n\n%1").arg(reason));
    box.setObjectName(QStringLiteral("msgServerUnreachable"));
    QPushButton *retry = box.addButton(QStringLiteral("重试"), QMessageBox::AcceptRole);
    QPushButton *edit = box.addButton(QStringLiteral("修改连接"), QMessageBox::ActionRole);
    QPushButton *local = box.addButton(QStringLiteral("打开本机数据"), QMessageBox::ActionRole);
    QPushButton *quit = box.addButton(QStringLiteral("退出"), QMessageBox::RejectRole);
    box.setDefaultButton(retry);
    box.setEscapeButton(quit);
    // Any answer other than edit, local or retry ends as Quit, including Escape, which the box
    // maps to the quit button.
    box.exec();
    if (box.clickedButton() == edit)
        return Choice::Edit;
    if (box.clickedButton() == local)
        return Choice::Local;
    if (box.clickedButton() == retry)
        return Choice::Retry;
    return Choice::Quit;
}

void editConnection()
{
    TfrmDatabaseConnection w;
    w.setStartupMode(true);
    // The local event loop blocks until the window emits hidden, so open() tries again only after
    // the user has closed it.
    QEventLoop loop;
    QObject::connect(&w, &TfrmDatabaseConnection::hidden, &loop, &QEventLoop::quit);
    w.show();
    loop.exec();
}

} // namespace

void setChooser(Chooser chooser)
{
    g_chooser = std::move(chooser);
}
void setEditor(Editor editor)
{
    g_editor = std::move(editor);
}

Database::OpenResult open()
{
    for (;;) {
        Database::OpenResult r = Database::openConfigured();
        if (r.ok || ServerSettings::configuredKind() != ServerSettings::Kind::Postgresql)
            return r;
        switch (g_chooser ? g_chooser(r.error) : askUser(r.error)) {
        case Choice::Retry:
            break;
        case Choice::Edit:
            g_editor ? g_editor() : editConnection();
            break;
        case Choice::Local: {
            // For this run only: the settings still name the server.
            Database::OpenResult local = Database::open(AppPaths::databaseFile());
            // A notice the open itself produced is kept; only an empty one is replaced by the
            // reminder.
            if (local.ok && local.notice.isEmpty())
                local.notice = QStringLiteral("本次使用的是这台电脑上的本机数据，不是服务器上的共用数据。");
            return local;
        }
        case Choice::Quit:
            // An empty error marks the user's choice to end, so the caller quits without showing a
            // second error.
            r.error.clear();
            return r;
        }
    }
}

} // namespace ServerStartup
