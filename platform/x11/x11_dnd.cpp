#include "platform/x11/x11_dnd.h"

#include <X11/Xatom.h>
#include <cairo.h>
#include <poll.h>

#include <chrono>
#include <cstring>

#include "platform/base/cstring.h"
#include "platform/base/report.h"
#include "platform/core/messages.h"
#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/image_decode.h"
#include "platform/x11/x11_hints.h"
#include "platform/x11/x11_present.h"

namespace platform::x11 {

namespace {

constexpr const char* kImageTypes[] = {"image/png", "image/jpeg", "image/bmp", "image/x-bmp", "image/x-MS-bmp"};
constexpr const char* kUriList = "text/uri-list";
constexpr std::size_t kMaxOfferedTypes = 256;

DWORD EffectOfAction(X11Dnd& dnd, ::Atom action) {
  if (action == dnd.AtomOf("XdndActionMove")) return DROPEFFECT_MOVE;
  if (action == dnd.AtomOf("XdndActionLink")) return DROPEFFECT_LINK;
  if (action == None) return DROPEFFECT_NONE;
  return DROPEFFECT_COPY;  // copy, private and anything unknown are offered as a copy
}

::Atom ActionOfEffect(X11Dnd& dnd, DWORD effect) {
  if (effect & DROPEFFECT_COPY) return dnd.AtomOf("XdndActionCopy");
  if (effect & DROPEFFECT_MOVE) return dnd.AtomOf("XdndActionMove");
  if (effect & DROPEFFECT_LINK) return dnd.AtomOf("XdndActionLink");
  return None;
}

long Now() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

std::uint32_t Be32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

// ---------------------------------------------------------------- untrusted data

bool EncodedImageSize(const std::uint8_t* data, std::size_t size, long long* width, long long* height) {
  if (data == nullptr) return false;
  if (size >= 24 && std::memcmp(data, "\x89PNG\r\n\x1a\n", 8) == 0 && std::memcmp(data + 12, "IHDR", 4) == 0) {
    *width = Be32(data + 16);
    *height = Be32(data + 20);
    return true;
  }
  if (size >= 26 && data[0] == 'B' && data[1] == 'M') {
    std::int32_t w = 0, h = 0;
    std::uint32_t header = 0;
    std::memcpy(&header, data + 14, 4);
    if (header == 12) {
      std::uint16_t w16, h16;
      std::memcpy(&w16, data + 18, 2);
      std::memcpy(&h16, data + 20, 2);
      w = w16;
      h = h16;
    } else {
      std::memcpy(&w, data + 18, 4);
      std::memcpy(&h, data + 22, 4);
    }
    *width = w;
    *height = h < 0 ? -static_cast<long long>(h) : h;
    return true;
  }
  if (size >= 4 && data[0] == 0xFF && data[1] == 0xD8) {
    // Walk the JPEG markers to the first frame header.
    std::size_t at = 2;
    while (at + 4 <= size) {
      if (data[at] != 0xFF) return false;
      const std::uint8_t marker = data[at + 1];
      if (marker == 0xFF) {
        ++at;
        continue;
      }
      const std::size_t length = (std::size_t{data[at + 2]} << 8) | data[at + 3];
      const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
      if (frame) {
        if (at + 9 > size) return false;
        *height = (static_cast<long long>(data[at + 5]) << 8) | data[at + 6];
        *width = (static_cast<long long>(data[at + 7]) << 8) | data[at + 8];
        return true;
      }
      if (length < 2) return false;
      at += 2 + length;
    }
  }
  return false;
}

namespace {

int HexValue(std::uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::vector<std::wstring> ParseUriList(const std::uint8_t* data, std::size_t size, std::size_t maxFiles) {
  std::vector<std::wstring> files;
  if (data == nullptr) return files;
  std::size_t at = 0;
  while (at < size && files.size() < maxFiles) {
    std::size_t end = at;
    while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
    std::string line(reinterpret_cast<const char*>(data + at), end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    std::string path;
    if (line.rfind("file:///", 0) == 0) {
      path = line.substr(7);
    } else if (line.rfind("file://localhost/", 0) == 0) {
      path = line.substr(16);
    } else {
      continue;  // another host's file or another scheme: nothing we can open
    }
    std::string decoded;
    bool bad = false;
    for (std::size_t i = 0; i < path.size(); ++i) {
      if (path[i] == '%') {
        const int hi = i + 2 < path.size() ? HexValue(static_cast<std::uint8_t>(path[i + 1])) : -1;
        const int lo = i + 2 < path.size() ? HexValue(static_cast<std::uint8_t>(path[i + 2])) : -1;
        if (hi < 0 || lo < 0) {
          bad = true;
          break;
        }
        decoded.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
      } else {
        decoded.push_back(path[i]);
      }
    }
    // A name with a 0 in it cannot be a path.
    if (bad || decoded.find('\0') != std::string::npos) continue;
    std::wstring wide = FromUtf8(decoded);
    if (!wide.empty()) files.push_back(wide);
  }
  return files;
}

// ---------------------------------------------------------------- the data of a foreign drag

// The data another program offers: its formats answered from the type list, its bytes fetched
// at the drop.
class XOffer : public IDataObject {
 public:
  XOffer(X11Dnd& dnd, std::vector<::Atom> types) : dnd_(dnd), types_(std::move(types)) {}
  ULONG AddRef() override { return static_cast<ULONG>(++references_); }
  ULONG Release() override {
    const int left = --references_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left < 0 ? 0 : left);
  }

  ::Atom ImageType() const {
    for (const char* name : kImageTypes) {
      for (::Atom type : types_) {
        if (type == dnd_.AtomOf(name)) return type;
      }
    }
    return None;
  }
  bool HasFiles() const {
    for (::Atom type : types_) {
      if (type == dnd_.AtomOf(kUriList)) return true;
    }
    return false;
  }

  HRESULT QueryGetData(FORMATETC* format) override {
    if (format == nullptr) return E_INVALIDARG;
    if ((format->dwAspect & DVASPECT_CONTENT) == 0) return DV_E_DVASPECT;
    if ((format->tymed & TYMED_HGLOBAL) == 0) return DV_E_TYMED;
    if (format->cfFormat == CF_DIB && ImageType() != None) return S_OK;
    if (format->cfFormat == CF_HDROP && HasFiles()) return S_OK;
    return DV_E_FORMATETC;
  }

  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format == nullptr || medium == nullptr) return E_INVALIDARG;
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    // The bytes exist only once the drop asked for them.
    if (!dropping_) return E_FAIL;
    HGLOBAL block = nullptr;
    if (format->cfFormat == CF_DIB) {
      auto bytes = dnd_.Fetch(requestor_, ImageType(), time_);
      long long width = 0, height = 0;
      if (!bytes || !EncodedImageSize(bytes->data(), bytes->size(), &width, &height) || width <= 0 || height <= 0 ||
          width * height > kMaxDibPixels) {
        return E_FAIL;
      }
      std::vector<DecodedFrame> frames;
      bool animated = false;
      if (!DecodeImage(bytes->data(), bytes->size(), &frames, &animated) || frames.empty()) return E_FAIL;
      block = platform::CreatePackedDibFromPixels(*frames[0].pixels);
    } else {
      auto bytes = dnd_.Fetch(requestor_, dnd_.AtomOf(kUriList), time_);
      if (!bytes) return E_FAIL;
      const std::vector<std::wstring> files = ParseUriList(bytes->data(), bytes->size());
      if (files.empty()) return E_FAIL;
      block = CreateDropFiles(files, point_);
    }
    if (block == nullptr) return E_OUTOFMEMORY;
    *medium = STGMEDIUM();
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    delivered_ = true;
    return S_OK;
  }

  HRESULT GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override { return E_NOTIMPL; }
  HRESULT SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
  HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT DUnadvise(DWORD) override { return E_NOTIMPL; }
  HRESULT EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

  void BeginDrop(Window requestor, Time time, POINT clientPoint) {
    dropping_ = true;
    requestor_ = requestor;
    time_ = time;
    point_ = clientPoint;
  }
  bool delivered() const { return delivered_; }

 private:
  ~XOffer() override = default;
  X11Dnd& dnd_;
  std::vector<::Atom> types_;
  int references_ = 1;
  bool dropping_ = false;
  bool delivered_ = false;
  Window requestor_ = None;
  Time time_ = CurrentTime;
  POINT point_{};
};

struct X11Dnd::Incoming {
  Window source = None;
  Window window = None;  // ours
  HWND hwnd = nullptr;
  int version = 0;
  XOffer* data = nullptr;
  IDropTarget* target = nullptr;
  bool entered = false;
  DWORD effect = DROPEFFECT_NONE;
  POINT point{};
};

struct X11Dnd::Outgoing {
  IDataObject* data = nullptr;
  std::vector<::Atom> types;
  Window imageWindow = None;
  GC imageGc = nullptr;
  POINT hotSpot{};
  Window target = None;
  int version = 0;
  bool waitingStatus = false;
  bool pendingPosition = false;
  POINT pendingPoint{};
  DWORD pendingAllowed = 0, pendingKeys = 0;
  bool accepted = false;
  DWORD acceptedEffect = DROPEFFECT_NONE;
  bool finished = false;
  DWORD finishedEffect = DROPEFFECT_NONE;
};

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

// ---------------------------------------------------------------- fetching (target side)

std::optional<std::vector<std::uint8_t>> X11Dnd::Fetch(Window requestor, ::Atom type, Time time) {
  // The whole transfer is one backend call: nothing else talks to the server meanwhile.
  std::lock_guard<std::recursive_mutex> guard(BackendCallLock());
  if (x_.lost()) return std::nullopt;
  Display* d = x_.display();
  const ::Atom property = AtomOf("ZELVO_XDND_DATA");
  const ::Atom selection = AtomOf("XdndSelection");
  XDeleteProperty(d, requestor, property);
  XConvertSelection(d, selection, type, property, requestor, time);
  XFlush(d);
  XEvent event;
  auto isNotify = [&](const XEvent& e) {
    return e.type == SelectionNotify && e.xselection.requestor == requestor && e.xselection.selection == selection;
  };
  if (!WaitFor(isNotify, &event, kStallMs)) {
    ReportSystemFailure("x11 dnd: the drag source did not deliver its data in time");
    return std::nullopt;
  }
  if (event.xselection.property == None) return std::nullopt;
  const long maxLongs = static_cast<long>(kMaxTransferBytes / 4);
  auto readProperty = [&](bool remove, ::Atom* actualType, std::vector<std::uint8_t>* into) -> bool {
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    X11Display::ErrorTrap trap(x_);
    const int status = XGetWindowProperty(d, requestor, property, 0, maxLongs, remove ? True : False, AnyPropertyType,
                                          actualType, &format, &count, &after, &data);
    const bool ok = trap.Finish() == 0 && status == Success;
    bool fits = ok && after == 0;
    if (fits && data != nullptr) {
      const std::size_t bytes = count * static_cast<std::size_t>(format / 8);
      if (into->size() + bytes > kMaxTransferBytes) {
        fits = false;
      } else if (format == 32 && *actualType != AtomOf("INCR")) {
        // Xlib hands 32-bit items as longs.
        fits = false;
      } else {
        into->insert(into->end(), data, data + bytes);
      }
    }
    if (data != nullptr) XFree(data);
    return fits;
  };
  std::vector<std::uint8_t> bytes;
  ::Atom actualType = None;
  {
    // The first look keeps the property: an INCR announcement is read before the transfer starts.
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    X11Display::ErrorTrap trap(x_);
    XGetWindowProperty(d, requestor, property, 0, 1, False, AnyPropertyType, &actualType, &format, &count, &after,
                       &data);
    long announced = -1;
    if (actualType == AtomOf("INCR") && format == 32 && count == 1 && data != nullptr) {
      announced = reinterpret_cast<long*>(data)[0];
    }
    if (data != nullptr) XFree(data);
    if (trap.Finish() != 0) return std::nullopt;
    if (actualType == AtomOf("INCR")) {
      if (announced < 0 || static_cast<unsigned long>(announced) > kMaxTransferBytes) {
        XDeleteProperty(d, requestor, property);
        ReportSystemFailure("x11 dnd: refused an oversized incremental transfer of bytes: ",
                            announced < 0 ? 0 : announced);
        return std::nullopt;
      }
    }
  }
  if (actualType != AtomOf("INCR")) {
    ::Atom type2 = None;
    if (!readProperty(true, &type2, &bytes)) {
      XDeleteProperty(d, requestor, property);
      ReportSystemFailure("x11 dnd: refused dropped data that is malformed or larger than the limit");
      return std::nullopt;
    }
    return bytes;
  }
  // Incremental: deleting the property asks for each next piece; an empty piece ends it. The
  // notice of the announcement itself came before the selection's answer: it is no piece.
  auto isPiece = [&](const XEvent& e) {
    return e.type == PropertyNotify && e.xproperty.window == requestor && e.xproperty.atom == property &&
           e.xproperty.state == PropertyNewValue;
  };
  while (WaitFor(isPiece, &event, 0)) {
  }
  XDeleteProperty(d, requestor, property);
  XFlush(d);
  for (;;) {
    if (!WaitFor(isPiece, &event, kStallMs)) {
      ReportSystemFailure("x11 dnd: an incremental transfer stalled");
      return std::nullopt;
    }
    const std::size_t before = bytes.size();
    ::Atom pieceType = None;
    if (!readProperty(true, &pieceType, &bytes)) {
      XDeleteProperty(d, requestor, property);
      ReportSystemFailure("x11 dnd: refused an incremental transfer beyond the limit");
      return std::nullopt;
    }
    XFlush(d);
    if (bytes.size() == before) return bytes;
  }
}

// ---------------------------------------------------------------- target side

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

void X11Dnd::RunPending(HWND) {
  for (;;) {
    XClientMessageEvent message;
    {
      std::lock_guard<std::recursive_mutex> guard(BackendCallLock());
      if (pending_.empty() || x_.lost()) return;
      message = pending_.front();
      pending_.pop_front();
    }
    const ::Atom type = message.message_type;
    if (type == AtomOf("XdndEnter")) OnEnter(message);
    if (type == AtomOf("XdndPosition")) OnPosition(message);
    if (type == AtomOf("XdndLeave")) OnLeave(message);
    if (type == AtomOf("XdndDrop")) OnDrop(message);
  }
}

void X11Dnd::OnEnter(const XClientMessageEvent& event) {
  const Window source = static_cast<Window>(event.data.l[0]);
  const int version = static_cast<int>((static_cast<unsigned long>(event.data.l[1]) >> 24) & 0xFF);
  if (in_) EndIncoming(true);  // a new drag replaces one that never ended
  if (source == None || version < 3) return;
  std::vector<::Atom> types;
  std::unique_lock<std::recursive_mutex> guard(BackendCallLock());
  if (x_.lost()) return;
  if (event.data.l[1] & 1) {
    // More than three types: the list is a property of the source window.
    ::Atom actual = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    X11Display::ErrorTrap trap(x_);
    const int status = XGetWindowProperty(x_.display(), source, AtomOf("XdndTypeList"), 0, kMaxOfferedTypes, False,
                                          XA_ATOM, &actual, &format, &count, &after, &data);
    if (trap.Finish() == 0 && status == Success && actual == XA_ATOM && format == 32 && data != nullptr) {
      const auto* atoms = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < count; ++i) types.push_back(static_cast<::Atom>(atoms[i]));
    }
    if (data != nullptr) XFree(data);
  } else {
    for (int i = 2; i < 5; ++i) {
      if (event.data.l[i] != 0) types.push_back(static_cast<::Atom>(event.data.l[i]));
    }
  }
  const HWND hwnd = lookup_(event.window);
  guard.unlock();
  if (hwnd == nullptr) return;
  in_ = std::make_unique<Incoming>();
  in_->source = source;
  in_->window = event.window;
  in_->hwnd = hwnd;
  in_->version = version < kVersion ? version : kVersion;
  in_->data = new XOffer(*this, std::move(types));
}

namespace {

DWORD PointerKeys(X11Display& x) {
  std::lock_guard<std::recursive_mutex> guard(BackendCallLock());
  if (x.lost()) return MK_LBUTTON;
  Window root = None, child = None;
  int rootX = 0, rootY = 0, winX = 0, winY = 0;
  unsigned mask = 0;
  XQueryPointer(x.display(), x.root(), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
  DWORD keys = MK_LBUTTON;  // the drag holds the button
  if (mask & ControlMask) keys |= MK_CONTROL;
  if (mask & ShiftMask) keys |= MK_SHIFT;
  return keys;
}

}  // namespace

void X11Dnd::OnPosition(const XClientMessageEvent& event) {
  const Window source = static_cast<Window>(event.data.l[0]);
  if (!in_ || in_->source != source || in_->window != event.window) {
    // A position without an enter: refused.
    if (source != None) SendClient(source, AtomOf("XdndStatus"), static_cast<long>(event.window), 0, 0, 0, None);
    return;
  }
  const unsigned long packed = static_cast<unsigned long>(event.data.l[2]);
  in_->point = POINT{static_cast<LONG>(static_cast<std::int16_t>((packed >> 16) & 0xFFFF)),
                     static_cast<LONG>(static_cast<std::int16_t>(packed & 0xFFFF))};
  const DWORD allowed = EffectOfAction(*this, static_cast<::Atom>(event.data.l[4])) | DROPEFFECT_COPY;
  const DWORD keys = PointerKeys(x_);
  DWORD effect = allowed;
  const POINTL point{in_->point.x, in_->point.y};
  RECT area{};
  const bool inside = GetWindowRect(in_->hwnd, &area) && point.x >= area.left && point.x < area.right &&
                      point.y >= area.top && point.y < area.bottom;
  if (!inside) {
    // A position that is not over the window is not a place to drop.
    effect = DROPEFFECT_NONE;
  } else if (!in_->entered) {
    in_->target = GetRegisteredDropTarget(in_->hwnd);
    in_->entered = true;
    if (in_->target == nullptr || FAILED(in_->target->DragEnter(in_->data, keys, point, &effect))) {
      effect = DROPEFFECT_NONE;
    }
  } else if (in_->target == nullptr || FAILED(in_->target->DragOver(keys, point, &effect))) {
    effect = DROPEFFECT_NONE;
  }
  in_->effect = effect & allowed;
  const bool accept = in_->effect != DROPEFFECT_NONE;
  // Bit 1: send positions all the time (the empty rectangle asks for nothing else).
  SendClient(source, AtomOf("XdndStatus"), static_cast<long>(event.window), (accept ? 1 : 0) | 2, 0, 0,
             accept ? static_cast<long>(ActionOfEffect(*this, in_->effect)) : None);
}

void X11Dnd::OnLeave(const XClientMessageEvent& event) {
  if (!in_ || in_->source != static_cast<Window>(event.data.l[0])) return;
  EndIncoming(true);
}

void X11Dnd::OnDrop(const XClientMessageEvent& event) {
  const Window source = static_cast<Window>(event.data.l[0]);
  if (!in_ || in_->source != source || in_->window != event.window) {
    if (source != None) SendClient(source, AtomOf("XdndFinished"), static_cast<long>(event.window), 0, None, 0, 0);
    return;
  }
  bool accepted = false;
  DWORD performed = DROPEFFECT_NONE;
  if (in_->entered && in_->target != nullptr && in_->effect != DROPEFFECT_NONE) {
    POINT client = in_->point;
    ScreenToClient(in_->hwnd, &client);
    in_->data->BeginDrop(in_->window, static_cast<Time>(event.data.l[2]), client);
    DWORD effect = in_->effect;
    IDropTarget* target = in_->target;
    XOffer* data = in_->data;
    data->AddRef();
    target->Drop(data, PointerKeys(x_), POINTL{in_->point.x, in_->point.y}, &effect);
    accepted = data->delivered();
    performed = accepted ? in_->effect : DROPEFFECT_NONE;
    data->Release();
    in_->entered = false;  // the drop ended the target's drag
  }
  const int version = in_->version;
  EndIncoming(true);  // a drag that was refused at the drop still leaves the target
  SendClient(source, AtomOf("XdndFinished"), static_cast<long>(event.window), accepted ? 1 : 0,
             version >= 5 && accepted ? static_cast<long>(ActionOfEffect(*this, performed)) : None, 0, 0);
}

void X11Dnd::EndIncoming(bool leave) {
  if (!in_) return;
  std::unique_ptr<Incoming> ending = std::move(in_);
  if (ending->target != nullptr) {
    if (leave && ending->entered) ending->target->DragLeave();
    ending->target->Release();
  }
  if (ending->data != nullptr) ending->data->Release();
}

// ---------------------------------------------------------------- source side

void X11Dnd::DragStarted(IDataObject* data, const DragImage* image) {
  if (x_.lost() || data == nullptr) return;
  out_ = std::make_unique<Outgoing>();
  out_->data = data;
  data->AddRef();
  FORMATETC bitmap;
  bitmap.cfFormat = CF_BITMAP;
  bitmap.tymed = TYMED_GDI;
  FORMATETC dib;
  dib.cfFormat = CF_DIB;
  dib.tymed = TYMED_HGLOBAL;
  if (data->QueryGetData(&bitmap) == S_OK || data->QueryGetData(&dib) == S_OK) {
    out_->types = {AtomOf("image/png"), AtomOf("image/bmp")};
  }
  Display* d = x_.display();
  XSetSelectionOwner(d, AtomOf("XdndSelection"), selectionWindow_, CurrentTime);
  Bitmap* pixels = image != nullptr ? GetBitmapPixels(image->bitmap) : nullptr;
  if (pixels != nullptr) {
    XSetWindowAttributes attributes{};
    attributes.colormap = x_.colormap();
    attributes.border_pixel = 0;
    attributes.background_pixel = 0;
    attributes.override_redirect = True;
    out_->hotSpot = image->hotSpot;
    out_->imageWindow = XCreateWindow(d, x_.root(), -10000, -10000, static_cast<unsigned>(pixels->width()),
                                      static_cast<unsigned>(pixels->height()), 0, x_.depth(), InputOutput, x_.visual(),
                                      CWColormap | CWBorderPixel | CWBackPixel | CWOverrideRedirect, &attributes);
    if (out_->imageWindow != None) {
      // The picture never takes the pointer: the window under it stays the drop's target.
      SetInputPassThrough(x_, out_->imageWindow, true);
      out_->imageGc = XCreateGC(d, out_->imageWindow, 0, nullptr);
      XMapRaised(d, out_->imageWindow);
      PutPixels(x_, out_->imageWindow, out_->imageGc, *pixels, RECT{0, 0, pixels->width(), pixels->height()},
                !x_.hasArgbVisual());
    }
  }
  XFlush(d);
}

void X11Dnd::MoveDragImage(POINT screenPoint) {
  if (!out_ || out_->imageWindow == None || x_.lost()) return;
  XMoveWindow(x_.display(), out_->imageWindow, screenPoint.x - out_->hotSpot.x, screenPoint.y - out_->hotSpot.y);
  XRaiseWindow(x_.display(), out_->imageWindow);
  XFlush(x_.display());
}

Window X11Dnd::FindAware(POINT point, int* version) {
  Display* d = x_.display();
  X11Display::ErrorTrap trap(x_);
  // Top-level windows from the top of the stack down; the first that holds the point is the
  // one under the pointer. An XdndAware window is that window or a client inside its frame.
  std::function<Window(Window, int, int, int)> search = [&](Window parent, int originX, int originY,
                                                            int depth) -> Window {
    Window root = None, parentOut = None, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, parent, &root, &parentOut, &children, &count)) return None;
    Window found = None;
    for (unsigned i = count; i-- > 0;) {
      const Window child = children[i];
      if (child == out_->imageWindow || child == selectionWindow_) continue;
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(d, child, &attributes) || attributes.map_state != IsViewable ||
          attributes.c_class != InputOutput) {
        continue;
      }
      const int left = originX + attributes.x, top = originY + attributes.y;
      if (point.x < left || point.y < top || point.x >= left + attributes.width || point.y >= top + attributes.height) {
        continue;
      }
      ::Atom type = None;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(d, child, AtomOf("XdndAware"), 0, 1, False, XA_ATOM, &type, &format, &items, &after,
                             &data) == Success &&
          type == XA_ATOM && format == 32 && items == 1 && data != nullptr) {
        *version = static_cast<int>(reinterpret_cast<long*>(data)[0]);
        found = child;
      }
      if (data != nullptr) XFree(data);
      if (found == None && depth < 3) found = search(child, left, top, depth + 1);
      break;
    }
    if (children != nullptr) XFree(children);
    return found;
  };
  Window found = search(x_.root(), 0, 0, 0);
  if (trap.Finish() != 0) return None;
  if (found != None && lookup_(found) != nullptr) return None;  // ours: handled inside the process
  return found != None && *version >= 3 ? found : None;
}

void X11Dnd::LeaveTarget() {
  if (!out_ || out_->target == None) return;
  SendClient(out_->target, AtomOf("XdndLeave"), static_cast<long>(selectionWindow_), 0, 0, 0, 0);
  out_->target = None;
  out_->accepted = false;
  out_->acceptedEffect = DROPEFFECT_NONE;
  out_->waitingStatus = false;
  out_->pendingPosition = false;
}

void X11Dnd::SendPosition(POINT point, DWORD allowed, DWORD keys) {
  DWORD wanted = (keys & MK_SHIFT) && (allowed & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  if ((wanted & allowed) == 0) wanted = allowed;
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
      out_->version = version < kVersion ? version : kVersion;
      const auto& t = out_->types;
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
  return out_->accepted ? out_->acceptedEffect & allowed : DROPEFFECT_NONE;
}

void X11Dnd::OnStatus(const XClientMessageEvent& event) {
  if (!out_ || out_->target == None || static_cast<Window>(event.data.l[0]) != out_->target) return;
  out_->waitingStatus = false;
  out_->accepted = (event.data.l[1] & 1) != 0;
  out_->acceptedEffect = out_->accepted ? EffectOfAction(*this, static_cast<::Atom>(event.data.l[4])) : 0;
  if (out_->accepted && out_->acceptedEffect == DROPEFFECT_NONE) out_->acceptedEffect = DROPEFFECT_COPY;
  if (out_->pendingPosition) SendPosition(out_->pendingPoint, out_->pendingAllowed, out_->pendingKeys);
}

void X11Dnd::OnFinished(const XClientMessageEvent& event) {
  if (!out_ || static_cast<Window>(event.data.l[0]) != out_->target) return;
  out_->finished = true;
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
  if (!pump([&] { return out_->finished; })) {
    ReportSystemFailure("x11 dnd: the drop target did not finish in time");
    out_->target = None;
    return DROPEFFECT_NONE;
  }
  out_->target = None;
  return out_->finishedEffect;
}

void X11Dnd::DragEnded() {
  if (!out_) return;
  std::unique_ptr<Outgoing> ending = std::move(out_);
  if (!x_.lost()) {
    Display* d = x_.display();
    if (ending->target != None) {
      SendClient(ending->target, AtomOf("XdndLeave"), static_cast<long>(selectionWindow_), 0, 0, 0, 0);
    }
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
  if (out_->data->GetData(&format, &medium) == S_OK) {
    bitmap = medium.hBitmap;
    ownBitmap = true;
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
    std::vector<std::uint8_t> file(14 + size, 0);
    file[0] = 'B';
    file[1] = 'M';
    const std::uint32_t total = static_cast<std::uint32_t>(file.size()), offset = 14 + 40;
    std::memcpy(&file[2], &total, 4);
    std::memcpy(&file[10], &offset, 4);
    if (const void* bytes = GlobalLock(dib)) {
      std::memcpy(&file[14], bytes, size);
      GlobalUnlock(dib);
      result = std::move(file);
    }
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
  const ::Atom property = request.property != None ? request.property : request.target;
  X11Display::ErrorTrap trap(x_);
  if (out_ && request.selection == AtomOf("XdndSelection")) {
    if (request.target == AtomOf("TARGETS")) {
      std::vector<long> targets = {static_cast<long>(AtomOf("TARGETS"))};
      for (::Atom type : out_->types) targets.push_back(static_cast<long>(type));
      XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(targets.data()), static_cast<int>(targets.size()));
      reply.xselection.property = property;
    } else {
      bool offered = false;
      for (::Atom type : out_->types) offered = offered || type == request.target;
      auto bytes = offered ? Encode(request.target) : std::nullopt;
      // One property holds it all; a picture too large for one request is refused.
      const std::size_t limit =
          static_cast<std::size_t>(XExtendedMaxRequestSize(d) != 0 ? XExtendedMaxRequestSize(d) : XMaxRequestSize(d)) *
              4 -
          1024;
      if (bytes && bytes->size() <= limit) {
        XChangeProperty(d, request.requestor, property, request.target, 8, PropModeReplace, bytes->data(),
                        static_cast<int>(bytes->size()));
        reply.xselection.property = property;
      }
    }
  }
  XSendEvent(d, request.requestor, False, NoEventMask, &reply);
  trap.Finish();
}

}  // namespace platform::x11
