// Presses outside the program's windows on X: while a watching pop-up is shown, the pointer is
// grabbed for it with owner events, so a press on our other windows arrives there as usual and a
// press anywhere else (another client, the root) reaches us instead of going by silently.
#include <algorithm>

#include "platform/x11/x11_backend.h"

namespace platform::x11 {

void X11Backend::WatchPressesOutside(HWND hwnd, bool watch) {
  CallScope scope(*this);
  outsideWatchers_.erase(std::remove(outsideWatchers_.begin(), outsideWatchers_.end(), hwnd), outsideWatchers_.end());
  if (watch && Find(hwnd) != nullptr) outsideWatchers_.push_back(hwnd);
  RefreshOutsideGrab();
}

void X11Backend::RefreshOutsideGrab() {
  if (!Usable()) return;
  // The capture's grab serves presses outside as well (they go to the capture window).
  if (captureGrab_ != nullptr && grabbing_ != None) return;
  X11Window* watcher = nullptr;
  for (auto it = outsideWatchers_.rbegin(); it != outsideWatchers_.rend() && watcher == nullptr; ++it) {
    X11Window* window = Find(*it);
    // An override-redirect window (or any window without a window manager) is viewable as soon
    // as the server has taken its map request, and a grab requested after that is served after
    // it: the grab is taken at once rather than when the map's notification comes back, so a
    // press right after the pop-up appeared is not missed.
    if (window != nullptr && window->mapped &&
        (window->viewable || window->overrideRedirect || !WindowManagerPresent())) {
      watcher = window;
    }
  }
  Display* d = x_->display();
  if (watcher == nullptr) {
    if (grabbing_ != None) XUngrabPointer(d, CurrentTime);
    grabbing_ = None;
    return;
  }
  if (grabbing_ == watcher->xid) return;
  int result = XGrabPointer(d, watcher->xid, True,
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask | LeaveWindowMask,
                            GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  grabbing_ = result == GrabSuccess ? watcher->xid : None;
}

}  // namespace platform::x11
