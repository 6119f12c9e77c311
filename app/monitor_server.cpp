/*
 * Starts the monitor server as a child, records its process identity in one process-wide state
 * behind a mutex, and later ends it or any leftover copies. Each launch puts this process's
 * identity into the server's environment under the owner variable, and the sweep reads that
 * variable back from the process list to tell another running instance's server from an orphan.
 * Launch, end and the running check block on the state's lock, while AskMonitorServerToEnd only
 * tries it and gives up when it is busy.
 */
#include "app/monitor_server.h"

#include <signal.h>
#include <unistd.h>

#include <vector>

#include "app/event_log.h"
#include "app/monitor_server_state.h"
#include "platform/base/report.h"
#include "hardware_map/hardware_map_layout.h"
#include "platform/system/module.h"
#include "platform/system/os_version.h"
#include "platform/system/process.h"

namespace app {

MonitorServerState& TheMonitorServerState() {
  static MonitorServerState state;
  return state;
}

namespace {

platform::ProcessIdentity Self() {
  platform::ProcessIdentity self;
  // When the identity cannot be read, only the pid is filled in and the other fields keep their
  // defaults.
  if (!platform::ReadProcessIdentity(getpid(), &self)) self.pid = getpid();
  return self;
}

// Ends the recorded server; the state's lock is held by the caller.
void EndStartedServer(MonitorServerState& state) {
  if (!state.started) return;
  const platform::ProcessIdentity server = *state.started;
  // The record is dropped before ending, so even a server that refuses to end is no longer ours
  // and the next launch starts a fresh one.
  state.started.reset();
  if (!platform::ProcessIsRunning(server)) return;
  if (!platform::EndProcesses({server}, kServerEndGrace))
    LogEvent("monitor server did not end (pid " + std::to_string(server.pid) + ")");
}

}  // namespace

bool IsWindows10OrLater() {
  int major = 0;
  if (!platform::GetKernelVersion(&major, nullptr, nullptr)) {
    platform::ReportSystemFailure("kernel version unavailable: using the fallback monitor server");
    return false;
  }
  // Any readable kernel version counts; the major number itself is not compared.
  return true;
}

CString MonitorServerPath(int32_t attempt, bool currentSystem, const CString& programFolder) {
  CString path;
  // For example, attempt 7 on a current system gives the Senvara build and attempt 8 gives
  // SenvaraWin7; without a current system every attempt gives SenvaraWin7.
  if (currentSystem && attempt < kCurrentBuildAttempts)
    path.Format(L"%sSenvara/Thermwatch", programFolder.GetString());
  else
    path.Format(L"%sSenvaraWin7/Thermwatch", programFolder.GetString());
  return path;
}

bool LaunchMonitorServer(int32_t attempt) {
  return LaunchMonitorServerAt(
      platform::ToUtf8(MonitorServerPath(attempt, IsWindows10OrLater(), platform::GetModuleFolder()).str()));
}

bool LaunchMonitorServerAt(const std::string& path) {
  MonitorServerState& state = TheMonitorServerState();
  std::lock_guard<std::mutex> hold(state.lock);
  // A recorded server counts as started while it runs and is younger than kServerStartGrace; an
  // older one is ended here, since callers launch only after seeing no heartbeat.
  if (state.started && platform::ProcessIsRunning(*state.started)) {
    if (platform::clock::Now() - state.startedAt < kServerStartGrace) return true;  // still starting
    EndStartedServer(state);                                                        // running without a heartbeat: hung
  }
  state.started.reset();

  // The value is the formatted identity of this process, which the sweep parses with
  // ParseProcessIdentity.
  const std::string owner =
      std::string(hardware_map::kServerOwnerVariable) + "=" + platform::FormatProcessIdentity(Self());
  const pid_t pid = platform::StartProcess(path, {owner});
  platform::ProcessIdentity server;
  // A start counts as failed both when spawning fails and when the child's identity cannot be
  // read, and only the first such failure is logged until a start succeeds.
  if (pid <= 0 || !platform::ReadProcessIdentity(pid, &server)) {
    if (!state.failureReported) LogEvent("monitor server missing: cannot start " + EscapeOutsideText(path));
    state.failureReported = true;
    return false;
  }
  state.started = server;
  state.startedAt = platform::clock::Now();
  state.failureReported = false;
  // starts counts successes, so only the first of the run is logged as started.
  LogEvent(std::string(state.starts == 0 ? "monitor server started: " : "monitor server restarted: ") +
           EscapeOutsideText(path) + " (pid " + std::to_string(pid) + ")");
  ++state.starts;
  return true;
}

void EndMonitorServer() {
  MonitorServerState& state = TheMonitorServerState();
  std::lock_guard<std::mutex> hold(state.lock);
  EndStartedServer(state);
}

void AskMonitorServerToEnd() {
  MonitorServerState& state = TheMonitorServerState();
  // Another thread holding the lock may be waiting for a server to end: not worth waiting for.
  std::unique_lock<std::mutex> hold(state.lock, std::try_to_lock);
  if (!hold.owns_lock() || !state.started) return;
  // The recorded identity is checked before signalling, not the pid alone.
  if (platform::ProcessIsRunning(*state.started)) kill(state.started->pid, SIGTERM);
}

bool MonitorServerRunning() {
  MonitorServerState& state = TheMonitorServerState();
  std::lock_guard<std::mutex> hold(state.lock);
  return state.started && platform::ProcessIsRunning(*state.started);
}

bool SweepServerProcesses(const char* name) { return SweepServerProcessesIn(name ? name : "", "/proc"); }

bool SweepServerProcessesIn(const std::string& name, const std::string& procRoot) {
  // Ending our own server first goes through the lock and clears the record, so the scan below
  // finds it no more as ours.
  EndMonitorServer();
  // An unreadable process root is the only case that returns false.
  if (access(procRoot.c_str(), R_OK | X_OK) != 0) return false;
  const platform::ProcessIdentity self = Self();
  std::vector<platform::ProcessIdentity> leftovers;
  for (const pid_t pid : platform::FindProcessesByName(name, procRoot)) {
    platform::ProcessIdentity server;
    if (!platform::ReadProcessIdentity(pid, &server, procRoot)) continue;
    platform::ProcessIdentity owner;
    const std::string ownerText = platform::ProcessEnvironmentValue(pid, hardware_map::kServerOwnerVariable, procRoot);
    // A missing or unparsable owner variable counts as no owner, so that server is treated as a
    // leftover.
    const bool hasOwner = platform::ParseProcessIdentity(ownerText, &owner);
    // Another running instance's server stays; ours and those of ended programs go.
    if (hasOwner && !(owner == self) && platform::ProcessIsRunning(owner, procRoot)) continue;
    leftovers.push_back(server);
  }
  // All leftovers are ended together under one grace period.
  if (!leftovers.empty()) platform::EndProcesses(leftovers, kServerEndGrace);
  return true;
}

}  // namespace app
