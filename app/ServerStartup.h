#pragma once
#include "Database.h"

#include <functional>

// Opening the data at start when the settings name the shared server: a
// server that cannot be reached is no dead end. The user may try again,
// correct the connection, or work on this PC's own data for this run.
namespace ServerStartup
{

enum class Choice { Retry, Edit, Local, Quit };

// Asks what to do about the reason given; replaceable so tests can answer.
using Chooser = std::function<Choice(const QString &reason)>;
void setChooser(Chooser chooser);
// Shows the connection window and returns once it is closed; replaceable too.
using Editor = std::function<void()>;
void setEditor(Editor editor);

// The database of the configured kind, or the local file when the user
// chose it. A failure the user chose to end with carries an empty error.
Database::OpenResult open();

} // namespace ServerStartup
