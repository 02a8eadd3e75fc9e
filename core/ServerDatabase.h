#pragma once
#include "Database.h"
#include "ServerSettings.h"

#include <QSqlDatabase>

// The shared server kind of the one connection: a PostgreSQL database that
// several PCs use at once. Opened into the same default connection as the
// embedded file, so every store runs on it unchanged.
namespace Database
{

// Connects, brings the schema up to date; errors in plain words, never
// naming the password.
OpenResult openServer(const ServerSettings::Connection &c);

// Opens the kind the settings name: the server, or Data.db of the data folder.
OpenResult openConfigured();

// Connects with these values on a connection of its own and lets it go:
// empty when the server answered, else the reason in plain words.
QString testServer(const ServerSettings::Connection &c);

bool isServer();
bool isServer(const QSqlDatabase &db);

// A server error in the words a user understands, by its SQLSTATE class.
QString serverPlainError(const QSqlError &error);
// libpq's text of a refused connection in plain words (the text kept where
// it names what to fix).
QString plainConnectFailure(const QString &text);

// A connection of its own to the server (for work beside the main one: a
// second store, a copy); the caller removes it with QSqlDatabase::removeDatabase.
QSqlDatabase addServerConnection(const ServerSettings::Connection &c, const QString &name);

// True when the one connection is to the server and closed (a
// reconnection failed): the next statement first connects again.
bool serverClosed();

// True when the error says the server connection is gone (the server was
// restarted, the network dropped), not that the statement was wrong.
bool connectionLost(const QSqlError &error);

// Opens the one connection to the server again after it was lost. A small
// box "正在重新连接服务器…" with 取消 shows while the server does not answer;
// false when it stayed unreachable or the user gave up. Never nested: a read
// made while reconnecting gets false at once. Never inside a Transaction
// either (false at once).
bool reconnect();
// True while reconnect() waits for the server (reads made meanwhile, by a
// repaint, fail quietly).
bool reconnecting();

// Counts the reconnections of the run: statements kept prepared on the
// connection are made again when it changes.
quint64 connectionGeneration();

// How long reconnect() keeps trying; tests shorten it.
void setReconnectPatienceMs(int ms);

// What a user reads when the server cannot be reached: the work on screen
// stays as it is.
QString unreachableText();

} // namespace Database
