// CEditWnd: the real edit window an MEdit puts over its text area while the
// user edits. It superclasses the platform's "Edit" class as "FSEditWindow",
// reports to its MEdit and deletes itself when its window is destroyed.
#pragma once

#include "toolkit/window/mwindow.h"

namespace Zelvo {

class MEdit;

// The MEdit's own blink timer of the edit window.
constexpr UINT kEditBlinkTimer = 6553;

class CEditWnd : public MWindow {
 public:
  explicit CEditWnd(MEdit *edit) : edit_(edit) {}
  ~CEditWnd() override;

  const wchar_t *GetWindowClassName() const override { return L"FSEditWindow"; }
  const wchar_t *GetSuperClassName() const override { return L"Edit"; }
  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  void OnDestroyMessage(HWND hwnd) override;

  void SetActive(BOOL active) { active_ = active; }
  BOOL IsActive() const { return active_; }
  BOOL GetBlink() const { return blink_; }

 private:
  MEdit *edit_;
  HBRUSH brush_ = nullptr;
  BOOL active_ = FALSE;
  BOOL blink_ = FALSE;
};

}  // namespace Zelvo
