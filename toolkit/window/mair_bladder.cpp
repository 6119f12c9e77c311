/*
 * Shows a borderless tool window that displays a text near an anchor point. SetAirBladderMsg
 * stores the text, anchor, type and mode, and AutoFit measures the text, counts its lines and
 * moves the window to the rectangle PlaceFor derives from the mode. OnPaint draws the skin and the
 * text into a 32-bit bitmap and pushes it with UpdateLayeredWindow. A five-second timer, which
 * type 4 does not set, hides the window, and so does losing focus except in mode 5.
 */
#include "toolkit/window/mair_bladder.h"

#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "platform/system/resources.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mrender.h"
#include "toolkit/core/toolkit_module.h"

namespace Zelvo {

namespace {
// Text is both measured and drawn at this pixel size, so Measure and OnPaint agree on the line
// height.
constexpr float kFontPixels = 14.0f;
}  // namespace

MAirBladder::MAirBladder() {
  format_.SetAlignment(Gdiplus::StringAlignmentNear);
  format_.SetLineAlignment(Gdiplus::StringAlignmentNear);
  format_.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
}

MAirBladder::~MAirBladder() {
  if (IsLive()) ::DestroyWindow(m_hWnd);
  delete backImage_;
  delete arrowLeft_;
  delete arrowRight_;
  delete arrowTop_;
  delete fontFamily_;
  delete fontCollection_;
}

// ---------------------------------------------------------------- messages

LRESULT MAirBladder::OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) {
  // WM_ERASEBKGND is answered here because the layered update replaces the whole image;
  // WM_USERCLOSEWINDOW becomes a posted WM_CLOSE; every other message, handled or not, still goes
  // on to MWindow.
  switch (msg) {
    case WM_ERASEBKGND:
      return 1;
    case WM_USERCLOSEWINDOW:
      if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_CLOSE, wParam, lParam);
      return 1;
    case WM_CREATE:
      OnCreate(reinterpret_cast<CREATESTRUCTW*>(lParam));
      break;
    case WM_SIZE:
      OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_KILLFOCUS:
      OnKillFocus();
      break;
    case WM_PAINT:
      OnPaint();
      break;
    case WM_TIMER:
      OnTimer(static_cast<UINT>(wParam));
      break;
    default:
      break;
  }
  return MWindow::OnWindowMessage(msg, wParam, lParam);
}

BOOL MAirBladder::OnInitDialog() {
  // The embedded font is loaded at dialog initialisation; until then, or if loading fails, text
  // uses the toolkit's default font name.
  LoadTempFont();
  return TRUE;
}

BOOL MAirBladder::OnCreate(CREATESTRUCTW*) {
  if (!IsHandleSet()) return TRUE;
  // The caption and sizing frame are removed, and the extended style is replaced outright with
  // WS_EX_TOOLWINDOW; OnPaint adds WS_EX_LAYERED later.
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(m_hWnd, GWL_STYLE));
  ::SetWindowLongW(m_hWnd, GWL_STYLE,
                   static_cast<LONG>((style & ~(WS_CAPTION | WS_THICKFRAME)) | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | 0x8));
  ::SetWindowLongW(m_hWnd, GWL_EXSTYLE, static_cast<LONG>(WS_EX_TOOLWINDOW));
  return TRUE;
}

BOOL MAirBladder::OnSize(UINT, int, int) {
  if (!IsLive() || ::IsIconic(m_hWnd)) return FALSE;
  RECT window{};
  ::GetWindowRect(m_hWnd, &window);
  // The region is rebuilt on each resize from the window size plus one pixel each way, with
  // 3-pixel rounded corners, or square corners when maximized.
  const int corner = ::IsZoomed(m_hWnd) ? 0 : 3;
  ::SetWindowRgn(m_hWnd,
                 CreateRoundRectRgn(0, 0, window.right - window.left + 1, window.bottom - window.top + 1, corner, corner),
                 TRUE);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  return TRUE;
}

void MAirBladder::OnTimer(UINT id) {
  if (id != kBalloonHideTimerId) return;
  KillTimer(kBalloonHideTimerId);
  if (IsWindowVisible()) MWindow::ShowWindow(SW_HIDE);
}

BOOL MAirBladder::OnKillFocus() {
  if (mode_ != 5 && IsLive()) MWindow::ShowWindow(SW_HIDE);
  KillTimer(kBalloonHideTimerId);
  return TRUE;
}

void MAirBladder::CloseWindow() {
  if (IsHandleSet()) ::PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
}

// ---------------------------------------------------------------- text and placement

BOOL MAirBladder::SetAirBladderMsg(const wchar_t* text, POINT anchor, AIRBLADDER_TYPE type, AIRBLADDER_MODE mode) {
  if (text == nullptr) return FALSE;  // a null text is the caller's fault: refuse it safely
  // Repeating the same text, anchor, type and mode does nothing, and does not even restart the
  // hide timer.
  if (text_ == text && anchorX_ == anchor.x && anchorY_ == anchor.y && type_ == type && mode_ == mode) return TRUE;
  format_.SetAlignment(Gdiplus::StringAlignmentNear);
  format_.SetLineAlignment(Gdiplus::StringAlignmentNear);
  text_ = text;
  anchorX_ = anchor.x;
  anchorY_ = anchor.y;
  type_ = type;
  mode_ = mode;
  AutoFit();
  // Each new message restarts the five-second hide timer, except type 4, which sets none.
  if (type != 4 && IsLive()) SetTimer(kBalloonHideTimerId, 5000, nullptr);
  return TRUE;
}

Gdiplus::SizeF MAirBladder::Measure() {
  // The fallback family is built on every call and is used only when LoadTempFont produced no
  // family.
  Gdiplus::FontFamily fallback(Manager::GetFontName().GetString());
  const Gdiplus::FontFamily* family = fontFamily_ != nullptr ? fontFamily_ : &fallback;
  Gdiplus::Font font(family, kFontPixels, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
  const Gdiplus::Size size = MRender::GetTextBounds(font, format_, text_);
  return Gdiplus::SizeF(static_cast<Gdiplus::REAL>(size.Width), static_cast<Gdiplus::REAL>(size.Height));
}

// Derives the window rectangle from the anchor for modes 1 to 5, with e the total text height; any
// other mode gives an empty rectangle. For example, mode 4 with tw 100, th 16 and 2 lines gives e
// 32 and a left edge of x-65, so a 130 by 52 box sits centred above the anchor with its bottom on
// it.
CRect MAirBladder::PlaceFor(POINT anchor, int mode, int tw, int th, int lines) {
  const int e = lines * th;
  const int x = anchor.x;
  const int y = anchor.y;
  switch (mode) {
    case 1:
      return CRect(x, y - e / 2 - 10, x + tw + 40, y - e / 2 + e + 10);
    case 2:
      return CRect(x - tw - 40, y - 27, x, y + e - 7);
    case 3:
      return CRect(x - 25, y, x + tw + 15, y + e + 30);
    case 4: {
      const int left = x - (tw + 30) / 2;
      return CRect(left, y - e - 20, left + tw + 30, y);
    }
    case 5:
      return CRect(x, y - 10, x + tw + 40, y + e - 45);
    default:
      return CRect(0, 0, 0, 0);
  }
}

void MAirBladder::AutoFit() {
  if (text_.IsEmpty()) return;
  const Gdiplus::SizeF size = Measure();
  const int tw = static_cast<int>(size.Width);
  const int th = static_cast<int>(size.Height);
  lineCount_ = 1;
  // Lines are counted by newline characters, so "a\nb" gives 2.
  for (wchar_t c : std::wstring(text_.GetString())) {
    if (c == L'\n') ++lineCount_;
  }
  // Single-line text, and any text in mode 4, is centred both ways; otherwise the near alignment
  // set by SetAirBladderMsg stays.
  if (lineCount_ == 1 || mode_ == 4) {
    format_.SetAlignment(Gdiplus::StringAlignmentCenter);
    format_.SetLineAlignment(Gdiplus::StringAlignmentCenter);
  }
  const CRect place = PlaceFor(POINT{anchorX_, anchorY_}, mode_, tw, th, lineCount_);
  // Mode 5 draws with two fewer lines than placement used; OnPaint falls back to one line when
  // this leaves zero or less.
  if (mode_ == 5) lineCount_ -= 2;
  if (IsLive()) {
    MoveWindow(place.left, place.top, place.Width(), place.Height(), TRUE);
    OnPaint();
  }
}

// ---------------------------------------------------------------- skin and font

Gdiplus::Image* MAirBladder::LoadSkin(const wchar_t* fileName, int& width, int& height) {
  Gdiplus::Image* image = fileName ? MRender::LoadImageFromFile(GetSkinFolder() + fileName) : nullptr;
  width = image ? static_cast<int>(image->GetWidth()) : 0;
  height = image ? static_cast<int>(image->GetHeight()) : 0;
  return image;
}

BOOL MAirBladder::LoadBKImage(const wchar_t* fileName) {
  delete backImage_;
  backImage_ = LoadSkin(fileName, backWidth_, backHeight_);
  return backImage_ != nullptr;
}

BOOL MAirBladder::LoadArrowLImage(const wchar_t* fileName) {
  delete arrowLeft_;
  arrowLeft_ = LoadSkin(fileName, arrowLeftWidth_, arrowLeftHeight_);
  return arrowLeft_ != nullptr;
}

BOOL MAirBladder::LoadArrowRImage(const wchar_t* fileName) {
  delete arrowRight_;
  arrowRight_ = LoadSkin(fileName, arrowRightWidth_, arrowRightHeight_);
  return arrowRight_ != nullptr;
}

BOOL MAirBladder::LoadArrowTImage(const wchar_t* fileName) {
  delete arrowTop_;
  arrowTop_ = LoadSkin(fileName, arrowTopWidth_, arrowTopHeight_);
  return arrowTop_ != nullptr;
}

void MAirBladder::LoadTempFont() {
  const HINSTANCE module = ToolkitModule();
  // The font comes from resource 106 of type ttf in the toolkit module. If the resource cannot be
  // found or locked, the previous family is kept; once the collection has been replaced, a failure
  // leaves no family.
  HRSRC resource = ::FindResourceW(module, 106, L"ttf");
  if (resource == nullptr) return;
  HGLOBAL loaded = ::LoadResource(module, resource);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (data == nullptr) return;
  delete fontFamily_;
  fontFamily_ = nullptr;
  delete fontCollection_;
  fontCollection_ = new Gdiplus::PrivateFontCollection();
  if (fontCollection_->AddMemoryFont(data, static_cast<INT>(::SizeofResource(module, resource))) !=
          Gdiplus::Ok ||
      fontCollection_->GetFamilyCount() < 1) {
    return;
  }
  Gdiplus::FontFamily first;
  INT found = 0;
  if (fontCollection_->GetFamilies(1, &first, &found) == Gdiplus::Ok && found > 0) fontFamily_ = first.Clone();
}

// ---------------------------------------------------------------- drawing

BOOL MAirBladder::OnPaint() {
  if (!IsLive() || ::IsIconic(m_hWnd)) return FALSE;
  // Validate whatever asked for this paint: the balloon hands over its whole image each time.
  PAINTSTRUCT ps{};
  ::BeginPaint(m_hWnd, &ps);
  ::EndPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int w = client.right - client.left;
  const int h = client.bottom - client.top;
  if (w <= 0 || h <= 0) return FALSE;
  HDC screenDC = ::GetDC(m_hWnd);
  HDC memoryDC = CreateCompatibleDC(screenDC);
  BYTE* bits = nullptr;
  // The 32-bit bitmap carries per-pixel alpha, so transparent parts of the skin show through when
  // the window is updated with AC_SRC_ALPHA.
  HBITMAP image = MRender::CreateARGB32Bitmap(screenDC, w, h, &bits);
  HGDIOBJ previous = SelectObject(memoryDC, image);
  SetBkMode(memoryDC, TRANSPARENT);
  {
    Gdiplus::Graphics graphics(memoryDC);
    if (backImage_ != nullptr) {
      MRender::DrawImageFrame(graphics, backImage_, CRect(0, 0, w - 1, h - 1), 0, 0, backWidth_, backHeight_, 6);
    }
    if (!text_.IsEmpty()) {
      Gdiplus::FontFamily fallback(Manager::GetFontName().GetString());
      const Gdiplus::FontFamily* family = fontFamily_ != nullptr ? fontFamily_ : &fallback;
      Gdiplus::Font font(family, kFontPixels, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel);
      graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
      const float th = Measure().Height;
      const int lines = lineCount_ > 0 ? lineCount_ : 1;
      // The text block is centred vertically and inset 8 pixels on each side. For h 52 and 2 lines
      // of 16, the top is (52-32)/2+1 = 11 and the height is 34.
      Gdiplus::RectF layout(8.0f, (static_cast<float>(h) - lines * th) * 0.5f + lines - 1,
                            static_cast<float>(w - 16), lines * th + 2);
      Gdiplus::SolidBrush white(Gdiplus::Color(0xFFFFFFFFu));
      graphics.DrawString(text_.GetString(), -1, &font, layout, &format_, &white);
    }
  }
  ModifyExStyle(0, WS_EX_LAYERED);
  SIZE size{w, h};
  POINT source{0, 0};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ::UpdateLayeredWindow(m_hWnd, screenDC, nullptr, &size, memoryDC, &source, 0, &blend, ULW_ALPHA);
  SelectObject(memoryDC, previous);
  DeleteObject(image);
  DeleteDC(memoryDC);
  ::ReleaseDC(m_hWnd, screenDC);
  return TRUE;
}

}  // namespace Zelvo
