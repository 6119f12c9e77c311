// The update task codes 3 to 8 in one place, for the worker's Run: each body reports through the
// sinks below, which the window turns into its messages and message boxes.
#pragma once

#include <cstdint>
#include <functional>

#include "app/http_fetcher.h"
#include "app/update_install.h"
#include "app/version_check.h"

namespace app {

struct UpdateTaskSinks {
  CheckResultSink postCheckResult;               // message 1692 (kind, and the version offered)
  ProgressSink postProgress;                     // message 1690 (wParam = progress, lParam 0)
  FirmwareQuery queryFirmware;                   // the cooler's firmware version
  std::function<void(const CString&)> tellUser;  // a failed installation, in words
  std::function<void()> endProgram;              // after an installer was started
};

// Carries out task code 3, 4, 5, 6, 7 or 8 and returns true; false (nothing done) for any other
// code. The silent checks (5 and 6) do nothing when `silentChecksEnabled` is false (the setting
// "check_updates" 0). `fetcher` is the window's, used for the downloads.
bool RunUpdateTask(int32_t code, UpdateState& state, HttpFetcher& fetcher, const UpdateTaskSinks& sinks,
                   bool silentChecksEnabled);

}  // namespace app
