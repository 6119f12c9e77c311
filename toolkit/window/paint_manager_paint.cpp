// The paint manager's painting: one 32-bit image of the client area per paint, with the
// background, the areas, the controls, the caret and the message overlay, shown on a layered
// window with per-pixel alpha or copied to an ordinary one. Also repaint rules, the background
// image, control bitmaps, the message and progress overlay and the emulated caret.
#include <algorithm>

#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mcontrol.h"
#include "toolkit/core/mcontrol_font.h"
#include "toolkit/core/mrender.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

namespace {

// GDI colours become GDI+ colours with alpha 0xFE, so the alpha repair leaves them alone.
Gdiplus::Color FromColorRef(COLORREF colour) {
  // COLORREF is laid out as 0x00BBGGRR and is turned around into ARGB. For example, red 0x12,
  // green 0x34, blue 0x56 becomes 0xFE123456.
  return Gdiplus::Color(0xFE000000u | (static_cast<DWORD>(GetRValue(colour)) << 16) |
                        (static_cast<DWORD>(GetGValue(colour)) << 8) | GetBValue(colour));
}

// GDI drawing leaves alpha at 0: any such pixel that carries colour becomes opaque; pixels that
// are entirely 0 stay transparent.
void RepairAlpha(BYTE* bits, int width, int height, const CRect& update) {
  // Only the update rectangle clipped to the image is repaired. An update lying wholly outside the
  // image leaves the bits untouched.
  CRect area;
  if (!area.IntersectRect(update, CRect(0, 0, width, height))) return;
  for (int y = area.top; y < area.bottom; ++y) {
    // Rows are read bottom-up, so image row y sits at buffer row height-1-y. With height 100, y 0
    // is buffer row 99.
    auto* row = reinterpret_cast<DWORD*>(bits) + static_cast<size_t>(height - 1 - y) * width;
    for (int x = area.left; x < area.right; ++x) {
      DWORD& pixel = row[x];
      // 0x00102030 becomes 0xFF102030. 0x00000000 stays transparent. A GDI+ pixel at 0xFE already
      // has alpha, so it is skipped.
      if ((pixel & 0xFF000000u) == 0 && (pixel & 0x00FFFFFFu) != 0) pixel |= 0xFF000000u;
    }
  }
}

}  // namespace

// ---------------------------------------------------------------- painting

LRESULT PaintManager::OnPaintMessage() {
  if (!IsLiveWindow()) return 0;
  if (IsIconic(window_)) return 1;
  CRect update;
  // When nothing is invalid, the method returns before BeginPaint.
  if (!GetUpdateRect(window_, &update, FALSE)) return 0;
  CRect client;
  ::GetClientRect(window_, &client);
  const int width = client.Width();
  const int height = client.Height();
  PAINTSTRUCT ps{};
  BeginPaint(window_, &ps);
  // BeginPaint runs before this size test so that even an empty client area gets its update region
  // validated by EndPaint.
  if (width <= 0 || height <= 0) {
    EndPaint(window_, &ps);
    return 1;
  }

  // One image the size of the whole client area is built for each paint, even when only part of it
  // is invalid.
  HDC screenDC = GetDC(window_);
  HDC memoryDC = CreateCompatibleDC(screenDC);
  BYTE* bits = nullptr;
  HBITMAP image = MRender::CreateARGB32Bitmap(screenDC, width, height, &bits);
  HGDIOBJ previous = SelectObject(memoryDC, image);
  // The saved state is restored after the caret is drawn, undoing whatever the controls left
  // selected or set on memoryDC before the image is shown.
  const int saved = SaveDC(memoryDC);
  // A layered paint starts from transparent black: the new DIB section is already all zero.
  {
    // The Graphics object is scoped so that it is destroyed before the controls draw on the same
    // DC with GDI.
    Gdiplus::Graphics graphics(memoryDC);
    if (backImage_ != nullptr) {
      DrawBackImage(graphics, client);
    } else {
      // The border as four edges around the fill, so that no pixel is drawn twice: blending the
      // fill over the border would raise its alpha from 0xFE to opaque.
      Gdiplus::SolidBrush border(FromColorRef(borderColour_));
      graphics.FillRectangle(&border, 0, 0, width, 1);
      graphics.FillRectangle(&border, 0, height - 1, width, 1);
      graphics.FillRectangle(&border, 0, 1, 1, height - 2);
      graphics.FillRectangle(&border, width - 1, 1, 1, height - 2);
      Gdiplus::SolidBrush fill(FromColorRef(fillColour_));
      // With width 10 and height 6, the edges cover rows 0 and 5, plus columns 0 and 9 on rows 1
      // to 4. The fill then covers 8 by 4 starting at (1,1).
      graphics.FillRectangle(&fill, 1, 1, width - 2, height - 2);
    }
  }
  // A layered window is pushed as one whole image, so every control redraws the full client area.
  // An ordinary window redraws only the update rectangle.
  const CRect paint = layered_ ? client : update;
  DrawControl(memoryDC, paint);
  {
    Gdiplus::Graphics graphics(memoryDC);
    // A fixed marker where the skins keep a hot spot: outlined while the pointer is over it.
    POINT cursor{};
    // The cursor is read only when a paint happens, so the marker's outline changes only when
    // something else repaints the window.
    GetCursorPos(&cursor);
    ::ScreenToClient(window_, &cursor);
    const CRect marker(285, 8, 305, 28);
    if (marker.PtInRect(CPoint(cursor.x, cursor.y))) {
      Gdiplus::Pen pen(Gdiplus::Color(0xFFC8C8C8u), 1.0f);
      graphics.DrawRectangle(&pen, marker.left, marker.top, marker.Width(), marker.Height());
    }
    DrawMessageOverlay(graphics, width, height);
  }
  DrawCaret(memoryDC, paint);
  // This runs after the controls and the caret have drawn, so every GDI pixel they left at alpha 0
  // is made opaque. Only a layered window needs this.
  if (layered_ && bits != nullptr) RepairAlpha(bits, width, height, update);
  RestoreDC(memoryDC, saved);

  if (layered_) {
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongW(window_, GWL_EXSTYLE));
    // UpdateLayeredWindow works only on a window with WS_EX_LAYERED, so the style is added the
    // first time it is missing.
    if (!(exStyle & WS_EX_LAYERED)) SetWindowLongW(window_, GWL_EXSTYLE, static_cast<LONG>(exStyle | WS_EX_LAYERED));
    SIZE size{width, height};
    POINT source{0, 0};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    UpdateLayeredWindow(window_, screenDC, nullptr, &size, memoryDC, &source, 0, &blend, ULW_ALPHA);
  } else {
    // If BeginPaint gave no DC, paintDC_ is used instead. Only the update rectangle is copied, at
    // the same place in the image and in the window.
    BitBlt(ps.hdc != nullptr ? ps.hdc : paintDC_, update.left, update.top, update.Width(), update.Height(), memoryDC,
           update.left, update.top, SRCCOPY);
  }
  // The DIB is selected out before it is deleted, and the memory DC is deleted after that.
  SelectObject(memoryDC, previous);
  DeleteObject(image);
  DeleteDC(memoryDC);
  ReleaseDC(window_, screenDC);
  EndPaint(window_, &ps);
  // No pause after the paint: WM_PAINT is made only when the queue is empty, so paints coalesce
  // by themselves, and a sleep here would hold up input.
  return 1;
}

// Areas are drawn first and controls after them, and within each list later entries are drawn over
// earlier ones. All of this happens under treeLock_.
void PaintManager::DrawControl(HDC& dc, CRect paint) {
  std::lock_guard<std::recursive_mutex> lock(treeLock_);
  for (size_t i = 0; i < areas_.size(); ++i) areas_[i]->Draw(dc, paint);
  for (size_t i = 0; i < controls_.size(); ++i) controls_[i]->Draw(dc, paint);
}

// ---------------------------------------------------------------- background

BOOL PaintManager::LoadBKImage(CString fileName) {
  // The old image is deleted first. If loading fails, backImage_ is null and both sizes are 0, so
  // OnPaintMessage falls back to the border and fill.
  delete backImage_;
  backImage_ = MRender::LoadImageFromFile(GetSkinFolder() + fileName);
  backImageWidth_ = backImage_ ? static_cast<int>(backImage_->GetWidth()) : 0;
  backImageHeight_ = backImage_ ? static_cast<int>(backImage_->GetHeight()) : 0;
  return backImage_ != nullptr;
}

BOOL PaintManager::LoadBKImage(UINT resourceId, CString resourceType) {
  delete backImage_;
  backImage_ = MRender::LoadImageFromIDResource(resourceId, resourceType, Manager::GetInstance());
  backImageWidth_ = backImage_ ? static_cast<int>(backImage_->GetWidth()) : 0;
  backImageHeight_ = backImage_ ? static_cast<int>(backImage_->GetHeight()) : 0;
  return backImage_ != nullptr;
}

void PaintManager::DrawBackImage(Gdiplus::Graphics& graphics, CRect client) {
  if (backImage_ == nullptr) return;
  // Stretch scales the whole image onto the client area. Frame passes backValue_ to
  // MRender::DrawImageFrame.
  switch (backMode_) {
    case BACKMODE_STRETCH:
      graphics.DrawImage(backImage_, Gdiplus::Rect(client.left, client.top, client.Width(), client.Height()), 0, 0,
                         backImageWidth_, backImageHeight_, Gdiplus::UnitPixel);
      break;
    case BACKMODE_FRAME:
      MRender::DrawImageFrame(graphics, backImage_, client, 0, 0, backImageWidth_, backImageHeight_, backValue_);
      break;
    default:
      break;  // other modes draw no image
  }
}

// ---------------------------------------------------------------- control bitmaps

HBITMAP PaintManager::GenerateBitmap(MControl* control, const CRect& rect, DWORD colour) {
  // Returns null for a null control or an empty rectangle. The caller owns any bitmap returned.
  if (control == nullptr || rect.Width() <= 0 || rect.Height() <= 0) return nullptr;
  // paintDC_ serves as the reference DC when there is one. Otherwise the screen DC is taken, and
  // it is released at the end only in that case.
  HDC reference = paintDC_ != nullptr ? paintDC_ : GetDC(nullptr);
  HDC drawDC = CreateCompatibleDC(reference);
  // The bitmap runs from the origin to rect's far corner so the control draws at its own window
  // coordinates. For rect (10,20,60,50) it is 60×50, and a 50×30 piece starting at (10,20) is then
  // copied out.
  HBITMAP drawBitmap = CreateCompatibleBitmap(reference, rect.right, rect.bottom);
  HGDIOBJ oldDraw = SelectObject(drawDC, drawBitmap);
  {
    std::lock_guard<std::recursive_mutex> lock(treeLock_);
    control->Draw(drawDC, rect);
  }
  HDC outDC = CreateCompatibleDC(reference);
  BYTE* bits = nullptr;
  HBITMAP out = MRender::CreateARGB32Bitmap(reference, rect.Width(), rect.Height(), &bits);
  HGDIOBJ oldOut = SelectObject(outDC, out);
  BitBlt(outDC, 0, 0, rect.Width(), rect.Height(), drawDC, rect.left, rect.top, SRCCOPY);
  // The colour is drawn over the copy only when it uses the high byte. For example, 0x80000000 is
  // drawn, while a plain COLORREF such as 0x00FF0000 is ignored.
  if (colour > 0xFFFFFF) MRender::DrawColor(outDC, CRect(0, 0, rect.Width(), rect.Height()), colour);
  SelectObject(outDC, oldOut);
  DeleteDC(outDC);
  SelectObject(drawDC, oldDraw);
  DeleteObject(drawBitmap);
  DeleteDC(drawDC);
  if (reference != paintDC_) ReleaseDC(nullptr, reference);
  return out;
}

// ---------------------------------------------------------------- repaint requests

LRESULT PaintManager::OnControlUpdate(CRect rect, BOOL refresh, MControl* control) {
  // A null control is ignored and nothing is invalidated.
  if (control == nullptr) return 0;
  if (refresh) control->SetUpdate(FALSE, fillColour_);
  CRect dirty = rect;
  // Until initialised_ is set, only the given rectangle is invalidated.
  if (initialised_) {
    std::lock_guard<std::recursive_mutex> lock(treeLock_);
    // met carries over from areas_ to controls_. Once the control is found among the areas, every
    // control that overlaps the rectangle counts as lying above it.
    bool met = false;
    auto markAbove = [&](std::vector<MControl*>& list) {
      for (MControl* other : list) {
        if (other == control) {
          met = true;
          continue;
        }
        CRect common;
        if (met && other->IsVisible() && common.IntersectRect(other->GetRect(), rect)) {
          CRect grown;
          // dirty grows to take in each visible overlapping control drawn after this one. For rect
          // (0,0,10,10) and a later control at (5,5,20,20), dirty becomes (0,0,20,20).
          grown.UnionRect(dirty, other->GetRect());
          dirty = grown;
          other->SetUpdate(FALSE, fillColour_);
        }
      }
    };
    markAbove(areas_);
    markAbove(controls_);
  }
  InvalidateRect(dirty, FALSE);
  return 0;
}

void PaintManager::InvalidateRect(CRect rect, BOOL erase) {
  if (!IsLiveWindow()) return;
  // The given rectangle and the erase flag are ignored here: the whole layered window is
  // invalidated with erase.
  if (layered_) {
    ::InvalidateRect(window_, nullptr, TRUE);  // a layered window is always shown whole
  } else {
    ::InvalidateRect(window_, &rect, erase);
  }
}

void PaintManager::Invalidate() {
  if (IsLiveWindow()) ::InvalidateRect(window_, nullptr, FALSE);
}

// ---------------------------------------------------------------- message and progress overlay

void PaintManager::SetMessage(CString text, CRect rect, MsgLevel level) {
  // A new message replaces any hold or fade in progress. It starts at full alpha with progress
  // reset, and is held 3000 ms before OnOverlayTimer switches to a fade at 50 ms.
  if (IsLiveWindow()) {
    ::KillTimer(window_, kMessageHoldTimerId);
    ::KillTimer(window_, kMessageFadeTimerId);
  }
  messageAlpha_ = 255;
  messageText_ = text;
  messageLevel_ = level;
  messageRect_ = rect;
  progressValue_ = 0;
  InvalidateRect(rect, FALSE);
  if (IsLiveWindow()) ::SetTimer(window_, kMessageHoldTimerId, 3000, nullptr);
}

void PaintManager::SetProgress(int percent, CString text, CRect rect) {
  // Repeating the current target returns at once, without restoring alpha or the text.
  if (percent == progressTarget_) return;
  // A target below 5 stops a running fade, so a restarted progress stays visible.
  if (percent < 5 && IsLiveWindow()) ::KillTimer(window_, kMessageFadeTimerId);
  messageAlpha_ = 255;
  messageText_ = text;
  progressTarget_ = percent;
  if (rect.IsRectEmpty()) {
    CRect client;
    GetClientRect(client);
    // An empty rect becomes a strip along the bottom of the client area. For a client 400 high, it
    // runs from 340 to 398.
    rect = CRect(client.left, client.bottom - 60, client.right, client.bottom - 2);
  }
  messageRect_ = rect;
  // A step of less than 6 is applied at once. This includes a target below the current value. For
  // example, 40 to 44 jumps, and past 99 the fade starts. For 40 to 70, a 10 ms timer moves the
  // bar instead.
  if (progressTarget_ - progressValue_ < 6) {
    progressValue_ = progressTarget_;
    InvalidateRect(messageRect_, FALSE);
    if (progressValue_ > 99 && IsLiveWindow()) ::SetTimer(window_, kMessageFadeTimerId, 50, nullptr);
  } else if (IsLiveWindow()) {
    ::SetTimer(window_, kProgressTimerId, 10, nullptr);
  }
}

void PaintManager::OnOverlayTimer(UINT id) {
  if (!IsLiveWindow()) return;
  switch (id) {
    case kMessageHoldTimerId:
      ::KillTimer(window_, kMessageHoldTimerId);
      ::SetTimer(window_, kMessageFadeTimerId, 50, nullptr);
      break;
    case kMessageFadeTimerId:
      // Alpha falls by 10 every 50 ms. From 255, the 24th tick leaves 15, which is below 20 and so
      // set to 0: about 1.2 s in all. At that point the whole window is invalidated.
      messageAlpha_ -= 10;
      if (messageAlpha_ < 20) {
        messageAlpha_ = 0;
        progressValue_ = 0;
        ::KillTimer(window_, kMessageFadeTimerId);
        Invalidate();
      }
      InvalidateRect(messageRect_, FALSE);
      break;
    case kProgressTimerId:
      // The bar never passes the target and never moves backward. For example, 97 toward 100 goes
      // to 99, then 100 rather than 101. Reaching the target stops the timer, and reaching 100
      // starts the fade.
      progressValue_ = std::min(progressValue_ + 2, std::max(progressTarget_, progressValue_));
      if (progressValue_ >= progressTarget_) ::KillTimer(window_, kProgressTimerId);
      InvalidateRect(messageRect_, FALSE);
      if (progressValue_ >= 100) ::SetTimer(window_, kMessageFadeTimerId, 50, nullptr);
      break;
    default:
      break;
  }
}

// The overlay: a dark rounded panel with the message, and under it a thin progress bar while a
// progress is running; both fade with the overlay's alpha.
void PaintManager::DrawMessageOverlay(Gdiplus::Graphics& graphics, int width, int height) {
  // Nothing is drawn when the overlay has faded out, when there is neither text nor progress, or
  // when the box lies outside the image.
  if (messageAlpha_ <= 0 || (messageText_.IsEmpty() && progressValue_ <= 0)) return;
  CRect box = messageRect_;
  CRect clip;
  if (!clip.IntersectRect(box, CRect(0, 0, width, height))) return;
  const auto alpha = static_cast<DWORD>(std::clamp(messageAlpha_, 0, 255));
  // Each colour's own opacity is scaled by the overlay alpha. For example, 230 at alpha 128 gives
  // 230×128/255, which is 115 in integer arithmetic.
  auto withAlpha = [&](DWORD rgb, DWORD opacity) { return Gdiplus::Color(((opacity * alpha / 255) << 24) | rgb); };
  const DWORD accent = messageLevel_ == MSG_ERROR ? 0xE05A5Au : messageLevel_ == MSG_WARNING ? 0xE0A040u : 0x4FA3E0u;
  graphics.SetSmoothingMode(Gdiplus::SmoothingModeAntiAlias);
  MRender::DrawRoundRectange(graphics, static_cast<float>(box.left), static_cast<float>(box.top),
                             static_cast<float>(box.Width() - 1), static_cast<float>(box.Height() - 1), 6.0f,
                             withAlpha(accent, 230), 1.0f, true, withAlpha(0x202428u, 230));
  const bool progress = progressValue_ > 0;
  if (!messageText_.IsEmpty()) {
    Gdiplus::FontFamily family(Manager::GetFontName().GetString());
    Gdiplus::Font font(&family, static_cast<Gdiplus::REAL>(Manager::GetFontWidth()), Gdiplus::FontStyleRegular,
                       Gdiplus::UnitPixel);
    Gdiplus::StringFormat format;
    format.SetAlignment(Gdiplus::StringAlignmentCenter);
    format.SetLineAlignment(Gdiplus::StringAlignmentCenter);
    format.SetFormatFlags(Gdiplus::StringFormatFlagsNoWrap);
    Gdiplus::SolidBrush brush(withAlpha(0xF0F0F0u, 255));
    // While progress shows, the text area loses 12 pixels at the bottom, which the bar uses.
    const float textHeight = static_cast<float>(box.Height()) - (progress ? 12.0f : 0.0f);
    Gdiplus::RectF layout(static_cast<float>(box.left), static_cast<float>(box.top),
                          static_cast<float>(box.Width()), textHeight);
    graphics.DrawString(messageText_.GetString(), -1, &font, layout, &format, &brush);
  }
  if (progress) {
    const int barWidth = box.Width() - 16;
    // For a box 216 wide, the track is 200 pixels, and progress 37 fills 74 of them. Values over
    // 100 fill the track.
    const int filled = barWidth * std::min(progressValue_, 100) / 100;
    Gdiplus::SolidBrush track(withAlpha(0x3A4048u, 255));
    graphics.FillRectangle(&track, box.left + 8, box.bottom - 10, barWidth, 4);
    Gdiplus::SolidBrush bar(withAlpha(accent, 255));
    graphics.FillRectangle(&bar, box.left + 8, box.bottom - 10, filled, 4);
  }
}

// ---------------------------------------------------------------- caret

BOOL PaintManager::CreateCaret(HBITMAP bitmap, int width, int height) {
  // Always returns TRUE. The caret rectangle keeps its left and top and takes the new size, even
  // when there is no live window.
  if (IsLiveWindow()) ::CreateCaret(window_, bitmap, width, height);
  caretRect_ = CRect(caretRect_.left, caretRect_.top, caretRect_.left + width, caretRect_.top + height);
  return TRUE;
}

BOOL PaintManager::SetCaretPos(MControl* owner, int x, int y) {
  // If the system caret cannot be moved, FALSE is returned and nothing else changes. Otherwise
  // both the old and the new rectangles are invalidated, so the drawn caret is erased and redrawn.
  if (!::SetCaretPos(x, y)) return FALSE;
  const CRect old = caretRect_;
  caretRect_ = CRect(x, y, x + old.Width(), y + old.Height());
  caretOwner_ = owner;
  InvalidateRect(old, FALSE);
  InvalidateRect(caretRect_, FALSE);
  return TRUE;
}

BOOL PaintManager::ShowCaret(BOOL show) {
  // Asking for the state the caret is already in returns TRUE and leaves the timer alone.
  if ((show != FALSE) == (caretShown_ != FALSE)) return TRUE;
  caretShown_ = show;
  if (show) {
    // The timer ticks at the system blink time, and each tick flips caretPhase_. Showing the caret
    // turns the phase on at once so it appears without waiting.
    if (IsLiveWindow()) ::SetTimer(window_, kCaretTimerId, GetCaretBlinkTime(), nullptr);
    if (!caretPhase_) {
      InvalidateRect(caretRect_, FALSE);
      caretPhase_ = TRUE;
    }
  } else {
    if (IsLiveWindow()) ::KillTimer(window_, kCaretTimerId);
    if (caretPhase_) InvalidateRect(caretRect_, FALSE);
    caretPhase_ = FALSE;
  }
  return TRUE;
}

void PaintManager::OnCaretTimer() {
  InvalidateRect(caretRect_, FALSE);
  caretPhase_ = !caretPhase_;
}

void PaintManager::DrawCaret(HDC dc, const CRect& paint) {
  // The caret is drawn only while its owner is focused and this window has keyboard focus.
  // Otherwise the blink timer stops and any visible caret is erased.
  if (caretOwner_ == nullptr || !caretOwner_->IsFocused() || GetFocus() != window_) {
    if (IsLiveWindow()) ::KillTimer(window_, kCaretTimerId);
    if (caretPhase_) InvalidateRect(caretRect_, FALSE);
    caretPhase_ = FALSE;
    return;
  }
  CRect visible;
  // The caret is not drawn in the off phase, while hidden, or when it lies outside the painted
  // rectangle. Only the visible part is filled.
  if (!caretPhase_ || !caretShown_ || !visible.IntersectRect(caretRect_, paint)) return;
  // The alpha is 0xFE so that RepairAlpha leaves the caret alone. The colour is the owner's text
  // colour when the owner is an MControlFont, and black otherwise.
  Gdiplus::Color colour(0xFE000000u);
  if (auto* font = dynamic_cast<MControlFont*>(caretOwner_)) {
    colour = Gdiplus::Color((font->GetTextColor().GetValue() & 0x00FFFFFFu) | 0xFE000000u);
  }
  Gdiplus::Graphics graphics(dc);
  Gdiplus::SolidBrush brush(colour);
  graphics.FillRectangle(&brush, visible.left, visible.top, visible.Width(), visible.Height());
}

}  // namespace Zelvo
