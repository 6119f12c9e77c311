// The button family beyond the push buttons: check, radio, colour, switch and timer buttons and
// their groups, and how the variants draw their strips.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas.h"
#include "control_pixels.h"
#include "control_probe.h"
#include "platform/base/messages.h"
#include "toolkit/controls/ccheck_button.h"
#include "toolkit/controls/ccolor_button.h"
#include "toolkit/controls/cicon_button.h"
#include "toolkit/controls/cradio_button2.h"
#include "toolkit/controls/cswitch_button.h"
#include "toolkit/controls/ctext_button.h"
#include "toolkit/controls/ctimer_button.h"
#include "toolkit/controls/mbutton2.h"
#include "toolkit/controls/upgrade_button.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mpanel.h"
#include "toolkit/window/paint_manager.h"

using toolkit_test::Canvas;
using toolkit_test::CountNear;
using toolkit_test::SkinFixtures;
using toolkit_test::WritePng;

namespace {

// Sends a press and then a release at the same point, so the control sees a whole click. The point
// must lie inside the control's rectangle for the release to count as a click.
void Click(Zelvo::MControl* control, CPoint point) {
  control->OnLButtonDown(MK_LBUTTON, point);
  control->OnLButtonUp(0, point);
}

// Returns the centre of the control's rectangle. Mouse points go to the handlers in the same
// coordinates as that rectangle, so this point always lands inside the control.
CPoint Centre(const Zelvo::MControl* control) { return control->GetRect().CenterPoint(); }

// Each test gets a fresh manager and recording owner. Controls made here report to `owner`, and
// the tests read its `notifications` and `repaints` lists.
class FamilyTest : public ::testing::Test {
 protected:
  template <typename T>
  T* Make(const wchar_t* className, UINT id, CRect rect, const wchar_t* title = L"Item") {
    // The last argument is the enabled flag. `dynamic_cast` gives nullptr when the class name
    // builds some other type, so `ASSERT_NE(..., nullptr)` checks both the creation and the type.
    return dynamic_cast<T*>(manager.CreateControl(&owner, className, id, rect, title, TRUE, TRUE));
  }
  // A class that other widgets construct themselves, adopted into the window's list.
  template <typename T>
  T* Adopt(T* control) {
    // The manager is set before the push, so the control can already reach it. Being in
    // `GetControls()` is what lets the group checks see these controls: a variant left unchecked
    // has then been passed over, not simply missed.
    control->SetManager(&manager);
    manager.GetControls().push_back(control);
    return control;
  }
  // Holds every control made by `Make` and `Adopt`.
  Zelvo::PaintManager manager;
  // Parent of every control; it records each notification and repaint request in order.
  toolkit_test::RecordingOwner owner;
};

// ---------------------------------------------------------------- check button

TEST_F(FamilyTest, CheckButtonClickTogglesAndSetCheckNeedsEnabled) {
  auto* check = Make<Zelvo::CCheckButton>(L"CCheckButton", 5, CRect(0, 0, 100, 20));
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->IsTabStop());
  Click(check, CPoint(5, 5));
  EXPECT_TRUE(check->GetCheck());
  EXPECT_EQ(check->GetState(), 5) << "checked, hovered";
  Click(check, CPoint(5, 5));
  EXPECT_FALSE(check->GetCheck());
  // Each click reports a press with code 1 and a click with code 2, so two clicks give four
  // notifications, the last one a 2.
  ASSERT_EQ(owner.notifications.size(), 4u);
  EXPECT_EQ(owner.notifications[3].code, 2u);

  // The mouse last rested over the button, yet `SetCheck` gives state 4 and not the hovered 5. The
  // hover is dropped.
  check->SetCheck(TRUE);
  EXPECT_EQ(check->GetState(), 4) << "SetCheck shows the normal checked look";
  check->SetEnabled(FALSE);
  EXPECT_EQ(check->GetState(), 7) << "checked, disabled";
  check->SetCheck(FALSE);
  EXPECT_TRUE(check->GetCheck()) << "SetCheck does nothing while disabled";
  // The check survived the `SetCheck(FALSE)` made while disabled, so re-enabling comes back to the
  // checked normal look, state 4.
  check->SetEnabled(TRUE);
  EXPECT_EQ(check->GetState(), 4);
}

TEST_F(FamilyTest, CheckButtonSpaceKeyTogglesWithCodeSevenOnlyWhenAllowed) {
  auto* check = Make<Zelvo::CCheckButton>(L"CCheckButton", 5, CRect(0, 0, 100, 20));
  // The space key is refused (FALSE) and reports nothing until `EnableSpaceKey(TRUE)` is called.
  EXPECT_EQ(check->OnKeyDown(VK_SPACE, 1, 0), FALSE) << "space key not enabled";
  EXPECT_TRUE(owner.notifications.empty());
  check->EnableSpaceKey(TRUE);
  EXPECT_EQ(check->OnKeyDown('A', 1, 0), FALSE);
  // Two space presses toggle on and then off. Each reports code 7 with the new check in `lParam`:
  // first 1, then 0.
  EXPECT_EQ(check->OnKeyDown(VK_SPACE, 1, 0), TRUE);
  EXPECT_EQ(check->OnKeyDown(VK_SPACE, 1, 0), TRUE);
  ASSERT_EQ(owner.notifications.size(), 2u);
  EXPECT_EQ(owner.notifications[0].code, 7u);
  EXPECT_EQ(owner.notifications[0].lParam, 1);
  EXPECT_EQ(owner.notifications[1].lParam, 0);
  // The hot key toggles like the space key. After the two spaces left it unchecked, 'K' checks it
  // again, which makes the third notification.
  check->SetHotKey('K');
  EXPECT_EQ(check->OnKeyDown('K', 1, 0), TRUE);
  EXPECT_TRUE(check->GetCheck());
  // While disabled, the space key returns FALSE and adds nothing, so the count stays at 3.
  check->SetEnabled(FALSE);
  EXPECT_EQ(check->OnKeyDown(VK_SPACE, 1, 0), FALSE);
  EXPECT_EQ(owner.notifications.size(), 3u);
}

// ---------------------------------------------------------------- groups

TEST_F(FamilyTest, RadioClickChecksAndUnchecksOnlyItsOwnGroup) {
  auto* a1 = Make<Zelvo::CRadioButton>(L"CRadioButton", 1, CRect(0, 0, 50, 20));
  auto* a2 = Make<Zelvo::CRadioButton>(L"CRadioButton", 2, CRect(0, 20, 50, 40));
  auto* a3 = Make<Zelvo::CRadioButton>(L"CRadioButton", 3, CRect(0, 40, 50, 60));
  auto* b1 = Make<Zelvo::CRadioButton>(L"CRadioButton", 4, CRect(0, 60, 50, 80));
  auto* check = Make<Zelvo::CCheckButton>(L"CCheckButton", 5, CRect(0, 80, 50, 100));
  // Three radios share group "a". `b1` is in group "b", and the check button has no group. Each
  // starts checked, and `a3` is also disabled, to show who a group click may touch.
  for (auto* radio : {a1, a2, a3}) radio->SetGroupName(L"a");
  b1->SetGroupName(L"b");
  b1->SetCheck(TRUE);
  check->SetCheck(TRUE);
  a3->SetCheck(TRUE);
  a3->SetEnabled(FALSE);

  // Clicking `a1` unchecks the rest of group "a", including the disabled `a3`. `a3` shows state 3,
  // the disabled look.
  Click(a1, Centre(a1));
  EXPECT_TRUE(a1->GetCheck());
  EXPECT_FALSE(a3->GetCheck()) << "a disabled member is unchecked too";
  EXPECT_EQ(a3->GetState(), 3);
  Click(a2, Centre(a2));
  EXPECT_TRUE(a2->GetCheck());
  EXPECT_FALSE(a1->GetCheck());
  EXPECT_TRUE(b1->GetCheck()) << "another group";
  EXPECT_TRUE(check->GetCheck()) << "another class";
  Click(a2, Centre(a2));
  EXPECT_TRUE(a2->GetCheck()) << "a click never unchecks a radio button";
  // Three clicks were made, so three code 2 reports. The click on an already checked `a2` still
  // reports.
  EXPECT_EQ(std::count_if(owner.notifications.begin(), owner.notifications.end(),
                          [](const auto& n) { return n.code == 2; }),
            3);
  // The class is created as "CRadioButton" but answers `IsClass` to "RadioButton".
  EXPECT_TRUE(a2->IsClass(L"RadioButton"));
}

TEST_F(FamilyTest, RadioGroupsInsideAContainerAreItsChildren) {
  auto* outside = Make<Zelvo::CRadioButton>(L"CRadioButton", 1, CRect(200, 0, 250, 20));
  outside->SetGroupName(L"g");
  outside->SetCheck(TRUE);
  // The panel is adopted into the window's list. Its radios are created through the panel, so they
  // live in the panel and not in the window's list.
  auto* panel = Adopt(new Zelvo::MPanel(&owner, 10, CRect(0, 0, 100, 100), TRUE));
  auto* first = dynamic_cast<Zelvo::CRadioButton*>(
      panel->CreateControl(L"CRadioButton", 11, CRect(0, 0, 100, 20), L"One", TRUE, TRUE));
  auto* second = dynamic_cast<Zelvo::CRadioButton*>(
      panel->CreateControl(L"CRadioButton", 12, CRect(0, 20, 100, 40), L"Two", TRUE, TRUE));
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  first->SetGroupName(L"g");
  second->SetGroupName(L"g");
  // The clicks go to the panel, which hands each one to the child under the point: (10,10) falls
  // in `first`, (10,30) in `second`. The second click unchecking `first` shows the group search
  // runs among the panel's children.
  Click(panel, CPoint(10, 10));
  Click(panel, CPoint(10, 30));
  EXPECT_FALSE(first->GetCheck());
  EXPECT_TRUE(second->GetCheck());
  EXPECT_TRUE(outside->GetCheck()) << "the window's radio buttons are not the panel's siblings";
  second->ResetGroupCheck();
  EXPECT_TRUE(second->GetCheck()) << "ResetGroupCheck leaves the caller";
}

// No group name is set here: colour buttons group by class name. `CColorButton2` and
// `CColorButton3` report their own names, so checking a plain `CColorButton` leaves them checked.
TEST_F(FamilyTest, ColorButtonGroupsMatchByClassName) {
  auto* c1 = Make<Zelvo::CColorButton>(L"CColorButton", 1, CRect(0, 0, 20, 20));
  auto* c2 = Make<Zelvo::CColorButton>(L"CColorButton", 2, CRect(20, 0, 40, 20));
  auto* other = Adopt(new Zelvo::CColorButton2(&owner, 3, CRect(40, 0, 60, 20), TRUE, TRUE));
  auto* third = Adopt(new Zelvo::CColorButton3(&owner, 4, CRect(60, 0, 80, 20), TRUE, TRUE));
  EXPECT_TRUE(c1->IsClass(L"ColorButton"));
  EXPECT_TRUE(other->IsClass(L"CColorButton2"));
  EXPECT_TRUE(third->IsClass(L"CColorButton3"));
  other->SetCheck(TRUE);
  third->SetCheck(TRUE);
  Click(c1, Centre(c1));
  EXPECT_TRUE(c1->GetCheck());
  // `SetControlCheck(TRUE)` checks `c2` and unchecks `c1`, its class-mate. At the end,
  // `SetCheck(FALSE)` only has to clear `c2` itself.
  c2->SetControlCheck(TRUE);
  EXPECT_TRUE(c2->GetCheck());
  EXPECT_FALSE(c1->GetCheck());
  EXPECT_TRUE(other->GetCheck());
  EXPECT_TRUE(third->GetCheck());
  c2->SetCheck(FALSE);
  EXPECT_FALSE(c2->GetCheck());
}

TEST_F(FamilyTest, IconButtonGroupAndDownState) {
  auto* i1 = Make<Zelvo::CIconButton>(L"CIconButton", 1, CRect(0, 0, 40, 20));
  auto* i2 = Make<Zelvo::CIconButton>(L"CIconButton", 2, CRect(40, 0, 80, 20));
  // Icon buttons group by the name set here. Clicking `i2` after `i1` leaves only `i2` checked.
  i1->SetGroupName(L"tabs");
  i2->SetGroupName(L"tabs");
  EXPECT_EQ(i1->GetGroupName(), CString(L"tabs"));
  EXPECT_TRUE(i1->IsClass(L"IconButton"));
  Click(i1, Centre(i1));
  Click(i2, Centre(i2));
  EXPECT_FALSE(i1->GetCheck());
  EXPECT_TRUE(i2->GetCheck());
  // `SetTips` stores the text, but `GetTooltip` stays empty until `SetShowTips(TRUE)`.
  i1->SetTips(L"First");
  EXPECT_TRUE(i1->GetTooltip().IsEmpty()) << "tips only shown when enabled";
  i1->SetShowTips(TRUE);
  EXPECT_EQ(i1->GetTooltip(), CString(L"First"));
}

// ---------------------------------------------------------------- switch

TEST_F(FamilyTest, SwitchClickFlipsAndReportsTheNewStateInLParam) {
  auto* toggle = Make<Zelvo::CSwitchButton>(L"CSwitchButton", 6, CRect(0, 0, 40, 20));
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->IsTabStop());
  std::vector<LONG> states;
  // Each click's last notification is the code 2 report, and its `lParam` holds the state after
  // the flip. Three clicks from off give 1, 0, 1 and end checked.
  for (int i = 0; i < 3; ++i) {
    Click(toggle, CPoint(5, 5));
    states.push_back(owner.notifications.back().lParam);
    EXPECT_EQ(owner.notifications.back().code, 2u);
  }
  EXPECT_EQ(states, (std::vector<LONG>{1, 0, 1}));
  EXPECT_TRUE(toggle->GetCheck());
  // Press, drag out, release outside: no flip.
  toggle->OnLButtonDown(MK_LBUTTON, CPoint(5, 5));
  // Dragging out to x 100 and releasing there is not a click, so the switch stays on.
  toggle->OnMouseMove(MK_LBUTTON, CPoint(100, 5));
  toggle->OnLButtonUp(0, CPoint(100, 5));
  EXPECT_TRUE(toggle->GetCheck());
}

// ---------------------------------------------------------------- timer button

DWORD g_now = 0;
// Tick source the timer button reads in place of the system clock. Tests set `g_now` to any DWORD,
// including values near the wrap.
DWORD Now() { return g_now; }

// `SetUp` sets the clock to 50000 before the button starts, so `TickAt` offsets are milliseconds
// since the start of a run. The tick source is installed before any `SetRun` call, so the start
// time is read from `g_now`.
class TimerButtonTest : public FamilyTest {
 protected:
  void SetUp() override {
    g_now = 50000;
    timer = Make<Zelvo::CTimerButton>(L"CTimerButton", 8, CRect(0, 0, 80, 30), L"Wait");
    ASSERT_NE(timer, nullptr);
    timer->SetTickSource(&Now);
  }
  // Sets the clock to 50000 + `sinceStart` and returns `OnTimer`'s result, which the tests expect
  // to be TRUE exactly when the tick asks for a refresh.
  BOOL TickAt(DWORD sinceStart) {
    g_now = 50000 + sinceStart;
    return timer->OnTimer();
  }
  // Counts repaint requests with `refresh == TRUE`. Plain state changes ask with FALSE, so this
  // counts only the timer's redraws.
  size_t RefreshCount() const {
    return std::count_if(owner.repaints.begin(), owner.repaints.end(),
                         [](const auto& r) { return r.refresh == TRUE; });
  }
  // Tells whether the running button is listed among the manager's animation controls.
  bool Registered() {
    auto list = manager.GetAnimationControls();
    return std::find(list.begin(), list.end(), timer) != list.end();
  }
  Zelvo::CTimerButton* timer = nullptr;
};

// Trace of the table: a refresh comes once 800 ms have passed since the last one. 500 and 799 are
// too soon. 800 refreshes. 1500 is 700 after 800, so no. 1600 refreshes. 9999 refreshes too.
// `RemainingSeconds` counts whole seconds up: 10 at the start, 1 at 9999 ms.
TEST_F(TimerButtonTest, RunsTenSecondsRepaintingAtMostEveryEightHundredMilliseconds) {
  timer->SetRun(TRUE);
  EXPECT_TRUE(timer->IsRun());
  EXPECT_TRUE(Registered());
  EXPECT_EQ(timer->RemainingSeconds(), 10);
  const size_t start = RefreshCount();
  struct Tick {
    DWORD at;
    bool repaint;
  };
  for (const Tick& t : {Tick{500, false}, Tick{799, false}, Tick{800, true}, Tick{1500, false}, Tick{1600, true},
                        Tick{9999, true}}) {
    const size_t before = RefreshCount();
    EXPECT_EQ(TickAt(t.at), t.repaint ? TRUE : FALSE) << t.at;
    EXPECT_EQ(RefreshCount() - before, t.repaint ? 1u : 0u) << t.at;
  }
  EXPECT_GT(RefreshCount(), start);
  EXPECT_EQ(timer->RemainingSeconds(), 1);
  EXPECT_TRUE(owner.notifications.empty());
  // At 10000 ms the run ends. The tick returns TRUE, reports code 2 once, stops the button and
  // takes it off the animation list. A later tick then returns FALSE and reports nothing.
  EXPECT_EQ(TickAt(10000), TRUE);
  ASSERT_EQ(owner.notifications.size(), 1u);
  EXPECT_EQ(owner.notifications[0].code, 2u);
  EXPECT_FALSE(timer->IsRun());
  EXPECT_FALSE(Registered());
  EXPECT_EQ(TickAt(20000), FALSE);
  EXPECT_EQ(owner.notifications.size(), 1u) << "reported once";
}

// A click while running reports press 1 and click 2 and stops the run. The tick at 10000 finds it
// stopped, so no second code 2 follows.
TEST_F(TimerButtonTest, ClickWhileRunningReportsOnceAndStops) {
  timer->SetRun(TRUE);
  TickAt(3000);
  Click(timer, CPoint(5, 5));
  EXPECT_FALSE(timer->IsRun());
  EXPECT_EQ(TickAt(10000), FALSE);
  std::vector<UINT> codes;
  for (const auto& n : owner.notifications) codes.push_back(n.code);
  EXPECT_EQ(codes, (std::vector<UINT>{1, 2}));
}

TEST_F(TimerButtonTest, DisabledButtonDoesNotStart) {
  // `SetRun` on a disabled button neither starts it nor lists it for animation, so even a 10 s
  // tick reports nothing.
  timer->SetEnabled(FALSE);
  timer->SetRun(TRUE);
  EXPECT_FALSE(timer->IsRun());
  EXPECT_FALSE(Registered());
  EXPECT_EQ(TickAt(10000), FALSE);
  EXPECT_TRUE(owner.notifications.empty());
}

TEST_F(TimerButtonTest, ClockWrapDoesNotEndTheRunEarly) {
  g_now = 0xFFFFFF00u;
  timer->SetRun(TRUE);
  g_now = 0x00000100u;  // 512 ms later, across the wrap
  // Holds only if elapsed time is the unsigned difference of the ticks. That gives 512 ms, under
  // the 800 ms refresh step, so no refresh, still running and 10 seconds left.
  EXPECT_EQ(timer->OnTimer(), FALSE);
  EXPECT_TRUE(timer->IsRun());
  EXPECT_EQ(timer->RemainingSeconds(), 10);
}

TEST_F(TimerButtonTest, RunningDrawingShowsADashedFrameAndTheSecondsLeft) {
  Canvas idle(80, 30), running(80, 30);
  timer->Draw(idle.dc, CRect(0, 0, 80, 30));
  timer->SetRun(TRUE);
  // Clears the drawn flag, so the next `Draw` renders the running look afresh.
  timer->SetUpdate(FALSE, 0);
  timer->Draw(running.dc, CRect(0, 0, 80, 30));
  const CRect idleInk = toolkit_test::InkBounds(idle, CRect(0, 0, 80, 30), 0);
  const CRect runInk = toolkit_test::InkBounds(running, CRect(0, 0, 80, 30), 0);
  EXPECT_FALSE(idleInk.IsRectEmpty());
  EXPECT_EQ(runInk.left, 3) << "the dashed frame";
  EXPECT_GT(idleInk.left, 3);
  int dashes = 0;
  // Row 3 from x 3 to 76 is 74 pixels. More than 10 inked shows the frame is there; fewer than 69
  // shows it has gaps, so it is dashed.
  for (int x = 3; x < 77; ++x) dashes += running.At(x, 3) != 0 ? 1 : 0;
  EXPECT_GT(dashes, 10);
  EXPECT_LT(dashes, 74 - 5) << "gaps in the frame";
}

// ---------------------------------------------------------------- drawing of the variants

constexpr std::uint32_t kLooks[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};

// Adds a fixtures directory named "family". `Path` gives where to write a test PNG, and `Name`
// gives the string `SetImage` is handed.
class FamilyDrawingTest : public FamilyTest {
 protected:
  SkinFixtures skins{"family"};
};

TEST_F(FamilyDrawingTest, TextButtonDrawsItsTitleInTheColourOfEachLook) {
  auto* button = Make<Zelvo::CTextButton>(L"CTextButton", 1, CRect(0, 0, 100, 30), L"HHHH");
  // An empty font name with size 22 bold gives enough title pixels to pass the count of more than
  // 20.
  button->SetFont(L"", 22, Gdiplus::FontStyleBold);
  button->SetTextButtonColor(0xFFFFFFFF, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000);
  const std::uint32_t expected[4] = {0xFFFFFFFF, 0xFF00FF00, 0xFF0000FF, 0xFFFF0000};
  Canvas canvas(100, 30);
  // Refills the canvas black and redraws, then counts pixels within 16 of each of the four
  // colours. Only the current look's colour may appear; any trace of another look's colour fails.
  auto check = [&](int look) {
    canvas.Fill(0xFF000000);
    button->Draw(canvas.dc, CRect(0, 0, 100, 30));
    for (int other = 0; other < 4; ++other) {
      const int n = CountNear(canvas, CRect(0, 0, 100, 30), expected[other], 16);
      if (other == look) {
        EXPECT_GT(n, 20) << "look " << look;
      } else {
        EXPECT_EQ(n, 0) << "look " << look << " shows colour of " << other;
      }
    }
  };
  check(0);
  button->OnMouseMove(0, CPoint(5, 5));
  check(1);
  button->OnLButtonDown(MK_LBUTTON, CPoint(5, 5));
  check(2);
  // Released before disabling, so the disabled look is not mixed with the pressed one.
  button->OnLButtonUp(0, CPoint(5, 5));
  button->SetEnabled(FALSE);
  check(3);
}

// This tile draws no skin: grey 0xFF878787 at rest, white on hover, and still white while pressed.
TEST_F(FamilyDrawingTest, PlainTileIsGreyOrWhiteByLook) {
  auto* tile = Adopt(new Zelvo::MButton3(&owner, 1, CRect(0, 0, 60, 30), L"", TRUE, TRUE));
  Canvas canvas(60, 30);
  tile->Draw(canvas.dc, CRect(0, 0, 60, 30));
  EXPECT_EQ(canvas.At(2, 2), 0xFF878787u);
  tile->OnMouseMove(0, CPoint(5, 5));
  tile->Draw(canvas.dc, CRect(0, 0, 60, 30));
  EXPECT_EQ(canvas.At(2, 2), 0xFFFFFFFFu);
  tile->OnLButtonDown(MK_LBUTTON, CPoint(5, 5));
  tile->Draw(canvas.dc, CRect(0, 0, 60, 30));
  EXPECT_EQ(canvas.At(2, 2), 0xFFFFFFFFu);
}

TEST_F(FamilyDrawingTest, LargeTileUsesSliceZeroOrOne) {
  // Four slices of 24 px: red, green, blue, yellow. The 80×60 button's centre shows whichever
  // slice is drawn.
  WritePng(skins.Path("tile.png"), 96, 24, [](int x, int) {
    const std::uint32_t c[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    return c[x / 24];
  });
  auto* tile = Make<Zelvo::MButton2>(L"MButton2", 1, CRect(0, 0, 80, 60), L"");
  ASSERT_TRUE(tile->SetImage(skins.Name("tile.png").c_str(), 4));
  Canvas canvas(80, 60);
  tile->Draw(canvas.dc, CRect(0, 0, 80, 60));
  EXPECT_EQ(canvas.At(40, 30), 0xFFFF0000u);
  tile->OnMouseMove(0, CPoint(5, 5));
  tile->Draw(canvas.dc, CRect(0, 0, 80, 60));
  EXPECT_EQ(canvas.At(40, 30), 0xFF00FF00u);
  // Only slices 0 and 1 are ever used: pressed keeps the hover slice and disabled goes back to the
  // normal slice.
  tile->OnLButtonDown(MK_LBUTTON, CPoint(5, 5));
  tile->Draw(canvas.dc, CRect(0, 0, 80, 60));
  EXPECT_EQ(canvas.At(40, 30), 0xFF00FF00u) << "pressed shows the hover slice";
  tile->OnLButtonUp(0, CPoint(5, 5));
  tile->SetEnabled(FALSE);
  tile->Draw(canvas.dc, CRect(0, 0, 80, 60));
  EXPECT_EQ(canvas.At(40, 30), 0xFFFF0000u) << "disabled shows the normal slice";
}

TEST_F(FamilyDrawingTest, CheckBoxSkinSitsAtTheLeftVerticallyCentred) {
  std::uint32_t colours[8];
  // Eight distinct opaque colours: red channel 0x20·(i+1), blue 0x40. The shift binds before the
  // `|`, so i = 0 gives 0xFF200040.
  for (int i = 0; i < 8; ++i) colours[i] = 0xFF000000u | static_cast<std::uint32_t>(0x20 * (i + 1)) << 16 | 0x40;
  WritePng(skins.Path("check.png"), 80, 10, [&](int x, int) { return colours[x / 10]; });
  auto* check = Make<Zelvo::CCheckButton>(L"CCheckButton", 1, CRect(0, 0, 100, 20), L"");
  ASSERT_TRUE(check->SetImage(skins.Name("check.png").c_str(), 8));
  Canvas canvas(100, 20);
  check->Draw(canvas.dc, CRect(0, 0, 100, 20));
  // Ink only at x 0–9 and y 5–14: one 10×10 slice at the left, centred in the 20 px height (20 −
  // 10) / 2 = 5.
  EXPECT_EQ(toolkit_test::InkBounds(canvas, CRect(0, 0, 100, 20), 0, 0), CRect(0, 5, 10, 15));
  EXPECT_EQ(canvas.At(5, 10), colours[0]);
  check->SetCheck(TRUE);
  check->Draw(canvas.dc, CRect(0, 0, 100, 20));
  // The slice index follows the state: checked is 4 and checked-hovered is 5, matching the states
  // in the click tests.
  EXPECT_EQ(canvas.At(5, 10), colours[4]);
  check->OnMouseMove(0, CPoint(5, 10));
  check->Draw(canvas.dc, CRect(0, 0, 100, 20));
  EXPECT_EQ(canvas.At(5, 10), colours[5]);
}

TEST_F(FamilyDrawingTest, CheckAndRadioTitlesStartEightPixelsAfterTheBox) {
  // An 80 px strip of 8 slices, each 10 px wide. Every pixel is opaque, so the box's whole width
  // counts as ink.
  WritePng(skins.Path("box.png"), 80, 10, [](int x, int) { return 0xFF000000u | static_cast<std::uint32_t>(x * 3); });
  for (const wchar_t* className : {L"CCheckButton", L"CRadioButton"}) {
    // `Make<Zelvo::CCheckButton>` is also used for "CRadioButton"; the `SetImage` call below
    // relies on that cast succeeding.
    auto* button = Make<Zelvo::CCheckButton>(className, 1, CRect(0, 0, 120, 24), L"Lamp");
    ASSERT_TRUE(button->SetImage(skins.Name("box.png").c_str(), 8));
    Canvas canvas(120, 24);
    button->Draw(canvas.dc, CRect(0, 0, 120, 24));
    // Ink is searched from x 10 on, past the box. The title must start 8 px after the box (x 18),
    // with up to 3 px for the glyph's own side bearing.
    const CRect title = toolkit_test::InkBounds(canvas, CRect(10, 0, 120, 24), 0);
    ASSERT_FALSE(title.IsRectEmpty()) << "title drawn";
    EXPECT_GE(title.left, 18);
    EXPECT_LE(title.left, 21) << "left-aligned";
    EXPECT_NEAR((title.top + title.bottom) / 2.0, 12.0, 3.0) << "vertically centred";
    // Removed before the next class is created with the same id 1.
    manager.RemoveControl(button);
  }
}

TEST_F(FamilyDrawingTest, ColorSwatchRingFollowsTheCheck) {
  auto* swatch = Make<Zelvo::CColorButton>(L"CColorButton", 1, CRect(0, 0, 30, 30));
  swatch->SetColor(0xFF336699);
  EXPECT_EQ(swatch->GetColor().GetValue(), 0xFF336699u);
  Canvas canvas(30, 30);
  // The centre shows the colour exactly. Pixel (15,1) lies on the ring, which must be within 60 of
  // white when unchecked and within 60 of 0xFFBD30FF when checked.
  swatch->Draw(canvas.dc, CRect(0, 0, 30, 30));
  EXPECT_EQ(canvas.At(15, 15), 0xFF336699u);
  EXPECT_LE(toolkit_test::ChannelDistance(canvas.At(15, 1), 0xFFFFFFFF), 60);
  swatch->SetCheck(TRUE);
  swatch->Draw(canvas.dc, CRect(0, 0, 30, 30));
  EXPECT_LE(toolkit_test::ChannelDistance(canvas.At(15, 1), 0xFFBD30FF), 60);
  EXPECT_EQ(canvas.At(15, 15), 0xFF336699u);

  auto* disc = Adopt(new Zelvo::CColorButton3(&owner, 2, CRect(0, 0, 30, 30), TRUE, TRUE));
  disc->SetColor(0xFF336699);
  Canvas plain(30, 30);
  disc->Draw(plain.dc, CRect(0, 0, 30, 30));
  EXPECT_EQ(plain.At(15, 15), 0xFF336699u);
  // `CColorButton3` fills the same centre but leaves (15,1) untouched, so no ring is drawn.
  EXPECT_EQ(plain.At(15, 1), 0u) << "no ring";
}

TEST_F(FamilyDrawingTest, SwatchSkinOfFourSlicesShowsTheLookWhetherCheckedOrNot) {
  WritePng(skins.Path("swatch.png"), 40, 10, [](int x, int) { return kLooks[x / 10]; });
  auto* swatch = Make<Zelvo::CColorButton>(L"CColorButton", 1, CRect(0, 0, 20, 20));
  ASSERT_TRUE(swatch->SetImage(skins.Name("swatch.png").c_str(), 4));
  Canvas canvas(20, 20);
  // Checked, yet normal still shows slice 0 and hover slice 1. The check does not pick a slice;
  // disabled shows slice 3.
  swatch->SetCheck(TRUE);
  swatch->Draw(canvas.dc, CRect(0, 0, 20, 20));
  EXPECT_EQ(canvas.At(10, 10), kLooks[0]);
  swatch->OnMouseMove(0, CPoint(5, 5));
  swatch->Draw(canvas.dc, CRect(0, 0, 20, 20));
  EXPECT_EQ(canvas.At(10, 10), kLooks[1]) << "checked and hovered: the hover slice";
  swatch->SetEnabled(FALSE);
  swatch->Draw(canvas.dc, CRect(0, 0, 20, 20));
  EXPECT_EQ(canvas.At(10, 10), kLooks[3]);
}

TEST_F(FamilyDrawingTest, ColourRadioSquareAboveTheTitleBand) {
  auto* radio = Adopt(new Zelvo::CRadioButton2(&owner, 1, CRect(0, 0, 60, 80), L"", TRUE, TRUE));
  radio->SetColor(0xFF10A020);
  Canvas canvas(60, 80);
  radio->Draw(canvas.dc, CRect(0, 0, 60, 80));
  // The outer square: x 19 … 40, y 33 … 54.
  EXPECT_EQ(canvas.At(19, 33), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.At(30, 44), 0xFF10A020u);
  EXPECT_EQ(canvas.At(18, 33), 0u);
  EXPECT_EQ(canvas.At(19, 55), 0u);
  radio->SetCheck(TRUE);
  radio->Draw(canvas.dc, CRect(0, 0, 60, 80));
  // When checked, the border corners turn to the manager's select colour.
  EXPECT_EQ(canvas.At(19, 33), Zelvo::Manager::GetSelectColor().GetValue());
  EXPECT_EQ(canvas.At(40, 54), Zelvo::Manager::GetSelectColor().GetValue());
}

TEST_F(FamilyDrawingTest, SwitchKnobMovesToTheRightWhenOn) {
  auto* toggle = Make<Zelvo::CSwitchButton>(L"CSwitchButton", 1, CRect(0, 0, 40, 20));
  Canvas canvas(40, 20);
  // Off: white knob on the left at (10,10), grey track at (30,10). One click moves the knob right,
  // and the left side then shows the select colour.
  toggle->Draw(canvas.dc, CRect(0, 0, 40, 20));
  EXPECT_EQ(canvas.At(10, 10), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.At(30, 10), 0xFF878787u);
  Click(toggle, CPoint(5, 5));
  toggle->Draw(canvas.dc, CRect(0, 0, 40, 20));
  EXPECT_EQ(canvas.At(30, 10), 0xFFFFFFFFu);
  EXPECT_EQ(canvas.At(10, 10), Zelvo::Manager::GetSelectColor().GetValue());
}

TEST_F(FamilyDrawingTest, DownloadProgressBarAndUpgradeBadge) {
  auto* download = Adopt(new Zelvo::DownloadButton(&owner, 1, CRect(0, 0, 100, 20), L"", TRUE, TRUE));
  // Setting the same 50 again asks for no repaint.
  download->SetDownloadProcess(50);
  const size_t repaints = owner.repaints.size();
  download->SetDownloadProcess(50);
  EXPECT_EQ(owner.repaints.size(), repaints) << "no change, no repaint";
  Canvas canvas(100, 20);
  download->Draw(canvas.dc, CRect(0, 0, 100, 20));
  const std::uint32_t select = Zelvo::Manager::GetSelectColor().GetValue();
  // At 50 of a 100 px button, the bar fills x 0–49 on rows 17–19. x 50 and row 16 stay empty, so
  // the bar is 3 px high along the bottom.
  EXPECT_EQ(canvas.At(25, 19), select);
  EXPECT_EQ(canvas.At(49, 17), select);
  EXPECT_EQ(canvas.At(50, 19), 0u);
  EXPECT_EQ(canvas.At(25, 16), 0u);
  // 150 is stored as 100.
  download->SetDownloadProcess(150);
  EXPECT_EQ(download->GetDownloadProcess(), 100);

  auto* upgrade = Adopt(new Zelvo::UpgradeButton(&owner, 2, CRect(0, 0, 100, 20), L"", TRUE, TRUE));
  Canvas badge(100, 20);
  // Status 0 draws no badge at (94,6). Status 1 asks for a refresh repaint, and after clearing the
  // drawn flag the badge is drawn in 0xFFE53935.
  upgrade->Draw(badge.dc, CRect(0, 0, 100, 20));
  EXPECT_EQ(badge.At(94, 6), 0u);
  upgrade->SetUpgradeStatus(1);
  EXPECT_EQ(upgrade->GetUpgradeStatus(), 1);
  EXPECT_EQ(owner.repaints.back().refresh, TRUE);
  upgrade->SetUpdate(FALSE, 0);
  upgrade->Draw(badge.dc, CRect(0, 0, 100, 20));
  EXPECT_EQ(badge.At(94, 6), 0xFFE53935u);
}

}  // namespace
