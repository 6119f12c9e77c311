// Our drags over other programs' windows: finding the XdndAware window under the pointer, the
// source's messages, the drag image and the picture's bytes (PNG, BMP) for the target.
#include <cairo.h>
#include <poll.h>

#include <cstring>

#include "platform/base/messages.h"
#include "platform/base/report.h"
#include "platform/gdi/gdi.h"
#include "platform/x11/x11_dnd_internal.h"
#include "platform/x11/x11_hints.h"
#include "platform/x11/x11_present.h"

namespace platform::x11 {

// ---------------------------------------------------------------- source side

void X11Dnd::DragStarted(IDataObject* data, const DragImage* image) {
  // With no connection or no data, out_ stays null, and every later source call then returns at
  // once or reports no effect.
  if (x_.lost() || data == nullptr) return;
  out_ = std::make_unique<Outgoing>();
  out_->data = data;
  // Matched by the Release in DragEnded, which runs even when the connection is lost.
  data->AddRef();
  FORMATETC bitmap;
  bitmap.cfFormat = CF_BITMAP;
  bitmap.tymed = TYMED_GDI;
  FORMATETC dib;
  dib.cfFormat = CF_DIB;
  dib.tymed = TYMED_HGLOBAL;
  // Only pictures are offered. Without one, types stays empty and DragOverForeign always answers
  // DROPEFFECT_NONE.
  if (data->QueryGetData(&bitmap) == S_OK || data->QueryGetData(&dib) == S_OK) {
    out_->types = {AtomOf("image/png"), AtomOf("image/bmp")};
  }
  Display* d = x_.display();
  // Owning XdndSelection with selectionWindow_ is what lets HandleEvent's owner check send the
  // targets' requests to OnSelectionRequest.
  XSetSelectionOwner(d, AtomOf("XdndSelection"), selectionWindow_, CurrentTime);
  Bitmap* pixels = image != nullptr ? GetBitmapPixels(image->bitmap) : nullptr;
  if (pixels != nullptr) {
    XSetWindowAttributes attributes{};
    attributes.colormap = x_.colormap();
    attributes.border_pixel = 0;
    attributes.background_pixel = 0;
    attributes.override_redirect = True;
    out_->hotSpot = image->hotSpot;
    // Created off screen at -10000 until MoveDragImage places it; override_redirect keeps the
    // window manager from framing or placing it.
    out_->imageWindow = XCreateWindow(d, x_.root(), -10000, -10000, static_cast<unsigned>(pixels->width()),
                                      static_cast<unsigned>(pixels->height()), 0, x_.depth(), InputOutput, x_.visual(),
                                      CWColormap | CWBorderPixel | CWBackPixel | CWOverrideRedirect, &attributes);
    if (out_->imageWindow != None) {
      // The picture never takes the pointer: the window under it stays the drop's target.
      SetInputPassThrough(x_, out_->imageWindow, true);
      // The GC is freed in DragEnded before its window is destroyed.
      out_->imageGc = XCreateGC(d, out_->imageWindow, 0, nullptr);
      XMapRaised(d, out_->imageWindow);
      PutPixels(x_, out_->imageWindow, out_->imageGc, *pixels, RECT{0, 0, pixels->width(), pixels->height()},
                !x_.hasArgbVisual());
    }
  }
  // Nothing here waits for a reply, so the flush is what sends the requests now.
  XFlush(d);
}

void X11Dnd::MoveDragImage(POINT screenPoint) {
  if (!out_ || out_->imageWindow == None || x_.lost()) return;
  // The picture's hot spot stays under the pointer: a pointer at (500, 300) with hot spot (10, 5)
  // puts the window at (490, 295).
  XMoveWindow(x_.display(), out_->imageWindow, screenPoint.x - out_->hotSpot.x, screenPoint.y - out_->hotSpot.y);
  XRaiseWindow(x_.display(), out_->imageWindow);
  XFlush(x_.display());
}

Window X11Dnd::FindAware(POINT point, int* version) {
  Display* d = x_.display();
  // The walk queries windows of other programs that may vanish meanwhile. Any error it traps makes
  // the whole search return None.
  X11Display::ErrorTrap trap(x_);
  // Top-level windows from the top of the stack down; the first that holds the point is the
  // one under the pointer. An XdndAware window is that window or a client inside its frame.
  std::function<Window(Window, int, int, int)> search = [&](Window parent, int originX, int originY,
                                                            int depth) -> Window {
    Window root = None, parentOut = None, *children = nullptr;
    unsigned count = 0;
    // XQueryTree lists children from the bottom of the stack up, so the loop below runs backwards
    // to meet the topmost window first.
    if (!XQueryTree(d, parent, &root, &parentOut, &children, &count)) return None;
    Window found = None;
    for (unsigned i = count; i-- > 0;) {
      const Window child = children[i];
      // The drag picture lies under the pointer itself and would otherwise hide the real target.
      if (child == out_->imageWindow || child == selectionWindow_) continue;
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(d, child, &attributes) || attributes.map_state != IsViewable ||
          attributes.c_class != InputOutput) {
        continue;
      }
      // Child positions are relative to their parent, so the origin is added up level by level to
      // compare with the screen point.
      const int left = originX + attributes.x, top = originY + attributes.y;
      if (point.x < left || point.y < top || point.x >= left + attributes.width || point.y >= top + attributes.height) {
        continue;
      }
      ::Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      // XdndAware holds one 32-bit atom-format item, the protocol version the window speaks.
      if (XGetWindowProperty(d, child, AtomOf("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &items, &after,
                             &data) == Success &&
          type == XA_ATOM && format == 32 && items == 1 && data != nullptr) {
        *version = static_cast<int>(reinterpret_cast<long*>(data)[0]);
        found = child;
      }
      if (data != nullptr) XFree(data);
      // Only the topmost window holding the point is looked at. If it is not aware, its children
      // are searched, at most three levels below the root, and then the loop stops either way.
      if (found == None && depth < 3) found = search(child, left, top, depth + 1);
      break;
    }
    if (children != nullptr) XFree(children);
    return found;
  };
  Window found = search(x_.root(), 0, 0, 0);
  if (trap.Finish() != 0) return None;
  // A target in this process takes the drag through the core path, not through XDND messages.
  if (found != None && lookup_(found) != nullptr) return None;  // ours: handled inside the process
  // Versions below 3 are not spoken to at all.
  return found != None && *version >= 3 ? found : None;
}

void X11Dnd::LeaveTarget() {
  if (!out_ || out_->target == None) return;
  // Clearing the acceptance and waiting state makes the next target start with no answer and no
  // held-back position.
  SendClient(out_->target, AtomOf("XdndLeave"), static_cast<long>(selectionWindow_), 0, 0, 0, 0);
  out_->target = None;
  out_->accepted = false;
  out_->acceptedEffect = DROPEFFECT_NONE;
  out_->waitingStatus = false;
  out_->pendingPosition = false;
}

void X11Dnd::SendPosition(POINT point, DWORD allowed, DWORD keys) {
  // Shift asks for a move when a move is allowed, otherwise a copy. If copy is not allowed either,
  // every allowed bit is passed on and ActionOfEffect picks copy, then move, then link: MOVE|LINK
  // without Shift asks for a move.
  DWORD wanted = (keys & MK_SHIFT) && (allowed & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  if ((wanted & allowed) == 0) wanted = allowed;
  // The point is packed as x in the high 16 bits and y in the low ones: (300, 200) gives 300 << 16
  // | 200.
  SendClient(out_->target, AtomOf("XdndPosition"), static_cast<long>(selectionWindow_), 0,
             static_cast<long>(((point.x & 0xFFFF) << 16) | (point.y & 0xFFFF)), CurrentTime,
             static_cast<long>(ActionOfEffect(*this, wanted)));
  out_->waitingStatus = true;
  out_->pendingPosition = false;
}

DWORD X11Dnd::DragOverForeign(POINT screenPoint, DWORD keys, DWORD allowed) {
  if (!out_ || x_.lost() || out_->types.empty()) return DROPEFFECT_NONE;
  int version = 0;
  const Window under = FindAware(screenPoint, &version);
  if (under != out_->target) {
    LeaveTarget();
    if (under != None) {
      out_->target = under;
      // Both sides speak the lower of the two versions: a target at 4 is spoken to at 4.
      out_->version = version < kVersion ? version : kVersion;
      const auto& t = out_->types;
      // XdndEnter carries the version in the top byte of its second word and up to three types in
      // the last three words. DragStarted offers either none or two, so the fifth word is always 0
      // here.
      SendClient(under, AtomOf("XdndEnter"), static_cast<long>(selectionWindow_),
                 static_cast<long>(static_cast<unsigned long>(out_->version) << 24), t.size() > 0 ? t[0] : 0,
                 t.size() > 1 ? t[1] : 0, t.size() > 2 ? t[2] : 0);
    }
  }
  if (out_->target == None) return DROPEFFECT_NONE;
  if (out_->waitingStatus) {
    // One position at a time: the latest waits for the answer to the previous one.
    out_->pendingPosition = true;
    out_->pendingPoint = screenPoint;
    out_->pendingAllowed = allowed;
    out_->pendingKeys = keys;
  } else {
    out_->pendingAllowed = allowed;
    out_->pendingKeys = keys;
    SendPosition(screenPoint, allowed, keys);
  }
  XFlush(x_.display());
  // Until the first XdndStatus arrives the answer is DROPEFFECT_NONE. The target's effect is
  // masked by what the caller allows, so a move accepted while only copy is allowed gives 0.
  return out_->accepted ? out_->acceptedEffect & allowed : DROPEFFECT_NONE;
}

void X11Dnd::OnStatus(const XClientMessageEvent& event) {
  // The first word names the target window; a status from any window other than the current target
  // is ignored.
  if (!out_ || out_->target == None || static_cast<Window>(event.data.l[0]) != out_->target) return;
  out_->waitingStatus = false;
  out_->accepted = (event.data.l[1] & 1) != 0;
  out_->acceptedEffect = out_->accepted ? EffectOfAction(*this, static_cast<::Atom>(event.data.l[4])) : 0;
  // An acceptance with no action is taken as a copy.
  if (out_->accepted && out_->acceptedEffect == DROPEFFECT_NONE) out_->acceptedEffect = DROPEFFECT_COPY;
  // The position held back while this status was awaited goes out now, keeping one position in
  // flight at a time.
  if (out_->pendingPosition) SendPosition(out_->pendingPoint, out_->pendingAllowed, out_->pendingKeys);
}

void X11Dnd::OnFinished(const XClientMessageEvent& event) {
  if (!out_ || static_cast<Window>(event.data.l[0]) != out_->target) return;
  out_->finished = true;
  // Before version 5 XdndFinished carries no result, so the drop counts as accepted with the
  // effect of the last status.
  const bool accepted = out_->version < 5 || (event.data.l[1] & 1) != 0;
  DWORD effect = DROPEFFECT_NONE;
  if (accepted) {
    effect = out_->version >= 5 ? EffectOfAction(*this, static_cast<::Atom>(event.data.l[2])) : out_->acceptedEffect;
  }
  out_->finishedEffect = effect;
}

void X11Dnd::DragLeftForeign() {
  if (x_.lost()) return;
  LeaveTarget();
  XFlush(x_.display());
}

DWORD X11Dnd::DropForeign(POINT) {
  if (!out_ || out_->target == None || x_.lost()) return DROPEFFECT_NONE;
  Display* d = x_.display();
  // Runs the event loop until `done` holds, the connection is lost or kStallMs pass with no
  // progress. Events that are not the drag's go to others_, so our windows keep working during the
  // wait.
  auto pump = [&](const std::function<bool()>& done) {
    long deadline = Now() + kStallMs;
    while (!done() && !x_.lost()) {
      if (XPending(d) == 0) {
        const long left = deadline - Now();
        if (left <= 0) return false;
        pollfd fd{x_.fd(), POLLIN, 0};
        poll(&fd, 1, static_cast<int>(left));
        continue;
      }
      XEvent event;
      XNextEvent(d, &event);
      if (event.type == SelectionRequest) deadline = Now() + kStallMs;  // the target is working
      if (!HandleEvent(event)) others_(event);
    }
    return done();
  };
  // The answer to the last position decides.
  if (out_->waitingStatus && !pump([&] { return !out_->waitingStatus; })) {
    LeaveTarget();
    return DROPEFFECT_NONE;
  }
  if (!out_->accepted) {
    LeaveTarget();
    return DROPEFFECT_NONE;
  }
  SendClient(out_->target, AtomOf("XdndDrop"), static_cast<long>(selectionWindow_), 0, CurrentTime, 0, 0);
  // After XdndDrop the target fetches data through selection requests, each of which pushes the
  // deadline back.
  if (!pump([&] { return out_->finished; })) {
    ReportSystemFailure("x11 dnd: the drop target did not finish in time");
    // Clearing the target keeps DragEnded from sending XdndLeave after a drop was sent.
    out_->target = None;
    return DROPEFFECT_NONE;
  }
  out_->target = None;
  return out_->finishedEffect;
}

void X11Dnd::DragEnded() {
  if (!out_) return;
  // Moving the state out first leaves out_ null, so requests met during the cleanup see no drag
  // and are refused.
  std::unique_ptr<Outgoing> ending = std::move(out_);
  if (!x_.lost()) {
    Display* d = x_.display();
    if (ending->target != None) {
      SendClient(ending->target, AtomOf("XdndLeave"), static_cast<long>(selectionWindow_), 0, 0, 0, 0);
    }
    // The selection is released only if still ours; another client may own it by now.
    if (XGetSelectionOwner(d, AtomOf("XdndSelection")) == selectionWindow_) {
      XSetSelectionOwner(d, AtomOf("XdndSelection"), None, CurrentTime);
    }
    if (ending->imageGc != nullptr) XFreeGC(d, ending->imageGc);
    if (ending->imageWindow != None) XDestroyWindow(d, ending->imageWindow);
    XFlush(d);
  }
  ending->data->Release();
}

std::optional<std::vector<std::uint8_t>> X11Dnd::Encode(::Atom type) {
  if (!out_ || out_->data == nullptr) return std::nullopt;
  // The picture: the bitmap, or else the device-independent bits.
  HBITMAP bitmap = nullptr;
  bool ownBitmap = false;
  FORMATETC format;
  format.cfFormat = CF_BITMAP;
  format.tymed = TYMED_GDI;
  STGMEDIUM medium;
  // A GDI bitmap is preferred; otherwise the DIB is turned into a bitmap of our own. Both paths
  // own the bitmap, which is deleted at the end.
  if (out_->data->GetData(&format, &medium) == S_OK) {
    bitmap = medium.hBitmap;
    ownBitmap = true;
    // Taking the handle out of the medium before its release keeps the bitmap for the encoding
    // below.
    medium.hBitmap = nullptr;
    ReleaseStgMedium(&medium);
  } else {
    format.cfFormat = CF_DIB;
    format.tymed = TYMED_HGLOBAL;
    if (out_->data->GetData(&format, &medium) != S_OK) return std::nullopt;
    bitmap = CreateBitmapFromPackedDib(GlobalLock(medium.hGlobal), GlobalSize(medium.hGlobal));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    ownBitmap = true;
  }
  Bitmap* pixels = GetBitmapPixels(bitmap);
  std::optional<std::vector<std::uint8_t>> result;
  if (pixels != nullptr && type == AtomOf("image/png")) {
    // A top-down copy for cairo's writer, whatever the bitmap's row order.
    pixels->Flush();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels->width(), pixels->height());
    unsigned char* to = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < pixels->height(); ++y) {
      // Each row copies width × 4 bytes; cairo's stride can be wider, and the spare bytes stay as
      // they are.
      std::memcpy(to + static_cast<std::ptrdiff_t>(y) * stride, pixels->row(y),
                  static_cast<std::size_t>(pixels->width()) * 4);
    }
    cairo_surface_mark_dirty(surface);
    std::vector<std::uint8_t> png;
    auto write = [](void* closure, const unsigned char* data, unsigned int length) -> cairo_status_t {
      auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
      out->insert(out->end(), data, data + length);
      return CAIRO_STATUS_SUCCESS;
    };
    if (cairo_surface_write_to_png_stream(surface, write, &png) == CAIRO_STATUS_SUCCESS) result = std::move(png);
    cairo_surface_destroy(surface);
  } else if (pixels != nullptr && type == AtomOf("image/bmp")) {
    HGLOBAL dib = CreatePackedDibFromPixels(*pixels);
    const std::size_t size = GlobalSize(dib);
    // A BMP file is the 14-byte file header followed by the packed DIB.
    std::vector<std::uint8_t> file(14 + size, 0);
    file[0] = 'B';
    file[1] = 'M';
    // The pixel offset assumes a 40-byte info header with the pixels straight after it. The total
    // counts both parts: a 40-byte header and 40000 pixel bytes give 40054.
    const std::uint32_t total = static_cast<std::uint32_t>(file.size()), offset = 14 + 40;
    std::memcpy(&file[2], &total, 4);
    std::memcpy(&file[10], &offset, 4);
    if (const void* bytes = GlobalLock(dib)) {
      std::memcpy(&file[14], bytes, size);
      GlobalUnlock(dib);
      result = std::move(file);
    }
    // Freed on every path, including when the lock fails.
    GlobalFree(dib);
  }
  if (ownBitmap && bitmap != nullptr) DeleteObject(bitmap);
  return result;
}

void X11Dnd::OnSelectionRequest(const XSelectionRequestEvent& request) {
  Display* d = x_.display();
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  // A requestor that names no property gets the data under the target atom.
  const ::Atom property = request.property != None ? request.property : request.target;
  // The requestor is another program's window and may already be gone; its errors are swallowed
  // here.
  X11Display::ErrorTrap trap(x_);
  // With no drag or another selection, the reply keeps property None, which refuses the request.
  if (out_ && request.selection == AtomOf("XdndSelection")) {
    if (request.target == AtomOf("TARGETS")) {
      // TARGETS lists itself and then every offered type.
      std::vector<long> targets = {static_cast<long>(AtomOf("TARGETS"))};
      for (::Atom type : out_->types) targets.push_back(static_cast<long>(type));
      XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(targets.data()), static_cast<int>(targets.size()));
      reply.xselection.property = property;
    } else {
      bool offered = false;
      // Only types named in XdndEnter are encoded; any other request is refused.
      for (::Atom type : out_->types) offered = offered || type == request.target;
      auto bytes = offered ? Encode(request.target) : std::nullopt;
      // One property holds it all; a picture too large for one request is refused.
      if (bytes && bytes->size() <= x_.largestPropertyBytes()) {
        XChangeProperty(d, request.requestor, property, request.target, 8, PropModeReplace, bytes->data(),
                        static_cast<int>(bytes->size()));
        reply.xselection.property = property;
      }
    }
  }
  // A reply goes out on every path, so the requestor never waits for one that is not coming.
  XSendEvent(d, request.requestor, False, NoEventMask, &reply);
  trap.Finish();
}

}  // namespace platform::x11
