// The user's three choices, kept per user in the settings key named after the program's title.
#pragma once

#include <cstdint>
#include <string>

#include "platform/base/cstring.h"
#include "platform/system/settings_store.h"

namespace app {

constexpr const wchar_t* kLedSwitchSetting = L"led_switch";
constexpr const wchar_t* kDeviceTypeSetting = L"device_type";
constexpr const wchar_t* kTempeTypeSetting = L"tempe_type";
// The update host (a host name, optionally ":port"); missing: the host the program was built with.
constexpr const wchar_t* kUpdateHostSetting = L"update_host";
// 0 turns the silent update checks at start off; missing counts as 1.
constexpr const wchar_t* kCheckUpdatesSetting = L"check_updates";

// One reading of the settings: every value at once, or why the file could not be read. A file
// that cannot be read is not a file without values: the caller keeps what it has.
struct StoredSettings {
  bool readable = true;  // false: the file (or the key's folder) is there but refused
  std::string refusal;   // why, when not readable
  std::string file;      // the file read (for messages)
  platform::SettingsValues values;

  // The value `name` as ReadSetting gives it: 0 when it is missing or not a number.
  int32_t Integer(const CString& name) const;
  // The text of value `name`; empty when it is missing.
  CString Text(const CString& name) const;
};
// Reads the key once, creating it when it does not exist yet (which gives no values).
StoredSettings ReadStoredSettings();

// The value `name` as a decimal integer; 0 when it is missing, not a number or unreadable.
// Creates the key when it does not exist yet.
int32_t ReadSetting(const CString& name);
// The text of value `name`; empty when it or the key is missing.
CString ReadSettingText(const CString& name);
// Stores `text` as value `name`; nothing happens (and nothing is reported) when the key cannot
// be opened.
void WriteSetting(const CString& name, const CString& text);

// The text as the C library's wide integer conversion reads it: leading white space, an optional
// sign, then decimal digits up to the first other character; 0 without digits. Values beyond the
// 32-bit range are held at its ends, as a 32-bit conversion does.
int32_t ParseSettingInteger(const CString& text);

}  // namespace app
