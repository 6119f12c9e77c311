// Window icons: MWindow::SetIcon loads the program's icon resource at the two system sizes,
// WM_SETICON keeps them on the window and the display gets every size the window has.
#include "platform/gdi/gdi.h"
#include "platform/gdi/load_image.h"
#include "platform/offscreen/offscreen.h"
#include "platform/system/resources.h"
#include "tests/window/window_test_support.h"
#include "toolkit/core/manager.h"
#include "toolkit/window/mwindow.h"

using namespace window_test;

namespace {

// window_icon.ico, embedded in this program as ICO 107 (tests/window/CMakeLists.txt).
constexpr UINT kIconResource = 107;
constexpr std::uint32_t kBigColour = 0xFFFF0000u;  // the 32 x 32 image
constexpr std::uint32_t kSmallColour = 0xFF0000FFu;  // the 16 x 16 image

class WindowIconTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    previous_ = Zelvo::Manager::GetInstance();
    Zelvo::Manager::SetInstance(platform::ProgramModule());
  }
  void TearDown() override {
    Zelvo::Manager::SetInstance(previous_);
    WindowTest::TearDown();
  }

 private:
  HINSTANCE previous_ = nullptr;
};

class PlainWindow : public Zelvo::MWindow {
 public:
  ~PlainWindow() override {
    if (IsLive()) ::DestroyWindow(m_hWnd);
  }
};

void ExpectSolid(const platform::Bitmap* pixels, int size, std::uint32_t colour) {
  ASSERT_NE(pixels, nullptr);
  EXPECT_EQ(pixels->width(), size);
  EXPECT_EQ(pixels->height(), size);
  EXPECT_EQ(pixels->PixelAt(0, 0), colour);
  EXPECT_EQ(pixels->PixelAt(size - 1, size - 1), colour);
}

TEST_F(WindowIconTest, SetIconGivesTheWindowAndTheDisplayBothSystemSizes) {
  PlainWindow window;
  HWND hwnd = window.Create(nullptr, L"Iconic", WS_POPUP, 0, CRect(0, 0, 60, 40));
  ASSERT_NE(hwnd, nullptr);
  window.SetIcon(kIconResource);

  HICON big = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0));
  HICON small = reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_SMALL, 0));
  ExpectSolid(platform::GetIconBitmap(big), GetSystemMetrics(SM_CXICON), kBigColour);
  ExpectSolid(platform::GetIconBitmap(small), GetSystemMetrics(SM_CXSMICON), kSmallColour);

  std::vector<std::unique_ptr<platform::Bitmap>> shown = platform::offscreen::NativeIcon(hwnd);
  ASSERT_EQ(shown.size(), 2u);
  ExpectSolid(shown[0].get(), 32, kBigColour);
  ExpectSolid(shown[1].get(), 16, kSmallColour);

  // Taking the small icon away leaves the display the big one; WM_SETICON answers the old icon.
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_SETICON, ICON_SMALL, 0)), small);
  shown = platform::offscreen::NativeIcon(hwnd);
  ASSERT_EQ(shown.size(), 1u);
  ExpectSolid(shown[0].get(), 32, kBigColour);
  EXPECT_EQ(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_SETICON, ICON_BIG, 0)), big);
  EXPECT_TRUE(platform::offscreen::NativeIcon(hwnd).empty());

  ::DestroyWindow(hwnd);
  EXPECT_TRUE(::DestroyIcon(big));
  EXPECT_TRUE(::DestroyIcon(small));
}

TEST_F(WindowIconTest, OneIconForBothSlotsReachesTheDisplayOnceAndADestroyedOneNotAtAll) {
  HWND hwnd = CreateRecorder(WS_POPUP, RECT{0, 0, 30, 30});
  HICON icon = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(icon, nullptr);
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  std::vector<std::unique_ptr<platform::Bitmap>> shown = platform::offscreen::NativeIcon(hwnd);
  ASSERT_EQ(shown.size(), 1u);
  ExpectSolid(shown[0].get(), 16, kSmallColour);

  // The window still names the destroyed icon; the display is given nothing for it.
  ASSERT_TRUE(::DestroyIcon(icon));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  EXPECT_TRUE(platform::offscreen::NativeIcon(hwnd).empty());
  EXPECT_EQ(platform::GetIconBitmap(reinterpret_cast<HICON>(SendMessageW(hwnd, WM_GETICON, ICON_BIG, 0))), nullptr);
  DestroyWindow(hwnd);
}

}  // namespace
