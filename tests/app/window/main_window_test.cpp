// The main window on the offscreen display: clicks through the platform's input entry points on
// every click area of both pages, with what the settings file and the simulated coolers show
// afterwards; the window's message table, the tray callback, device notifications and the
// watchdog timer.
#include <cairo.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/device_main_dlg.h"
#include "app/hid_device_list.h"
#include "app/monitor_server.h"
#include "app/monitor_server_state.h"
#include "platform/core/backend.h"
#include "platform/core/clock.h"
#include "platform/core/input.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "platform/system/device_notification.h"
#include "hardware_map/hardware_map_layout.h"
#include "platform/system/shared_memory.h"
#include "tests/app/test_support.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mcontrol_font.h"
#include "tools/virtualcooler/virtual_cooler_hooks.h"

namespace {

using test_support::ScopedEnv;
using test_support::TempFolder;

const RECT kScreen{0, 0, 1920, 1080};
const RECT kWorkArea{0, 0, 1920, 1040};

const char* const kSkinImages[] = {"img_bkg.png",        "img_close.png",      "img_set.png",    "img_return.png",
                                   "img_temp_type1.png", "img_temp_type2.png", "img_led_on.png", "img_led_off.png",
                                   "img_dev_cpu.png",    "img_dev_gpu.png",    "img_FAQ.png"};

// Writes a small PNG of its own for every image the window names into the skin folder, so the
// controls hold real images (the name each picture shows can then be read back).
void WriteSkinImages() {
  const std::string folder = platform::ToUtf8(Zelvo::GetSkinFolder().GetString());
  std::filesystem::create_directories(folder);
  for (const char* const& name : kSkinImages) {
    const std::string path = folder + name;
    if (std::filesystem::exists(path)) continue;
    // Each image a width of its own (a multiple of four for the buttons' four states).
    const int width = 4 * static_cast<int>(&name - kSkinImages + 2);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, 8);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgba(cr, 0.2, 0.3, 0.4, 0.8);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Written under a name of this process, then renamed: test programs run side by side.
    const std::string temporary = path + "." + std::to_string(getpid());
    cairo_surface_write_to_png(surface, temporary.c_str());
    cairo_surface_destroy(surface);
    std::filesystem::rename(temporary, path);
  }
}

// The window with the parts that leave the process replaced by records.
class TestMainDlg : public app::DeviceMainDlg {
 public:
  // The worker turns but runs nothing: the test runs the tasks and feed steps itself.
  void Run() override {}
  void StartMonitorServer(int32_t attempt) override { serverStarts.push_back(attempt); }
  void OpenProductPage() override { ++pagesOpened; }
  void EndProcessNow() override { ++processEnds; }
  void RegisterStartupTask() override { ++startupRegistrations; }
  int AskUpdateQuestion(const CString& text, const CString& title, bool yesNo) override {
    questions.push_back(platform::ToUtf8(title.GetString()) + "|" + platform::ToUtf8(text.GetString()) + (yesNo ? "|yes-no" : "|ok"));
    return answer;
  }
  bool ProbeDisplayCollection(const CString&) override { return true; }
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_DEVICECHANGE) ++deviceChangeMessages;
    return DeviceMainDlg::OnWindowMessage(msg, wParam, lParam);
  }

  std::vector<int32_t> serverStarts;
  int pagesOpened = 0;
  int processEnds = 0;
  int startupRegistrations = 0;
  int deviceChangeMessages = 0;
  int answer = 0;
  std::vector<std::string> questions;
};

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest()
      : folder_("mainwindow"),
        configEnv_("XDG_CONFIG_HOME", folder_.path() + "/config"),
        busEnv_("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + folder_.path() + "/no-bus"),
        mapName_("vq_mainwindow_test_map_" + std::to_string(getpid())),
        mapEnv_("VQ_HARDWARE_MAP_NAME", mapName_),
        log_(folder_.path() + "/reports.log"),
        logEnv_("VIRTUAL_COOLER_LOG", log_),
        coolerEnv_("VIRTUAL_COOLER", "count=1,control=" + folder_.path() + "/control") {}

  void SetUp() override {
    platform::InstallBackend(platform::CreateOffscreenBackend());
    platform::offscreen::SetScreen(kScreen, kWorkArea);
    virtual_cooler_reset_for_tests();
    WriteSkinImages();
    // No update checks at start: the silent checks would go to the network.
    std::filesystem::create_directories(SettingsPath().parent_path());
    test_support::WriteText(SettingsPath().string(), "check_updates=0\n");

    ASSERT_TRUE(server_.Open(mapName_.c_str(), hardware_map::kSize, true));
    SetReading(hardware_map::kCpuTemperature, 45.9f);  // 45 C, 113 F
    SetReading(hardware_map::kGpu1Temperature, 60.0f);
    std::strcpy(static_cast<char*>(server_.address()) + hardware_map::kGpu1Name, "gpu");

    dialog_ = std::make_unique<TestMainDlg>();
    ASSERT_NE(dialog_->CreateMain(), nullptr);
    hwnd_ = dialog_->GetSafeHwnd();
    ::ShowWindow(hwnd_, SW_SHOWNORMAL);
    Pump();
    dialog_->RefreshDevices();
    Pump();
  }

  void TearDown() override {
    if (dialog_) {
      dialog_->StopWorker();
      if (::IsWindow(hwnd_)) dialog_->DestroyWindow();
      Pump();
      dialog_.reset();
    }
    app::CHidDeviceList::GetDeviceList().CloseAll();
    platform::UnlinkSharedMemory(mapName_.c_str());
    platform::offscreen::UseManualTime(false);
  }

  void SetReading(size_t offset, float value) {
    std::memcpy(static_cast<unsigned char*>(server_.address()) + offset, &value, 4);
  }

  std::filesystem::path SettingsPath() const {
    return std::filesystem::path(folder_.path()) / "config" / "Velmora Quillon" / "settings";
  }

  // The settings file as name -> value.
  std::map<std::string, std::string> SettingsFile() const {
    std::map<std::string, std::string> values;
    std::istringstream in(test_support::ReadText(SettingsPath().string()));
    for (std::string line; std::getline(in, line);) {
      const size_t equals = line.find('=');
      if (equals != std::string::npos) values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
  }

  // The server's heartbeat, as of the platform clock's now.
  void Beat() {
    hardware_map::StoreHeartbeat(static_cast<unsigned char*>(server_.address()), 1,
                                 hardware_map::StampMs(platform::clock::Now()));
  }

  // One feed step now, from a live server's map; returns the three digit bytes the cooler
  // received, as hex.
  std::string FeedDigits() {
    Beat();
    const size_t before = LogLines().size();
    EXPECT_TRUE(dialog_->SendFeedReport());
    const std::vector<std::string> lines = LogLines();
    if (lines.size() != before + 1) return "no report";
    return lines.back().substr(2 + 6, 6);  // "0 " then 07ffff then the digits
  }

  std::vector<std::string> LogLines() const {
    std::istringstream in(test_support::ReadText(log_));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  void Pump() {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == hwnd_ && dialog_ && dialog_->PreTranslateMessage(&msg)) continue;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }

  // A left click at a client point, through the input entry points as the display reports it.
  // Press and release are both reported before the messages run: a press off the buttons starts
  // the window drag, whose loop would otherwise wait for a release from the display.
  void Click(int x, int y) {
    POINT p{x, y};
    ::ClientToScreen(hwnd_, &p);
    // Apart from the previous click by more than the double-click time, on the platform clock.
    platform::offscreen::AdvanceTime(1000);
    platform::InputMouseMove(p);
    Pump();
    platform::InputMouseButton(platform::MouseButton::Left, true, p);
    platform::InputMouseButton(platform::MouseButton::Left, false, p);
    Pump();
  }

  // The skin file whose image the control holds, told by the image's width.
  static std::string ImageOf(Zelvo::MControlFont* control) {
    if (!control->GetImage()) return "none";
    const int width = static_cast<int>(control->GetImage()->GetWidth());
    for (const char* const& name : kSkinImages)
      if (width == 4 * static_cast<int>(&name - kSkinImages + 2)) return name;
    return "unknown";
  }

  TempFolder folder_;
  ScopedEnv configEnv_;
  ScopedEnv busEnv_;
  std::string mapName_;
  ScopedEnv mapEnv_;
  std::string log_;
  ScopedEnv logEnv_;
  ScopedEnv coolerEnv_;
  platform::SharedMemory server_;
  std::unique_ptr<TestMainDlg> dialog_;
  HWND hwnd_ = nullptr;
};

TEST_F(MainWindowTest, StartsAtTheWorkAreasCornerWithTheStartSequence) {
  RECT rect{};
  ::GetWindowRect(hwnd_, &rect);
  EXPECT_EQ(rect.left, 1920 - 502);
  EXPECT_EQ(rect.top, 1040 - 352);
  EXPECT_EQ(rect.right - rect.left, 500);
  EXPECT_EQ(rect.bottom - rect.top, 350);
  EXPECT_TRUE(::GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_TRUE(::GetWindowLongW(hwnd_, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
  EXPECT_EQ(::GetPropW(hwnd_, L"Velmora Quillon"), reinterpret_cast<HANDLE>(1));
  EXPECT_EQ(dialog_->startupRegistrations, 1);
  EXPECT_EQ(dialog_->serverStarts, std::vector<int32_t>{0});
  {
    std::lock_guard<std::mutex> hold(dialog_->taskLock);
    EXPECT_EQ(std::vector<int32_t>(dialog_->taskQueue.begin(), dialog_->taskQueue.end()),
              (std::vector<int32_t>{5, 1, 6}));
  }
  EXPECT_EQ(SettingsFile()["led_switch"], "1") << "a missing lamp setting is stored as lit";
  EXPECT_EQ(ImageOf(dialog_->lampPicture), "img_led_on.png");
  EXPECT_EQ(ImageOf(dialog_->unitPicture), "img_temp_type1.png");
  EXPECT_EQ(ImageOf(dialog_->sensorPicture), "img_dev_cpu.png");
  EXPECT_EQ(platform::ToUtf8(dialog_->deviceLabel->GetTitle().GetString()), "Device:1");
  EXPECT_EQ(FeedDigits(), "000405");
}

struct ClickCase {
  const char* what;
  bool onSettingsPage;  // the settings button is clicked first
  POINT point;          // client coordinates
  // Afterwards: the settings file ("-" missing), the next report's digits, the page, whether the
  // window is visible, product pages opened.
  const char* ledSwitch;
  const char* deviceType;
  const char* tempeType;
  const char* digits;
  int page;
  bool visible;
  int pagesOpened;
};

TEST_F(MainWindowTest, EveryClickAreaOnBothPages) {
  const ClickCase cases[] = {
      {"sensor", false, {250, 300}, "1", "1", "-", "000600", 0, true, 0},
      {"lamp", false, {70, 25}, "2", "-", "-", "000000", 0, true, 0},
      {"unit", false, {250, 170}, "1", "-", "1", "010103", 0, true, 0},
      {"unit over the link", false, {200, 242}, "1", "-", "1", "010103", 0, true, 0},
      {"hidden link", false, {150, 270}, "1", "-", "-", "000405", 0, true, 0},
      {"close", false, {464, 26}, "1", "-", "-", "000405", 0, false, 0},
      {"settings", false, {420, 26}, "1", "-", "-", "000405", 1, true, 0},
      {"empty spot", false, {30, 200}, "1", "-", "-", "000405", 0, true, 0},
      {"sensor swallowed", true, {250, 300}, "1", "-", "-", "000405", 1, true, 0},
      {"lamp swallowed", true, {70, 25}, "1", "-", "-", "000405", 1, true, 0},
      {"unit swallowed (version text)", true, {250, 120}, "1", "-", "-", "000405", 1, true, 0},
      {"unit over the link swallowed", true, {200, 242}, "1", "-", "-", "000405", 1, true, 0},
      {"link", true, {150, 270}, "1", "-", "-", "000405", 1, true, 1},
      {"device label outside the unit", true, {419, 190}, "1", "-", "-", "000405", 1, true, 0},
      {"close keeps the page", true, {464, 26}, "1", "-", "-", "000405", 1, false, 0},
      {"return", true, {420, 26}, "1", "-", "-", "000405", 0, true, 0},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    if (c.onSettingsPage) {
      Click(420, 26);
      ASSERT_EQ(dialog_->settingsPage, 1);
    }
    Click(c.point.x, c.point.y);
    std::map<std::string, std::string> file = SettingsFile();
    auto value = [&](const char* name) { return file.count(name) ? file[name] : std::string("-"); };
    EXPECT_EQ(value("led_switch"), c.ledSwitch);
    EXPECT_EQ(value("device_type"), c.deviceType);
    EXPECT_EQ(value("tempe_type"), c.tempeType);
    EXPECT_EQ(FeedDigits(), c.digits);
    EXPECT_EQ(dialog_->settingsPage, c.page);
    EXPECT_EQ(::IsWindowVisible(hwnd_) != FALSE, c.visible);
    EXPECT_EQ(dialog_->pagesOpened, c.pagesOpened);
    // The controls of the page shown, and the pictures following the settings.
    const bool settings = c.page == 1;
    EXPECT_EQ(dialog_->unitPicture->IsVisible() != FALSE, !settings);
    EXPECT_EQ(dialog_->lampPicture->IsVisible() != FALSE, !settings);
    EXPECT_EQ(dialog_->sensorPicture->IsVisible() != FALSE, !settings);
    EXPECT_EQ(dialog_->linkPicture->IsVisible() != FALSE, settings);
    EXPECT_EQ(dialog_->versionText->IsVisible() != FALSE, settings);
    EXPECT_EQ(dialog_->deviceLabel->IsVisible() != FALSE, settings);
    EXPECT_EQ(ImageOf(dialog_->settingsButton), settings ? "img_return.png" : "img_set.png");
    EXPECT_EQ(ImageOf(dialog_->lampPicture), std::string(c.ledSwitch) == "2" ? "img_led_off.png" : "img_led_on.png");
    EXPECT_EQ(ImageOf(dialog_->unitPicture),
              std::string(c.tempeType) == "1" ? "img_temp_type2.png" : "img_temp_type1.png");
    EXPECT_EQ(ImageOf(dialog_->sensorPicture),
              std::string(c.deviceType) == "1" ? "img_dev_gpu.png" : "img_dev_cpu.png");
  }
}

TEST_F(MainWindowTest, UnitTwiceEndsInCelsiusAgain) {
  Click(250, 170);
  EXPECT_EQ(FeedDigits(), "010103");
  Click(250, 170);
  EXPECT_EQ(SettingsFile()["tempe_type"], "0");
  EXPECT_EQ(FeedDigits(), "000405");
}

TEST_F(MainWindowTest, SettingsChangedOutsideShowAtOnce) {
  test_support::WriteText(SettingsPath().string(), "check_updates=0\nled_switch=2\ndevice_type=1\ntempe_type=1\n");
  dialog_->ReloadSettings();
  EXPECT_EQ(ImageOf(dialog_->lampPicture), "img_led_off.png");
  EXPECT_EQ(ImageOf(dialog_->unitPicture), "img_temp_type2.png");
  EXPECT_EQ(ImageOf(dialog_->sensorPicture), "img_dev_gpu.png");
  EXPECT_EQ(FeedDigits(), "000000");
}

TEST_F(MainWindowTest, NarrowRectangleLeavesLayoutAlone) {
  dialog_->closeButton->SetRect(CRect(1, 2, 3, 4));
  dialog_->UISize(CRect(0, 0, 10, 350));
  EXPECT_EQ(dialog_->closeButton->GetRect(), CRect(1, 2, 3, 4));
  EXPECT_EQ(dialog_->AreaRect(app::DeviceMainDlg::kCloseArea), CRect(451, 14, 477, 39));
  dialog_->UISize(CRect(0, 0, 11, 350));
  EXPECT_EQ(dialog_->closeButton->GetRect(), CRect(451, 14, 477, 39));
}

TEST_F(MainWindowTest, TrayCallbackActsOnlyOnTheLeftPress) {
  const struct {
    const char* what;
    WPARAM wParam;
    LPARAM lParam;
    bool shown;
  } cases[] = {
      {"download progress", 50, 0, false},         {"mouse move", 109, WM_MOUSEMOVE, false},
      {"left release", 109, WM_LBUTTONUP, false},  {"double click", 109, WM_LBUTTONDBLCLK, false},
      {"right release", 109, WM_RBUTTONUP, false}, {"left press", 109, WM_LBUTTONDOWN, true},
  };
  Click(420, 26);  // the settings page, which the window keeps
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ::ShowWindow(hwnd_, SW_HIDE);
    ::SetWindowPos(hwnd_, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::PostMessageW(hwnd_, app::kTrayCallbackMessage, c.wParam, c.lParam);
    Pump();
    EXPECT_EQ(::IsWindowVisible(hwnd_) != FALSE, c.shown);
    RECT rect{};
    ::GetWindowRect(hwnd_, &rect);
    EXPECT_EQ(rect.left, c.shown ? 1920 - 502 : 100);
    EXPECT_EQ(rect.top, c.shown ? 1040 - 352 : 100);
    EXPECT_EQ(dialog_->settingsPage, 1);
  }
}

TEST_F(MainWindowTest, CommandsFromAnySender) {
  auto queue = [&] {
    std::lock_guard<std::mutex> hold(dialog_->taskLock);
    std::vector<int32_t> codes(dialog_->taskQueue.begin(), dialog_->taskQueue.end());
    dialog_->taskQueue.clear();
    return codes;
  };
  queue();
  std::thread other([hwnd = hwnd_] {
    for (WPARAM id : {101, 102, 103}) ::PostMessageW(hwnd, WM_COMMAND, id, 0);
  });
  other.join();
  Pump();
  EXPECT_EQ(queue(), (std::vector<int32_t>{4, 3}));
  EXPECT_EQ(dialog_->processEnds, 0);
  ::PostMessageW(hwnd_, WM_COMMAND, 100, 0);
  Pump();
  EXPECT_EQ(dialog_->processEnds, 1);
  EXPECT_FALSE(dialog_->HasTrayIcon());
}

TEST_F(MainWindowTest, CheckResultsAskAndQueueTheInstallOnYes) {
  // The version asked about comes with the message, never from the update worker's own strings,
  // which a further check may be changing meanwhile.
  dialog_->updates.latestSoftwareVersion = L"9.9.9.9";
  dialog_->updates.latestFirmwareVersion = L"999";
  {
    std::lock_guard<std::mutex> hold(dialog_->taskLock);
    dialog_->taskQueue.clear();
  }
  const auto offer = [](const wchar_t* version) { return reinterpret_cast<LPARAM>(new CString(version)); };
  dialog_->answer = 1;
  ::PostMessageW(hwnd_, app::kCheckResultMessage, 1, offer(L"1.0.0.22"));
  ::PostMessageW(hwnd_, app::kCheckResultMessage, 2, 0);
  Pump();
  dialog_->answer = 0;
  ::PostMessageW(hwnd_, app::kCheckResultMessage, 2, offer(L"107"));
  ::PostMessageW(hwnd_, app::kCheckResultMessage, 1, 0);
  ::PostMessageW(hwnd_, app::kCheckResultMessage, 3, 1);
  Pump();
  EXPECT_EQ(dialog_->questions,
            (std::vector<std::string>{
                "Velmora Quillon Software Updates|Detected the latest version:v1.0.0.22, update now?|yes-no",
                "Velmora Quillon Firmware Updates|The Firmware is the latest version!|ok",
                "Velmora Quillon Firmware Updates|Detected the latest version:v107, update now?|yes-no",
                "Velmora Quillon Software Updates|The software is the latest version!|ok"}));
  std::lock_guard<std::mutex> hold(dialog_->taskLock);
  EXPECT_EQ(std::vector<int32_t>(dialog_->taskQueue.begin(), dialog_->taskQueue.end()), std::vector<int32_t>{7});
}

TEST_F(MainWindowTest, AFailedInstallationIsToldInTheMessageBox) {
  // The worker hands the text over as a posted message; the window shows it and frees it.
  ::PostMessageW(hwnd_, app::kInstallFailedMessage, 0,
                 reinterpret_cast<LPARAM>(new CString(L"The update could not be unpacked.")));
  MSG msg{};
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&msg);
  EXPECT_EQ(dialog_->questions,
            (std::vector<std::string>{"Velmora Quillon Updates|The update could not be unpacked.|ok"}));
  EXPECT_EQ(dialog_->processEnds, 0) << "the program runs on";
}

TEST_F(MainWindowTest, DeviceChangesArriveAsWindowMessages) {
  {
    std::lock_guard<std::mutex> hold(dialog_->taskLock);
    dialog_->taskQueue.clear();
  }
  const wchar_t* cooler = L"/dev/hidraw7#HID\\VID_1A2C&PID_434D&MI_01";
  platform::ReportDeviceChange(DBT_DEVICEARRIVAL,
                               platform::MakeDeviceInterfaceRecord(GUID_DEVINTERFACE_HID, cooler));
  platform::ReportDeviceChange(
      DBT_DEVICEARRIVAL,
      platform::MakeDeviceInterfaceRecord(GUID_DEVINTERFACE_HID, L"/dev/hidraw3#HID\\VID_046D&PID_C52B"));
  EXPECT_TRUE(dialog_->devicePresent.load());
  platform::ReportDeviceChange(DBT_DEVICEREMOVECOMPLETE,
                               platform::MakeDeviceInterfaceRecord(GUID_DEVINTERFACE_HID, cooler));
  EXPECT_FALSE(dialog_->devicePresent.load());
  EXPECT_EQ(dialog_->deviceChangeMessages, 3);
  std::lock_guard<std::mutex> hold(dialog_->taskLock);
  EXPECT_EQ(std::vector<int32_t>(dialog_->taskQueue.begin(), dialog_->taskQueue.end()),
            (std::vector<int32_t>{1, 1, 1}));
}

TEST_F(MainWindowTest, WatchdogRunsOnTimer300Only) {
  hardware_map::ClearHeartbeat(static_cast<unsigned char*>(server_.address()));
  dialog_->serverStarts.clear();
  ::SendMessageW(hwnd_, WM_TIMER, 301, 0);
  EXPECT_TRUE(dialog_->serverStarts.empty());
  EXPECT_EQ(dialog_->watchdogCounter, 0);
  // The window's own timer, on the platform clock.
  platform::offscreen::AdvanceTime(app::kWatchdogPeriodMs);
  Pump();
  EXPECT_EQ(dialog_->watchdogCounter, 1);
  EXPECT_EQ(dialog_->serverStarts, std::vector<int32_t>{0});
  platform::offscreen::AdvanceTime(app::kWatchdogPeriodMs - 1);
  Beat();
  platform::offscreen::AdvanceTime(1);
  Pump();
  EXPECT_EQ(dialog_->watchdogCounter, 2);
  EXPECT_EQ(dialog_->serverStarts, std::vector<int32_t>{0}) << "no start while the server is alive";
  platform::offscreen::UseManualTime(false);
}

TEST_F(MainWindowTest, CloseMainStopsTheWorkersAndEndsTheWindow) {
  EXPECT_EQ(dialog_->updateWorker.running.load(), 1) << "the window's program has update tasks";
  dialog_->CloseMain();
  EXPECT_FALSE(::IsWindow(hwnd_));
  EXPECT_EQ(dialog_->running.load(), 0);
  EXPECT_EQ(dialog_->updateWorker.running.load(), 0);
  EXPECT_FALSE(dialog_->HasTrayIcon());
}

// Exit (and a launched installer) end the process at once: the monitor server is told to end but
// not waited for. The server here ignores the request, so a wait for it would end it by force.
TEST_F(MainWindowTest, EndingAtOnceLeavesTheMonitorServerToItself) {
  const std::string server = folder_.path() + "/stubborn-server";
  test_support::WriteText(server, "#!/bin/sh\ntrap '' TERM\nwhile :; do sleep 1; done\n");
  std::filesystem::permissions(server, std::filesystem::perms::owner_all);
  ASSERT_TRUE(app::LaunchMonitorServerAt(server));
  platform::ProcessIdentity started;
  {
    app::MonitorServerState& state = app::TheMonitorServerState();
    std::lock_guard<std::mutex> hold(state.lock);
    ASSERT_TRUE(state.started.has_value());
    started = *state.started;
  }
  EXPECT_EXIT(dialog_->DeviceMainDlg::EndProcessNow(), ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(platform::ProcessIsRunning(started)) << "the end waited for the server and ended it";
  kill(started.pid, SIGKILL);
  for (int i = 0; i < 500 && platform::ProcessIsRunning(started); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  app::EndMonitorServer();
}

}  // namespace
