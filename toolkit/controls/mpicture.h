// MPicture: a skin image in one of six layouts. Unlike the other skinned controls it owns its
// image (loaded directly, not through the window's image cache).
#pragma once

#include "toolkit/core/mcontrol_font.h"

namespace Zelvo {

// Any other value draws no image, so the type holds every int.
enum enumShowMode : int {
  SHOWMODE_NORMAL = 0,
  SHOWMODE_TILE = 1,
  SHOWMODE_STRETCH = 2,
  SHOWMODE_FRAME = 3,
  SHOWMODE_FRAME_MID = 4,
  SHOWMODE_CUSTOM = 5,
};

class MPicture : public MControlFont {
 public:
  MPicture(MObject* parent, UINT id, CRect rect, BOOL visible, BOOL enabled);
  ~MPicture() override;

  // A file of the skin folder; FALSE and no image when it cannot be loaded.
  BOOL SetImage(const wchar_t* fileName, int count) override;
  // A resource of the host program's module.
  BOOL SetImage(UINT resourceId, CString resourceType, int count) override;
  BOOL SetShowMode(enumShowMode mode, int border);
  BOOL SetShowModeMID(int left, int top, int right, int bottom);
  void SetCustomRect(CRect rect) { customRect_ = rect; }

  enumShowMode GetShowMode() const { return showMode_; }
  int GetFrameBorder() const { return frameBorder_; }
  CRect GetCustomRect() const { return customRect_; }

  void DrawControl(HDC& dc, CRect paintRect) override;

 protected:
  // Takes ownership of `image` (null: no image) with `count` slices.
  void AdoptOwnImage(Gdiplus::Image* image, int count);
  void DrawImage(Gdiplus::Graphics& graphics, int width, int height);
  void RequestRepaint();

  enumShowMode showMode_ = SHOWMODE_NORMAL;
  int frameBorder_ = 4;
  int borderLeft_ = 0;
  int borderTop_ = 0;
  int borderRight_ = 0;
  int borderBottom_ = 0;
  CRect customRect_;
};

}  // namespace Zelvo
