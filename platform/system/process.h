// Starting processes and ending them by name: the process snapshot and start services on Linux.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace platform {

// Starts the executable at `path` with `path` as its only argument, this process's environment
// and current folder, and returns without waiting for it. The new process is not this process's
// child (it is started through a short-lived intermediate that is reaped at once), so it never
// becomes a zombie here and nothing in this process has to wait for it. Its signal mask and the
// dispositions of the usual job-control signals start at their defaults. Returns the new
// process's id, or -1 when it could not be started (file missing, not executable, ...).
// `environment` holds "NAME=value" entries that are added to (or replace those of) the
// inherited environment.
pid_t StartProcess(const std::string& path, const std::vector<std::string>& environment = {});

// One process, told apart from a later one that reuses its id by its start time (in clock ticks
// after boot, as /proc/PID/stat gives it).
struct ProcessIdentity {
  pid_t pid = -1;
  unsigned long long startTime = 0;
  bool operator==(const ProcessIdentity&) const = default;
};

// The identity of the running process `pid`; false when it is gone or has ended (a zombie).
bool ReadProcessIdentity(pid_t pid, ProcessIdentity* identity, const std::string& procRoot = "/proc");
// Whether that very process still runs (not ended, its id not reused).
bool ProcessIsRunning(const ProcessIdentity& identity, const std::string& procRoot = "/proc");
// "PID:STARTTIME", and back; parsing fails on anything else.
std::string FormatProcessIdentity(const ProcessIdentity& identity);
bool ParseProcessIdentity(const std::string& text, ProcessIdentity* identity);

// Ends the given processes: SIGTERM to each, then SIGKILL to those still running after `grace`
// (a process stuck in a read does not hold us up longer), then waits up to a second more for
// the kill to take. Processes that are not ours to signal are left. Returns whether all ended.
bool EndProcesses(const std::vector<ProcessIdentity>& processes, std::chrono::milliseconds grace);

// The running processes of this user, other than the caller, whose executable name equals
// `name` without regard to case, in ascending process-id order (the order in which a process
// snapshot lists them). The executable name is the base name of /proc/PID/exe, or the kernel's
// short name (comm, at most 15 characters) where the executable link cannot be read. Zombies
// are left out. Empty when the process list (`procRoot`) cannot be read.
std::vector<pid_t> FindProcessesByName(const std::string& name, const std::string& procRoot = "/proc");

// The value of `variable` in the environment the process `pid` was started with; empty when it
// has none or cannot be read (another user's process).
std::string ProcessEnvironmentValue(pid_t pid, const std::string& variable,
                                    const std::string& procRoot = "/proc");

// The executable base name of a process as FindProcessesByName sees it; empty when the process is gone.
std::string ProcessExecutableName(pid_t pid, const std::string& procRoot = "/proc");

}  // namespace platform
