/*
 * Checks where the per-user runtime folder goes and when it is refused, the single-instance lock,
 * and the control channel that carries text commands over a Unix socket. UserRuntimeFolder prefers
 * XDG_RUNTIME_DIR and otherwise uses a folder under /tmp. It returns an empty string whenever the
 * candidate is not a private directory. InstanceLock reports acquired, held by another, or
 * unavailable. ControlChannel listens on a socket path and receives commands one at a time without
 * waiting. It sends or delivers commands, with separate outcomes for a listener that is not
 * reading and for no listener at all.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "platform/system/control_channel.h"
#include "platform/system/runtime_folder.h"
#include "test_support.h"

namespace {

using platform::InstanceLock;
using test_support::ScopedEnv;
using test_support::TempFolder;

TEST(RuntimeFolder, XdgRuntimeDirIsUsedOnlyWhenItIsAPrivateFolderOfOurs) {
  TempFolder folder("xdg-runtime");  // made with mode 0700
  const std::string file = folder.path() + "/file";
  test_support::WriteText(file, "x");
  // The cases run in order on the same folder, so each chmod stays in force for the following
  // cases until another case changes it.
  const struct {
    const char* what;
    std::string path;
    mode_t mode;  // 0: left as it is
    bool accepted;
  } cases[] = {
      {"private folder", folder.path(), 0700, true},
      {"readable by others", folder.path(), 0755, false},
      {"writable by the group", folder.path(), 0770, false},
      {"a file", file, 0, false},
      {"missing", folder.path() + "/missing", 0, false},
  };
  for (const auto& c : cases) {
    if (c.mode) {
      ASSERT_EQ(chmod(c.path.c_str(), c.mode), 0);
    }
    ScopedEnv runtime("XDG_RUNTIME_DIR", c.path);
    // A refused candidate gives an empty string, not the fallback under /tmp.
    EXPECT_EQ(platform::UserRuntimeFolder("vq-test"), c.accepted ? c.path : std::string()) << c.what;
  }
  // Puts back owner-only access after the 0770 case, so the folder ends the test as it was made.
  chmod(folder.path().c_str(), 0700);
}

TEST(RuntimeFolder, FallbackIsAPrivateFolderAndAnUnsafeOneIsRefused) {
  unsetenv("XDG_RUNTIME_DIR");  // each test runs in a process of its own
  const std::string name = "vq-runtime-test-" + std::to_string(getpid());
  // For test process 1234 run by uid 1000, this is /tmp/vq-runtime-test-1234-1000.
  const std::string expected = "/tmp/" + name + "-" + std::to_string(getuid());
  // Removes any folder left by an earlier run, so the call below has to create it.
  rmdir(expected.c_str());
  EXPECT_EQ(platform::UserRuntimeFolder(name), expected);
  struct stat info {};
  ASSERT_EQ(stat(expected.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  chmod(expected.c_str(), 0755);  // others could reach our sockets
  // The existing folder is not repaired: once others can enter it, the call returns an empty
  // string.
  EXPECT_EQ(platform::UserRuntimeFolder(name), "");
  rmdir(expected.c_str());

  ASSERT_EQ(symlink("/tmp", expected.c_str()), 0);  // not a folder of ours
  // A symbolic link is refused even though its target is a directory.
  EXPECT_EQ(platform::UserRuntimeFolder(name), "");
  unlink(expected.c_str());
}

TEST(InstanceLock, OneHolderAtATime) {
  TempFolder folder("lock");
  const std::string path = folder.path() + "/Velmora Quillon.lock";
  InstanceLock first, second;
  EXPECT_EQ(first.Acquire(path), InstanceLock::Outcome::kAcquired);
  EXPECT_EQ(second.Acquire(path), InstanceLock::Outcome::kHeldByAnother);
  first.Release();
  EXPECT_EQ(second.Acquire(path), InstanceLock::Outcome::kAcquired);
  // A lock file whose folder is missing is unavailable, an outcome kept apart from a lock held by
  // another instance.
  EXPECT_EQ(first.Acquire(folder.path() + "/missing/x.lock"), InstanceLock::Outcome::kUnavailable);
}

TEST(ControlChannel, CommandsArriveInOrderAndSendFailsWithoutListener) {
  TempFolder folder("channel");
  const std::string path = folder.path() + "/control.socket";
  // With no socket at the path yet, Send fails instead of waiting.
  EXPECT_FALSE(platform::ControlChannel::Send(path, "reload-settings"));

  platform::ControlChannel channel;
  ASSERT_TRUE(channel.Listen(path));
  std::string command;
  // Receive returns false at once when nothing is queued; the test depends on it not blocking.
  EXPECT_FALSE(channel.Receive(&command));
  EXPECT_TRUE(platform::ControlChannel::Send(path, "one"));
  EXPECT_TRUE(platform::ControlChannel::Send(path, "two words"));
  // Commands come out one per Receive, in the order they were sent, with spaces kept.
  ASSERT_TRUE(channel.Receive(&command));
  EXPECT_EQ(command, "one");
  ASSERT_TRUE(channel.Receive(&command));
  EXPECT_EQ(command, "two words");
  EXPECT_FALSE(channel.Receive(&command));

  // A second listener replaces a stale socket file.
  channel.Close();
  EXPECT_FALSE(platform::ControlChannel::Send(path, "nobody"));
  platform::ControlChannel again;
  EXPECT_TRUE(again.Listen(path));
  EXPECT_TRUE(platform::ControlChannel::Send(path, "hello"));
}

TEST(ControlChannel, SocketIsForItsUserOnlyWhateverTheUmask) {
  TempFolder folder("channel-mode");
  const std::string path = folder.path() + "/control.socket";
  // With a zero umask, the expected 0600 can only come from the channel itself. The old umask is
  // restored before any ASSERT, so a failure does not leave umask 0 for the rest of the process.
  const mode_t old = umask(0);
  platform::ControlChannel channel;
  const bool listening = channel.Listen(path);
  umask(old);
  ASSERT_TRUE(listening);
  struct stat info {};
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ControlChannel, SendingToAListenerThatNeverReadsGivesUpInsteadOfBlocking) {
  TempFolder folder("channel-full");
  const std::string path = folder.path() + "/control.socket";
  platform::ControlChannel stopped;  // as an instance under SIGSTOP: nothing is ever received
  ASSERT_TRUE(stopped.Listen(path));
  using Delivery = platform::ControlChannel::Delivery;
  Delivery last = Delivery::kDelivered;
  int delivered = 0;
  // Sends until the listener's queue turns a command away; the 100000 cap ends the loop if the
  // queue never fills.
  while (last == Delivery::kDelivered && delivered < 100000) {
    last = platform::ControlChannel::Deliver(path, "reload-settings", 20);
    if (last == Delivery::kDelivered) ++delivered;
  }
  EXPECT_EQ(last, Delivery::kNotTaken) << "after " << delivered << " commands";
  EXPECT_GT(delivered, 0);
  // The channel stays full for as long as nothing is read.
  EXPECT_EQ(platform::ControlChannel::Deliver(path, "one more", 20), Delivery::kNotTaken);
  // Once the listener reads again, commands get through.
  std::string command;
  // Reading one command makes room, and the first command queued is the first one received.
  ASSERT_TRUE(stopped.Receive(&command));
  EXPECT_EQ(command, "reload-settings");
  EXPECT_EQ(platform::ControlChannel::Deliver(path, "after", 20), Delivery::kDelivered);
  stopped.Close();
  // After Close the outcome is kNobodyListens, which is kept apart from kNotTaken for a listener
  // that is only not reading.
  EXPECT_EQ(platform::ControlChannel::Deliver(path, "gone", 20), Delivery::kNobodyListens);
}

TEST(ControlChannel, OverlongPathsAreRefused) {
  platform::ControlChannel channel;
  // A path of 205 characters does not fit in the sun_path field of sockaddr_un, so both listening
  // and sending refuse it.
  EXPECT_FALSE(channel.Listen("/tmp/" + std::string(200, 'x')));
  EXPECT_FALSE(platform::ControlChannel::Send("/tmp/" + std::string(200, 'x'), "x"));
}

}  // namespace
