#include "app/window_mode.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "app/device_main_dlg.h"
#include "app/instance_control.h"
#include "app/monitor_server.h"
#include "platform/base/report.h"
#include "platform/core/descriptor_watch.h"
#include "platform/core/window_api.h"
#include "platform/system/control_channel.h"
#include "platform/shell/logind_sleep.h"
#include "platform/system/resources.h"
#include "platform/system/runtime_folder.h"
#include "platform/system/udev_hotplug.h"
#include "toolkit/core/manager.h"

namespace app {

int RunWindowMode(bool hide) {
  // The runtime folder is per user and session, and so is the lock. A second start asks the
  // running instance: a window instance shows its window and this start ends; a headless one
  // hands the coolers over to this start, so the user gets the window they started.
  std::string runtime;
  platform::InstanceLock instance;
  switch (TakeInstanceLockForDesktop(instance, &runtime)) {
    case DesktopStart::kWindowShown:
      return 0;
    case DesktopStart::kCannotStart:
      return 1;
    case DesktopStart::kFirst:
    case DesktopStart::kTookOver:
      break;
  }

  // Signals arrive through a descriptor the message loop watches; blocked before any thread
  // starts so that every thread inherits the mask.
  const int signalFd = TakeStopSignals();

  SweepServerProcesses(kServerExecutableName);
  Zelvo::Manager::InitGdiplus();
  Zelvo::Manager::SetInstance(platform::ProgramModule());

  platform::ControlChannel control;
  if (!control.Listen(ControlSocketPath(runtime)))
    platform::ReportSystemFailure("control socket unavailable: " + ControlSocketPath(runtime));

  // Left alive on purpose if the worker does not end in time: its thread may still use it.
  DeviceMainDlg* window = new DeviceMainDlg;
  if (!window->CreateMain()) {
    platform::ReportSystemFailure("the main window could not be created");
    // A worker still inside a task keeps using the window object: left alive, as at the end.
    if (window->StopWorkers()) delete window;
    Zelvo::Manager::UnInitGdiplus();
    if (signalFd >= 0) close(signalFd);
    return 1;
  }
  const HWND hwnd = window->GetSafeHwnd();
  // Taken now: CloseMain stops the workers and lets go of their events.
  const std::shared_ptr<WorkerEvent> workerEvent = window->doneEvent;
  const std::shared_ptr<WorkerEvent> updateEvent = window->updateWorker.doneEvent;

  platform::UdevHotplugSource hotplug;
  hotplug.Start();  // without udev there is no hot-plug; the start's refresh still finds coolers
  // After a suspend the coolers may have been reset: logind's signal, on this loop.
  platform::SleepWatch sleepWatch;
  sleepWatch.Start([window](bool sleeping) {
    if (window->GetSafeHwnd()) window->OnSystemSleep(sleeping);
  });

  InstanceActions actions;
  actions.reloadSettings = [window] { window->ReloadSettings(); };
  actions.show = [window] { window->BringForward(); };
  actions.desktopStart = [window] {
    window->BringForward();
    return std::string(kWindowShownAnswer);
  };
  // The same route as any other sender's WM_COMMAND.
  actions.windowCommand = [hwnd](unsigned id) { ::PostMessageW(hwnd, WM_COMMAND, id, 0); };

  std::vector<unsigned> watches;
  watches.push_back(platform::WatchDescriptor(signalFd, POLLIN, [window](int fd, short) {
    signalfd_siginfo info{};
    while (read(fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      if (info.ssi_signo == SIGHUP)
        window->ReloadSettings();
      else if (window->GetSafeHwnd()) {
        window->CloseMain();
        // Wakes the loop, which is waiting for a message and would not notice the window's end.
        ::PostQuitMessage(0);
      }
    }
  }));
  RefusedCommandReport refusals;
  watches.push_back(platform::WatchDescriptor(control.fd(), POLLIN, [&](int, short) {
    std::string command;
    while (control.Receive(&command)) HandleControlCommand(command, *window, runtime, actions, refusals);
  }));
  watches.push_back(platform::WatchDescriptor(hotplug.fd(), POLLIN, [&hotplug](int, short) { hotplug.Dispatch(); }));

  window->ShowModal(hide ? SW_HIDE : SW_SHOWNORMAL);

  for (unsigned watch : watches)
    if (watch) platform::UnwatchDescriptor(watch);
  window->StopWorkers();
  const bool workersEnded = WorkerHasEnded(workerEvent) && WorkerHasEnded(updateEvent);
  window->UnregisterDeviceNotifications();
  window->RemoveTrayIcon();
  sleepWatch.Stop();
  hotplug.Stop();
  control.Close();
  SweepServerProcesses(kServerExecutableName);
  if (workersEnded) delete window;
  Zelvo::Manager::UnInitGdiplus();
  if (signalFd >= 0) close(signalFd);
  return 0;
}

}  // namespace app
