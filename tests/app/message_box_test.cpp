// The skinned message box on the offscreen desktop, shown by ShowMessageBox and answered by a
// user's hand: a helper thread that waits until the box has been presented, then clicks through
// the platform's input entry points or reads the presented pixels and closes the box the way
// DoOK does. The box draws with the program's own skin images, copied next to this test.
#include "app/message_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/base/cstring.h"
#include "platform/core/backend.h"
#include "platform/core/input.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "toolkit/core/manager.h"
#include "toolkit/window/mwindow.h"

namespace {

// What the hand found on the screen once the box was presented.
struct Seen {
  HWND hwnd = nullptr;
  RECT rect{};
  platform::NativeWindowHints hints;
  std::unique_ptr<platform::Bitmap> pixels;

  POINT Screen(int x, int y) const { return POINT{rect.left + x, rect.top + y}; }
};

void Drain() {
  MSG msg{};
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// A user's click at a client point of the box: the pointer comes over it, goes down and up.
void Click(const Seen& box, int x, int y) {
  const POINT at = box.Screen(x, y);
  platform::InputMouseMove(at);
  platform::InputMouseButton(platform::MouseButton::Left, true, at);
  platform::InputMouseButton(platform::MouseButton::Left, false, at);
}

// What DoOK does: the close request with code 1, posted to the box.
void CloseLikeDoOK(const Seen& box) { ::PostMessageW(box.hwnd, Zelvo::WM_USERCLOSEWINDOW, IDOK, 0); }

bool IsInk(std::uint32_t pixel) {
  const std::uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  return std::max({r, g, b}) < 0x90;
}

// The extent of the ink inside a rectangle of the pixels; empty (right <= left) when none.
RECT InkExtent(const platform::Bitmap& pixels, RECT area) {
  RECT ink{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!IsInk(pixels.PixelAt(x, y))) continue;
      ink.left = std::min<LONG>(ink.left, x);
      ink.top = std::min<LONG>(ink.top, y);
      ink.right = std::max<LONG>(ink.right, x + 1);
      ink.bottom = std::max<LONG>(ink.bottom, y + 1);
    }
  }
  return ink;
}

int CountDiffering(const platform::Bitmap& pixels, RECT area, std::uint32_t reference) {
  int count = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) count += pixels.PixelAt(x, y) != reference ? 1 : 0;
  }
  return count;
}

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::InstallBackend(platform::CreateOffscreenBackend());
    platform::InputMouseMove(POINT{1900, 1030});
    Drain();
    const std::filesystem::path skins(platform::ToUtf8(Zelvo::GetSkinFolder().GetString()));
    ASSERT_TRUE(std::filesystem::exists(skins / "img_msgbox_bkg.png")) << skins;
    ASSERT_TRUE(std::filesystem::exists(skins / "img_button.png")) << skins;
  }
  void TearDown() override {
    for (HWND any = ::FindWindowW(nullptr, nullptr); any != nullptr; any = ::FindWindowW(nullptr, nullptr)) {
      if (!::DestroyWindow(any)) break;
    }
    Drain();
  }

  // Runs ShowMessageBox on this thread; `act` runs on the hand's thread once the box has been
  // presented. The result is what ShowMessageBox returned.
  uint32_t Show(const wchar_t* message, const wchar_t* title, int32_t kind, const std::function<void(Seen&)>& act) {
    seen_ = Seen{};
    std::atomic<bool> returned{false};
    std::thread hand([&] {
      HWND box = nullptr;
      while (!returned.load()) {
        box = ::FindWindowW(nullptr, L"MessageBox");
        if (box != nullptr && platform::offscreen::PresentCount(box) > 0) break;
        std::this_thread::yield();
      }
      if (returned.load()) return;
      seen_.hwnd = box;
      ::GetWindowRect(box, &seen_.rect);
      seen_.hints = platform::offscreen::NativeHints(box);
      seen_.pixels = platform::offscreen::PresentedPixels(box);
      act(seen_);
      // A hand that missed would leave the box open for good: after a generous while, close it
      // with a code no button gives, so the test fails instead of hanging.
      const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      while (!returned.load() && std::chrono::steady_clock::now() < giveUp) std::this_thread::yield();
      if (!returned.load()) ::PostMessageW(box, Zelvo::WM_USERCLOSEWINDOW, kNoAnswer, 0);
    });
    const uint32_t result = app::ShowMessageBox(CString(message), CString(title), kind);
    returned.store(true);
    hand.join();
    return result;
  }

  static constexpr WPARAM kNoAnswer = 77;
  Seen seen_;
};

// The texts the update checks show.
constexpr const wchar_t* kTitle = L"Velmora Quillon Software Updates";
constexpr const wchar_t* kLatest = L"The software is the latest version!";
constexpr const wchar_t* kQuestion = L"Detected the latest version:v1.0.0.22, update now?";

TEST_F(MessageBoxTest, EachButtonClickedByTheUserGivesItsAnswerAndTheBoxIsGone) {
  struct Case {
    int32_t kind;
    const wchar_t* message;
    POINT click;  // client point inside the button
    uint32_t answer;
  };
  const Case cases[] = {
      {app::MB_KIND_OK, kLatest, {190, 175}, 1},       // OK: 60, 160, 320, 190
      {app::MB_KIND_YESNO, kQuestion, {120, 155}, 1},  // YES: 70, 140, 170, 170
      {app::MB_KIND_YESNO, kQuestion, {260, 155}, 2},  // NO: 210, 140, 310, 170
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    const uint32_t result = Show(c.message, kTitle, c.kind, [&](Seen& box) { Click(box, c.click.x, c.click.y); });
    EXPECT_NE(seen_.hwnd, nullptr) << "the box was shown";
    EXPECT_EQ(result, c.answer);
    EXPECT_EQ(::FindWindowW(nullptr, L"MessageBox"), nullptr) << "destroyed when ShowMessageBox returns";
  }
}

TEST_F(MessageBoxTest, TheBoxIsCentredOnTheWorkAreaAboveOtherWindowsAndOutOfTheTaskbar) {
  platform::offscreen::SetScreen(RECT{0, 0, 1600, 900}, RECT{0, 40, 1600, 900});
  const uint32_t result = Show(kLatest, kTitle, app::MB_KIND_OK, CloseLikeDoOK);
  EXPECT_EQ(result, 1u);
  EXPECT_EQ(seen_.rect.left, (1600 - 380) / 2);
  EXPECT_EQ(seen_.rect.top, 40 + (860 - 200) / 2);
  EXPECT_EQ(seen_.rect.right - seen_.rect.left, 380);
  EXPECT_EQ(seen_.rect.bottom - seen_.rect.top, 200);
  EXPECT_TRUE(seen_.hints.topmost);
  EXPECT_TRUE(seen_.hints.toolWindow);
  EXPECT_EQ(seen_.hints.owner, nullptr);
}

TEST_F(MessageBoxTest, ButtonsAreDrawnOnlyForTheirKind) {
  // Regions only one kind's buttons cover: below YES and NO for OK; above OK for YES and NO.
  const RECT okOnly{60, 171, 320, 190}, yesOnly{70, 141, 170, 159}, noOnly{210, 141, 310, 159};
  struct Case {
    int32_t kind;
    bool ok, yesNo;
  };
  const Case cases[] = {{app::MB_KIND_OK, true, false},
                        {app::MB_KIND_YESNO, false, true},
                        {1, false, false},
                        {7, false, false},
                        {-1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(Show(kLatest, kTitle, c.kind, CloseLikeDoOK), 1u);
    ASSERT_NE(seen_.pixels, nullptr);
    const platform::Bitmap& pixels = *seen_.pixels;
    // Between YES and NO lies nothing but the box's background: the light, opaque skin.
    const std::uint32_t background = pixels.PixelAt(190, 150);
    EXPECT_EQ(background >> 24, 0xFFu);
    EXPECT_GT((background >> 16) & 0xFF, 0xD0u) << std::hex << background;
    EXPECT_GT(background & 0xFF, 0xD0u) << std::hex << background;
    // A button shows its frame and its near-black label; no button leaves the background.
    auto drawn = [&](RECT r) { return CountDiffering(pixels, r, background) > 50; };
    auto blank = [&](RECT r) { return CountDiffering(pixels, r, background) == 0; };
    EXPECT_TRUE(c.ok ? drawn(okOnly) : blank(okOnly));
    EXPECT_TRUE(c.yesNo ? drawn(yesOnly) : blank(yesOnly));
    EXPECT_TRUE(c.yesNo ? drawn(noOnly) : blank(noOnly));
    if (c.ok) {
      EXPECT_LT(InkExtent(pixels, okOnly).left, InkExtent(pixels, okOnly).right) << "the OK label";
    }
    if (c.yesNo) {
      EXPECT_LT(InkExtent(pixels, yesOnly).left, InkExtent(pixels, yesOnly).right) << "the YES label";
      EXPECT_LT(InkExtent(pixels, noOnly).left, InkExtent(pixels, noOnly).right) << "the NO label";
    }
    // The title line is shown whatever the kind.
    const RECT title = InkExtent(pixels, RECT{0, 0, 380, 45});
    EXPECT_GE(title.left, 20);
    EXPECT_LE(title.right, 360);
    EXPECT_GE(title.top, 15);
    EXPECT_LE(title.bottom, 40);
    EXPECT_LT(title.left, title.right);
  }
}

TEST_F(MessageBoxTest, AMessageLongerThanALineWrapsAndStaysCentredAroundTheMiddle) {
  const wchar_t* kLong =
      L"Detected the latest version:v1.0.0.22, update now? The installer starts when the download is done.";
  RECT extent[2]{};
  const wchar_t* messages[] = {kLatest, kLong};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(Show(messages[i], kTitle, 1, CloseLikeDoOK), 1u);
    ASSERT_NE(seen_.pixels, nullptr);
    const platform::Bitmap& pixels = *seen_.pixels;
    // Everything between the title line and the bottom edge of the box (no buttons in kind 1).
    const RECT ink = InkExtent(pixels, RECT{0, 41, 380, 195});
    extent[i] = ink;
    ASSERT_LT(ink.top, ink.bottom) << "the message is shown";
    // Inside the 340-pixel-wide message area, clear of its top and bottom bands.
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.right, 360);
    EXPECT_GE(ink.top, 74);
    EXPECT_LE(ink.bottom, 126);
    // The block is centred on the middle line of the box: ink above and below it, evenly.
    EXPECT_LT(ink.top, 100);
    EXPECT_GT(ink.bottom, 100);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 100.0, 4.0);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 190.0, 4.0) << "centred horizontally";
  }
  const int oneLine = extent[0].bottom - extent[0].top;
  const int wrapped = extent[1].bottom - extent[1].top;
  EXPECT_GE(wrapped, oneLine * 17 / 10) << "the long message takes more than one line";
  EXPECT_GT(extent[1].right - extent[1].left, 280) << "lines fill most of the area's width";
}

}  // namespace
