/*
 * Finds the per-user update folder from the XDG data home, falling back to HOME and then the
 * password database, and creates folder trees level by level. GetWorkFolder builds on
 * GetUpdateFolder, and both give empty text when no absolute home is found.
 */
#include "app/update_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "app/app_identity.h"

namespace app {

namespace {

std::string DataHome() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory rules say.
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return data;
  const char* home = std::getenv("HOME");
  // HOME counts only when absolute; an empty or relative value leads to the password entry of the
  // real user id.
  std::string base = home && home[0] == '/' ? home : "";
  if (base.empty()) {
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/')
      base = entry->pw_dir;
  }
  return base.empty() ? std::string() : base + "/.local/share";
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

CString GetUpdateFolder() {
  const std::string data = DataHome();
  if (data.empty()) return CString();
  CString folder(platform::FromUtf8(data));
  folder.AppendFormat(L"/%s Files/", kAppTitle);
  return folder;
}

CString GetWorkFolder() {
  const CString folder = GetUpdateFolder();
  return folder.IsEmpty() ? folder : folder + L"temp/";
}

bool EnsureDirectoryTree(const CString& path) {
  const std::string target = platform::ToUtf8(path.str());
  if (target.empty()) return false;
  if (IsDirectory(target)) return true;
  // The search starts at index 1 so a leading slash gives no empty prefix: "/a/b/c" makes "/a" and
  // "/a/b", and the mkdir below makes "/a/b/c".
  for (size_t slash = target.find('/', 1); slash != std::string::npos; slash = target.find('/', slash + 1)) {
    mkdir(target.substr(0, slash).c_str(), 0700);  // an existing level fails harmlessly
  }
  if (mkdir(target.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return IsDirectory(target);
}

}  // namespace app
