// Taking a converted selection (ICCCM): once its owner has answered a ConvertSelection with a
// SelectionNotify naming our property, the data stands in that property at once, or comes in
// pieces (INCR) that each deletion of the property asks for. The clipboard and the drop target
// both read this way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/x11/x11_display.h"

namespace platform::x11 {

struct SelectionData {
  ::Atom type = None;  // as the owner named it (the pieces' type for an incremental transfer)
  std::vector<std::uint8_t> bytes;
};

// Waits up to `timeoutMs` for an event that `match` accepts, taking it out of the queue; false
// when none came. The caller's own waiting (it may answer requests for its selections meanwhile).
using SelectionEventWait =
    std::function<bool(const std::function<bool(const XEvent&)>& match, XEvent* out, int timeoutMs)>;

// Reads and deletes `property` of `requestor`. Refuses (nullopt, with one line on standard
// error that starts with `who`) data of more than `limit` bytes, 32-bit items other than an INCR
// announcement, and a transfer whose next piece does not come within `stallMs`.
std::optional<SelectionData> ReadSelectionProperty(X11Display& x, Window requestor, ::Atom property,
                                                   std::size_t limit, int stallMs, const SelectionEventWait& wait,
                                                   const std::string& who);

}  // namespace platform::x11
