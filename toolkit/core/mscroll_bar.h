// MScrollBar: a container's scroll bar as the container drives it: an integer range, a position
// and a page, stepped by rows. The bars themselves are the direction classes of MScroll
// (toolkit/controls); a container makes them by class name (BuildControl) and knows them only as
// this.
#pragma once

#include "toolkit/core/mcontrol_font.h"

namespace Zelvo {

class MScrollBar : public MControlFont {
 public:
  MScrollBar(MObject* owner, UINT id, CRect rect, BOOL visible)
      : MControlFont(owner, id, rect, nullptr, visible, TRUE, TRUE) {}

  virtual BOOL SetScrollMaxRange(int range) = 0;
  // A page of 0 is worked out from the bar's length; a step of 0 keeps the row step.
  virtual BOOL SetScrollSize(int page, int step) = 0;
  virtual BOOL SetScrollInfo(int range, int position, int page, int step) = 0;
  virtual BOOL SetScrollCurrentPos(int position) = 0;
  // Moves by rows × row step, kept within 0 … range; TRUE when the position changed.
  virtual BOOL ScrollRow(int rows) = 0;
  virtual int GetScrollMaxRange() const = 0;
  virtual int GetScrollCurrentPos() const = 0;
  virtual int GetRowStep() const = 0;
  virtual int GetPage() const = 0;
  // An inactive bar (its content fits) neither draws nor takes the mouse.
  virtual BOOL IsActive() const = 0;
};

}  // namespace Zelvo
