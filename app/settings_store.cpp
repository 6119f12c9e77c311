/*
 * Reads and writes the program's settings key and turns stored text into integers by the C
 * library's rules. ReadStoredSettings takes every value in one reading and tells a missing key,
 * which it creates and which yields no values, from one that cannot be read; ReadSetting goes
 * through it, while ReadSettingText and WriteSetting open the key themselves and quietly do
 * nothing when that fails.
 */
#include "app/settings_store.h"

#include <cwctype>
#include <limits>

#include "app/app_identity.h"
#include "platform/system/settings_store.h"

namespace app {

namespace {

// A value is read into 255 bytes of UTF-16, as the registry reader does: at most 127 characters
// of a value count.
constexpr int kReadableCharacters = 127;

}  // namespace

int32_t ParseSettingInteger(const CString& text) {
  const std::wstring& s = text.str();
  size_t i = 0;
  while (i < s.size() && std::iswspace(static_cast<wint_t>(s[i]))) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) {
    negative = s[i] == L'-';
    ++i;
  }
  int64_t value = 0;
  // The limit is 2147483648, one past the largest int32, so "-2147483648" negates to exactly the
  // minimum while "2147483648" clamps to 2147483647.
  const int64_t limit = static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1;
  for (; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i) {
    value = value * 10 + (s[i] - L'0');
    // With "99999999999" the value stops at 2147483648 and ends as the maximum, or the minimum
    // when negative.
    if (value > limit) value = limit;  // held: further digits cannot bring it back
  }
  if (negative) {
    value = -value;
    return value < std::numeric_limits<int32_t>::min() ? std::numeric_limits<int32_t>::min() : static_cast<int32_t>(value);
  }
  return value > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(value);
}

// Only the first 127 characters are parsed, as a value read into 255 UTF-16 bytes would give.
int32_t StoredSettings::Integer(const CString& name) const { return ParseSettingInteger(Text(name).Left(kReadableCharacters)); }

CString StoredSettings::Text(const CString& name) const {
  const auto found = values.find(platform::ToUtf8(name.str()));
  // Names are looked up in their UTF-8 form, the form the values are stored under.
  return found == values.end() ? CString() : CString(platform::FromUtf8(found->second));
}

StoredSettings ReadStoredSettings() {
  StoredSettings stored;
  platform::SettingsKey key;
  LONG opened = key.Open(kAppTitle);
  // The result of the creation is not checked; the first start returns as readable with no values
  // either way.
  if (opened == ERROR_FILE_NOT_FOUND) {
    // The first start: an empty key, no values (and nothing to refuse if it cannot be made).
    key.Create(kAppTitle);
    stored.file = key.filePath();
    return stored;
  }
  if (opened == ERROR_SUCCESS) {
    stored.file = key.filePath();
    // A failed value read falls through to the unreadable case below with the refusal ReadValues
    // filled in.
    if (key.ReadValues(&stored.values, &stored.refusal) == ERROR_SUCCESS) return stored;
  } else if (opened == ERROR_INVALID_PARAMETER) {
    stored.refusal = "no config folder: neither XDG_CONFIG_HOME nor HOME is an absolute path";
  } else {
    // The file path is rebuilt here so the refusal can name it.
    stored.file = platform::UserConfigFolder() + "/" + platform::ToUtf8(kAppTitle);
    stored.refusal = "its folder cannot be reached or is not a folder";
  }
  stored.readable = false;
  // Values are cleared so that a partial read never passes for the settings.
  stored.values.clear();
  return stored;
}

// Each call reads the whole key again.
int32_t ReadSetting(const CString& name) { return ReadStoredSettings().Integer(name); }

CString ReadSettingText(const CString& name) {
  platform::SettingsKey key;
  CString text;
  if (key.Open(kAppTitle) == ERROR_SUCCESS) key.QueryValue(name, &text);
  return text;
}

void WriteSetting(const CString& name, const CString& text) {
  platform::SettingsKey key;
  if (key.Open(kAppTitle) != ERROR_SUCCESS) return;
  key.SetValue(name, text);
}

}  // namespace app
