/*
 * Picks the per-user runtime folder, accepting it only as a directory owned by this user with no
 * group or other permission bits. Takes the single-instance lock as a non-blocking exclusive flock
 * on a file that InstanceLock keeps open until Release.
 */
#include "platform/system/runtime_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/base/report.h"

namespace platform {

namespace {

bool IsPrivateFolder(const struct stat& info) {
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & 077) == 0;
}

}  // namespace

std::string UserRuntimeFolder(const std::string& fallbackName) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    // The session manager's folder may be reached through a link; what it leads to is checked.
    struct stat info {};
    // stat follows links, so a link to a private folder is accepted here, unlike the fallback.
    if (stat(runtime, &info) != 0 || !IsPrivateFolder(info)) {
      ReportSystemFailure(std::string("runtime folder refused (XDG_RUNTIME_DIR is not a private folder of this user): ") +
                          runtime);
      return std::string();
    }
    return runtime;
  }

  const std::string folder = "/tmp/" + fallbackName + "-" + std::to_string(getuid());
  // An existing folder is accepted at this step and checked next with lstat, so a link or another
  // user's folder placed there first is refused.
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    ReportSystemFailure("runtime folder could not be created: ", static_cast<unsigned long>(errno));
    return std::string();
  }
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !IsPrivateFolder(info)) {
    ReportSystemFailure("runtime folder refused (not a private folder of this user): " + folder);
    return std::string();
  }
  return folder;
}

InstanceLock::Outcome InstanceLock::Acquire(const std::string& path) {
  // Dropping any earlier lock first keeps its descriptor from leaking.
  Release();
  // O_NOFOLLOW makes open fail on a link at the path, which gives kUnavailable.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Outcome::kUnavailable;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? Outcome::kHeldByAnother : Outcome::kUnavailable;
  }
  fd_ = fd;
  return Outcome::kAcquired;
}

void InstanceLock::Release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

}  // namespace platform
