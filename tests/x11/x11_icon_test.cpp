// The window icon on a real X server: WM_SETICON puts every size the window has into
// _NET_WM_ICON (width, height, then straight-alpha ARGB rows), read back by another client.
#include "x11_test_support.h"  // first: GoogleTest before Xlib

#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"

namespace x11test {
namespace {

class X11Icon : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(InstallX11Backend());
    className_ = L"X11IconTest" + std::to_wstring(getpid());
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = className_.c_str();
    RegisterClassW(&wc);
  }
  void TearDown() override {
    if (hwnd_ && IsWindow(hwnd_)) DestroyWindow(hwnd_);
    for (HICON icon : icons_) ::DestroyIcon(icon);
    XvfbTest::TearDown();
  }

  HWND MakeWindow(const std::string& title) {
    const std::wstring wide(title.begin(), title.end());
    hwnd_ = CreateWindowExW(0, className_.c_str(), wide.c_str(), WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, nullptr,
                            nullptr, nullptr, nullptr);
    return hwnd_;
  }

  // An icon with the given premultiplied pixels, rows top-down.
  HICON MakeIcon(int width, int height, const std::vector<std::uint32_t>& pixels) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    HBITMAP colour = ::CreateCompatibleBitmap(dc, width, height);
    platform::Bitmap* bits = platform::GetBitmapPixels(colour);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) bits->SetPixel(x, y, pixels[static_cast<size_t>(y * width + x)]);
    ICONINFO info{};
    info.fIcon = TRUE;
    info.hbmColor = colour;
    HICON icon = ::CreateIconIndirect(&info);
    ::DeleteObject(colour);
    ::DeleteDC(dc);
    icons_.push_back(icon);
    return icon;
  }

  // _NET_WM_ICON's items as 32-bit values.
  std::vector<std::uint32_t> IconProperty(Window window) {
    std::vector<std::uint32_t> out;
    for (long v : LongsOf(window, "_NET_WM_ICON")) out.push_back(static_cast<std::uint32_t>(v));
    return out;
  }

  std::wstring className_;
  HWND hwnd_ = nullptr;
  std::vector<HICON> icons_;
};

TEST_F(X11Icon, WmSetIconWritesEverySizeAsStraightArgb) {
  const std::string title = "icon-test-" + std::to_string(getpid());
  HWND hwnd = MakeWindow(title);
  ASSERT_NE(hwnd, nullptr);
  Window xid = None;
  ASSERT_TRUE(WaitFor([&] { return (xid = FindByTitle(title)) != None; }));

  // Half-transparent red 0x80 premultiplied to 0x40; opaque green; fully clear.
  HICON big = MakeIcon(3, 2, {0x80400000u, 0xFF00FF00u, 0u, 0xFF0000FFu, 0x80004000u, 0xFFFFFFFFu});
  HICON small = MakeIcon(1, 1, {0x40100810u});
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));

  const std::vector<std::uint32_t> want{3,           2,           0x80800000u, 0xFF00FF00u, 0u, 0xFF0000FFu,
                                        0x80008000u, 0xFFFFFFFFu, 1,           1,           0x40402040u};
  std::vector<std::uint32_t> got;
  EXPECT_TRUE(WaitFor([&] { return (got = IconProperty(xid)) == want; }));
  EXPECT_EQ(got, want);

  // Without icons the property goes.
  SendMessageW(hwnd, WM_SETICON, ICON_BIG, 0);
  SendMessageW(hwnd, WM_SETICON, ICON_SMALL, 0);
  EXPECT_TRUE(WaitFor([&] { return IconProperty(xid).empty(); }));
}

}  // namespace
}  // namespace x11test
