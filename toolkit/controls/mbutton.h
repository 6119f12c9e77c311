// MButton: the skinned push button. It shows one of four looks (normal, hover, pressed,
// disabled), turns the cursor into a hand over itself and reports press (kNotifyPressed) and
// click (kNotifyClicked) to its owner. All looks are rendered once into a horizontal strip of
// cached images; a change of look only copies another strip.
//
// The other buttons of the library derive from it and reuse the state machine and the strip
// cache: buttons with a check keep eight strips (0-3 unchecked, 4-7 checked), and a derived
// class changes what a click does (OnClick) and how a strip is drawn (RenderStrip).
#pragma once

#include "platform/gdi/gdiplus.h"
#include "toolkit/core/mcontrol_font.h"

namespace Zelvo {

class MButton : public MControlFont {
 public:
  // Looks within a group of four strips.
  enum Look { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

  MButton(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);
  ~MButton() override;

  void SetFrameSize(int size) { frameSize_ = size; }
  int GetFrameSize() const { return frameSize_; }
  void SetTextRect(CRect rect) { textRect_ = rect; }
  CRect GetTextRect() const { return textRect_; }
  // The icon from the skin folder, owned by the button; FALSE and no icon when it cannot be loaded.
  BOOL SetIconImage(const wchar_t* fileName, int count);
  Gdiplus::Image* GetIconImage() const { return iconImage_; }
  CSize GetIconSize() const { return CSize(iconSliceWidth_, iconHeight_); }

  // The strip shown: 0 normal, 1 hover, 2 pressed, 3 disabled (4-7 the same, checked).
  int GetState() const { return state_; }
  int GetStripCount() const { return stripCount_; }

  void SetControlEnabled(BOOL enabled) override;
  BOOL OnControlMouseMove(UINT flags, CPoint point) override;
  BOOL OnControlLButtonDown(UINT flags, CPoint point) override;
  BOOL OnControlLButtonUp(UINT flags, CPoint point) override;
  void DrawControl(HDC& dc, CRect paintRect) override;

 protected:
  // What a notification carries.
  struct Notice {
    UINT code = 0;  // 0: nothing is sent
    UINT wParam = 0;
    LONG lParam = 0;
  };

  // Draws strip `index` (its background already copied) into the cache at `strip`.
  virtual void RenderStrip(Gdiplus::Graphics& graphics, int index, const CRect& strip);
  // GDI drawing of strip `index`, after RenderStrip's graphics are flushed.
  virtual void RenderStripGdi(HDC cache, int index, const CRect& strip) {}
  // A release inside after a press: may change the check (the checked group of strips) and
  // returns what to tell the owner. The default is kNotifyClicked with 0, 0.
  virtual Notice OnClick();
  // Whether a press sends kNotifyPressed.
  virtual bool SendsPressCode() const { return true; }
  // The strip DrawControl copies out; the state unless a derived look overrides it.
  virtual int ShownStrip() const { return state_; }
  // Called after the state changed on a mouse move (balloon tips).
  virtual void OnHoverChanged() {}

  // The window's balloon tip: shown with `text` against `anchor` (client coordinates; type 5,
  // `mode` the side), or hidden.
  virtual void ShowBalloon(const CString& text, CPoint anchor, int mode);
  virtual void HideBalloon();

  // The first strip of the current group (0, or 4 when checked).
  int GroupBase() const { return state_ - state_ % 4; }
  int LookOf() const { return state_ % 4; }
  // Moves to `look` within the group starting at `base`; true when the state changed.
  bool SetLook(int base, int look);
  // Asks the owner to show another strip (the cached look stays valid).
  void RequestStripRepaint();
  // Asks the owner to re-render every strip (what the strips show changed).
  void RequestRepaint();
  // Sends a notice last: the owner may destroy this button while handling it.
  void Notify(const Notice& notice);
  // The skin slice `index` of the window-cached image, clamped to the slices it has.
  void DrawSkinFrame(Gdiplus::Graphics& graphics, int slice, const CRect& dst);
  void DrawSkinStretched(Gdiplus::Graphics& graphics, int slice, const CRect& dst);
  // The title of strip `index`: centred in the strip (or the text rectangle), grey when
  // disabled, one pixel lower and further right when pressed.
  void DrawTitle(Gdiplus::Graphics& graphics, int index, const CRect& strip);
  // The icon slice `slice` (clamped) unscaled at (x, y).
  void DrawIcon(Gdiplus::Graphics& graphics, int slice, int x, int y);

  int state_ = 0;
  int frameSize_ = 8;
  Gdiplus::Image* iconImage_ = nullptr;  // owned
  int iconSliceWidth_ = 0;
  int iconHeight_ = 0;
  int iconCount_ = 4;
  CRect iconRect_;
  CRect textRect_;
  int stripCount_ = 4;
};

}  // namespace Zelvo
