#include "app/cooler_feed.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <memory>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "app/hid_device_list.h"
#include "app/monitor_server.h"
#include "platform/core/clock.h"
#include "hardware_map/hardware_map_layout.h"
#include "platform/system/shared_memory.h"
#include "test_support.h"
#include "tools/virtualcooler/virtual_cooler_hooks.h"

namespace {

using test_support::ScopedEnv;
using test_support::TempFolder;

std::vector<int32_t> Queue(app::CoolerFeed& feed) {
  std::lock_guard<std::mutex> hold(feed.taskLock);
  return std::vector<int32_t>(feed.taskQueue.begin(), feed.taskQueue.end());
}

class ProbeFeed : public app::CoolerFeed {
 public:
  bool ProbeDisplayCollection(const CString& path) override {
    probed.push_back(path);
    return displayCollection;
  }
  bool displayCollection = false;
  std::vector<CString> probed;
};

struct ChangeCase {
  const char* what;
  UINT event;
  GUID interfaceClass;
  const wchar_t* name;
  bool displayCollection;
  bool presentBefore;
  std::vector<int32_t> queued;
  bool presentAfter;
};

TEST(DeviceChange, NotificationsQueueRefreshesForTheCoolerOnly) {
  const GUID hid = GUID_DEVINTERFACE_HID;
  const GUID usb = GUID_DEVINTERFACE_USB_DEVICE;
  const ChangeCase cases[] = {
      {"display collection arrives: two refreshes", DBT_DEVICEARRIVAL, hid, L"/dev/hidraw3#VID_1A2C&PID_434D", true, false, {1, 1}, false},
      {"other collection arrives: one refresh", DBT_DEVICEARRIVAL, hid, L"/dev/hidraw4#VID_1A2C&PID_434D", false, true, {1}, true},
      {"usb device arrives, lower case name", DBT_DEVICEARRIVAL, usb, L"/dev/bus/usb/001/005#vid_1a2c&pid_434d", false, false, {1}, false},
      {"removal clears the flag at once", DBT_DEVICEREMOVECOMPLETE, hid, L"/dev/hidraw3#VID_1A2C&PID_434D", true, true, {1}, false},
      {"another device: nothing", DBT_DEVICEARRIVAL, usb, L"/dev/bus/usb/001/006#VID_0781&PID_5567", true, true, {}, true},
      {"another device removed: nothing", DBT_DEVICEREMOVECOMPLETE, hid, L"/dev/hidraw1#VID_046D&PID_C52B", true, true, {}, true},
      {"empty name: nothing", DBT_DEVICEARRIVAL, hid, L"", true, true, {}, true},
      {"other events: nothing", 0x8001, hid, L"/dev/hidraw3#VID_1A2C&PID_434D", true, true, {}, true},
  };
  for (const ChangeCase& c : cases) {
    ProbeFeed feed;
    feed.displayCollection = c.displayCollection;
    feed.devicePresent = c.presentBefore;
    const auto record = platform::MakeDeviceInterfaceRecord(c.interfaceClass, c.name);
    feed.HandleDeviceChangeMessage(c.event, &record);
    EXPECT_EQ(Queue(feed), c.queued) << c.what;
    EXPECT_EQ(feed.devicePresent.load(), c.presentAfter) << c.what;
  }
}

TEST(DeviceChange, ArrivalProbesTheNameAsReceived) {
  ProbeFeed feed;
  const auto record = platform::MakeDeviceInterfaceRecord(GUID_DEVINTERFACE_HID, L"/dev/hidraw3#vid_1a2c&pid_434d");
  feed.HandleDeviceChangeMessage(DBT_DEVICEARRIVAL, &record);
  ASSERT_EQ(feed.probed.size(), 1u);
  EXPECT_EQ(feed.probed[0], CString(L"/dev/hidraw3#vid_1a2c&pid_434d"));
}

TEST(DeviceChange, NullHeaderAndOtherDeviceTypesAreDropped) {
  ProbeFeed feed;
  feed.OnDeviceChange(nullptr, DBT_DEVICEARRIVAL);
  auto record = platform::MakeDeviceInterfaceRecord(GUID_DEVINTERFACE_HID, L"/dev/hidraw3#VID_1A2C&PID_434D");
  record.dbcc_devicetype = 2;  // a volume, say
  feed.HandleDeviceChangeMessage(DBT_DEVICEARRIVAL, &record);
  EXPECT_TRUE(Queue(feed).empty());
}

TEST(DeviceChange, DisplayCollectionTestFailsForNodesThatAreNoHidraw) {
  TempFolder folder("probe");
  const std::string plainFile = folder.path() + "/hidraw0";
  test_support::WriteText(plainFile, "not a device");
  EXPECT_FALSE(app::IsDisplayCollection(platform::FromUtf8(plainFile + "#VID_1A2C&PID_434D")));
  EXPECT_FALSE(app::IsDisplayCollection(L"/dev/no-such-hidraw#VID_1A2C&PID_434D"));
  EXPECT_FALSE(app::IsDisplayCollection(L"#VID_1A2C&PID_434D"));
  EXPECT_FALSE(app::IsDisplayCollection(L""));
}

// The watchdog with its launches recorded, on the platform's manual clock, against a map of the
// test's own making.
class WatchdogFeed : public app::CoolerFeed {
 public:
  void StartMonitorServer(int32_t attempt) override { starts.push_back({Seconds(), attempt}); }
  bool ReplaceMonitorServer(int32_t attempt) override {
    replacements.push_back({Seconds(), attempt});
    return true;
  }
  int Seconds() const {
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(platform::clock::Now() - origin).count());
  }
  platform::clock::TimePoint origin = platform::clock::Now();
  std::vector<std::pair<int, int32_t>> starts;  // (second, attempt)
  std::vector<std::pair<int, int32_t>> replacements;
};

class Watchdog : public ::testing::Test {
 protected:
  Watchdog() {
    platform::clock::UseManualTime(true);
    feed_ = std::make_unique<WatchdogFeed>();
    feed_->mapView = map_;
  }
  ~Watchdog() override { platform::clock::UseManualTime(false); }

  // A server's refresh, as of now.
  void Beat(float delivering) {
    // As raw bits: a value that is not a number is what another writer might leave.
    hardware_map::StoreWord(map_, hardware_map::kCpuDelivering, std::bit_cast<std::uint32_t>(delivering));
    hardware_map::StoreHeartbeat(map_, 1234, hardware_map::StampMs(platform::clock::Now()));
  }
  // Runs the watchdog's ticks for `seconds`, with `serverBeats` saying whether a server
  // refreshes the map at each second.
  void Run(int seconds, bool serverBeats, float delivering = 320.0f) {
    for (int second = 0; second < seconds; ++second) {
      platform::clock::Advance(1000);
      if (serverBeats) Beat(delivering);
      if (feed_->Seconds() % 3 == 0) {
        EXPECT_TRUE(feed_->WatchdogStep()) << "the watchdog never stops";
      }
    }
  }

  alignas(4) unsigned char map_[hardware_map::kSize] = {};
  std::unique_ptr<WatchdogFeed> feed_;
};

using Starts = std::vector<std::pair<int, int32_t>>;

TEST_F(Watchdog, WithoutAServerItStartsOneWithAGrowingPauseForTheWholeRun) {
  testing::internal::CaptureStderr();
  Run(300, false);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(feed_->starts, (Starts{{3, 0}, {9, 1}, {21, 2}, {45, 3}, {93, 4}, {153, 5}, {213, 6}, {273, 7}}));
  EXPECT_EQ(feed_->watchdogCounter, 100);
  EXPECT_EQ(said, "") << "the launcher speaks for the starts; nothing per tick";
}

// A live server is never started again, whether or not it delivers a CPU temperature.
TEST_F(Watchdog, ALiveServerIsLeftAloneAndMovesToTheFallbackOnceWhenItHasNoCpuTemperature) {
  const struct {
    const char* what;
    float delivering;
    Starts replacements;
  } cases[] = {
      {"delivering", 318.0f, {}},
      {"a value that is not a number counts as delivering", NAN, {}},
      {"no CPU temperature", 0.0f, {{27, app::kCurrentBuildAttempts}}},
  };
  for (const auto& c : cases) {
    feed_ = std::make_unique<WatchdogFeed>();
    feed_->mapView = map_;
    Beat(c.delivering);
    testing::internal::CaptureStderr();
    Run(120, true, c.delivering);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(feed_->starts, Starts{}) << c.what;
    EXPECT_EQ(feed_->replacements, c.replacements) << c.what;
    EXPECT_EQ(said.find("missing"), std::string::npos) << c.what << ": " << said;
  }
}

// The server dies long after the start: it is said once, and it is started again at once,
// then with the growing pause; a server that then stays up resets the pause.
TEST_F(Watchdog, AServerThatGoesAwayLaterIsMissedOnceAndStartedAgain) {
  Run(99, true);
  EXPECT_EQ(feed_->starts, Starts{});
  testing::internal::CaptureStderr();
  Run(30, false);  // the heartbeat stops at 99 s
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(feed_->starts, (Starts{{105, 0}, {111, 1}, {123, 2}}));
  EXPECT_EQ(said, "monitor server missing: no heartbeat in the hardware data map\n");

  Run(90, true);  // back, and steady for longer than kServerSteadyTime
  feed_->starts.clear();
  testing::internal::CaptureStderr();
  Run(12, false);
  said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(feed_->starts, (Starts{{225, 3}, {231, 4}})) << "the pause starts over";
  EXPECT_EQ(said, "monitor server missing: no heartbeat in the hardware data map\n");
}

TEST(WatchdogWithoutMap, NothingStartsWhileThereIsNoMapAndTheTimerKeepsRunning) {
  ScopedEnv mapEnv("VQ_HARDWARE_MAP_NAME", "bad/name");  // a name no block can have
  WatchdogFeed feed;
  testing::internal::CaptureStderr();
  for (int tick = 0; tick < 20; ++tick) EXPECT_TRUE(feed.WatchdogStep());
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(feed.starts.empty());
  EXPECT_EQ(feed.watchdogCounter, 20);
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << "the refused map is reported once: " << said;
}

// The refresh and the feed against simulated coolers, with a map block of this test's own.
class FeedWithCoolers : public ::testing::Test {
 protected:
  FeedWithCoolers()
      : folder_("coolers"),
        mapName_("vq_app_test_map_" + std::to_string(getpid())),
        mapEnv_("VQ_HARDWARE_MAP_NAME", mapName_),
        log_(folder_.path() + "/reports.log"),
        logEnv_("VIRTUAL_COOLER_LOG", log_),
        coolerEnv_("VIRTUAL_COOLER", "count=2,control=" + folder_.path() + "/control") {
    virtual_cooler_reset_for_tests();
  }
  ~FeedWithCoolers() override {
    platform::clock::UseManualTime(false);
    app::CHidDeviceList::GetDeviceList().CloseAll();
    platform::UnlinkSharedMemory(mapName_.c_str());
  }
  // The display reports the coolers received (a refresh also asks each new cooler its firmware).
  std::vector<std::string> LogLines() {
    std::istringstream in(test_support::ReadText(log_));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
      if (line.find(" 07ffff") != std::string::npos) lines.push_back(line);
    return lines;
  }

  TempFolder folder_;
  std::string mapName_;
  ScopedEnv mapEnv_;
  std::string log_;
  ScopedEnv logEnv_;
  ScopedEnv coolerEnv_;
};

std::string ReportHex(const char* digits) {
  std::string hex = "07ffff";
  hex += digits;
  hex += std::string(2 * 59, '0');
  return hex;
}

TEST_F(FeedWithCoolers, RefreshOpensCoolersAndMapThenFeedReachesEveryCooler) {
  app::CoolerFeed feed;
  feed.RefreshDevices();
  EXPECT_TRUE(feed.devicePresent.load());
  EXPECT_EQ(feed.DeviceLabelText(), CString(L"Device:2"));
  ASSERT_NE(feed.mapView.load(), nullptr);

  // The server's side of the block.
  platform::SharedMemory server;
  ASSERT_TRUE(server.Open(mapName_.c_str(), hardware_map::kSize, true));
  auto* block = static_cast<unsigned char*>(server.address());
  hardware_map::StoreFloat(block, hardware_map::kCpuTemperature, 45.9f);
  hardware_map::StoreHeartbeat(block, 1, hardware_map::StampMs(platform::clock::Now()));

  EXPECT_TRUE(feed.SendFeedReport());
  feed.tempeType = 1;
  EXPECT_TRUE(feed.SendFeedReport());
  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "0 " + ReportHex("000405"));
  EXPECT_EQ(lines[1], "1 " + ReportHex("000405"));
  EXPECT_EQ(lines[2], "0 " + ReportHex("010103"));
  EXPECT_EQ(lines[3], "1 " + ReportHex("010103"));
}

// A reading whose server has stopped beating is never shown as live: the display shows zeros.
TEST_F(FeedWithCoolers, AMapWithoutAFreshHeartbeatHoldsNoReading) {
  platform::clock::UseManualTime(true);
  app::CoolerFeed feed;
  feed.RefreshDevices();
  platform::SharedMemory server;
  ASSERT_TRUE(server.Open(mapName_.c_str(), hardware_map::kSize, true));
  auto* block = static_cast<unsigned char*>(server.address());
  hardware_map::StoreFloat(block, hardware_map::kCpuTemperature, 45.9f);

  EXPECT_TRUE(feed.SendFeedReport());  // no heartbeat yet
  hardware_map::StoreHeartbeat(block, 1, hardware_map::StampMs(platform::clock::Now()));
  EXPECT_TRUE(feed.SendFeedReport());
  platform::clock::Advance(hardware_map::kHeartbeatFreshMs);
  EXPECT_TRUE(feed.SendFeedReport());  // still within the window
  platform::clock::Advance(1);
  EXPECT_TRUE(feed.SendFeedReport());  // the server has gone: its 45 is not shown

  const std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 8u);
  const char* expected[] = {"000000", "000405", "000405", "000000"};
  for (int step = 0; step < 4; ++step) {
    EXPECT_EQ(lines[2 * step], "0 " + ReportHex(expected[step])) << "step " << step;
    EXPECT_EQ(lines[2 * step + 1], "1 " + ReportHex(expected[step])) << "step " << step;
  }
  EXPECT_EQ(feed.LastDigits(), "000");
}

// A map that others may write is refused and reported once; each feed step tries again.
TEST_F(FeedWithCoolers, ARefusedMapIsReportedOnceAndOpenedAtALaterFeedStep) {
  const int fd = shm_open(("/" + mapName_).c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, static_cast<off_t>(hardware_map::kSize)), 0);
  ASSERT_EQ(fchmod(fd, 0666), 0);
  app::CoolerFeed feed;
  testing::internal::CaptureStderr();
  feed.RefreshDevices();
  EXPECT_EQ(feed.mapView.load(), nullptr);
  feed.SendFeedReport();
  feed.SendFeedReport();
  // The refresh also says which coolers it found: only the map's lines count here.
  std::istringstream said(testing::internal::GetCapturedStderr());
  std::vector<std::string> refusals;
  for (std::string line; std::getline(said, line);)
    if (line.rfind("hardware data map", 0) == 0) refusals.push_back(line);
  EXPECT_EQ(refusals, std::vector<std::string>{"hardware data map refused: " + mapName_ + ": other users may write it"});

  ASSERT_EQ(fchmod(fd, 0600), 0);
  close(fd);
  feed.SendFeedReport();
  EXPECT_NE(feed.mapView.load(), nullptr) << "opened by a feed step, without a device refresh";
}

// A feed with update tasks whose software check waits until the test lets it go, as a check of
// a server that sends a byte now and then would wait.
class HeldUpdateFeed : public app::CoolerFeed {
 public:
  ~HeldUpdateFeed() override {
    Release();
    StopWorkers();
  }
  bool HasUpdateTasks() const override { return true; }
  void CarryOutUpdateTask(int32_t code, int coolerFirmware) override {
    std::unique_lock<std::mutex> hold(lock_);
    updates_.push_back(code);
    if (app::IsFirmwareCheck(code)) firmwareSeen_ = coolerFirmware;
    if (code == app::TASK_CHECK_SOFTWARE || code == app::TASK_CHECK_SOFTWARE_SILENT) {
      changed_.wait(hold, [&] { return released_; });
    }
  }
  void Release() {
    std::lock_guard<std::mutex> hold(lock_);
    released_ = true;
    changed_.notify_all();
  }
  std::vector<int> Updates() {
    std::lock_guard<std::mutex> hold(lock_);
    return updates_;
  }
  int FirmwareSeen() {
    std::lock_guard<std::mutex> hold(lock_);
    return firmwareSeen_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool released_ = false;
  std::vector<int> updates_;
  int firmwareSeen_ = -2;
};

// Polls `done` until it holds or a generous deadline passes.
template <typename Done>
bool WaitUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST_F(FeedWithCoolers, AnUpdateTaskWaitingOnTheNetworkHoldsUpNeitherTheFeedNorARefresh) {
  HeldUpdateFeed feed;
  feed.StartWorkers();
  feed.PostTask(app::TASK_CHECK_SOFTWARE_SILENT);
  feed.PostTask(app::TASK_REFRESH_DEVICES);
  feed.PostTask(app::TASK_CHECK_FIRMWARE_SILENT);
  // Step after step reaches both coolers while the software check still waits.
  ASSERT_TRUE(WaitUntil([&] { return LogLines().size() >= 6; })) << LogLines().size() << " reports";
  EXPECT_EQ(feed.Updates(), std::vector<int>{5}) << "the firmware check waits its turn behind the software check";
  // A cooler unplugged meanwhile: its refresh runs at once and the feed goes on with the other.
  test_support::WriteText(folder_.path() + "/control", "plugged.1=0\n");
  feed.PostTask(app::TASK_REFRESH_DEVICES);
  ASSERT_TRUE(WaitUntil([&] { return feed.DeviceLabelText() == CString(L"Device:1"); }));
  const size_t reports = LogLines().size();
  ASSERT_TRUE(WaitUntil([&] { return LogLines().size() >= reports + 2; }));
  EXPECT_EQ(LogLines().back().substr(0, 2), "0 ");

  feed.Release();
  ASSERT_TRUE(WaitUntil([&] { return feed.Updates().size() == 2; }));
  EXPECT_EQ(feed.Updates(), (std::vector<int>{5, 6}));
  // Read from the cooler on the feed's worker when code 6 was taken, after the refresh opened it.
  EXPECT_EQ(feed.FirmwareSeen(), 0x0106);
  EXPECT_TRUE(feed.StopWorkers());
}

TEST_F(FeedWithCoolers, RefreshWithoutCoolersLeavesFeedOff) {
  test_support::WriteText(folder_.path() + "/control", "count=0\n");
  app::CoolerFeed feed;
  feed.devicePresent = true;
  feed.RefreshDevices();
  EXPECT_FALSE(feed.devicePresent.load());
  EXPECT_EQ(feed.DeviceLabelText(), CString(L"Device:0"));
  EXPECT_NE(feed.mapView.load(), nullptr) << "the map is opened whether or not a cooler is there";
  feed.Run();  // empty queue, no cooler: no report
  EXPECT_TRUE(LogLines().empty());
}

}  // namespace
