// The software and firmware version checks: fetch the version document of the update folder,
// compare, and hand the outcome to the window (which posts it to itself as message 1692).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/http_fetcher.h"
#include "platform/base/cstring.h"

namespace app {

// wParam 1 software, 2 firmware; lParam 0 not newer, or the version offered as a CString* the
// window frees.
constexpr uint32_t kCheckResultMessage = 1692;
constexpr uint32_t kDownloadProgressMessage = 1690;

constexpr int32_t TASK_CHECK_SOFTWARE = 3;
constexpr int32_t TASK_CHECK_FIRMWARE = 4;
constexpr int32_t TASK_CHECK_SOFTWARE_SILENT = 5;
constexpr int32_t TASK_CHECK_FIRMWARE_SILENT = 6;
constexpr int32_t TASK_INSTALL_SOFTWARE = 7;
constexpr int32_t TASK_INSTALL_FIRMWARE = 8;
// Whether `code` is one of the update feature's codes above.
constexpr bool IsUpdateTask(int32_t code) { return code >= TASK_CHECK_SOFTWARE && code <= TASK_INSTALL_FIRMWARE; }
// Whether `code` is a firmware check, which needs the cooler's own version.
constexpr bool IsFirmwareCheck(int32_t code) { return code == TASK_CHECK_FIRMWARE || code == TASK_CHECK_FIRMWARE_SILENT; }

// The update host as configured: the setting "update_host" when it holds a valid host, else
// the host the program was built with.
CString UpdateHost();
// Whether the silent checks at start run: the setting "check_updates" (1 when missing).
bool SilentChecksEnabled();
// Whether `host` may name the update host: a DNS name or IPv4 address, optionally ":port".
bool IsValidUpdateHost(const std::string& host);

// What the checks and the downloads share; the window holds one.
struct UpdateState {
  CString softwareBaseUrl;  // "https://" host "/m27x/software/"
  CString firmwareBaseUrl;  // "https://" host "/m27x/firmware/"
  CString currentVersion;   // the program's own version
  CString latestSoftwareVersion;
  CString latestFirmwareVersion;
  FetchLimits limits;
  std::string fetchHelper;  // HttpFetcher::helperProgram of the checks' fetches

  // The locations on `host` and the program's version.
  static UpdateState ForHost(const CString& host);
};

// Receives the check's outcome: `kind` 1 software, 2 firmware (the message's wParam); `newer` 1
// or 0; with a newer one, `version` is the version offered (the window gets its own copy in the
// message, and never reads the update state, which the update worker owns).
using CheckResultSink = std::function<void(int32_t kind, int32_t newer, const CString& version)>;
// The cooler's firmware version; false when no cooler answers.
using FirmwareQuery = std::function<bool(int& version)>;

// A version document as the checks use it: the body without the white space and line breaks
// around it (a document written by `echo` ends in a line break), when it is a version of the
// shape the checks compare: decimal numbers joined by single dots for the software ("1.0.0.22"),
// one decimal number for the firmware ("106"). Empty for anything else, which is no version.
CString SoftwareVersionDocument(const CString& body);
CString FirmwareVersionDocument(const CString& body);

// The pieces of `s` between occurrences of `separator`, empty pieces included.
std::vector<CString> SplitString(const CString& s, const CString& separator);
// 2 when the numbers of dotted parts differ; else 1 if b is newer, -1 if a is newer, 0 if equal.
int32_t CompareVersions(const CString& a, const CString& b);

// Task codes 3 (always answers) and 5 (answers only a newer version). A body that is empty,
// longer than 10 units, or no version of the expected shape ends the check silently.
void CheckSoftwareVersion(UpdateState& state, int32_t taskCode, const CheckResultSink& post);
// Task codes 4 (always answers) and 6 (answers only a newer firmware).
void CheckFirmwareVersion(UpdateState& state, int32_t taskCode, const FirmwareQuery& query,
                          const CheckResultSink& post);

}  // namespace app
