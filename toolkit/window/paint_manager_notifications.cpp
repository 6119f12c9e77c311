// Notifications of controls on their way to the window's OnMessage: those raised while the
// routing walks the control tree under the tree lock are held back until the walk lets it go.
#include <algorithm>
#include <utility>

#include "toolkit/window/paint_manager.h"
#include "toolkit/window/paint_manager_routing_walk.h"

namespace Zelvo {

namespace {

// The managers whose routing walks the tree on this thread now, innermost last.
std::vector<const PaintManager*>& WalksOfThisThread() {
  thread_local std::vector<const PaintManager*> walks;
  return walks;
}

bool IsWalking(const PaintManager* manager) {
  const auto& walks = WalksOfThisThread();
  return std::find(walks.begin(), walks.end(), manager) != walks.end();
}

}  // namespace

PaintManager::RoutingWalk::RoutingWalk(PaintManager& manager) : manager_(manager), lock_(manager.treeLock_) {
  WalksOfThisThread().push_back(&manager_);
}

PaintManager::RoutingWalk::~RoutingWalk() {
  auto& walks = WalksOfThisThread();
  walks.erase(std::find(walks.rbegin(), walks.rend(), &manager_).base() - 1);
  lock_.unlock();
  if (!IsWalking(&manager_)) manager_.DeliverHeldNotifications();
}

LRESULT PaintManager::DeliverNotification(const std::function<LRESULT()>& deliver) {
  if (!IsWalking(this)) return deliver();
  heldNotifications_.push_back(deliver);
  return 0;
}

void PaintManager::DeliverHeldNotifications() {
  // A handler may route again and raise more; they follow in order.
  while (!heldNotifications_.empty()) {
    std::vector<std::function<LRESULT()>> batch;
    batch.swap(heldNotifications_);
    for (const auto& deliver : batch) deliver();
  }
}

}  // namespace Zelvo
