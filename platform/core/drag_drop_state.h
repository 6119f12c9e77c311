// Process-wide state of drag and drop (part of the core's record, core_state.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <unordered_set>

#include "platform/base/win_types.h"

struct IDropTarget;

namespace platform {

class DragDropBackend;

struct DragDropState {
  std::mutex lock;                         // guards every field below
  std::map<HWND, IDropTarget*> targets;    // registered drop targets by top-level
                                           // window (one reference each)
  std::unordered_set<const void*> blocks;  // live global memory blocks: freed handles are refused
  DragDropBackend* backend = nullptr;      // the backend's side for other programs, or null
  HBITMAP dragImage = nullptr;             // the image for the next drag (owned), set by SetDragImage
  POINT dragImageHotSpot{};
};

}  // namespace platform
