// Keeping one of our windows directly below another (a shadow under its parent), with or without
// a window manager: the sibling given to the server is the root's child that holds the other
// window (its frame under a window manager, the window itself without one).
#include "platform/x11/x11_backend.h"

namespace platform::x11 {

namespace {

// The child of the root that contains `window` (None when the window is gone).
Window RootChildOf(X11Display& x, Window window) {
  Window current = window;
  for (int depth = 0; depth < 64; ++depth) {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x.display(), current, &root, &parent, &children, &count)) return None;
    if (children != nullptr) XFree(children);
    if (parent == None || parent == root) return current;
    current = parent;
  }
  return None;
}

}  // namespace

void X11Backend::StackNativeWindowBelow(HWND hwnd, HWND above) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  X11Window* partner = Find(above);
  if (window == nullptr || partner == nullptr || window == partner || !Usable()) return;
  window->stackedUnder = above;
  RestackUnder(*window, *partner);
}

void X11Backend::RestackUnder(X11Window& window, X11Window& partner) {
  if (!window.mapped || !partner.mapped) return;
  // Either window may be unmapped or reparented by a window manager meanwhile: BadMatch then
  // only means there is nothing to keep in order now.
  X11Display::ErrorTrap trap(*x_);
  const Window sibling = RootChildOf(*x_, partner.xid);
  const Window self = RootChildOf(*x_, window.xid);
  if (sibling != None && self != None && sibling != self) {
    XWindowChanges changes{};
    changes.sibling = sibling;
    changes.stack_mode = Below;
    if (window.overrideRedirect || !WindowManagerPresent()) {
      XConfigureWindow(x_->display(), self, CWSibling | CWStackMode, &changes);
    } else {
      // A managed window asks its manager (ICCCM 4.1.5).
      XReconfigureWMWindow(x_->display(), window.xid, x_->screen(), CWSibling | CWStackMode, &changes);
    }
  }
  trap.Finish();
}

void X11Backend::KeepStackedUnder(HWND above) {
  X11Window* partner = Find(above);
  if (partner == nullptr) return;
  for (auto& entry : windows_) {
    if (entry.second->stackedUnder == above) RestackUnder(*entry.second, *partner);
  }
}

}  // namespace platform::x11
