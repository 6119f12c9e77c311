// MCheckable: a button with a check, kept as two groups of four strips (0-3 unchecked, 4-7
// checked), and the group behaviour of radio-like buttons: siblings of the same class and the
// same group name among the owner's children (the window's control list when the owner is a
// window) are unchecked when one is checked.
#pragma once

#include <vector>

#include "toolkit/controls/mbutton.h"

namespace Zelvo {

class MCheckable : public MButton {
 public:
  MCheckable(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled);

  BOOL GetCheck() const { return state_ >= 4 ? TRUE : FALSE; }
  void SetGroupName(const wchar_t* name) { groupName_ = CString(name); }
  CString GetGroupName() const { return groupName_; }
  // Unchecks every other member of this button's group.
  void ResetGroupCheck();

 protected:
  // Moves to the checked or unchecked strips, keeping the look; repaints a change.
  bool ApplyCheck(bool check);
  // The skin slice of strip `index`: its own with eight slices or more, else that of its look.
  int SkinSliceOf(int index) const { return imageCount_ >= 8 ? index : index % 4; }
  // The owner's children, or the window's controls when the owner is not a control.
  std::vector<MControl*> Siblings() const;

  CString groupName_;
};

}  // namespace Zelvo
