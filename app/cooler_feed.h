// The pieces of the program that keep the cooler's display fed: the settings fields, the worker
// with its task bodies and the feed step, the device refresh and notifications, the view of the
// hardware data map and the server watchdog. The headless program runs this class as it is; the
// main window derives from it and adds its window, controls and tray icon.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/display_report.h"
#include "app/thread_basic.h"
#include "app/update_worker.h"
#include "app/version_check.h"
#include "platform/base/cstring.h"
#include "platform/core/clock.h"
#include "platform/system/device_notification.h"
#include "platform/system/shared_memory.h"

namespace app {

// The worker's task codes: 1 here, the update codes 3 to 8 with the version check.
constexpr int32_t TASK_REFRESH_DEVICES = 1;

// The feed's pace: the sleep at the end of each step.
constexpr uint32_t kFeedPauseMs = 1000;
// The watchdog: its timer id and period. It runs for the whole run.
constexpr unsigned kWatchdogTimerId = 300;
constexpr uint32_t kWatchdogPeriodMs = 3000;
// The server is started again while the map shows no heartbeat: at once on the first tick
// without one, then after a pause that starts here and doubles with every further start up to
// the most below; once a server has stayed alive this long, the pause starts over.
constexpr std::chrono::seconds kServerRestartFirstPause{6};
constexpr std::chrono::seconds kServerRestartLongestPause{60};
constexpr std::chrono::seconds kServerSteadyTime{60};
// A live server of the current build that has delivered no CPU temperature for this long gives
// way, once, to the fallback build (which reads other sensors).
constexpr std::chrono::seconds kServerSilentBeforeFallback{24};

class CoolerFeed : public CThreadBasic {
 public:
  CoolerFeed() = default;
  ~CoolerFeed() override;

  // Settings: ledSwitch (0 read means never stored: "1" is written and 1 taken), deviceType,
  // tempeType. A settings file that cannot be read changes none of them. Main thread.
  void LoadSettings();
  FeedSettings CurrentSettings() const;

  // One step of the worker: one task, or one feed step while a cooler is present, or nothing.
  // The update codes 3 to 8 are handed to the update worker rather than carried out here, so
  // that no transfer ever holds up a feed step or a device refresh.
  void Run() override;
  // A code is queued or a cooler is present; otherwise the worker sleeps until a code arrives.
  bool HasWork() override;
  // Starts the feed's worker and, when this program has update tasks, the update worker. Main
  // thread.
  void StartWorkers();
  // Stops both workers, each waiting at most 1000 ms. Returns whether both threads have ended.
  // Main thread.
  bool StopWorkers();

  // One feed step: SendFeedReport, then the feed's pause (cut short by StopWorker).
  void FeedStep();
  // Builds the display report from the map and the settings and writes it to every open cooler.
  // Returns what the device list's write returned.
  bool SendFeedReport();

  // Task 1: close and re-open every cooler, update the device label, open the map if needed.
  virtual void RefreshDevices();
  // Tasks 3 to 8 belong to the update feature, which only the window's program has: without it
  // (HasUpdateTasks false) their codes are dropped like codes without a body. With it, their
  // bodies run on the update worker, in the order the codes were queued.
  virtual bool HasUpdateTasks() const { return false; }
  // Carries out update code `code` (3 to 8) on the update worker. `coolerFirmware`: for a
  // firmware check, the version the first cooler answered when the code was taken from the
  // queue (ReadCoolerFirmware); -1 when none answered, and for the other codes.
  virtual void CarryOutUpdateTask(int32_t code, int coolerFirmware) {}
  // The first open cooler's firmware version for a firmware check, noted for status queries; -1
  // when no cooler answers. On the feed's worker, which alone talks to the coolers: the query's
  // answer comes back on the report the display uses, so it must not meet a feed step.
  virtual int ReadCoolerFirmware();

  // The WM_DEVICECHANGE handling: arrival and removal of device interfaces go to OnDeviceChange,
  // everything else is dropped. Main thread.
  void HandleDeviceChangeMessage(UINT event, const DEV_BROADCAST_DEVICEINTERFACE_W* header);
  // Queues refreshes for the cooler's interfaces (two for its display collection's arrival) and
  // clears devicePresent at once on their removal. Main thread.
  void OnDeviceChange(const DEV_BROADCAST_DEVICEINTERFACE_W* header, UINT event);

  // Opens the view of the hardware data map if there is none yet; true when one exists. A map
  // that is refused (another user's, too small, read-only) is reported once; every call tries
  // again. Any thread.
  bool OpenDataMap();
  // The view when a live server keeps it (fresh heartbeat), else null: a map whose server has
  // gone holds no reading, whatever it still shows. Opens the map first if needed.
  const unsigned char* LiveMapView();

  // One tick of the server watchdog (timer 300), on the platform clock: starts the server while
  // the map shows no heartbeat (with a growing pause between starts), says once when a server
  // that was there has gone, and moves to the fallback build once when the current build
  // delivers no CPU temperature. Counts the ticks. Returns true: the timer keeps running.
  // Main thread.
  bool WatchdogStep();
  // The watchdog's launch: LaunchMonitorServer.
  virtual void StartMonitorServer(int32_t attempt);
  // The move to the fallback build: ends the server this program started and starts `attempt`.
  // Nothing when the live server is not ours. Returns whether it was replaced.
  virtual bool ReplaceMonitorServer(int32_t attempt);

  // The device label: "Device:%d". The window shows it; here it is kept for status queries.
  virtual void SetDeviceLabelText(const CString& text);
  CString DeviceLabelText() const;

  // For status queries: the coolers the last refresh opened, the digits of the last report sent
  // ("" before the first; "dark" when the display was sent dark), and the first cooler's
  // firmware version as the last refresh or firmware check read it (-1 when none did, or no
  // cooler is open).
  struct CoolerInfo {
    std::string path;
    int32_t releaseNumber = 0;  // the USB release number the enumeration gave
    int firmware = -1;          // the version the cooler answered when it was found; -1 none
  };
  std::vector<CoolerInfo> CoolersFound() const;
  std::string LastDigits() const;
  void NoteFirmwareVersion(int version);
  int LastFirmwareVersion() const;

  // Whether `path` (a device-interface name, up to '#') is a display collection.
  virtual bool ProbeDisplayCollection(const CString& path);

  // logind's announcement of a suspend (true) or a resume (false): after a resume the coolers
  // may have been reset or replaced, so they are refreshed. Main thread.
  void OnSystemSleep(bool sleeping);

  std::atomic<int32_t> ledSwitch{1};
  std::atomic<int32_t> deviceType{0};
  std::atomic<int32_t> tempeType{0};
  std::atomic<bool> devicePresent{false};
  // The view the feed and the watchdog read: null until the map is first opened, then fixed.
  std::atomic<const unsigned char*> mapView{nullptr};
  // Carries out the update tasks' bodies (started by StartWorkers when HasUpdateTasks).
  UpdateWorker updateWorker;
  int32_t watchdogCounter = 0;  // ticks of the watchdog so far
  int32_t serverAttempt = 0;    // the attempt number of the watchdog's next start

 private:
  std::mutex mapLock_;  // guards the opening of the map (worker and main thread)
  platform::SharedMemory dataMap_;  // the map's handle and raw view
  bool mapRefusalReported_ = false;
  // The watchdog's own state (main thread).
  bool serverSeen_ = false;  // the last tick saw a fresh heartbeat
  platform::clock::TimePoint serverSeenSince_{};
  std::optional<platform::clock::TimePoint> serverSilentSince_;  // live, no CPU temperature
  platform::clock::TimePoint nextServerStart_{};  // no start before this
  std::chrono::steady_clock::duration serverRestartPause_ = kServerRestartFirstPause;
  mutable std::mutex labelLock_;  // guards the label and the status fields below
  CString deviceLabel_ = L"Device:";
  std::vector<CoolerInfo> coolers_;
  std::string lastDigits_;
  int firmwareVersion_ = -1;

  // Hands update code `code` to the update worker; feed's worker.
  void HandOverUpdateTask(int32_t code);

  // Writes the start line after the first refresh, then a line per cooler plugged or unplugged.
  void ReportCoolers(const std::vector<CoolerInfo>& before, const std::vector<CoolerInfo>& after);
  bool startReported_ = false;       // the start line was written; worker thread only
  std::string settingLinesSaid_[3];  // the out-of-range line last said per setting; main thread
  std::string settingsRefusalSaid_;  // why the settings file was last refused; main thread
};

// Whether the device-interface name `path` leads to a HID collection with the display's usage
// page and usage. The name may carry "#..." after the device node; that part is ignored.
bool IsDisplayCollection(const CString& path);

}  // namespace app
