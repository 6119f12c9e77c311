/*
 * Implements MButton's state machine and drawing. The state is a strip index: a group base (0, or
 * 4 when checked) plus a look, and SetLook changes it without leaving the group. The mouse
 * handlers move between looks, ask the owner to show another strip, and send their notice last
 * through Notify. DrawControl renders every strip in one pass through RenderStrip and
 * RenderStripGdi, and the current state picks the strip copied to the window.
 */
#include "toolkit/controls/mbutton.h"

#include <algorithm>

#include "platform/core/window_api.h"
#include "toolkit/controls/control_text.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mrender.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

MButton::MButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled)
    : MControlFont(parent, id, rect, text, visible, enabled, TRUE) {
  hAlign_ = 1;
  // A button created disabled starts on strip 3, and every mouse handler returns early while it
  // stays disabled.
  if (!enabled) state_ = kDisabled;
}

MButton::~MButton() { delete iconImage_; }

BOOL MButton::SetIconImage(const wchar_t* fileName, int count) {
  delete iconImage_;
  iconImage_ = nullptr;
  iconSliceWidth_ = 0;
  iconHeight_ = 0;
  if (fileName == nullptr) return FALSE;
  CString path = GetSkinFolder();
  path += fileName;
  iconImage_ = MRender::LoadImageFromFile(path);
  if (iconImage_ == nullptr) return FALSE;
  // A count below 1 becomes 1, and the slice width is the image width divided by it: a 100-pixel
  // image with count 4 gives 25-pixel slices. A null name or a failed load leaves no icon and zero
  // sizes.
  count = std::max(count, 1);
  iconSliceWidth_ = static_cast<int>(iconImage_->GetWidth()) / count;
  iconHeight_ = static_cast<int>(iconImage_->GetHeight());
  iconCount_ = count;
  return TRUE;
}

bool MButton::SetLook(int base, int look) {
  const int next = base + look;
  if (next == state_) return false;
  state_ = next;
  return true;
}

void MButton::RequestStripRepaint() {
  // Passes the refresh flag FALSE, where RequestRepaint passes TRUE; neither asks anything of a
  // hidden or ownerless button.
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, FALSE, this);
}

void MButton::RequestRepaint() {
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

void MButton::Notify(const Notice& notice) {
  if (notice.code == 0 || owner_ == nullptr) return;
  owner_->OnBaseMessage(id_, notice.code, notice.wParam, notice.lParam);
}

MButton::Notice MButton::OnClick() {
  Notice notice;
  notice.code = kNotifyClicked;
  return notice;
}

void MButton::ShowBalloon(const CString& text, CPoint anchor, int mode) {
  if (manager_ == nullptr) return;
  POINT screen = anchor;
  if (manager_->GetPaintWnd() != nullptr) ::ClientToScreen(manager_->GetPaintWnd(), &screen);
  manager_->SetAirBladderMsg(text.GetString(), screen, 5, mode);
  manager_->ShowAirBladder(TRUE, 0);
}

void MButton::HideBalloon() {
  if (manager_ != nullptr) manager_->ShowAirBladder(FALSE, 0);
}

void MButton::SetControlEnabled(BOOL enabled) {
  // Compares truth values, so two different non-zero BOOLs count as equal and nothing is
  // repainted.
  if ((enabled != FALSE) == (enabled_ != FALSE)) return;
  MControlFont::SetControlEnabled(enabled);
  SetLook(GroupBase(), enabled ? kNormal : kDisabled);
  RequestStripRepaint();
}

BOOL MButton::OnControlMouseMove(UINT, CPoint point) {
  // Moves are ignored while pressed, so the pressed look holds until the button is released.
  if (!enabled_ || LookOf() == kPressed) return 0;
  bool changed;
  if (rect_.PtInRect(point)) {
    ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
    changed = SetLook(GroupBase(), kHover);
  } else {
    // Only the button the pointer leaves gives the arrow back; the others leave the cursor to
    // whichever control the pointer is over.
    changed = SetLook(GroupBase(), kNormal);
    if (changed) ::SetCursor(::LoadCursorW(nullptr, IDC_ARROW));
  }
  if (!changed) return 0;
  RequestStripRepaint();
  OnHoverChanged();
  return 1;
}

BOOL MButton::OnControlLButtonDown(UINT, CPoint point) {
  if (!enabled_ || !rect_.PtInRect(point)) return 0;
  ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
  const bool changed = SetLook(GroupBase(), kPressed);
  if (changed) RequestStripRepaint();
  // A class that sends no press code reports the press as handled only when the look changed;
  // otherwise kNotifyPressed is sent and the press always counts as handled.
  if (!SendsPressCode()) return changed ? 1 : 0;
  Notify(Notice{kNotifyPressed, 0, 0});
  return 1;
}

BOOL MButton::OnControlLButtonUp(UINT, CPoint point) {
  if (!enabled_) return 0;
  const int before = state_;
  Notice notice;
  if (rect_.PtInRect(point)) {
    // OnClick runs before SetLook, so a derived class that changes the check moves the button into
    // its new group: a state of 2 checked by the click becomes 6, then 5 (checked hover), not 1.
    if (LookOf() == kPressed) notice = OnClick();
    SetLook(GroupBase(), kHover);
  } else {
    SetLook(GroupBase(), kNormal);
  }
  // A release that leaves the state as it was, for example outside a button that is already
  // normal, is not handled; otherwise the notice goes out last, after the repaint request.
  if (state_ == before) return 0;
  RequestStripRepaint();
  Notify(notice);
  return 1;
}

void MButton::DrawSkinFrame(Gdiplus::Graphics& graphics, int slice, const CRect& dst) {
  if (image_ == nullptr || frameWidth_ <= 0) return;
  // Slices beyond the skin's count use its last one: with 4 slices, strip 6 draws slice 3, and
  // with no count, slice 0.
  slice = std::clamp(slice, 0, std::max(imageCount_, 1) - 1);
  MRender::DrawImageFrame(graphics, image_, dst, slice * frameWidth_, 0, frameWidth_, imageHeight_, frameSize_);
}

void MButton::DrawSkinStretched(Gdiplus::Graphics& graphics, int slice, const CRect& dst) {
  if (image_ == nullptr || frameWidth_ <= 0) return;
  slice = std::clamp(slice, 0, std::max(imageCount_, 1) - 1);
  graphics.DrawImage(image_, Gdiplus::Rect(dst.left, dst.top, dst.Width(), dst.Height()), slice * frameWidth_, 0,
                     frameWidth_, imageHeight_, Gdiplus::UnitPixel);
}

void MButton::DrawIcon(Gdiplus::Graphics& graphics, int slice, int x, int y) {
  if (iconImage_ == nullptr || iconSliceWidth_ <= 0) return;
  slice = std::clamp(slice, 0, std::max(iconCount_, 1) - 1);
  graphics.DrawImage(iconImage_, x, y, slice * iconSliceWidth_, 0, iconSliceWidth_, iconHeight_, Gdiplus::UnitPixel);
}

void MButton::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  DrawSkinFrame(graphics, index, strip);
  DrawTitle(graphics, index, strip);
}

void MButton::DrawTitle(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  if (title_.IsEmpty()) return;
  graphics.SetTextRenderingHint(renderingHint_);
  // Looks repeat every four strips, so strip 7 is drawn with the disabled colour too.
  const int look = index % 4;
  const Gdiplus::Color colour = look == kDisabled ? Gdiplus::Color(0xFF808080) : textColour_;
  CRect layout = strip;
  if (!textRect_.IsRectEmpty()) {
    // A set text rectangle is horizontal within the strip: textRect_ (10, 0, 50, 20) in a strip
    // starting at 120 becomes (130, 0, 170, 20).
    layout = textRect_;
    layout.OffsetRect(strip.left, 0);
  }
  // The pressed look shows its title one pixel lower and further right.
  if (look == kPressed) layout.OffsetRect(1, 1);
  DrawControlText(*this, graphics, title_, LayoutOf(layout), colour, CentredLineFormat(), true);
}

void MButton::DrawControl(HDC& dc, CRect) {
  // The strip copied out is clamped to the strips there are, so a ShownStrip beyond them shows the
  // last strip.
  DrawCached(dc, stripCount_, std::clamp(ShownStrip(), 0, stripCount_ - 1), [&](HDC cache, int width, int height) {
    ::SetBkMode(cache, TRANSPARENT);
    for (int i = 0; i < stripCount_; ++i) {
      const CRect strip(i * width, 0, (i + 1) * width, height);
      // Strip i receives its underlay from dc before anything is drawn over it.
      CopyUnderlay(dc, i);
      {
        // The Graphics object lives only in this block, so its drawing is finished before
        // RenderStripGdi draws on the same DC with GDI.
        Gdiplus::Graphics graphics(cache);
        RenderStrip(graphics, i, strip);
      }
      RenderStripGdi(cache, i, strip);
    }
  });
}

}  // namespace Zelvo
