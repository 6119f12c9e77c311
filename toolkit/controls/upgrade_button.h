// Buttons of the update pages: UpgradeButton (framed skin and title, plus an upgrade status
// shown as a badge) and DownloadButton (framed skin, icon and title, plus a progress bar).
#pragma once

#include "toolkit/controls/mbutton.h"

namespace Zelvo {

class UpgradeButton : public MButton {
 public:
  UpgradeButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

  // 0 nothing to install; any other value draws a badge in the top-right corner.
  void SetUpgradeStatus(int status);
  int GetUpgradeStatus() const { return status_; }

 protected:
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;

  int status_ = 0;
};

class DownloadButton : public MButton {
 public:
  DownloadButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

  // Percent done, kept within 0 … 100; a bar along the bottom edge shows it.
  void SetDownloadProcess(int percent);
  int GetDownloadProcess() const { return percent_; }

 protected:
  void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip) override;

  int percent_ = 0;
};

}  // namespace Zelvo
