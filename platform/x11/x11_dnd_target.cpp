// Drags of other programs over our windows: the offered data, its transfer (plain or
// incremental, bounded and timed) and the messages of the target's side.
#include <poll.h>

#include <cstring>

#include "platform/base/messages.h"
#include "platform/base/report.h"
#include "platform/core/window_api.h"
#include "platform/gdi/image_decode.h"
#include "platform/x11/x11_dnd_internal.h"
#include "platform/x11/x11_selection_read.h"

namespace platform::x11 {

// ---------------------------------------------------------------- the data of a foreign drag

// The data another program offers: its formats answered from the type list, its bytes fetched
// at the drop.
class XOffer : public IDataObject {
 public:
  // The offer starts with one reference, held by the drag state that creates it and dropped in
  // EndIncoming; the types are the atoms the source listed, in its order.
  XOffer(X11Dnd& dnd, std::vector<::Atom> types) : dnd_(dnd), types_(std::move(types)) {}
  ULONG AddRef() override { return static_cast<ULONG>(++references_); }
  // Reaching zero deletes the offer; a count pushed below zero is reported as zero rather than
  // wrapping to a large unsigned value.
  ULONG Release() override {
    const int left = --references_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left < 0 ? 0 : left);
  }

  ::Atom ImageType() const {
    // The outer loop runs over kImageTypes, so the preferred image type is chosen by that table's
    // order, not by the source's order; None when no listed type matches.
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

  // Only content aspect in an HGLOBAL is offered: CF_DIB when some image type is listed, CF_HDROP
  // when a URI list is listed, and every other format is refused.
  HRESULT QueryGetData(FORMATETC* format) override {
    if (format == nullptr) return E_INVALIDARG;
    if ((format->dwAspect & DVASPECT_CONTENT) == 0) return DV_E_DVASPECT;
    if ((format->tymed & TYMED_HGLOBAL) == 0) return DV_E_TYMED;
    if (format->cfFormat == CF_DIB && ImageType() != None) return S_OK;
    if (format->cfFormat == CF_HDROP && HasFiles()) return S_OK;
    return DV_E_FORMATETC;
  }

  // The bytes are fetched from the drag source synchronously on each call, so every successful
  // call costs one full transfer.
  HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (format == nullptr || medium == nullptr) return E_INVALIDARG;
    if (QueryGetData(format) != S_OK) return DV_E_FORMATETC;
    // The bytes exist only once the drop asked for them.
    if (!dropping_) return E_FAIL;
    HGLOBAL block = nullptr;
    if (format->cfFormat == CF_DIB) {
      auto bytes = dnd_.Fetch(requestor_, ImageType(), time_);
      long long width = 0, height = 0;
      // The encoded header's size is checked before decoding, so an image whose width times height
      // exceeds kMaxDibPixels is refused without being decoded.
      if (!bytes || !EncodedImageSize(bytes->data(), bytes->size(), &width, &height) || width <= 0 || height <= 0 ||
          width * height > kMaxDibPixels) {
        return E_FAIL;
      }
      std::vector<DecodedFrame> frames;
      bool animated = false;
      if (!DecodeImage(bytes->data(), bytes->size(), &frames, &animated) || frames.empty()) return E_FAIL;
      // Only the first decoded frame becomes the DIB; further frames of an animated image are
      // dropped.
      block = platform::CreatePackedDibFromPixels(*frames[0].pixels);
    } else {
      auto bytes = dnd_.Fetch(requestor_, dnd_.AtomOf(kUriList), time_);
      if (!bytes) return E_FAIL;
      const std::vector<std::wstring> files = ParseUriList(bytes->data(), bytes->size());
      if (files.empty()) return E_FAIL;
      // The drop point placed in the file block is in client coordinates, as set by BeginDrop.
      block = CreateDropFiles(files, point_);
    }
    if (block == nullptr) return E_OUTOFMEMORY;
    *medium = STGMEDIUM();
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    // OnDrop reads this flag to decide whether the drop was accepted, so only a successful GetData
    // counts as taking the data.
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

  // GetData fails until this is called: the requestor is our window that receives the converted
  // property, and the time is the drop's timestamp used for the selection request.
  void BeginDrop(Window requestor, Time time, POINT clientPoint) {
    dropping_ = true;
    requestor_ = requestor;
    time_ = time;
    point_ = clientPoint;
  }
  bool delivered() const { return delivered_; }

 private:
  // The destructor is private so the object ends only through Release.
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

// ---------------------------------------------------------------- fetching (target side)

std::optional<std::vector<std::uint8_t>> X11Dnd::Fetch(Window requestor, ::Atom type, Time time) {
  // The whole transfer is one backend call: nothing else talks to the server meanwhile.
  std::lock_guard<std::recursive_mutex> guard(BackendCallLock());
  // With the connection lost there is nothing to ask.
  if (x_.lost()) return std::nullopt;
  Display* d = x_.display();
  const ::Atom property = AtomOf("ZELVO_XDND_DATA");
  const ::Atom selection = AtomOf("XdndSelection");
  // Clearing the property first keeps a value left by an earlier transfer from being read as this
  // one's answer.
  XDeleteProperty(d, requestor, property);
  XConvertSelection(d, selection, type, property, requestor, time);
  XFlush(d);
  XEvent event;
  auto isNotify = [&](const XEvent& e) {
    return e.type == SelectionNotify && e.xselection.requestor == requestor && e.xselection.selection == selection;
  };
  // Only the SelectionNotify for this requestor and XdndSelection ends the wait, and only within
  // kStallMs.
  if (!WaitFor(isNotify, &event, kStallMs)) {
    ReportSystemFailure("x11 dnd: the drag source did not deliver its data in time");
    return std::nullopt;
  }
  // A None property is the source's refusal to convert to the asked type.
  if (event.xselection.property == None) return std::nullopt;
  // Adapts WaitFor to the callback form the property reader takes, so its waits run through the
  // same event filter.
  auto wait = [this](const std::function<bool(const XEvent&)>& match, XEvent* out, int timeoutMs) {
    return WaitFor(match, out, timeoutMs);
  };
  // The reader caps the data at kMaxTransferBytes and each of its waits at kStallMs.
  std::optional<SelectionData> data =
      ReadSelectionProperty(x_, requestor, property, kMaxTransferBytes, kStallMs, wait, "x11 dnd");
  if (!data) return std::nullopt;
  return std::move(data->bytes);
}

// The lock is held only while one message is taken off the queue; the handler then runs, and the
// loop ends once the queue is empty or the connection is lost.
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
  // The protocol version is the top byte of the second field, e.g. 0x05000001 gives version 5 with
  // bit 0 set.
  const int version = static_cast<int>((static_cast<unsigned long>(event.data.l[1]) >> 24) & 0xFF);
  // EndIncoming runs before the version check, so even a rejected enter ends the old drag and
  // sends it a leave.
  if (in_) EndIncoming(true);  // a new drag replaces one that never ended
  // Sources older than version 3 and enters without a source are ignored, leaving no drag state.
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
    // At most kMaxOfferedTypes atoms are read, since the length is counted in 32-bit units.
    const int status = XGetWindowProperty(x_.display(), source, AtomOf("XdndTypeList"), 0, kMaxOfferedTypes, False,
                                          XA_ATOM, &actual, &format, &count, &after, &data);
    // The types are taken only when no X error was trapped and the property really is a list of
    // 32-bit atoms; otherwise the list stays empty.
    if (trap.Finish() == 0 && status == Success && actual == XA_ATOM && format == 32 && data != nullptr) {
      // Xlib hands format-32 property data back as an array of longs.
      const auto* atoms = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < count; ++i) types.push_back(static_cast<::Atom>(atoms[i]));
    }
    if (data != nullptr) XFree(data);
  } else {
    // Up to three types sit in the message's last three fields; zero fields are unused slots.
    for (int i = 2; i < 5; ++i) {
      if (event.data.l[i] != 0) types.push_back(static_cast<::Atom>(event.data.l[i]));
    }
  }
  // The X window is mapped to our handle while still locked; a window we do not know starts no
  // drag.
  const HWND hwnd = lookup_(event.window);
  guard.unlock();
  if (hwnd == nullptr) return;
  in_ = std::make_unique<Incoming>();
  in_->source = source;
  in_->window = event.window;
  in_->hwnd = hwnd;
  // The session uses the lower of the source's version and ours.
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

// Each position answers with exactly one XdndStatus.
void X11Dnd::OnPosition(const XClientMessageEvent& event) {
  const Window source = static_cast<Window>(event.data.l[0]);
  if (!in_ || in_->source != source || in_->window != event.window) {
    // A position without an enter: refused.
    if (source != None) SendClient(source, AtomOf("XdndStatus"), static_cast<long>(event.window), 0, 0, 0, None);
    return;
  }
  const unsigned long packed = static_cast<unsigned long>(event.data.l[2]);
  // Root coordinates are packed x in the high 16 bits and y in the low 16 bits, both signed:
  // 0x00640032 gives (100, 50), and 0xFFF6 in either half gives -10.
  in_->point = POINT{static_cast<LONG>(static_cast<std::int16_t>((packed >> 16) & 0xFFFF)),
                     static_cast<LONG>(static_cast<std::int16_t>(packed & 0xFFFF))};
  // Copy is allowed whatever action the source proposes.
  const DWORD allowed = EffectOfAction(*this, static_cast<::Atom>(event.data.l[4])) | DROPEFFECT_COPY;
  const DWORD keys = PointerKeys(x_);
  DWORD effect = allowed;
  const POINTL point{in_->point.x, in_->point.y};
  RECT area{};
  // The root point is compared with the window's screen rectangle, right and bottom edges
  // excluded.
  const bool inside = GetWindowRect(in_->hwnd, &area) && point.x >= area.left && point.x < area.right &&
                      point.y >= area.top && point.y < area.bottom;
  if (!inside) {
    // A position that is not over the window is not a place to drop.
    effect = DROPEFFECT_NONE;
  } else if (!in_->entered) {
    // The registered target is looked up at the first position inside the window; entered is set
    // even without a target, so the lookup is not retried.
    in_->target = GetRegisteredDropTarget(in_->hwnd);
    in_->entered = true;
    if (in_->target == nullptr || FAILED(in_->target->DragEnter(in_->data, keys, point, &effect))) {
      effect = DROPEFFECT_NONE;
    }
  } else if (in_->target == nullptr || FAILED(in_->target->DragOver(keys, point, &effect))) {
    effect = DROPEFFECT_NONE;
  }
  // Masking with the allowed set keeps the target from reporting an effect the source did not
  // offer.
  in_->effect = effect & allowed;
  const bool accept = in_->effect != DROPEFFECT_NONE;
  // Bit 1: send positions all the time (the empty rectangle asks for nothing else).
  SendClient(source, AtomOf("XdndStatus"), static_cast<long>(event.window), (accept ? 1 : 0) | 2, 0, 0,
             accept ? static_cast<long>(ActionOfEffect(*this, in_->effect)) : None);
}

void X11Dnd::OnLeave(const XClientMessageEvent& event) {
  // A leave from any other source is ignored.
  if (!in_ || in_->source != static_cast<Window>(event.data.l[0])) return;
  EndIncoming(true);
}

void X11Dnd::OnDrop(const XClientMessageEvent& event) {
  const Window source = static_cast<Window>(event.data.l[0]);
  if (!in_ || in_->source != source || in_->window != event.window) {
    // A drop without a matching drag is answered as not accepted.
    if (source != None) SendClient(source, AtomOf("XdndFinished"), static_cast<long>(event.window), 0, None, 0, 0);
    return;
  }
  bool accepted = false;
  DWORD performed = DROPEFFECT_NONE;
  // Drop is called only after DragEnter and only when the last position reported an effect.
  if (in_->entered && in_->target != nullptr && in_->effect != DROPEFFECT_NONE) {
    POINT client = in_->point;
    // The file block wants client coordinates, while Drop itself gets the screen point.
    ScreenToClient(in_->hwnd, &client);
    in_->data->BeginDrop(in_->window, static_cast<Time>(event.data.l[2]), client);
    DWORD effect = in_->effect;
    IDropTarget* target = in_->target;
    XOffer* data = in_->data;
    // The extra reference keeps the offer alive across Drop, whatever the target does with its own
    // references.
    data->AddRef();
    target->Drop(data, PointerKeys(x_), POINTL{in_->point.x, in_->point.y}, &effect);
    accepted = data->delivered();
    // Acceptance means the target actually fetched the data; the effect Drop writes back is
    // ignored, and the performed action is the last one sent in a status.
    performed = accepted ? in_->effect : DROPEFFECT_NONE;
    data->Release();
    // Clearing entered keeps EndIncoming from sending DragLeave after a completed drop.
    in_->entered = false;  // the drop ended the target's drag
  }
  const int version = in_->version;
  EndIncoming(true);  // a drag that was refused at the drop still leaves the target
  SendClient(source, AtomOf("XdndFinished"), static_cast<long>(event.window), accepted ? 1 : 0,
             version >= 5 && accepted ? static_cast<long>(ActionOfEffect(*this, performed)) : None, 0, 0);
}

void X11Dnd::EndIncoming(bool leave) {
  if (!in_) return;
  // The state is moved out first, so a call that comes back in during DragLeave or a release finds
  // no drag.
  std::unique_ptr<Incoming> ending = std::move(in_);
  if (ending->target != nullptr) {
    // DragLeave goes only to a target that saw DragEnter and only when asked; the target reference
    // taken at the first position is then released, and the offer's reference after it.
    if (leave && ending->entered) ending->target->DragLeave();
    ending->target->Release();
  }
  if (ending->data != nullptr) ending->data->Release();
}

}  // namespace platform::x11
