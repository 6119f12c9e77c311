// The program's command line.
#pragma once

#include <string>
#include <vector>

namespace app {

enum class ProgramMode {
  kWindow,          // no option (or "-hide"): the window and tray
  kHeadless,        // --headless
  kSet,             // --set NAME=VALUE
  kStatus,          // --status
  kHelp,            // --help
  kVersion,         // --version
  kPrintUdevRules,  // --print-udev-rules
  kUsageError,      // anything else
};

// The window mode's argument: any argument that contains it starts the window hidden.
constexpr const char* kHideArgument = "-hide";

struct CommandLine {
  ProgramMode mode = ProgramMode::kWindow;
  bool hide = false;          // an argument contains kHideArgument (as the log-on entry's "-hide")
  std::string settingName;    // --set
  std::string settingValue;   // --set
  std::string error;          // kUsageError: what was wrong
};

// Parses the arguments after the program's name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Whether `value` is a valid stored text for setting `name` ("led_switch" 1 or 2, "device_type"
// 0 or 1, "tempe_type" 0 or 1, "check_updates" 0 or 1, "update_host" a host name with an
// optional port). On refusal `error` says why, in one line.
bool ValidateSetting(const std::string& name, const std::string& value, std::string* error);

std::string UsageText();
std::string UdevRulesText();

}  // namespace app
