/*
 * Builds the text of the feed's event lines from CoolerSeen lists and FeedSettings. Every path,
 * stored setting text and file name passes through EscapeOutsideText before it joins a line.
 * Firmware versions, counts and setting choices are written by the code itself. Cooler lists are
 * compared by path alone.
 */
#include "app/feed_events.h"

#include <algorithm>
#include <cstdio>

#include "app/app_identity.h"
#include "app/command_line.h"
#include "app/event_log.h"
#include "platform/base/cstring.h"

namespace app {

namespace {

// Device paths come from the system's enumeration: outside text.
std::string Describe(const CoolerSeen& cooler) {
  return EscapeOutsideText(cooler.path) + " (firmware " + FirmwareVersionText(cooler.firmware) + ")";
}

bool HasPath(const std::vector<CoolerSeen>& coolers, const std::string& path) {
  // Matching is by path only, so a cooler that stays at the same path with a different firmware
  // version gives no line.
  return std::any_of(coolers.begin(), coolers.end(), [&](const CoolerSeen& c) { return c.path == path; });
}

// As the feed reads the fields: any non-zero type is the GPU, only 1 is Fahrenheit and lit.
std::string ChoicesText(const FeedSettings& settings) {
  return std::string("sensor ") + (settings.deviceType != 0 ? "GPU" : "CPU") +
         (settings.tempeType == 1 ? ", Fahrenheit" : ", Celsius") +
         (settings.ledSwitch == 1 ? ", display lit" : ", display dark");
}

}  // namespace

std::string FirmwareVersionText(int version) {
  if (version < 0) return "unknown";
  char digits[16];
  // For example, 0x2A gives "2a"; an unsigned value needs at most 8 hex digits, which fits the
  // 16-byte buffer.
  std::snprintf(digits, sizeof digits, "%x", static_cast<unsigned>(version));
  return digits;
}

std::string StartedLine(const std::vector<CoolerSeen>& coolers, const FeedSettings& settings) {
  std::string line = "started: velmora-quillon " + platform::ToUtf8(kProgramVersion) + "; ";
  // With no coolers the line reads "0 coolers; sensor ...", since the loop adds no ": " list.
  line += std::to_string(coolers.size()) + (coolers.size() == 1 ? " cooler" : " coolers");
  for (size_t i = 0; i < coolers.size(); ++i) line += (i == 0 ? ": " : ", ") + Describe(coolers[i]);
  return line + "; " + ChoicesText(settings);
}

std::vector<std::string> CoolerChangeLines(const std::vector<CoolerSeen>& before, const std::vector<CoolerSeen>& after) {
  std::vector<std::string> lines;
  // All unplugged lines come before all plugged-in lines; an unplugged cooler is named by its path
  // alone.
  for (const CoolerSeen& cooler : before)
    if (!HasPath(after, cooler.path)) lines.push_back("cooler unplugged: " + EscapeOutsideText(cooler.path));
  for (const CoolerSeen& cooler : after)
    if (!HasPath(before, cooler.path)) lines.push_back("cooler plugged in: " + Describe(cooler));
  return lines;
}

std::string SettingOutOfRangeLine(const std::string& name, const std::string& storedText, const std::string& takenAs) {
  std::string error;
  // An empty result means there is nothing to log, both for an empty stored text and for a valid
  // one. ValidateSetting's error text is dropped, and the line shows the stored text cut at 40
  // input bytes.
  if (storedText.empty() || ValidateSetting(name, storedText, &error)) return std::string();
  // The stored text comes from a file anyone of this user may have edited.
  return "setting out of range: " + name + "=\"" + EscapeOutsideText(storedText, 40) + "\" in the settings file; " +
         takenAs;
}

std::string SettingsRefusedLine(const std::string& file, const std::string& refusal, const FeedSettings& kept) {
  // The file name is escaped and cut at 400 input bytes; the refusal text is joined as given.
  return "settings file refused (" + refusal + "): " + EscapeOutsideText(file, 400) + "; keeping " + ChoicesText(kept);
}

}  // namespace app
