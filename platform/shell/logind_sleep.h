// The system's suspend and resume, as logind announces them on the system bus: the signal
// PrepareForSleep(true) before the system sleeps and PrepareForSleep(false) after it woke. USB
// devices may have been reset or replaced meanwhile, so the program looks at them again.
#pragma once

#include <functional>
#include <memory>

namespace platform {

class SleepWatch {
 public:
  // true: the system is about to sleep; false: it has just resumed.
  using Callback = std::function<void(bool sleeping)>;

  SleepWatch();
  ~SleepWatch();
  SleepWatch(const SleepWatch&) = delete;
  SleepWatch& operator=(const SleepWatch&) = delete;

  // Connects to the system bus (the address in DBUS_SYSTEM_BUS_ADDRESS when it is set, as for
  // every D-Bus client) and subscribes to logind's PrepareForSleep. The callback runs on the
  // calling thread, from its message loop (no thread of our own). Every signal sent after Start
  // returned is seen. False, reported on standard error, when the bus cannot be reached.
  bool Start(Callback callback);
  void Stop();
  bool started() const;

 private:
  struct Connection;
  std::unique_ptr<Connection> connection_;
};

}  // namespace platform
