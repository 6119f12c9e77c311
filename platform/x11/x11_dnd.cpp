// The x11 backend's drag and drop: set-up, the event hook and the messages both sides send.
#include "platform/x11/x11_dnd.h"

#include <poll.h>

#include "platform/core/window_api.h"
#include "platform/x11/x11_dnd_internal.h"

namespace platform::x11 {

// ---------------------------------------------------------------- set-up

X11Dnd::X11Dnd(X11Display& x, EventSink others, WindowLookup lookup)
    : x_(x), others_(std::move(others)), lookup_(std::move(lookup)) {
  // Every atom the protocol uses, interned once: looking one up later needs no round trip.
  for (const char* name : {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop",
                           "XdndFinished", "XdndSelection", "XdndTypeList", "XdndActionCopy", "XdndActionMove",
                           "XdndActionLink", "INCR", "TARGETS", "ZELVO_XDND_DATA", kUriList}) {
    atoms_[name] = x_.InternAtom(name, false);
  }
  for (const char* name : kImageTypes) atoms_[name] = x_.InternAtom(name, false);
  XSetWindowAttributes attributes{};
  selectionWindow_ =
      XCreateWindow(x_.display(), x_.root(), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
}

X11Dnd::~X11Dnd() {
  if (in_) EndIncoming(true);
  if (x_.lost()) return;
  if (selectionWindow_ != None) XDestroyWindow(x_.display(), selectionWindow_);
}

void X11Dnd::AnnounceWindow(Window xid) {
  long version = kVersion;
  XChangeProperty(x_.display(), xid, AtomOf("XdndAware"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<unsigned char*>(&version), 1);
}

void X11Dnd::SendClient(Window to, ::Atom type, long l0, long l1, long l2, long l3, long l4) {
  std::lock_guard<std::recursive_mutex> guard(BackendCallLock());
  if (x_.lost()) return;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = to;
  event.xclient.message_type = type;
  event.xclient.format = 32;
  event.xclient.data.l[0] = l0;
  event.xclient.data.l[1] = l1;
  event.xclient.data.l[2] = l2;
  event.xclient.data.l[3] = l3;
  event.xclient.data.l[4] = l4;
  // The window is another program's and may be gone: its error is ours to swallow.
  X11Display::ErrorTrap trap(x_);
  XSendEvent(x_.display(), to, False, NoEventMask, &event);
  trap.Finish();
}

bool X11Dnd::WaitFor(const std::function<bool(const XEvent&)>& match, XEvent* out, int timeoutMs) {
  Display* d = x_.display();
  const long deadline = Now() + timeoutMs;
  struct Arg {
    const std::function<bool(const XEvent&)>* match;
  } arg{&match};
  auto predicate = [](Display*, XEvent* event, XPointer p) -> Bool {
    return (*reinterpret_cast<Arg*>(p)->match)(*event) ? True : False;
  };
  for (;;) {
    if (x_.lost()) return false;
    if (XCheckIfEvent(d, out, predicate, reinterpret_cast<XPointer>(&arg))) return true;
    const long left = deadline - Now();
    if (left <= 0) return false;
    pollfd fd{x_.fd(), POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(left)) > 0) XEventsQueued(d, QueuedAfterReading);
  }
}

bool X11Dnd::HandleEvent(XEvent& event) {
  if (event.type == SelectionRequest) {
    if (event.xselectionrequest.owner != selectionWindow_) return false;
    OnSelectionRequest(event.xselectionrequest);
    return true;
  }
  if (event.type != ClientMessage) return false;
  XClientMessageEvent& message = event.xclient;
  const ::Atom type = message.message_type;
  const bool ours = type == AtomOf("XdndEnter") || type == AtomOf("XdndPosition") || type == AtomOf("XdndLeave") ||
                    type == AtomOf("XdndDrop") || type == AtomOf("XdndStatus") || type == AtomOf("XdndFinished");
  if (!ours) return false;
  // Malformed messages are dropped here: a wrong format or a window that is not a target of ours.
  if (message.format != 32) return true;
  if (type == AtomOf("XdndStatus")) {
    OnStatus(message);
  } else if (type == AtomOf("XdndFinished")) {
    OnFinished(message);
  } else if (HWND hwnd = lookup_(message.window)) {
    // The window's drop target is called on the window's thread, outside the backend's lock;
    // a flood beyond kMaxPending waiting messages is dropped.
    if (pending_.size() < kMaxPending) {
      pending_.push_back(message);
      PostMessageW(hwnd, WM_PLATFORM_DRAGDROP, 0, 0);
    }
  }
  return true;
}

}  // namespace platform::x11
