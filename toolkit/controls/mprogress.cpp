/*
 * Shows progress_, a value from 0 to maximum_, as a filled share of the control's width given by
 * FillWidth. DrawControl takes the first look it can: the two borrowed images (background across,
 * foreground over the fill), else the skin image's empty and full slices, else a line with a thin
 * bar. SetProgress and SetRun set the value from outside, while OnControlTimer advances it while
 * running and visible. Every change reaches the owner through Repaint.
 */
#include "toolkit/controls/mprogress.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "toolkit/controls/control_text.h"
#include "toolkit/core/mrender.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

MProgress::MProgress(MObject* owner, UINT id, CRect rect, BOOL visible, BOOL enabled)
    : MControlFont(owner, id, rect, nullptr, visible, enabled, TRUE) {
  SetTextColor(Gdiplus::Color(0xFF808080));
  hAlign_ = 1;
  vAlign_ = 4;
  // Two slices side by side: the first draws the empty track, the second the filled part.
  imageCount_ = 2;
}

void MProgress::Repaint() {
  if (visible_ && owner_ != nullptr) owner_->OnControlUpdate(rect_, TRUE, this);
}

int MProgress::SetProgress(int value) {
  if (!enabled_) return progress_;
  // With maximum 100, SetProgress(150) gives 100; a negative value changes nothing.
  value = std::min(value, maximum_);
  if (value >= 0 && value != progress_) {
    progress_ = value;
    Repaint();
  }
  return progress_;
}

BOOL MProgress::SetRun(BOOL run, int value) {
  if (!enabled_) return running_;
  const BOOL runningBefore = running_;
  const int progressBefore = progress_;
  running_ = run;
  // A value outside 0 … maximum, such as -1, keeps the progress, so SetRun(TRUE, -1) only starts
  // running.
  if (value >= 0 && value <= maximum_) progress_ = value;
  if ((running_ != runningBefore) || progress_ != progressBefore) Repaint();
  return running_;
}

// Borrows the cached image pointer without owning it. A null or failed load returns false and
// keeps the slot's previous picture.
bool MProgress::TakeImage(OwnImage& slot, const ImgResInfo* info) {
  if (info == nullptr || info->image == nullptr) return false;
  slot.image = info->image;
  slot.width = static_cast<int>(info->image->GetWidth());
  slot.height = static_cast<int>(info->image->GetHeight());
  Repaint();
  return true;
}

bool MProgress::SetBackGroundImage(CString fileName) {
  return manager_ != nullptr && TakeImage(background_, manager_->AddImgResInfo(fileName.GetString(), 1));
}

bool MProgress::SetBackGroundImage(UINT resourceId) {
  return manager_ != nullptr && TakeImage(background_, manager_->AddImgResInfo(resourceId, L"PNG", 1, TRUE));
}

bool MProgress::SetForeGroundImage(CString fileName) {
  return manager_ != nullptr && TakeImage(foreground_, manager_->AddImgResInfo(fileName.GetString(), 1));
}

bool MProgress::SetForeGroundImage(UINT resourceId) {
  return manager_ != nullptr && TakeImage(foreground_, manager_->AddImgResInfo(resourceId, L"PNG", 1, TRUE));
}

BOOL MProgress::OnControlTimer() {
  if (!running_ || !visible_) return 0;
  // With 3 ticks per step, every third tick advances. At maximum 100, progress 99 wraps to 0, so a
  // running bar never shows the maximum.
  if (++tickCount_ < ticksPerStep_) return 0;
  tickCount_ = 0;
  progress_ = progress_ + 1 >= maximum_ ? 0 : progress_ + 1;
  Repaint();
  return 1;
}

int MProgress::FillWidth(int width) const {
  // A maximum of 0 or below (set after a positive progress) has no share to fill.
  if (maximum_ <= 0 || progress_ <= 0) return 0;
  // 64-bit product, so a large width times progress does not overflow: width 200, progress 30,
  // maximum 100 gives 60.
  const std::int64_t fill = static_cast<std::int64_t>(width) * progress_ / maximum_;
  return static_cast<int>(std::min<std::int64_t>(fill, INT32_MAX));
}

CString MProgress::ProgressText() const {
  std::wstring text = title_.GetString();
  text += std::to_wstring(progress_);
  // A title of "Load " with progress 42 and maximum 100 gives "Load 42%".
  if (maximum_ == 100) text += L"%";
  return CString(text.c_str());
}

void MProgress::DrawControl(HDC& dc, CRect) {
  DrawCached(dc, 1, 0, [&](HDC cache, int w, int h) {
    CopyUnderlay(dc, 0);
    Gdiplus::Graphics graphics(cache);
    const int fill = FillWidth(w);
    if (foreground_.image != nullptr) {
      // Without a background the foreground is drawn alone.
      if (background_.image != nullptr) {
        MRender::DrawImageFrameMID(graphics, background_.image, CRect(0, 0, w, h), 0, 0, background_.width,
                                   background_.height, border_, 0, border_, 0);
      }
      if (fill > 0) {
        // Fill below border_: e.g. a fill of 8 takes the first 8 source columns unscaled.
        if (fill < border_) {
          // Narrower than a border: the start of the picture, cut rather than squeezed.
          graphics.DrawImage(foreground_.image, Gdiplus::Rect(0, 0, fill, h), 0, 0, fill, foreground_.height,
                             Gdiplus::UnitPixel);
        } else {
          MRender::DrawImageFrameMID(graphics, foreground_.image, CRect(0, 0, fill, h), 0, 0, foreground_.width,
                                     foreground_.height, border_, 0, border_, 0);
        }
      }
    } else if (image_ != nullptr && frameWidth_ > 0) {
      // Drawn over barHeight_ rows from the top with 2-pixel frame ends; the fill reuses the
      // second slice over the first.
      MRender::DrawImageFrame(graphics, image_, CRect(0, 0, w, barHeight_), 0, 0, frameWidth_, imageHeight_, 2);
      if (fill > 0) {
        MRender::DrawImageFrame(graphics, image_, CRect(0, 0, fill, barHeight_), frameWidth_, 0, frameWidth_,
                                imageHeight_, 2);
      }
    } else {
      Gdiplus::Pen line{Gdiplus::Color(lineColour_), 1.0f};
      // The plain look is a 1-pixel line two pixels above the bottom, with a 3-pixel fill along
      // the bottom edge.
      graphics.DrawLine(&line, 1, h - 2, w, h - 2);
      if (fill > 0) {
        Gdiplus::SolidBrush brush{Gdiplus::Color(fillColour_)};
        graphics.FillRectangle(&brush, 0, h - 3, fill, 3);
      }
    }
    if (showText_) {
      graphics.SetTextRenderingHint(renderingHint_);
      // A 60 × 20 box centred across the top: w 200 gives 70 to 130.
      const CRect layout((w - 60) / 2, 0, (w - 60) / 2 + 60, 20);
      DrawControlText(*this, graphics, ProgressText(), LayoutOf(layout), textColour_, CentredLineFormat(), false);
    }
  });
}

}  // namespace Zelvo
