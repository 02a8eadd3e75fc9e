#pragma once
#include "ServerSettings.h"

#include <QString>

// A throw-away PostgreSQL server for the tests of the server kind: a cluster
// made by initdb in a temporary folder, listening only on a Unix socket in
// that folder, stopped and removed when the test program ends. The server
// tools refuse to run as root, so as root they run as user nobody.
namespace PgServer
{

// The kind the tests of this run use: KAIDAN_TEST_DB=postgresql selects the
// server, anything else the embedded file.
bool selected();

// Starts the server on first use; false with the reason (missing binaries,
// a failed initdb) otherwise. The tests' server skips flushing to disk;
// durable keeps every commit waiting for it, as a shop's server does
// (benchmarks).
bool start(QString *why, bool durable = false);

// A new empty database on the running server, and the connection to it.
ServerSettings::Connection freshDatabase(QString *why);

// The folder of the server binaries (initdb, pg_ctl, pg_dump …); empty when absent.
QString binDir();

// Stops the server (the test program does this once all tests have run).
void stop();

// Stops the running server as an administrator would (every connection is
// cut), or starts it again on the same data; for tests of a lost connection.
bool halt(QString *why);
bool resume(QString *why);

} // namespace PgServer
