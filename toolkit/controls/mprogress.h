// MProgress: a progress bar. Shows a value between 0 and a maximum as a filled part of its
// width, optionally with the value as text, drawn from two images of its own, from its state-
// sliced skin image, or as plain lines; it can also run by itself on timer ticks.
#pragma once

#include "toolkit/core/mcontrol_font.h"

namespace Zelvo {

class MProgress : public MControlFont {
 public:
  MProgress(MObject* owner, UINT id, CRect rect, BOOL visible, BOOL enabled);

  // Cut to the maximum; a negative value is ignored. Returns the progress. Disabled: unchanged.
  int SetProgress(int value);
  // Starts or stops running; a value within 0 … maximum also becomes the progress.
  BOOL SetRun(BOOL run, int value);
  void SetMaxProgress(int maximum) { maximum_ = maximum; }
  int GetMaxProgress() const { return maximum_; }
  int GetProgress() const { return progress_; }
  void EnableShowText(BOOL show) { showText_ = show; }
  BOOL IsRunning() const { return running_; }
  void SetTicksPerStep(int ticks) { ticksPerStep_ = ticks; }

  // Own pictures from the window's image cache (a skin file, or a PNG resource of the host).
  bool SetBackGroundImage(CString fileName);
  bool SetBackGroundImage(UINT resourceId);
  bool SetForeGroundImage(CString fileName);
  bool SetForeGroundImage(UINT resourceId);

  // The running step: one unit every `ticks per step` ticks, wrapping to 0 at the maximum.
  BOOL OnControlTimer() override;
  void DrawControl(HDC& dc, CRect paintRect) override;

  // The width of the filled part for a bar `width` pixels wide; 0 when there is nothing to fill.
  int FillWidth(int width) const;
  // The text shown with EnableShowText: the title, the progress and "%" for a maximum of 100.
  CString ProgressText() const;

 private:
  struct OwnImage {
    Gdiplus::Image* image = nullptr;  // owned by the window's image cache
    int width = 0;
    int height = 0;
  };
  bool TakeImage(OwnImage& slot, const struct ImgResInfo* info);
  void Repaint();

  int progress_ = 0;
  int maximum_ = 100;
  int tickCount_ = 0;
  int ticksPerStep_ = 3;
  int border_ = 12;
  BOOL showText_ = FALSE;
  int barHeight_ = 14;
  Gdiplus::ARGB lineColour_ = 0x64050505;
  Gdiplus::ARGB fillColour_ = 0xFFFFE100;
  OwnImage background_;
  OwnImage foreground_;
};

}  // namespace Zelvo
