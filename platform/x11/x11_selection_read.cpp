#include "platform/x11/x11_selection_read.h"

#include "platform/base/report.h"

namespace platform::x11 {

namespace {

// Appends the property's value to `into` and deletes it when `remove` is set; false when it
// cannot be read, does not fit within `limit` or holds 32-bit items other than `incr`.
bool AppendProperty(X11Display& x, Window requestor, ::Atom property, ::Atom incr, std::size_t limit, bool remove,
                    ::Atom* type, std::vector<std::uint8_t>* into) {
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  X11Display::ErrorTrap trap(x);
  const int status = XGetWindowProperty(x.display(), requestor, property, 0, static_cast<long>(limit / 4),
                                        remove ? True : False, AnyPropertyType, type, &format, &count, &after, &data);
  const bool ok = trap.Finish() == 0 && status == Success;
  bool fits = ok && after == 0;
  if (fits && data != nullptr) {
    const std::size_t bytes = count * static_cast<std::size_t>(format / 8);
    if (into->size() + bytes > limit) {
      fits = false;
    } else if (format == 32 && *type != incr) {
      // Xlib hands 32-bit items as longs.
      fits = false;
    } else {
      into->insert(into->end(), data, data + bytes);
    }
  }
  if (data != nullptr) XFree(data);
  return fits;
}

}  // namespace

std::optional<SelectionData> ReadSelectionProperty(X11Display& x, Window requestor, ::Atom property,
                                                   std::size_t limit, int stallMs, const SelectionEventWait& wait,
                                                   const std::string& who) {
  Display* d = x.display();
  const ::Atom incr = x.InternAtom("INCR", false);
  SelectionData result;
  {
    // The first look keeps the property: an INCR announcement is read before the transfer starts.
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    X11Display::ErrorTrap trap(x);
    XGetWindowProperty(d, requestor, property, 0, 1, False, AnyPropertyType, &result.type, &format, &count, &after,
                       &data);
    long announced = 0;
    if (result.type == incr && format == 32 && count == 1 && data != nullptr) {
      announced = reinterpret_cast<long*>(data)[0];
    }
    if (data != nullptr) XFree(data);
    if (trap.Finish() != 0) return std::nullopt;
    // The announcement is a lower bound, and some owners (xclip) leave it empty: only a size
    // beyond the limit is refused here; the pieces are counted as they come.
    if (result.type == incr && announced > 0 && static_cast<unsigned long>(announced) > limit) {
      XDeleteProperty(d, requestor, property);
      ReportSystemFailure(who + ": refused an oversized incremental transfer of bytes: ",
                          static_cast<unsigned long>(announced));
      return std::nullopt;
    }
  }
  if (result.type != incr) {
    ::Atom type = None;
    if (!AppendProperty(x, requestor, property, incr, limit, true, &type, &result.bytes)) {
      XDeleteProperty(d, requestor, property);
      ReportSystemFailure(who + ": refused data that is malformed or larger than the limit");
      return std::nullopt;
    }
    return result;
  }
  // Incremental: deleting the property asks for each next piece; an empty piece ends it. The
  // notice of the announcement itself came before the selection's answer: it is no piece.
  auto isPiece = [&](const XEvent& e) {
    return e.type == PropertyNotify && e.xproperty.window == requestor && e.xproperty.atom == property &&
           e.xproperty.state == PropertyNewValue;
  };
  XEvent event;
  while (wait(isPiece, &event, 0)) {
  }
  XDeleteProperty(d, requestor, property);
  XFlush(d);
  result.type = None;
  for (;;) {
    if (!wait(isPiece, &event, stallMs)) {
      ReportSystemFailure(who + ": an incremental transfer stalled after bytes: ",
                          static_cast<unsigned long>(result.bytes.size()));
      return std::nullopt;
    }
    const std::size_t before = result.bytes.size();
    ::Atom pieceType = None;
    if (!AppendProperty(x, requestor, property, incr, limit, true, &pieceType, &result.bytes)) {
      XDeleteProperty(d, requestor, property);
      ReportSystemFailure(who + ": refused an incremental transfer beyond the limit");
      return std::nullopt;
    }
    if (result.type == None) result.type = pieceType;
    XFlush(d);
    if (result.bytes.size() == before) return result;
  }
}

}  // namespace platform::x11
