// Named shared memory between processes (POSIX shm: "/" + the block's name).
#pragma once

#include <cstddef>

namespace platform {

class SharedMemory {
 public:
  // Why the last Open failed.
  enum class Failure {
    kNone,
    kBadName,           // empty, or not a valid shm name
    kForeignOwner,      // the block exists and belongs to another user
    kTooSmall,          // the block exists and is smaller than asked
    kReadOnly,          // the block exists and its owner may not write it
    kWritableByOthers,  // the block exists and others than its owner may write it
    kSystem,            // the system refused (errno() says why)
  };

  SharedMemory() = default;
  ~SharedMemory() { Close(); }
  SharedMemory(const SharedMemory&) = delete;
  SharedMemory& operator=(const SharedMemory&) = delete;

  // Creates the block zero-filled at `size` bytes with access for this user only (mode 0600),
  // or opens it when it exists, and maps `size` bytes of it (read-only unless `writable`).
  // An existing block is refused when it belongs to another user, is smaller than `size` (it
  // may be one being created by another process this very moment: try again later; a view past
  // its end would fault), cannot be written by its owner, or can be written by others.
  // Returns whether a view was obtained; on failure nothing stays open and failure() says why.
  bool Open(const char* name, std::size_t size, bool writable);
  void Close();

  // Takes an exclusive advisory lock on the block without waiting; true when it is ours. The
  // lock lasts until Close or the end of the process, however it ends: a second process that
  // wants to be the only writer of the block finds it taken.
  bool TryLockExclusive();

  bool isOpen() const { return address_ != nullptr; }
  bool createdNew() const { return createdNew_; }
  void* address() const { return address_; }
  std::size_t size() const { return size_; }
  Failure failure() const { return failure_; }
  int error() const { return error_; }

 private:
  bool Fail(Failure failure, int error, int fd);

  void* address_ = nullptr;
  std::size_t size_ = 0;
  int fd_ = -1;
  bool createdNew_ = false;
  Failure failure_ = Failure::kNone;
  int error_ = 0;
};

// A short English description of a failure, for a report line.
const char* SharedMemoryFailureText(SharedMemory::Failure failure);

// Removes the name of a block (the memory lives on while views exist); for tests and tools.
bool UnlinkSharedMemory(const char* name);

}  // namespace platform
