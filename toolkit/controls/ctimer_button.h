// CTimerButton: a button that can be set running. While it runs, its timer tick repaints it at
// most every 800 ms (the remaining seconds follow its title inside a dashed frame), and 10000 ms
// after the start it reports a click (kNotifyClicked) and stops; a click while running also stops it.
#pragma once

#include "toolkit/controls/mbutton.h"

namespace Zelvo {

class CTimerButton : public MButton {
 public:
  using TickSource = DWORD (*)();
  static constexpr DWORD kRunTime = 10000;
  static constexpr DWORD kRepaintInterval = 800;

  CTimerButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

  // Starting works only while enabled and records the start time; FALSE stops.
  void SetRun(BOOL run);
  BOOL IsRun() const { return running_; }
  // The clock the button reads (GetTickCount unless replaced).
  void SetTickSource(TickSource source) { tick_ = source; }
  // Whole seconds left, rounded up; 0 when not running.
  int RemainingSeconds() const;

  BOOL OnControlTimer() override;

 protected:
  Notice OnClick() override;
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;
  void Stop();

  TickSource tick_;
  DWORD start_ = 0;
  DWORD lastPaint_ = 0;
  bool registered_ = false;
};

}  // namespace Zelvo
