/*
 * Implements the behaviour every control shares: a rectangle, visibility, enabled and
 * mouse-response flags, and lists of child controls and areas, each list guarded by its own
 * recursive mutex. Mouse, wheel, key and timer events enter at a control and travel down the tree.
 * activeChild_ remembers which child last took the pointer, and pressedInside_ keeps a drag with
 * it. Drawing runs areas, then the control, then visible children. State changes ask the owner to
 * repaint, while focus, tooltips, timers and the tree lock come from the manager.
 */
#include "toolkit/core/mcontrol.h"

#include <algorithm>
#include <cmath>

#include "toolkit/core/mcontrol_host.h"

namespace Zelvo {

namespace {
bool Intersects(const CRect& a, const CRect& b) {
  CRect common;
  return common.IntersectRect(a, b);
}

// A change of a child list takes the window's tree lock before the control's own lock, so that
// it keeps the one lock order of the toolkit (toolkit/README.md) against the animation tick.
std::unique_lock<std::recursive_mutex> LockTree(MControlHost* manager) {
  // Without a manager an empty lock is returned, and the list change relies on the control's own
  // lock alone.
  if (manager == nullptr) return std::unique_lock<std::recursive_mutex>();
  return std::unique_lock<std::recursive_mutex>(manager->TreeLock());
}
}  // namespace

MControl::MControl(MObject* owner, UINT id, CRect rect, BOOL visible, BOOL enabled, BOOL mouseResponse)
    : owner_(owner), id_(id), rect_(rect), visible_(visible), enabled_(enabled), mouseResponse_(mouseResponse) {}

MControl::~MControl() {
  // Children and areas go first, then both surfaces; the manager is told last so it keeps no
  // pointer to this control.
  RemoveAllControl();
  ReleaseSurface(cache_);
  ReleaseSurface(animation_);
  if (manager_ != nullptr) manager_->ForgetControl(this);
}

// ---------------------------------------------------------------- default hooks

void MControl::InitControl(MControlHost*) {}

BOOL MControl::PtInRect(CPoint point) {
  if (!visible_) return FALSE;
  return rect_.PtInRect(point) ? TRUE : FALSE;
}

BOOL MControl::DrawSubControls(HDC& dc, CRect paintRect) {
  std::lock_guard<std::recursive_mutex> lock(controlLock_);
  for (MControl* child : controls_) {
    if (child->visible_) child->Draw(dc, paintRect);
  }
  return TRUE;
}

BOOL MControl::IsDraw(CPoint) { return FALSE; }

void MControl::SetUpdate(BOOL cacheValid, COLORREF background) {
  cacheValid_ = cacheValid;
  for (MControl* child : controls_) {
    // Only children overlapping this control's rectangle are marked, and the marking recurses
    // through their own children.
    if (Intersects(child->rect_, rect_)) child->SetUpdate(cacheValid, background);
  }
}

BOOL MControl::SetControlFocus(BOOL focus) {
  // Losing focus also clears every child's focus; gaining focus does nothing here, and the result
  // is always 0.
  if (!focus) {
    std::lock_guard<std::recursive_mutex> lock(controlLock_);
    for (MControl* child : controls_) child->SetControlFocus(FALSE);
  }
  return 0;
}

void MControl::InitUI(CRect) {}
BOOL MControl::OnMousePointChange(CPoint&) { return 0; }
BOOL MControl::OnCheckMouseResponse(UINT, CPoint) { return TRUE; }
LRESULT MControl::OnWindowMessage(UINT, WPARAM, LPARAM) { return 0; }
LONG MControl::OnMessage(UINT, UINT, UINT, LONG) { return 0; }
void MControl::SetControlRect(CRect rect) { rect_ = rect; }
void MControl::SetControlVisible(BOOL visible) { visible_ = visible; }
void MControl::SetControlWndVisible(BOOL) {}
void MControl::SetControlEnabled(BOOL enabled) { enabled_ = enabled; }
BOOL MControl::OnControlTimer() { return 0; }
HBITMAP MControl::GetControlDropBitmap() { return nullptr; }
BOOL MControl::OnControlMouseMove(UINT, CPoint) { return 0; }
BOOL MControl::OnControlLButtonDown(UINT, CPoint) { return 0; }
BOOL MControl::OnControlLButtonUp(UINT, CPoint) { return 0; }
BOOL MControl::OnControlLButtonDblClk(UINT, CPoint) { return 0; }
BOOL MControl::OnControlScroll(int, UINT, CPoint) { return 0; }
BOOL MControl::OnControlRButtonDown(UINT, CPoint) { return 0; }
BOOL MControl::OnControlRButtonUp(UINT, CPoint) { return 0; }
BOOL MControl::OnControlRButtonDblClk(UINT, CPoint) { return 0; }
BOOL MControl::OnControlKeyDown(UINT, UINT, UINT) { return 0; }
void MControl::OnPositionChange() {}

void MControl::InvalidateRect(const RECT*, BOOL erase) {
  // The rectangle argument is ignored, and the whole control rectangle is invalidated.
  if (manager_ != nullptr) manager_->InvalidateRect(rect_, erase);
}

// ---------------------------------------------------------------- mouse routing

CPoint MControl::PointFor(const MControl* child, CPoint received, CPoint translated) {
  // Scroll bars get the point as received. Every other child gets it as OnMousePointChange left
  // it, so the bars stay in the owner's coordinates whatever the hook does to the point.
  return (child->id_ == kVerticalScrollBarId || child->id_ == kHorizontalScrollBarId) ? received : translated;
}

MControl* MControl::ChildOnTop(CPoint) { return nullptr; }

BOOL MControl::OnMouseMove(UINT flags, CPoint point) {
  if (!visible_ || !mouseResponse_) return 0;
  const CPoint received = point;
  // The hook may change point in place; received keeps the original for the bars and for this
  // control's own rectangle tests.
  OnMousePointChange(point);

  bool hadActive = false;
  if (activeChild_ != nullptr) {
    const CPoint childPoint = PointFor(activeChild_, received, point);
    // A child kept on top (a container's scroll bar) takes the pointer from the active child.
    MControl* onTop = pressedInside_ ? nullptr : ChildOnTop(received);
    // During a press that began inside, no child on top is sought, so a drag stays with the active
    // child.
    const bool barAbove = onTop != nullptr && onTop != activeChild_;
    // The active child keeps the move while the point stays in it and it accepts the flags, or for
    // as long as the press lasts, even outside its rectangle.
    if (!barAbove && ((activeChild_->PtInRect(childPoint) && activeChild_->OnCheckMouseResponse(flags, childPoint)) ||
                      pressedInside_)) {
      return activeChild_->OnMouseMove(flags, childPoint) ? 1 : 0;
    }
    activeChild_ = nullptr;
    // Leaving the active child clears it; hadActive then makes this call report handled even if
    // nothing below takes the move.
    hadActive = true;
  }
  // The control's own rectangle lies in its owner's coordinates: test it with the point as received.
  if (!tooltip_.IsEmpty() && rect_.PtInRect(received) && OnCheckMouseResponse(flags, received) &&
      manager_ != nullptr && manager_->GetTooltipCtrlID() != static_cast<int>(id_)) {
    // This records the control's id with the manager, so the check above sets the tooltip once on
    // entry rather than on every move.
    SetTooltip(tooltip_, rect_);
  }

  OnControlSetCursor(flags, point);
  BOOL result = OnControlMouseMove(flags, point);
  // While pressed, children are not scanned, so no other child becomes active in the middle of a
  // drag.
  if (pressedInside_) return result;

  std::lock_guard<std::recursive_mutex> lock(controlLock_);
  for (MControl* child : controls_) {
    const CPoint childPoint = PointFor(child, received, point);
    if (child->OnMouseMove(flags, childPoint)) {
      result = 1;
      // Every child is offered the move; the last one in list order that handles it and contains
      // the point becomes active, unless a child on top overrides it.
      if (child->PtInRect(childPoint)) activeChild_ = child;
    }
  }
  if (MControl* onTop = ChildOnTop(received)) activeChild_ = onTop;
  if (hadActive || activeChild_ != nullptr) return 1;
  return result ? 1 : 0;
}

void MControl::MoveFocusHere() {
  if (manager_ == nullptr) return;
  MControl* current = manager_->GetFocusControl();
  // Nothing changes when this control already has focus. Otherwise the old focus is cleared before
  // this control gains it and the manager records it.
  if (current == this) return;
  if (current != nullptr) current->SetControlFocus(FALSE);
  SetControlFocus(TRUE);
  manager_->AssignFocusControl(this);
}

BOOL MControl::RouteButtonDown(UINT flags, CPoint point, bool left) {
  if (!visible_ || !mouseResponse_) return 0;
  const CPoint received = point;
  OnMousePointChange(point);
  // The received point is tested against this control's own rectangle; the result drives the move
  // routing until the release.
  pressedInside_ = rect_.PtInRect(received) ? TRUE : FALSE;
  {
    std::lock_guard<std::recursive_mutex> lock(controlLock_);
    for (MControl* child : controls_) {
      const CPoint childPoint = PointFor(child, received, point);
      if (child->PtInRect(childPoint) && child->visible_ && child->enabled_ && child->mouseResponse_) {
        // Later children override earlier ones, so the last matching child in list order takes the
        // press.
        activeChild_ = child;
      }
    }
    // A container's scroll bars lie over its content: a press on a bar is the bar's.
    if (MControl* onTop = ChildOnTop(received)) activeChild_ = onTop;
  }
  if (activeChild_ != nullptr) {
    const CPoint childPoint = PointFor(activeChild_, received, point);
    // The child's result is reduced to 0 or 1; this control then neither takes focus nor sees the
    // press.
    const BOOL result = left ? activeChild_->OnLButtonDown(flags, childPoint) : activeChild_->OnRButtonDown(flags, childPoint);
    return result ? 1 : 0;
  }
  // Only a press that no child takes moves focus to this control.
  MoveFocusHere();
  return left ? OnControlLButtonDown(flags, point) : OnControlRButtonDown(flags, point);
}

BOOL MControl::RouteButtonUp(UINT flags, CPoint point, bool left) {
  if (!visible_ || !mouseResponse_) return 0;
  const CPoint received = point;
  OnMousePointChange(point);
  pressedInside_ = FALSE;
  if (activeChild_ != nullptr) {
    const CPoint childPoint = PointFor(activeChild_, received, point);
    const BOOL result = left ? activeChild_->OnLButtonUp(flags, childPoint) : activeChild_->OnRButtonUp(flags, childPoint);
    return result ? 1 : 0;
  }
  return left ? OnControlLButtonUp(flags, point) : OnControlRButtonUp(flags, point);
}

BOOL MControl::RouteButtonDblClk(UINT flags, CPoint point, bool left) {
  if (!visible_ || !mouseResponse_) return 0;
  const CPoint received = point;
  OnMousePointChange(point);
  pressedInside_ = FALSE;
  if (activeChild_ != nullptr) {
    MControl* child = activeChild_;
    const CPoint childPoint = PointFor(child, received, point);
    const BOOL handled = left ? child->OnLButtonDblClk(flags, childPoint) : child->OnRButtonDblClk(flags, childPoint);
    if (handled) return 1;
    // An unhandled double click on a child that is not dblClkAware_ becomes a second press, so
    // quick clicks still act as two presses. An aware child that declines gets nothing more.
    if (!child->dblClkAware_) {
      const BOOL pressed = left ? child->OnLButtonDown(flags, childPoint) : child->OnRButtonDown(flags, childPoint);
      return pressed ? 1 : 0;
    }
    return 0;
  }
  if (!dblClkAware_) return left ? OnControlLButtonDown(flags, point) : OnControlRButtonDown(flags, point);
  return left ? OnControlLButtonDblClk(flags, point) : OnControlRButtonDblClk(flags, point);
}

BOOL MControl::OnLButtonDown(UINT flags, CPoint point) { return RouteButtonDown(flags, point, true); }
BOOL MControl::OnLButtonUp(UINT flags, CPoint point) { return RouteButtonUp(flags, point, true); }
BOOL MControl::OnLButtonDblClk(UINT flags, CPoint point) { return RouteButtonDblClk(flags, point, true); }
BOOL MControl::OnRButtonDown(UINT flags, CPoint point) { return RouteButtonDown(flags, point, false); }
BOOL MControl::OnRButtonUp(UINT flags, CPoint point) { return RouteButtonUp(flags, point, false); }
BOOL MControl::OnRButtonDblClk(UINT flags, CPoint point) { return RouteButtonDblClk(flags, point, false); }

BOOL MControl::OnScroll(int type, UINT direction, CPoint point) {
  // Unlike the button routes, the wheel also needs this control to be enabled.
  if (!visible_ || !mouseResponse_ || !enabled_) return 0;
  const CPoint received = point;
  OnMousePointChange(point);
  if (activeChild_ != nullptr) {
    const CPoint childPoint = PointFor(activeChild_, received, point);
    // The active child takes the wheel only while the point is inside it and it accepts flags 0.
    if (activeChild_->PtInRect(childPoint) && activeChild_->OnCheckMouseResponse(0, childPoint)) {
      return activeChild_->OnScroll(type, direction, childPoint);
    }
  }
  // Outside its own rectangle, neither this control nor its children get the wheel. Inside, its
  // own handler goes first, then the first child in list order that contains the point and handles
  // it.
  if (!rect_.PtInRect(received)) return 0;
  if (OnControlScroll(type, direction, received)) return 1;
  std::lock_guard<std::recursive_mutex> lock(controlLock_);
  for (MControl* child : controls_) {
    const CPoint childPoint = PointFor(child, received, point);
    if (child->PtInRect(childPoint) && child->OnScroll(type, direction, childPoint)) return 1;
  }
  return 0;
}

// ---------------------------------------------------------------- keyboard and timers

BOOL MControl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  MControl* target = this;
  // Walks down through the first focused child at each level to the deepest focused control; an
  // invisible or unresponsive control on the way ends the walk with 0.
  for (;;) {
    if (!target->visible_ || !target->mouseResponse_) return 0;
    MControl* focusedChild = nullptr;
    {
      std::lock_guard<std::recursive_mutex> lock(target->controlLock_);
      for (MControl* child : target->controls_) {
        if (child->focused_) {
          focusedChild = child;
          break;
        }
      }
    }
    if (focusedChild == nullptr) break;
    target = focusedChild;
  }
  // At that control the active child goes first, then its own handler, then each child in list
  // order until one handles the key.
  if (target->activeChild_ != nullptr && target->activeChild_->OnKeyDown(nChar, nRepCnt, nFlags)) return 1;
  if (target->OnControlKeyDown(nChar, nRepCnt, nFlags)) return 1;
  std::lock_guard<std::recursive_mutex> lock(target->controlLock_);
  for (MControl* child : target->controls_) {
    if (child->OnKeyDown(nChar, nRepCnt, nFlags)) return 1;
  }
  return 0;
}

BOOL MControl::OnKeyUp(UINT, UINT, UINT) { return 0; }

BOOL MControl::OnTimer() {
  // The weak copy expires if this control is destroyed inside OnControlTimer, so no member is
  // touched after that.
  const std::weak_ptr<char> alive = lifeToken_;
  const BOOL own = OnControlTimer();
  if (alive.expired()) return own;  // removed by its owner while reporting from its tick
  bool anyChild = false;
  std::lock_guard<std::recursive_mutex> lock(controlLock_);
  for (MControl* child : controls_) {
    // Only visible children with runTimer_ set are ticked, and all of them are ticked even after
    // one reports true; any child's true makes the result 1.
    if (child->runTimer_ && child->visible_ && child->OnTimer()) anyChild = true;
  }
  return anyChild ? 1 : own;
}

// ---------------------------------------------------------------- state changes and requests

void MControl::SetManager(MControlHost* manager) {
  // The manager is stored before InitControl runs, so the hook can reach it.
  manager_ = manager;
  InitControl(manager);
}

void MControl::SetRect(CRect rect) {
  CRect both;
  // The union repaints both the vacated and the new area: moving (0,0,10,10) to (20,0,30,10)
  // repaints (0,0,30,10).
  both.UnionRect(rect_, rect);
  SetControlRect(rect);
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(both, TRUE, this);
}

void MControl::SetRect(int x, int y, int width, int height) { SetRect(CRect(x, y, x + width, y + height)); }

void MControl::SetVisible(BOOL visible) { SetVisible(visible, TRUE); }

void MControl::SetVisible(BOOL visible, BOOL notify) {
  // Compares truth values, so 2 and TRUE count as the same state and change nothing; the owner is
  // told even when the control is hiding.
  if (!visible_ == !visible) return;
  SetControlVisible(visible);
  if (notify && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

void MControl::SetEnabled(BOOL enabled) {
  if (!enabled_ == !enabled) return;
  SetControlEnabled(enabled);
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

BOOL MControl::IsParentVisible() {
  if (owner_ == nullptr) return FALSE;
  // An MDialog owner counts as visible; otherwise every control owner up the chain must be
  // visible.
  if (owner_->IsClass(L"MDialog")) return TRUE;
  auto* parent = dynamic_cast<MControl*>(owner_);
  if (parent == nullptr) return FALSE;  // an owner that is neither a control nor a dialog
  return (parent->visible_ && parent->IsParentVisible()) ? TRUE : FALSE;
}

void MControl::UpdateControl(BOOL refresh, BOOL force) {
  if ((visible_ || force) && owner_ != nullptr) owner_->OnControlUpdate(rect_, refresh, this);
}

void MControl::UpdateControl(CRect rect, BOOL force, BOOL refresh) {
  if ((visible_ || force) && owner_ != nullptr) owner_->OnControlUpdate(rect, refresh, this);
}

void MControl::UpdateAControl(BOOL value, BOOL force) {
  if (!visible_ && !force) return;
  animationPending_ = value ? FALSE : TRUE;
  if (owner_ != nullptr) owner_->OnControlUpdate(rect_, FALSE, this);
}

LONG MControl::SendMessageW(UINT code, UINT wParam, LONG lParam) {
  return owner_ != nullptr ? owner_->OnBaseMessage(id_, code, wParam, lParam) : 0;
}

// Searches depth-first: each child and then its subtree before the next child, and controls before
// areas. With duplicate ids, the first found wins.
MControl* MControl::GetControl(UINT id) {
  for (MControl* child : controls_) {
    if (child->id_ == id) return child;
    if (MControl* found = child->GetControl(id)) return found;
  }
  for (MControl* area : areas_) {
    if (area->id_ == id) return area;
    if (MControl* found = area->GetControl(id)) return found;
  }
  return nullptr;
}

void MControl::ForgetChild(MControl* child) {
  if (activeChild_ == child) activeChild_ = nullptr;
}

BOOL MControl::RemoveControl(MControl* control) {
  if (control == nullptr) return 0;
  auto tree = LockTree(manager_);
  // A focused control loses focus and the manager forgets it before the control is deleted.
  if (manager_ != nullptr && manager_->GetFocusControl() == control) {
    control->SetControlFocus(FALSE);
    manager_->AssignFocusControl(nullptr);
  }
  std::lock_guard<std::recursive_mutex> lock(controlLock_);
  auto it = std::find(controls_.begin(), controls_.end(), control);
  // A control that is not in this list is left alone; the result is 0 either way.
  if (it != controls_.end()) {
    controls_.erase(it);
    ForgetChild(control);
    delete control;
  }
  return 0;
}

void MControl::RemoveAllControl() {
  auto tree = LockTree(manager_);
  std::vector<MControl*> areas;
  std::vector<MControl*> controls;
  {
    std::lock_guard<std::recursive_mutex> lock(areaLock_);
    // Each list is swapped out under its lock and deleted afterwards, so the destructors run with
    // this control's lists already empty.
    areas.swap(areas_);
  }
  for (MControl* area : areas) delete area;
  {
    std::lock_guard<std::recursive_mutex> lock(controlLock_);
    controls.swap(controls_);
    // activeChild_ is cleared if it was one of the removed children.
    for (MControl* control : controls) ForgetChild(control);
  }
  for (MControl* control : controls) delete control;
}

void MControl::AppendArea(MControl* area) {
  auto tree = LockTree(manager_);
  std::lock_guard<std::recursive_mutex> lock(areaLock_);
  areas_.push_back(area);
}

void MControl::AppendControl(MControl* control) {
  auto tree = LockTree(manager_);
  std::lock_guard<std::recursive_mutex> lock(controlLock_);
  controls_.push_back(control);
}

void MControl::SetTooltip(const wchar_t* text) { tooltip_ = CString(text); }

void MControl::SetTooltip(CString text, CRect rect) {
  if (manager_ == nullptr) return;
  manager_->SetTooltip(text, rect);
  manager_->SetTooltipCtrlID(static_cast<int>(id_));
}

void MControl::ClearTooltip() {
  if (manager_ == nullptr) return;
  manager_->ClearTooltip();
  // Id 0 marks that no control's tooltip is shown.
  manager_->SetTooltipCtrlID(0);
}

void MControl::AddMTimer() {
  if (manager_ != nullptr) manager_->AddMTimer(this);
}

BOOL MControl::IsFocusControl() { return (manager_ != nullptr && manager_->GetFocusControl() == this) ? TRUE : FALSE; }

// ---------------------------------------------------------------- drawing

void MControl::Draw(HDC& dc, CRect paintRect) {
  // Areas are drawn first, then the control, then its children, so each later layer covers the
  // earlier ones.
  if (!visible_ || !Intersects(rect_, paintRect)) return;
  DrawAreas(dc, paintRect);
  DrawControl(dc, paintRect);
  DrawSubControls(dc, paintRect);
}

void MControl::DrawAreas(HDC& dc, CRect paintRect) {
  std::lock_guard<std::recursive_mutex> lock(areaLock_);
  for (MControl* area : areas_) {
    // Areas are chosen by overlap with this control's rectangle; Draw then tests each one against
    // the paint rectangle.
    if (Intersects(area->rect_, rect_)) area->Draw(dc, paintRect);
  }
}

void MControl::UpdateMemDC(HDC& dc, int width, int height) {
  cacheValid_ = TRUE;
  // An existing surface of the same size is reused, and only the validity flag changes.
  if (width == cache_.width && height == cache_.height && cache_.dc != nullptr) return;
  if (width == cache_.width && height == cache_.height && width <= 0) return;
  ReleaseSurface(cache_);
  CreateSurface(dc, cache_, width, height);
}

void MControl::UpdateAnimateDC(HDC& dc, int width, int height) {
  // The animation surface is rebuilt on every call, whatever its size.
  animationPending_ = TRUE;
  ReleaseSurface(animation_);
  CreateSurface(dc, animation_, width, height);
}

// Type 0 measures value from start or back from end, type 1 from the midpoint, and type 2 as a
// percent of the span capped at end; other types give 0. With start 0, end 200 and value 30: type
// 0 gives 30 or 170, type 1 gives 130 or 70, and type 2 gives 60. Value 150 under type 2 gives
// 200.
int MControl::PositionItem2Value(const FS_POSITION_ITEM& item, int start, int end) {
  const int v = static_cast<int>(item.value);
  switch (item.type) {
    case 0:
      return item.fromEnd ? end - v : start + v;
    case 1:
      return start + (end - start) / 2 + (item.fromEnd ? -v : v);
    case 2: {
      const int offset = static_cast<int>(static_cast<float>(end - start) * item.value / 100.0f);
      return std::min(start + offset, end);
    }
    default:
      return 0;
  }
}

}  // namespace Zelvo
