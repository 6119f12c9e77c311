// The per-user settings store: the registry's per-user key as a text file.
// A key is the file "$XDG_CONFIG_HOME/<key name>/settings" (default ~/.config); each value is one
// line "name=text" in UTF-8. Every write replaces the file as a whole through a temporary file
// in the same folder, fsync and a rename, so a crash never leaves it truncated; other values and
// lines that are not of that form are kept as they are. When the file is a symbolic link (a
// config kept with the user's dotfiles), the file it leads to is replaced and the link stays.
// Only a regular file of at most kMaxSettingsFileBytes is read, so a FIFO or a device there
// cannot hang the program. Anything else (a folder, a FIFO, a larger file, a link that loops or
// leads nowhere, a file that cannot be opened) is refused and never replaced: a read says why
// and leaves the reporting to its caller, a write reports it once per file and cause. A file
// that is not there at all is no refusal: it holds no values yet. Temporary files of a writer
// that was killed are removed by the next write.
#pragma once

#include <map>
#include <string>

#include "platform/base/cstring.h"
#include "platform/base/last_error.h"  // the result codes, in the registry's manner
#include "platform/base/win_types.h"

namespace platform {

// The largest settings file read; a larger one is refused.
constexpr long kMaxSettingsFileBytes = 64 * 1024;

// The folder settings live under: $XDG_CONFIG_HOME when it is an absolute path, else
// $HOME/.config; empty when neither is known.
std::string UserConfigFolder();

// A key's values by name, as UTF-8 text.
using SettingsValues = std::map<std::string, std::string>;

class SettingsKey {
 public:
  SettingsKey() = default;

  // Opens the key `keyName` (a folder name under the config folder). ERROR_FILE_NOT_FOUND when
  // it does not exist, another code when the config folder is unknown or unreadable.
  LONG Open(const CString& keyName);
  // Creates the key (its folder, mode 0700; the file appears with the first value) or opens it
  // if it exists.
  LONG Create(const CString& keyName);
  bool isOpen() const { return !folder_.empty(); }
  void Close() { folder_.clear(); }

  // Every value of the key, read from the file in one go (for a value named twice, the first).
  // ERROR_ACCESS_DENIED when the file is refused, with the reason in `refusal` (empty
  // otherwise); ERROR_SUCCESS with no values when there is no file yet.
  LONG ReadValues(SettingsValues* values, std::string* refusal) const;
  // The text of value `name`; ERROR_FILE_NOT_FOUND when it has none, ERROR_ACCESS_DENIED when
  // the file is refused.
  LONG QueryValue(const CString& name, CString* text) const;
  // Sets value `name` to `text`, replacing the file atomically. Names holding '=' or a line end
  // and texts holding a line end are refused (ERROR_INVALID_PARAMETER): they could not be read
  // back as written.
  LONG SetValue(const CString& name, const CString& text);

  const std::string& folder() const { return folder_; }
  std::string filePath() const { return folder_ + "/settings"; }
  // The file a write replaces: filePath, or where its chain of symbolic links ends (a link
  // whose target does not exist yet leads to where the target would be). Empty when the chain
  // loops or is too long.
  std::string WriteTarget() const;

 private:
  std::string folder_;  // empty while not open
};

}  // namespace platform
