// Dialog tests: a dialog whose controls are recording doubles, input that enters through the
// platform's input entry points, and a pump that runs messages as the modal loop does.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/input.h"
#include "platform/gdi/gdi.h"
#include "tests/window/window_test_support.h"
#include "toolkit/core/mcontrol.h"
#include "toolkit/window/mdialog.h"

namespace dialog_test {

// What the recording controls and the dialog saw, as "name:hook@x,y" or "dialog:..." lines.
std::vector<std::string>& Events();

// A control that records its hooks and answers as configured; it fills its rectangle with
// `colour` through GDI (alpha 0, as GDI leaves it).
class RecordingControl : public Zelvo::MControl {
 public:
  RecordingControl(Zelvo::MObject* owner, std::string name, UINT id, CRect rect, COLORREF colour = 0x00FF0000);
  const wchar_t* GetClassNameW() const override { return L"RecordingControl"; }
  void DrawControl(HDC& dc, CRect paint) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDblClk(UINT flags, CPoint point) override;
  BOOL OnControlRButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlRButtonUp(UINT flags, CPoint point) override;
  BOOL OnControlScroll(int type, UINT direction, CPoint point) override;
  BOOL OnControlKeyDown(UINT key, UINT repeat, UINT flags) override;
  BOOL OnCheckMouseResponse(UINT flags, CPoint point) override { return acceptsMouse; }
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
    offered.push_back(msg);
    return msg == claimedMessage ? 1 : 0;
  }
  BOOL OnControlTimer() override;
  BOOL SetControlFocus(BOOL focus) override;

  std::string name;
  COLORREF colour;
  BOOL acceptsMouse = TRUE;
  BOOL acceptsScroll = FALSE;
  BOOL acceptsKey = FALSE;
  UINT claimedMessage = 0;  // a raw message this control claims when it is offered
  int ticks = 0;
  std::vector<UINT> offered;  // raw messages the paint manager offered
  std::function<void()> onTick;  // runs inside each tick
  // Runs inside the left-button press handler (after it is recorded).
  std::function<void()> onPress;
};

// A dialog that records its notifications and selected messages, and builds its controls with
// `build` in InitUI.
class TestDialog : public Zelvo::MDialog {
 public:
  ~TestDialog() override;
  void InitUI(CRect client) override;
  LRESULT OnMessage(UINT controlId, UINT event, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Adds a recording control to the control list (mode 1) or the area list (mode 0).
  RecordingControl* Add(UINT mode, const std::string& name, UINT id, CRect rect, COLORREF colour = 0x00FF0000);
  void SetLayered(BOOL layered) { SetLayeredWindow(layered); }
  void SetWindowAlpha(int alpha) { windowAlpha_ = alpha; }
  void SetColourKey(COLORREF key) { colourKey_ = key; }
  void UISize(CRect client) override { uiSizes.push_back(client); }
  BOOL OnClose() override { return closeAnswer; }
  BOOL OnLButtonDown(UINT keys, CPoint point) override {
    if (onLButtonDown) onLButtonDown(*this, point);
    return MDialog::OnLButtonDown(keys, point);
  }

  std::function<void(TestDialog&, CRect)> build;
  // A message this dialog answers by calling `onAppMessage` (used to act inside the modal loop).
  std::function<void(TestDialog&)> onAppMessage;
  // Runs in OnMessage after the notification is recorded.
  std::function<void(TestDialog&, UINT controlId, UINT event)> onMessage;
  // Runs in the dialog's own press handler, before the paint manager routes the press.
  std::function<void(TestDialog&, CPoint)> onLButtonDown;
  std::vector<CRect> uiSizes;
  BOOL closeAnswer = TRUE;
  int captionPresses = 0;  // WM_NCLBUTTONDOWN with HTCAPTION that reached the dialog
  bool letCaptionPressThrough = false;  // pass it on to the default procedure (the window move)
};

// The dialog's window at (100, 100), 300 x 200, shown and active.
HWND CreateShown(TestDialog& dialog, DWORD exStyle = 0);
// Dispatches queued messages the way the modal loop does (the dialog's filter first).
void PumpModal(Zelvo::MDialog& dialog);
// Client point of the dialog's window to screen.
POINT Screen(HWND hwnd, int x, int y);
void MoveTo(HWND hwnd, int x, int y);
void Press(HWND hwnd, int x, int y, platform::MouseButton button = platform::MouseButton::Left);
void Release(HWND hwnd, int x, int y, platform::MouseButton button = platform::MouseButton::Left);

}  // namespace dialog_test
