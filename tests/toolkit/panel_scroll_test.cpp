// Containers scrolling their content: where the bars lie and when they are active, content
// children and areas drawn at the scroll offset and clipped to the container, cached looks made
// again after a scroll, and bars over the content taking the mouse first.
#include <gtest/gtest.h>

#include <algorithm>

#include "canvas.h"
#include "control_probe.h"
#include "platform/base/messages.h"
#include "toolkit/controls/mscroll.h"
#include "toolkit/core/mpanel.h"

using toolkit_test::Canvas;
using toolkit_test::Probe;
using toolkit_test::RecordingOwner;

namespace {

// Fills its rectangle with one opaque colour.
class Swatch : public Zelvo::MControl {
 public:
  Swatch(Zelvo::MObject* owner, UINT id, CRect rect, std::uint32_t colour)
      : MControl(owner, id, rect, TRUE, TRUE, TRUE), colour_(colour) {}
  void DrawControl(HDC& dc, CRect) override {
    Gdiplus::Graphics graphics(dc);
    Gdiplus::SolidBrush brush{Gdiplus::Color(colour_)};
    graphics.FillRectangle(&brush, rect_.left, rect_.top, rect_.Width(), rect_.Height());
  }

 private:
  std::uint32_t colour_;
};

class TestPanel : public Zelvo::MPanel {
 public:
  using MPanel::MPanel;
  template <typename T>
  T* Add(T* child, bool area = false) {
    if (area) {
      AppendArea(child);
    } else {
      AppendControl(child);
    }
    return child;
  }
};

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFFFF;

// 100 × 50 at (10, 10).
class PanelScrollTest : public testing::Test {
 protected:
  RecordingOwner owner;
  TestPanel panel{&owner, 20, CRect(10, 10, 110, 60), TRUE};
  Zelvo::MScrollBar* Down() { return panel.GetScrollVertical(); }
  Zelvo::MScrollBar* Across() { return panel.GetScrollHorizontal(); }
};

TEST_F(PanelScrollTest, BarsLieAlongTheEdgesAndAreActiveOnlyWhereTheContentOverflows) {
  EXPECT_EQ(Down()->GetRect(), CRect(105, 10, 110, 60));
  EXPECT_EQ(Across()->GetRect(), CRect(10, 55, 110, 60));
  EXPECT_FALSE(Down()->IsActive());
  EXPECT_FALSE(Across()->IsActive());
  panel.SetVirtualHeight(200);
  EXPECT_TRUE(Down()->IsActive());
  EXPECT_EQ(Down()->GetPage(), 250) << "the visible quarter of the range";
  EXPECT_FALSE(Across()->IsActive());
  EXPECT_EQ(Across()->GetRect(), CRect(10, 55, 105, 60)) << "leaves the corner to the vertical bar";
  panel.SetVirtualWidth(400);
  EXPECT_TRUE(Across()->IsActive());
  EXPECT_EQ(Down()->GetRect(), CRect(105, 10, 110, 55));
  panel.SetEnableScroll(FALSE);
  EXPECT_FALSE(Down()->IsActive());
  EXPECT_FALSE(Across()->IsActive());
  panel.SetEnableScroll(TRUE);
  panel.SetRect(CRect(0, 0, 500, 400));  // now everything fits
  EXPECT_FALSE(Down()->IsActive());
  EXPECT_EQ(Down()->GetRect(), CRect(495, 0, 500, 400));
}

// Content 150 high: a red control (0 … 50), a green one (50 … 100) and a blue area (100 … 150),
// in content coordinates from the panel's top. Range 100: the position is the offset.
TEST_F(PanelScrollTest, ContentAndAreasAreDrawnAtTheOffsetAndClippedToThePanel) {
  Swatch* red = panel.Add(new Swatch(&panel, 30, CRect(10, 10, 110, 60), kRed));
  panel.Add(new Swatch(&panel, 31, CRect(10, 60, 110, 110), kGreen));
  panel.Add(new Swatch(&panel, 32, CRect(10, 110, 110, 160), kBlue), true);
  Down()->SetScrollInfo(100, 0, 0, 10);
  panel.SetVirtualHeight(150);
  struct Case {
    int position;
    int y;
    std::uint32_t want;
  };
  const Case cases[] = {
      {0, 30, kRed},    {0, 65, kWhite},   {0, 5, kWhite},  // nothing outside the panel
      {60, 20, kGreen}, {60, 55, kBlue},   {60, 9, kWhite},
      {100, 12, kBlue}, {100, 58, kBlue},  {100, 62, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " at y " + std::to_string(c.y));
    Down()->SetScrollCurrentPos(c.position);
    red->SetUpdate(TRUE, 0);
    Canvas canvas(120, 180);
    canvas.Fill(kWhite);
    panel.Draw(canvas.dc, CRect(0, 0, 120, 180));
    EXPECT_EQ(canvas.At(50, c.y), c.want);
  }
  // The last draw was at the same offset as the one before: the red look is left valid.
  EXPECT_TRUE(red->GetUpdate());
  Down()->SetScrollCurrentPos(20);
  Canvas canvas(120, 180);
  panel.Draw(canvas.dc, CRect(0, 0, 120, 180));
  EXPECT_FALSE(red->GetUpdate()) << "scrolled: what lay under the child changed";
}

TEST_F(PanelScrollTest, TheBarsTakeTheMouseOverTheContent) {
  std::vector<std::string> log;
  Probe* content = panel.Add(new Probe(&panel, 40, CRect(10, 10, 110, 210), &log, "content"));
  content->answer = TRUE;
  panel.OnLButtonDown(0, CPoint(107, 30));  // over the right edge: the bar is not active yet
  panel.OnLButtonUp(0, CPoint(107, 30));
  EXPECT_EQ(log.size(), 2u) << "content that fits keeps the whole panel";
  log.clear();
  panel.SetVirtualHeight(200);
  panel.OnMouseMove(0, CPoint(107, 50));
  panel.OnLButtonDown(0, CPoint(107, 50));  // the track below the thumb: one page down
  panel.OnLButtonUp(0, CPoint(107, 50));
  EXPECT_TRUE(std::none_of(log.begin(), log.end(), [](const std::string& l) { return l.find("ldown") != l.npos; }));
  EXPECT_GT(Down()->GetScrollCurrentPos(), 0);
  ASSERT_FALSE(owner.notifications.empty());
  EXPECT_EQ(owner.notifications.back().id, 1u);
  EXPECT_EQ(owner.notifications.back().code, 8u);
  log.clear();
  panel.OnMouseMove(0, CPoint(50, 30));
  panel.OnLButtonDown(0, CPoint(50, 30));
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "content:ldown@50," + std::to_string(30 + 150 * Down()->GetScrollCurrentPos() / 1000))
      << "at the scrolled content point";
}

// Content 250 high in the 50-pixel panel; range 200 makes positions pixels, the page is 40 and a
// row 10.
TEST_F(PanelScrollTest, KeysScrollOverflowingContent) {
  struct Case {
    UINT key;
    int start;
    int want;
  };
  const Case cases[] = {
      {VK_DOWN, 0, 10},    {VK_UP, 10, 0},      {VK_UP, 0, 0},       {VK_NEXT, 0, 40},   {VK_NEXT, 190, 200},
      {VK_PRIOR, 30, 0},   {VK_END, 5, 200},    {VK_HOME, 120, 0},   {VK_RIGHT, 0, 0},
  };
  Down()->SetScrollInfo(200, 0, 0, 10);
  panel.SetVirtualHeight(250);
  ASSERT_EQ(Down()->GetPage(), 40);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " from " + std::to_string(c.start));
    Down()->SetScrollCurrentPos(c.start);
    owner.repaints.clear();
    EXPECT_EQ(panel.OnKeyDown(c.key, 1, 0), c.key == VK_RIGHT ? 0 : 1) << "the content is not wider";
    EXPECT_EQ(Down()->GetScrollCurrentPos(), c.want);
    EXPECT_EQ(owner.repaints.size(), c.want != c.start ? 1u : 0u);
  }
  EXPECT_EQ(panel.OnKeyDown('A', 1, 0), 0) << "other keys are the children's";
  panel.SetVirtualHeight(40);
  EXPECT_EQ(panel.OnKeyDown(VK_DOWN, 1, 0), 0) << "content that fits leaves the keys";
}

}  // namespace
