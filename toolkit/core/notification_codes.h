// The codes of the notifications a control sends its owner (MObject::OnBaseMessage), which a
// dialog receives in OnMessage. What wParam and lParam carry depends on the code and the sender.
#pragma once

#include "platform/base/win_types.h"

namespace Zelvo {

enum ControlNotification : UINT {
  // The left button went down on the control (buttons: 0, 0).
  kNotifyPressed = 1,
  // Released inside the control after a press on it, or a value chosen (buttons: 0, 0; a switch
  // button: 0, its new state; sliders: 0, 0 once the value is set).
  kNotifyClicked = 2,
  kNotifyDoubleClicked = 3,
  kNotifyRightClicked = 5,
  // A check button's check changed from the keyboard (0, the check).
  kNotifyCheckToggled = 7,
  // A scroll bar's position or a slider's value moved under the mouse (the position, 0).
  kNotifyScrolled = 8,
  // A press on a tab; an edit box sends it for a press on its icon (0, 0).
  kNotifyTabPressed = 9,
  kNotifySecondaryRightClick = 24,
  // An edit box's text was changed by editing (0, 0).
  kNotifyTextChanged = 26,
  kNotifyColourChanged = 27,
  kNotifySpinChanged = 28,
  // An edit box's inline editor closed (0, 0).
  kNotifyEditorClosed = 29,
  // An edit box's inline editor opened (0, 0).
  kNotifyEditorOpened = 30,
  // A release on an edit box's icon after a press on it (0, 0).
  kNotifyIconClicked = 31,
};

}  // namespace Zelvo
