// PaintManager::RoutingWalk: the routing's walk of a window's control tree on the window's thread.
// It holds the tree lock for its scope; the notifications that controls raise meanwhile reach the
// window once the outermost walk of that window has let the lock go (toolkit/README.md).
#pragma once

#include <mutex>

#include "toolkit/window/paint_manager.h"

namespace Zelvo {

class PaintManager::RoutingWalk {
 public:
  explicit RoutingWalk(PaintManager& manager);
  ~RoutingWalk();
  RoutingWalk(const RoutingWalk&) = delete;
  RoutingWalk& operator=(const RoutingWalk&) = delete;

 private:
  PaintManager& manager_;
  std::unique_lock<std::recursive_mutex> lock_;
};

}  // namespace Zelvo
