/*
 * Sends a task code to a version check or to the installer, handing each one the sinks it reports
 * through. A silent check falls through to the plain case only when enabled and keeps its own
 * code, so the check posts a result only when the version is newer.
 */
#include "app/update_tasks.h"

namespace app {

bool RunUpdateTask(int32_t code, UpdateState& state, HttpFetcher& fetcher, const UpdateTaskSinks& sinks,
                   bool silentChecksEnabled) {
  switch (code) {
    case TASK_CHECK_SOFTWARE_SILENT:
      if (!silentChecksEnabled) return true;
      [[fallthrough]];
    case TASK_CHECK_SOFTWARE:
      CheckSoftwareVersion(state, code, sinks.postCheckResult);
      return true;
    case TASK_CHECK_FIRMWARE_SILENT:
      if (!silentChecksEnabled) return true;
      [[fallthrough]];
    case TASK_CHECK_FIRMWARE:
      CheckFirmwareVersion(state, code, sinks.queryFirmware, sinks.postCheckResult);
      return true;
    case TASK_INSTALL_SOFTWARE:
    case TASK_INSTALL_FIRMWARE:
      RunInstallTask(state, code, fetcher, sinks.postProgress, sinks.tellUser, sinks.endProgram);
      return true;
    default:
      return false;
  }
}

}  // namespace app
