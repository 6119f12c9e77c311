// The user's three choices, kept per user in the settings key named after the program's title.
#pragma once

#include <cstdint>

#include "platform/base/cstring.h"

namespace app {

constexpr const wchar_t* kLedSwitchSetting = L"led_switch";
constexpr const wchar_t* kDeviceTypeSetting = L"device_type";
constexpr const wchar_t* kTempeTypeSetting = L"tempe_type";
// The update host (a host name, optionally ":port"); missing: the host the program was built with.
constexpr const wchar_t* kUpdateHostSetting = L"update_host";
// 0 turns the silent update checks at start off; missing counts as 1.
constexpr const wchar_t* kCheckUpdatesSetting = L"check_updates";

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
