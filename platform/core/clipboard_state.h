// Process-wide state of the in-process clipboard (part of the core's record, core_state.h):
// used when the backend has no clipboard of its own (offscreen).
#pragma once

#include <mutex>
#include <string>

namespace platform {

struct ClipboardState {
  std::mutex lock;  // a leaf: nothing else is taken while it is held
  bool hasClipboard = false;
  bool hasPrimary = false;
  std::wstring clipboard;
  std::wstring primary;
};

}  // namespace platform
