// The x11 backend's text selections: CLIPBOARD and PRIMARY offered to and taken
// from every other client of the display (ICCCM selections, as UTF8_STRING,
// STRING or TEXT). A large selection of another client is taken in pieces
// (INCR); ours goes in one property, which holds megabytes (a larger one is
// refused).
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "platform/x11/x11_display.h"

namespace platform::x11 {

class X11Clipboard {
 public:
  explicit X11Clipboard(X11Display &display);
  ~X11Clipboard();
  X11Clipboard(const X11Clipboard &) = delete;
  X11Clipboard &operator=(const X11Clipboard &) = delete;

  // Takes the selection with `text`; false when the server did not make us its
  // owner.
  bool Set(bool primary, const std::string &utf8);
  // 1 with the owner's text, 0 when nobody owns it, it offers no text or did
  // not answer within a second.
  int Get(bool primary, std::string *utf8);
  // Requests for and losses of our selections; true when `event` was one of
  // those.
  bool HandleEvent(XEvent &event);

 private:
  int Index(::Atom selection) const;
  void Answer(const XSelectionRequestEvent &request);
  // Waits for an event `match` accepts, answering requests for our selections meanwhile.
  bool WaitFor(const std::function<bool(const XEvent &)> &match, XEvent *event, int timeoutMs);
  int Convert(::Atom selection, ::Atom target, std::string *utf8, bool *refused);

  static constexpr std::size_t kLargestSelection = 64u << 20;  // bytes taken at the most
  static constexpr int kStallMs = 1000;  // the owner's answer, and each next piece, within this

  X11Display &x_;
  Window window_ = None;       // unmapped; owns our selections and receives conversions
  ::Atom selections_[2] = {};  // CLIPBOARD, PRIMARY
  ::Atom targets_ = None, utf8_ = None, text_ = None, plain_ = None, property_ = None;
  std::string owned_[2];
  bool owns_[2] = {false, false};
};

}  // namespace platform::x11
