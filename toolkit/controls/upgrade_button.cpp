/*
 * Two button variants draw over MButton's strips: a red dot when the upgrade status is non-zero,
 * and a progress bar along the bottom of the strip. Each setter repaints only when the stored
 * value changes.
 */
#include "toolkit/controls/upgrade_button.h"

#include <algorithm>

#include "toolkit/core/manager.h"

namespace Zelvo {

namespace {

constexpr int kBadgeSize = 8;
constexpr int kBarHeight = 3;

}  // namespace

UpgradeButton::UpgradeButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible,
                             BOOL enabled)
    : MButton(parent, id, rect, text, visible, enabled) {}

void UpgradeButton::SetUpgradeStatus(int status) {
  if (status == status_) return;
  status_ = status;
  RequestRepaint();
}

void UpgradeButton::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  MButton::RenderStrip(graphics, index, strip);
  if (status_ == 0) return;
  Gdiplus::SolidBrush badge(Gdiplus::Color(0xFFE53935));
  // The dot is 8 pixels across, inset 2 pixels from the strip's top and right edges.
  graphics.FillEllipse(&badge, strip.right - kBadgeSize - 2, 2, kBadgeSize, kBadgeSize);
}

DownloadButton::DownloadButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible,
                               BOOL enabled)
    : MButton(parent, id, rect, text, visible, enabled) {}

void DownloadButton::SetDownloadProcess(int percent) {
  // The percentage is held within 0 … 100 before the comparison, so 150 counts the same as 100.
  percent = std::clamp(percent, 0, 100);
  if (percent == percent_) return;
  percent_ = percent;
  RequestRepaint();
}

void DownloadButton::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  // Frame, icon and title are drawn here instead of through MButton::RenderStrip, and the bar is
  // added after them.
  DrawSkinFrame(graphics, index, strip);
  // The icon sits at the left, vertically centred; the title keeps to the text rectangle.
  DrawIcon(graphics, index % 4, strip.left + frameSize_, (strip.Height() - iconHeight_) / 2);
  DrawTitle(graphics, index, strip);
  // Worked: a 120-pixel strip at 50 percent fills 60 pixels, and at 0 nothing is drawn.
  const int filled = strip.Width() * percent_ / 100;
  if (filled <= 0) return;
  Gdiplus::SolidBrush bar(Manager::GetSelectColor());
  graphics.FillRectangle(&bar, strip.left, strip.bottom - kBarHeight, filled, kBarHeight);
}

}  // namespace Zelvo
