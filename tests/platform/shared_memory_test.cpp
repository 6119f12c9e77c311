/*
 * Exercises platform::SharedMemory on real POSIX shared memory. A creator gets a zero-filled
 * block, and a second view of the same name sees its writes. An existing block is checked for
 * size, mode and owner before use, an exclusive lock goes to one holder at a time, and bad names
 * fail. Each test makes its name unique with the process id and unlinks it at the end. Tests that
 * make a block directly with shm_open add the leading slash themselves, so Open takes the name
 * without it.
 */
#include "platform/system/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace {

std::string UniqueName(const char* what) {
  // The process id keeps names apart across test processes; the same label always gives the same
  // name within one process.
  return std::string("vq_test_") + what + "_" + std::to_string(getpid());
}

}  // namespace

TEST(SharedMemory, CreatorGetsZeroFilledBlockAndOtherSideSeesWrites) {
  const std::string name = UniqueName("create");
  platform::SharedMemory writer;
  // The third argument asks for write access; the reader below opens the same block without it.
  ASSERT_TRUE(writer.Open(name.c_str(), 772, true));
  EXPECT_TRUE(writer.createdNew());
  const auto* bytes = static_cast<const unsigned char*>(writer.address());
  for (int i = 0; i < 772; ++i) ASSERT_EQ(bytes[i], 0) << i;

  platform::SharedMemory reader;
  ASSERT_TRUE(reader.Open(name.c_str(), 772, false));
  EXPECT_FALSE(reader.createdNew());
  // A write to the last byte through one view shows up in the other, so both map the same 772
  // bytes.
  static_cast<unsigned char*>(writer.address())[771] = 0x5A;
  EXPECT_EQ(static_cast<const unsigned char*>(reader.address())[771], 0x5A);
  platform::UnlinkSharedMemory(name.c_str());
}

TEST(SharedMemory, ExistingShorterBlockIsRefusedUntilItGrows) {
  const std::string name = UniqueName("short");
  const std::string shmName = "/" + name;
  const int fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, 100), 0);

  platform::SharedMemory view;
  // A block that exists but is shorter than requested is refused, and the view is left fully
  // closed with no address.
  EXPECT_FALSE(view.Open(name.c_str(), 772, false));
  EXPECT_FALSE(view.isOpen());
  EXPECT_EQ(view.address(), nullptr);

  ASSERT_EQ(ftruncate(fd, 772), 0);  // the next attempt succeeds
  // The same view object can be opened again after a failed Open.
  EXPECT_TRUE(view.Open(name.c_str(), 772, false));
  close(fd);
  platform::UnlinkSharedMemory(name.c_str());
}

TEST(SharedMemory, ANewBlockIsAccessibleToItsUserOnly) {
  const std::string name = UniqueName("private");
  const mode_t before = umask(0);  // a permissive umask must not make the block writable by others
  platform::SharedMemory block;
  const bool opened = block.Open(name.c_str(), 772, false);
  // The umask is restored before any assertion, so a failure cannot leave it at 0 for later tests.
  umask(before);
  ASSERT_TRUE(opened);
  struct stat st {};
  // Linux exposes POSIX shared memory under /dev/shm, so the mode and owner are read from there.
  ASSERT_EQ(stat(("/dev/shm/" + name).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());
  platform::UnlinkSharedMemory(name.c_str());
}

// An existing block that must not be used: made by the test with the wrong mode, size or owner.
TEST(SharedMemory, ExistingBlocksThatAreNotSafelyOursAreRefused) {
  using Failure = platform::SharedMemory::Failure;
  // Each case describes one block the test makes itself and the failure Open must report for it.
  const struct {
    const char* what;
    mode_t mode;
    off_t size;
    uid_t owner;  // 0: the test's own user
    Failure expected;
  } cases[] = {
      {"shorter", 0600, 771, 0, Failure::kTooSmall},
      {"read-only", 0400, 772, 0, Failure::kReadOnly},
      {"writable by the group", 0620, 772, 0, Failure::kWritableByOthers},
      {"writable by everyone", 0666, 772, 0, Failure::kWritableByOthers},
      {"another user's", 0600, 772, 65534, Failure::kForeignOwner},
      {"fine", 0600, 772, 0, Failure::kNone},
  };
  for (const auto& c : cases) {
    // Every pass reuses one name, which is why each pass unlinks its block before the next.
    const std::string name = UniqueName("refused");
    const int fd = shm_open(("/" + name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0) << c.what;
    ASSERT_EQ(ftruncate(fd, c.size), 0) << c.what;
    ASSERT_EQ(fchmod(fd, c.mode), 0) << c.what;
    bool applicable = true;
    // When fchown is not permitted, the foreign-owner case is skipped instead of failing.
    if (c.owner != 0 && fchown(fd, c.owner, static_cast<gid_t>(-1)) != 0) applicable = false;  // needs root
    close(fd);
    if (applicable) {
      // Read-only and writable opens must refuse the same blocks with the same reason.
      for (const bool writable : {false, true}) {
        platform::SharedMemory view;
        const bool opened = view.Open(name.c_str(), 772, writable);
        // Open succeeds only when no failure is expected, and failure() names the reason in every
        // other case.
        EXPECT_EQ(opened, c.expected == Failure::kNone) << c.what << (writable ? ", writable" : "");
        EXPECT_EQ(view.failure(), c.expected) << c.what << (writable ? ", writable" : "");
        EXPECT_EQ(view.isOpen(), opened) << c.what;
      }
    }
    platform::UnlinkSharedMemory(name.c_str());
  }
}

TEST(SharedMemory, OnlyOneHolderGetsTheExclusiveLockUntilItCloses) {
  const std::string name = UniqueName("lock");
  platform::SharedMemory first, second;
  ASSERT_TRUE(first.Open(name.c_str(), 772, true));
  ASSERT_TRUE(second.Open(name.c_str(), 772, true));
  // Both views are open on one block, but only one of them can hold the exclusive lock.
  EXPECT_TRUE(first.TryLockExclusive());
  EXPECT_FALSE(second.TryLockExclusive());
  first.Close();
  // Closing the first view releases its lock, so the second view can now take it.
  EXPECT_TRUE(second.TryLockExclusive());
  platform::SharedMemory closed;
  EXPECT_FALSE(closed.TryLockExclusive()) << "nothing open, nothing locked";
  platform::UnlinkSharedMemory(name.c_str());
}

TEST(SharedMemory, BadNamesFail) {
  platform::SharedMemory view;
  // An empty name and a name with a slash inside are both rejected.
  EXPECT_FALSE(view.Open("", 772, false));
  EXPECT_FALSE(view.Open("a/b", 772, false));
}
