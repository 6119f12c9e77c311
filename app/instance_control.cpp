/*
 * Keeps one running instance per user and lets later starts talk to it. A lock file and a control
 * socket in the user's runtime folder are shared by every start. TakeInstanceLock decides whether
 * this process runs, and TakeStopSignals turns the stop signals into readable events on a
 * signalfd. HandleControlCommand sends each received datagram to an InstanceActions callback, or
 * answers to a reply socket confined to the runtime folder, and RefusedCommandReport rate-limits
 * the lines about refused datagrams. TakeInstanceLockForDesktop and QueryStatus are the client
 * side: they listen on a private reply socket, send a command to the running instance's socket and
 * wait a bounded time for its answer.
 */
#include "app/instance_control.h"

#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <optional>
#include <sstream>

#include "app/app_identity.h"
#include "app/event_log.h"
#include "app/feed_events.h"
#include "platform/base/report.h"
#include "platform/system/control_channel.h"
#include "platform/system/device_notification.h"
#include "platform/system/runtime_folder.h"

namespace app {

namespace {

// The lock and socket names both come from the title, so every instance with the same title meets
// on the same two paths.
std::string TitleUtf8() { return platform::ToUtf8(kAppTitle); }

// How long QueryStatus polls its reply socket for the running instance's status text.
constexpr int kStatusWaitMs = 2000;

// Answers go only to sockets in our own runtime folder, never to any path a datagram names.
bool ReplyPathAllowed(const std::string& reply, const std::string& runtimeFolder) {
  // The path must start with the folder and a slash, contain no "/.." and have no further slash,
  // so it names a socket directly inside the folder: with folder "/run/user/1000",
  // "/run/user/1000/status-42.socket" passes, while "/run/user/1000/sub/x" and "/tmp/x" fail.
  const std::string folder = runtimeFolder + "/";
  return reply.rfind(folder, 0) == 0 && reply.find("/..") == std::string::npos &&
         reply.find('/', folder.size()) == std::string::npos;
}

}  // namespace

std::string InstanceLockPath(const std::string& runtimeFolder) { return runtimeFolder + "/" + TitleUtf8() + ".lock"; }
std::string ControlSocketPath(const std::string& runtimeFolder) {
  return runtimeFolder + "/" + TitleUtf8() + ".socket";
}

InstanceStart TakeInstanceLock(platform::InstanceLock& lock, std::string* runtimeFolder) {
  *runtimeFolder = platform::UserRuntimeFolder(kRuntimeFallbackName);
  if (runtimeFolder->empty()) return InstanceStart::kCannotStart;
  switch (lock.Acquire(InstanceLockPath(*runtimeFolder))) {
    case platform::InstanceLock::Outcome::kHeldByAnother:
      return InstanceStart::kAnotherRuns;
    case platform::InstanceLock::Outcome::kUnavailable:
      platform::ReportSystemFailure("the single-instance lock cannot be taken in " + *runtimeFolder + "; not starting");
      return InstanceStart::kCannotStart;
    case platform::InstanceLock::Outcome::kAcquired:
      break;
  }
  return InstanceStart::kFirst;
}

namespace {

// The signals that end the process; the blocking, unblocking and signalfd code all read this list,
// so they always agree.
constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT};

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (const int stop : kStopSignals) sigaddset(&signals, stop);
  return signals;
}

}  // namespace

void BlockStopSignals() {
  uint64_t mask = 0;  // the kernel's signal set: bit n-1 for signal n
  // Builds the kernel mask by hand for the raw rt_sigprocmask call, which changes only the calling
  // thread's mask: SIGHUP (1) sets bit 0, SIGINT (2) bit 1, SIGTERM (15) bit 14.
  for (const int stop : kStopSignals) mask |= uint64_t{1} << (stop - 1);
  syscall(SYS_rt_sigprocmask, SIG_BLOCK, &mask, nullptr, sizeof mask);
}

void UnblockStopSignals() {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

bool TestHooksEnabled() {
  // The test device-change command is honoured only when this variable is exactly "1".
  const char* value = std::getenv("VQ_TEST_HOOKS");
  return value && std::string(value) == "1";
}

int TakeStopSignals() {
  const sigset_t signals = StopSignals();
  // The signals must be blocked before they can be read from the signalfd; threads created after
  // this inherit the block.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // Writing to a socket whose reader is gone then fails with an error instead of ending the
  // process.
  signal(SIGPIPE, SIG_IGN);
  const int signalFd = signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC);
  // On failure the negative descriptor is still returned; the caller has to check it.
  if (signalFd < 0) platform::ReportSystemFailure("signalfd failed: ", static_cast<unsigned long>(errno));
  return signalFd;
}

std::string StatusText(const CoolerFeed& feed) {
  std::ostringstream text;
  const std::vector<CoolerFeed::CoolerInfo> coolers = feed.CoolersFound();
  text << "coolers: " << coolers.size() << "\n";
  for (size_t i = 0; i < coolers.size(); ++i) {
    char release[16];
    // Only the low 16 bits are printed, as four hex digits: 0x102 becomes "0102".
    std::snprintf(release, sizeof release, "%04x", static_cast<unsigned>(coolers[i].releaseNumber) & 0xFFFFu);
    text << "cooler " << i + 1 << ": " << coolers[i].path << " (USB release " << release << ")\n";
  }
  const int firmware = feed.LastFirmwareVersion();
  text << "firmware: " << (firmware < 0 ? std::string("not read yet") : FirmwareVersionText(firmware)) << "\n";
  const FeedSettings settings = feed.CurrentSettings();
  // deviceType 0 is CPU and any other value GPU; tempeType 1 is Fahrenheit and any other value
  // Celsius.
  text << "sensor: " << (settings.deviceType == 0 ? "CPU" : "GPU") << "\n";
  text << "unit: " << (settings.tempeType == 1 ? "Fahrenheit" : "Celsius") << "\n";
  text << "lit: " << (settings.ledSwitch == 1 ? "yes" : "no") << "\n";
  const std::string digits = feed.LastDigits();
  text << "digits: " << (digits.empty() ? std::string("none sent yet") : digits) << "\n";
  return text.str();
}

RefusedCommandReport::~RefusedCommandReport() {
  // Refusals still counted at destruction get one last line, so no count is lost.
  if (unsaid_ > 0)
    platform::ReportSystemFailure(std::to_string(unsaid_) + " more control datagram" + (unsaid_ == 1 ? "" : "s") +
                        " refused since the last line about them");
}

void RefusedCommandReport::Refused(const std::string& line) {
  const platform::clock::TimePoint now = platform::clock::Now();
  // The first refusal is always reported; later ones inside the interval are only counted, and the
  // first one after it carries the count. With three refusals inside one interval, the first is
  // printed, two are counted, and the next line ends "(and 2 more ...)".
  if (saidAny_ && now < nextLineAt_) {
    ++unsaid_;
    return;
  }
  if (unsaid_ > 0)
    platform::ReportSystemFailure(line + " (and " + std::to_string(unsaid_) + " more refused since the last line about them)");
  else
    platform::ReportSystemFailure(line);
  saidAny_ = true;
  unsaid_ = 0;
  nextLineAt_ = now + kRefusedCommandReportInterval;
}

void HandleControlCommand(const std::string& command, const CoolerFeed& feed, const std::string& runtimeFolder,
                          const InstanceActions& actions, RefusedCommandReport& refusals) {
  // Exact commands are matched first, then the prefixed ones; an absent callback makes its command
  // do nothing, without a refusal line.
  if (command == kReloadSettingsCommand) {
    if (actions.reloadSettings) actions.reloadSettings();
    return;
  }
  if (command == kShowCommand) {
    if (actions.show) actions.show();
    return;
  }
  if (command.rfind(kWindowCommandPrefix, 0) == 0) {
    const std::string id = command.substr(std::string(kWindowCommandPrefix).size());
    // Only window ids 100 to 102 are passed on, so std::stoul always sees one of these three
    // strings.
    if ((id == "100" || id == "101" || id == "102") && actions.windowCommand) actions.windowCommand(std::stoul(id));
    return;
  }
  const std::string statusPrefix = std::string(kStatusCommand) + " ";
  if (command.rfind(statusPrefix, 0) == 0) {
    const std::string reply = command.substr(statusPrefix.size());
    if (!ReplyPathAllowed(reply, runtimeFolder)) {
      refusals.Refused("status reply path refused: " + EscapeOutsideText(reply, 80));
      return;
    }
    // Never waits: the loop must not stall on a client that does not read its answer.
    platform::ControlChannel::Deliver(reply, StatusText(feed), 0);
    return;
  }
  const std::string desktopStartPrefix = std::string(kDesktopStartCommand) + " ";
  // Without a desktopStart action this command skips this branch and goes on to the word parsing
  // below.
  if (command.rfind(desktopStartPrefix, 0) == 0 && actions.desktopStart) {
    const std::string reply = command.substr(desktopStartPrefix.size());
    if (!ReplyPathAllowed(reply, runtimeFolder)) {
      refusals.Refused("desktop start reply path refused: " + EscapeOutsideText(reply, 80));
      return;
    }
    platform::ControlChannel::Deliver(reply, actions.desktopStart(), 0);
    return;
  }
  std::istringstream words(command);
  std::string verb, kind, interfaceClass, name;
  words >> verb >> kind >> interfaceClass;
  // The test command's name is the rest of the line with leading blanks dropped, so it may contain
  // spaces.
  std::getline(words >> std::ws, name);
  if (verb == kTestDeviceChangeCommand && TestHooksEnabled() && (kind == "arrival" || kind == "removal") &&
      (interfaceClass == "hid" || interfaceClass == "usb")) {
    const UINT event = kind == "arrival" ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
    const GUID& guid =
        interfaceClass == "hid" ? GUID_DEVINTERFACE_HID : GUID_DEVINTERFACE_USB_DEVICE;
    platform::ReportDeviceChange(event, platform::MakeDeviceInterfaceRecord(guid, platform::FromUtf8(name).c_str()));
    return;
  }
  refusals.Refused("unknown control command ignored: " + EscapeOutsideText(command, 80));
}

namespace {

// Between two tries of the lock while the running instance starts, or ends after handing over.
constexpr std::chrono::milliseconds kLockRetryPause{50};

// Clamped at zero, because a negative poll timeout would wait without end.
int MillisecondsUntil(std::chrono::steady_clock::time_point when) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(when - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

}  // namespace

// Another instance holds the lock: asks it, through the control socket, to show its window or hand
// over, and retries the lock every kLockRetryPause until handOverWait has passed. Taking the lock
// gives kFirst, or kTookOver once a hand-over was promised; a window-shown answer gives
// kWindowShown, and the deadline gives kCannotStart.
DesktopStart TakeInstanceLockForDesktop(platform::InstanceLock& lock, std::string* runtimeFolder,
                                        std::chrono::milliseconds handOverWait) {
  switch (TakeInstanceLock(lock, runtimeFolder)) {
    case InstanceStart::kFirst:
      return DesktopStart::kFirst;
    case InstanceStart::kCannotStart:
      return DesktopStart::kCannotStart;
    case InstanceStart::kAnotherRuns:
      break;
  }
  const std::string& runtime = *runtimeFolder;
  // The pid keeps concurrent starts' sockets apart, and the socket lies directly in the runtime
  // folder so it passes the other side's reply-path check.
  const std::string replyPath = runtime + "/desktop-start-" + std::to_string(getpid()) + ".socket";
  platform::ControlChannel reply;
  if (!reply.Listen(replyPath)) {
    platform::ReportSystemFailure("desktop start reply socket unavailable: " + replyPath + "; not starting");
    return DesktopStart::kCannotStart;
  }
  const std::string question = std::string(kDesktopStartCommand) + " " + replyPath;
  const auto deadline = std::chrono::steady_clock::now() + handOverWait;
  bool handingOver = false;
  // When the question was last delivered; a new one goes out once its answer is overdue.
  std::optional<std::chrono::steady_clock::time_point> askedAt;
  for (;;) {
    switch (lock.Acquire(InstanceLockPath(runtime))) {
      case platform::InstanceLock::Outcome::kAcquired:
        reply.Close();
        if (!handingOver) return DesktopStart::kFirst;  // it ended on its own meanwhile
        LogEvent("took the coolers over from the headless feed, which has ended");
        return DesktopStart::kTookOver;
      case platform::InstanceLock::Outcome::kUnavailable:
        platform::ReportSystemFailure("the single-instance lock cannot be taken in " + runtime + "; not starting");
        return DesktopStart::kCannotStart;
      case platform::InstanceLock::Outcome::kHeldByAnother:
        break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    // Nobody listens while the instance is still starting, or already ending: asked again. Also
    // after a hand-over was promised: another start may have taken the lock meanwhile, and its
    // window instance answers.
    if ((!askedAt || now - *askedAt >= kDesktopStartAnswerWait) &&
        platform::ControlChannel::Deliver(ControlSocketPath(runtime), question, 0) ==
            platform::ControlChannel::Delivery::kDelivered)
      askedAt = now;
    pollfd fd{reply.fd(), POLLIN, 0};
    // Waits the retry pause, or less near the deadline: with 30 ms left, poll gets 30.
    const int wait = std::min<int>(static_cast<int>(kLockRetryPause.count()), MillisecondsUntil(deadline));
    std::string answer;
    if (poll(&fd, 1, wait) > 0 && reply.Receive(&answer)) {
      if (answer == kWindowShownAnswer) {
        reply.Close();
        std::fprintf(stderr, "velmora-quillon: already running for this user: its window is brought forward\n");
        return DesktopStart::kWindowShown;
      }
      // Not a result yet: the loop keeps retrying the lock until the feed ends and releases it.
      if (answer == kHandingOverAnswer) handingOver = true;
    }
  }
  reply.Close();
  platform::ReportSystemFailure(
      handingOver ? "the headless feed did not end within " + std::to_string(handOverWait.count()) + " ms; not starting"
                  : "another instance of this user holds the lock but does not answer (is it stopped?); not starting");
  return DesktopStart::kCannotStart;
}

// The return value is the exit status: 0 only when a status text arrived and was printed.
int QueryStatus() {
  const std::string runtime = platform::UserRuntimeFolder(kRuntimeFallbackName);
  if (runtime.empty()) return 1;
  const std::string replyPath = runtime + "/status-" + std::to_string(getpid()) + ".socket";
  platform::ControlChannel reply;
  if (!reply.Listen(replyPath)) {
    platform::ReportSystemFailure("status reply socket unavailable: " + replyPath);
    return 1;
  }
  int result = 1;
  // A failed send is taken to mean that no instance is listening.
  if (!platform::ControlChannel::Send(ControlSocketPath(runtime), std::string(kStatusCommand) + " " + replyPath)) {
    std::fprintf(stderr, "velmora-quillon: not running\n");
  } else {
    pollfd fd{reply.fd(), POLLIN, 0};
    std::string text;
    if (poll(&fd, 1, kStatusWaitMs) > 0 && reply.Receive(&text)) {
      std::fputs(text.c_str(), stdout);
      result = 0;
    } else {
      std::fprintf(stderr, "velmora-quillon: the running instance did not answer\n");
    }
  }
  reply.Close();  // removes the reply socket too
  return result;
}

}  // namespace app
