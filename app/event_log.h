// What the program tells its user about events (a cooler plugged in, the monitor server started,
// a setting out of range): one line on standard error each, which systemd puts in the journal.
#pragma once

#include <string>
#include <string_view>

namespace app {

// Writes `line` as one line on standard error, whole even when threads log at once.
void LogEvent(std::string_view line);

// Text that came from outside (a datagram, a file, a device) made safe for one log line: control
// characters, backslashes and bytes that are not UTF-8 become \n, \t, \\ or \xNN, and the result
// is cut after `limit` bytes of input with "..." appended.
std::string EscapeOutsideText(std::string_view text, size_t limit = 200);

}  // namespace app
