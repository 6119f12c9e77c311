// The program with its window and tray icon: one instance per user and display session.
#pragma once

namespace app {

// Runs the window until it ends (SIGTERM, SIGINT) and returns the exit code: 0 after a normal end
// and when another window instance runs (that one brings its window forward), 1 when the runtime
// folder is refused or the single-instance lock cannot be taken. A headless instance that runs
// hands the coolers over to this one. `hide` keeps the window hidden at the start (tray icon
// only).
int RunWindowMode(bool hide);

}  // namespace app
