// The download-and-install task: fetch the update archive, unpack it in the work folder, start
// the installer it holds, and end the program so the installer can replace it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>

#include "app/http_fetcher.h"
#include "app/version_check.h"
#include "platform/base/cstring.h"

namespace app {

enum class InstallOutcome {
  kLaunched,          // the installer runs; the program is to end
  kBadVersion,        // the version text cannot name a file
  kDownloadFailed,    // no archive (network, HTTP error, stalled, too slow, file error)
  kDiskFull,          // the archive, or what it holds, does not fit on the disk
  kArchiveCorrupt,    // the archive cannot be opened as a zip
  kInstallerMissing,  // the extraction did not produce the installer
  kLaunchFailed,      // the installer could not be started
};

struct InstallResult {
  InstallOutcome outcome = InstallOutcome::kDownloadFailed;
  pid_t installer = -1;  // kLaunched: the installer's process, in a session of its own
};

// "Software-%s.zip" / "FirmwareUpdateTool-%s.zip" and the installer names without ".zip", for
// task code 7 or 8 and `version`.
CString ArchiveName(int32_t taskCode, const CString& version);
CString InstallerName(int32_t taskCode, const CString& version);

// Downloads the archive of task code 7 (software) or 8 (firmware) into `workFolder`, extracts
// it there and starts the installer it holds, detached, in `workFolder`, with no arguments. An
// installer left from an earlier update is removed first, so only one this archive produced is
// ever started.
InstallResult InstallUpdate(const UpdateState& state, int32_t taskCode, HttpFetcher& fetcher, const CString& workFolder,
                            const ProgressSink& progress);

// What the user is told when an update could not be installed.
CString InstallFailureText(InstallOutcome outcome);

// The task body for codes 7 and 8: installs in GetWorkFolder(); after a launch calls
// `endProgram` (exit status 0), otherwise tells the user and the program goes on.
InstallResult RunInstallTask(const UpdateState& state, int32_t taskCode, HttpFetcher& fetcher,
                             const ProgressSink& progress, const std::function<void(const CString&)>& tellUser,
                             const std::function<void()>& endProgram);

}  // namespace app
