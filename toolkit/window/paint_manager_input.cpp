// The paint manager's input side: offering messages to the controls, hover, press and capture,
// focus and Tab traversal, the wheel, the keyboard and dragging the window by an empty spot.
#include <algorithm>

#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "toolkit/core/mcontrol.h"
#include "toolkit/window/paint_manager.h"
#include "toolkit/window/paint_manager_routing_walk.h"
#include "toolkit/window/window_message_decoding.h"

namespace Zelvo {

namespace {

constexpr UINT kTooltipRelay = 0x407;  // TTM_RELAYEVENT
constexpr DWORD kHoverTimeMs = 400;

// Alt 18, Ctrl 17, Shift 16, ORed: no modifier 0, Shift alone 16.
UINT ModifierCode() {
  UINT code = 0;
  if (GetKeyState(VK_MENU) < 0) code |= 18;
  if (GetKeyState(VK_CONTROL) < 0) code |= 17;
  if (GetKeyState(VK_SHIFT) < 0) code |= 16;
  return code;
}

bool Responsive(MControl* control) { return control->IsVisible() && control->GetRresponse(); }

}  // namespace

LRESULT PaintManager::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  {
    RoutingWalk walk(*this);
    // Indexed: a control may remove itself while it is offered the message.
    for (size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i]->OnWindowMessage(msg, wParam, lParam) != 0) {
        if (msg == kSetImageMessage) imageTaken_ = TRUE;  // a dropped picture has a keeper
        return 0;
      }
    }
  }
  switch (msg) {
    case WM_PAINT:
      return OnPaintMessage();
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      if (info != nullptr) {
        if (minSize_.cx > 0) info->ptMinTrackSize.x = minSize_.cx;
        if (minSize_.cy > 0) info->ptMinTrackSize.y = minSize_.cy;
        if (maxSize_.cx > 0) info->ptMaxTrackSize.x = info->ptMaxSize.x = maxSize_.cx;
        if (maxSize_.cy > 0) info->ptMaxTrackSize.y = info->ptMaxSize.y = maxSize_.cy;
      }
      return 1;
    }
    case WM_CREATE:
    case WM_DESTROY:
    case WM_SIZE:
    case WM_CHAR:
    case WM_MOUSEHOVER:
      return 1;
    case WM_NCDESTROY:
      DestroyData();
      return 1;
    case WM_NCACTIVATE:
      OnActivationChange(static_cast<BOOL>(wParam));
      return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      OnKeyDownMessage(static_cast<UINT>(wParam));
      return 1;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      ModifierCode();
      return 0;
    case WM_COMMAND:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORSTATIC: {
      HWND child = reinterpret_cast<HWND>(lParam);
      return child != nullptr ? ::SendMessageW(child, msg + 0x2000, wParam, lParam) : 0;
    }
    case WM_TIMER:
      OnTimer(static_cast<UINT>(wParam));
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMoveMessage(static_cast<UINT>(wParam), PointFromLParam(lParam));
      return 1;
    case WM_LBUTTONDOWN:
      OnLButtonDownMessage(static_cast<UINT>(wParam), PointFromLParam(lParam));
      return 1;
    case WM_LBUTTONUP:
      OnLButtonUpMessage(static_cast<UINT>(wParam), PointFromLParam(lParam));
      return 1;
    case WM_LBUTTONDBLCLK:
      OnLButtonDblClkMessage(static_cast<UINT>(wParam), PointFromLParam(lParam));
      return 1;
    case WM_RBUTTONDOWN:
      OnRButtonDownMessage(static_cast<UINT>(wParam), PointFromLParam(lParam));
      return 1;
    case WM_RBUTTONUP:
      OnRButtonUpMessage(static_cast<UINT>(wParam), PointFromLParam(lParam), false);
      return 1;
    case WM_RBUTTONDBLCLK:
      OnRButtonUpMessage(static_cast<UINT>(wParam), PointFromLParam(lParam), true);
      return 1;
    case WM_MOUSEWHEEL:
      return OnMouseWheelMessage(LOWORD(wParam), GET_WHEEL_DELTA_WPARAM(wParam), PointFromLParam(lParam));
    case WM_MOUSELEAVE:
      OnMouseLeaveMessage();
      return 1;
    case WM_CAPTURECHANGED:
      // Taken away (the window was hidden, disabled or another window took it): the release of
      // the press will not come here. The manager's own release clears the flag first.
      if (captured_ && reinterpret_cast<HWND>(lParam) != window_) CancelPress();
      return 0;
    case WM_SHOWWINDOW:
      if (!wParam) CancelPress();
      return 0;
    case WM_WINDOWPOSCHANGED: {
      const auto* position = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (position != nullptr && (position->flags & SWP_HIDEWINDOW)) CancelPress();  // hidden without WM_SHOWWINDOW
      return 0;
    }
    case WM_CANCELMODE:
      CancelPress();
      return 0;
    default:
      return 0;
  }
}

void PaintManager::OnMouseMoveMessage(UINT keys, CPoint point) {
  if (!tracking_ && IsLiveWindow()) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = window_;
    track.dwHoverTime = kHoverTimeMs;
    tracking_ = TrackMouseEvent(&track) ? TRUE : FALSE;
  }
  if (dragArmed_ && (keys & MK_LBUTTON) && DragControlOut(point)) return;
  if (MControl* hover = hoverControl_) {
    if (hover->PtInRect(point) && hover->OnCheckMouseResponse(keys, point) && tracking_) {
      hover->OnMouseMove(keys, point);
      return;
    }
    ClearTooltip();
  }
  if (pressed_) return;  // the pressed control keeps the mouse until the release
  if (!tracking_) {
    hoverControl_ = nullptr;
    return;
  }
  MControl* found = nullptr;
  {
    RoutingWalk walk(*this);
    for (size_t i = 0; i < controls_.size(); ++i) {
      MControl* control = controls_[i];
      control->OnMouseMove(keys, point);
      // The move may have removed controls; take the one at this place only if it is still there.
      if (i < controls_.size() && controls_[i] == control && control->PtInRect(point) && control->GetRresponse()) {
        found = control;  // later controls lie above earlier ones
      }
    }
  }
  hoverControl_ = found;
}

void PaintManager::OnMouseLeaveMessage() {
  ClearTooltip();
  tracking_ = FALSE;
  if (pressed_) return;
  if (MControl* hover = hoverControl_) hover->OnMouseMove(0, CPoint(-1, -1));
  hoverControl_ = nullptr;
  pressed_ = FALSE;
}

void PaintManager::DropFocusUnlessHover() {
  if (focusControl_ != nullptr && focusControl_ != hoverControl_) {
    focusControl_->SetControlFocus(FALSE);
    focusControl_ = nullptr;
  }
}

void PaintManager::CancelPress() {
  ++pressCancels_;
  dragArmed_ = FALSE;
  tracking_ = FALSE;  // asked again at the next move
  const BOOL held = captured_;
  captured_ = FALSE;
  if (held && IsLiveWindow() && ::GetCapture() == window_) ::ReleaseCapture();
  MControl* hover = hoverControl_;
  const BOOL leftPressed = pressed_;
  hoverControl_ = nullptr;
  pressed_ = FALSE;
  if (hover == nullptr) return;
  // The control hears the release outside itself, as when the window is deactivated, so that it
  // drops its pressed look and state and reports no click.
  if (leftPressed) {
    hover->OnLButtonUp(0, CPoint(-1, -1));
  } else if (held) {
    hover->OnRButtonUp(0, CPoint(-1, -1));
  } else {
    hover->OnMouseMove(0, CPoint(-1, -1));
  }
}

bool PaintManager::TakesPresses() const { return !IsLiveWindow() || ::IsWindowVisible(window_); }

LRESULT PaintManager::OnLButtonDownMessage(UINT keys, CPoint point) {
  // A press that reaches a hidden window (the dialog's own handler hid it) presses nothing: the
  // release would go elsewhere and leave the control held down.
  if (!TakesPresses()) return 1;
  DropFocusUnlessHover();
  MControl* hover = hoverControl_;
  if (hover != nullptr && Responsive(hover) && hover->PtInRect(point) && hover->OnCheckMouseResponse(keys, point)) {
    if (hover->IsDragDrop() && hover->IsEnabled()) {
      dragArmed_ = TRUE;
      if (dropBitmap_ != nullptr) ::DeleteObject(dropBitmap_);
      dropBitmap_ = hover->GetControlDropBitmap();
      dragLastX_ = point.x;
      dragLastY_ = point.y;
    }
    pressed_ = TRUE;
    focusControl_ = hover;
    const unsigned cancelsBefore = pressCancels_;
    const BOOL answer = hover->OnLButtonDown(keys, point);
    // The press hid or disabled the window, or gave the capture away: it is over already.
    if (pressCancels_ != cancelsBefore) return 1;
    if (!captured_) {
      // The press may have removed the control: then the capture is still taken for the release.
      if (hoverControl_ != hover || hover->OnCheckMouseResponse(keys, point)) {
        SetCapture();
        captured_ = TRUE;
        return 1;
      }
    }
    if (answer) return 1;
  }
  if (windowDrag_) {
    ReleaseCapture();
    SendMessageW(WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(point.x, point.y));
  }
  return 1;
}

void PaintManager::OnLButtonUpMessage(UINT keys, CPoint point) {
  if (captured_) {
    captured_ = FALSE;
    ReleaseCapture();
  }
  pressed_ = FALSE;
  dragArmed_ = FALSE;
  MControl* hover = hoverControl_;
  if (hover == nullptr) return;
  if (!Responsive(hover)) {
    hoverControl_ = nullptr;
    return;
  }
  const CRect before = hover->GetRect();
  hover->OnLButtonUp(keys, point);
  if (hoverControl_ == hover && !before.PtInRect(point)) hoverControl_ = nullptr;
}

void PaintManager::OnLButtonDblClkMessage(UINT keys, CPoint point) {
  MControl* hover = hoverControl_;
  if (hover == nullptr) return;
  // A control that knows no double clicks takes the second click as a press: it must be pressed
  // and captured like one, or a drag out of it after a quick second click leaves it held down.
  if (!hover->GetDblClk()) {
    OnLButtonDownMessage(keys, point);
    return;
  }
  if (!Responsive(hover)) {
    hoverControl_ = nullptr;
    return;
  }
  const CRect before = hover->GetRect();
  hover->OnLButtonDblClk(keys, point);
  if (hoverControl_ == hover && !before.PtInRect(point)) hoverControl_ = nullptr;
}

void PaintManager::OnRButtonDownMessage(UINT keys, CPoint point) {
  if (!TakesPresses()) return;
  DropFocusUnlessHover();
  MControl* hover = hoverControl_;
  if (hover == nullptr || !Responsive(hover) || !hover->PtInRect(point) || !hover->OnCheckMouseResponse(keys, point)) {
    return;  // the right button never moves the window
  }
  focusControl_ = hover;
  const unsigned cancelsBefore = pressCancels_;
  hover->OnRButtonDown(keys, point);
  if (pressCancels_ != cancelsBefore) return;
  if (!captured_) {
    SetCapture();
    captured_ = TRUE;
  }
}

void PaintManager::OnRButtonUpMessage(UINT keys, CPoint point, bool doubleClick) {
  if (!doubleClick && captured_) {
    captured_ = FALSE;
    ReleaseCapture();
  }
  MControl* hover = hoverControl_;
  if (hover == nullptr) return;
  if (!Responsive(hover)) {
    hoverControl_ = nullptr;
    return;
  }
  const CRect before = hover->GetRect();
  if (doubleClick) {
    hover->OnRButtonDblClk(keys, point);
  } else {
    hover->OnRButtonUp(keys, point);
  }
  if (hoverControl_ == hover && !before.PtInRect(point)) hoverControl_ = nullptr;
}

LRESULT PaintManager::OnMouseWheelMessage(UINT, int delta, CPoint screenPoint) {
  POINT client{screenPoint.x, screenPoint.y};
  if (IsLiveWindow()) ::ScreenToClient(window_, &client);
  const CPoint point(client.x, client.y);
  const int steps = delta / 120;
  const UINT direction = steps <= 0 ? 1 : 0;  // 1: towards the user
  BOOL accepted = FALSE;
  for (int step = 0; step < std::abs(steps); ++step) {
    if (hoverControl_ != nullptr && hoverControl_->OnScroll(1, direction, point)) {
      accepted = TRUE;
      continue;
    }
    RoutingWalk walk(*this);
    for (size_t i = 0; i < controls_.size(); ++i) {
      if (controls_[i]->OnScroll(1, direction, point)) {
        accepted = TRUE;
        break;
      }
    }
  }
  return accepted;
}

void PaintManager::OnKeyDownMessage(UINT key) {
  const UINT modifiers = ModifierCode();
  if (hoverControl_ != nullptr && hoverControl_->OnKeyDown(key, 1, modifiers)) return;
  RoutingWalk walk(*this);
  for (size_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i]->OnKeyDown(key, 1, modifiers)) return;
  }
}

void PaintManager::OnActivationChange(BOOL active) {
  if (!active) {
    tracking_ = FALSE;
    captured_ = FALSE;
    MControl* hover = hoverControl_;
    if (pressed_) {
      pressed_ = FALSE;
      if (hover != nullptr) hover->OnLButtonUp(0, CPoint(-1, -1));
    } else if (hover != nullptr) {
      hover->OnMouseMove(0, CPoint(-1, -1));
    }
    hoverControl_ = nullptr;
  }
  CRect client;
  GetClientRect(client);
  InvalidateRect(client, FALSE);
}

BOOL PaintManager::PreTranslateMessage(MSG* msg) {
  if (msg == nullptr) return FALSE;
  if ((msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN) && msg->wParam == VK_TAB) {
    const UINT modifiers = ModifierCode();
    if (modifiers != 0 && modifiers != 16) return FALSE;
    MControl* next = modifiers == 0 ? GetNextFocusableControl() : GetPrevFocusableControl();
    if (next != focusControl_) {
      SetFocusControl(next);
      return TRUE;
    }
    return FALSE;
  }
  switch (msg->message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
      // The tooltip decides from the window's mouse messages when its tip appears and goes.
      if (tooltipWindow_ != nullptr && IsWindow(tooltipWindow_)) {
        ::SendMessageW(tooltipWindow_, kTooltipRelay, 0, reinterpret_cast<LPARAM>(msg));
      }
      break;
    default:
      break;
  }
  return FALSE;
}

MControl* PaintManager::FindFocusable(bool forward) {
  std::lock_guard<std::recursive_mutex> lock(treeLock_);
  const size_t count = controls_.size();
  auto at = [&](size_t i) { return forward ? controls_[i] : controls_[count - 1 - i]; };
  auto qualifies = [](MControl* c) { return c->IsVisible() && c->IsEnabled() && c->IsTabStop(); };
  bool passedFocus = false;
  for (size_t i = 0; i < count; ++i) {
    MControl* control = at(i);
    if (passedFocus && qualifies(control)) return control;
    if (control == focusControl_) passedFocus = true;
  }
  if (!passedFocus && focusControl_ != nullptr) return nullptr;
  // Wrap around. The hover control is left alone here: filling it with whatever the walk meets
  // would send the next wheel and key events to an arbitrary control.
  for (size_t i = 0; i < count; ++i) {
    MControl* control = at(i);
    if (qualifies(control)) return control;
  }
  return nullptr;
}

MControl* PaintManager::GetNextFocusableControl() { return FindFocusable(true); }
MControl* PaintManager::GetPrevFocusableControl() { return FindFocusable(false); }

}  // namespace Zelvo
