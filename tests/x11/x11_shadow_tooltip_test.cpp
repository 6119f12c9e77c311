// A dialog's shadow and tooltip on Xvfb: the shadow window stays directly below its parent when
// the parent is raised by the program or by someone else and when it moves, the screen shows the
// parent over its shadow, and the tooltip window appears after the pointer (moved with xdotool)
// rests on the control, and goes when the pointer leaves.
#include "x11_test_support.h"  // first: GoogleTest before Xlib

#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/window_api.h"
#include "platform/x11/x11_backend.h"
#include "x11_click_dialog.h"
#include "x11_shadow_dialog.h"

namespace x11test {
namespace {

class X11ShadowTooltip : public X11ToolkitTest {
 protected:
  void TearDown() override {
    if (other_ != nullptr) ::DestroyWindow(other_);
    dialog_.reset();
    Pump();
    X11ToolkitTest::TearDown();
  }

  // Runs the thread's messages for about 10 ms through the dialog's filter, as its modal loop
  // would (waiting is where the platform reads the display's events).
  void Pump() {
    UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
    MSG msg;
    auto dispatch = [&] {
      if (dialog_ != nullptr && dialog_->PreTranslate(&msg)) return;
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    };
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == timer) break;
      dispatch();
    }
    KillTimer(nullptr, timer);
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) dispatch();
  }

  template <typename Predicate>
  bool PumpUntil(Predicate predicate, int timeoutMs = 10000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end) {
      Pump();
      if (predicate()) return true;
    }
    return predicate();
  }

  static Window XOf(HWND hwnd) {
    auto* x11 = dynamic_cast<platform::x11::X11Backend*>(&platform::CurrentBackend());
    return x11 != nullptr && hwnd != nullptr ? x11->NativeWindowOf(hwnd) : None;
  }

  bool Viewable(Window window) {
    XWindowAttributes attributes{};
    return window != None && XGetWindowAttributes(observer(), window, &attributes) &&
           attributes.map_state == IsViewable;
  }

  // The root's children from bottom to top, as the server stacks them.
  std::vector<Window> Stacking() {
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned count = 0;
    std::vector<Window> order;
    if (XQueryTree(observer(), DefaultRootWindow(observer()), &root, &parent, &children, &count)) {
      order.assign(children, children + count);
      if (children != nullptr) XFree(children);
    }
    return order;
  }

  // Whether `below` lies directly under `above`, counting only windows that are mapped.
  bool DirectlyBelow(Window below, Window above) {
    std::vector<Window> mapped;
    for (Window w : Stacking()) {
      if (Viewable(w)) mapped.push_back(w);
    }
    auto a = std::find(mapped.begin(), mapped.end(), above);
    return a != mapped.begin() && a != mapped.end() && *(a - 1) == below;
  }

  void ShowDialog(int x, int y, int width, int height) {
    dialog_ = std::make_unique<ShadowDialog>();
    ASSERT_TRUE(dialog_->Create(L"shadowed", x, y, width, height));
    parentX_ = XOf(dialog_->Window());
    shadowX_ = XOf(dialog_->Shadow());
    ASSERT_NE(parentX_, None);
    ASSERT_NE(shadowX_, None);
    ASSERT_TRUE(PumpUntil([&] { return Viewable(parentX_) && Viewable(shadowX_); }));
  }

  // A plain window of another class, shown over the dialog.
  void ShowOther() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = L"X11ShadowOther";
    RegisterClassW(&wc);
    other_ = CreateWindowExW(0, L"X11ShadowOther", L"other", WS_POPUP | WS_VISIBLE, 150, 150, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
    ASSERT_NE(other_, nullptr);
    otherX_ = XOf(other_);
    ASSERT_TRUE(PumpUntil([&] { return Viewable(otherX_); }));
  }

  std::unique_ptr<ShadowDialog> dialog_;
  HWND other_ = nullptr;
  Window parentX_ = None, shadowX_ = None, otherX_ = None;
};

TEST_F(X11ShadowTooltip, ShadowStaysDirectlyUnderItsParentWhenRaisedAndMoved) {
  ShowDialog(100, 100, 300, 200);
  EXPECT_TRUE(PumpUntil([&] { return DirectlyBelow(shadowX_, parentX_); }));
  XWindowAttributes attributes{};
  XGetWindowAttributes(observer(), shadowX_, &attributes);
  EXPECT_TRUE(attributes.override_redirect) << "no window manager places it, and it has no task-bar entry";
  const int size = ShadowDialog::kShadowSize;
  XRectangle at = GeometryOf(shadowX_);
  EXPECT_EQ(at.x, 100 - size);
  EXPECT_EQ(at.y, 100 - size);
  EXPECT_EQ(at.width, 300 + 2 * size);
  EXPECT_EQ(at.height, 200 + 2 * size);
  // The shadow's pixels outside the parent carry alpha; those under it are clear.
  XImage* image = XGetImage(observer(), shadowX_, 0, 0, at.width, at.height, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(static_cast<unsigned long>(XGetPixel(image, 2, 100)) >> 24, 200u) << "left ring";
  EXPECT_EQ(static_cast<unsigned long>(XGetPixel(image, 150, 100)) >> 24, 0u) << "under the parent";
  XDestroyImage(image);

  // Another window on top, then the program raises the parent.
  ShowOther();
  ASSERT_TRUE(PumpUntil([&] { return Stacking().back() == otherX_; }));
  ::SetWindowPos(dialog_->Window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_TRUE(PumpUntil([&] { return Stacking().back() == parentX_ && DirectlyBelow(shadowX_, parentX_); }));

  // Someone else raises the other window, then the parent: the shadow follows the parent.
  ASSERT_EQ(Xdotool({"windowraise", std::to_string(otherX_)}), 0);
  ASSERT_TRUE(PumpUntil([&] { return Stacking().back() == otherX_; }));
  ASSERT_EQ(Xdotool({"windowraise", std::to_string(parentX_)}), 0);
  EXPECT_TRUE(PumpUntil([&] { return Stacking().back() == parentX_ && DirectlyBelow(shadowX_, parentX_); }));

  // The program moves the parent, then someone else does.
  ::SetWindowPos(dialog_->Window(), nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  EXPECT_TRUE(PumpUntil([&] {
    XRectangle r = GeometryOf(shadowX_);
    return r.x == 400 - size && r.y == 300 - size;
  }));
  ASSERT_EQ(Xdotool({"windowmove", std::to_string(parentX_), "250", "180"}), 0);
  EXPECT_TRUE(PumpUntil([&] {
    XRectangle r = GeometryOf(shadowX_);
    return r.x == 250 - size && r.y == 180 - size;
  }));
  EXPECT_TRUE(DirectlyBelow(shadowX_, parentX_));

  // Hidden with its parent, and back under it when the parent shows again.
  ::ShowWindow(dialog_->Window(), SW_HIDE);
  EXPECT_TRUE(PumpUntil([&] { return !Viewable(shadowX_); }));
  ::ShowWindow(dialog_->Window(), SW_SHOW);
  EXPECT_TRUE(PumpUntil([&] { return Viewable(shadowX_) && DirectlyBelow(shadowX_, parentX_); }));
}

// What the screen shows is read from the root window (the server's framebuffer), not with
// `xwd -root`: with windows of another depth than the root's, xwd puts its picture together
// window by window and shows a window black where the clear middle of its shadow lies below it.
TEST_F(X11ShadowTooltip, ScreenShowsTheParentOverItsShadow) {
  ShowDialog(100, 100, 300, 200);
  auto pixelOf = [&](Window window, int x, int y) {
    XImage* image = XGetImage(observer(), window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (image == nullptr) return ~0ul;
    const unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return pixel;
  };
  struct Case {
    const char* what;
    int x, y;  // where the program moves the parent first; (0, 0) leaves it
  } cases[] = {{"as first shown", 0, 0}, {"moved by the program", 420, 260}, {"moved again", 60, 380}};
  const int size = ShadowDialog::kShadowSize;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.x != 0 || c.y != 0) {
      ::SetWindowPos(dialog_->Window(), nullptr, c.x, c.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ASSERT_TRUE(PumpUntil([&] {
        XRectangle r = GeometryOf(shadowX_);
        return r.x == c.x - size && r.y == c.y - size;
      }));
    }
    const XRectangle at = GeometryOf(parentX_);
    const unsigned long own = pixelOf(parentX_, at.width / 2, at.height / 2);
    ASSERT_EQ(own >> 24, 0xFFu) << "the parent is opaque";
    ASSERT_EQ(pixelOf(shadowX_, at.width / 2 + size, at.height / 2 + size), 0u) << "the shadow is clear there";
    ASSERT_NE(own & 0xFFFFFFu, 0u) << "the parent's colour differs from the shadow's";
    // Both windows may still be on their way to the screen: wait for it to show the parent.
    const Window root = DefaultRootWindow(observer());
    auto screen = [&] { return pixelOf(root, at.x + at.width / 2, at.y + at.height / 2) & 0xFFFFFFu; };
    EXPECT_TRUE(PumpUntil([&] { return screen() == (own & 0xFFFFFFu); }))
        << std::hex << "screen 0x" << screen() << ", parent 0x" << (own & 0xFFFFFFu);
  }
}

TEST_F(X11ShadowTooltip, TooltipAppearsAfterTheRealPointerRestsOnTheControl) {
  ShowDialog(100, 100, 300, 200);
  const int x = 100 + (ShadowDialog::kTipLeft + ShadowDialog::kTipRight) / 2;
  const int y = 100 + (ShadowDialog::kTipTop + ShadowDialog::kTipBottom) / 2;
  ASSERT_EQ(Xdotool({"mousemove", std::to_string(x), std::to_string(y)}), 0);
  ASSERT_TRUE(PumpUntil([&] { return dialog_->Tooltip() != nullptr; })) << "the hover asks for the tip";
  Window tipX = XOf(dialog_->Tooltip());
  ASSERT_NE(tipX, None);
  ASSERT_TRUE(PumpUntil([&] { return Viewable(tipX); })) << "shown after the pointer rested";
  XWindowAttributes attributes{};
  XGetWindowAttributes(observer(), tipX, &attributes);
  EXPECT_TRUE(attributes.override_redirect);
  const XRectangle at = GeometryOf(tipX);
  EXPECT_GT(at.y, y) << "below the pointer";
  EXPECT_LE(at.width, 256 + 8);
  XImage* image = XGetImage(observer(), tipX, 0, 0, at.width, at.height, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(static_cast<unsigned long>(XGetPixel(image, 2, at.height - 2)) & 0xFFFFFFu, 0xFFFFFFu) << "white";
  XDestroyImage(image);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(observer(), &focus, &revert);
  EXPECT_NE(focus, tipX) << "the tip never takes the focus";

  ASSERT_EQ(Xdotool({"mousemove", "700", "600"}), 0);  // out of the window
  EXPECT_TRUE(PumpUntil([&] { return !Viewable(tipX); }));
}

}  // namespace
}  // namespace x11test
