/*
 * Keeps a skinned window's controls in two owned lists, areas and controls, guarded by a recursive
 * tree lock. It also holds the drawing DC, the back image, the hover, focus and caret pointers,
 * and the list of animated controls. Init binds the manager to a native window and takes its DC.
 * DestroyData releases everything tied to that window and does nothing when not initialised, so
 * repeated calls are harmless. Controls made through Create or handed to AdoptControl are deleted
 * when their list is cleared.
 */
#include "toolkit/window/paint_manager.h"

#include <algorithm>

#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "toolkit/core/control_factory.h"
#include "toolkit/core/mcontrol.h"
#include "toolkit/window/mair_bladder.h"

namespace Zelvo {


PaintManager::PaintManager() = default;

PaintManager::~PaintManager() {
  // The animation tick must not reach a half-destroyed manager.
  RKTimer::KillTimer();
  if (tooltipWindow_ != nullptr && IsWindow(tooltipWindow_)) DestroyWindow(tooltipWindow_);
  tooltipWindow_ = nullptr;
  if (balloon_ != nullptr) {
    delete balloon_;  // its destructor destroys its window
    balloon_ = nullptr;
  }
  if (dropBitmap_ != nullptr) DeleteObject(dropBitmap_);
  dropBitmap_ = nullptr;
  DestroyData();
  ClearAllControls();
  ClearImgResInfo();
  ClearTempFont();
}

// ---------------------------------------------------------------- life cycle

bool PaintManager::IsLiveWindow() const { return window_ != nullptr && IsWindow(window_); }

void PaintManager::Init(HWND window, MWindow* owner) {
  // An invalid handle leaves the manager as it was.
  if (window == nullptr || !IsWindow(window)) return;
  // The DC is fetched only when the window changes, so calling Init again on the same window keeps
  // the existing DC.
  if (window != window_) {
    window_ = window;
    paintDC_ = GetDC(window);
  }
  windowObject_ = owner;
  initialised_ = TRUE;
  // Init overwrites any SetScrollResID made before it with these ids.
  scrollVerticalId_ = 102;
  scrollHorizontalId_ = 101;
  AddGDITempFont(106);
  InitDragDrop();
}

void PaintManager::DestroyData() {
  // This early return lets both OnDestroyMessage and the destructor call DestroyData.
  if (!initialised_) return;
  EndDragDrop();
  if (backImage_ != nullptr) {
    delete backImage_;
    backImage_ = nullptr;
    backImageWidth_ = backImageHeight_ = 0;
  }
  if (paintDC_ != nullptr) {
    ReleaseDC(window_, paintDC_);
    paintDC_ = nullptr;
  }
  // Stops every multimedia timer and waits for a running tick; no tree lock may be held here.
  RKTimer::KillTimer();
  ClearTimers();
  // The lists are cleared only after the timers are stopped, so no tick reaches a deleted control.
  ClearAreaControls();
  ClearControls();
  ClearImgResInfo();
  ClearTempFont();
  // These pointed into the lists just deleted.
  hoverControl_ = nullptr;
  focusControl_ = nullptr;
  caretOwner_ = nullptr;
  tooltipControlId_ = 0;  // its control is gone: a window made again shows that id's tip again
  tracking_ = pressed_ = captured_ = FALSE;
  initialised_ = FALSE;
}

void PaintManager::GetClientRect(CRect& rect) {
  if (IsLiveWindow()) ::GetClientRect(window_, &rect);
}

void PaintManager::GetWindowRect(CRect& rect) {
  if (IsLiveWindow()) ::GetWindowRect(window_, &rect);
}

void PaintManager::GetClientSize(int& width, int& height) {
  CRect client;
  GetClientRect(client);
  width = client.Width();
  height = client.Height();
}

LRESULT PaintManager::SendMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
  return IsLiveWindow() ? ::SendMessageW(window_, msg, wParam, lParam) : 0;
}

LRESULT PaintManager::PostMessageW(UINT msg, WPARAM wParam, LPARAM lParam) {
  return IsLiveWindow() ? ::SendMessageW(window_, msg, wParam, lParam) : 0;
}

void PaintManager::SetCapture() {
  if (IsLiveWindow()) ::SetCapture(window_);
}

void PaintManager::ReleaseCapture() {
  if (IsLiveWindow()) ::ReleaseCapture();
}

// ---------------------------------------------------------------- factory

MControl* PaintManager::Create(UINT mode, MObject* owner, const wchar_t* className, UINT id, CRect rect,
                               const wchar_t* title, int p1, int p2) {
  // Only the two lists own controls; a control made for neither would never be freed.
  if (mode != 0 && mode != 1) return nullptr;
  // A null result, meaning no control was made, is passed on unchanged.
  MControl* control = ConstructControl(FactoryLevel::Window, owner, className, id, rect, title, p1, p2);
  if (control == nullptr) return nullptr;
  control->SetManager(this);
  if (mode == 0) {
    std::lock_guard<std::recursive_mutex> lock(treeLock_);
    areas_.push_back(control);
  } else {
    std::lock_guard<std::recursive_mutex> lock(treeLock_);
    controls_.push_back(control);
  }
  return control;
}

BOOL PaintManager::AdoptControl(UINT mode, MControl* control) {
  // Ownership passes to the manager. Adopting the same control twice lists it twice, and clearing
  // deletes every entry in the list.
  if (control == nullptr || (mode != 0 && mode != 1)) return FALSE;
  control->SetManager(this);
  std::lock_guard<std::recursive_mutex> lock(treeLock_);
  (mode == 0 ? areas_ : controls_).push_back(control);
  return TRUE;
}

MControl* PaintManager::CreateControl(UINT mode, MObject* owner, const wchar_t* className, UINT id, CRect rect,
                                      const wchar_t* title, int p1, int p2) {
  return Create(mode, owner, className, id, rect, title, p1, p2);
}

MControl* PaintManager::CreateArea(MObject* owner, const wchar_t* className, UINT id, CRect rect,
                                   const wchar_t* title, int p1, int p2) {
  return Create(0, owner, className, id, rect, title, p1, p2);
}

MControl* PaintManager::CreateControl(MObject* owner, const wchar_t* className, UINT id, CRect rect,
                                      const wchar_t* title, int p1, int p2) {
  return Create(1, owner, className, id, rect, title, p1, p2);
}

// ---------------------------------------------------------------- lists

MControl* PaintManager::GetControl(UINT id) {
  // Top-level controls are searched before areas, and each entry before its own children, so the
  // first match wins when ids repeat.
  std::lock_guard<std::recursive_mutex> lock(treeLock_);
  for (MControl* control : controls_) {
    if (control->GetControlID() == id) return control;
    if (MControl* found = control->GetControl(id)) return found;
  }
  for (MControl* area : areas_) {
    if (area->GetControlID() == id) return area;
    if (MControl* found = area->GetControl(id)) return found;
  }
  return nullptr;
}

void PaintManager::RemoveControl(MControl* control) {
  if (control == nullptr) return;
  std::lock_guard<std::recursive_mutex> lock(treeLock_);
  auto it = std::find(controls_.begin(), controls_.end(), control);
  // Areas are not searched; a control that is not in the controls list is left alone and not
  // deleted.
  if (it == controls_.end()) return;
  controls_.erase(it);
  delete control;
}

void PaintManager::ClearAreaControls() {
  std::lock_guard<std::recursive_mutex> lock(treeLock_);
  std::vector<MControl*> doomed;
  // The list is swapped out first, so it is already empty while the destructors run and a callback
  // into the manager finds nothing to delete a second time.
  doomed.swap(areas_);
  for (MControl* area : doomed) delete area;
}

void PaintManager::ClearControls() {
  std::lock_guard<std::recursive_mutex> lock(treeLock_);
  std::vector<MControl*> doomed;
  doomed.swap(controls_);
  for (MControl* control : doomed) delete control;
}

void PaintManager::ClearAllControls() {
  ClearAreaControls();
  ClearControls();
}

// ---------------------------------------------------------------- hover, focus, tooltip, animation

void PaintManager::SetFocusControl(MControl* control) {
  // Setting the same control again does nothing. The old control loses focus before the new one
  // gains it, and null simply clears focus.
  if (control == focusControl_) return;
  if (focusControl_ != nullptr) focusControl_->SetControlFocus(FALSE);
  if (control != nullptr) control->SetControlFocus(TRUE);
  focusControl_ = control;
}

BOOL PaintManager::AddMTimer(MControl* control) {
  std::lock_guard<std::recursive_mutex> lock(treeLock_);
  // There is no duplicate check: DeleteFSTimer removes one entry per call, while ForgetControl
  // removes them all.
  animationControls_.push_back(control);
  return TRUE;
}

BOOL PaintManager::DeleteFSTimer(MControl* control) {
  std::lock_guard<std::recursive_mutex> lock(treeLock_);
  auto it = std::find(animationControls_.begin(), animationControls_.end(), control);
  if (it == animationControls_.end()) return FALSE;
  animationControls_.erase(it);
  return TRUE;
}

std::vector<MControl*> PaintManager::GetAnimationControls() {
  std::lock_guard<std::recursive_mutex> lock(treeLock_);
  // Returns a copy, so the caller can iterate without holding the lock.
  return animationControls_;
}

void PaintManager::ForgetControl(MControl* control) {
  // The pressed state belongs to the hovered control, so it is cleared together with that pointer.
  if (hoverControl_ == control) {
    hoverControl_ = nullptr;
    pressed_ = FALSE;
  }
  if (focusControl_ == control) focusControl_ = nullptr;
  if (caretOwner_ == control) caretOwner_ = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(treeLock_);
    animationControls_.erase(std::remove(animationControls_.begin(), animationControls_.end(), control),
                             animationControls_.end());
  }
  // Called after the lock is released.
  KillTimer(control);
}

}  // namespace Zelvo
