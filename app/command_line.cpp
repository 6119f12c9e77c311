/*
 * Turns the argument list into a CommandLine and checks the values given to --set.
 * ParseCommandLine looks only at the first argument for the single-word options and for --set, and
 * each of these must stand alone (--set may take its assignment as the next argument). Anything
 * else falls to the window mode, which accepts only arguments containing kHideArgument.
 * ValidateSetting checks update_host through IsValidUpdateHost and every other name against the
 * kAllowedSettings table. UsageText and UdevRulesText build the text printed for --help and
 * --print-udev-rules.
 */
#include "app/command_line.h"

#include <cstdio>

#include "app/app_identity.h"
#include "app/version_check.h"

namespace app {

namespace {

// A setting with exactly two accepted stored texts, compared by plain string equality, so "01" or
// " 1" is refused.
struct AllowedSetting {
  const char* name;
  const char* values[2];
};

// update_host is not here because it has no fixed values; ValidateSetting handles it before this
// table. The unknown-setting message lists the names by hand, so it does not follow this table by
// itself.
constexpr AllowedSetting kAllowedSettings[] = {
    {"led_switch", {"1", "2"}},
    {"device_type", {"0", "1"}},
    {"tempe_type", {"0", "1"}},
    {"check_updates", {"0", "1"}},
};

// Only mode and error are filled; hide stays false.
CommandLine UsageError(const std::string& error) {
  CommandLine line;
  line.mode = ProgramMode::kUsageError;
  line.error = error;
  return line;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // No arguments gives the default CommandLine: the window mode, shown.
  if (args.empty()) return line;
  const std::string& first = args[0];
  if (first == "--headless" || first == "--help" || first == "--version" || first == "--print-udev-rules" ||
      first == "--status") {
    // These modes take nothing after them: "--status x" is an error that names "x".
    if (args.size() > 1) return UsageError("unexpected argument after " + first + ": " + args[1]);
    line.mode = first == "--headless"  ? ProgramMode::kHeadless
                : first == "--help"    ? ProgramMode::kHelp
                : first == "--version" ? ProgramMode::kVersion
                : first == "--status"  ? ProgramMode::kStatus
                                       : ProgramMode::kPrintUdevRules;
    return line;
  }
  // Both spellings are accepted: "--set NAME=VALUE" as two arguments and "--set=NAME=VALUE" as
  // one; rfind at position 0 is a prefix test.
  if (first == "--set" || first.rfind("--set=", 0) == 0) {
    std::string assignment;
    if (first == "--set") {
      if (args.size() < 2) return UsageError("--set needs NAME=VALUE");
      if (args.size() > 2) return UsageError("unexpected argument after --set: " + args[2]);
      assignment = args[1];
    } else {
      if (args.size() > 1) return UsageError("unexpected argument after --set: " + args[1]);
      // Drops the six characters of "--set=": "--set=led_switch=2" leaves "led_switch=2".
      assignment = first.substr(6);
    }
    // Splits at the first '=', so the value may itself hold '=': "a=b=c" gives name "a" and value
    // "b=c". Name and value are not checked here; an empty one reaches ValidateSetting as it is.
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) return UsageError("--set needs NAME=VALUE, got: " + assignment);
    line.mode = ProgramMode::kSet;
    line.settingName = assignment.substr(0, equals);
    line.settingValue = assignment.substr(equals + 1);
    return line;
  }
  // The window mode: its only argument is "-hide", found by a substring test anywhere, so the
  // "--hide" people type counts as well as the log-on entry's "-hide".
  for (const std::string& arg : args) {
    // An argument without "-hide" that starts with "--" ends parsing at once. Other unknown
    // arguments, such as "foo", are passed over, so "foo -hide" still starts the window hidden.
    if (arg.find(kHideArgument) != std::string::npos)
      line.hide = true;
    else if (arg.rfind("--", 0) == 0)
      return UsageError("unknown option: " + arg);
  }
  // hide is false only when no argument matched; the message names the first argument.
  if (!line.hide) return UsageError("unknown argument: " + args[0]);
  return line;
}

// On success `error` is left untouched; a null `error` is allowed on every path.
bool ValidateSetting(const std::string& name, const std::string& value, std::string* error) {
  if (name == "update_host") {
    if (IsValidUpdateHost(value)) return true;
    if (error) *error = "invalid value for update_host: \"" + value + "\" (allowed: a host name, optionally :port)";
    return false;
  }
  for (const AllowedSetting& allowed : kAllowedSettings) {
    if (name != allowed.name) continue;
    if (value == allowed.values[0] || value == allowed.values[1]) return true;
    if (error)
      *error = "invalid value for " + name + ": \"" + value + "\" (allowed: " + allowed.values[0] + " or " +
               allowed.values[1] + ")";
    return false;
  }
  if (error)
    *error = "unknown setting: \"" + name + "\" (known: led_switch, device_type, tempe_type, update_host, check_updates)";
  return false;
}

std::string UsageText() {
  return "Usage: velmora-quillon [OPTION]\n"
         "Keeps the Velmora Quillon cooler's display showing the CPU or GPU temperature.\n"
         "\n"
         "  --headless            run the feed without a window (one instance per user);\n"
         "                        SIGHUP re-reads the settings, SIGTERM or SIGINT ends it\n"
         "  --set NAME=VALUE      store a setting; a running instance takes it at once:\n"
         "                          led_switch=1 (display lit) or 2 (dark)\n"
         "                          device_type=0 (CPU) or 1 (GPU)\n"
         "                          tempe_type=0 (Celsius) or 1 (Fahrenheit)\n"
         "                          update_host=HOST[:PORT] (where updates are looked for)\n"
         "                          check_updates=1 (check at start) or 0 (do not)\n"
         "  --status              print what the running instance (window or headless) is doing:\n"
         "                        coolers, firmware, sensor, unit, lit, the digits last sent\n"
         "  --print-udev-rules    print the udev rule that gives the logged-in user the cooler\n"
         "  --version             print the program's version\n"
         "  --help                print this help\n"
         "  (no option)           open the window and the tray icon (one instance per user;\n"
         "                        a second start brings the window forward)\n"
         "  -hide, --hide         start with the window hidden, tray icon only (any argument\n"
         "                        containing -hide counts)\n";
}

// Each id is formatted as lowercase hexadecimal padded to four digits, as udev's ATTRS match
// compares it; the uaccess tag is what gives the logged-in seat user access to the hidraw node.
std::string UdevRulesText() {
  char ids[64];
  std::snprintf(ids, sizeof ids, "ATTRS{idVendor}==\"%04x\", ATTRS{idProduct}==\"%04x\"", kCoolerVendorId, kCoolerProductId);
  return std::string("# Velmora Quillon cooler: the logged-in user may drive its display.\n") +
         "KERNEL==\"hidraw*\", SUBSYSTEM==\"hidraw\", " + ids + ", TAG+=\"uaccess\"\n";
}

}  // namespace app
