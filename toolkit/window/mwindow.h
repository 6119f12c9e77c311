// MWindow: ties one object to one native window. Registers the class on first use, creates the
// window with the object as the creation parameter, sends every message to the virtual
// OnWindowMessage, runs the modal loop and wraps the common window operations so that each is
// harmless when there is no window.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/win_types.h"
#include "platform/base/messages.h"

namespace Zelvo {

// The close request: posted with the modal result in wParam; becomes WM_CLOSE.
constexpr UINT WM_USERCLOSEWINDOW = 0x442;

// The style a skinned window takes at creation, whatever it was created with: no caption and no
// sizing border (the skin draws the whole window), siblings and children clipped, and the
// class-specific bit 0x8 the skinned windows have always carried.
constexpr DWORD kSkinnedStyleRemoved = WS_CAPTION | WS_THICKFRAME;
constexpr DWORD kSkinnedStyleAdded = WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x8;
// A colour key of white keys nothing out.
constexpr COLORREF kNoColourKey = 0xFFFFFF;

class MWindow {
 public:
  MWindow();
  virtual ~MWindow();  // leaves the native window alone
  MWindow(const MWindow&) = default;
  MWindow& operator=(const MWindow&) = default;

  virtual const wchar_t* GetWindowClassName() const;
  // Null: no superclassing. Windows that extend a platform class return its name.
  virtual const wchar_t* GetSuperClassName() const;
  virtual BOOL ShowWindow(int nCmdShow);
  virtual LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual BOOL PreTranslateMessage(MSG* msg);
  virtual BOOL OnInitDialog();
  virtual void OnDestroyMessage(HWND hwnd);

  static LRESULT WndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  static LRESULT ControlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  BOOL RegisterWindowClass();
  BOOL RegisterSuperClass();
  HWND Create(HWND parent);
  HWND Create(HWND parent, CRect rect);
  HWND Create(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, CRect rect);
  HWND Create(HWND parent, const wchar_t* name, DWORD style, DWORD exStyle, CRect rect, HMENU menu);

  HWND GetSafeHwnd() const { return m_hWnd; }
  HWND GetParentHwnd() const { return m_hParent; }
  DWORD GetStyle() const;
  DWORD GetExStyle() const;
  BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  BOOL ModifyExStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
  BOOL GetClientRect(RECT* rect);
  BOOL GetWindowRect(RECT* rect);
  void SetWindowTextW(const wchar_t* text);
  void GetWindowTextW(CString& out);
  int GetWindowTextLengthW();
  BOOL EnableWindow(BOOL enable);
  BOOL IsWindowEnabled();
  BOOL IsWindowVisible();
  BOOL IsIconic();
  void InvalidateRect(CRect rect, BOOL erase);
  HWND SetCapture();
  HWND SetFocus();
  BOOL ReleaseCapture();
  UINT_PTR SetTimer(UINT id, UINT elapseMs, TIMERPROC proc);
  BOOL KillTimer(UINT id);
  BOOL ClientToScreen(POINT* point);
  BOOL ScreenToClient(POINT* point);
  BOOL ClientToScreen(RECT* rect);
  BOOL ScreenToClient(RECT* rect);
  BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
  BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint);
  BOOL MoveWindow(const RECT* rect, BOOL repaint);
  BOOL DestroyWindow();
  LRESULT SendMessageW(UINT msg, WPARAM wParam, LPARAM lParam);
  BOOL PostMessageW(UINT msg, WPARAM wParam, LPARAM lParam);
  void SetIcon(UINT resourceId);
  UINT ShowModal(int nCmdShow);
  // Records a close request taken by a modal loop nested inside this window's own.
  void TakeModalResult(UINT result);
  void CenterWindow(MWindow* reference = nullptr);
  void BringToTop();

 protected:
  bool IsLive() const;  // a handle that the platform accepts as a window
  bool IsHandleSet() const;  // non-null and not -1, without asking the platform
  // The skinned windows' see-through set-up: layered with a constant alpha when `alpha` is below
  // 255, else with `colourKey` keyed out when it is not white; otherwise nothing changes.
  void ApplyTranslucency(int alpha, COLORREF colourKey);
  // Gives the window the skinned windows' style (kSkinnedStyleRemoved off, kSkinnedStyleAdded on).
  void ApplySkinnedStyle();

  HWND m_hParent = nullptr;
  HWND m_hWnd = nullptr;
  WNDPROC m_OldWndProc;
  // The wParam of the last WM_CLOSE posted to the window while its modal loop runs.
  UINT m_modalResult = 0;

 private:
  static LRESULT Dispatch(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool byProperty);
};

}  // namespace Zelvo
