// Controls made by class name inside a dialog, driven through the platform's input entry points:
// a button's states and notification codes as a user produces them, its look read back from the
// presented pixels; the message overlay; and a window moved by a press on an empty spot.
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "platform/core/clock.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/dialog_test_support.h"
#include "toolkit/controls/mbutton.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mrender.h"

using namespace dialog_test;

namespace {

class DialogControlsTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // A 4-slice button skin, 40 x 30 each: normal red, hover green, pressed blue, disabled grey.
    folder_ = std::filesystem::path(platform::ToUtf8(Zelvo::GetSkinFolder().GetString()));
    std::filesystem::create_directories(folder_);
    HDC dc = ::CreateCompatibleDC(nullptr);
    BYTE* bits = nullptr;
    HBITMAP bitmap = Zelvo::MRender::CreateARGB32Bitmap(dc, 160, 30, &bits);
    const std::uint32_t slices[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFF808080u};
    auto* pixels = reinterpret_cast<std::uint32_t*>(bits);
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 160; ++x) pixels[y * 160 + x] = slices[x / 40];
    }
    ASSERT_TRUE(Zelvo::MRender::SaveBitmapToFile(bitmap, CString(platform::FromUtf8((folder_ / kSkin).string()).c_str())));
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  void TearDown() override {
    std::filesystem::remove(folder_ / kSkin);
    Events().clear();
    WindowTest::TearDown();
  }
  static std::uint32_t Shown(TestDialog& dialog, int x, int y) {
    ::UpdateWindow(dialog.GetSafeHwnd());
    PumpModal(dialog);
    return platform::offscreen::PresentedPixel(dialog.GetSafeHwnd(), x, y);
  }
  // Named per process: ctest runs the cases of this fixture side by side.
  const std::string kSkin = "test_button_states_" + std::to_string(::getpid()) + ".bmp";
  std::filesystem::path folder_;
};

TEST_F(DialogControlsTest, AButtonClickedByTheUserReportsPressAndClickAndShowsEachLook) {
  TestDialog dialog;
  Zelvo::MButton* button = nullptr;
  const std::string skin = kSkin;
  dialog.build = [&](TestDialog& d, CRect) {
    d.SetLayered(TRUE);
    button = static_cast<Zelvo::MButton*>(d.CreateControl(L"MButton", 33, CRect(20, 20, 120, 60), L"", 1, 1));
    ASSERT_NE(button, nullptr);
    button->SetImage(platform::FromUtf8(skin).c_str(), 4);
  };
  HWND hwnd = CreateShown(dialog);
  EXPECT_EQ(Shown(dialog, 70, 40), 0xFFFF0000u) << "normal";
  MoveTo(hwnd, 70, 40);
  EXPECT_EQ(Shown(dialog, 70, 40), 0xFF00FF00u) << "hover";
  Press(hwnd, 70, 40);
  EXPECT_EQ(Shown(dialog, 70, 40), 0xFF0000FFu) << "pressed";
  Release(hwnd, 70, 40);
  EXPECT_EQ(Shown(dialog, 70, 40), 0xFF00FF00u) << "hover again after the click";
  EXPECT_EQ(Events(), (std::vector<std::string>{"dialog:notify33/1/0/0", "dialog:notify33/2/0/0"}));
  Events().clear();
  // Pressed again at once (a double click for the window), dragged out and released outside: no
  // click, back to normal.
  Press(hwnd, 70, 40);
  MoveTo(hwnd, 200, 150);
  Release(hwnd, 200, 150);
  EXPECT_EQ(Events(), (std::vector<std::string>{"dialog:notify33/1/0/0"}));
  EXPECT_EQ(button->GetState(), 0);
  EXPECT_EQ(Shown(dialog, 70, 40), 0xFFFF0000u);
  button->SetEnabled(FALSE);
  button->SetControlEnabled(FALSE);
  EXPECT_EQ(Shown(dialog, 70, 40), 0xFF808080u) << "disabled";
}

TEST_F(DialogControlsTest, TheMessageOverlayShowsAndFadesAway) {
  platform::clock::UseManualTime(true);
  TestDialog dialog;
  dialog.build = [](TestDialog& d, CRect) { d.SetLayered(TRUE); };
  CreateShown(dialog);
  const std::uint32_t before = Shown(dialog, 150, 190);
  dialog.SetMessage(CString(L"Saved"), CRect(), Zelvo::MSG_INFO);  // default: bottom centre
  const std::uint32_t shown = Shown(dialog, 150, 190);
  EXPECT_NE(shown, before) << "the overlay covers the bottom centre";
  platform::clock::Advance(3000);
  PumpModal(dialog);
  for (int step = 0; step < 30; ++step) {
    platform::clock::Advance(50);
    PumpModal(dialog);
  }
  EXPECT_EQ(dialog.GetPaintManager().GetMessageAlpha(), 0);
  EXPECT_EQ(Shown(dialog, 150, 190), before) << "faded away";
}

TEST_F(DialogControlsTest, APressOnAnEmptySpotMovesTheWindowWithThePointer) {
  TestDialog dialog;
  dialog.letCaptionPressThrough = true;
  HWND hwnd = CreateShown(dialog);
  MoveTo(hwnd, 150, 100);
  // The user's hand: once the desktop has taken the move (the window's thread then waits in the
  // move loop), the pointer moves and the button comes up.
  std::thread hand([hwnd] {
    while (platform::offscreen::SystemMoveWindow() != hwnd) std::this_thread::yield();
    platform::InputMouseMove(POINT{100 + 150 + 40, 100 + 100 + 25});
    platform::InputMouseButton(platform::MouseButton::Left, false, POINT{100 + 150 + 40, 100 + 100 + 25});
  });
  Press(hwnd, 150, 100);  // the offscreen desktop takes the move, as a window manager does
  hand.join();
  window_test::Pump();
  RECT rect{};
  ::GetWindowRect(hwnd, &rect);
  EXPECT_EQ(dialog.captionPresses, 1);
  EXPECT_EQ(rect.left, 140);
  EXPECT_EQ(rect.top, 125);
}

}  // namespace
