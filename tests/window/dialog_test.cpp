// MDialog: the closing protocol and its result codes, creation style, sizing, translucency,
// balloon anchors and the balloon tip; and MWindow's unbinding when its object goes first.
#include "platform/core/clock.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/dialog_test_support.h"
#include "toolkit/window/mair_bladder.h"

using namespace dialog_test;

namespace {

// Clears the shared Events list on tear-down so lines recorded by one test never reach the next.
class DialogTest : public window_test::WindowTest {
 protected:
  void TearDown() override {
    Events().clear();
    WindowTest::TearDown();
  }
};

// Each case closes the dialog from inside its own loop: the WM_APP + 1 posted before ShowModal
// waits in the queue until the loop pumps it, and TestDialog then runs the case's `close`.
// Expected codes: DoOK 1, DoCancel and DoClose 2, DoYes 6, DoNo 7, while a sent WM_CLOSE (even
// with wParam 5) and a destroy both give 0.
TEST_F(DialogTest, ShowModalReturnsTheCodeOfTheCloseRequest) {
  struct Case {
    const char* name;
    std::function<void(TestDialog&)> close;
    // Implements the dialog test doubles: every recording hook and dialog notification appends a
    // line to one process-wide Events list that tests compare as a whole. TestDialog builds its
    // controls through `build` in InitUI, counts caption presses and can swallow them, and turns
    // WM_APP + 1 into a call of `onAppMessage` so a test can act from inside a running modal loop.
    // The helpers create a shown dialog, pump queued messages through the dialog's
    // PreTranslateMessage filter, and feed mouse input through the platform input entry points,
    // pumping after each step so every event is handled before the next one.
    UINT result;
  };
  const Case cases[] = {
      {"DoOK", [](TestDialog& d) { d.DoOK(); }, 1},
      {"DoCancel", [](TestDialog& d) { d.DoCancel(); }, 2},
      {"DoClose", [](TestDialog& d) { d.DoClose(); }, 2},
      {"DoYes", [](TestDialog& d) { d.DoYes(); }, 6},
      {"DoNo", [](TestDialog& d) { d.DoNo(); }, 7},
      {"a sent close", [](TestDialog& d) { d.SendMessageW(WM_CLOSE, 5, 0); }, 0},
      {"destroyed inside the loop", [](TestDialog& d) { d.DestroyWindow(); }, 0},
      {"OnClose answering 0 does not keep it open",
       [](TestDialog& d) {
         // With closeAnswer FALSE, OnClose answers FALSE, yet the loop must still end with DoYes's
         // 6.
         d.closeAnswer = FALSE;
         d.DoYes();
       },
       6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    dialog.onAppMessage = c.close;
    HWND hwnd = dialog.Create(nullptr, L"Dialog", WS_POPUP, 0, CRect(100, 100, 400, 300));
    ASSERT_NE(hwnd, nullptr);
    ::PostMessageW(hwnd, WM_APP + 1, 0, 0);
    // After the loop returns, the window, the handle kept by the object and the paint manager's
    // controls must all be gone.
    EXPECT_EQ(dialog.ShowModal(SW_SHOW), c.result);
    EXPECT_FALSE(::IsWindow(hwnd)) << "the window is gone when the loop returns";
    EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    EXPECT_TRUE(dialog.GetPaintManager().GetControls().empty()) << "controls released with the window";
  }
}

// The outer close request is made before the inner box's loop starts, so that loop pumps the queue
// first; the outer loop must still return 6 and the inner one 1.
TEST_F(DialogTest, ACloseRequestTakenByANestedModalLoopStillAnswersTheOuterOne) {
  TestDialog outer;
  TestDialog inner;
  UINT innerResult = 0;
  inner.onAppMessage = [](TestDialog& d) { d.DoOK(); };
  outer.onAppMessage = [&](TestDialog& d) {
    d.DoYes();  // its close request arrives while the inner box runs its own loop
    HWND box = inner.Create(nullptr, L"Inner", WS_POPUP, 0, CRect(0, 0, 100, 50));
    ::PostMessageW(box, WM_APP + 1, 0, 0);
    innerResult = inner.ShowModal(SW_SHOW);
  };
  HWND hwnd = outer.Create(nullptr, L"Outer", WS_POPUP, 0, CRect(100, 100, 400, 300));
  ::PostMessageW(hwnd, WM_APP + 1, 0, 0);
  EXPECT_EQ(outer.ShowModal(SW_SHOW), 6u);
  EXPECT_EQ(innerResult, 1u);
  EXPECT_FALSE(::IsWindow(hwnd));
}

// Caption and sizing border are passed in on purpose, and creation must strip both and add
// WS_CLIPSIBLINGS | WS_CLIPCHILDREN.
TEST_F(DialogTest, CreationDropsTheSystemCaptionAndSizingBorder) {
  TestDialog dialog;
  HWND hwnd = dialog.Create(nullptr, L"Dialog", WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, CRect(0, 0, 200, 100));
  const DWORD style = static_cast<DWORD>(::GetWindowLongW(hwnd, GWL_STYLE));
  EXPECT_EQ(style & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_EQ(style & (WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
}

TEST_F(DialogTest, UISizeFollowsTheClientAreaButNotATinyOne) {
  TestDialog dialog;
  HWND hwnd = dialog.Create(nullptr, L"Dialog", WS_POPUP | WS_VISIBLE, 0, CRect(0, 0, 1, 1));
  PumpModal(dialog);
  // Sizes recorded while the 1 x 1 window was created and pumped are dropped, so only the two
  // resizes below count.
  dialog.uiSizes.clear();
  ::SetWindowPos(hwnd, nullptr, 0, 0, 1, 80, SWP_NOMOVE | SWP_NOZORDER);
  EXPECT_TRUE(dialog.uiSizes.empty()) << "width 1";
  ::SetWindowPos(hwnd, nullptr, 0, 0, 120, 80, SWP_NOMOVE | SWP_NOZORDER);
  ASSERT_EQ(dialog.uiSizes.size(), 1u);
  EXPECT_EQ(dialog.uiSizes.back(), CRect(0, 0, 120, 80));
  EXPECT_EQ(dialog.GetClientRectCached(), CRect(0, 0, 120, 80));
}

TEST_F(DialogTest, EraseBackgroundNeverReachesTheControls) {
  TestDialog dialog;
  RecordingControl* control = nullptr;
  dialog.build = [&](TestDialog& d, CRect) { control = d.Add(1, "c", 1, CRect(0, 0, 10, 10)); };
  HWND hwnd = CreateShown(dialog);
  // Messages offered while showing are cleared; WM_ERASEBKGND must then be answered 1 without
  // reaching the control, while the WM_APP + 7 after it shows the control still gets raw messages.
  control->offered.clear();
  EXPECT_EQ(::SendMessageW(hwnd, WM_ERASEBKGND, 0, 0), 1);
  ::SendMessageW(hwnd, WM_APP + 7, 0, 0);
  EXPECT_EQ(control->offered, std::vector<UINT>{WM_APP + 7});
}

TEST_F(DialogTest, TranslucencyIsAddedOnlyWhenAskedFor) {
  struct Case {
    int alpha;
    COLORREF key;
    bool layered;
    BYTE expectedAlpha;
    DWORD expectedFlags;
  };
  // Alpha 255 with key 0xFFFFFF stays unlayered; alpha 128 gives LWA_ALPHA at 128; key 0x00FF00FF
  // gives LWA_COLORKEY with alpha 255.
  for (const Case& c : {Case{255, 0xFFFFFF, false, 0, 0}, Case{128, 0xFFFFFF, true, 128, LWA_ALPHA},
                        Case{255, 0x00FF00FF, true, 255, LWA_COLORKEY}}) {
    TestDialog dialog;
    dialog.SetWindowAlpha(c.alpha);
    dialog.SetColourKey(c.key);
    HWND hwnd = dialog.Create(nullptr, L"Dialog", WS_POPUP, 0, CRect(0, 0, 50, 50));
    // Runs after Create, so the style is set on an existing window.
    dialog.SetupBackTranslucent();
    const bool layered = (::GetWindowLongW(hwnd, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    EXPECT_EQ(layered, c.layered) << c.alpha;
    if (!c.layered) continue;
    COLORREF key = 0;
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(::GetLayeredWindowAttributes(hwnd, &key, &alpha, &flags));
    EXPECT_EQ(alpha, c.expectedAlpha);
    EXPECT_EQ(flags, c.expectedFlags);
  }
}

TEST_F(DialogTest, BalloonAnchorsSitUnderTheControl) {
  TestDialog dialog;
  RecordingControl* control = nullptr;
  dialog.build = [&](TestDialog& d, CRect) { control = d.Add(1, "c", 1, CRect(10, 5, 31, 25)); };
  CreateShown(dialog);  // the client area starts at (100, 100) on the screen
  struct Case {
    UINT type;
    LONG x;
  };
  // Control (10,5)-(31,25) plus the (100,100) origin: y is the bottom, 125; type 0 takes the left
  // edge 110, type 1 the centre 100 + 10 + 21/2 = 120, type 2 the right edge 131, and type 7
  // expects 110 like type 0.
  for (Case c : {Case{0, 110}, Case{1, 120}, Case{2, 131}, Case{7, 110}}) {
    const POINT anchor = dialog.GetAirBladderPoint(control, c.type);
    EXPECT_EQ(anchor.x, c.x) << "type " << c.type;
    EXPECT_EQ(anchor.y, 125) << "type " << c.type;
  }
  // A null control expects the point (0,0).
  const POINT none = dialog.GetAirBladderPoint(nullptr, 1);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
}

TEST_F(DialogTest, BalloonPlacementByMode) {
  struct Case {
    int mode;
    CRect rect;
  };
  // A two-line text measured 30 x 40 at (100, 100): e = 80.
  const Case cases[] = {
      {1, CRect(100, 50, 170, 150)}, {2, CRect(30, 73, 100, 173)}, {3, CRect(75, 100, 145, 210)},
      {4, CRect(70, 0, 130, 100)},   {5, CRect(100, 90, 170, 135)}, {9, CRect(0, 0, 0, 0)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Zelvo::MAirBladder::PlaceFor(POINT{100, 100}, c.mode, 30, 40, 2), c.rect) << "mode " << c.mode;
  }
}

TEST_F(DialogTest, TheBalloonShowsHidesAfterFiveSecondsAndKeepsItsOwner) {
  // Manual time: the balloon's five-second hiding happens only through Advance.
  platform::clock::UseManualTime(true);
  TestDialog dialog;
  HWND hwnd = CreateShown(dialog);
  EXPECT_FALSE(dialog.SetAirBladderMsg(L"tip", POINT{0, 300}, 1)) << "an anchor on an axis is refused";
  ASSERT_TRUE(dialog.SetAirBladderMsg(L"Two\nlines", POINT{300, 300}, 1));
  Zelvo::MAirBladder* balloon = dialog.GetPaintManager().GetAirBladder();
  ASSERT_NE(balloon, nullptr);
  HWND tip = balloon->GetSafeHwnd();
  ASSERT_TRUE(::IsWindow(tip));
  EXPECT_EQ(::GetWindow(tip, GW_OWNER), hwnd);
  EXPECT_TRUE(::IsWindowVisible(tip));
  EXPECT_EQ(balloon->GetLineCount(), 2);
  RECT where{};
  ::GetWindowRect(tip, &where);
  EXPECT_EQ(where.left, 300 - 25) << "mode 3 places it below the anchor";
  EXPECT_EQ(where.top, 300);
  PumpModal(dialog);
  EXPECT_GT(platform::offscreen::PresentCount(tip), 0) << "the balloon presents its own pixels";
  // The same message again leaves the five-second timer running from the first call.
  platform::clock::Advance(3000);
  PumpModal(dialog);
  EXPECT_TRUE(dialog.SetAirBladderMsg(L"Two\nlines", POINT{300, 300}, 1));
  platform::clock::Advance(2000);
  PumpModal(dialog);
  EXPECT_FALSE(::IsWindowVisible(tip)) << "hidden five seconds after the first call";
  // Type 4 stays until hidden; hiding is refused to anyone but the control that showed it.
  Zelvo::PaintManager& manager = dialog.GetPaintManager();
  ASSERT_TRUE(manager.SetAirBladderMsg(L"stay", POINT{200, 200}, 4, 1));
  manager.ShowAirBladder(TRUE, 3);  // answers ShowWindow's "was it visible before"
  EXPECT_TRUE(::IsWindowVisible(tip));
  // Ten seconds, twice the normal limit, passes while the type 4 balloon stays visible.
  platform::clock::Advance(10000);
  PumpModal(dialog);
  EXPECT_TRUE(::IsWindowVisible(tip));
  EXPECT_FALSE(manager.ShowAirBladder(FALSE, 7));
  EXPECT_TRUE(::IsWindowVisible(tip));
  manager.ShowAirBladder(FALSE, 3);
  EXPECT_FALSE(::IsWindowVisible(tip));
}

TEST_F(DialogTest, AWindowWhoseObjectIsGoneReachesTheDefaultProcedure) {
  struct Counting : Zelvo::MWindow {
    LRESULT OnWindowMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
      if (msg == WM_APP + 3) return 42;
      return MWindow::OnWindowMessage(msg, wParam, lParam);
    }
  };
  auto* object = new Counting();
  HWND hwnd = object->Create(nullptr, L"Orphan", WS_POPUP, 0, CRect(0, 0, 20, 20));
  ASSERT_EQ(::SendMessageW(hwnd, WM_APP + 3, 0, 0), 42);
  delete object;  // the window lives on
  EXPECT_EQ(::GetWindowLongPtrW(hwnd, GWLP_USERDATA), 0) << "unbound";
  EXPECT_EQ(::SendMessageW(hwnd, WM_APP + 3, 0, 0), 0) << "the default procedure answers now";
  // Nothing else destroys a window whose object is gone, so the test does it and expects success.
  EXPECT_TRUE(::DestroyWindow(hwnd));
}

}  // namespace
