// Drag and drop with other programs over XDND (version 5), both ways.
//
// As a target: every top-level window of ours is XdndAware. A drag from another program is
// handed to the drop target registered for the window (RegisterDragDrop) through a data object
// that offers CF_DIB for PNG, JPEG and BMP data and CF_HDROP for text/uri-list file lists; the
// data is fetched only at the drop. Data from outside is untrusted: a transfer larger than
// kMaxTransferBytes, an image larger than kMaxDibPixels, a stalled transfer (kStallMs without
// progress) and malformed messages are refused without harm.
//
// As a source: DoDragDrop's drag offers image/png and image/bmp of the dragged picture to the
// XdndAware window under the pointer, shows the drag image in a window of its own that follows
// the pointer, and answers the target's requests until it finishes (or kStallMs pass).
//
// Every entry is called with the backend's lock held, as every other backend call, except
// RunPending: the XDND messages for our windows are queued by the event hook and handled on the
// window's thread (WM_PLATFORM_DRAGDROP), where the drop target may be called without any
// platform lock held; the X requests of that handling take the backend's lock themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/drag_drop.h"
#include "platform/gdi/bitmap.h"
#include "platform/x11/x11_display.h"

namespace platform::x11 {

class XOffer;

class X11Dnd final : public DragDropBackend {
 public:
  static constexpr std::size_t kMaxTransferBytes = 64u * 1024 * 1024;
  static constexpr int kStallMs = 3000;
  static constexpr int kVersion = 5;
  static constexpr std::size_t kMaxPending = 256;

  using EventSink = std::function<void(XEvent&)>;
  using WindowLookup = std::function<HWND(Window)>;
  // `others` handles events that arrive while a drop waits and are not the drag's; `lookup`
  // names the core window of one of our X windows (null for any other).
  X11Dnd(X11Display& x, EventSink others, WindowLookup lookup);
  ~X11Dnd() override;

  // Marks a top-level window of ours as a drop target for other programs.
  void AnnounceWindow(Window xid);
  // Takes the XDND client messages and selection requests; false for every other event.
  bool HandleEvent(XEvent& event);

  void TargetRegistered(HWND, bool) override {}
  void DragStarted(IDataObject* data, const DragImage* image) override;
  DWORD DragOverForeign(POINT screenPoint, DWORD keys, DWORD allowed) override;
  void DragLeftForeign() override;
  DWORD DropForeign(POINT screenPoint) override;
  void DragEnded() override;
  void MoveDragImage(POINT screenPoint) override;
  void RunPending(HWND hwnd) override;

  // The selection's bytes of `type`, fetched for `requestor` (one of our windows); nothing when
  // refused, too large or stalled.
  std::optional<std::vector<std::uint8_t>> Fetch(Window requestor, ::Atom type, Time time);
  ::Atom AtomOf(const char* name) const {
    auto found = atoms_.find(name);
    return found != atoms_.end() ? found->second : x_.InternAtom(name, false);
  }

 private:
  struct Incoming;
  struct Outgoing;

  void OnEnter(const XClientMessageEvent& event);
  void OnPosition(const XClientMessageEvent& event);
  void OnLeave(const XClientMessageEvent& event);
  void OnDrop(const XClientMessageEvent& event);
  void EndIncoming(bool leave);
  void OnStatus(const XClientMessageEvent& event);
  void OnFinished(const XClientMessageEvent& event);
  void OnSelectionRequest(const XSelectionRequestEvent& request);
  std::optional<std::vector<std::uint8_t>> Encode(::Atom type);
  void SendClient(Window to, ::Atom type, long l0, long l1, long l2, long l3, long l4);
  Window FindAware(POINT point, int* version);
  void LeaveTarget();
  void SendPosition(POINT point, DWORD allowed, DWORD keys);
  // Waits up to `timeoutMs` for an event `match` accepts; other events stay queued.
  bool WaitFor(const std::function<bool(const XEvent&)>& match, XEvent* out, int timeoutMs);

  X11Display& x_;
  EventSink others_;
  WindowLookup lookup_;
  Window selectionWindow_ = None;  // owns XdndSelection while we drag
  std::map<std::string, ::Atom> atoms_;
  // Messages of drags over our windows, waiting for their window's thread (guarded by the
  // backend's lock).
  std::deque<XClientMessageEvent> pending_;
  // The drag over one of our windows now; touched only by the threads running RunPending.
  std::unique_ptr<Incoming> in_;
  std::unique_ptr<Outgoing> out_;
};

// The file names of a text/uri-list (local file: URIs only, percent-decoded); at most
// `maxFiles`.
std::vector<std::wstring> ParseUriList(const std::uint8_t* data, std::size_t size, std::size_t maxFiles = 4096);
// The width and height an encoded PNG, JPEG or BMP declares, read from its header; false when
// the header cannot be read.
bool EncodedImageSize(const std::uint8_t* data, std::size_t size, long long* width, long long* height);

}  // namespace platform::x11
