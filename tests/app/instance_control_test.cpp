// The control commands both modes share: the status query and its answer, the window's commands.
#include "app/instance_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/system/control_channel.h"
#include "platform/system/device_notification.h"
#include "test_support.h"

namespace {

using test_support::TempFolder;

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

TEST(InstanceControl, StatusAnswersOnlyToSocketsInTheRuntimeFolder) {
  TempFolder runtime("runtime");
  TempFolder elsewhere("elsewhere");
  app::CoolerFeed feed;
  const app::InstanceActions none;
  app::RefusedCommandReport refusals;
  const struct {
    std::string folder;
    std::string name;
    bool answered;
  } cases[] = {
      {runtime.path(), "reply.socket", true},
      {elsewhere.path(), "reply.socket", false},
  };
  for (const auto& c : cases) {
    platform::ControlChannel reply;
    const std::string path = c.folder + "/" + c.name;
    ASSERT_TRUE(reply.Listen(path)) << path;
    app::HandleControlCommand(std::string("status ") + path, feed, runtime.path(), none, refusals);
    std::string text;
    EXPECT_EQ(reply.Receive(&text), c.answered) << path;
    if (c.answered) {
      EXPECT_EQ(text, app::StatusText(feed));
    }
  }
  // A path that climbs out of the folder is refused as well.
  platform::ControlChannel outside;
  ASSERT_TRUE(outside.Listen(elsewhere.path() + "/climb.socket"));
  app::HandleControlCommand("status " + runtime.path() + "/../" +
                                elsewhere.path().substr(elsewhere.path().find_last_of('/') + 1) + "/climb.socket",
                            feed, runtime.path(), none, refusals);
  std::string text;
  EXPECT_FALSE(outside.Receive(&text));
}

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

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(InstanceControl, AFloodOfRefusedDatagramsIsSaidOnceAWhileWithItsCount) {
  platform::clock::UseManualTime(true);
  const unsigned interval = std::chrono::milliseconds(app::RefusedCommandReport::kRefusedCommandReportInterval).count();
  app::CoolerFeed feed;
  const app::InstanceActions none;
  testing::internal::CaptureStderr();
  {
    app::RefusedCommandReport refusals;
    for (int i = 0; i < 15000; ++i)
      app::HandleControlCommand("bogus " + std::to_string(i), feed, "/nonexistent", none, refusals);
    platform::clock::Advance(interval - 1);
    app::HandleControlCommand("status /elsewhere/reply.socket", feed, "/nonexistent", none, refusals);
    platform::clock::Advance(1);
    app::HandleControlCommand("late", feed, "/nonexistent", none, refusals);
    app::HandleControlCommand("later", feed, "/nonexistent", none, refusals);
    app::HandleControlCommand("show", feed, "/nonexistent", none, refusals);  // known: never counted
  }
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
  platform::clock::UseManualTime(false);
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(std::vector<std::string>(
                                     lines.begin(), lines.begin() + std::min<size_t>(lines.size(), 5)));
  EXPECT_EQ(lines[0], "unknown control command ignored: bogus 0") << "the first at once, as it came";
  EXPECT_EQ(lines[1], "unknown control command ignored: late (and 15000 more refused since the last line about them)");
  EXPECT_EQ(lines[2], "1 more control datagram refused since the last line about them") << "said at the end";
}

// Hears every HID interface change reported in the process.
class DeviceChangeListener : public platform::DeviceChangeRecipient {
 public:
  DeviceChangeListener() : handle_(::RegisterDeviceNotification(this, GUID_DEVINTERFACE_HID)) {}
  ~DeviceChangeListener() override { ::UnregisterDeviceNotification(handle_); }
  void OnDeviceChangeNotification(UINT, const DEV_BROADCAST_DEVICEINTERFACE_W& header) override {
    names.push_back(platform::ToUtf8(header.dbcc_name));
  }
  std::vector<std::string> names;

 private:
  HDEVNOTIFY handle_;
};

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
  unsetenv("VQ_TEST_HOOKS");
  app::HandleControlCommand(command, feed, "/nonexistent", actions, refusals);
  EXPECT_TRUE(listener.names.empty()) << "a normal run must not open paths a datagram names";
  {
    test_support::ScopedEnv on("VQ_TEST_HOOKS", "1");
    app::HandleControlCommand(command, feed, "/nonexistent", actions, refusals);
  }
  EXPECT_EQ(listener.names, (std::vector<std::string>{"/dev/hidraw9#VID_1A2C&PID_434D"}));
}

}  // namespace
