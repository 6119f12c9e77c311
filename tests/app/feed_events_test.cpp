// The feed's event lines on standard error: the start, coolers plugged and unplugged, settings
// out of range; nothing for the once-a-second feed.
#include "app/feed_events.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/cooler_feed.h"
#include "app/hid_device_list.h"
#include "app/instance_control.h"
#include "platform/system/shared_memory.h"
#include "test_support.h"
#include "tools/virtualcooler/virtual_cooler_hooks.h"

namespace {

using test_support::ScopedEnv;
using test_support::TempFolder;
using test_support::WriteText;

// Splits captured output at newlines; a trailing newline does not add an empty line.
std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Fixture with a virtual cooler setup of two coolers, firmware 0x0106 and 0x0203 for the second, a
// control file the tests rewrite to plug and unplug coolers, and a private config folder and
// report log.
class FeedEvents : public ::testing::Test {
 protected:
  // Members are built in declaration order, so folder_ and mapName_ exist before the ScopedEnv
  // members that use them. The process id keeps the map name apart from other test processes.
  FeedEvents()
      : folder_("events"),
        mapName_("vq_events_test_map_" + std::to_string(getpid())),
        mapEnv_("VQ_HARDWARE_MAP_NAME", mapName_),
        configEnv_("XDG_CONFIG_HOME", folder_.path()),
        logEnv_("VIRTUAL_COOLER_LOG", folder_.path() + "/reports.log"),
        coolerEnv_("VIRTUAL_COOLER", "count=2,firmware=0x0106,firmware.1=0x0203,control=" + Control()) {
    virtual_cooler_reset_for_tests();
  }
  // Closes the open devices and removes the shared memory map, so the next test starts with no
  // devices open and without this test's map.
  ~FeedEvents() override {
    app::CHidDeviceList::GetDeviceList().CloseAll();
    platform::UnlinkSharedMemory(mapName_.c_str());
  }
  std::string Control() const { return folder_.path() + "/control"; }

  TempFolder folder_;
  std::string mapName_;
  ScopedEnv mapEnv_;
  ScopedEnv configEnv_;
  ScopedEnv logEnv_;
  ScopedEnv coolerEnv_;
};

// Two coolers give one start line, the repeated refresh and both feed reports give none, and each
// of the unplug and replug gives one line, which makes three in all.
TEST_F(FeedEvents, StartThenEachPlugAndUnplugGiveOneLineAndTheFeedNone) {
  const std::string cooler0 = "/dev/hidraw-virtual-cooler/0/display";
  const std::string cooler1 = "/dev/hidraw-virtual-cooler/1/display";
  app::CoolerFeed feed;
  feed.tempeType = 1;
  testing::internal::CaptureStderr();
  feed.RefreshDevices();
  feed.RefreshDevices();  // nothing changed: nothing to say
  feed.SendFeedReport();
  feed.SendFeedReport();
  // The control file changes what the next RefreshDevices sees; plugged.0 refers to cooler0.
  WriteText(Control(), "plugged.0=0\n");
  feed.RefreshDevices();
  WriteText(Control(), "plugged.0=1\n");
  feed.RefreshDevices();
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
  ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
  // Firmware versions as the update scheme names them: 0x0106 is "106".
  EXPECT_NE(lines[0].find("started: velmora-quillon 1.0.0.21; 2 coolers: " + cooler0 + " (firmware 106), " + cooler1 +
                          " (firmware 203); sensor CPU, Fahrenheit, display lit"),
            std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("cooler unplugged: " + cooler0), std::string::npos) << lines[1];
  // The replugged cooler's firmware is read again and named on its line.
  EXPECT_NE(lines[2].find("cooler plugged in: " + cooler0 + " (firmware 106)"), std::string::npos) << lines[2];
}

// The status names the firmware the start line named, whether or not a firmware check ran (the
// update checks may be off).
TEST_F(FeedEvents, StatusNamesTheFirmwareTheRefreshRead) {
  // The firmware in the status text comes from RefreshDevices alone, with no firmware check
  // needed.
  app::CoolerFeed feed;
  testing::internal::CaptureStderr();
  feed.RefreshDevices();
  const std::string said = testing::internal::GetCapturedStderr();
  ASSERT_NE(said.find("(firmware 106)"), std::string::npos) << said;
  const std::string status = app::StatusText(feed);
  EXPECT_NE(status.find("\nfirmware: 106\n"), std::string::npos) << status;
  // Gone with its cooler.
  WriteText(Control(), "count=0\n");
  feed.RefreshDevices();
  // Once no cooler remains, the status falls back to "not read yet".
  EXPECT_NE(app::StatusText(feed).find("\nfirmware: not read yet\n"), std::string::npos) << app::StatusText(feed);
}

// The version is shown as lowercase hexadecimal without leading zeros, so 0x0106 is "106" and 0 is
// "0". -1 shows as "unknown".
TEST(FeedEventLines, FirmwareVersionsAreTheirHexadecimalDigits) {
  const struct {
    int version;
    const char* text;
  } cases[] = {{0x0106, "106"}, {0x010A, "10a"}, {0x0203, "203"}, {0xFD00, "fd00"}, {0, "0"}, {-1, "unknown"}};
  for (const auto& c : cases) EXPECT_EQ(app::FirmwareVersionText(c.version), c.text) << c.version;
}

// Coolers are matched by path: a path only in the old list is unplugged, and one only in the new
// list is plugged in. Paths are escaped, and unknown firmware -1 reads "unknown".
TEST(FeedEventLines, DevicePathsAreEscapedAndCoolersMatchByPath) {
  const std::vector<app::CoolerSeen> before = {{"/dev/hidraw1", 262}, {"/dev/hid\nraw2\x1b[2J", -1}};
  const std::vector<app::CoolerSeen> after = {{"/dev/hidraw1", 262}, {"/dev/hidraw3\t", -1}};
  EXPECT_EQ(app::CoolerChangeLines(before, after),
            (std::vector<std::string>{"cooler unplugged: /dev/hid\\nraw2\\x1b[2J",
                                      "cooler plugged in: /dev/hidraw3\\t (firmware unknown)"}));
  // Identical lists give no lines.
  EXPECT_TRUE(app::CoolerChangeLines(after, after).empty());
  app::FeedSettings gpuDark;
  gpuDark.deviceType = 7;
  gpuDark.ledSwitch = 3;
  // With no coolers the count is 0, deviceType 7 is named GPU, ledSwitch 3 is named dark, and the
  // default tempeType is named Celsius.
  EXPECT_EQ(app::StartedLine({}, gpuDark), "started: velmora-quillon 1.0.0.21; 0 coolers; sensor GPU, Celsius, display dark");
}

// Settings are read from "Velmora Quillon/settings" under XDG_CONFIG_HOME, which the fixture
// points at its folder.
TEST_F(FeedEvents, StoredSettingsOutOfRangeAreSaidOnceWithTheirTextEscaped) {
  std::filesystem::create_directories(folder_.path() + "/Velmora Quillon");
  WriteText(folder_.path() + "/Velmora Quillon/settings", "led_switch=3\ndevice_type=1\ntempe_type=2\x1b]0;x\x07\n");
  app::CoolerFeed feed;
  testing::internal::CaptureStderr();
  feed.LoadSettings();
  const std::vector<std::string> lines = Lines(testing::internal::GetCapturedStderr());
  // device_type=1 is in range, so only led_switch and tempe_type give lines. The escape and bell
  // bytes in the stored text appear escaped inside the quotes.
  ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
  EXPECT_NE(lines[0].find("setting out of range: led_switch=\"3\" in the settings file; taken as dark"), std::string::npos)
      << lines[0];
  EXPECT_NE(lines[1].find("setting out of range: tempe_type=\"2\\x1b]0;x\\x07\" in the settings file; taken as Celsius"),
            std::string::npos)
      << lines[1];

  // An unchanged out-of-range value is reported only once across reloads.
  testing::internal::CaptureStderr();
  feed.LoadSettings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a reload with the same values says nothing again";

  WriteText(folder_.path() + "/Velmora Quillon/settings", "led_switch=2\ndevice_type=1\ntempe_type=1\n");
  testing::internal::CaptureStderr();
  feed.LoadSettings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "valid values say nothing";

  // After a valid load, the same bad value is reported afresh.
  WriteText(folder_.path() + "/Velmora Quillon/settings", "led_switch=3\n");
  testing::internal::CaptureStderr();
  feed.LoadSettings();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("led_switch=\"3\""), std::string::npos)
      << "said again when it comes back";
}

}  // namespace
