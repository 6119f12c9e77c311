// Drives a GLib main context from the calling thread's message loop: the context's poll
// descriptors and its next time-out become descriptor watches, and each time one fires the
// context runs one iteration (check, dispatch, prepare, query). No thread of our own is needed,
// so GLib callbacks (D-Bus method calls, name watches) run on the window's thread.
#pragma once

#include <glib.h>

#include <vector>

namespace platform {

class GlibContextPump {
 public:
  // Acquires `context` for the calling thread; the pump lives and is destroyed on that thread.
  explicit GlibContextPump(GMainContext* context);
  ~GlibContextPump();
  GlibContextPump(const GlibContextPump&) = delete;
  GlibContextPump& operator=(const GlibContextPump&) = delete;

  // Runs one iteration now and watches the descriptors it asks for; call after adding sources
  // to the context from its own thread (GLib wakes the context only for other threads' sources).
  void Iterate();
  // Dispatches whatever is ready, without waiting, until nothing is (used before tearing down).
  void Drain();

 private:
  void Watch();
  void Unwatch();

  GMainContext* context_;
  bool acquired_ = false;
  int timerFd_ = -1;
  bool prepared_ = false;
  bool inIteration_ = false;
  bool again_ = false;
  gint maxPriority_ = 0;
  std::vector<GPollFD> fds_;
  std::vector<unsigned> watches_;
};

}  // namespace platform
