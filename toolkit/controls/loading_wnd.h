// LoadingWnd: a small borderless pop-up that shows a waiting animation: a background picture or
// a translucent white panel, a logo, an animated GIF played frame by frame, and a close button
// in its top-right corner. It paints itself (no paint manager, no controls), always as a layered
// window with per-pixel alpha. Its close button only tells the parent window (message 1524);
// closing the loading window is its owner's business.
#pragma once

#include "platform/gdi/gdiplus.h"
#include "toolkit/window/mwindow.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

// Posted to the parent window when the close button is clicked (wParam 0, lParam 0).
constexpr UINT WM_LOADING_CLOSE = 1524;

class LoadingWnd : public MWindow {
 public:
  static constexpr UINT kAnimationTimerId = 100;
  static constexpr UINT kAnimationPeriodMs = 18;
  static constexpr int kAnimationWidth = 232;
  static constexpr int kAnimationHeight = 58;
  static constexpr int kExtraImages = 19;

  LoadingWnd();
  ~LoadingWnd() override;
  LoadingWnd(const LoadingWnd&) = delete;
  LoadingWnd& operator=(const LoadingWnd&) = delete;

  // Loads "loading/loading.gif" and "logo/logo_loading.png" from the skin folder and creates the
  // window (shown, not yet layered until its first drawing).
  HWND CreateDlg(HWND parent, CRect rect);
  BOOL LoadBKImage(CString fileName);
  BOOL LoadBKImage(UINT id, CString type);
  // Answers 0 whether or not the file has frames.
  int LoadGifImage(CString fileName);
  BOOL LoadAnimateImage(CString fileName, int index);
  void SetBackMode(enumBackMode mode, int border) {
    backMode_ = mode;
    border_ = border;
  }
  // The owner closes the loading window; this does nothing.
  void CloseWindow() {}

  int GetFrameCount() const { return frameCount_; }
  int GetCurrentFrame() const { return currentFrame_; }
  int GetCloseState() const { return closeState_; }
  CRect GetCloseRect() const { return closeRect_; }
  BOOL IsRunning() const { return running_; }

  LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
  BOOL OnInitDialog() override;

 protected:
  virtual BOOL OnCreate(CREATESTRUCTW* create);
  virtual void OnTimer(UINT id);
  virtual BOOL OnSize(UINT type, int cx, int cy);
  virtual void OnMouseMove(UINT keys, CPoint point);
  virtual void OnMouseLeave();
  virtual void OnLButtonDown(UINT keys, CPoint point);
  virtual void OnLButtonUp(UINT keys, CPoint point);
  // Draws the whole window into one ARGB image and shows it with per-pixel alpha.
  void DrawWindow();

 private:
  CString fontName_ = L"Arial";
  Gdiplus::StringFormat format_;
  Gdiplus::Image* backImage_ = nullptr;
  int backWidth_ = 0;
  int backHeight_ = 0;
  enumBackMode backMode_ = BACKMODE_FRAME;
  int border_ = 18;
  Gdiplus::Image* logo_ = nullptr;
  int logoWidth_ = 0;
  int logoHeight_ = 0;
  Gdiplus::Image* animation_ = nullptr;
  int frameCount_ = 0;
  GUID frameDimension_ = Gdiplus::FrameDimensionTime;
  BOOL running_ = FALSE;
  Gdiplus::Image* extraImages_[kExtraImages] = {};
  Gdiplus::Image* closeImage_ = nullptr;
  int closeWidth_ = 0;
  int closeHeight_ = 0;
  CRect closeRect_;
  int closeState_ = 0;
  int currentFrame_ = 0;
  int cycleLength_ = 18;
  int tickCount_ = 0;
  int ticksPerFrame_ = 2;
  BOOL tracking_ = FALSE;
};

}  // namespace Zelvo
