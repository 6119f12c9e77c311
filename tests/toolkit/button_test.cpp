// The push buttons driven through the control entry points the paint manager calls: states and
// notification codes, cursors, the strip cache read back pixel by pixel, balloon tips, and
// buttons that their owner removes while they report.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "canvas.h"
#include "control_pixels.h"
#include "control_probe.h"
#include "platform/base/messages.h"
#include "platform/core/window_api.h"
#include "toolkit/controls/ccheck_button.h"
#include "toolkit/controls/chelp_button.h"
#include "toolkit/controls/cimage_button.h"
#include "toolkit/controls/ctimer_button.h"
#include "toolkit/controls/mbutton.h"
#include "toolkit/window/paint_manager.h"

using toolkit_test::Canvas;
using toolkit_test::InkBounds;
using toolkit_test::SkinFixtures;
using toolkit_test::WritePng;

namespace {

// Every button in the sequence and removal tests sits in this rectangle: (20,20) lies inside it
// and (100,100) outside.
const CRect kButtonRect(10, 10, 60, 40);
const CPoint kInside(20, 20);
const CPoint kOutside(100, 100);
// Passed as a mouse move to mean the mouse left. A hover followed by this point ends in state 0.
const CPoint kLeave(-1, -1);

struct Event {
  char kind;  // m move, d press, u release, c double click, k space key
  CPoint point;
};

Event Move(CPoint p) { return {'m', p}; }
Event Down(CPoint p) { return {'d', p}; }
Event Up(CPoint p) { return {'u', p}; }
Event DblClk(CPoint p) { return {'c', p}; }

// Feeds one event to the matching handler. Any other kind, such as the removal tests' 't', does
// nothing here.
void Apply(Zelvo::MControl* control, const Event& e) {
  switch (e.kind) {
    case 'm':
      control->OnMouseMove(0, e.point);
      break;
    case 'd':
      control->OnLButtonDown(MK_LBUTTON, e.point);
      break;
    case 'u':
      control->OnLButtonUp(0, e.point);
      break;
    case 'c':
      control->OnLButtonDblClk(MK_LBUTTON, e.point);
      break;
    case 'k':
      // Sends the space key, which check buttons handle only after `EnableSpaceKey`.
      control->OnKeyDown(VK_SPACE, 1, 0);
      break;
  }
}

// Notification codes in the order the owner received them.
std::vector<UINT> Codes(const toolkit_test::RecordingOwner& owner) {
  std::vector<UINT> codes;
  for (const auto& n : owner.notifications) codes.push_back(n.code);
  return codes;
}

// ---------------------------------------------------------------- state machine

struct SequenceCase {
  const char* name;
  const wchar_t* className;
  BOOL enabled;
  std::vector<Event> events;
  std::vector<UINT> codes;
  int finalState;
};

// Lets gtest print a case by its name rather than its bytes.
void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class ButtonSequenceTest : public ::testing::TestWithParam<SequenceCase> {};

// Each case builds its button through the manager with id 7 and the case's enabled flag. Every
// report must carry id 7 and `wParam` 0, and `GetState()` is read after the last event.
TEST_P(ButtonSequenceTest, CodesAndFinalState) {
  const SequenceCase& c = GetParam();
  Zelvo::PaintManager manager;
  toolkit_test::RecordingOwner owner;
  auto* button = dynamic_cast<Zelvo::MButton*>(manager.CreateControl(&owner, c.className, 7, kButtonRect, L"Title",
                                                                      TRUE, c.enabled));
  ASSERT_NE(button, nullptr);
  for (const Event& e : c.events) Apply(button, e);
  EXPECT_EQ(Codes(owner), c.codes);
  for (const auto& n : owner.notifications) {
    EXPECT_EQ(n.id, 7u);
    EXPECT_EQ(n.wParam, 0u);
  }
  EXPECT_EQ(button->GetState(), c.finalState);
}

// Press reports 1 and release inside reports 2. A release outside, or with no press before it,
// reports nothing. A double click counts as a press, so down-up-dblclk-up gives 1, 2, 1, 2. The
// final state 1 means the mouse still hovers. A check button's double click toggles twice and ends
// unchecked-hovered (1), while a radio stays checked-hovered (5). Disabled buttons stay at 3 and
// report nothing.
const SequenceCase kSequences[] = {
    {"PressAndReleaseInside", L"MButton", TRUE, {Down(kInside), Up(kInside)}, {1, 2}, 1},
    {"DragOutAndReleaseOutside", L"MButton", TRUE, {Down(kInside), Move(kOutside), Up(kOutside)}, {1}, 0},
    {"DragOutAndBackIn", L"MButton", TRUE, {Down(kInside), Move(kOutside), Move(kInside), Up(kInside)}, {1, 2}, 1},
    {"HoverThenMouseLeave", L"MButton", TRUE, {Move(kInside), Move(kLeave)}, {}, 0},
    {"PressOutside", L"MButton", TRUE, {Down(kOutside), Up(kOutside)}, {}, 0},
    {"ReleaseWithoutPress", L"MButton", TRUE, {Move(kInside), Up(kInside)}, {}, 1},
    {"DoubleClickIsTwoPresses", L"MButton", TRUE, {Down(kInside), Up(kInside), DblClk(kInside), Up(kInside)},
     {1, 2, 1, 2}, 1},
    {"CreatedDisabled", L"MButton", FALSE, {Move(kInside), Down(kInside), Up(kInside)}, {}, 3},
    {"ImageButton", L"CImageButton", TRUE, {Down(kInside), Up(kInside)}, {1, 2}, 1},
    {"ImageButton2DragOut", L"CImageButton2", TRUE, {Down(kInside), Move(kOutside), Up(kOutside)}, {1}, 0},
    {"TextButton", L"CTextButton", TRUE, {Down(kInside), Up(kInside)}, {1, 2}, 1},
    {"CheckButtonClickChecks", L"CCheckButton", TRUE, {Down(kInside), Up(kInside)}, {1, 2}, 5},
    {"CheckButtonDoubleClickTogglesTwice", L"CCheckButton", TRUE,
     {Down(kInside), Up(kInside), DblClk(kInside), Up(kInside)}, {1, 2, 1, 2}, 1},
    {"CheckButtonDragOutKeepsCheck", L"CCheckButton", TRUE, {Down(kInside), Move(kOutside), Up(kOutside)}, {1}, 0},
    {"RadioButtonDoubleClickStaysChecked", L"CRadioButton", TRUE,
     {Down(kInside), Up(kInside), DblClk(kInside), Up(kInside)}, {1, 2, 1, 2}, 5},
    {"HelpButtonSendsNothing", L"CHelpButton", TRUE, {Down(kInside), Up(kInside)}, {}, 1},
    {"TimerButtonIdleClick", L"CTimerButton", TRUE, {Down(kInside), Up(kInside)}, {1, 2}, 1},
    {"IconButtonDisabled", L"CIconButton", FALSE, {Down(kInside), Up(kInside)}, {}, 3},
};

// Names each instantiated case after its `name`.
INSTANTIATE_TEST_SUITE_P(Sequences, ButtonSequenceTest, ::testing::ValuesIn(kSequences),
                         [](const auto& info) { return std::string(info.param.name); });

class ButtonTest : public ::testing::Test {
 protected:
  // Every button gets id 7, and it is enabled.
  Zelvo::MButton* Make(const wchar_t* className, CRect rect = kButtonRect, const wchar_t* title = L"OK") {
    return dynamic_cast<Zelvo::MButton*>(manager.CreateControl(&owner, className, 7, rect, title, TRUE, TRUE));
  }
  Zelvo::PaintManager manager;
  toolkit_test::RecordingOwner owner;
};

TEST_F(ButtonTest, DisablingWhileHoveredShowsDisabledAtOnceAndFreezesUntilEnabled) {
  Zelvo::MButton* button = Make(L"MButton");
  ASSERT_NE(button, nullptr);
  button->OnMouseMove(0, kInside);
  ASSERT_EQ(button->GetState(), 1);
  const size_t before = owner.repaints.size();
  // Disabling shows state 3 at once and asks for a repaint, even though the mouse still hovers.
  // Events while disabled change nothing, and re-enabling comes back to 0, not to hover.
  button->SetEnabled(FALSE);
  EXPECT_EQ(button->GetState(), 3);
  EXPECT_GT(owner.repaints.size(), before);
  for (const Event& e : {Move(kOutside), Move(kInside), Down(kInside), Up(kInside)}) Apply(button, e);
  EXPECT_EQ(button->GetState(), 3);
  EXPECT_TRUE(owner.notifications.empty());
  button->SetEnabled(TRUE);
  EXPECT_EQ(button->GetState(), 0);
}

TEST_F(ButtonTest, StateChangesAskForARepaintThatKeepsTheCache) {
  Zelvo::MButton* button = Make(L"MButton");
  button->OnMouseMove(0, kInside);
  ASSERT_FALSE(owner.repaints.empty());
  // A state change asks the owner for a repaint of its own rectangle with `refresh` FALSE, so the
  // cached strip is kept.
  EXPECT_EQ(owner.repaints.back().refresh, FALSE);
  EXPECT_EQ(owner.repaints.back().rect, kButtonRect);
  EXPECT_EQ(owner.repaints.back().control, button);
  const size_t count = owner.repaints.size();
  // A move to (21,21) stays in the hover state, so no second repaint.
  button->OnMouseMove(0, CPoint(21, 21));
  EXPECT_EQ(owner.repaints.size(), count) << "no change of state, no repaint";
}

TEST_F(ButtonTest, HandOverTheButtonArrowWhenLeaving) {
  Zelvo::MButton* button = Make(L"MButton");
  HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
  HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  ASSERT_NE(hand, arrow);
  // Starts from the arrow so that the hover's change to the hand can be seen.
  SetCursor(arrow);
  button->OnMouseMove(0, kInside);
  EXPECT_EQ(GetCursor(), hand);
  button->OnMouseMove(0, kLeave);
  EXPECT_EQ(GetCursor(), arrow);
  button->OnLButtonDown(MK_LBUTTON, kInside);
  EXPECT_EQ(GetCursor(), hand);
  button->OnLButtonUp(0, kInside);
  // Set back to the arrow, so the hand that follows can only come from the check button's hover.
  SetCursor(arrow);
  Zelvo::MButton* check = Make(L"CCheckButton", CRect(100, 10, 150, 40));
  check->OnMouseMove(0, CPoint(110, 20));
  EXPECT_EQ(GetCursor(), hand) << "every button class shows the hand";
}

// ---------------------------------------------------------------- drawing

class ButtonDrawingTest : public ::testing::Test {
 protected:
  Zelvo::PaintManager manager;
  toolkit_test::RecordingOwner owner;
  SkinFixtures skins{"buttons"};
};

constexpr std::uint32_t kSliceColours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFF808000};

// 80×20 strip with four 20 px slices. The 40×20 button's centre (20,10) shows the slice for each
// state: leave 0, hover 1, press 2, and disabled 3. `GetUpdate` is TRUE after each `Draw`.
TEST_F(ButtonDrawingTest, EachStateShowsItsSkinSliceFromTheCachedStrip) {
  WritePng(skins.Path("four.png"), 80, 20, [](int x, int) { return kSliceColours[x / 20]; });
  for (const wchar_t* className : {L"MButton", L"CImageButton", L"CImageButton2"}) {
    // `SCOPED_TRACE` gets the class name's length, which tells the classes apart: 7, 12 and 13.
    SCOPED_TRACE(std::wstring(className).size());
    auto* button = dynamic_cast<Zelvo::MButton*>(
        manager.CreateControl(&owner, className, 3, CRect(0, 0, 40, 20), L"", TRUE, TRUE));
    ASSERT_TRUE(button->SetImage(skins.Name("four.png").c_str(), 4));
    Canvas canvas(40, 20);
    const std::vector<Event> steps = {Move(kLeave), Move(CPoint(5, 5)), Down(CPoint(5, 5))};
    for (int state = 0; state < 3; ++state) {
      Apply(button, steps[state]);
      ASSERT_EQ(button->GetState(), state);
      button->Draw(canvas.dc, CRect(0, 0, 40, 20));
      EXPECT_TRUE(button->GetUpdate());
      EXPECT_EQ(canvas.At(20, 10), kSliceColours[state]) << "state " << state;
    }
    button->OnLButtonUp(0, CPoint(5, 5));
    button->SetEnabled(FALSE);
    button->Draw(canvas.dc, CRect(0, 0, 40, 20));
    EXPECT_EQ(canvas.At(20, 10), kSliceColours[3]);
    // Removed before the next class is created with the same id 3.
    manager.RemoveControl(button);
  }
}

TEST_F(ButtonDrawingTest, MissingSkinDrawsOnlyTheBackground) {
  Zelvo::MControl* control =
      manager.CreateControl(&owner, L"CImageButton", 3, CRect(0, 0, 30, 20), L"", TRUE, TRUE);
  auto* button = dynamic_cast<Zelvo::CImageButton*>(control);
  // Both loaders return FALSE for a missing file.
  EXPECT_FALSE(button->SetImage(skins.Name("absent.png").c_str(), 4));
  EXPECT_FALSE(button->SetIconImage(skins.Name("absent.png").c_str(), 4));
  Canvas canvas(30, 20);
  canvas.Fill(0xFF204060);
  for (const Event& e : {Move(kLeave), Move(CPoint(5, 5)), Down(CPoint(5, 5))}) {
    Apply(button, e);
    button->Draw(canvas.dc, CRect(0, 0, 30, 20));
    // No pixel differs from the fill in any state, so nothing is drawn over it.
    EXPECT_EQ(InkBounds(canvas, CRect(0, 0, 30, 20), 0xFF204060, 0), CRect()) << "state " << button->GetState();
  }
}

TEST_F(ButtonDrawingTest, PressedTitleMovesOnePixelDownAndRight) {
  Zelvo::MButton* button = dynamic_cast<Zelvo::MButton*>(
      manager.CreateControl(&owner, L"MButton", 3, CRect(0, 0, 80, 30), L"Hg", TRUE, TRUE));
  // "Hg" reaches both above and below the line, so its ink box shows any shift in both directions.
  button->SetFontWidth(16);
  Canvas canvas(80, 30);
  auto inkOfState = [&](const Event& e) {
    Apply(button, e);
    canvas.Fill(0xFF000000);
    button->Draw(canvas.dc, CRect(0, 0, 80, 30));
    return InkBounds(canvas, CRect(0, 0, 80, 30), 0xFF000000);
  };
  const CRect normal = inkOfState(Move(kLeave));
  ASSERT_FALSE(normal.IsRectEmpty()) << "the title is drawn";
  const CRect hover = inkOfState(Move(CPoint(5, 5)));
  const CRect pressed = inkOfState(Down(CPoint(5, 5)));
  EXPECT_EQ(hover, normal);
  CRect shifted = normal;
  shifted.OffsetRect(1, 1);
  // Only the pressed state shifts the title, by (1,1). Hover keeps the normal place.
  EXPECT_EQ(pressed, shifted);
  // Disabled: the title turns grey.
  Apply(button, Up(CPoint(5, 5)));
  button->SetEnabled(FALSE);
  canvas.Fill(0xFF000000);
  button->Draw(canvas.dc, CRect(0, 0, 80, 30));
  EXPECT_EQ(InkBounds(canvas, CRect(0, 0, 80, 30), 0xFF000000), normal);
  // Disabled keeps the same ink box, but no pixel is within 40 of white.
  EXPECT_EQ(toolkit_test::CountNear(canvas, CRect(0, 0, 80, 30), 0xFFFFFFFF, 40), 0) << "no white left";
}

TEST_F(ButtonDrawingTest, ImageButtonIconSitsAtTwelveInAFortyPixelStrip) {
  constexpr std::uint32_t kIcon = 0xFFFF00FF;
  // Magenta first slice, cyan in the other three. All slices share one size, so only the colour at
  // (12,6) shows which slice is drawn.
  WritePng(skins.Path("icon.png"), 80, 10, [](int x, int) { return x < 20 ? kIcon : 0xFF00FFFF; });
  auto* button = dynamic_cast<Zelvo::CImageButton*>(
      manager.CreateControl(&owner, L"CImageButton", 3, CRect(0, 0, 40, 30), L"", TRUE, TRUE));
  ASSERT_TRUE(button->SetIconImage(skins.Name("icon.png").c_str(), 4));
  EXPECT_EQ(button->GetIconSize(), CSize(20, 10));
  Canvas canvas(40, 30);
  for (const Event& e : {Move(kLeave), Move(CPoint(5, 5)), Down(CPoint(5, 5))}) {
    Apply(button, e);
    canvas.Fill(0xFF000000);
    button->Draw(canvas.dc, CRect(0, 0, 40, 30));
    // x = (40 - 20) / 2 + 2, y = (30 - 10) / 2 - 4; the first icon slice in every state.
    EXPECT_EQ(InkBounds(canvas, CRect(0, 0, 40, 30), 0xFF000000), CRect(12, 6, 32, 16));
    EXPECT_EQ(canvas.At(12, 6), kIcon);
  }
}

// ---------------------------------------------------------------- balloon tips

struct BalloonCall {
  bool show;
  CString text;
  CPoint anchor;
  int mode;
};

// Wraps a button class to record balloon calls instead of showing them. `using Base::Base` keeps
// the base constructors.
template <typename Base>
class BalloonRecorder : public Base {
 public:
  using Base::Base;
  std::vector<BalloonCall> calls;

 protected:
  void ShowBalloon(const CString& text, CPoint anchor, int mode) override {
    calls.push_back({true, text, anchor, mode});
  }
  void HideBalloon() override { calls.push_back({false, CString(), CPoint(), 0}); }
};

struct BalloonCase {
  const char* name;
  int mode;
  const wchar_t* title;
  bool shows;
  CPoint anchor;
};

void PrintTo(const BalloonCase& c, std::ostream* os) { *os << c.name; }

class ImageButtonBalloonTest : public ::testing::TestWithParam<BalloonCase> {};

// The button is built directly, not through a manager. With title rectangle (10,20,50,40), mode 1
// anchors at the right edge (50,30) and mode 2 at the left edge (10,30). Mode 5 gives x 0 at the
// vertical middle, 30. Mode 0, or an empty title, shows no balloon at all.
TEST_P(ImageButtonBalloonTest, HoverShowsTheTitleLeavingHidesIt) {
  const BalloonCase& c = GetParam();
  toolkit_test::RecordingOwner owner;
  BalloonRecorder<Zelvo::CImageButton> button(&owner, 4, CRect(10, 20, 50, 40), c.title, TRUE, TRUE);
  button.SetAlrBladderMode(c.mode);
  button.OnMouseMove(0, CPoint(15, 25));
  button.OnMouseMove(0, CPoint(16, 25));  // no change of state: no second balloon
  button.OnMouseMove(0, kLeave);
  if (!c.shows) {
    EXPECT_TRUE(button.calls.empty());
    return;
  }
  ASSERT_EQ(button.calls.size(), 2u);
  EXPECT_TRUE(button.calls[0].show);
  EXPECT_EQ(button.calls[0].text, CString(c.title));
  EXPECT_EQ(button.calls[0].anchor, c.anchor);
  EXPECT_EQ(button.calls[0].mode, c.mode);
  // Leaving sends exactly one hide after the one show.
  EXPECT_FALSE(button.calls[1].show);
}

INSTANTIATE_TEST_SUITE_P(Modes, ImageButtonBalloonTest,
                         ::testing::Values(BalloonCase{"RightEdge", 1, L"Close", true, CPoint(50, 30)},
                                           BalloonCase{"LeftEdge", 2, L"Close", true, CPoint(10, 30)},
                                           BalloonCase{"OtherMode", 5, L"Close", true, CPoint(0, 30)},
                                           BalloonCase{"NoBalloon", 0, L"Close", false, CPoint()},
                                           BalloonCase{"EmptyTitle", 1, L"", false, CPoint()}),
                         [](const auto& info) { return std::string(info.param.name); });

// The anchor is the right edge, x 50, and 25 below the top: 20 + 25 = 45, in mode 1. The press and
// release report nothing and add no balloon calls.
TEST(HelpButtonTest, BalloonAtTheRightEdgeTwentyFiveBelowTheTopAndNoCodes) {
  toolkit_test::RecordingOwner owner;
  BalloonRecorder<Zelvo::CHelpButton> button(&owner, 4, CRect(10, 20, 50, 60), L"Help text", TRUE, TRUE);
  button.OnMouseMove(0, CPoint(15, 25));
  button.OnLButtonDown(MK_LBUTTON, CPoint(15, 25));
  button.OnLButtonUp(0, CPoint(15, 25));
  button.OnMouseMove(0, kLeave);
  EXPECT_TRUE(owner.notifications.empty());
  ASSERT_EQ(button.calls.size(), 2u);
  EXPECT_TRUE(button.calls[0].show);
  EXPECT_EQ(button.calls[0].anchor, CPoint(50, 45));
  EXPECT_EQ(button.calls[0].mode, 1);
  EXPECT_EQ(button.calls[0].text, CString(L"Help text"));
  EXPECT_FALSE(button.calls[1].show);
}

// Built through the manager, not a recorder: hover and leave with mode 1 must still return TRUE.
TEST(BalloonWithoutWindowTest, PaintManagerBalloonCallsAreHarmless) {
  Zelvo::PaintManager manager;
  toolkit_test::RecordingOwner owner;
  auto* button = dynamic_cast<Zelvo::CImageButton*>(
      manager.CreateControl(&owner, L"CImageButton", 3, CRect(0, 0, 20, 20), L"Tip", TRUE, TRUE));
  button->SetAlrBladderMode(1);
  EXPECT_EQ(button->OnMouseMove(0, CPoint(5, 5)), TRUE);
  EXPECT_EQ(button->OnMouseMove(0, kLeave), TRUE);
}

// ---------------------------------------------------------------- removal while reporting

DWORD g_fakeNow = 0;
// Clock for the timer cases; 't' events move it forward.
DWORD FakeNow() { return g_fakeNow; }

// Removes the control from the window's list when it reports `removeOn`.
class RemovingOwner : public Zelvo::MObject {
 public:
  // Records every code. On `removeOn` it removes the target once and clears `target`, which also
  // tells the event loop to stop.
  LONG OnBaseMessage(UINT, UINT code, UINT, LONG) override {
    codes.push_back(code);
    if (code == removeOn && target != nullptr) {
      manager->RemoveControl(target);
      target = nullptr;
    }
    return 0;
  }
  Zelvo::PaintManager* manager = nullptr;
  Zelvo::MControl* target = nullptr;
  UINT removeOn = 0;
  std::vector<UINT> codes;
};

struct RemovalCase {
  const char* name;
  const wchar_t* className;
  UINT removeOn;
  // A 't' event's `point.x` is the number of milliseconds to advance `g_fakeNow`.
  std::vector<Event> events;  // 't' events tick the timer
  std::vector<UINT> codes;
};

void PrintTo(const RemovalCase& c, std::ostream* os) { *os << c.name; }

class RemovedWhileReportingTest : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(RemovedWhileReportingTest, ButtonIsNotUsedAfterItsOwnerDeletesIt) {
  const RemovalCase& c = GetParam();
  Zelvo::PaintManager manager;
  RemovingOwner owner;
  Zelvo::MControl* control = manager.CreateControl(&owner, c.className, 9, kButtonRect, L"Go", TRUE, TRUE);
  ASSERT_NE(control, nullptr);
  // Wired up after creation, since the control must exist before it can be the target.
  owner.manager = &manager;
  owner.target = control;
  owner.removeOn = c.removeOn;
  // Only with the space key enabled does a 'k' event report code 7.
  if (auto* check = dynamic_cast<Zelvo::CCheckButton*>(control)) check->EnableSpaceKey(TRUE);
  if (auto* timer = dynamic_cast<Zelvo::CTimerButton*>(control)) {
    g_fakeNow = 1000;
    timer->SetTickSource(&FakeNow);
    // Starts the run at 1000 ms on the fake clock.
    timer->SetRun(TRUE);
  }
  for (const Event& e : c.events) {
    if (owner.target == nullptr) break;  // removed: nothing may reach it any more
    if (e.kind == 't') {
      // Advances the fake clock by `point.x` ms, then ticks the timer directly.
      g_fakeNow += static_cast<DWORD>(e.point.x);
      control->OnTimer();
    } else {
      Apply(control, e);
    }
  }
  EXPECT_EQ(owner.codes, c.codes);
  // The control must have been removed, leaving no control with id 9 and an empty list.
  EXPECT_EQ(owner.target, nullptr) << "the owner removed it";
  EXPECT_EQ(manager.GetControl(9), nullptr);
  EXPECT_TRUE(manager.GetControls().empty());
}

// Removal on code 1 stops the loop before the release, so only 1 is recorded. The timer tick case
// advances 1000 → 6000 → 11000; the second tick completes 10 s, reports 2 and gets removed.
const RemovalCase kRemovals[] = {
    {"MButtonOnPress", L"MButton", 1, {Down(kInside), Up(kInside)}, {1}},
    {"MButtonOnClick", L"MButton", 2, {Down(kInside), Up(kInside)}, {1, 2}},
    {"MButtonOnDoubleClickPress", L"MButton", 1, {DblClk(kInside)}, {1}},
    {"ImageButtonOnClick", L"CImageButton", 2, {Down(kInside), Up(kInside)}, {1, 2}},
    {"CheckButtonOnClick", L"CCheckButton", 2, {Down(kInside), Up(kInside)}, {1, 2}},
    {"CheckButtonOnSpaceKey", L"CCheckButton", 7, {{'k', CPoint()}}, {7}},
    {"RadioButtonOnClick", L"CRadioButton", 2, {Down(kInside), Up(kInside)}, {1, 2}},
    {"SwitchOnClick", L"CSwitchButton", 2, {Down(kInside), Up(kInside)}, {1, 2}},
    {"ColorButtonOnClick", L"CColorButton", 2, {Down(kInside), Up(kInside)}, {1, 2}},
    {"IconButtonOnClick", L"CIconButton", 2, {Down(kInside), Up(kInside)}, {1, 2}},
    {"TimerButtonOnClickWhileRunning", L"CTimerButton", 2, {Down(kInside), Up(kInside)}, {1, 2}},
    {"TimerButtonOnItsTick", L"CTimerButton", 2, {{'t', CPoint(5000, 0)}, {'t', CPoint(5000, 0)}}, {2}},
};

// Names each removal case after its `name`.
INSTANTIATE_TEST_SUITE_P(Removals, RemovedWhileReportingTest, ::testing::ValuesIn(kRemovals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
