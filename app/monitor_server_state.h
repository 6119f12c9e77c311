// The process-wide state of the monitor server launcher (app/monitor_server.cpp), named here in
// one place: the server this program started and what has been said about launches.
#pragma once

#include <mutex>
#include <optional>

#include "platform/core/clock.h"
#include "platform/system/process.h"

namespace app {

struct MonitorServerState {
  std::mutex lock;  // the launcher runs on the main thread; the lock keeps it safe anyway
  std::optional<platform::ProcessIdentity> started;  // the server this program started last
  platform::clock::TimePoint startedAt{};
  int starts = 0;                // successful starts in this run
  bool failureReported = false;  // a failed start was reported and no start succeeded since
};

MonitorServerState& TheMonitorServerState();

}  // namespace app
