/*
 * Shows a layered loading popup made of a background (a skin image or a translucent white panel),
 * a logo, an animated GIF and a close button. All of it is composed into a 32-bit bitmap and
 * pushed with UpdateLayeredWindow. CreateDlg loads the GIF and logo before the window exists, and
 * OnInitDialog starts the animation timer and loads the close strip. The timer advances frames
 * only while running_ is set, which WM_CLOSE and WM_DESTROY clear. A release over the close button
 * posts WM_LOADING_CLOSE to the parent instead of closing the window.
 */
#include "toolkit/controls/loading_wnd.h"

#include <vector>

#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mrender.h"
#include "toolkit/window/window_message_decoding.h"

namespace Zelvo {

namespace {

constexpr DWORD kLoadingStyle = 0x96000000;  // WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN
constexpr DWORD kPanelColour = 0xF0FFFFFF;   // white at alpha 240 when there is no background

// The pointer is deleted and nulled, so every loader can release an image before reloading it and
// the destructor can release it again.
void Release(Gdiplus::Image*& image) {
  delete image;
  image = nullptr;
}

}  // namespace

LoadingWnd::LoadingWnd() : format_(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces) {
  format_.SetAlignment(Gdiplus::StringAlignmentCenter);
  format_.SetLineAlignment(Gdiplus::StringAlignmentCenter);
}

LoadingWnd::~LoadingWnd() {
  // The timer is killed only while the window still exists.
  if (IsLive()) ::KillTimer(m_hWnd, kAnimationTimerId);
  running_ = FALSE;
  Release(backImage_);
  Release(logo_);
  Release(animation_);
  Release(closeImage_);
  for (Gdiplus::Image*& image : extraImages_) Release(image);
}

// ---------------------------------------------------------------- images

HWND LoadingWnd::CreateDlg(HWND parent, CRect rect) {
  // The animation and logo are loaded before Create, so they are already in place when the
  // window's messages arrive.
  LoadGifImage(L"loading/loading.gif");
  Release(logo_);
  logo_ = MRender::LoadImageFromFile(GetSkinFolder() + L"logo/logo_loading.png");
  // Sizes are cached as 0 when loading fails, so drawing can read them without checking the image.
  logoWidth_ = logo_ != nullptr ? static_cast<int>(logo_->GetWidth()) : 0;
  logoHeight_ = logo_ != nullptr ? static_cast<int>(logo_->GetHeight()) : 0;
  return Create(parent, L"Loading Window", kLoadingStyle, 0, rect);
}

BOOL LoadingWnd::LoadBKImage(CString fileName) {
  Release(backImage_);
  backImage_ = MRender::LoadImageFromFile(GetSkinFolder() + fileName);
  backWidth_ = backImage_ != nullptr ? static_cast<int>(backImage_->GetWidth()) : 0;
  backHeight_ = backImage_ != nullptr ? static_cast<int>(backImage_->GetHeight()) : 0;
  // On failure no background remains, so DrawWindow paints the white panel instead.
  return backImage_ != nullptr;
}

BOOL LoadingWnd::LoadBKImage(UINT id, CString type) {
  Release(backImage_);
  // This works like the file variant, but loads from a resource of the module's instance.
  backImage_ = MRender::LoadImageFromIDResource(id, type, Manager::GetInstance());
  backWidth_ = backImage_ != nullptr ? static_cast<int>(backImage_->GetWidth()) : 0;
  backHeight_ = backImage_ != nullptr ? static_cast<int>(backImage_->GetHeight()) : 0;
  return backImage_ != nullptr;
}

int LoadingWnd::LoadGifImage(CString fileName) {
  Release(animation_);
  frameCount_ = 0;
  animation_ = MRender::LoadImageFromFile(GetSkinFolder() + fileName);
  if (animation_ == nullptr) return 0;
  const UINT dimensions = animation_->GetFrameDimensionsCount();
  // An image without any frame dimension is dropped as unusable.
  if (dimensions == 0) {
    Release(animation_);
    return 0;
  }
  std::vector<GUID> ids(dimensions);
  animation_->GetFrameDimensionsList(ids.data(), dimensions);
  // Only the first listed frame dimension is used for counting and selecting frames.
  frameDimension_ = ids[0];
  frameCount_ = static_cast<int>(animation_->GetFrameCount(&frameDimension_));
  // One cycle covers every frame; OnTimer wraps currentFrame_ at cycleLength_.
  cycleLength_ = frameCount_;
  return 0;
}

BOOL LoadingWnd::LoadAnimateImage(CString fileName, int index) {
  // index must lie in 0 to kExtraImages - 1; any other value returns FALSE and changes nothing.
  if (index < 0 || index >= kExtraImages) return FALSE;
  Release(extraImages_[index]);
  extraImages_[index] = MRender::LoadImageFromFile(GetSkinFolder() + fileName);
  return extraImages_[index] != nullptr;
}

// ---------------------------------------------------------------- messages

BOOL LoadingWnd::OnInitDialog() {
  // Without a live window no timer starts and running_ stays unset.
  if (!IsLive()) return TRUE;
  ::SetTimer(m_hWnd, kAnimationTimerId, kAnimationPeriodMs, nullptr);
  running_ = TRUE;
  Release(closeImage_);
  closeImage_ = MRender::LoadImageFromFile(GetSkinFolder() + L"img_sys_close.png");
  // The close image is a horizontal strip of four equal slices, so one slice is a quarter of its
  // width.
  closeWidth_ = closeImage_ != nullptr ? static_cast<int>(closeImage_->GetWidth()) / 4 : 0;
  closeHeight_ = closeImage_ != nullptr ? static_cast<int>(closeImage_->GetHeight()) : 0;
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  // The close button sits 39 pixels in from the client's right edge and 10 from the top; for a
  // 400-wide client and a 24-wide slice it spans x 361 to 385.
  closeRect_ = CRect(client.Width() - 39, 10, client.Width() - 39 + closeWidth_, 10 + closeHeight_);
  return TRUE;
}

LRESULT LoadingWnd::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ERASEBKGND:
      // The background is never erased, because DrawWindow replaces the whole layered bitmap.
      return 1;
    case WM_USERCLOSEWINDOW:
      return 1;  // a toolkit close request does not close this window
    case WM_CREATE:
      // OnCreate runs first, then the message still goes on to the old procedure.
      OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
      break;
    case WM_PAINT:
      // Painting is done here only for a live, non-minimized window; otherwise the old procedure
      // handles WM_PAINT.
      if (IsLive() && !::IsIconic(m_hWnd)) {
        PAINTSTRUCT ps{};
        ::BeginPaint(m_hWnd, &ps);
        // DrawWindow updates the layered window directly; BeginPaint and EndPaint only validate
        // the update region.
        DrawWindow();
        ::EndPaint(m_hWnd, &ps);
        return 0;
      }
      break;
    case WM_TIMER:
      OnTimer(static_cast<UINT>(wParam));
      // Timer messages never reach the old procedure.
      return 0;
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_MOUSEMOVE:
      OnMouseMove(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_MOUSELEAVE:
      OnMouseLeave();
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_LBUTTONUP:
      OnLButtonUp(static_cast<UINT>(wParam), PointFromLParam(lParam));
      break;
    case WM_CLOSE:
    case WM_DESTROY:
      // The animation ticks stop before the message is passed on.
      running_ = FALSE;
      break;
    default:
      break;
  }
  return CallWindowProcW(m_OldWndProc, m_hWnd, msg, wParam, lParam);
}

BOOL LoadingWnd::OnCreate(CREATESTRUCTW*) {
  if (!IsHandleSet()) return TRUE;
  // After the skinned style, the extended style is replaced whole by WS_EX_TOOLWINDOW; DrawWindow
  // sets WS_EX_LAYERED through ModifyExStyle before each update.
  ApplySkinnedStyle();
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOOLWINDOW));
  return TRUE;
}

void LoadingWnd::OnTimer(UINT id) {
  if (id != kAnimationTimerId || !running_) return;
  // A frame advances once every ticksPerFrame_ timer ticks, so with 3 the frame changes on every
  // third tick.
  if (++tickCount_ < ticksPerFrame_) return;
  tickCount_ = 0;
  ++currentFrame_;
  if (currentFrame_ >= cycleLength_) currentFrame_ = 0;
  DrawWindow();
}

BOOL LoadingWnd::OnSize(UINT type, int, int) {
  if (!IsLive() || type == SIZE_MINIMIZED) return 0;
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  // Maximized windows get square corners, others corners rounded by 3. The region is one pixel
  // larger than the window each way, and SetWindowRgn takes ownership of it.
  const int corner = type == SIZE_MAXIMIZED ? 0 : 3;
  ::SetWindowRgn(m_hWnd,
                 ::CreateRoundRectRgn(0, 0, window.right - window.left + 1, window.bottom - window.top + 1,
                                              corner, corner),
                 TRUE);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return 0;
}

void LoadingWnd::OnMouseMove(UINT, CPoint point) {
  // Leave and hover tracking is requested once per entry; OnMouseLeave clears tracking_ so the
  // next move requests it again.
  if (!tracking_ && IsLive()) {
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.dwFlags = TME_LEAVE | TME_HOVER;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = 400;
    tracking_ = ::TrackMouseEvent(&track) ? TRUE : FALSE;
  }
  // closeState_ picks the close slice: 0 outside, 1 hovered, 2 pressed.
  closeState_ = closeRect_.PtInRect(point) ? 1 : 0;
}

void LoadingWnd::OnMouseLeave() {
  tracking_ = FALSE;
  closeState_ = 0;
}

void LoadingWnd::OnLButtonDown(UINT, CPoint point) { closeState_ = closeRect_.PtInRect(point) ? 2 : 0; }

void LoadingWnd::OnLButtonUp(UINT, CPoint point) {
  // A release outside the button resets the state; a release inside returns it to hovered and asks
  // the parent to close.
  if (!closeRect_.PtInRect(point)) {
    closeState_ = 0;
    return;
  }
  closeState_ = 1;
  if (m_hParent != nullptr) ::PostMessageW(m_hParent, WM_LOADING_CLOSE, 0, 0);
}

// ---------------------------------------------------------------- drawing

void LoadingWnd::DrawWindow() {
  if (!IsLive()) return;
  CRect client;
  ::GetClientRect(m_hWnd, &client);
  const int w = client.Width();
  const int h = client.Height();
  // An empty client area draws nothing, since the bitmap needs a positive size.
  if (w <= 0 || h <= 0) return;
  HDC screen = ::GetDC(m_hWnd);
  HDC memory = ::CreateCompatibleDC(screen);
  BYTE* bits = nullptr;
  // The 32-bit ARGB bitmap carries per-pixel alpha for the ULW_ALPHA update below.
  HBITMAP image = MRender::CreateARGB32Bitmap(screen, w, h, &bits);
  HGDIOBJ previous = ::SelectObject(memory, image);
  {
    // Graphics is scoped so its drawing is flushed to the bitmap before the bitmap is handed to
    // UpdateLayeredWindow.
    Gdiplus::Graphics graphics(memory);
    // A background that failed to load, or reports a bad status, falls back to the translucent
    // white panel.
    if (backImage_ == nullptr || backImage_->GetLastStatus() != Gdiplus::Ok) {
      Gdiplus::SolidBrush panel{Gdiplus::Color(kPanelColour)};
      graphics.FillRectangle(&panel, 0, 0, w, h);
    } else {
      MRender::DrawImageFrame(graphics, backImage_, CRect(0, 0, w, h), 0, 0, backWidth_, backHeight_, 10);
    }
    if (logo_ != nullptr) {
      // The logo is centred horizontally, with its bottom 20 pixels above the animation's top
      // edge.
      graphics.DrawImage(logo_, (w - logoWidth_) / 2, (h - kAnimationHeight) / 2 - logoHeight_ - 20, logoWidth_,
                         logoHeight_);
    }
    // A single-frame image is not drawn at all.
    if (animation_ != nullptr && frameCount_ > 1) {
      if (currentFrame_ < frameCount_)
        animation_->SelectActiveFrame(&frameDimension_, static_cast<UINT>(currentFrame_));
      graphics.DrawImage(animation_, Gdiplus::Rect((w - kAnimationWidth) / 2, (h - kAnimationHeight) / 2,
                                                   kAnimationWidth, kAnimationHeight));
    }
    if (closeImage_ != nullptr && closeWidth_ > 0) {
      // The source x closeState_ * closeWidth_ selects the slice; in a 96-wide strip the pressed
      // slice starts at 48.
      graphics.DrawImage(closeImage_, closeRect_.left, closeRect_.top, closeState_ * closeWidth_, 0, closeWidth_,
                         closeHeight_, Gdiplus::UnitPixel);
    }
  }
  // WS_EX_LAYERED has to be set before UpdateLayeredWindow can take the bitmap.
  ModifyExStyle(0, WS_EX_LAYERED);
  SIZE size{w, h};
  POINT source{0, 0};
  // A constant alpha of 255 together with AC_SRC_ALPHA applies the bitmap's own per-pixel alpha
  // unchanged.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::UpdateLayeredWindow(m_hWnd, screen, nullptr, &size, memory, &source, 0, &blend, ULW_ALPHA);
  ::SelectObject(memory, previous);
  ::DeleteObject(image);
  ::DeleteDC(memory);
  ::ReleaseDC(m_hWnd, screen);
}

}  // namespace Zelvo
