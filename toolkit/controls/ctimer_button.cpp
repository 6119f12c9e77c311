/*
 * Runs the countdown button: SetRun records the start tick and registers the button's timer with
 * its manager once. Each OnControlTimer tick either repaints, at most every kRepaintInterval, or
 * stops and sends a click notice once kRunTime has passed. While running, drawing shows a dashed
 * inner frame and appends the remaining seconds to the title.
 */
#include "toolkit/controls/ctimer_button.h"

#include <string>

#include "platform/core/window_api.h"
#include "toolkit/controls/control_text.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

CTimerButton::CTimerButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled)
    : MButton(parent, id, rect, text, visible, enabled), tick_(&::GetTickCount) {}

void CTimerButton::SetRun(BOOL run) {
  if (!run) {
    if (running_) Stop();
    return;
  }
  if (!enabled_) return;
  running_ = TRUE;
  start_ = tick_();
  lastPaint_ = start_;
  // registered_ keeps the timer from being added twice; calling SetRun(TRUE) again only resets the
  // start time.
  if (!registered_ && manager_ != nullptr) {
    AddMTimer();
    registered_ = true;
  }
  RequestRepaint();
}

void CTimerButton::Stop() {
  running_ = FALSE;
  if (registered_ && manager_ != nullptr) manager_->DeleteFSTimer(this);
  registered_ = false;
  RequestRepaint();
}

int CTimerButton::RemainingSeconds() const {
  if (!running_) return 0;
  // Unsigned DWORD subtraction keeps the elapsed time right across a wraparound of the tick
  // counter.
  const DWORD elapsed = tick_() - start_;
  if (elapsed >= kRunTime) return 0;
  // The count rounds up: 9001 ms left gives 10, and 1 ms left gives 1.
  return static_cast<int>((kRunTime - elapsed + 999) / 1000);
}

BOOL CTimerButton::OnControlTimer() {
  if (!running_) return 0;
  const DWORD now = tick_();
  if (now - start_ >= kRunTime) {
    Stop();
    Notify(Notice{kNotifyClicked, 0, 0});
    return 1;
  }
  if (now - lastPaint_ < kRepaintInterval) return 0;
  lastPaint_ = now;
  RequestRepaint();
  return 1;
}

MButton::Notice CTimerButton::OnClick() {
  if (running_) Stop();
  return Notice{kNotifyClicked, 0, 0};
}

void CTimerButton::RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) {
  DrawSkinFrame(graphics, index, strip);
  if (!running_) {
    DrawTitle(graphics, index, strip);
    return;
  }
  Gdiplus::Pen dashed(textColour_, 1.0f);
  dashed.SetDashStyle(Gdiplus::DashStyleDash);
  graphics.DrawRectangle(&dashed, strip.left + 3, strip.top + 3, strip.Width() - 7, strip.Height() - 7);
  // The title is extended only for this DrawTitle call, then restored.
  const CString saved = title_;
  title_ += (L" (" + std::to_wstring(RemainingSeconds()) + L")").c_str();
  DrawTitle(graphics, index, strip);
  title_ = saved;
}

}  // namespace Zelvo
