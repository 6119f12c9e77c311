// MShadow: a soft drop shadow under a toolkit window. The shadow is a second window ("ShadowWnd"):
// layered, click-through, never activated, kept directly below its parent in the stacking order.
// Its pixels are either computed from the parent's shape (a blurred, offset copy) or drawn from a
// skin image stretched as a nine-part frame (image mode). The shadow follows its parent by
// subclassing the parent's window procedure: moves, resizes, showing, hiding, activation and
// destruction of the parent are mirrored on the shadow. Everything runs on the parent's thread.
#pragma once

#include <cstdint>
#include <map>

#include "platform/base/cstring.h"
#include "platform/base/geometry.h"
#include "platform/base/win_types.h"
#include "platform/base/messages.h"

namespace Gdiplus {
class Image;
}

namespace Zelvo {

class PaintManager;

class MShadow {
 public:
  // Status bits.
  static constexpr BYTE SS_ENABLED = 1;
  static constexpr BYTE SS_VISIBLE = 2;
  static constexpr BYTE SS_PARENTVISIBLE = 4;

  MShadow();
  virtual ~MShadow();
  MShadow(const MShadow&) = delete;
  MShadow& operator=(const MShadow&) = delete;

  // Registers the "ShadowWnd" class unless done already (force registers again); 1 when it
  // registered now.
  static BOOL Initialize(HINSTANCE instance, BOOL force);
  // Makes the shadow window for the paint manager's window and starts following it; nothing
  // unless the show flag is set, and nothing more for a window that already has its shadow.
  void Create(PaintManager* paintManager);
  // Parent window -> its shadow, for every parent of the process.
  static std::map<HWND, MShadow*>& GetShadowMap();
  static LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

  // Redraws and places the shadow window for `parent`.
  void Update(HWND parent);
  // Computes the shadow of `parent` (sized as `parentRect`) into the bottom-up pixels of a
  // (W + 2 size) × (H + 2 size) image.
  void MakeShadow(std::uint32_t* pixels, HWND parent, RECT* parentRect);
  static DWORD PreMultiply(COLORREF colour, BYTE alpha);

  void ShowShadow(bool show) { show_ = show ? TRUE : FALSE; }
  bool IsShowShadow() const { return show_ != FALSE; }
  void DisableShadow(bool disable);
  bool IsDisableShadow() const { return disabled_ != FALSE; }

  BOOL SetSize(int size);
  BOOL SetSharpness(unsigned sharpness);
  BOOL SetDarkness(unsigned darkness);
  BOOL SetPosition(int x, int y);
  BOOL SetColor(COLORREF colour);
  BOOL SetImage(const wchar_t* fileName);
  BOOL SetImage(UINT resourceId);
  BOOL SetShadowCorner(CRect corner);
  BOOL CopyShadow(MShadow* other);

  // Read-back.
  HWND GetShadowWindow() const { return shadowWindow_; }
  BYTE GetStatus() const { return status_; }
  int GetSize() const { return size_; }
  unsigned GetSharpness() const { return sharpness_; }
  unsigned GetDarkness() const { return darkness_; }
  int GetXOffset() const { return xOffset_; }
  int GetYOffset() const { return yOffset_; }
  COLORREF GetColor() const { return colour_; }
  bool IsImageMode() const { return imageMode_ != FALSE; }
  CRect GetShadowCorner() const { return corner_; }

 private:
  void UpdateIfVisible();
  void OnParentMessage(HWND parent, UINT msg, WPARAM wParam, LPARAM lParam);
  // Status from the parent's style, as at creation; shows the shadow for a normal, visible parent.
  void StatusFromParent(HWND parent);
  // Shows the shadow without activating it and puts it back under its parent.
  void ShowBehind(HWND parent);
  void MoveBehind(HWND parent);
  POINT ShadowOrigin(const RECT& parentRect) const;

  PaintManager* owner_ = nullptr;
  HWND shadowWindow_ = nullptr;
  HWND parent_ = nullptr;  // the subclassed window
  WNDPROC parentProc_ = nullptr;
  BYTE status_ = 0;
  BOOL imageMode_ = FALSE;
  BOOL show_ = FALSE;
  BOOL disabled_ = FALSE;
  Gdiplus::Image* image_ = nullptr;
  int imageWidth_ = 0;
  int imageHeight_ = 0;
  BYTE darkness_ = 150;
  BYTE sharpness_ = 5;
  signed char size_ = 0;
  signed char xOffset_ = 5;
  signed char yOffset_ = 5;
  DWORD lastSize_ = 0;
  BOOL updatePending_ = FALSE;
  COLORREF colour_ = 0;
  CString imagePath_;
  UINT imageResourceId_ = 0;
  CRect corner_;
};

}  // namespace Zelvo
