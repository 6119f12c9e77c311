// Where the gallery puts its window and controls: shared with the test that
// clicks them.
#pragma once

namespace gallery {

constexpr const wchar_t kTitle[] = L"Zelvo gallery";
constexpr int kWidth = 520;
constexpr int kHeight = 380;

// Control ids.
enum : unsigned {
  kHeading = 1,
  kNote,
  kStatus,
  kPictureNormal,
  kPictureStretch,
  kPictureTile,
  kPictureFrame,
  kApply,
  kSnow,
  kCheck,
  kCelsius,
  kFahrenheit,
  kSwitch,
  kLink,
  kHelp,
  kColourFirst,  // then one id per colour
};

struct Box {
  int left, top, right, bottom;
};

constexpr Box kApplyBox{24, 232, 120, 264};
constexpr Box kStatusBox{24, 340, 496, 366};
constexpr Box kCheckBox{300, 60, 496, 82};
constexpr Box kCloseBox{380, 300, 496, 320};

// The button skin's looks (opaque, as the SVG fills them): normal, hover,
// pressed.
constexpr unsigned kApplyNormal = 0x2f6db5;
constexpr unsigned kApplyHover = 0x4a8ee0;
constexpr unsigned kApplyPressed = 0x1f4c82;

}  // namespace gallery
