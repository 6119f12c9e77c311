/*
 * Keeps the check as the choice between strip groups 0-3 and 4-7, and unchecks the other members
 * of the same class and group name found among the owner's children or the window's controls.
 */
#include "toolkit/controls/mcheckable.h"

#include "toolkit/window/paint_manager.h"

namespace Zelvo {

MCheckable::MCheckable(MObject* parent, UINT id, CRect rect, const wchar_t* text, BOOL visible, BOOL enabled)
    : MButton(parent, id, rect, text, visible, enabled) {
  stripCount_ = 8;
}

bool MCheckable::ApplyCheck(bool check) {
  if ((GetCheck() != FALSE) == check) return false;
  // Unchecking state 5 (checked hover), for example, gives 1, so the look is kept.
  state_ = (check ? 4 : 0) + LookOf();
  RequestStripRepaint();
  return true;
}

std::vector<MControl*> MCheckable::Siblings() const {
  if (auto* parent = dynamic_cast<MControl*>(owner_)) return parent->GetControls();
  if (manager_ == nullptr) return {};
  // The window's list is read while its control lock is held.
  std::lock_guard<std::recursive_mutex> lock(manager_->ControlLock());
  return manager_->GetControls();
}

void MCheckable::ResetGroupCheck() {
  const wchar_t* className = GetClassNameW();
  for (MControl* sibling : Siblings()) {
    if (sibling == this || !sibling->IsClass(className)) continue;
    auto* member = dynamic_cast<MCheckable*>(sibling);
    if (member != nullptr && member->groupName_ == groupName_) member->ApplyCheck(false);
  }
}

}  // namespace Zelvo
