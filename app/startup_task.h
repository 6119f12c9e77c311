// Start at log-on: an XDG autostart entry that starts the program hidden ("-hide") 30 seconds
// after the desktop session begins, written afresh at every start so it follows the program.
#pragma once

#include <string>

namespace app {

// The entry's file name in the autostart folder.
constexpr const char* kAutostartFileName = "velmora-quillon.desktop";

// The program the entry starts: the running program's folder joined with the program file name
// (not the running file's own name).
std::string StartupProgramPath();

// The text of the entry for `programPath`. The 30 s delay is a `sleep` in a shell the entry
// starts, so it holds on every desktop; the program path reaches that shell as an argument ($0),
// never as part of its script.
std::string AutostartEntryText(const std::string& programPath);

// Creates or replaces `$XDG_CONFIG_HOME/autostart/velmora-quillon.desktop` (default
// `~/.config`) atomically. 0 when written; 1 when it could not be, after one line on standard
// error; an older entry then stays as it was. Never throws for a file-system failure.
int RegisterStartupTask();
// The same with the program path and autostart folder given (for tests and installers).
int WriteAutostartEntry(const std::string& autostartFolder, const std::string& programPath);

}  // namespace app
