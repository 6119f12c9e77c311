/*
 * Maps an X pointer button number to a mouse button or one wheel step: 1 to 3 are left, middle and
 * right, 4 and 5 are vertical steps and 6 and 7 horizontal ones. Any other number keeps the
 * default meaning.
 */
#include "platform/x11/x11_input.h"

#include "platform/base/messages.h"

namespace platform::x11 {

ButtonMeaning MeaningOfButton(unsigned int xButton) {
  ButtonMeaning meaning;
  switch (xButton) {
    case 1:
      meaning.kind = ButtonMeaning::kButton;
      meaning.button = MouseButton::Left;
      break;
    case 2:
      meaning.kind = ButtonMeaning::kButton;
      meaning.button = MouseButton::Middle;
      break;
    case 3:
      meaning.kind = ButtonMeaning::kButton;
      meaning.button = MouseButton::Right;
      break;
    case 4:
    case 5:
      meaning.kind = ButtonMeaning::kWheel;
      meaning.wheelDelta = xButton == 4 ? WHEEL_DELTA : -WHEEL_DELTA;
      break;
    case 6:
    case 7:
      meaning.kind = ButtonMeaning::kWheel;
      // The sign order is the reverse of the vertical pair: 7 gives +WHEEL_DELTA and 6 gives the
      // negative.
      meaning.wheelDelta = xButton == 7 ? WHEEL_DELTA : -WHEEL_DELTA;
      meaning.horizontal = true;
      break;
    default:
      break;
  }
  return meaning;
}

}  // namespace platform::x11
