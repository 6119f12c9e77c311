// Scroll bars, sliders and the progress bar in a dialog, driven through the platform's input
// entry points as a user drives them: a container scrolled by the wheel, by dragging its thumb
// and by paging on its track, sliders set by a click and a drag, and every look read back from
// the presented pixels.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/input.h"
#include "platform/base/messages.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/dialog_test_support.h"
#include "toolkit/controls/mprogress.h"
#include "toolkit/controls/mscroll.h"
#include "toolkit/controls/mslider.h"
#include "toolkit/core/mpanel.h"

using namespace dialog_test;

namespace {

// A container that takes recording controls as its content.
class ContentPanel : public Zelvo::MPanel {
 public:
  using MPanel::MPanel;
  RecordingControl* AddRow(const std::string& name, UINT id, CRect rect, COLORREF colour) {
    auto* row = new RecordingControl(this, name, id, rect, colour);
    AppendControl(row);
    if (manager_ != nullptr) row->SetManager(manager_);
    return row;
  }
};

// The panel: 200 × 100 at (20, 20), content 400 high in four rows of 100 (red, green, blue,
// yellow) across its whole width, under the vertical bar at x 215 … 220. Range 300 and a row
// step of 20 make the position the scroll offset in pixels; the page is 300 × 100 / 400 = 75,
// so the thumb is 50 pixels (raised from 25), and a page of track is 100 × 75 / 300 = 25.
const CRect kPanel(20, 20, 220, 120);
const COLORREF kRows[] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0x0000FFFF};
const std::uint32_t kRowPixels[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
constexpr int kBarX = 217;

class WidgetsInputTest : public window_test::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Events().clear();
    dialog.build = [this](TestDialog& d, CRect) {
      d.SetLayered(TRUE);
      panel = new ContentPanel(&d, 50, kPanel, TRUE);
      d.GetPaintManager().AdoptControl(1, panel);
      for (int i = 0; i < 4; ++i) {
        panel->AddRow("row" + std::to_string(i), 60 + i, CRect(20, 20 + 100 * i, 220, 120 + 100 * i), kRows[i]);
      }
      panel->GetScrollVertical()->SetScrollInfo(300, 0, 0, 20);
      panel->SetVirtualHeight(400);
      slider = static_cast<Zelvo::MSlider*>(d.CreateControl(L"MSlider", 70, CRect(20, 140, 236, 160), nullptr, 1, 1));
      progress = static_cast<Zelvo::MProgress*>(
          d.CreateControl(L"MProgress", 71, CRect(230, 20, 290, 40), nullptr, 1, 1));
    };
    hwnd = CreateShown(dialog);
  }
  void TearDown() override {
    Events().clear();
    WindowTest::TearDown();
  }
  std::uint32_t Shown(int x, int y) {
    ::UpdateWindow(hwnd);
    PumpModal(dialog);
    return platform::offscreen::PresentedPixel(hwnd, x, y);
  }
  int Position() { return panel->GetScrollVertical()->GetScrollCurrentPos(); }
  // How many presented pixels of `box` differ from `background` by more than 48 in a channel.
  int InkIn(CRect box, std::uint32_t background) {
    ::UpdateWindow(hwnd);
    PumpModal(dialog);
    std::unique_ptr<platform::Bitmap> pixels = platform::offscreen::PresentedPixels(hwnd);
    int ink = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        const std::uint32_t p = pixels->PixelAt(x, y);
        for (int shift = 0; shift < 24; shift += 8) {
          if (std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((background >> shift) & 0xFF)) > 48) {
            ++ink;
            break;
          }
        }
      }
    }
    return ink;
  }
  // The notifications that reached the dialog (the content rows also record the moves they see).
  static std::vector<std::string> Notices() {
    std::vector<std::string> notices;
    for (const std::string& e : Events()) {
      if (e.rfind("dialog:", 0) == 0) notices.push_back(e);
    }
    return notices;
  }
  // What the panel shows at window row 110: the content row 90 + position.
  std::uint32_t RowAt110(int position) { return kRowPixels[(90 + position) / 100]; }
  void Click(int x, int y) {
    MoveTo(hwnd, x, y);
    Press(hwnd, x, y);
    Release(hwnd, x, y);
  }

  TestDialog dialog;
  HWND hwnd = nullptr;
  ContentPanel* panel = nullptr;
  Zelvo::MSlider* slider = nullptr;
  Zelvo::MProgress* progress = nullptr;
};

TEST_F(WidgetsInputTest, TheWheelScrollsTheContentOneRowStepAtATime) {
  struct Step {
    int delta;
    int wantPosition;
  };
  const Step steps[] = {
      {-120, 20}, {-240, 60}, {120, 40}, {600, 0}, {60, 0}, {-120 * 20, 300}, {-120, 300},
  };
  MoveTo(hwnd, 100, 60);
  EXPECT_EQ(Shown(100, 110), RowAt110(0));
  for (const Step& s : steps) {
    SCOPED_TRACE("delta " + std::to_string(s.delta));
    platform::InputMouseWheel(s.delta, Screen(hwnd, 100, 60));
    PumpModal(dialog);
    EXPECT_EQ(Position(), s.wantPosition);
    EXPECT_EQ(Shown(100, 110), RowAt110(s.wantPosition));
  }
  // Scrolled to the end: the last row fills the panel and nothing is drawn outside it.
  EXPECT_EQ(Shown(100, 25), kRowPixels[3]);
  EXPECT_EQ(Shown(100, 125), Shown(250, 125)) << "the window's background below the panel";
}

TEST_F(WidgetsInputTest, KeysScrollTheContentUnderThePointer) {
  struct Step {
    UINT key;
    int wantPosition;
  };
  // A row is 20, a page 75, the range 300.
  const Step steps[] = {{VK_DOWN, 20}, {VK_NEXT, 95}, {VK_END, 300}, {VK_UP, 280}, {VK_HOME, 0}};
  MoveTo(hwnd, 100, 60);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.key);
    platform::InputKey(s.key, true);
    platform::InputKey(s.key, false);
    PumpModal(dialog);
    EXPECT_EQ(Position(), s.wantPosition);
    EXPECT_EQ(Shown(100, 110), RowAt110(s.wantPosition));
  }
}

TEST_F(WidgetsInputTest, ScrolledContentTakesThePointsOfWhatItShows) {
  platform::InputMouseWheel(-120 * 4, Screen(hwnd, 100, 60));  // position 80
  PumpModal(dialog);
  ASSERT_EQ(Position(), 80);
  Events().clear();
  Click(100, 50);  // content y 110: the green row
  ASSERT_FALSE(Events().empty());
  EXPECT_NE(std::find(Events().begin(), Events().end(), "row1:ldown@100,130"), Events().end());
}

TEST_F(WidgetsInputTest, DraggingTheThumbScrollsAndStopsFlushWithTheEnd) {
  struct Step {
    char action;  // m move, d press, u release
    int y;
    int wantPosition;
    const char* wantEvent;  // null: no notification
  };
  const Step steps[] = {
      {'m', 30, 0, nullptr},
      {'d', 30, 0, nullptr},
      {'m', 40, 60, "dialog:notify1/8/60/0"},  // 10 of the 50 pixels of travel
      {'m', 115, 300, "dialog:notify1/8/300/0"},  // 75 asked, 40 left: flush with the end
      {'m', 118, 300, nullptr},  // past the end nothing moves
      {'m', 60, 180, "dialog:notify1/8/180/0"},  // back by 20 from where the thumb stopped
      {'u', 60, 180, nullptr},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(1, s.action) + " " + std::to_string(s.y));
    Events().clear();
    if (s.action == 'm') MoveTo(hwnd, kBarX, s.y);
    if (s.action == 'd') Press(hwnd, kBarX, s.y);
    if (s.action == 'u') Release(hwnd, kBarX, s.y);
    EXPECT_EQ(Position(), s.wantPosition);
    if (s.wantEvent != nullptr) {
      EXPECT_EQ(Notices(), std::vector<std::string>{s.wantEvent});
    } else {
      EXPECT_TRUE(Notices().empty());
    }
  }
  EXPECT_EQ(static_cast<Zelvo::MScroll*>(panel->GetScrollVertical())->GetThumbState(), 1) << "released over the thumb";
  EXPECT_EQ(Shown(100, 110), RowAt110(180));
}

// Content 400 wide: the horizontal bar along the bottom (y 115 … 120, x 20 … 215, short of the
// vertical bar) with range 200 and page 100, so its thumb is 100 of 195 pixels.
TEST_F(WidgetsInputTest, DraggingTheHorizontalThumbScrollsAcross) {
  auto* across = static_cast<Zelvo::MScroll*>(panel->GetScrollHorizontal());
  across->SetScrollInfo(200, 0, 0, 20);
  panel->SetVirtualWidth(400);
  ASSERT_EQ(across->GetRect(), CRect(20, 115, 215, 120));
  ASSERT_EQ(across->GetThumbRect(), CRect(20, 115, 120, 120));
  const std::uint32_t background = Shown(250, 125);
  EXPECT_EQ(Shown(190, 60), kRowPixels[0]);
  MoveTo(hwnd, 30, 117);
  Press(hwnd, 30, 117);
  Events().clear();
  MoveTo(hwnd, 49, 117);  // 19 of the 95 pixels of travel
  Release(hwnd, 49, 117);
  EXPECT_EQ(Notices(), std::vector<std::string>{"dialog:notify2/8/40/0"});
  // Offset (400 − 200) × 40 / 200 = 40: the rows (200 wide) end at window x 180 now.
  EXPECT_EQ(Shown(170, 60), kRowPixels[0]);
  EXPECT_EQ(Shown(190, 60), background);
  EXPECT_EQ(Position(), 0) << "the vertical bar stays";
}

TEST_F(WidgetsInputTest, APressOnTheTrackMovesOnePageOfPixelsTowardsIt) {
  struct Case {
    int start;  // thumb top = 20 + start × 50 / 300
    int y;
    int want;
  };
  const Case cases[] = {
      {0, 110, 150},    // thumb 20 … 70, below it: 25 pixels down
      {150, 110, 300},  // thumb 45 … 95: 25 more, now at the end
      {300, 30, 150},   // above the thumb: 25 up
      {270, 118, 300},  // thumb 65 … 115: only 5 pixels left
      {30, 22, 0},      // thumb 25 … 75: only 5 pixels back
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.start) + " at " + std::to_string(c.y));
    panel->GetScrollVertical()->SetScrollCurrentPos(c.start);
    Events().clear();
    Click(kBarX, c.y);
    EXPECT_EQ(Position(), c.want);
    EXPECT_EQ(Notices(), std::vector<std::string>{"dialog:notify1/8/" + std::to_string(c.want) + "/0"});
  }
}

TEST_F(WidgetsInputTest, ASliderTakesItsValueFromWhereItIsClicked) {
  struct Case {
    int x;
    int want;  // (x − 20) × 101 / 200, at most 100
  };
  const Case cases[] = {{120, 50}, {121, 51}, {70, 25}, {235, 100}, {20, 0}, {21, 0}};
  int value = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    Events().clear();
    Click(c.x, 150);
    EXPECT_EQ(slider->GetProgress(), c.want);
    std::vector<std::string> want;
    if (c.want != value) want.push_back("dialog:notify70/8/" + std::to_string(c.want) + "/0");
    want.push_back("dialog:notify70/2/0/0");
    EXPECT_EQ(Notices(), want);
    value = c.want;
  }
}

TEST_F(WidgetsInputTest, DraggingASliderReportsOnlyValueChanges) {
  MoveTo(hwnd, 22, 150);
  Events().clear();
  Press(hwnd, 22, 150);  // on the thumb at 0: the drag starts, 2 × 101 / 200 = 1
  for (int x : {24, 23, 22, 22, 235}) MoveTo(hwnd, x, 150);
  Release(hwnd, 235, 150);
  EXPECT_EQ(Notices(), (std::vector<std::string>{"dialog:notify70/8/1/0", "dialog:notify70/8/2/0",
                                                "dialog:notify70/8/1/0", "dialog:notify70/8/100/0",
                                                "dialog:notify70/2/0/0"}));
  EXPECT_EQ(slider->GetThumbState(), 1) << "released on the thumb";
}

TEST_F(WidgetsInputTest, TheThinSliderStartsItsDragWhereverItIsPressed) {
  // 262 wide: 200 pixels of track, then the percentage.
  auto* thin = new Zelvo::MSlider2(&dialog, 72, CRect(20, 170, 282, 190), TRUE, TRUE);
  dialog.GetPaintManager().AdoptControl(1, thin);
  MoveTo(hwnd, 120, 180);
  Events().clear();
  Press(hwnd, 120, 180);  // 100 × 101 / 200 = 50, far from the thumb at the start
  MoveTo(hwnd, 170, 180);  // 150 × 101 / 200 = 75
  MoveTo(hwnd, 170, 181);
  Release(hwnd, 170, 181);
  EXPECT_EQ(Notices(), (std::vector<std::string>{"dialog:notify72/8/50/0", "dialog:notify72/8/75/0",
                                                 "dialog:notify72/2/0/0"}));
  EXPECT_EQ(thin->GetProgress(), 75);
  EXPECT_EQ(thin->GetThumbRect(), CRect(170, 170, 172, 178));
  EXPECT_EQ(thin->GetThumbState(), 0) << "released below the 8-pixel thumb";
  // The percentage is written in the last 55 pixels; with the slider at the start it changes.
  const std::uint32_t background = Shown(250, 125);
  const int shown = InkIn(CRect(227, 170, 282, 190), background);
  EXPECT_GT(shown, 10) << "75% is written";
  thin->SetProgress(0);
  EXPECT_GT(InkIn(CRect(227, 170, 282, 190), background), 5) << "0%";
  EXPECT_LT(InkIn(CRect(227, 170, 282, 190), background), shown) << "one digit fewer";
}

TEST_F(WidgetsInputTest, EachWidgetShowsItsLookOnTheWindow) {
  slider->SetProgress(50);
  progress->SetProgress(50);
  const std::uint32_t background = Shown(250, 125);
  EXPECT_EQ(InkIn(CRect(230, 20, 290, 34), background), 0) << "no text yet";
  progress->EnableShowText(TRUE);
  progress->SetProgress(49);
  EXPECT_GT(InkIn(CRect(230, 20, 290, 34), background), 10) << "49% above the band";
  // Slider: white fill left of the thumb, grey track right of it, the white disc at x 120 … 136.
  EXPECT_EQ(Shown(70, 149), 0xFFFFFFFFu);
  EXPECT_EQ(Shown(200, 149), 0xFF888888u);
  EXPECT_EQ(Shown(128, 143), 0xFFFFFFFFu);
  // Progress: the yellow band of half the width at the bottom, the line beyond it.
  EXPECT_EQ(Shown(240, 38), 0xFFFFE100u);
  EXPECT_NE(Shown(280, 38), 0xFFFFE100u);
  // Scroll bar: the dark thumb over the red row at the top, the faint track over the rows below.
  const std::uint32_t thumb = Shown(kBarX, 45);
  EXPECT_LE(std::abs(static_cast<int>(thumb & 0xFF) - 0x75), 8) << std::hex << thumb;
  EXPECT_LE(std::abs(static_cast<int>((thumb >> 16) & 0xFF) - 0x5F), 8) << std::hex << thumb;
  const std::uint32_t track = Shown(kBarX, 100);
  EXPECT_NE(track, kRowPixels[0]) << "the track line lies over the row";
  EXPECT_GT((track >> 16) & 0xFF, 0xB0u) << "faintly: the red row shows through";
  // The pointer on the thumb lights it.
  MoveTo(hwnd, kBarX, 45);
  EXPECT_GT(Shown(kBarX, 45) & 0xFF, 0xA0u) << "the light look";
}

}  // namespace
