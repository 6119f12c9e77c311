/*
 * Implements CoolerFeed. The feed's worker takes one queued task code per step or, while a cooler
 * is present, sends one display report and then pauses. The main thread loads settings, handles
 * device notifications and sleep announcements, and runs the watchdog ticks. Refreshes and report
 * sends share the cooler list, label, digits and firmware version with status queries under
 * labelLock_. The hardware data map is opened lazily from either thread under mapLock_ with
 * double-checked loads of mapView. The watchdog starts the monitor server, restarts it after
 * growing pauses, or replaces it, according to the map's heartbeat and its CPU-delivering field.
 */
#include "app/cooler_feed.h"

#include <algorithm>
#include <cmath>

#include "app/app_identity.h"
#include "app/event_log.h"
#include "app/feed_events.h"
#include "app/hid_device_list.h"
#include "app/monitor_server.h"
#include "app/settings_store.h"
#include "hardware_map/hardware_map_layout.h"
#include "platform/system/hidraw.h"

namespace app {

// An update job still running would call into this object: the window's program ends the
// update worker (or leaves the object alive) before it gets here.
CoolerFeed::~CoolerFeed() { updateWorker.StopWorker(); }

void CoolerFeed::LoadSettings() {
  const StoredSettings stored = ReadStoredSettings();
  if (!stored.readable) {
    // A file that cannot be read says nothing about the user's choices: the ones in use stay
    // (at the start, the first-run ones). Said once per cause, not at every reload.
    if (stored.refusal != settingsRefusalSaid_)
      LogEvent(SettingsRefusedLine(stored.file, stored.refusal, CurrentSettings()));
    // The cause is stored even when it is unchanged, so the next identical refusal stays silent; a
    // readable file clears it below, and the same cause is said again if it comes back later.
    settingsRefusalSaid_ = stored.refusal;
    return;
  }
  settingsRefusalSaid_.clear();
  int32_t led = stored.Integer(kLedSwitchSetting);
  CString ledText = stored.Text(kLedSwitchSetting);
  // A 0 is written back as "1" and ledText follows it, so the check below sees "1" and says
  // nothing about the old value.
  if (led == 0) {
    WriteSetting(kLedSwitchSetting, L"1");
    led = 1;
    ledText = L"1";
  }
  // Relaxed stores: CurrentSettings reads the three fields one by one, so a report sent during a
  // reload may combine an old value with a new one for that one step.
  ledSwitch.store(led, std::memory_order_relaxed);
  const int32_t device = stored.Integer(kDeviceTypeSetting);
  const int32_t tempe = stored.Integer(kTempeTypeSetting);
  deviceType.store(device, std::memory_order_relaxed);
  tempeType.store(tempe, std::memory_order_relaxed);
  // Values a hand-edited file may hold are used as the feed reads them, and said.
  const struct {
    const wchar_t* name;
    CString text;
    const char* takenAs;
  } checks[] = {
      {kLedSwitchSetting, ledText, led == 1 ? "taken as lit" : "taken as dark"},
      {kDeviceTypeSetting, stored.Text(kDeviceTypeSetting), device != 0 ? "taken as the GPU" : "taken as the CPU"},
      {kTempeTypeSetting, stored.Text(kTempeTypeSetting), tempe == 1 ? "taken as Fahrenheit" : "taken as Celsius"},
  };
  for (size_t i = 0; i < sizeof checks / sizeof checks[0]; ++i) {
    // An empty line is never logged but is still stored, so a value that goes out of range, is
    // fixed, and goes out again is said both times.
    const std::string line = SettingOutOfRangeLine(platform::ToUtf8(checks[i].name), platform::ToUtf8(checks[i].text.str()), checks[i].takenAs);
    // Said when it appears, not again at every reload while it stays.
    if (!line.empty() && line != settingLinesSaid_[i]) LogEvent(line);
    settingLinesSaid_[i] = line;
  }
}

FeedSettings CoolerFeed::CurrentSettings() const {
  FeedSettings settings;
  settings.ledSwitch = ledSwitch.load(std::memory_order_relaxed);
  settings.deviceType = deviceType.load(std::memory_order_relaxed);
  settings.tempeType = tempeType.load(std::memory_order_relaxed);
  return settings;
}

bool CoolerFeed::HasWork() { return devicePresent.load() || HasTask(); }

void CoolerFeed::Run() {
  int32_t code = 0;
  // A step that takes a code sends no report, so each refresh code delays the display by one step.
  if (TakeTask(&code)) {
    if (code == TASK_REFRESH_DEVICES) {
      RefreshDevices();
    } else if (IsUpdateTask(code) && HasUpdateTasks()) {
      HandOverUpdateTask(code);
    }
    return;  // any other code has no task body: dropped
  }
  if (devicePresent.load()) FeedStep();
}

void CoolerFeed::HandOverUpdateTask(int32_t code) {
  // The firmware is read here, on the feed's worker, before posting, so the update worker only
  // gets a number: -1 for the other codes.
  const int firmware = IsFirmwareCheck(code) ? ReadCoolerFirmware() : -1;
  updateWorker.Post([this, code, firmware] { CarryOutUpdateTask(code, firmware); });
}

int CoolerFeed::ReadCoolerFirmware() {
  int version = -1;
  // A failed query returns -1 and leaves firmwareVersion_ as it was.
  if (!CHidDeviceList::GetDeviceList().QueryFirmwareVersion(version)) return -1;
  NoteFirmwareVersion(version);
  return version;
}

void CoolerFeed::StartWorkers() {
  StartWorker();
  // With HasUpdateTasks false, the update worker is never started.
  if (HasUpdateTasks()) updateWorker.StartWorker();
}

bool CoolerFeed::StopWorkers() {
  // Both are asked first, so that the two waits overlap.
  const std::shared_ptr<WorkerEvent> feedEvent = AskToStop();
  const std::shared_ptr<WorkerEvent> updateEvent = updateWorker.AskToStop();
  // One shared deadline: the two waits together last about 1000 ms at most, not 1000 ms each.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
  const bool feedEnded = WaitForEnd(feedEvent, deadline);
  // The update wait is evaluated first, so it runs even when the feed's wait has already failed.
  return WaitForEnd(updateEvent, deadline) && feedEnded;
}

bool CoolerFeed::SendFeedReport() {
  unsigned char report[kDisplayReportSize];
  const FeedSettings settings = CurrentSettings();
  // LiveMapView gives null when no live server keeps the map, and that null is what
  // BuildDisplayReport receives.
  BuildDisplayReport(LiveMapView(), settings, report);
  const bool written = CHidDeviceList::GetDeviceList().WriteAll(report, kDisplayReportSize);
  std::string digits = "dark";
  if (settings.ledSwitch == 1) {
    digits.clear();
    // Bytes 3 to 5 are each taken as one digit: the values 4, 2, 7 give "427". They are recorded
    // even when the write failed.
    for (int i = 3; i <= 5; ++i) digits += static_cast<char>('0' + report[i]);
  }
  std::lock_guard<std::mutex> hold(labelLock_);
  lastDigits_ = digits;
  return written;
}

void CoolerFeed::FeedStep() {
  SendFeedReport();
  Pause(kFeedPauseMs);
}

void CoolerFeed::RefreshDevices() {
  // Cleared for the whole refresh; it is set again below only when the re-opened list counts at
  // least one cooler.
  devicePresent.store(false);
  CHidDeviceList& list = CHidDeviceList::GetDeviceList();
  list.ClearFilters();
  list.AddFilter(kCoolerVendorId, kCoolerProductId, CString(), 1);
  // Every cooler is closed and opened again, including ones already open.
  list.CloseAll();
  list.OpenAll();
  list.SetOpened(true);
  const int count = list.Count();
  // The previous list is read under the lock; it is used to carry firmware versions over by path
  // and to report coolers plugged in or unplugged.
  const std::vector<CoolerInfo> before = CoolersFound();
  std::vector<CoolerInfo> found;
  for (int i = 0; i < count; ++i) {
    const HidDeviceRecord* record = list.Record(i);
    if (!record) continue;
    CoolerInfo info{record->path, record->releaseNumber, -1};
    // A cooler seen before keeps the version it gave; a new one is asked once.
    const auto known = std::find_if(before.begin(), before.end(), [&](const CoolerInfo& c) { return c.path == info.path; });
    if (known != before.end())
      info.firmware = known->firmware;
    else if (int version = 0; list.QueryFirmwareVersionAt(i, version))
      info.firmware = version;
    found.push_back(info);
  }
  ReportCoolers(before, found);
  {
    std::lock_guard<std::mutex> hold(labelLock_);
    coolers_ = std::move(found);
    // The cooler a firmware check asks is the first one.
    firmwareVersion_ = coolers_.empty() ? -1 : coolers_.front().firmware;
  }
  CString label;
  // count includes records that came back null, so the label can count a cooler that is missing
  // from coolers_.
  if (count >= 1) {
    devicePresent.store(true);
    label.Format(L"Device:%d", count);
  } else {
    label = L"Device:0";
  }
  SetDeviceLabelText(label);
  // The map is tried at every refresh, so a map created late is picked up here as well as by
  // LiveMapView and the watchdog.
  OpenDataMap();
}

bool CoolerFeed::OpenDataMap() {
  // Double-checked: once the view exists this load skips the mutex, and the second load, under the
  // lock, keeps two threads from opening the map twice. The release store below pairs with these
  // acquire loads.
  if (mapView.load(std::memory_order_acquire)) return true;
  std::lock_guard<std::mutex> hold(mapLock_);
  if (mapView.load(std::memory_order_acquire)) return true;
  const std::string name = hardware_map::Name();
  if (!dataMap_.Open(name.c_str(), hardware_map::kSize, false)) {
    // Only the first failure is logged; later failures stay silent even when their cause differs.
    if (!mapRefusalReported_)
      LogEvent("hardware data map refused: " + EscapeOutsideText(name) + ": " +
               platform::SharedMemoryFailureText(dataMap_.failure()));
    mapRefusalReported_ = true;
    return false;
  }
  mapView.store(static_cast<const unsigned char*>(dataMap_.address()), std::memory_order_release);
  return true;
}

const unsigned char* CoolerFeed::LiveMapView() {
  const unsigned char* view = mapView.load(std::memory_order_acquire);
  if (!view && OpenDataMap()) view = mapView.load(std::memory_order_acquire);
  // A stale heartbeat gives null, but the view itself stays open; nothing here ever closes the
  // map.
  if (!view || !hardware_map::HeartbeatIsFresh(view, hardware_map::StampMs(platform::clock::Now()))) return nullptr;
  return view;
}

void CoolerFeed::HandleDeviceChangeMessage(UINT event, const DEV_BROADCAST_DEVICEINTERFACE_W* header) {
  if ((event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE) && header &&
      header->dbcc_devicetype == DBT_DEVTYP_DEVICEINTERFACE)
    OnDeviceChange(header, event);
}

void CoolerFeed::OnDeviceChange(const DEV_BROADCAST_DEVICEINTERFACE_W* header, UINT event) {
  if (!header) return;
  const CString received(header->dbcc_name);
  CString name = received;
  name.MakeUpper();
  // The uppercased copy serves only the marker test; ProbeDisplayCollection gets the name as
  // received.
  if (name.Find(kCoolerMarker) < 0) return;
  if (event == DBT_DEVICEARRIVAL) {
    if (ProbeDisplayCollection(received)) PostTask(TASK_REFRESH_DEVICES);
  } else if (event == DBT_DEVICEREMOVECOMPLETE) {
    devicePresent.store(false);
  }
  // Every matching arrival or removal queues this refresh. On removal devicePresent is already
  // false, so the worker stops feeding before the refresh runs.
  PostTask(TASK_REFRESH_DEVICES);
}

bool CoolerFeed::WatchdogStep() {
  ++watchdogCounter;
  const unsigned char* view = mapView.load(std::memory_order_acquire);
  if (!view && OpenDataMap()) view = mapView.load(std::memory_order_acquire);
  if (!view) return true;  // no map: a server would have nowhere to write either
  const platform::clock::TimePoint now = platform::clock::Now();

  if (hardware_map::HeartbeatIsFresh(view, hardware_map::StampMs(now))) {
    if (!serverSeen_) serverSeenSince_ = now;
    serverSeen_ = true;
    // Once the heartbeat has stayed fresh for kServerSteadyTime, the pause starts over: after the
    // pauses have grown to 48 s, a server alive for 60 s brings them back to 6 s.
    if (now - serverSeenSince_ >= kServerSteadyTime) serverRestartPause_ = kServerRestartFirstPause;
    // Not delivering: 0 or below; a value that is not a number counts as delivering.
    if (hardware_map::LoadFloat(view, hardware_map::kCpuDelivering) <= 0.0f) {
      if (!serverSilentSince_) serverSilentSince_ = now;
      // Setting serverAttempt to kCurrentBuildAttempts and then advancing it past that value means
      // later ticks fail this test, so the move happens once, whether or not the replacement
      // succeeds.
      if (serverAttempt < kCurrentBuildAttempts && now - *serverSilentSince_ >= kServerSilentBeforeFallback) {
        LogEvent("monitor server delivers no CPU temperature: trying the fallback build");
        serverAttempt = kCurrentBuildAttempts;
        // The ended server clears its heartbeat: that is no disappearance to report.
        if (ReplaceMonitorServer(serverAttempt++)) serverSeen_ = false;
        serverSilentSince_.reset();
      }
    } else {
      serverSilentSince_.reset();
    }
    return true;
  }

  // Without a fresh heartbeat the silence count is dropped, so a server that returns starts its 24
  // s afresh.
  serverSilentSince_.reset();
  if (serverSeen_) {
    serverSeen_ = false;
    LogEvent("monitor server missing: no heartbeat in the hardware data map");
    // Setting the next start to now makes the first restart happen on this same tick.
    nextServerStart_ = now;
  }
  if (now >= nextServerStart_) {
    // Each start uses serverAttempt and then advances it. The gaps between starts are 6, 12, 24
    // and 48 s, then 60 s from there on, each rounded up to the 3 s ticks.
    StartMonitorServer(serverAttempt++);
    nextServerStart_ = now + serverRestartPause_;
    serverRestartPause_ = std::min<std::chrono::steady_clock::duration>(2 * serverRestartPause_, kServerRestartLongestPause);
  }
  return true;
}

void CoolerFeed::StartMonitorServer(int32_t attempt) { LaunchMonitorServer(attempt); }

bool CoolerFeed::ReplaceMonitorServer(int32_t attempt) {
  // When the live server is not running under this program, nothing is ended and false leaves
  // serverSeen_ as it is.
  if (!MonitorServerRunning()) return false;
  EndMonitorServer();
  return LaunchMonitorServer(attempt);
}

void CoolerFeed::SetDeviceLabelText(const CString& text) {
  std::lock_guard<std::mutex> hold(labelLock_);
  deviceLabel_ = text;
}

CString CoolerFeed::DeviceLabelText() const {
  std::lock_guard<std::mutex> hold(labelLock_);
  return deviceLabel_;
}

std::vector<CoolerFeed::CoolerInfo> CoolerFeed::CoolersFound() const {
  std::lock_guard<std::mutex> hold(labelLock_);
  return coolers_;
}

std::string CoolerFeed::LastDigits() const {
  std::lock_guard<std::mutex> hold(labelLock_);
  return lastDigits_;
}

void CoolerFeed::NoteFirmwareVersion(int version) {
  std::lock_guard<std::mutex> hold(labelLock_);
  firmwareVersion_ = version;
}

int CoolerFeed::LastFirmwareVersion() const {
  std::lock_guard<std::mutex> hold(labelLock_);
  return firmwareVersion_;
}

bool CoolerFeed::ProbeDisplayCollection(const CString& path) { return IsDisplayCollection(path); }

void CoolerFeed::OnSystemSleep(bool sleeping) {
  if (sleeping) return;
  LogEvent("resumed from suspend: refreshing the coolers");
  PostTask(TASK_REFRESH_DEVICES);
}

void CoolerFeed::ReportCoolers(const std::vector<CoolerInfo>& before, const std::vector<CoolerInfo>& after) {
  const auto seen = [](const std::vector<CoolerInfo>& coolers) {
    std::vector<CoolerSeen> list;
    for (const CoolerInfo& c : coolers) list.push_back({c.path, c.firmware});
    return list;
  };
  // The first refresh writes only the start line, even with no coolers found; change lines are
  // compared from the second refresh on.
  if (!startReported_) {
    startReported_ = true;
    LogEvent(StartedLine(seen(after), CurrentSettings()));
    return;
  }
  for (const std::string& line : CoolerChangeLines(seen(before), seen(after))) LogEvent(line);
}

bool IsDisplayCollection(const CString& path) {
  CString node = path;
  // Cuts at the first '#': "/dev/hidraw3#x" gives "/dev/hidraw3". A name that starts with '#'
  // leaves nothing and is refused.
  const int mark = node.Find(L'#');
  if (mark >= 0) node = node.Left(mark);
  if (node.IsEmpty()) return false;
  std::vector<platform::HidTopLevelUsage> usages;
  // A node whose top-level usages cannot be read counts as no display collection.
  if (!platform::ReadHidrawTopLevelUsages(platform::ToUtf8(node.str()).c_str(), &usages)) return false;
  // A hidraw node carries every top-level collection of its interface; the display collection
  // may be any of them.
  for (const platform::HidTopLevelUsage& usage : usages)
    if (usage.usagePage == static_cast<unsigned>(kDisplayUsagePage) && usage.usage == static_cast<unsigned>(kDisplayUsage))
      return true;
  return false;
}

}  // namespace app
