#pragma once

class QWidget;

// A timing hook for the start-up benchmark, read once from the environment:
//   KAIDAN_STARTUP_PROBE=login  ends the run as soon as the login window has painted;
//   KAIDAN_STARTUP_PROBE=main   types KAIDAN_PROBE_USER / KAIDAN_PROBE_PASSWORD into
//                               the login, presses Enter, and ends the run as soon as
//                               the main window has painted.
// Either way the run ends right there, without the closing backup, so the hook
// can never serve as an automatic login. A message box on the way ends the run
// with code 3 and the message on standard error. Each stop prints one line:
// "painted <stage> login_ms=<n>", n being the time the login took after Enter
// (the password check, slow on purpose), so a reader can leave it out.
namespace StartupProbe
{

void watchLogin(QWidget *login);
void watchMain(QWidget *mainWindow);

} // namespace StartupProbe
