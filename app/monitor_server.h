// Starting the monitor server, ending the one this program started, and ending leftover copies.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/base/cstring.h"

namespace app {

// The server's executable name, as the sweep compares it.
constexpr const char* kServerExecutableName = "Thermwatch";
// Attempts from this one on use the fallback build.
constexpr int32_t kCurrentBuildAttempts = 8;
// How long a server has to end after SIGTERM before SIGKILL follows.
constexpr std::chrono::milliseconds kServerEndGrace{2000};
// How long a server this program started is left to write its first heartbeat before a further
// launch replaces it (a server that hangs in a sensor read).
constexpr std::chrono::seconds kServerStartGrace{10};

// Whether the current server build fits this system. Any Linux kernel whose release can be read
// counts (the current build reads hwmon, which every supported kernel has); when uname fails the
// fallback build is chosen, after a line on standard error.
bool IsWindows10OrLater();

// The server to start for `attempt`: "<program folder>Senvara/Thermwatch" for the first eight
// attempts on a current system, "<program folder>SenvaraWin7/Thermwatch" otherwise.
CString MonitorServerPath(int32_t attempt, bool currentSystem, const CString& programFolder);

// Starts the server for `attempt` without waiting for it, naming this program as its owner, and
// keeps its identity so that EndMonitorServer can end it. While the server started earlier still
// runs, nothing is started, unless it has had kServerStartGrace and the caller saw no heartbeat
// from it: then it is ended first. Says on standard error "monitor server started" (the first
// start of the run) or "monitor server restarted", or once, until a start succeeds, "monitor
// server missing: cannot start ...". Returns whether a server of ours runs afterwards.
bool LaunchMonitorServer(int32_t attempt);
// The same with the path given (for tests, and the launch above).
bool LaunchMonitorServerAt(const std::string& path);

// Ends the server this program started, by its process id: SIGTERM, then SIGKILL if it has not
// ended within kServerEndGrace. Nothing when there is none or it has ended already.
void EndMonitorServer();

// For an end of the program at once (the Exit command, a launched installer): tells the server
// this program started to end (SIGTERM) and returns without waiting for it. The server leaves by
// itself anyway, within about a second of seeing its owner gone.
void AskMonitorServerToEnd();

// Whether the server this program started last still runs.
bool MonitorServerRunning();

// The sweep, at start and at the end: ends the server this program started, then every running
// process of this user named `name` (without regard to case) that is a leftover: one whose owner
// has ended or that names no owner. A server whose owner is another running process (another
// instance of ours, with a map of its own) is left alone. False only when the process list
// cannot be read.
bool SweepServerProcesses(const char* name);
bool SweepServerProcessesIn(const std::string& name, const std::string& procRoot);

}  // namespace app
