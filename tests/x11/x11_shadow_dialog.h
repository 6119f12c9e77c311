// A Zelvo dialog with a window shadow and a control that carries a tooltip, for the tests that
// watch both on a real server. Kept apart from the Xlib side (see x11_click_dialog.h).
#pragma once

#include <memory>
#include <string>

#include "platform/base/win_types.h"
#include "platform/base/messages.h"

namespace x11test {

class ShadowDialog {
 public:
  // The control with the tooltip, in client coordinates, and its text.
  static constexpr int kTipLeft = 20, kTipTop = 20, kTipRight = 140, kTipBottom = 70;
  static constexpr const wchar_t* kTipText = L"Shown after a rest";
  // The shadow: size 6, no offset, so it reaches 6 pixels beyond every side of the parent.
  static constexpr int kShadowSize = 6;

  ShadowDialog();
  ~ShadowDialog();
  ShadowDialog(const ShadowDialog&) = delete;
  ShadowDialog& operator=(const ShadowDialog&) = delete;

  bool Create(const std::wstring& title, int x, int y, int width, int height);
  HWND Window() const;
  HWND Shadow() const;
  HWND Tooltip() const;
  // The dialog's message filter, as its modal loop runs it (the tooltip is fed from there).
  bool PreTranslate(MSG* msg);

 private:
  class Dialog;
  std::unique_ptr<Dialog> dialog_;
};

}  // namespace x11test
