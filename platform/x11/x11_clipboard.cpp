/*
 * Keeps the text we copied for each selection (index 0 CLIPBOARD, 1 PRIMARY) and owns both through
 * one unmapped window. Other clients' requests are answered by writing the text into their
 * property and sending SelectionNotify. Reading returns our own copy directly while we still own
 * the selection; otherwise Convert asks the owner to write into a property on our window, waits
 * through WaitFor, which keeps answering requests for our selections, then reads it with
 * ReadSelectionProperty. The backend's entry points make the clipboard at first use and route
 * selection events to it.
 */
#include "platform/x11/x11_clipboard.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/base/report.h"
#include "platform/x11/x11_backend.h"
#include "platform/x11/x11_selection_read.h"

namespace platform::x11 {

namespace {

// STRING is Latin-1: what it cannot hold becomes '?'.
std::string Latin1Of(const std::string &utf8) {
  std::string out;
  // Code points above 0xFF become '?': "é€" keeps é as byte 0xE9, while € (U+20AC) turns into '?'.
  for (wchar_t c : FromUtf8(utf8)) out += static_cast<std::uint32_t>(c) < 0x100 ? static_cast<char>(c) : '?';
  return out;
}

std::string Utf8OfLatin1(const unsigned char *data, unsigned long size) {
  std::wstring wide;
  // A Latin-1 byte equals its code point, so widening each byte and encoding gives UTF-8; 0xE9
  // becomes the two bytes of é.
  for (unsigned long i = 0; i < size; ++i) wide += static_cast<wchar_t>(data[i]);
  return ToUtf8(wide);
}

}  // namespace

X11Clipboard::X11Clipboard(X11Display &display) : x_(display) {
  Display *d = x_.display();
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask;
  // Input-only, 1x1 at -1,-1 and never mapped; PropertyChangeMask lets PropertyNotify events for
  // its properties reach Xlib's queue.
  window_ = XCreateWindow(d, x_.root(), -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, CWEventMask, &attributes);
  selections_[0] = x_.InternAtom("CLIPBOARD", false);
  selections_[1] = XA_PRIMARY;
  targets_ = x_.InternAtom("TARGETS", false);
  utf8_ = x_.atom(kUtf8String);
  text_ = x_.InternAtom("TEXT", false);
  plain_ = x_.InternAtom("text/plain;charset=utf-8", false);
  // The property on window_ that owners write our conversions into.
  property_ = x_.InternAtom("VQ_SELECTION", false);
}

X11Clipboard::~X11Clipboard() {
  if (!x_.lost() && window_ != None) XDestroyWindow(x_.display(), window_);
}

int X11Clipboard::Index(::Atom selection) const {
  if (selection == selections_[0]) return 0;
  if (selection == selections_[1]) return 1;
  return -1;
}

bool X11Clipboard::Set(bool primary, const std::string &utf8) {
  Display *d = x_.display();
  const int i = primary ? 1 : 0;
  owned_[i] = utf8;
  XSetSelectionOwner(d, selections_[i], window_, CurrentTime);
  // Setting the owner has no reply, so asking the server back is how we learn whether it took
  // effect.
  owns_[i] = XGetSelectionOwner(d, selections_[i]) == window_;
  if (!owns_[i])
    ReportSystemFailure("the X server did not give us the selection ", static_cast<unsigned long>(selections_[i]));
  return owns_[i];
}

bool X11Clipboard::HandleEvent(XEvent &event) {
  if (event.type == SelectionRequest && event.xselectionrequest.owner == window_) {
    Answer(event.xselectionrequest);
    return true;
  }
  // Another client took the selection: dropping our copy makes the next Get ask the new owner.
  if (event.type == SelectionClear && event.xselectionclear.window == window_) {
    const int i = Index(event.xselectionclear.selection);
    if (i >= 0) {
      owns_[i] = false;
      owned_[i].clear();
    }
    return true;
  }
  return false;
}

void X11Clipboard::Answer(const XSelectionRequestEvent &request) {
  Display *d = x_.display();
  XSelectionEvent reply{};
  reply.type = SelectionNotify;
  reply.display = d;
  reply.requestor = request.requestor;
  reply.selection = request.selection;
  reply.target = request.target;
  reply.time = request.time;
  // Old clients name no property: the target is the property then.
  const ::Atom property = request.property != None ? request.property : request.target;
  reply.property = None;
  const int i = Index(request.selection);
  // Our text goes in one property; a text too large for that is refused rather than cut.
  if (i >= 0 && owns_[i] && owned_[i].size() <= x_.largestPropertyBytes()) {
    if (request.target == targets_) {
      // The TARGETS answer is five 32-bit atoms of type ATOM.
      const ::Atom offered[] = {targets_, utf8_, plain_, text_, XA_STRING};
      XChangeProperty(d, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(offered), 5);
      reply.property = property;
    } else if (request.target == utf8_ || request.target == plain_ || request.target == text_) {
      // TEXT is answered as UTF8_STRING; only the MIME target keeps its own type.
      const ::Atom type = request.target == plain_ ? plain_ : utf8_;
      XChangeProperty(d, request.requestor, property, type, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(owned_[i].data()), static_cast<int>(owned_[i].size()));
      reply.property = property;
    } else if (request.target == XA_STRING) {
      const std::string latin1 = Latin1Of(owned_[i]);
      XChangeProperty(d, request.requestor, property, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(latin1.data()), static_cast<int>(latin1.size()));
      reply.property = property;
    }
  }
  // reply.property left at None tells the requestor the conversion was refused: unknown target, a
  // selection we no longer own, or a text too large.
  XSendEvent(d, request.requestor, False, NoEventMask, reinterpret_cast<XEvent *>(&reply));
  XFlush(d);
}

bool X11Clipboard::WaitFor(const std::function<bool(const XEvent &)> &match, XEvent *event, int timeoutMs) {
  Display *d = x_.display();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  using Match = std::function<bool(const XEvent &)>;
  // Xlib's predicate receives only an XPointer, so the std::function's address travels through it
  // and is cast back here.
  auto predicate = [](Display *, XEvent *candidate, XPointer p) -> Bool {
    return (*reinterpret_cast<const Match *>(p))(*candidate) ? True : False;
  };
  const auto argument = reinterpret_cast<XPointer>(const_cast<Match *>(&match));
  while (!x_.lost()) {
    if (XCheckIfEvent(d, event, predicate, argument)) return true;
    // Requests for what we own are answered meanwhile: the owner we ask may ask
    // us back.
    XEvent request;
    if (XCheckTypedEvent(d, SelectionRequest, &request)) {
      if (!HandleEvent(request)) XPutBackEvent(d, &request);
      continue;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // With a 1000 ms timeout and 300 ms gone, left is 700 and poll waits at most that long.
    if (left.count() <= 0) return false;
    pollfd descriptor{x_.fd(), POLLIN, 0};
    poll(&descriptor, 1, static_cast<int>(left.count()));
    // Reads what arrived into Xlib's queue, where the checks above find it.
    XEventsQueued(d, QueuedAfterReading);
  }
  return false;
}

int X11Clipboard::Convert(::Atom selection, ::Atom target, std::string *utf8, bool *refused) {
  Display *d = x_.display();
  *refused = false;
  // Deleting first keeps a value left from an earlier conversion from being read as this answer.
  XDeleteProperty(d, window_, property_);
  XConvertSelection(d, selection, target, property_, window_, CurrentTime);
  XFlush(d);
  XEvent event;
  auto isNotify = [&](const XEvent &e) { return e.type == SelectionNotify && e.xselection.requestor == window_; };
  if (!WaitFor(isNotify, &event, kStallMs)) return 0;
  // A notify with no property means the owner refused this target; Get uses `refused` to retry
  // with STRING.
  if (event.xselection.property == None) {
    *refused = true;
    return 0;
  }
  // ReadSelectionProperty waits for each INCR piece through this, so requests for our own
  // selections are still answered meanwhile.
  auto wait = [this](const std::function<bool(const XEvent &)> &match, XEvent *out, int timeoutMs) {
    return WaitFor(match, out, timeoutMs);
  };
  std::optional<SelectionData> data =
      ReadSelectionProperty(x_, window_, property_, kLargestSelection, kStallMs, wait, "x11 clipboard");
  // A property the owner named but never set holds no text.
  if (!data || data->type == None) return 0;
  const unsigned char *bytes = data->bytes.data();
  // STRING data is Latin-1 and is converted; every other type is taken as UTF-8 bytes as they are.
  if (data->type == XA_STRING) {
    *utf8 = Utf8OfLatin1(bytes, data->bytes.size());
  } else {
    utf8->assign(reinterpret_cast<const char *>(bytes), data->bytes.size());
  }
  return 1;
}

int X11Clipboard::Get(bool primary, std::string *utf8) {
  const int i = primary ? 1 : 0;
  utf8->clear();
  // Asking ourselves through the server would wait for an answer only this
  // thread can give.
  if (owns_[i] && XGetSelectionOwner(x_.display(), selections_[i]) == window_) {
    *utf8 = owned_[i];
    return 1;
  }
  owns_[i] = false;
  // Nobody owns it: returns 0 without a conversion round trip.
  if (XGetSelectionOwner(x_.display(), selections_[i]) == None) return 0;
  bool refused = false;
  if (Convert(selections_[i], utf8_, utf8, &refused)) return 1;
  // Owners without UTF-8 still offer Latin-1.
  if (refused && Convert(selections_[i], XA_STRING, utf8, &refused)) return 1;
  return 0;
}

// ---- The backend's clipboard entry points
// --------------------------------------------------

bool X11Backend::SetClipboardText(bool primary, const std::wstring &text) {
  // After a connection loss copying becomes a no-op; the result is true whether or not the server
  // gave us the selection.
  if (!Usable()) return true;
  CallScope scope(*this);
  if (!clipboard_) clipboard_ = std::make_unique<X11Clipboard>(*x_);
  clipboard_->Set(primary, ToUtf8(text));
  return true;
}

int X11Backend::GetClipboardText(bool primary, std::wstring *text) {
  // A lost connection reads as an empty selection, with `text` left untouched.
  if (!Usable()) return 0;
  CallScope scope(*this);
  if (!clipboard_) clipboard_ = std::make_unique<X11Clipboard>(*x_);
  std::string utf8;
  const int result = clipboard_->Get(primary, &utf8);
  *text = FromUtf8(utf8);
  return result;
}

// Before the first copy or paste no clipboard exists, so no event is taken as a selection event.
bool X11Backend::HandleSelectionEvent(XEvent &event) { return clipboard_ && clipboard_->HandleEvent(event); }

}  // namespace platform::x11
