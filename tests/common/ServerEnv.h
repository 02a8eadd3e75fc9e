#pragma once
#include "PgServer.h"
#include "TestEnv.h"

#include <QTest>

// Skips a test of the server kind where no server can be made here.
#define KAIDAN_REQUIRE_SERVER()                                                                                        \
    if (PgServer::binDir().isEmpty())                                                                                  \
        QSKIP("PostgreSQL server binaries not found in /usr/lib/postgresql/*/bin (Debian package postgresql)");

// A data folder (database not opened) and a new empty database on the
// throw-away server, named in the folder's settings.
struct ServerEnv {
    TestEnv env{false};
    ServerSettings::Connection connection;
    QString error;
    ServerEnv()
    {
        connection = PgServer::freshDatabase(&error);
        if (error.isEmpty())
            error = ServerSettings::write(connection);
    }
};
