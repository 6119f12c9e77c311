#include "app/archive_extract.h"

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "app/update_folder.h"

namespace app {

namespace {

constexpr size_t kPiece = 16384;
constexpr uLong kMaxNameBytes = 1023;
// Room left free on the file system after an archive's declared contents.
constexpr uint64_t kDiskReserve = 1 << 20;
constexpr uint16_t kExtendedTimestampTag = 0x5455;  // "UT"

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// What an entry becomes, decided from its central-directory record alone.
struct EntryPlan {
  std::vector<std::string> parts;  // the relative path, one component each
  bool directory = false;
  mode_t mode = 0644;      // permission bits only: set-user-id, set-group-id and sticky never
  timespec times[2] = {};  // access, modification
};

// Splits a stored name into path components. Refused (false): absolute names, drive letters,
// any ".." step, and names with nothing left once empty and "." steps are dropped. Both "/" and
// "\" separate, since archives made on Windows use the latter.
bool SafeComponents(const std::string& name, std::vector<std::string>* parts) {
  if (name.empty() || name[0] == '/' || name[0] == '\\') return false;
  if (name.size() >= 2 && name[1] == ':') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find_first_of("/\\", start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == "..") return false;
    if (!part.empty() && part != ".") parts->push_back(part);
    start = end + 1;
  }
  return !parts->empty();
}

bool IsDosHost(unsigned host) { return host == 0 || host == 7 || host == 11 || host == 14; }

timespec DosTime(const tm_unz& dos) {
  std::tm local{};
  local.tm_year = static_cast<int>(dos.tm_year) - 1900;
  local.tm_mon = static_cast<int>(dos.tm_mon);
  local.tm_mday = static_cast<int>(dos.tm_mday);
  local.tm_hour = static_cast<int>(dos.tm_hour);
  local.tm_min = static_cast<int>(dos.tm_min);
  local.tm_sec = static_cast<int>(dos.tm_sec);
  local.tm_isdst = -1;
  const time_t t = std::mktime(&local);
  return timespec{t == static_cast<time_t>(-1) ? 0 : t, 0};
}

// False for entries that are neither a file nor a directory (links, devices, pipes).
bool PlanEntry(const std::string& name, const unz_file_info64& info, EntryPlan* plan) {
  if (!SafeComponents(name, &plan->parts)) return false;
  const unsigned host = static_cast<unsigned>(info.version >> 8) & 0xFF;
  const uint32_t external = static_cast<uint32_t>(info.external_fa);
  bool readOnly = false;
  mode_t permissions = 0644;
  if (IsDosHost(host)) {
    plan->directory = (external & 0x10) != 0;
    readOnly = (external & 0x01) != 0;
  } else {
    const uint32_t unixMode = external >> 16;
    const uint32_t type = unixMode & S_IFMT;
    if (type == S_IFDIR) {
      plan->directory = true;
    } else if (type != 0 && type != S_IFREG) {
      return false;
    }
    if (unixMode != 0) {
      permissions = unixMode & 0777;
      readOnly = (unixMode & S_IWUSR) == 0;
    }
  }
  const char last = name.back();
  if (last == '/' || last == '\\') plan->directory = true;
  plan->mode = readOnly ? (permissions & ~static_cast<mode_t>(0222)) : permissions;
  plan->times[0] = plan->times[1] = DosTime(info.tmu_date);
  return true;
}

// The extended-timestamp block of a local extra field replaces the MS-DOS times it carries.
void ApplyExtendedTimestamps(const unsigned char* extra, size_t size, EntryPlan* plan) {
  size_t at = 0;
  while (at + 4 <= size) {
    const unsigned tag = extra[at] | extra[at + 1] << 8;
    const size_t length = extra[at + 2] | extra[at + 3] << 8;
    const size_t data = at + 4;
    if (data + length > size) return;
    if (tag == kExtendedTimestampTag && length >= 1) {
      const unsigned flags = extra[data];
      size_t field = data + 1;
      auto next = [&](timespec* into) {
        if (field + 4 > data + length) return false;
        const uint32_t seconds = extra[field] | extra[field + 1] << 8 | extra[field + 2] << 16 |
                                 static_cast<uint32_t>(extra[field + 3]) << 24;
        *into = timespec{static_cast<time_t>(static_cast<int32_t>(seconds)), 0};
        field += 4;
        return true;
      };
      if ((flags & 1) && !next(&plan->times[1])) return;
      if (flags & 2) next(&plan->times[0]);
      return;  // a creation time (bit 2) has no place on this file system
    }
    at = data + length;
  }
}

// Opens (making it first when missing) the directory `name` inside `parent`, never through a
// symbolic link, so that nothing planted in the folder can lead outside it.
Descriptor OpenChildDirectory(int parent, const std::string& name) {
  if (mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) return Descriptor();
  return Descriptor(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t w = write(fd, data, size);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    data += w;
    size -= static_cast<size_t>(w);
  }
  return true;
}

bool IsDiskFull(int error) { return error == ENOSPC || error == EDQUOT; }

// Reads the current entry to a temporary file in `directory` and renames it over `name`, which
// also replaces a read-only file of that name; a failing entry leaves the old file alone.
// `diskFull` is set when it failed for want of space.
bool ExtractFile(unzFile archive, int directory, const std::string& name, const unz_file_info64& info, EntryPlan* plan,
                 uLong index, bool* diskFull) {
  if (unzOpenCurrentFile(archive) != UNZ_OK) return false;
  std::vector<unsigned char> extra(65536);
  const int extraSize = unzGetLocalExtrafield(archive, extra.data(), static_cast<unsigned>(extra.size()));
  if (extraSize > 0) ApplyExtendedTimestamps(extra.data(), static_cast<size_t>(extraSize), plan);

  const std::string temporary = ".vq-part-" + std::to_string(getpid()) + "-" + std::to_string(index);
  unlinkat(directory, temporary.c_str(), 0);  // a leftover of an interrupted run
  Descriptor out(openat(directory, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  bool ok = out.get() >= 0;
  if (!ok && IsDiskFull(errno)) *diskFull = true;
  // The declared size bounds the data: an entry that inflates past it (a zip bomb) or falls
  // short of it is refused.
  const uint64_t declared = info.uncompressed_size;
  uint64_t written = 0;
  std::vector<char> piece(kPiece);
  while (ok) {
    const uint64_t remaining = declared - written;
    const unsigned ask = remaining >= kPiece ? static_cast<unsigned>(kPiece) : static_cast<unsigned>(remaining + 1);
    const int n = unzReadCurrentFile(archive, piece.data(), ask);
    if (n < 0 || static_cast<uint64_t>(n) > remaining) ok = false;
    if (n <= 0) break;
    if (ok && !WriteAll(out.get(), piece.data(), static_cast<size_t>(n))) {
      ok = false;
      if (IsDiskFull(errno)) *diskFull = true;
    }
    written += static_cast<uint64_t>(n);
  }
  ok = ok && written == declared;
  // Also checks the data against the entry's CRC when all of it was read.
  if (unzCloseCurrentFile(archive) != UNZ_OK) ok = false;
  if (ok) ok = fchmod(out.get(), plan->mode) == 0 && futimens(out.get(), plan->times) == 0;
  if (out.get() >= 0 && close(out.release()) != 0) {
    if (ok && IsDiskFull(errno)) *diskFull = true;
    ok = false;
  }
  if (ok) ok = renameat(directory, temporary.c_str(), directory, name.c_str()) == 0;
  if (!ok) unlinkat(directory, temporary.c_str(), 0);
  return ok;
}

bool ExtractEntry(unzFile archive, int base, uLong index, bool* diskFull) {
  unz_file_info64 info{};
  char name[kMaxNameBytes + 1] = {};
  if (unzGetCurrentFileInfo64(archive, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  if (info.size_filename == 0 || info.size_filename > kMaxNameBytes) return false;
  const std::string stored(name, info.size_filename);
  if (stored.find('\0') != std::string::npos) return false;
  EntryPlan plan;
  if (!PlanEntry(stored, info, &plan)) return false;
  if ((info.flag & 1) != 0) return false;  // encrypted: there is no password to give
  if (!plan.directory && info.compression_method != 0 && info.compression_method != Z_DEFLATED) return false;

  const size_t levels = plan.directory ? plan.parts.size() : plan.parts.size() - 1;
  Descriptor current(dup(base));
  for (size_t i = 0; i < levels && current.get() >= 0; ++i) current = OpenChildDirectory(current.get(), plan.parts[i]);
  if (current.get() < 0) return false;
  if (plan.directory) return true;
  return ExtractFile(archive, current.get(), plan.parts.back(), info, &plan, index, diskFull);
}

// Whether the declared contents fit on the folder's file system with room to spare.
bool FitsOnDisk(unzFile archive, int base) {
  uint64_t total = 0;
  for (int rc = unzGoToFirstFile(archive); rc == UNZ_OK; rc = unzGoToNextFile(archive)) {
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) break;
    total = info.uncompressed_size > UINT64_MAX - total ? UINT64_MAX : total + info.uncompressed_size;
  }
  struct statvfs fs {};
  if (fstatvfs(base, &fs) != 0) return true;  // unknown: the writes themselves will tell
  const uint64_t available = static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize;
  return total <= available && available - total >= kDiskReserve;
}

}  // namespace

bool ExtractArchive(const CString& archivePath, const CString& folder, ExtractStats* stats) {
  ExtractStats counted;
  unzFile archive = unzOpen64(platform::ToUtf8(archivePath.str()).c_str());
  if (!archive) return false;
  EnsureDirectoryTree(folder);
  Descriptor base(open(platform::ToUtf8(folder.str()).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (base.get() < 0 || !FitsOnDisk(archive, base.get())) {
    counted.diskFull = base.get() >= 0;
    if (stats) *stats = counted;
    unzClose(archive);
    return false;
  }
  uLong index = 0;
  for (int rc = unzGoToFirstFile(archive); rc == UNZ_OK; rc = unzGoToNextFile(archive), ++index) {
    if (ExtractEntry(archive, base.get(), index, &counted.diskFull))
      ++counted.extracted;
    else
      ++counted.refused;
  }
  unzClose(archive);
  if (stats) *stats = counted;
  return true;
}

}  // namespace app
