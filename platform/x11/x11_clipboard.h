// The x11 backend's text selections: CLIPBOARD and PRIMARY offered to and taken
// from every other client of the display (ICCCM selections, as UTF8_STRING,
// STRING or TEXT). A large selection of another client is taken in pieces
// (INCR); ours goes in one property, which holds megabytes (a larger one is
// refused).
#pragma once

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
  bool WaitFor(int type, XEvent *event, int timeoutMs);
  int Convert(::Atom selection, ::Atom target, std::string *utf8, bool *refused);
  int ReceiveInPieces(bool latin1, std::string *utf8);

  static constexpr unsigned long kLargestSelection = 64ul << 20;  // bytes taken at the most

  X11Display &x_;
  Window window_ = None;       // unmapped; owns our selections and receives conversions
  ::Atom selections_[2] = {};  // CLIPBOARD, PRIMARY
  ::Atom targets_ = None, utf8_ = None, text_ = None, plain_ = None, property_ = None, incr_ = None;
  std::string owned_[2];
  bool owns_[2] = {false, false};
};

}  // namespace platform::x11
