// The running instance's control socket, the same in both modes: the commands other starts of
// the program send (a setting changed, show the window, the window commands, a status query),
// and the status query's client side.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "app/cooler_feed.h"
#include "platform/core/clock.h"
#include "platform/system/runtime_folder.h"

namespace app {

// The runtime folder's fallback name and the files of the running instance in it.
constexpr const char* kRuntimeFallbackName = "velmora-quillon";
std::string InstanceLockPath(const std::string& runtimeFolder);
std::string ControlSocketPath(const std::string& runtimeFolder);

// The start of either mode: the user's runtime folder and the single-instance lock in it.
enum class InstanceStart {
  kFirst,        // the lock is ours: this process is the instance
  kAnotherRuns,  // another process of the user holds it
  kCannotStart,  // no runtime folder, or no lock could be taken (reported): running without it
                 // could mean two instances feeding the same coolers
};
InstanceStart TakeInstanceLock(platform::InstanceLock& lock, std::string* runtimeFolder);

// Blocks SIGHUP, SIGTERM and SIGINT for this thread and every thread it starts. The program does
// it at load, before any library is initialised (app/main.cpp), so it is a bare system call that
// needs nothing initialised, not even a sanitizer's runtime: a signal that arrives while the
// program starts stays pending for the loop instead of ending the process by its default action.
void BlockStopSignals();
// Undoes BlockStopSignals, for the commands that end at once and have no loop.
void UnblockStopSignals();
// Blocks the three signals (so call it before any thread exists), ignores SIGPIPE, and returns
// a non-blocking signalfd that the message loop watches for them; signals that arrived since
// BlockStopSignals are read from it. -1 (reported) when none could be made.
int TakeStopSignals();

// Whether the test commands are accepted on the control socket: only when the environment
// variable VQ_TEST_HOOKS is "1" (the tests set it), since they open any path they are given.
bool TestHooksEnabled();

// Control commands a running instance accepts on its socket.
constexpr const char* kReloadSettingsCommand = "reload-settings";
// "command 100" (exit), "command 101" (firmware check), "command 102" (software check).
constexpr const char* kWindowCommandPrefix = "command ";
// Bring the window forward (a second start of the window mode); the headless mode ignores it.
constexpr const char* kShowCommand = "show";
// "status REPLY-SOCKET": the status text goes back as one datagram to REPLY-SOCKET, which must
// lie in the runtime folder.
constexpr const char* kStatusCommand = "status";
// "desktop-start REPLY-SOCKET", from a start of the window mode that found the lock held: the
// running instance answers with one datagram to REPLY-SOCKET (in the runtime folder, as for
// the status). A window instance brings its window forward and answers kWindowShownAnswer; a
// headless instance answers kHandingOverAnswer, ends its feed after the current step and lets
// go of the lock, so that the desktop start takes the coolers over and shows its window.
constexpr const char* kDesktopStartCommand = "desktop-start";
constexpr const char* kWindowShownAnswer = "window-shown";
constexpr const char* kHandingOverAnswer = "handing-over";
// For tests, and only while TestHooksEnabled(): "test-device-change arrival|removal hid|usb
// INTERFACE-NAME" reports the change through the same entry point the udev monitor uses.
constexpr const char* kTestDeviceChangeCommand = "test-device-change";

// What a mode does with the commands that differ between the modes.
struct InstanceActions {
  std::function<void()> reloadSettings;
  std::function<void()> show;
  std::function<void(unsigned)> windowCommand;  // 100, 101 or 102
  // A desktop start asks (kDesktopStartCommand); returns the answer sent back to it.
  std::function<std::string()> desktopStart;
};

// Says the datagrams the socket refuses (unknown commands, status replies to foreign paths)
// without letting a flood of them fill the journal: the first at once, then at most one line per
// kRefusedCommandReportInterval, which also counts the ones refused since the last line. What is
// still unsaid at the end is said then. Times come from the platform clock.
class RefusedCommandReport {
 public:
  static constexpr std::chrono::seconds kRefusedCommandReportInterval{10};

  RefusedCommandReport() = default;
  ~RefusedCommandReport();
  RefusedCommandReport(const RefusedCommandReport&) = delete;
  RefusedCommandReport& operator=(const RefusedCommandReport&) = delete;

  // One datagram refused; `line` says what and why.
  void Refused(const std::string& line);

 private:
  bool saidAny_ = false;
  platform::clock::TimePoint nextLineAt_{};
  unsigned long unsaid_ = 0;  // refused since the last line
};

// Carries out one command received on the socket; refusals go to `refusals`.
void HandleControlCommand(const std::string& command, const CoolerFeed& feed, const std::string& runtimeFolder,
                          const InstanceActions& actions, RefusedCommandReport& refusals);

// The status text: coolers, firmware, sensor, unit, lit, digits last sent; one "name: value"
// line each.
std::string StatusText(const CoolerFeed& feed);

// The start of the window mode. Where another instance holds the lock it is asked what it is
// (kDesktopStartCommand): a window instance shows its window and this start ends; a headless one
// hands the coolers over, and this start waits for the lock (at most kHandOverWait) and runs.
enum class DesktopStart {
  kFirst,        // the lock is ours, nothing ran
  kTookOver,     // the lock is ours, handed over by the headless instance that ran (said in a line)
  kWindowShown,  // a window instance runs and has brought its window forward (said in a line)
  kCannotStart,  // as InstanceStart::kCannotStart, or the running instance neither answered nor
                 // let go of the lock in time (said in a line)
};
constexpr std::chrono::seconds kHandOverWait{10};
// How long one question waits for its answer before it is asked again.
constexpr std::chrono::milliseconds kDesktopStartAnswerWait{2000};
DesktopStart TakeInstanceLockForDesktop(platform::InstanceLock& lock, std::string* runtimeFolder,
                                        std::chrono::milliseconds handOverWait = kHandOverWait);

// --status: asks the running instance and prints its answer. 0 answered, 1 nothing runs (or it
// did not answer within two seconds).
int QueryStatus();

}  // namespace app
