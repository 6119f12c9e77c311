// MPopupWnd: the base of the toolkit's transient pop-up windows. Like a dialog it owns and draws
// its controls through an embedded paint manager and makes them by class name; unlike one it
// works for a parent object, ignores its own mouse virtuals, cannot be dragged, and closes itself
// as soon as it loses activation (also when the user presses outside every window of the
// program: the platform reports that as a loss of activation).
#pragma once

#include "platform/base/messages.h"
#include "toolkit/window/mskinned_window.h"

namespace Zelvo {

class MControl;

class MPopupWnd : public MSkinnedWindow {
 public:
  MPopupWnd();
  ~MPopupWnd() override;

  // --- MWindow side (the other handlers are MSkinnedWindow's, which do nothing) ---
  // No Tab traversal and no tooltip relay.
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnInitDialog() override;
  virtual MObject* GetParent() { return parent_; }
  // Posts WM_CLOSE to the window.
  virtual void CloseWindow();
  // The skinned style, and a tool window: no task bar button.
  BOOL OnCreate(CREATESTRUCTW* create) override;
  BOOL OnSize(UINT type, int cx, int cy) override;
  // Posts WM_CLOSE when the window becomes inactive.
  BOOL OnNcActivate(BOOL active) override;
  BOOL OnWindowPosChanging(WINDOWPOS* pos) override;
  BOOL OnWindowPosChanged(WINDOWPOS* pos) override;

  // --- operations ---
  void SetParent(MObject* parent) { parent_ = parent; }
  // The parent's OnMessage with control id 0 and its answer; 0 without a parent.
  LRESULT SendMessageToParent(UINT code, WPARAM wParam, LPARAM lParam);
  // The window region becomes a rounded rectangle of the window's size.
  void SetupRegion(int corner);
  void SetWindowAlpha(int alpha) { windowAlpha_ = alpha; }
  void SetColourKey(COLORREF key) { colourKey_ = key; }

 protected:
  MObject* parent_ = nullptr;
};

}  // namespace Zelvo
