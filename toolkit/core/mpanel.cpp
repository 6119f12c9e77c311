/*
 * Makes a scrolling container. It owns a vertical and a horizontal scroll bar, built by the
 * control builder and kept in controls_, lays them along its right and bottom edges from the
 * virtual content size, and shifts both drawing and mouse points by the content offset the bars'
 * positions yield. Children draw in content coordinates through DrawContent, which clips to the
 * panel and moves the viewport origin; whenever the offset changes, each child's cached look is
 * marked stale. Child notifications are passed to the owner, and children are made through
 * CreateArea and CreateControl, which hand them the manager.
 */
#include "toolkit/core/mpanel.h"

#include <algorithm>
#include <cstdint>

#include "platform/base/messages.h"
#include "platform/gdi/gdi.h"
#include "toolkit/core/control_factory.h"

namespace Zelvo {

namespace {
bool Intersects(const CRect& a, const CRect& b) {
  CRect common;
  return common.IntersectRect(a, b);
}

// A visible scroll bar of the class `className`, made by the control builder; null when it
// builds no scroll bar of that name.
MScrollBar* MakeScrollBar(MObject* owner, const wchar_t* className, UINT id, CRect rect) {
  // Anything the builder makes that is not an MScrollBar is deleted, so only a scroll bar or null
  // comes back.
  MControl* made = BuildControl(className, owner, id, rect, ControlArgs{});
  auto* bar = dynamic_cast<MScrollBar*>(made);
  if (bar == nullptr) delete made;
  return bar;
}
}  // namespace

MPanel::MPanel(MObject* owner, UINT id, CRect rect, BOOL visible)
    : MControlFont(owner, id, rect, nullptr, visible, TRUE, TRUE) {
  // The construction rectangles of the bars are overwritten by LayoutScrollBars at the end of the
  // constructor; appending the bars makes controls_ their owner.
  dblClkAware_ = TRUE;
  vertical_ = MakeScrollBar(this, L"CScrollVertical", kVerticalScrollBarId, CRect(-5, 0, 0, 0));
  horizontal_ = MakeScrollBar(this, L"CScrollHorizontal", kHorizontalScrollBarId, CRect(0, -scrollThickness_, 0, 0));
  if (vertical_ != nullptr) AppendControl(vertical_);
  if (horizontal_ != nullptr) AppendControl(horizontal_);
  LayoutScrollBars();
}

LONG MPanel::OnBaseMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) {
  // Passes through the virtual OnMessage, so a subclass can act on a child's notification before
  // it reaches the owner.
  return OnMessage(controlId, code, wParam, lParam);
}

LONG MPanel::OnMessage(UINT controlId, UINT code, UINT wParam, LONG lParam) {
  return owner_ != nullptr ? owner_->OnBaseMessage(controlId, code, wParam, lParam) : 0;
}

// The requesting child's cache goes stale when refresh is set. Once InitControl has run, the
// children after it in controls_, which are drawn later and so lie over it, are marked stale too
// where they are visible and meet the rectangle. The whole panel is then invalidated, whatever the
// rectangle.
LONG MPanel::OnControlUpdate(CRect rect, BOOL refresh, MControl* control) {
  if (control == nullptr) return 0;
  if (refresh) control->SetUpdate(FALSE, 0);
  if (initialised_) {
    bool met = false;
    for (MControl* child : controls_) {
      if (child == control) {
        met = true;
        continue;
      }
      if (met && child->IsVisible() && Intersects(child->GetRect(), rect)) child->SetUpdate(FALSE, 0);
    }
  }
  InvalidateRect(nullptr, FALSE);
  return 0;
}

void MPanel::ForgetChild(MControl* child) {
  MControl::ForgetChild(child);
  // Clearing the pointer makes layout, drawing and GetContentOffset skip the destroyed bar; its
  // direction then scrolls by 0.
  if (child == vertical_) vertical_ = nullptr;
  if (child == horizontal_) horizontal_ = nullptr;
}

MControl* MPanel::ChildOnTop(CPoint received) {
  // The vertical bar is tested first; the point is the one the panel received, untranslated by the
  // content offset.
  for (MScrollBar* bar : {vertical_, horizontal_}) {
    if (bar != nullptr && bar->IsVisible() && bar->IsEnabled() && bar->GetRresponse() && bar->PtInRect(received)) {
      return bar;
    }
  }
  return nullptr;
}

void MPanel::InitControl(MControlHost* manager) {
  // Setting initialised_ turns on the sibling invalidation in OnControlUpdate; the bars, built
  // before any manager existed, receive it here.
  initialised_ = TRUE;
  if (vertical_ != nullptr) vertical_->SetManager(manager);
  if (horizontal_ != nullptr) horizontal_->SetManager(manager);
}

// The panel draws nothing of its own: its look comes from its areas, children and bars.
void MPanel::DrawControl(HDC&, CRect) {}

namespace {
// overflow × position / range with the product in 64 bits; 0 for a range of 0 or below.
int ScrolledPixels(int overflow, int position, int range) {
  if (range <= 0) return 0;
  // The 64-bit product keeps large values from overflowing: overflow 400, position 50, range 100
  // give 200 pixels.
  return static_cast<int>(static_cast<std::int64_t>(overflow) * position / range);
}
}  // namespace

// Example: height 100, virtual height 500, bar position 30 of range 60 give dy = 400 × 30 / 60 =
// 200.
CSize MPanel::GetContentOffset() const {
  const int height = rect_.Height();
  const int width = rect_.Width();
  if (!scrollEnabled_ || (virtualHeight_ <= height && virtualWidth_ <= width)) return CSize(0, 0);
  // A removed scroll bar reads as range 0: no offset in its direction. Content that fits in one
  // direction while the other overflows has no overflow of its own to scroll by.
  const int dy = vertical_ != nullptr ? ScrolledPixels(std::max(virtualHeight_ - height, 0),
                                                       vertical_->GetScrollCurrentPos(), vertical_->GetScrollMaxRange())
                                      : 0;
  const int dx = horizontal_ != nullptr
                     ? ScrolledPixels(std::max(virtualWidth_ - width, 0), horizontal_->GetScrollCurrentPos(),
                                      horizontal_->GetScrollMaxRange())
                     : 0;
  return CSize(dx, dy);
}

// The same test as GetContentOffset's early return; 1 means the point was moved into content
// coordinates, so with an offset of 200 down a click at y 50 reaches content at y 250.
BOOL MPanel::OnMousePointChange(CPoint& point) {
  if (!scrollEnabled_ || (virtualHeight_ <= rect_.Height() && virtualWidth_ <= rect_.Width())) return 0;
  const CSize offset = GetContentOffset();
  point.x += offset.cx;
  point.y += offset.cy;
  return 1;
}

void MPanel::SetControlRect(CRect rect) {
  rect_ = rect;
  LayoutScrollBars();
}

void MPanel::SetVirtualHeight(int height) {
  virtualHeight_ = height;
  LayoutScrollBars();
}

void MPanel::SetVirtualWidth(int width) {
  virtualWidth_ = width;
  LayoutScrollBars();
}

void MPanel::SetEnableScroll(BOOL enable) {
  scrollEnabled_ = enable;
  LayoutScrollBars();
}

// Both bars are given a page and a rectangle even when their content fits. When both directions
// overflow, each bar is shortened by scrollThickness_ so the two do not overlap in the corner.
void MPanel::LayoutScrollBars() {
  const int height = rect_.Height();
  const int width = rect_.Width();
  const bool down = scrollEnabled_ && virtualHeight_ > height;
  const bool across = scrollEnabled_ && virtualWidth_ > width;
  // A page of the whole range makes a bar inactive; otherwise the page is the visible share.
  auto pageOf = [](int range, bool overflows, int visible, int content) {
    // Example: range 100, visible height 100, content 400 give a page of 25; content that fits
    // gets a page equal to the range, which leaves the bar inactive.
    if (range <= 0) return 1;
    if (!overflows) return range;
    return std::max(1, static_cast<int>(static_cast<std::int64_t>(range) * visible / content));
  };
  if (vertical_ != nullptr) {
    vertical_->SetScrollSize(pageOf(vertical_->GetScrollMaxRange(), down, height, virtualHeight_), 0);
    vertical_->SetControlRect(CRect(rect_.right - scrollThickness_, rect_.top, rect_.right,
                                    rect_.bottom - (across ? scrollThickness_ : 0)));
  }
  if (horizontal_ != nullptr) {
    horizontal_->SetScrollSize(pageOf(horizontal_->GetScrollMaxRange(), across, width, virtualWidth_), 0);
    horizontal_->SetControlRect(CRect(rect_.left, rect_.bottom - scrollThickness_,
                                      rect_.right - (down ? scrollThickness_ : 0), rect_.bottom));
  }
}

// An empty meeting of the paint rectangle and the panel draws nothing. The visible rectangle is
// shifted by +offset while the origin moves by -offset, so children get it in their own
// coordinates: with an offset of 200 down, a paint top of 10 becomes content top 210. RestoreDC
// puts the clip and origin back.
template <typename Fn>
void MPanel::DrawContent(HDC& dc, CRect paintRect, CSize offset, Fn draw) {
  CRect visible;
  if (!visible.IntersectRect(paintRect, rect_)) return;
  // Content lives in content coordinates: the DC's origin moves by the offset and drawing is
  // clipped to the container, so scrolled-out parts never show.
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, rect_.left, rect_.top, rect_.right, rect_.bottom);
  ::OffsetViewportOrgEx(dc, -offset.cx, -offset.cy, nullptr);
  visible.OffsetRect(offset.cx, offset.cy);
  draw(visible);
  ::RestoreDC(dc, saved);
}

void MPanel::DrawAreas(HDC& dc, CRect paintRect) {
  const CSize offset = GetContentOffset();
  std::lock_guard<std::recursive_mutex> lock(areaLock_);
  // The offset drawn last is remembered; a change forces one more pass through DrawContent, even
  // back to zero, so stale looks are remade.
  const bool moved = offset != drawnAreaOffset_;
  drawnAreaOffset_ = offset;
  if (!Scrolls() && !moved) {
    MControl::DrawAreas(dc, paintRect);
    return;
  }
  DrawContent(dc, paintRect, offset, [&](CRect visible) {
    for (MControl* area : areas_) {
      // What lay under an area changed with the offset: its cached look must be made again.
      if (moved) area->SetUpdate(FALSE, 0);
      area->Draw(dc, visible);
    }
  });
}

// The content loop skips the bars and marks caches stale before the visibility check, so hidden
// children are refreshed too.
BOOL MPanel::DrawSubControls(HDC& dc, CRect paintRect) {
  const CSize offset = GetContentOffset();
  std::lock_guard<std::recursive_mutex> lock(controlLock_);
  const bool moved = offset != drawnOffset_;
  drawnOffset_ = offset;
  auto drawContent = [&](CRect visible) {
    for (MControl* child : controls_) {
      if (child == vertical_ || child == horizontal_) continue;
      if (moved) child->SetUpdate(FALSE, 0);
      if (child->IsVisible()) child->Draw(dc, visible);
    }
  };
  // Content that fits is drawn as any control's children are, unclipped.
  if (Scrolls() || moved) {
    DrawContent(dc, paintRect, offset, drawContent);
  } else {
    drawContent(paintRect);
  }
  // The bars lie over the content and copy it into their looks, so they are drawn afresh.
  for (MScrollBar* bar : {vertical_, horizontal_}) {
    if (bar == nullptr || !bar->IsVisible()) continue;
    bar->SetUpdate(FALSE, 0);
    bar->Draw(dc, paintRect);
  }
  return TRUE;
}

LRESULT MPanel::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::recursive_mutex> lock(controlLock_);
  for (MControl* child : controls_) {
    // The first child that handles the message ends the search; the bars take part too.
    if (child->OnWindowMessage(msg, wParam, lParam)) return 1;
  }
  return 0;
}

void MPanel::SetControlVisible(BOOL visible) {
  // Only the panel's own flag changes; its children keep their visibility flags.
  visible_ = visible;
  SetControlWndVisible(visible);
}

void MPanel::SetControlEnabled(BOOL enabled) {
  enabled_ = enabled;
  std::lock_guard<std::recursive_mutex> lock(controlLock_);
  for (MControl* child : controls_) {
    // Negating both compares them as truth values, so any nonzero BOOL counts as enabled; children
    // already in the wanted state are neither changed nor repainted.
    if (!child->IsEnabled() == !enabled) continue;
    child->SetControlEnabled(enabled);
    if (child->IsVisible() && child->GetParantObject() != nullptr) {
      child->GetParantObject()->OnControlUpdate(child->GetRect(), TRUE, child);
    }
  }
}

BOOL MPanel::OnControlScroll(int, UINT direction, CPoint) {
  // Only the vertical bar takes the wheel; direction 1 scrolls down one row, any other value up. A
  // 0 result leaves the event unhandled for others.
  if (!scrollEnabled_ || virtualHeight_ < rect_.Height() || vertical_ == nullptr) return 0;
  // A row that does not move is still reported as handled, but nothing is repainted.
  if (!vertical_->ScrollRow(direction == 1 ? 1 : -1)) return 1;
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
  if (vertical_->IsVisible() && vertical_->GetParantObject() != nullptr) {
    vertical_->GetParantObject()->OnControlUpdate(vertical_->GetRect(), TRUE, vertical_);
  }
  return 1;
}

BOOL MPanel::OnControlKeyDown(UINT key, UINT, UINT) {
  if (!scrollEnabled_) return 0;
  const bool vertical = key == VK_UP || key == VK_DOWN || key == VK_PRIOR || key == VK_NEXT || key == VK_HOME ||
                        key == VK_END;
  const bool horizontal = key == VK_LEFT || key == VK_RIGHT;
  MScrollBar* bar = vertical ? vertical_ : horizontal ? horizontal_ : nullptr;
  // A key that is not a scrolling key, or whose bar is missing or inactive, is left unhandled.
  if (bar == nullptr || !bar->IsActive()) return 0;
  const int before = bar->GetScrollCurrentPos();
  const int range = bar->GetScrollMaxRange();
  switch (key) {
    case VK_UP:
    case VK_LEFT:
      bar->ScrollRow(-1);
      break;
    case VK_DOWN:
    case VK_RIGHT:
      bar->ScrollRow(1);
      break;
    case VK_PRIOR:
      // Page moves are clamped to [0, range]: position 10 with a page of 25 goes to 0.
      bar->SetScrollCurrentPos(std::max(before - bar->GetPage(), 0));
      break;
    case VK_NEXT:
      bar->SetScrollCurrentPos(std::min(before + bar->GetPage(), range));
      break;
    case VK_HOME:
      bar->SetScrollCurrentPos(0);
      break;
    default:  // VK_END
      bar->SetScrollCurrentPos(range);
      break;
  }
  // Repaints only when the position changed, but the key is consumed even at either end.
  if (bar->GetScrollCurrentPos() != before) {
    if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
    bar->SetUpdate(FALSE, 0);
  }
  return 1;
}

// Mode 0 makes an area and mode 1 a child control. A panel that already has a manager hands it
// over before the control joins its list.
MControl* MPanel::CreateControl(UINT mode, MObject* owner, const wchar_t* className, UINT id, CRect rect,
                                const wchar_t* title, int p1, int p2) {
  // Only the two lists own children; a child made for neither would never be freed.
  if (mode != 0 && mode != 1) return nullptr;
  MControl* control = ConstructControl(FactoryLevel::Container, owner, className, id, rect, title, p1, p2);
  if (control == nullptr) return nullptr;
  if (manager_ != nullptr) control->SetManager(manager_);
  if (mode == 0) {
    AppendArea(control);
  } else {
    AppendControl(control);
  }
  return control;
}

MControl* MPanel::CreateArea(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int p1, int p2) {
  // The panel is the owner, so the area's notifications and repaint requests come back to it.
  return CreateControl(0, this, className, id, rect, title, p1, p2);
}

MControl* MPanel::CreateControl(const wchar_t* className, UINT id, CRect rect, const wchar_t* title, int p1,
                                int p2) {
  return CreateControl(1, this, className, id, rect, title, p1, p2);
}

}  // namespace Zelvo
