#include "platform/system/settings_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/system/system_state.h"
#include "platform/base/report.h"

namespace platform {

namespace {

std::string KeyFolder(const CString& keyName) {
  const std::string base = UserConfigFolder();
  if (base.empty() || keyName.IsEmpty()) return std::string();
  const std::string name = ToUtf8(keyName.str());
  // A key name is one folder name: no separators, no way up.
  if (name.find('/') != std::string::npos || name == "." || name == "..") return std::string();
  return base + "/" + name;
}

bool MakeFolders(const std::string& path) {
  std::string partial;
  std::stringstream parts(path);
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part.empty()) {
      if (partial.empty()) partial = "";
      continue;
    }
    partial += "/" + part;
    if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Reports a refused settings file once per file and cause, however often it is written to.
void ReportRefusedFile(const std::string& file, const std::string& why) {
  const std::string identity = file + "\n" + why;
  SystemState& state = SystemProcessState();
  {
    std::lock_guard<std::mutex> hold(state.settingsReportLock);
    if (state.lastRefusedSettingsFile == identity) return;
    state.lastRefusedSettingsFile = identity;
  }
  ReportSystemFailure("settings file refused (" + why + "), value not written: " + file);
}

void ForgetRefusedFile() {
  SystemState& state = SystemProcessState();
  std::lock_guard<std::mutex> hold(state.settingsReportLock);
  state.lastRefusedSettingsFile.clear();
}

std::string TooLarge() { return "larger than " + std::to_string(kMaxSettingsFileBytes / 1024) + " KB"; }

// Why a file that is there but is not a regular file cannot be read.
std::string NotRegular(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder, not a regular file";
  if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
  if (S_ISSOCK(mode)) return "a socket, not a regular file";
  return "not a regular file";
}

// Why `file` could not be opened; empty when it simply is not there (no values yet). A
// symbolic link that leads nowhere is there: it is refused, not taken for an empty file.
std::string OpenFailure(const std::string& file, int error) {
  struct stat info {};
  switch (error) {
    case ENOENT:
      return lstat(file.c_str(), &info) == 0 && S_ISLNK(info.st_mode) ? "a symbolic link to a missing file"
                                                                       : std::string();
    case ELOOP:
      return "its symbolic links loop";
    case ENXIO:  // a socket
      return lstat(file.c_str(), &info) == 0 ? NotRegular(info.st_mode) : std::string(std::strerror(error));
    default:
      return std::strerror(error);
  }
}

// Reads the lines of `file`. Returns why the file was refused, or an empty text when it was read
// or is not there (no lines). Never waits: the file is opened without blocking and read only when
// it is a regular file of a bounded size. Reports nothing: the caller knows what the refusal
// means to it.
std::string ReadLines(const std::string& file, std::vector<std::string>* lines) {
  const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return OpenFailure(file, errno);
  std::string refusal;
  struct stat info {};
  if (fstat(fd, &info) != 0)
    refusal = std::strerror(errno);
  else if (!S_ISREG(info.st_mode))
    refusal = NotRegular(info.st_mode);
  else if (info.st_size > kMaxSettingsFileBytes)
    refusal = TooLarge();
  std::string content;
  if (refusal.empty()) {
    // One byte more than allowed tells a file that grew since fstat.
    content.resize(static_cast<size_t>(kMaxSettingsFileBytes) + 1);
    size_t done = 0;
    while (done < content.size()) {
      const ssize_t n = read(fd, &content[done], content.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) refusal = std::strerror(errno);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    content.resize(done);
    if (refusal.empty() && done > static_cast<size_t>(kMaxSettingsFileBytes)) refusal = TooLarge();
  }
  close(fd);
  if (!refusal.empty()) return refusal;
  std::stringstream in(content);
  std::string line;
  while (std::getline(in, line)) lines->push_back(line);
  return std::string();
}

// The folder part and the name part of a path.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}
std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes the temporary files a writer of `target` left when it was killed between creating
// and renaming one: ".<name>.XXXXXX" next to the target. Only called under the key's lock, so
// no live writer owns one.
void SweepTemporaries(const std::string& target) {
  const std::string folder = FolderOf(target);
  const std::string prefix = "." + NameOf(target) + ".";
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat info {};
    const std::string path = folder + "/" + name;
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == getuid()) unlink(path.c_str());
  }
  closedir(dir);
}

bool WriteAllBytes(int fd, const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Holds an exclusive lock on the key's folder while a read-modify-write runs, so that two
// processes writing different values do not lose one of them. The wait is bounded: a writer
// that was stopped (SIGSTOP) while it held the lock must not hold up everyone else for good.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder) : fd_(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    for (int attempt = 0;; ++attempt) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK || attempt >= kAttempts) break;
      usleep(kPauseUs);
    }
    ReportSystemFailure("settings folder is held by another process; value not written: " + folder);
    close(fd_);
    fd_ = -1;
  }
  ~FolderLock() {
    if (fd_ >= 0) close(fd_);  // closing releases the lock
  }
  int fd() const { return fd_; }

 private:
  static constexpr int kAttempts = 200;  // with the pause below: two seconds
  static constexpr useconds_t kPauseUs = 10000;
  int fd_;
};

}  // namespace

std::string UserConfigFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') return config;
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.config";
  return std::string();
}

LONG SettingsKey::Open(const CString& keyName) {
  folder_.clear();
  const std::string folder = KeyFolder(keyName);
  if (folder.empty()) return ERROR_INVALID_PARAMETER;
  struct stat info {};
  if (stat(folder.c_str(), &info) != 0) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
  if (!S_ISDIR(info.st_mode)) return ERROR_ACCESS_DENIED;
  folder_ = folder;
  return ERROR_SUCCESS;
}

LONG SettingsKey::Create(const CString& keyName) {
  folder_.clear();
  const std::string folder = KeyFolder(keyName);
  if (folder.empty()) return ERROR_INVALID_PARAMETER;
  if (!MakeFolders(folder)) return ERROR_ACCESS_DENIED;
  folder_ = folder;
  // The file itself appears with the first value; an empty key needs none.
  return ERROR_SUCCESS;
}

LONG SettingsKey::ReadValues(SettingsValues* values, std::string* refusal) const {
  if (!isOpen() || !values) return ERROR_INVALID_PARAMETER;
  values->clear();
  std::vector<std::string> lines;
  const std::string why = ReadLines(filePath(), &lines);
  if (refusal) *refusal = why;
  if (!why.empty()) return ERROR_ACCESS_DENIED;
  for (const std::string& line : lines) {
    const size_t equals = line.find('=');
    if (equals == std::string::npos || equals == 0) continue;
    std::string value = line.substr(equals + 1);
    if (!value.empty() && value.back() == '\r') value.pop_back();
    values->emplace(line.substr(0, equals), value);  // the first line of a value counts
  }
  return ERROR_SUCCESS;
}

LONG SettingsKey::QueryValue(const CString& name, CString* text) const {
  if (!isOpen() || !text) return ERROR_INVALID_PARAMETER;
  SettingsValues values;
  const LONG read = ReadValues(&values, nullptr);
  if (read != ERROR_SUCCESS) return read;
  const auto found = values.find(ToUtf8(name.str()));
  if (found == values.end()) return ERROR_FILE_NOT_FOUND;
  *text = CString(FromUtf8(found->second));
  return ERROR_SUCCESS;
}

std::string SettingsKey::WriteTarget() const {
  std::string path = filePath();
  // As many links as the kernel follows in one path.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) return std::string();
    link.resize(static_cast<size_t>(n));
    path = link[0] == '/' ? link : FolderOf(path) + "/" + link;
  }
  return std::string();
}

LONG SettingsKey::SetValue(const CString& name, const CString& text) {
  if (!isOpen()) return ERROR_INVALID_PARAMETER;
  const std::string key = ToUtf8(name.str());
  const std::string value = ToUtf8(text.str());
  if (key.empty() || key.find_first_of("=\r\n") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
    return ERROR_INVALID_PARAMETER;

  FolderLock lock(folder_);
  if (lock.fd() < 0) return ERROR_ACCESS_DENIED;
  const std::string target = WriteTarget();
  if (target.empty()) {
    ReportSystemFailure("settings file not written (its links loop): " + filePath());
    return ERROR_ACCESS_DENIED;
  }
  SweepTemporaries(target);
  // A file that cannot be read is never replaced: its values would be lost.
  std::vector<std::string> lines;
  const std::string refusal = ReadLines(target, &lines);
  if (!refusal.empty()) {
    ReportRefusedFile(target, refusal);
    return ERROR_ACCESS_DENIED;
  }
  ForgetRefusedFile();  // a later refusal is news again

  // Replace the first line of the value, drop any later duplicates, keep everything else.
  const std::string prefix = key + "=";
  std::string content;
  bool written = false;
  for (const std::string& line : lines) {
    if (line.compare(0, prefix.size(), prefix) == 0) {
      if (written) continue;
      content += prefix + value + "\n";
      written = true;
    } else {
      content += line + "\n";
    }
  }
  if (!written) content += prefix + value + "\n";

  // In the target's own folder, so that the rename replaces it in one step.
  std::string temporary = FolderOf(target) + "/." + NameOf(target) + ".XXXXXX";
  const int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    ReportSystemFailure("settings file could not be written: ", static_cast<unsigned long>(errno));
    return ERROR_ACCESS_DENIED;
  }
  fchmod(fd, 0600);
  const bool ok = WriteAllBytes(fd, content) && fsync(fd) == 0;
  if (close(fd) != 0 || !ok || rename(temporary.c_str(), target.c_str()) != 0) {
    ReportSystemFailure("settings file could not be written: ", static_cast<unsigned long>(errno));
    unlink(temporary.c_str());
    return ERROR_ACCESS_DENIED;
  }
  // Makes the rename itself durable.
  const int targetFolder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (targetFolder >= 0) {
    fsync(targetFolder);
    close(targetFolder);
  }
  return ERROR_SUCCESS;
}

}  // namespace platform
