#include "platform/system/shared_memory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {

namespace {

std::string ShmName(const char* name) { return std::string("/") + name; }

constexpr mode_t kBlockMode = 0600;

}  // namespace

bool SharedMemory::Fail(Failure failure, int error, int fd) {
  if (fd >= 0) close(fd);
  failure_ = failure;
  error_ = error;
  return false;
}

bool SharedMemory::Open(const char* name, std::size_t size, bool writable) {
  Close();
  failure_ = Failure::kNone;
  error_ = 0;
  if (!name || !*name || size == 0) return Fail(Failure::kBadName, EINVAL, -1);
  const std::string shmName = ShmName(name);

  // Creating and opening are tried separately so that we know who made the block; the block
  // always gets read and write access for its creator, since the other side may need to write.
  bool created = false;
  int fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, kBlockMode);
  if (fd >= 0) {
    created = true;
    // The mode is set again: the creation mode passes through the umask.
    if (fchmod(fd, kBlockMode) != 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) {
      const int error = errno;
      shm_unlink(shmName.c_str());
      return Fail(Failure::kSystem, error, fd);
    }
  } else if (errno == EEXIST) {
    fd = shm_open(shmName.c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC, 0);
    if (fd < 0) {
      const int error = errno;
      struct stat st {};
      // Tell whose block refused us, where the name can still be looked at.
      if (error == EACCES && stat(("/dev/shm" + shmName).c_str(), &st) == 0)
        return Fail(st.st_uid != geteuid() ? Failure::kForeignOwner : Failure::kReadOnly, error, -1);
      return Fail(error == EINVAL || error == ENAMETOOLONG ? Failure::kBadName : Failure::kSystem, error, -1);
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) return Fail(Failure::kSystem, errno, fd);
    if (st.st_uid != geteuid()) return Fail(Failure::kForeignOwner, EACCES, fd);
    if ((st.st_mode & S_IWUSR) == 0) return Fail(Failure::kReadOnly, EACCES, fd);
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return Fail(Failure::kWritableByOthers, EACCES, fd);
    if (st.st_size < static_cast<off_t>(size)) return Fail(Failure::kTooSmall, EINVAL, fd);
  } else {
    return Fail(errno == EINVAL || errno == ENAMETOOLONG ? Failure::kBadName : Failure::kSystem, errno, -1);
  }

  void* view = mmap(nullptr, size, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd, 0);
  if (view == MAP_FAILED) return Fail(Failure::kSystem, errno, fd);
  address_ = view;
  size_ = size;
  fd_ = fd;  // kept for the lock; the mapping alone would keep the block alive
  createdNew_ = created;
  return true;
}

bool SharedMemory::TryLockExclusive() {
  if (fd_ < 0) return false;
  int result;
  do {
    result = flock(fd_, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

void SharedMemory::Close() {
  if (address_) munmap(address_, size_);
  if (fd_ >= 0) close(fd_);
  address_ = nullptr;
  size_ = 0;
  fd_ = -1;
  createdNew_ = false;
}

const char* SharedMemoryFailureText(SharedMemory::Failure failure) {
  switch (failure) {
    case SharedMemory::Failure::kNone:
      return "no failure";
    case SharedMemory::Failure::kBadName:
      return "the name is not valid";
    case SharedMemory::Failure::kForeignOwner:
      return "it belongs to another user";
    case SharedMemory::Failure::kTooSmall:
      return "it is too small";
    case SharedMemory::Failure::kReadOnly:
      return "it is read-only";
    case SharedMemory::Failure::kWritableByOthers:
      return "other users may write it";
    case SharedMemory::Failure::kSystem:
      return "the system refused it";
  }
  return "unknown failure";
}

bool UnlinkSharedMemory(const char* name) { return shm_unlink(ShmName(name).c_str()) == 0; }

}  // namespace platform
