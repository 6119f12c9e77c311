// The window's balloon tip: made on first use, reused for every tip, destroyed with the manager.
#include "platform/core/window_api.h"
#include "toolkit/window/mair_bladder.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

BOOL PaintManager::SetAirBladderMsg(const wchar_t* text, POINT anchor, int type, int mode) {
  if (balloon_ == nullptr) {
    if (!IsLiveWindow()) return FALSE;
    balloon_ = new MAirBladder();
    balloon_->Create(window_, L"AirBladder Window", 0x96000080, 0, CRect(0, 0, 0, 0));
    balloon_->LoadBKImage(L"img_tip_bk.png");
    balloon_->LoadArrowLImage(L"img_tip_arrow_left.png");
    balloon_->LoadArrowRImage(L"img_tip_arrow_right.png");
    balloon_->LoadArrowTImage(L"img_tip_arrow_top.png");
  }
  return balloon_->SetAirBladderMsg(text, anchor, type, mode);
}

BOOL PaintManager::ShowAirBladder(BOOL show, int ownerId) {
  if (balloon_ == nullptr) return FALSE;
  if (ownerId != 0) {
    if (show) {
      balloonOwnerId_ = ownerId;
    } else if (ownerId != balloonOwnerId_) {
      return FALSE;  // only the control that showed the balloon may hide it
    }
  }
  const BOOL wasVisible = balloon_->ShowWindow(show ? SW_SHOW : SW_HIDE);
  // A tip belongs above its window, which may have been raised since the tip was made.
  if (show) balloon_->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return wasVisible;
}

}  // namespace Zelvo
