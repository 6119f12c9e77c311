// The per-user runtime folder (locks, sockets), and the single-instance lock in it.
#pragma once

#include <string>

namespace platform {

// $XDG_RUNTIME_DIR when it is set to an absolute path, else the private folder
// "/tmp/<fallbackName>-<uid>", created with mode 0700. Either folder is refused unless it is a
// folder owned by this user with no access for others (the fallback must not even be a link):
// someone else could have placed it to catch our sockets. A refusal gives an empty result and
// is reported on standard error.
std::string UserRuntimeFolder(const std::string& fallbackName);

// A lock that only one process of a user holds at a time (a named mutex on Windows).
class InstanceLock {
 public:
  enum class Outcome { kAcquired, kHeldByAnother, kUnavailable };

  InstanceLock() = default;
  ~InstanceLock() { Release(); }
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Takes the lock on the file at `path` (created if needed) without waiting. kUnavailable when
  // the file cannot be opened or locked for another reason than another holder.
  Outcome Acquire(const std::string& path);
  void Release();
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;  // close-on-exec, so started processes never inherit the lock
};

}  // namespace platform
