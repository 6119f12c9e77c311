/*
 * Implements the X11 backend: it opens the default display, turns on detectable key repeat, Xkb
 * map events and root-window property events, opens an input method without a server, and makes a
 * hidden wake window and a drag-and-drop helper. Native windows live in two maps kept in step:
 * windows_ owns each X11Window by HWND, and byXid_ points to the same objects by X window id.
 * Every method that calls Xlib first checks Usable(); after the display is lost, GCs, input
 * contexts and the input method are handed to KeepAfterLoss instead of being freed. Whether a
 * window is mapped is derived in UpdateMapping from wantVisible, zeroSized and minimized, and
 * focus asked for before a window is viewable is held back through focusOnMap.
 */
#include "platform/x11/x11_backend.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/base/report.h"
#include "platform/core/input.h"
#include "platform/x11/x11.h"
#include "platform/x11/x11_hints.h"
#include "platform/x11/x11_icon.h"
#include "platform/x11/x11_present.h"

namespace platform {

std::unique_ptr<Backend> CreateX11Backend() {
  std::unique_ptr<x11::X11Display> display = x11::X11Display::Open(nullptr);
  // A display that cannot be opened gives no backend at all, so callers must cope with null.
  if (display == nullptr) return nullptr;
  return std::make_unique<x11::X11Backend>(std::move(display));
}

}  // namespace platform

namespace platform::x11 {

X11Backend::X11Backend(std::unique_ptr<X11Display> display) : x_(std::move(display)) {
  Display* d = x_->display();
  // Key repeats arrive as presses only, so a held key does not look like press-release pairs.
  Bool detectable = False;
  XkbSetDetectableAutoRepeat(d, True, &detectable);
  int opcode = 0, errorBase = 0, major = XkbMajorVersion, minor = XkbMinorVersion;
  // On success xkbEventBase_ holds the first event code of the Xkb extension, which Xkb events are
  // told apart by.
  if (XkbQueryExtension(d, &opcode, &xkbEventBase_, &errorBase, &major, &minor)) {
    // Keyboard mapping changes, so that keys bound for a moment are read while bound.
    XkbSelectEvents(d, XkbUseCoreKbd, XkbMapNotifyMask, XkbMapNotifyMask);
  } else {
    // -1 marks that Xkb is absent; no X event code is negative, so nothing matches it.
    xkbEventBase_ = -1;
  }
  // The work area and the screen size are announced on the root window.
  XSelectInput(d, x_->root(), PropertyChangeMask | StructureNotifyMask);
  // Text comes through Xlib's own compose handling; an input-method server is never asked.
  XSetLocaleModifiers("@im=none");
  // May be null when Xlib has no input method; the window code and the destructor test for null
  // before using it.
  inputMethod_ = XOpenIM(d, nullptr, nullptr, nullptr);
  XSetWindowAttributes attributes{};
  // The wake window is not mapped; it only serves as the destination of the ClientMessage that
  // FinishCall sends.
  wakeWindow_ = XCreateWindow(d, x_->root(), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
  // The helper gets two callbacks: one feeds events back through HandleEvent, the other turns an X
  // id into its HWND through FindX, giving null for windows that are not ours.
  dnd_ = std::make_unique<X11Dnd>(
      *x_, [this](XEvent& event) { HandleEvent(event); },
      [this](Window xid) { X11Window* window = FindX(xid); return window != nullptr ? window->hwnd : nullptr; });
  InstallDragDropBackend(dnd_.get());
  XFlush(d);
}

X11Backend::~X11Backend() {
  // Removed before dnd_ is freed, so no pointer to a destroyed helper stays installed.
  RemoveDragDropBackend(dnd_.get());
  dnd_.reset();
  // After a loss Xlib may not be called again (see x11_display.h): its objects are kept.
  if (!Usable()) {
    for (auto& [hwnd, window] : windows_) {
      X11Display::KeepAfterLoss(window->gc);
      X11Display::KeepAfterLoss(window->inputContext);
    }
    X11Display::KeepAfterLoss(inputMethod_);
    return;
  }
  Display* d = x_->display();
  // For each window the input context and GC go before the X window they belong to.
  for (auto& [hwnd, window] : windows_) {
    if (window->inputContext != nullptr) XDestroyIC(window->inputContext);
    XFreeGC(d, window->gc);
    XDestroyWindow(d, window->xid);
  }
  if (wakeWindow_ != None) XDestroyWindow(d, wakeWindow_);
  cursors_.Release(d);
  if (inputMethod_ != nullptr) XCloseIM(inputMethod_);
  // Waits until the server has handled every request above.
  XSync(d, False);
}

X11Window* X11Backend::Find(HWND hwnd) const {
  // The pointer stays valid only until DestroyNativeWindow erases the entry from windows_.
  auto found = windows_.find(hwnd);
  return found == windows_.end() ? nullptr : found->second.get();
}

X11Window* X11Backend::FindX(Window xid) const {
  // byXid_ owns nothing; its pointers point into windows_.
  auto found = byXid_.find(xid);
  return found == byXid_.end() ? nullptr : found->second;
}

Window X11Backend::NativeWindowOf(HWND hwnd) const {
  X11Window* window = Find(hwnd);
  return window == nullptr ? None : window->xid;
}

// False once the display is lost; the other methods check it before calling Xlib.
bool X11Backend::Usable() const { return !x_->lost(); }

// Events already read into Xlib's queue do not make the connection's fd readable, so a loop
// waiting on EventFd would sleep on them; the ClientMessage sent to our own wake window comes back
// from the server and wakes it.
void X11Backend::FinishCall() {
  if (!Usable()) return;
  Display* d = x_->display();
  // Inside PumpEvents the queue is drained before the pump returns.
  if (pumping_ == 0 && XEventsQueued(d, QueuedAlready) > 0) {
    XEvent wake{};
    wake.xclient.type = ClientMessage;
    wake.xclient.window = wakeWindow_;
    wake.xclient.message_type = x_->atom(kPlatformWake);
    wake.xclient.format = 32;
    // An empty event mask sends it to the window's creator: us.
    XSendEvent(d, wakeWindow_, False, 0, &wake);
  }
  // Sends any requests still buffered, whether or not a wake event was queued.
  XFlush(d);
}

bool X11Backend::WindowManagerPresent() {
  // wmKnown_ is -1 until first asked, then holds 1 or 0; the answer is cached and never asked
  // again here.
  if (wmKnown_ < 0) wmKnown_ = WindowManagerRunning(*x_) ? 1 : 0;
  return wmKnown_ == 1;
}

RECT X11Backend::ScreenRect() {
  // After a loss an empty rectangle is returned rather than stale sizes.
  if (!Usable()) return RECT{0, 0, 0, 0};
  return RECT{0, 0, x_->screenWidth(), x_->screenHeight()};
}

RECT X11Backend::WorkArea() {
  CallScope scope(*this);
  if (!Usable()) return RECT{0, 0, 0, 0};
  return ReadWorkArea(*x_);
}

bool X11Backend::CreateNativeWindow(HWND hwnd, const NativeWindowInfo& info) {
  CallScope scope(*this);
  // A second native window for the same HWND is refused.
  if (!Usable() || Find(hwnd) != nullptr) return false;
  // An owner that is not one of our windows is treated as none.
  X11Window* owner = info.hints.owner != nullptr ? Find(info.hints.owner) : nullptr;
  auto window = std::make_unique<X11Window>();
  window->hwnd = hwnd;
  window->rect = info.rect;
  // For example {10, 10, 10, 50} has width 0, so the window is kept unmapped by UpdateMapping.
  window->zeroSized = info.rect.right <= info.rect.left || info.rect.bottom <= info.rect.top;
  window->hints = info.hints;
  window->passThrough = info.hints.clickThrough;
  // X errors arrive asynchronously; the trap catches any raised by creating the window and its GC,
  // and Finish returns the error code or 0.
  X11Display::ErrorTrap trap(*x_);
  window->xid = CreateXWindow(*x_, info, owner != nullptr ? owner->xid : None, &window->overrideRedirect);
  if (window->xid != None) window->gc = XCreateGC(x_->display(), window->xid, 0, nullptr);
  int error = trap.Finish();
  if (window->xid == None || error != 0) {
    if (error != 0) ReportSystemFailure("x11: creating a window failed, code ", static_cast<unsigned long>(error));
    if (window->xid != None && Usable()) {
      if (window->gc != nullptr) XFreeGC(x_->display(), window->gc);
      XDestroyWindow(x_->display(), window->xid);
    } else {
      X11Display::KeepAfterLoss(window->gc);
    }
    return false;
  }
  if (inputMethod_ != nullptr) {
    // Asks for no pre-edit or status area; a null result leaves the window without an input
    // context, which later code tests for.
    window->inputContext = XCreateIC(inputMethod_, XNInputStyle, XIMPreeditNothing | XIMStatusNothing,
                                     XNClientWindow, window->xid, XNFocusWindow, window->xid, nullptr);
  }
  // Pop-ups are not announced to the drag-and-drop helper.
  if (!info.hints.popup) dnd_->AnnounceWindow(window->xid);
  // Both maps are filled only once creation has fully succeeded.
  byXid_[window->xid] = window.get();
  windows_[hwnd] = std::move(window);
  return true;
}

void X11Backend::DestroyNativeWindow(HWND hwnd) {
  CallScope scope(*this);
  auto found = windows_.find(hwnd);
  if (found == windows_.end()) return;
  X11Window& window = *found->second;
  if (Usable()) {
    if (window.inputContext != nullptr) XDestroyIC(window.inputContext);
    XFreeGC(x_->display(), window.gc);
    XDestroyWindow(x_->display(), window.xid);
  } else {
    // After a loss Xlib may not be called again (see x11_display.h).
    X11Display::KeepAfterLoss(window.gc);
    X11Display::KeepAfterLoss(window.inputContext);
  }
  // Every member that names this window is cleared, so no later call uses a destroyed id or HWND.
  if (pointerWindow_ == window.xid) pointerWindow_ = None;
  if (cursorDefinedOn_ == window.xid) cursorDefinedOn_ = None;
  if (grabbing_ == window.xid) grabbing_ = None;
  if (systemMove_ == hwnd) systemMove_ = nullptr;
  if (captureGrab_ == hwnd) captureGrab_ = nullptr;
  byXid_.erase(window.xid);
  windows_.erase(found);
  outsideWatchers_.erase(std::remove(outsideWatchers_.begin(), outsideWatchers_.end(), hwnd), outsideWatchers_.end());
  // The window just removed may have been the one holding the outside grab.
  RefreshOutsideGrab();
}

void X11Backend::UpdateMapping(X11Window& window) {
  if (!Usable()) return;
  Display* d = x_->display();
  // Without a window manager nobody keeps an iconified window: it is simply not shown.
  bool shouldMap = window.wantVisible && !window.zeroSized && !window.minimized;
  // For example wantVisible true, zeroSized false and minimized true gives shouldMap false, and a
  // mapped window is withdrawn.
  if (shouldMap == window.mapped) return;
  if (shouldMap) {
    XMapWindow(d, window.xid);
    // Pop-ups and topmost windows open above everything else.
    if (window.overrideRedirect || window.hints.topmost) XRaiseWindow(d, window.xid);
    window.mapped = true;
    // A newly mapped window may change which window should hold the outside grab.
    RefreshOutsideGrab();
  } else {
    // Withdraw (not just unmap) so a window manager forgets the window until it is shown again.
    XWithdrawWindow(d, window.xid, x_->screen());
    // Cleared at once; FocusNow and GrabPointer test viewable before acting.
    window.viewable = false;
    if (pointerWindow_ == window.xid) pointerWindow_ = None;
  }
  window.mapped = shouldMap;
}

void X11Backend::FocusNow(X11Window& window) {
  if (window.hints.noActivate || !Usable()) return;
  // Focus is deferred until the window becomes viewable.
  if (!window.viewable) {
    window.focusOnMap = true;
    return;
  }
  // With a window manager that supports _NET_ACTIVE_WINDOW the manager is asked; otherwise focus
  // is set directly.
  if (!window.overrideRedirect && WindowManagerPresent() && WindowManagerSupports(*x_, x_->atom(kNetActiveWindow))) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window.xid;
    event.xclient.message_type = x_->atom(kNetActiveWindow);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1;  // a normal application asks
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x_->display(), x_->root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return;
  }
  // The window may have been unmapped meanwhile by someone else: BadMatch is not a failure here.
  X11Display::ErrorTrap trap(*x_);
  // The serial of the focus request about to go out; 0 is kept instead when the trap caught an
  // error.
  const unsigned long serial = NextRequest(x_->display());
  XSetInputFocus(x_->display(), window.xid, RevertToParent, CurrentTime);
  const bool sent = trap.Finish() == 0;
  window.focusRequestSerial = sent ? serial : 0;
  window.focusOverruled = false;
}

void X11Backend::ShowNativeWindow(HWND hwnd, bool show, bool activate) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  if (window == nullptr) return;
  window->wantVisible = show;
  if (show) window->minimized = false;
  // Read before UpdateMapping, which changes mapped.
  bool wasMapped = window->mapped;
  UpdateMapping(*window);
  if (show && activate) {
    // An already shown window is raised and focused now; a newly mapped one gets focus when it
    // becomes viewable.
    if (wasMapped) {
      RaiseNativeWindow(hwnd, true);
    } else {
      window->focusOnMap = true;
    }
  }
}

void X11Backend::MoveNativeWindow(HWND hwnd, const RECT& screenRect) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  if (window == nullptr || !Usable()) return;
  window->rect = screenRect;
  window->zeroSized = screenRect.right <= screenRect.left || screenRect.bottom <= screenRect.top;
  // Records the serial of the move request about to be sent.
  window->lastMoveSerial = NextRequest(x_->display());
  // X refuses zero sizes, so each side is at least 1: {0, 0, 0, 20} sends 1 by 20 and the window
  // is then withdrawn as zero-sized.
  XMoveResizeWindow(x_->display(), window->xid, screenRect.left, screenRect.top,
                    static_cast<unsigned>(std::max<int>(1, screenRect.right - screenRect.left)),
                    static_cast<unsigned>(std::max<int>(1, screenRect.bottom - screenRect.top)));
  // Size hints are written only for windows a manager may handle.
  if (!window->overrideRedirect) WriteSizeHints(*x_, window->xid, screenRect);
  UpdateMapping(*window);
}

void X11Backend::SetNativeTitle(HWND hwnd, const std::wstring& title) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  if (window == nullptr || !Usable()) return;
  WriteTitle(*x_, window->xid, title);
}

void X11Backend::SetNativeIcon(HWND hwnd, const std::vector<const Bitmap*>& sizes) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  if (window == nullptr || !Usable()) return;
  WriteIcon(*x_, window->xid, sizes);
}

void X11Backend::SetNativeHints(HWND hwnd, const NativeWindowHints& hints) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  if (window == nullptr || !Usable()) return;
  Display* d = x_->display();
  window->hints = hints;
  bool wantOverride = WantsOverrideRedirect(hints);
  bool remap = false;
  // Changing override-redirect on a shown window withdraws it first and maps it again after the
  // hints are written.
  if (wantOverride != window->overrideRedirect) {
    // Override-redirect takes effect at the next map; a shown window is mapped again.
    if (window->mapped) {
      XWithdrawWindow(d, window->xid, x_->screen());
      window->mapped = false;
      window->viewable = false;
      remap = true;
    }
    XSetWindowAttributes attributes{};
    attributes.override_redirect = wantOverride ? True : False;
    XChangeWindowAttributes(d, window->xid, CWOverrideRedirect, &attributes);
    window->overrideRedirect = wantOverride;
  }
  X11Window* owner = hints.owner != nullptr ? Find(hints.owner) : nullptr;
  // Computed after a possible withdraw, so a window withdrawn just above counts as unmapped.
  bool managedAndMapped = window->mapped && !window->overrideRedirect && WindowManagerPresent();
  WriteHints(*x_, window->xid, hints, owner != nullptr ? owner->xid : None, managedAndMapped);
  // The input pass-through is changed only when it differs from what was last set.
  if (hints.clickThrough != window->passThrough) {
    SetInputPassThrough(*x_, window->xid, hints.clickThrough);
    window->passThrough = hints.clickThrough;
  }
  if (remap) UpdateMapping(*window);
  // A topmost window is raised on every hints update while mapped.
  if (window->mapped && hints.topmost) XRaiseWindow(d, window->xid);
}

void X11Backend::SetNativeMinimized(HWND hwnd, bool minimized) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  if (window == nullptr || !Usable()) return;
  // With a manager the window stays mapped in our state; UpdateMapping is skipped so it is not
  // withdrawn.
  if (minimized && !window->overrideRedirect && window->mapped && WindowManagerPresent()) {
    // The window manager iconifies (and keeps the window mapped in its own sense).
    window->minimized = true;
    XIconifyWindow(x_->display(), window->xid, x_->screen());
    return;
  }
  window->minimized = minimized;
  // Without a manager, un-minimizing a mapped window maps and raises it again.
  if (!minimized && window->mapped) XMapRaised(x_->display(), window->xid);
  UpdateMapping(*window);
}

void X11Backend::RaiseNativeWindow(HWND hwnd, bool activate) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  if (window == nullptr || !Usable()) return;
  XRaiseWindow(x_->display(), window->xid);
  KeepStackedUnder(hwnd);
  if (activate) FocusNow(*window);
}

void X11Backend::PresentWindow(HWND hwnd, const Bitmap& pixels, const RECT& dirty) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  if (window == nullptr || !Usable()) return;
  // An ordinary window shows no alpha: drawing may leave alpha 0 where it put colour.
  PutPixels(*x_, window->xid, window->gc, pixels, dirty, true);
}

void X11Backend::PresentLayered(HWND hwnd, const Bitmap& pixels) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  // Kept for exposures, so the copy below runs on every present.
  if (window == nullptr || !Usable()) return;
  // Kept for exposures: a layered window is not asked to paint again.
  if (window->layeredPixels == nullptr || window->layeredPixels->width() != pixels.width() ||
      window->layeredPixels->height() != pixels.height()) {
    // Reallocated only when the size changes.
    window->layeredPixels = std::make_unique<Bitmap>(pixels.width(), pixels.height());
  }
  // Flushed before the rows are read directly.
  pixels.Flush();
  for (int y = 0; y < pixels.height(); ++y) {
    // Four bytes per pixel, multiplied as size_t: a row 800 pixels wide copies 3200 bytes.
    std::memcpy(window->layeredPixels->row(y), pixels.row(y), static_cast<std::size_t>(pixels.width()) * 4);
  }
  // Marked dirty because its rows were written directly.
  window->layeredPixels->MarkDirty();
  PutPixels(*x_, window->xid, window->gc, pixels, RECT{0, 0, pixels.width(), pixels.height()}, false);
}

void X11Backend::SetNativeShape(HWND hwnd, const RECT* rects, int count) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  if (window == nullptr || !Usable()) return;
  int eventBase = 0, errorBase = 0;
  // Without the Shape extension the call does nothing.
  if (!XShapeQueryExtension(x_->display(), &eventBase, &errorBase)) return;
  if (count <= 0 || rects == nullptr) {
    // No rectangles resets the shape, so the window is a plain rectangle again.
    XShapeCombineMask(x_->display(), window->xid, ShapeBounding, 0, 0, None, ShapeSet);
    return;
  }
  std::vector<XRectangle> shape;
  shape.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const RECT& r = rects[i];
    // Empty rectangles are skipped.
    if (r.right <= r.left || r.bottom <= r.top) continue;
    shape.push_back(XRectangle{static_cast<short>(r.left), static_cast<short>(r.top),
                               static_cast<unsigned short>(r.right - r.left),
                               static_cast<unsigned short>(r.bottom - r.top)});
  }
  XShapeCombineRectangles(x_->display(), window->xid, ShapeBounding, 0, 0, shape.data(),
                          static_cast<int>(shape.size()), ShapeSet, Unsorted);
}

bool X11Backend::BeginSystemMove(HWND hwnd, POINT screenPoint) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  // Returning false tells the caller to move the window itself.
  if (window == nullptr || !Usable()) return false;
  // Windows the manager does not manage, or no manager that moves windows: the core moves the
  // window itself with the pointer motion we report.
  if (window->overrideRedirect || !WindowManagerPresent() ||
      !WindowManagerSupports(*x_, x_->atom(kNetWmMoveResize))) {
    return false;
  }
  // The manager takes the pointer for the move, so our record of a grab is dropped.
  grabbing_ = None;
  // The manager wants where the pointer really is (callers may pass a client position).
  Window rootReturn = None, childReturn = None;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned int mask = 0;
  // When the query fails, the caller's point is sent as it is.
  if (XQueryPointer(x_->display(), x_->root(), &rootReturn, &childReturn, &rootX, &rootY, &winX, &winY, &mask)) {
    screenPoint = POINT{rootX, rootY};
  }
  SendMoveRequest(*x_, window->xid, screenPoint);
  // Remembered so later code can tell a manager-driven move is running for this window.
  systemMove_ = hwnd;
  return true;
}

void X11Backend::SetCursorShape(unsigned shape) {
  CallScope scope(*this);
  // The shape is remembered even when no window of ours holds the pointer.
  cursorShape_ = shape;
  if (!Usable() || pointerWindow_ == None) return;
  // Nothing is sent when that window already shows this shape.
  if (cursorDefinedOn_ == pointerWindow_ && cursorDefinedShape_ == shape) return;
  XDefineCursor(x_->display(), pointerWindow_, cursors_.Get(x_->display(), shape));
  cursorDefinedOn_ = pointerWindow_;
  cursorDefinedShape_ = shape;
}

void X11Backend::GrabPointer(HWND hwnd) {
  CallScope scope(*this);
  if (!Usable()) return;
  captureGrab_ = hwnd;
  // Releasing capture lets a pop-up that watches outside presses take the grab back.
  if (hwnd == nullptr) {
    // A pop-up watching presses outside takes the grab back.
    RefreshOutsideGrab();
    return;
  }
  X11Window* window = Find(hwnd);
  // captureGrab_ stays set even when no grab is taken because the window is not viewable.
  if (window == nullptr || !window->viewable) return;
  // Owner events: our other windows still see the pointer as usual; the rest goes to the
  // capture window. A refused grab (another client holds one) leaves things as they are.
  int result = XGrabPointer(x_->display(), window->xid, True,
                            ButtonPressMask | ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                                LeaveWindowMask,
                            GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  // grabbing_ records which window holds the grab, or None when it was refused.
  grabbing_ = result == GrabSuccess ? window->xid : None;
}

void X11Backend::SetPublicProperty(HWND hwnd, const std::wstring& name, std::int64_t value) {
  CallScope scope(*this);
  X11Window* window = Find(hwnd);
  if (window == nullptr || !Usable()) return;
  WritePublicProperty(*x_, window->xid, name, value);
}

bool X11Backend::FindPublicProperty(const std::wstring& name, std::int64_t* value) {
  CallScope scope(*this);
  if (!Usable()) return false;
  return FindPublicPropertyOnDisplay(*x_, name, value);
}

int X11Backend::EventFd() {
  // After a loss there is no descriptor to wait on, so -1 is returned.
  if (!Usable()) return -1;
  return x_->fd();
}

}  // namespace platform::x11
