// Process-wide state of the drawing layer (listed in platform/process_state.h).
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/base/win_types.h"

namespace platform {

struct StockObjects;
struct TextEngine;

// One entry of the handle table (gdi_handles.cpp). A handle names a slot and the generation the
// slot had when the handle was made; freeing the slot bumps the generation, so an old handle never
// names the slot's next object.
struct GdiHandleSlot {
  void* object = nullptr;  // DeviceContext, GdiObject or IconObject; null while free
  std::uint8_t kind = 0;  // what `object` is (0 while free)
  std::uint32_t generation = 1;  // never 0 (0 marks a slot worn out and retired)
};

struct GdiState {
  std::mutex handleLock;  // guards the handle table
  std::vector<GdiHandleSlot> handles;  // every HDC, HGDIOBJ and HICON handed out
  std::vector<std::uint32_t> freeHandles;  // indexes of free slots, reused last-freed first
  std::once_flag stockOnce;
  StockObjects* stock = nullptr;  // stock brushes, pens, fonts and the default 1 x 1 bitmap; never freed
  std::once_flag textOnce;
  TextEngine* text = nullptr;  // pango font map, fontconfig fonts added from files and memory; never freed
  std::mutex gdiplusLock;  // guards the start-up record
  ULONG_PTR gdiplusTokens = 0;  // GdiplusStartup calls not yet shut down
};

// The one record of this process, built on first use and never destroyed.
GdiState& GdiProcessState();

}  // namespace platform
