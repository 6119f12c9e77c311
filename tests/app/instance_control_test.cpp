// The control commands both modes share: the status query and its answer, the window's commands.
#include "app/instance_control.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/clock.h"
#include "platform/system/control_channel.h"
#include "platform/system/device_notification.h"
#include "platform/system/runtime_folder.h"
#include "test_support.h"

namespace {

using test_support::TempFolder;

// Flipping deviceType and tempeType together from 1 to 0 turns "sensor: GPU" and "unit:
// Fahrenheit" into "sensor: CPU" and "unit: Celsius". Turning ledSwitch from 2 to 1 turns "lit:
// no" into "lit: yes". The coolers count and the digits line stay the same because the feed never
// receives readings.
TEST(InstanceControl, StatusNamesSettingsDigitsAndFirmware) {
  app::CoolerFeed feed;
  feed.deviceType = 1;
  feed.tempeType = 1;
  feed.ledSwitch = 2;
  EXPECT_EQ(app::StatusText(feed),
            "coolers: 0\nfirmware: not read yet\nsensor: GPU\nunit: Fahrenheit\nlit: no\ndigits: none sent yet\n");
  // Written as the update scheme writes firmware versions: 0x0102 is "102".
  feed.NoteFirmwareVersion(0x0102);
  feed.ledSwitch = 1;
  feed.deviceType = 0;
  feed.tempeType = 0;
  EXPECT_EQ(app::StatusText(feed),
            "coolers: 0\nfirmware: 102\nsensor: CPU\nunit: Celsius\nlit: yes\ndigits: none sent yet\n");
}

// A command that carries a reply path is answered only when that socket lies in the runtime folder
// given to HandleControlCommand. The same socket name in another folder gets nothing, and both
// commands are put through both cases.
TEST(InstanceControl, AnswersGoOnlyToSocketsInTheRuntimeFolder) {
  TempFolder runtime("runtime");
  TempFolder elsewhere("elsewhere");
  app::CoolerFeed feed;
  app::InstanceActions actions;
  // The answer sent back is whatever desktopStart returns, so fixing it here makes the expected
  // reply known.
  actions.desktopStart = [] { return std::string(app::kWindowShownAnswer); };
  app::RefusedCommandReport refusals;
  // StatusText is computed from the same feed before the loop, and the feed never changes, so it
  // equals what the status command sends.
  const struct {
    std::string command;
    std::string answer;
  } commands[] = {
      {"status", app::StatusText(feed)},
      {"desktop-start", app::kWindowShownAnswer},
  };
  const struct {
    std::string folder;
    std::string name;
    bool answered;
  } cases[] = {
      {runtime.path(), "reply.socket", true},
      {elsewhere.path(), "reply.socket", false},
  };
  for (const auto& command : commands) {
    for (const auto& c : cases) {
      // Each case gets a fresh listening socket, so an answer left over from an earlier case
      // cannot be read as this one's.
      platform::ControlChannel reply;
      const std::string path = c.folder + "/" + c.name;
      ASSERT_TRUE(reply.Listen(path)) << path;
      app::HandleControlCommand(command.command + " " + path, feed, runtime.path(), actions, refusals);
      std::string text;
      // A false Receive is how a refused reply shows up here.
      EXPECT_EQ(reply.Receive(&text), c.answered) << command.command << " " << path;
      if (c.answered) {
        EXPECT_EQ(text, command.answer);
      }
    }
    // A path that climbs out of the folder is refused as well.
    platform::ControlChannel outside;
    ASSERT_TRUE(outside.Listen(elsewhere.path() + "/climb.socket"));
    // The path starts with the runtime folder but climbs back out with "..". For example, if both
    // folders sat under /tmp/x, it would read /tmp/x/runtime/../elsewhere/climb.socket.
    app::HandleControlCommand(command.command + " " + runtime.path() + "/../" +
                                  elsewhere.path().substr(elsewhere.path().find_last_of('/') + 1) + "/climb.socket",
                              feed, runtime.path(), actions, refusals);
    std::string text;
    EXPECT_FALSE(outside.Receive(&text)) << command.command;
  }
}

// Only exact command words reach their actions, so "shows" and "bogus" trigger nothing. The number
// after "command" is handed to windowCommand, and by the expected list only 100 through 102 get
// through, while 103 and 1010 do not.
TEST(InstanceControl, CommandsReachTheirActions) {
  std::vector<std::string> seen;
  app::InstanceActions actions;
  actions.reloadSettings = [&] { seen.push_back("reload"); };
  actions.show = [&] { seen.push_back("show"); };
  actions.windowCommand = [&](unsigned id) { seen.push_back("command " + std::to_string(id)); };
  app::CoolerFeed feed;
  app::RefusedCommandReport refusals;
  for (const char* command : {"reload-settings", "show", "command 100", "command 101", "command 102", "command 103",
                              "command 1010", "shows", "bogus"})
    app::HandleControlCommand(command, feed, "/nonexistent", actions, refusals);
  EXPECT_EQ(seen, (std::vector<std::string>{"reload", "show", "command 100", "command 101", "command 102"}));
}

// Splits on '\n'. A trailing newline adds no empty last entry, and empty text gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The trace runs as follows. "bogus 0" is reported at once. bogus 1 to 14999, plus the status
// command whose reply lies outside the runtime folder, make the 15000 counted. After a full
// interval, "late" is reported with that count. "later" is counted as 1 and reported only when the
// block holding refusals closes.
TEST(InstanceControl, AFloodOfRefusedDatagramsIsSaidOnceAWhileWithItsCount) {
  // With manual time only Advance moves the clock the report compares against. It is switched back
  // off only after the capture ends.
  platform::clock::UseManualTime(true);
  // The interval as a plain millisecond count, the unit Advance takes here.
  const unsigned interval = std::chrono::milliseconds(app::RefusedCommandReport::kRefusedCommandReportInterval).count();
  app::CoolerFeed feed;
  // No actions are set, so "show" is a known command that does nothing, yet it is still not
  // counted as refused.
  const app::InstanceActions none;
  testing::internal::CaptureStderr();
  {
    app::RefusedCommandReport refusals;
    for (int i = 0; i < 15000; ++i)
      app::HandleControlCommand("bogus " + std::to_string(i), feed, "/nonexistent", none, refusals);
    // One millisecond short of the interval, the refused status command is only added to the
    // count.
    platform::clock::Advance(interval - 1);
    app::HandleControlCommand("status /elsewhere/reply.socket", feed, "/nonexistent", none, refusals);
    // This completes exactly one interval since the first line, which is enough for the next
    // refusal to be reported.
    platform::clock::Advance(1);
    app::HandleControlCommand("late", feed, "/nonexistent", none, refusals);
    app::HandleControlCommand("later", feed, "/nonexistent", none, refusals);
    app::HandleControlCommand("show", feed, "/nonexistent", none, refusals);  // known: never counted
  }
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
  platform::clock::UseManualTime(false);
  // On failure, only the first five captured lines are printed, so a flood cannot swamp the
  // output.
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(std::vector<std::string>(
                                     lines.begin(), lines.begin() + std::min<size_t>(lines.size(), 5)));
  EXPECT_EQ(lines[0], "unknown control command ignored: bogus 0") << "the first at once, as it came";
  EXPECT_EQ(lines[1], "unknown control command ignored: late (and 15000 more refused since the last line about them)");
  EXPECT_EQ(lines[2], "1 more control datagram refused since the last line about them") << "said at the end";
}

// Hears every HID interface change reported in the process.
class DeviceChangeListener : public platform::DeviceChangeRecipient {
 public:
  // The listener registers itself for HID interface notifications on construction and unregisters
  // in the destructor.
  DeviceChangeListener() : handle_(::RegisterDeviceNotification(this, GUID_DEVINTERFACE_HID)) {}
  ~DeviceChangeListener() override { ::UnregisterDeviceNotification(handle_); }
  void OnDeviceChangeNotification(UINT, const DEV_BROADCAST_DEVICEINTERFACE_W& header) override {
    names.push_back(platform::ToUtf8(header.dbcc_name));
  }
  std::vector<std::string> names;

 private:
  HDEVNOTIFY handle_;
};

// The command is acted on only when VQ_TEST_HOOKS is "1". With "0", and with the variable unset,
// nothing reaches the listener. With "1", exactly one notification carrying the named path
// arrives.
TEST(InstanceControl, DeviceChangeTestCommandWorksOnlyWhenTheTestsSwitchItOn) {
  DeviceChangeListener listener;
  app::CoolerFeed feed;
  const app::InstanceActions actions;
  app::RefusedCommandReport refusals;
  const std::string command = "test-device-change arrival hid /dev/hidraw9#VID_1A2C&PID_434D";
  {
    test_support::ScopedEnv off("VQ_TEST_HOOKS", "0");
    app::HandleControlCommand(command, feed, "/nonexistent", actions, refusals);
  }
  // An unset variable is checked as a separate case from "0".
  unsetenv("VQ_TEST_HOOKS");
  app::HandleControlCommand(command, feed, "/nonexistent", actions, refusals);
  EXPECT_TRUE(listener.names.empty()) << "a normal run must not open paths a datagram names";
  {
    test_support::ScopedEnv on("VQ_TEST_HOOKS", "1");
    app::HandleControlCommand(command, feed, "/nonexistent", actions, refusals);
  }
  EXPECT_EQ(listener.names, (std::vector<std::string>{"/dev/hidraw9#VID_1A2C&PID_434D"}));
}

// Another instance of the user, on a thread: it holds the lock from its construction and
// answers on its control socket through the program's own command handling, as a window
// instance, a headless one, or one that hangs.
class RunningInstance {
 public:
  enum class Kind {
    kWindow,            // shows its window
    kHeadless,          // hands over: closes its socket and lets go of the lock
    kHeadlessThatHangs, // says it hands over, then keeps the lock
    kSilent,            // takes the commands and answers none
    kHandedToAnother,   // promises the hand-over, but another start takes the lock first: from
                        // then on the lock holder is that start's window, which shows itself
  };

  // The lock is taken before the thread starts. A start under test therefore always finds it held,
  // even while listenAfter keeps the socket from existing yet.
  RunningInstance(const std::string& runtime, Kind kind, std::chrono::milliseconds listenAfter)
      : runtime_(runtime), kind_(kind) {
    EXPECT_EQ(lock_.Acquire(app::InstanceLockPath(runtime)), platform::InstanceLock::Outcome::kAcquired);
    thread_ = std::thread([this, listenAfter] { Serve(listenAfter); });
  }
  // Serve checks stop_ after each poll of at most 10 ms, so join returns soon unless Serve has
  // already returned.
  ~RunningInstance() {
    stop_ = true;
    thread_.join();
  }

  // Both values are atomics because the serving thread writes them while the test thread reads
  // them.
  int shown() const { return shown_; }
  bool holdsLock() const { return holdsLock_; }

 private:
  void Serve(std::chrono::milliseconds listenAfter) {
    // An instance that is still starting: the lock is taken, the socket not there yet.
    std::this_thread::sleep_for(listenAfter);
    platform::ControlChannel control;
    ASSERT_TRUE(control.Listen(app::ControlSocketPath(runtime_)));
    app::CoolerFeed feed;
    app::RefusedCommandReport refusals;
    bool handingOver = false;
    app::InstanceActions actions;
    bool promised = false;
    // A window answers "shown" on every call. kHandedToAnother promises the hand-over on its first
    // call and answers "shown" afterwards, once promised is set. Every other kind promises the
    // hand-over and marks handingOver.
    actions.desktopStart = [&] {
      if (kind_ == Kind::kWindow || (kind_ == Kind::kHandedToAnother && promised)) {
        ++shown_;
        return std::string(app::kWindowShownAnswer);
      }
      handingOver = true;
      promised = true;
      return std::string(app::kHandingOverAnswer);
    };
    while (!stop_) {
      // Waiting at most 10 ms per round keeps stop_ rechecked often.
      pollfd fd{control.fd(), POLLIN, 0};
      if (poll(&fd, 1, 10) <= 0) continue;
      std::string command;
      // Every queued datagram is drained before handingOver is looked at. A kSilent instance reads
      // its commands and drops them.
      while (control.Receive(&command))
        if (kind_ != Kind::kSilent) app::HandleControlCommand(command, feed, runtime_, actions, refusals);
      // Only kHeadless really lets go. Closing the socket and releasing the lock lets the waiting
      // start take the lock, while kHeadlessThatHangs keeps serving and keeps the lock.
      if (handingOver && kind_ == Kind::kHeadless) {
        control.Close();
        lock_.Release();
        holdsLock_ = false;
        return;
      }
    }
  }

  const std::string runtime_;
  const Kind kind_;
  platform::InstanceLock lock_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int> shown_{0};
  std::atomic<bool> holdsLock_{true};
};

TEST(InstanceControl, ADesktopStartShowsTheWindowOrTakesTheHeadlessFeedOver) {
  using Kind = RunningInstance::Kind;
  using Start = app::DesktopStart;
  using std::chrono::milliseconds;
  // kAnswered is long enough that slow machines still get their answer. kNeverAnswered bounds the
  // cases where none can come, and its 1500 appears in the expected "did not end within 1500 ms".
  constexpr milliseconds kAnswered(30000), kNeverAnswered(1500);
  const struct {
    const char* what;
    std::optional<Kind> running;
    milliseconds listenAfter;
    milliseconds wait;  // generous where an answer comes; short where none can
    Start expected;
    bool lockOurs;
    const char* said;
  } cases[] = {
      {"nothing runs", std::nullopt, milliseconds(0), kAnswered, Start::kFirst, true, ""},
      {"a window instance", Kind::kWindow, milliseconds(0), kAnswered, Start::kWindowShown, false,
       "already running for this user: its window is brought forward"},
      {"a headless instance", Kind::kHeadless, milliseconds(0), kAnswered, Start::kTookOver, true,
       "took the coolers over from the headless feed"},
      {"a headless instance still starting", Kind::kHeadless, milliseconds(300), kAnswered, Start::kTookOver, true,
       "took the coolers over from the headless feed"},
      {"a headless instance that keeps the lock", Kind::kHeadlessThatHangs, milliseconds(0), kNeverAnswered,
       Start::kCannotStart, false, "the headless feed did not end within 1500 ms"},
      {"a headless instance that another start took over first", Kind::kHandedToAnother, milliseconds(0), kAnswered,
       Start::kWindowShown, false, "already running for this user: its window is brought forward"},
      {"an instance that does not answer", Kind::kSilent, milliseconds(0), kNeverAnswered, Start::kCannotStart, false,
       "holds the lock but does not answer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder runtime("runtime");
    // Pointing XDG_RUNTIME_DIR at the fresh folder makes the start look where the running instance
    // put its lock and socket, which the folder check confirms.
    test_support::ScopedEnv runtimeVariable("XDG_RUNTIME_DIR", runtime.path());
    std::optional<RunningInstance> running;
    // The running instance is created before the start so it holds the lock first. It is destroyed
    // at the end of the iteration, after the checks.
    if (c.running) running.emplace(runtime.path(), *c.running, c.listenAfter);
    testing::internal::CaptureStderr();
    platform::InstanceLock lock;
    std::string folder;
    const Start start = app::TakeInstanceLockForDesktop(lock, &folder, c.wait);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(start, c.expected);
    EXPECT_EQ(lock.held(), c.lockOurs);
    EXPECT_EQ(folder, runtime.path());
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    // One line when a message is expected. In "nothing runs" the expected text is empty, so this
    // count is what checks that nothing was printed.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), *c.said ? 1 : 0) << "one line: " << said;
    if (running) {
      // shown counts the "window shown" answers, which only the window and handed-to-another cases
      // give.
      EXPECT_EQ(running->shown() > 0, c.expected == Start::kWindowShown);
      EXPECT_EQ(running->holdsLock(), !c.lockOurs);
    }
    // The reply socket is gone with the start.
    std::error_code ignored;
    // The error_code overload ends the loop on failure instead of throwing. No entry may begin
    // with "desktop-start-".
    for (const auto& entry : std::filesystem::directory_iterator(runtime.path(), ignored))
      EXPECT_EQ(entry.path().filename().string().rfind("desktop-start-", 0), std::string::npos) << entry.path();
  }
}

}  // namespace
