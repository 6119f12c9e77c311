// A Zelvo dialog with a real MButton on Xvfb: xdotool moves and presses the
// real pointer, the dialog's OnMessage sees the codes and the pixels the server
// holds show the button's looks (read back with XGetImage from a second
// connection).
#include "x11_test_support.h"  // first: GoogleTest before Xlib

#include <X11/Xutil.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/window_api.h"
#include "x11_pump.h"
#include "x11_click_dialog.h"

namespace x11test {
namespace {

// The looks of tests/x11/skins/x11_button.svg, one flat colour each.
constexpr std::uint32_t kNormal = 0x2040A0;
constexpr std::uint32_t kHover = 0x20A040;
constexpr std::uint32_t kPressed = 0xA02040;
constexpr unsigned kButtonId = ClickDialog::kButtonId;
// A point inside the button, in client coordinates.
constexpr int kInsideX = (ClickDialog::kLeft + ClickDialog::kRight) / 2;
constexpr int kInsideY = (ClickDialog::kTop + ClickDialog::kBottom) / 2;

class X11Dialog : public X11ToolkitTest, public ::testing::WithParamInterface<bool> {};

TEST_P(X11Dialog, RealPointerHoversPressesAndClicksTheButton) {
  const bool layered = GetParam();
  const std::string title = layered ? "x11 layered dialog" : "x11 dialog";
  ClickDialog dialog;
  ASSERT_TRUE(dialog.Create(layered, std::wstring(title.begin(), title.end()), 150, 120, 200, 120));
  ASSERT_TRUE(dialog.SkinLoaded()) << "x11_button.png is rendered next to the test program at build time";

  Window window = None;
  ASSERT_TRUE(PumpUntil([&] {
    window = FindByTitle(title);
    XWindowAttributes attributes{};
    return window != None && XGetWindowAttributes(observer(), window, &attributes) &&
           attributes.map_state == IsViewable;
  }));
  auto shown = [&] { return PixelAt(observer(), window, kInsideX, kInsideY); };
  EXPECT_TRUE(PumpUntil([&] { return shown() == kNormal; })) << std::hex << shown();

  const XRectangle at = GeometryOf(window);
  const std::string x = std::to_string(at.x + kInsideX);
  const std::string y = std::to_string(at.y + kInsideY);
  ASSERT_EQ(Xdotool({"mousemove", x, y}), 0);
  EXPECT_TRUE(PumpUntil([&] { return shown() == kHover; })) << std::hex << shown();
  EXPECT_TRUE(dialog.Notices().empty());

  ASSERT_EQ(Xdotool({"mousedown", "1"}), 0);
  EXPECT_TRUE(PumpUntil([&] { return shown() == kPressed; })) << std::hex << shown();
  using Codes = std::vector<std::pair<unsigned, unsigned>>;
  EXPECT_EQ(dialog.Notices(), (Codes{{kButtonId, 1}}));

  ASSERT_EQ(Xdotool({"mouseup", "1"}), 0);
  EXPECT_TRUE(PumpUntil([&] { return dialog.Notices().size() >= 2; }));
  EXPECT_EQ(dialog.Notices(), (Codes{{kButtonId, 1}, {kButtonId, 2}}));
  EXPECT_TRUE(PumpUntil([&] { return shown() == kHover; })) << std::hex << shown();

  // Leaving the window gives the button its normal look back.
  ASSERT_EQ(Xdotool({"mousemove", "5", "5"}), 0);
  EXPECT_TRUE(PumpUntil([&] { return shown() == kNormal; })) << std::hex << shown();
  EXPECT_EQ(dialog.Notices().size(), 2u);
}

// A window whose timer work outlasts the timer's period and repaints every time is never idle:
// paints and timers are always due. A real click must still reach its button.
TEST_P(X11Dialog, ABusyWindowStillTakesARealClick) {
  const bool layered = GetParam();
  const std::string title = layered ? "x11 busy layered dialog" : "x11 busy dialog";
  ClickDialog dialog;
  ASSERT_TRUE(dialog.Create(layered, std::wstring(title.begin(), title.end()), 150, 120, 200, 120));
  Window window = None;
  ASSERT_TRUE(PumpUntil([&] {
    window = FindByTitle(title);
    XWindowAttributes attributes{};
    return window != None && XGetWindowAttributes(observer(), window, &attributes) &&
           attributes.map_state == IsViewable;
  }));
  ASSERT_TRUE(PumpUntil([&] { return PixelAt(observer(), window, kInsideX, kInsideY) == kNormal; }));

  constexpr unsigned kPeriodMs = 10, kWorkMs = 25;
  dialog.KeepBusy(kPeriodMs, kWorkMs);
  const XRectangle at = GeometryOf(window);
  ASSERT_EQ(Xdotool({"mousemove", std::to_string(at.x + kInsideX), std::to_string(at.y + kInsideY)}), 0);
  ASSERT_EQ(Xdotool({"click", "1"}), 0);

  // The loop of a busy program: it never runs out of messages, so it never waits.
  using Codes = std::vector<std::pair<unsigned, unsigned>>;
  const Codes clicked{{kButtonId, 1}, {kButtonId, 2}};
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int handled = 0;
  MSG msg;
  while (dialog.Notices() != clicked && std::chrono::steady_clock::now() < end && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
    ++handled;
  }
  dialog.KeepBusy(0, 0);
  EXPECT_EQ(dialog.Notices(), clicked) << "after " << handled << " messages";
}

INSTANTIATE_TEST_SUITE_P(Window, X11Dialog, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                           return info.param ? std::string("Layered") : std::string("Plain");
                         });

}  // namespace
}  // namespace x11test
