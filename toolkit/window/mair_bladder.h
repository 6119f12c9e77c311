// MAirBladder: the balloon tip. A borderless layered pop-up that shows a few lines of white text
// on a skinned background next to a screen point, and hides itself after five seconds (unless
// its type is 4) or when it loses the focus (unless its mode is 5).
#pragma once

#include "platform/base/cstring.h"
#include "platform/gdi/gdiplus.h"
#include "toolkit/window/mwindow.h"

namespace Zelvo {

using AIRBLADDER_TYPE = int;  // 4: stays until hidden; other values hide after 5 s
using AIRBLADDER_MODE = int;  // 1 right, 2 left, 3 below, 4 above, 5 right and kept on focus loss

constexpr UINT kBalloonHideTimerId = 10;

class MAirBladder : public MWindow {
 public:
  MAirBladder();
  // Destroys the balloon's window.
  ~MAirBladder() override;

  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;

  BOOL SetAirBladderMsg(const wchar_t* text, POINT anchor, AIRBLADDER_TYPE type, AIRBLADDER_MODE mode);
  void AutoFit();
  BOOL LoadBKImage(const wchar_t* fileName);
  BOOL LoadArrowLImage(const wchar_t* fileName);
  BOOL LoadArrowRImage(const wchar_t* fileName);
  BOOL LoadArrowTImage(const wchar_t* fileName);
  void SetBackMode(int mode, int value) {
    backMode_ = mode;
    backValue_ = value;
  }
  void LoadTempFont();
  void CloseWindow();

  CString GetText() const { return text_; }
  int GetLineCount() const { return lineCount_; }
  AIRBLADDER_TYPE GetType() const { return type_; }
  AIRBLADDER_MODE GetMode() const { return mode_; }
  // The window rectangle AutoFit computes for a measured text of tw x th pixels.
  static CRect PlaceFor(POINT anchor, int mode, int tw, int th, int lines);

 protected:
  virtual BOOL OnCreate(CREATESTRUCTW* create);
  virtual BOOL OnSize(UINT type, int cx, int cy);
  virtual BOOL OnPaint();
  virtual void OnTimer(UINT id);
  virtual BOOL OnKillFocus();

 private:
  // The text measured with the balloon's font: width and height of one line block.
  Gdiplus::SizeF Measure();
  Gdiplus::Image* LoadSkin(const wchar_t* fileName, int& width, int& height);

  CString text_;
  int anchorX_ = 0;
  int anchorY_ = 0;
  AIRBLADDER_TYPE type_ = 1;
  AIRBLADDER_MODE mode_ = 3;
  Gdiplus::PrivateFontCollection* fontCollection_ = nullptr;
  Gdiplus::FontFamily* fontFamily_ = nullptr;
  Gdiplus::StringFormat format_;
  Gdiplus::Image* backImage_ = nullptr;
  int backWidth_ = 0;
  int backHeight_ = 0;
  Gdiplus::Image* arrowLeft_ = nullptr;
  int arrowLeftWidth_ = 0;
  int arrowLeftHeight_ = 0;
  Gdiplus::Image* arrowRight_ = nullptr;
  int arrowRightWidth_ = 0;
  int arrowRightHeight_ = 0;
  Gdiplus::Image* arrowTop_ = nullptr;
  int arrowTopWidth_ = 0;
  int arrowTopHeight_ = 0;
  int backMode_ = 1;
  int backValue_ = 18;
  int lineCount_ = 1;
};

}  // namespace Zelvo
