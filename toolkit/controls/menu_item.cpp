/*
 * A menu row drawn as a windowless control. The mouse handlers move state_ among 0 normal, 1
 * hover, 2 pressed or checked and 3 disabled, and each change asks the owner to repaint the item's
 * rect. DrawControl paints the looks side by side in the cache (four, or one for a separator) and
 * shows the one state_ picks. A press and a release inside the row are reported to the owner as
 * kNotifyClicked. A sub-menu handed to SetPopupMenu is marked item-owned, so it does not delete
 * itself with its window; the item frees it.
 */
#include "toolkit/controls/menu_item.h"

#include <algorithm>

#include "platform/core/window_api.h"
#include "toolkit/controls/menu_wnd.h"

namespace Zelvo {

MenuItem::MenuItem(MObject* owner, UINT id, CRect rect, const wchar_t* title, BOOL visible, BOOL enabled)
    : MControlFont(owner, id, rect, title, visible, enabled, TRUE) {
  // Only the first three icon slices are used; the disabled frame (3) falls back to slice 0 in
  // DrawControl.
  imageCount_ = 3;
  // 4 selects centred line alignment for the title in DrawControl.
  vAlign_ = 4;
  // An item created disabled shows look 3 at once.
  if (!enabled) state_ = 3;
}

MenuItem::~MenuItem() {
  MenuWnd* menu = subMenu_;
  // Cleared before the window goes, so SubMenuShown answers false from here on.
  subMenu_ = nullptr;
  if (menu == nullptr) return;
  // The sub-menu object goes with the item, so its window must not outlive it.
  if (menu->GetSafeHwnd() != nullptr && ::IsWindow(menu->GetSafeHwnd())) menu->DestroyWindow();
  delete menu;
}

void MenuItem::SetPopupMenu(MenuWnd* menu) {
  // Handing over the menu the item already holds must not delete it.
  if (menu == subMenu_) return;
  delete subMenu_;
  subMenu_ = menu;
  if (menu != nullptr) menu->SetOwnedByItem(true);
}

bool MenuItem::SubMenuShown() const {
  // Shown means the sub-menu object has a window handle that still names a window.
  return subMenu_ != nullptr && subMenu_->GetSafeHwnd() != nullptr && ::IsWindow(subMenu_->GetSafeHwnd());
}

void MenuItem::RequestRepaint(BOOL refresh) {
  // Hidden or ownerless items request no repaint.
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, refresh, this);
}

void MenuItem::SetControlCheck(BOOL check) {
  checked_ = check;
  // A disabled item keeps look 3; SetControlEnabled applies RestingState, so the check shows again
  // once it is re-enabled.
  if (enabled_) state_ = RestingState();
  RequestRepaint(FALSE);
}

bool MenuItem::SetSelected(bool selected) {
  // Separators and disabled items never take the keyboard selection; false tells the caller
  // nothing changed.
  if (!enabled_ || separator_) return false;
  const int next = selected ? 1 : RestingState();
  if (next == state_) return false;
  state_ = next;
  RequestRepaint(FALSE);
  return true;
}

void MenuItem::SetControlEnabled(BOOL enabled) {
  // Compared as truth values, so passing 2 to an enabled item counts as no change and does
  // nothing.
  if ((enabled != FALSE) == (enabled_ != FALSE)) return;
  MControlFont::SetControlEnabled(enabled);
  state_ = enabled ? RestingState() : 3;
  RequestRepaint(TRUE);
}

BOOL MenuItem::OnControlMouseMove(UINT, CPoint point) {
  // While pressed, movement leaves the look alone, so a drag out of the row keeps look 2 until the
  // release.
  if (!enabled_ || pressed_) return 0;
  // An item whose sub-menu is open stays lit while the pointer goes into the sub-menu.
  const int next = rect_.PtInRect(point) || SubMenuShown() ? 1 : RestingState();
  if (next == state_) return 0;
  state_ = next;
  RequestRepaint(FALSE);
  return 1;
}

BOOL MenuItem::OnControlLButtonDown(UINT, CPoint point) {
  if (!enabled_ || !rect_.PtInRect(point)) return 0;
  pressed_ = TRUE;
  // A checked item already rests at 2; pressed_ is still set, so the release can still click.
  if (state_ == 2) return 0;
  state_ = 2;
  RequestRepaint(FALSE);
  return 1;
}

BOOL MenuItem::OnControlLButtonUp(UINT, CPoint point) {
  if (!enabled_) return 0;
  const int before = state_;
  bool click = false;
  if (rect_.PtInRect(point)) {
    state_ = 1;
    click = pressed_ != FALSE;
  } else {
    state_ = RestingState();
  }
  pressed_ = FALSE;
  // An unchanged look means no repaint and no notification. After a press inside, the look is 2
  // and becomes 1 here, so the click gets past this check.
  if (state_ == before) return 0;
  RequestRepaint(FALSE);
  // Told last: the menu closes (and may free this item) when it hears of the click.
  if (click && owner_ != nullptr) owner_->OnBaseMessage(id_, kNotifyClicked, 0, 0);
  return 1;
}

void MenuItem::DrawControl(HDC& dc, CRect) {
  const int frames = separator_ ? 1 : 4;
  // Frame k starts at k * width in the cache; a separator has one frame, so its look is clamped to
  // 0.
  DrawCached(dc, frames, std::clamp(state_, 0, frames - 1), [&](HDC cache, int width, int height) {
    int sliceWidth = 0, sliceHeight = 0;
    if (image_ != nullptr) {
      // A separator tiles its whole image; other items take frameWidth_-wide slices.
      sliceWidth = separator_ ? static_cast<int>(image_->GetWidth()) : frameWidth_;
      sliceHeight = static_cast<int>(image_->GetHeight());
    }
    for (int k = 0; k < frames; ++k) {
      const int left = k * width;
      CopyUnderlay(dc, k);
      Gdiplus::Graphics graphics(cache);
      if (k == 1 || k == 2) {
        Gdiplus::SolidBrush fill(selectColour_);
        // The fill is inset by itemFrameWidth_ on both sides: width 296 and inset 3 fill 290
        // pixels starting at left + 3.
        graphics.FillRectangle(&fill, left + itemFrameWidth_, 0, width - 2 * itemFrameWidth_, height);
      }
      if (image_ != nullptr && sliceWidth > 0) {
        if (separator_) {
          Gdiplus::TextureBrush texture(image_);
          const int top = (height - sliceHeight) / 2;
          // Moves the texture origin to the strip, so the tiles line up with its left edge and
          // vertical centre.
          texture.TranslateTransform(static_cast<Gdiplus::REAL>(left), static_cast<Gdiplus::REAL>(top));
          graphics.FillRectangle(&texture, left, top, width - 2 * itemFrameWidth_, sliceHeight);
        } else {
          const int slice = k < imageCount_ ? k : 0;
          // Centres the icon in the text margin: margin 30 and slice 16 put it 7 pixels in.
          graphics.DrawImage(image_, left + (textMargin_ - sliceWidth) / 2, (height - sliceHeight) / 2,
                             slice * sliceWidth, 0, sliceWidth, sliceHeight, Gdiplus::UnitPixel);
        }
      }
      // Items with no title, or whose font family is not found, get no text.
      if (title_.IsEmpty()) continue;
      Gdiplus::FontFamily* family = GetFontFamily(fontName_.GetString());
      if (family == nullptr) continue;
      graphics.SetTextRenderingHint(Gdiplus::TextRenderingHintClearTypeGridFit);
      Gdiplus::Font font(family, static_cast<Gdiplus::REAL>(fontSize_), fontStyle_, Gdiplus::UnitPixel);
      Gdiplus::StringFormat format(Gdiplus::StringFormatFlagsNoWrap | Gdiplus::StringFormatFlagsMeasureTrailingSpaces);
      format.SetAlignment(Gdiplus::StringAlignmentNear);
      format.SetLineAlignment(vAlign_ == 4   ? Gdiplus::StringAlignmentCenter
                              : vAlign_ == 8 ? Gdiplus::StringAlignmentFar
                                             : Gdiplus::StringAlignmentNear);
      // The disabled frame draws grey text, the other frames white.
      Gdiplus::SolidBrush brush(Gdiplus::Color(k == 3 ? 0xFE808080u : 0xFFFFFFFFu));
      const Gdiplus::RectF layout(static_cast<Gdiplus::REAL>(left + textMargin_), 0.0f,
                                  static_cast<Gdiplus::REAL>(width - textMargin_), static_cast<Gdiplus::REAL>(height));
      graphics.DrawString(title_.GetString(), -1, &font, layout, &format, &brush);
    }
  });
}

}  // namespace Zelvo
