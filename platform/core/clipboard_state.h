// Process-wide state of the in-process clipboard (listed in
// platform/base/process_state.h): used when the backend has no clipboard of its
// own (offscreen).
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
