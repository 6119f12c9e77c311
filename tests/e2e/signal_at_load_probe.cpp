// Preloaded into the program by the end-to-end tests: sends the process the signals that
// VQ_SIGNAL_AT_LOAD names ("HUP", "TERM", or both) from a library constructor, which runs while
// the program's libraries are still being initialised, before main. The variable is removed at
// once, so the processes the program starts (which inherit the preload) send nothing.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

[[gnu::constructor]] void SignalWhileLoading() {
  const char* which = std::getenv("VQ_SIGNAL_AT_LOAD");
  if (!which) return;
  const bool hangUp = std::strstr(which, "HUP") != nullptr;
  const bool terminate = std::strstr(which, "TERM") != nullptr;
  unsetenv("VQ_SIGNAL_AT_LOAD");
  if (hangUp) kill(getpid(), SIGHUP);
  if (terminate) kill(getpid(), SIGTERM);
}

}  // namespace
