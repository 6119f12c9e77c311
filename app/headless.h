// The program without a window: the feed as a per-user service.
#pragma once

#include <string>

#include "app/instance_control.h"

namespace app {

// Runs until SIGTERM or SIGINT (or command 100), or until a start of the window mode takes the
// coolers over; returns the process's exit code: 0 after a normal end, a hand-over, and when
// another instance already runs, 1 when the runtime folder is refused or the single-instance
// lock cannot be taken (it never runs without it).
int RunHeadless();

// Stores one setting given on the command line and tells a running instance to take it.
// Returns the exit code: 0 stored, 2 refused name or value (message on stderr), 1 not stored.
int StoreSettingFromCommandLine(const std::string& name, const std::string& value);

}  // namespace app
