#include "app/headless.h"

#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

#include "app/app_identity.h"
#include "app/command_line.h"
#include "app/cooler_feed.h"
#include "app/event_log.h"
#include "app/monitor_server.h"
#include "app/settings_store.h"
#include "platform/base/report.h"
#include "platform/core/backend.h"
#include "platform/core/descriptor_watch.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "platform/system/control_channel.h"
#include "platform/system/device_notification.h"
#include "platform/shell/logind_sleep.h"
#include "platform/system/runtime_folder.h"
#include "platform/system/settings_store.h"
#include "platform/system/udev_hotplug.h"

namespace app {

namespace {

// Hands device notifications to the feed, as the main window's WM_DEVICECHANGE handling will.
class DeviceChangeForwarder : public platform::DeviceChangeRecipient {
 public:
  explicit DeviceChangeForwarder(CoolerFeed& feed) : feed_(feed) {}
  void OnDeviceChangeNotification(UINT event, const DEV_BROADCAST_DEVICEINTERFACE_W& header) override {
    feed_.HandleDeviceChangeMessage(event, &header);
  }

 private:
  CoolerFeed& feed_;
};

}  // namespace

int RunHeadless() {
  std::string runtime;
  platform::InstanceLock instance;
  switch (TakeInstanceLock(instance, &runtime)) {
    case InstanceStart::kAnotherRuns:
      std::fprintf(stderr, "velmora-quillon: already running for this user\n");
      return 0;
    case InstanceStart::kCannotStart:
      return 1;
    case InstanceStart::kFirst:
      break;
  }

  // The signals are taken through a descriptor; blocked before any thread starts so that every
  // thread inherits the mask. Started processes get the default mask back.
  const int signalFd = TakeStopSignals();

  SweepServerProcesses(kServerExecutableName);
  // No window and no display: the platform's loop runs on the in-memory display.
  platform::InstallBackend(platform::CreateOffscreenBackend());

  bool keepGoing = true;
  platform::ControlChannel control;
  if (!control.Listen(ControlSocketPath(runtime))) platform::ReportSystemFailure("control socket unavailable: " + ControlSocketPath(runtime));

  // Left alive on purpose if the worker does not end in time: its thread may still use it.
  CoolerFeed* feedObject = new CoolerFeed;
  CoolerFeed& feed = *feedObject;
  feed.LoadSettings();
  LaunchMonitorServer(0);

  DeviceChangeForwarder forwarder(feed);
  const GUID classes[] = {GUID_DEVINTERFACE_USB_DEVICE, GUID_DEVINTERFACE_DISK,
                          GUID_DEVINTERFACE_HID, GUID_DEVINTERFACE_NET};
  std::vector<HDEVNOTIFY> registrations;
  for (const GUID& guid : classes) registrations.push_back(::RegisterDeviceNotification(&forwarder, guid));
  platform::UdevHotplugSource hotplug;
  hotplug.Start();  // without udev there is no hot-plug; the start's refresh still finds coolers
  // After a suspend the coolers may have been reset: logind's signal, on this loop.
  platform::SleepWatch sleepWatch;
  sleepWatch.Start([&feed](bool sleeping) { feed.OnSystemSleep(sleeping); });

  feed.StartWorker();
  feed.PostTask(TASK_CHECK_SOFTWARE_SILENT);
  feed.PostTask(TASK_REFRESH_DEVICES);
  feed.PostTask(TASK_CHECK_FIRMWARE_SILENT);

  InstanceActions actions;
  actions.reloadSettings = [&feed] { feed.LoadSettings(); };
  // A start of the window mode takes the coolers over: the loop ends, the feed stops after its
  // current step, the server is ended and the lock let go, and the process ends with 0 (which
  // keeps a service that restarts on failure down).
  actions.desktopStart = [&keepGoing] {
    LogEvent("handing the coolers over to a desktop start: the headless feed ends");
    keepGoing = false;
    return std::string(kHandingOverAnswer);
  };
  actions.windowCommand = [&](unsigned id) {
    if (id == 100) keepGoing = false;
    if (id == 101) feed.PostTask(TASK_CHECK_FIRMWARE);
    if (id == 102) feed.PostTask(TASK_CHECK_SOFTWARE);
  };

  // One loop, the platform's: it waits for the watched descriptors and the watchdog's timer.
  const auto quit = [&keepGoing] {
    keepGoing = false;
    PostQuitMessage(0);
  };
  std::vector<unsigned> watches;
  watches.push_back(platform::WatchDescriptor(signalFd, POLLIN, [&](int fd, short) {
    signalfd_siginfo info{};
    while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (info.ssi_signo == SIGHUP)
        feed.LoadSettings();
      else
        quit();
    }
  }));
  RefusedCommandReport refusals;
  watches.push_back(platform::WatchDescriptor(control.fd(), POLLIN, [&](int, short) {
    std::string command;
    while (keepGoing && control.Receive(&command)) HandleControlCommand(command, feed, runtime, actions, refusals);
    if (!keepGoing) PostQuitMessage(0);
  }));
  watches.push_back(platform::WatchDescriptor(hotplug.fd(), POLLIN, [&hotplug](int, short) { hotplug.Dispatch(); }));
  UINT_PTR watchdog = SetTimer(nullptr, 0, kWatchdogPeriodMs, nullptr);

  MSG msg{};
  while (keepGoing && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_TIMER && msg.hwnd == nullptr && watchdog != 0 && msg.wParam == watchdog) {
      if (!feed.WatchdogStep()) {
        KillTimer(nullptr, watchdog);
        watchdog = 0;
      }
      continue;
    }
    DispatchMessageW(&msg);
  }
  if (watchdog != 0) KillTimer(nullptr, watchdog);
  for (unsigned watch : watches)
    if (watch) platform::UnwatchDescriptor(watch);

  const std::shared_ptr<WorkerEvent> workerEvent = feed.doneEvent;
  feed.StopWorker();
  bool workerEnded = true;
  if (workerEvent) {
    std::lock_guard<std::mutex> hold(workerEvent->lock);
    workerEnded = workerEvent->done;
  }
  for (HDEVNOTIFY registration : registrations) ::UnregisterDeviceNotification(registration);
  sleepWatch.Stop();
  hotplug.Stop();
  control.Close();
  SweepServerProcesses(kServerExecutableName);
  if (signalFd >= 0) close(signalFd);
  if (workerEnded) delete feedObject;
  return 0;
}

int StoreSettingFromCommandLine(const std::string& name, const std::string& value) {
  std::string error;
  if (!ValidateSetting(name, value, &error)) {
    std::fprintf(stderr, "velmora-quillon: %s\n", error.c_str());
    return 2;
  }
  platform::SettingsKey key;
  const LONG created = key.Create(kAppTitle);
  const LONG stored = created == ERROR_SUCCESS ? key.SetValue(platform::FromUtf8(name), platform::FromUtf8(value)) : created;
  if (stored != ERROR_SUCCESS) {
    std::fprintf(stderr, "velmora-quillon: the setting could not be stored in %s (error %ld)\n",
                 key.isOpen() ? key.filePath().c_str() : platform::UserConfigFolder().c_str(), static_cast<long>(stored));
    return 1;
  }
  // A running instance takes it at once; without one it is read at the next start. A stopped or
  // hanging instance does not hold this command up: it takes the value at its next reload.
  const std::string runtime = platform::UserRuntimeFolder(kRuntimeFallbackName);
  if (runtime.empty()) {
    std::fprintf(stderr, "velmora-quillon: the setting is stored; a running instance takes it when it re-reads its settings\n");
    return 0;
  }
  if (platform::ControlChannel::Deliver(ControlSocketPath(runtime), kReloadSettingsCommand) ==
      platform::ControlChannel::Delivery::kNotTaken)
    std::fprintf(stderr,
                 "velmora-quillon: the setting is stored, but the running instance does not answer (is it stopped?); "
                 "it takes the setting when it re-reads its settings (SIGHUP or its next start)\n");
  return 0;
}

}  // namespace app
