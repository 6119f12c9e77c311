// The program with its window and tray icon: one instance per user and display session.
#pragma once

namespace app {

// Runs the window until it ends (SIGTERM, SIGINT) and returns the exit code: 0 after a normal end
// and when another instance runs (that one is asked to bring its window forward), 1 when the
// runtime folder is refused or the single-instance lock cannot be taken. `hide` keeps the window
// hidden at the start (tray icon only).
int RunWindowMode(bool hide);

}  // namespace app
