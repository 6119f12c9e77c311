// The lines the feed writes on standard error for what happens to it: the start, coolers
// plugged in and unplugged, stored settings out of range, a settings file that cannot be read.
// One line per event, never per second.
#pragma once

#include <string>
#include <vector>

#include "app/display_report.h"

namespace app {

// A cooler as the event lines name it.
struct CoolerSeen {
  std::string path;   // the device path the enumeration gave
  int firmware = -1;  // the version the cooler answered; -1 when it did not answer
};

// A cooler's firmware version as the update scheme writes it: its hexadecimal digits, lower case,
// without leading zeros (0x0106 is "106", the firmware version document that names it); "unknown"
// for -1 (no answer).
std::string FirmwareVersionText(int version);

// "started: velmora-quillon VERSION; N coolers: PATH (firmware F), ...; sensor CPU, Celsius, lit".
std::string StartedLine(const std::vector<CoolerSeen>& coolers, const FeedSettings& settings);
// One line per cooler in `after` but not in `before` ("cooler plugged in: ...") and per cooler
// in `before` but not in `after` ("cooler unplugged: ..."), matched by path.
std::vector<std::string> CoolerChangeLines(const std::vector<CoolerSeen>& before, const std::vector<CoolerSeen>& after);
// A line for a stored text of setting `name` that is not one of its values (nothing for a
// valid or missing one); `takenAs` says what the program makes of it.
std::string SettingOutOfRangeLine(const std::string& name, const std::string& storedText, const std::string& takenAs);
// "settings file refused (WHY): FILE; keeping sensor CPU, Fahrenheit, display lit": a settings
// file that could not be read, and the choices that stay in use.
std::string SettingsRefusedLine(const std::string& file, const std::string& refusal, const FeedSettings& kept);

}  // namespace app
