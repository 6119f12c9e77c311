// MText and MPicture read back pixel by pixel: text layout (cut, wrapped, aligned, centred),
// the text background, repaint requests, and the six picture layouts.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "canvas.h"
#include "control_pixels.h"
#include "control_probe.h"
#include "toolkit/controls/mpicture.h"
#include "toolkit/controls/mtext.h"
#include "toolkit/window/paint_manager.h"

using toolkit_test::Canvas;
using toolkit_test::InkBounds;
using toolkit_test::SkinFixtures;
using toolkit_test::WritePng;

namespace {

// Each test gets its own PaintManager and RecordingOwner. The tests count the owner's repaints and
// notifications lists to see which calls asked for a repaint.
class TextTest : public ::testing::Test {
 protected:
  // Creates the text through the manager by its class name and casts the created area back to
  // MText. It then gives the text a font width of 16 before any test draws it.
  Zelvo::MText* MakeText(CRect rect, const wchar_t* title) {
    auto* text = dynamic_cast<Zelvo::MText*>(manager.CreateArea(&owner, L"MText", 4, rect, title, TRUE, TRUE));
    text->SetFontWidth(16);
    return text;
  }
  // Clears the canvas to opaque black and calls SetUpdate(FALSE, 0). It then draws with a 400 ×
  // 400 clip, which covers every canvas used here, and returns the bounding box InkBounds finds
  // for pixels that differ from the black fill.
  CRect Ink(Zelvo::MText* text, Canvas& canvas) {
    canvas.Fill(0xFF000000);
    text->SetUpdate(FALSE, 0);
    text->Draw(canvas.dc, CRect(0, 0, 400, 400));
    return InkBounds(canvas, CRect(0, 0, canvas.bitmap.width(), canvas.bitmap.height()), 0xFF000000);
  }
  Zelvo::PaintManager manager;
  toolkit_test::RecordingOwner owner;
};

// A text made by name starts disabled, keeps the title it was created with and is the manager's
// only area.
TEST_F(TextTest, CreatedByNameDisabledWithItsTitle) {
  Zelvo::MText* text = MakeText(CRect(0, 0, 50, 20), L"Title");
  ASSERT_NE(text, nullptr);
  EXPECT_FALSE(text->IsEnabled()) << "texts start disabled";
  EXPECT_EQ(text->GetTitle(), CString(L"Title"));
  EXPECT_EQ(manager.GetAreas().size(), 1u);
}

// The control spans x 10 to 70, and twenty W's at font width 16 need far more than its 60 pixels.
// The 140-pixel canvas leaves room on the right, so ink.right equal to 70 shows the line stops
// exactly at the control's right edge.
TEST_F(TextTest, SingleLineIsCutAtTheRightEdge) {
  Zelvo::MText* text = MakeText(CRect(10, 5, 70, 35), L"WWWWWWWWWWWWWWWWWWWW");
  Canvas canvas(140, 40);
  const CRect ink = Ink(text, canvas);
  EXPECT_EQ(ink.right, 70) << "ink up to the control's edge and none beyond";
  EXPECT_GE(ink.left, 10);
  EXPECT_LT(ink.Height(), 20) << "one line";
}

// One 90 × 120 control is drawn three times. As a single line it must pass x 87. Wrapped, it must
// stay within 90 and be more than twice as tall. Wrapped and vertically centred, its midpoint must
// lie within 3 of 60, half the height.
TEST_F(TextTest, MultiLineWrapsAtTheWidthAndCentresTheBlock) {
  const wchar_t* words = L"one two three four five six seven";
  Zelvo::MText* text = MakeText(CRect(0, 0, 90, 120), words);
  text->SetVAlignment(0);
  Canvas canvas(200, 120);
  const CRect single = Ink(text, canvas);
  EXPECT_GT(single.right, 90 - 3) << "one line runs into the edge";

  // Wrapping is switched on after the single-line draw, so the same title and alignment give the
  // wrapped result.
  text->EnableMultiLine(TRUE);
  const CRect top = Ink(text, canvas);
  EXPECT_LE(top.right, 90);
  EXPECT_GT(top.Height(), 2 * single.Height()) << "wrapped over three lines or more";
  EXPECT_LE(top.top, 6) << "top-aligned block";

  // Vertical centring must only move the block: its height stays equal to the top-aligned one, so
  // a 40-pixel block would run from about 40 to 80.
  text->EnableVCenter(TRUE);
  const CRect centred = Ink(text, canvas);
  EXPECT_EQ(centred.Height(), top.Height());
  EXPECT_NEAR((centred.top + centred.bottom) / 2.0, 60.0, 3.0);
}

// One row per alignment pair. h and v go straight to SetAlignment. Each expect field bounds one
// side of the ink, and a negative value skips that check. The centred flags turn on the midpoint
// check for their axis.
struct AlignCase {
  const char* name;
  UINT h, v;
  int expectLeft, expectRight;  // -1: not checked
  int expectTop, expectBottom;
  bool centredX, centredY;
};

// Lets googletest print a failing case by its name instead of its raw bytes.
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class TextAlignTest : public TextTest, public ::testing::WithParamInterface<AlignCase> {};

// The 120 × 40 control puts the centre at (60, 20), so a short word aligned to one side must lie
// wholly on that side of x 60. For RightBottom the ink must reach at least x 116 and y 34 and
// start right of 60.
TEST_P(TextAlignTest, SingleLineAlignments) {
  const AlignCase& c = GetParam();
  Zelvo::MText* text = MakeText(CRect(0, 0, 120, 40), L"Hi");
  text->SetAlignment(c.h, c.v);
  Canvas canvas(120, 40);
  const CRect ink = Ink(text, canvas);
  ASSERT_FALSE(ink.IsRectEmpty());
  if (c.expectLeft >= 0) {
    EXPECT_LE(ink.left, c.expectLeft);
  }
  if (c.expectRight >= 0) {
    EXPECT_GE(ink.right, c.expectRight);
  }
  if (c.expectTop >= 0) {
    EXPECT_LE(ink.top, c.expectTop);
  }
  if (c.expectBottom >= 0) {
    EXPECT_GE(ink.bottom, c.expectBottom);
  }
  if (c.centredX) {
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 60.0, 3.0);
  }
  if (c.centredY) {
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 20.0, 4.0);
  }
  // These two checks run only for cases not centred horizontally. They tell left from right by
  // which half of the control holds the whole word.
  if (!c.centredX && c.expectLeft >= 0) {
    EXPECT_LT(ink.right, 60);
  }
  if (!c.centredX && c.expectRight >= 0) {
    EXPECT_GT(ink.left, 60);
  }
}

// Each test is named from its case's name field. The case for unknown values passes h 7 and v 3
// and expects the same bounds as LeftTop.
INSTANTIATE_TEST_SUITE_P(Alignments, TextAlignTest,
                         ::testing::Values(AlignCase{"LeftTop", 0, 0, 4, -1, 6, -1, false, false},
                                           AlignCase{"CentreCentre", 1, 4, -1, -1, -1, -1, true, true},
                                           AlignCase{"RightBottom", 2, 8, -1, 116, -1, 34, false, false},
                                           AlignCase{"UnknownValuesDrawLeftTop", 7, 3, 4, -1, 6, -1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With an empty title only the background shows at (5, 5). The first colour set is red. A second
// EnableTextBack with blue still asks for a repaint, but the pixel stays red. Switching the
// background off lets the black fill show.
TEST_F(TextTest, TextBackgroundKeepsItsFirstColourButRepaints) {
  Zelvo::MText* text = MakeText(CRect(0, 0, 40, 20), L"");
  Canvas canvas(40, 20);
  text->EnableTextBack(TRUE, 0xFFFF0000);
  EXPECT_EQ(owner.repaints.size(), 1u);
  Ink(text, canvas);
  EXPECT_EQ(canvas.At(5, 5), 0xFFFF0000u);
  text->EnableTextBack(TRUE, 0xFF0000FF);
  EXPECT_EQ(owner.repaints.size(), 2u) << "repaints although the colour is kept";
  Ink(text, canvas);
  EXPECT_EQ(canvas.At(5, 5), 0xFFFF0000u);
  text->EnableTextBack(FALSE, 0xFF0000FF);
  Ink(text, canvas);
  EXPECT_EQ(canvas.At(5, 5), 0xFF000000u) << "what lies beneath shows again";
}

// Repeats each setter with values already in place, and the whole sequence records only one
// repaint. Changing the title through SetMarkText, then the mark value to 3, each add one, the
// last with refresh TRUE. A hidden text stores a new mark text without asking for a repaint.
TEST_F(TextTest, SettingsThatChangeNothingAskForNoRepaint) {
  Zelvo::MText* text = MakeText(CRect(0, 0, 40, 20), L"T");
  text->SetMarkText(L"m");
  text->SetMarkText(L"m");
  text->SetMarkText(L"m", 0xFFED801B, 0);
  text->SetTitleMarkText(L"T", L"m", 0);
  text->SetMarkText(L"T", L"m", 0xFFED801B, 0);
  text->SetAlignment(0);
  text->EnableMultiLine(TRUE);
  EXPECT_EQ(owner.repaints.size(), 1u);
  text->SetMarkText(L"T2", L"m", 0xFFED801B, 0);
  EXPECT_EQ(text->GetTitle(), CString(L"T2"));
  text->SetMarkText(L"m", 0xFF000000, 3);
  EXPECT_EQ(text->GetMarkValue(), 3);
  EXPECT_EQ(owner.repaints.size(), 3u);
  EXPECT_EQ(owner.repaints.back().refresh, TRUE);
  text->SetVisible(FALSE, FALSE);
  text->SetMarkText(L"hidden");
  EXPECT_EQ(owner.repaints.size(), 3u) << "an invisible text only stores";
}

// OnBaseMessage answers 0 every time, and of the id and code pairs tried only 1 with 8 adds a
// repaint. A different id or code adds none, and nothing reaches the owner's notifications.
TEST_F(TextTest, OnlyItsScrollBarsScrollNotificationRepaintsIt) {
  Zelvo::MText* text = MakeText(CRect(0, 0, 40, 20), L"T");
  struct Case {
    UINT id, code;
    bool repaints;
  };
  for (const Case& c : {Case{1, 8, true}, Case{2, 8, false}, Case{1, 2, false}, Case{5, 8, false}}) {
    const size_t before = owner.repaints.size();
    EXPECT_EQ(text->OnBaseMessage(c.id, c.code, 3, 0), 0);
    EXPECT_EQ(owner.repaints.size() - before, c.repaints ? 1u : 0u) << c.id << "/" << c.code;
  }
  EXPECT_TRUE(owner.notifications.empty()) << "nothing travels further up";
}

// ---------------------------------------------------------------- pictures

// Column x and row y of a test image, readable back from a pixel.
std::uint32_t Coded(int x, int y) {
  // Puts x × 4 in the red byte and y × 4 in the green byte, with blue 0x80 and alpha 0xFF, so
  // Coded(5, 0) is 0xFF140080. Pixels stay distinct for x and y up to 63, beyond the 30 × 20
  // images used here.
  return 0xFF000000u | static_cast<std::uint32_t>(x * 4) << 16 | static_cast<std::uint32_t>(y * 4) << 8 | 0x80;
}

// Same per-test manager and owner as the text tests. skins gives Path, where a test image is
// written, and Name, the string SetImage loads it by.
class PictureTest : public ::testing::Test {
 protected:
  // Created by class name with no title.
  Zelvo::MPicture* MakePicture(CRect rect) {
    return dynamic_cast<Zelvo::MPicture*>(manager.CreateArea(&owner, L"MPicture", 6, rect, nullptr, TRUE, TRUE));
  }
  // Draws the picture over a black canvas.
  void Draw(Zelvo::MPicture* picture, Canvas& canvas) {
    // Calls SetUpdate(FALSE, 0) before each Draw, as the text tests do, and uses the same 400 ×
    // 400 clip.
    canvas.Fill(0xFF000000);
    picture->SetUpdate(FALSE, 0);
    picture->Draw(canvas.dc, CRect(0, 0, 400, 400));
  }
  Zelvo::PaintManager manager;
  toolkit_test::RecordingOwner owner;
  SkinFixtures skins{"pictures"};
};

// A 30 × 20 image sits in a 20 × 20 control at (10, 10). Centred, the 10 extra columns split 5 and
// 5, so canvas x 10 shows image column 5 and (29, 29) shows (24, 19). Right-aligned, x 10 shows
// column 10 (30 − 20); left-aligned, it shows column 0. Pixels just outside the control stay
// black.
TEST_F(PictureTest, NormalModeAlignsTheSliceAndTheCacheClipsIt) {
  WritePng(skins.Path("coded.png"), 30, 20, Coded);
  Zelvo::MPicture* picture = MakePicture(CRect(10, 10, 30, 30));
  ASSERT_TRUE(picture->SetImage(skins.Name("coded.png").c_str(), 1));
  EXPECT_EQ(picture->GetImageSize(), CSize(30, 20));
  Canvas canvas(60, 40);
  picture->SetAlignment(1, 4);
  Draw(picture, canvas);
  EXPECT_EQ(canvas.At(10, 10), Coded(5, 0)) << "slice 10 wider than the control: starts 5 to the left";
  EXPECT_EQ(canvas.At(29, 29), Coded(24, 19));
  EXPECT_EQ(canvas.At(30, 10), 0xFF000000u);
  EXPECT_EQ(canvas.At(9, 10), 0xFF000000u);
  picture->SetAlignment(2, 8);
  Draw(picture, canvas);
  EXPECT_EQ(canvas.At(10, 10), Coded(10, 0));
  picture->SetAlignment(0, 0);
  Draw(picture, canvas);
  EXPECT_EQ(canvas.At(10, 10), Coded(0, 0));
}

// Tiles the 30 × 20 image over a 100 × 30 control at (10, 10), starting tiles at columns 0, 30, 60
// and 90. The last tile is 10 wide, so x 109 shows column 9. The second row starts at y 20 and is
// cut to 10 rows, so y 35 shows image row 5.
TEST_F(PictureTest, TileColumnsAtZeroThirtySixtyNinetyTheLastTenWide) {
  WritePng(skins.Path("coded.png"), 30, 20, Coded);
  Zelvo::MPicture* picture = MakePicture(CRect(10, 10, 110, 40));
  picture->SetImage(skins.Name("coded.png").c_str(), 1);
  ASSERT_TRUE(picture->SetShowMode(Zelvo::SHOWMODE_TILE, 0));
  Canvas canvas(130, 50);
  Draw(picture, canvas);
  for (int column : {0, 30, 60, 90}) {
    EXPECT_EQ(canvas.At(10 + column, 10), Coded(0, 0)) << column;
    EXPECT_EQ(canvas.At(10 + column + 5, 12), Coded(5, 2)) << column;
  }
  EXPECT_EQ(canvas.At(10 + 99, 10), Coded(9, 0)) << "last column cut at 10 pixels";
  EXPECT_EQ(canvas.At(10 + 100, 10), 0xFF000000u);
  EXPECT_EQ(canvas.At(10 + 5, 10 + 25), Coded(5, 5)) << "second row, cut at the bottom";
  EXPECT_EQ(canvas.At(10, 40), 0xFF000000u);
}

// Each quarter of the 20 × 20 image has its own colour. Stretched to 60 × 40, each quarter becomes
// 30 × 20, and the sample points sit well inside those quarters. The custom rectangle (10, 10, 20,
// 20) is the yellow quarter, and in custom mode it covers the control at every point sampled.
TEST_F(PictureTest, StretchCustomAndFrameModes) {
  WritePng(skins.Path("quad.png"), 20, 20, [](int x, int y) {
    return x < 10 ? (y < 10 ? 0xFFFF0000u : 0xFF00FF00u) : (y < 10 ? 0xFF0000FFu : 0xFFFFFF00u);
  });
  Zelvo::MPicture* picture = MakePicture(CRect(0, 0, 60, 40));
  picture->SetImage(skins.Name("quad.png").c_str(), 1);
  Canvas canvas(60, 40);

  picture->SetShowMode(Zelvo::SHOWMODE_STRETCH, 0);
  Draw(picture, canvas);
  EXPECT_EQ(canvas.At(10, 8), 0xFFFF0000u);
  EXPECT_EQ(canvas.At(50, 8), 0xFF0000FFu);
  EXPECT_EQ(canvas.At(10, 32), 0xFF00FF00u);
  EXPECT_EQ(canvas.At(50, 32), 0xFFFFFF00u);

  // SetCustomRect only stores the rectangle; custom mode has to be chosen with its own call.
  picture->SetCustomRect(CRect(10, 10, 20, 20));
  EXPECT_EQ(picture->GetShowMode(), Zelvo::SHOWMODE_STRETCH) << "SetCustomRect keeps the mode";
  picture->SetShowMode(Zelvo::SHOWMODE_CUSTOM, 0);
  Draw(picture, canvas);
  EXPECT_EQ(canvas.At(5, 5), 0xFFFFFF00u);
  EXPECT_EQ(canvas.At(30, 20), 0xFFFFFF00u);
  EXPECT_EQ(canvas.At(55, 35), 0xFFFFFF00u);
}

// A 12 × 12 frame image: 4-pixel corners of their own colours, edges and a centre.
std::uint32_t FramePiece(int x, int y) {
  // Splits the 12 × 12 image into a 3 × 3 grid of 4-pixel cells, with red = column × 100 + 30 and
  // green = row × 100 + 30. The bottom-right cell has red 230 and green 230, and no two of the
  // nine cells match.
  const int col = x < 4 ? 0 : x < 8 ? 1 : 2;
  const int row = y < 4 ? 0 : y < 8 ? 1 : 2;
  return 0xFF000000u | static_cast<std::uint32_t>(col * 100 + 30) << 16 |
         static_cast<std::uint32_t>(row * 100 + 30) << 8 | 0x55;
}

// Both ways of setting the frame must give the same picture on a 40 × 30 control: SetShowMode with
// border 4, and SetShowModeMID with 4 on each side. Each 4 × 4 corner is copied pixel for pixel,
// checked along its diagonal, and the edges and centre are stretched between the corners.
TEST_F(PictureTest, FrameModesKeepCornersUnscaled) {
  WritePng(skins.Path("frame.png"), 12, 12, FramePiece);
  for (bool mid : {false, true}) {
    SCOPED_TRACE(mid ? "frame mid" : "frame");
    Zelvo::MPicture* picture = MakePicture(CRect(0, 0, 40, 30));
    picture->SetImage(skins.Name("frame.png").c_str(), 1);
    if (mid) {
      EXPECT_TRUE(picture->SetShowModeMID(4, 4, 4, 4));
    } else {
      EXPECT_TRUE(picture->SetShowMode(Zelvo::SHOWMODE_FRAME, 4));
    }
    Canvas canvas(40, 30);
    Draw(picture, canvas);
    for (int d = 0; d < 4; ++d) {
      EXPECT_EQ(canvas.At(d, d), FramePiece(0, 0)) << d;
      EXPECT_EQ(canvas.At(39 - d, 29 - d), FramePiece(11, 11)) << d;
      EXPECT_EQ(canvas.At(39 - d, d), FramePiece(11, 0)) << d;
      EXPECT_EQ(canvas.At(d, 29 - d), FramePiece(0, 11)) << d;
    }
    EXPECT_EQ(canvas.At(20, 1), FramePiece(5, 1)) << "top edge stretched";
    EXPECT_EQ(canvas.At(1, 15), FramePiece(1, 5)) << "left edge stretched";
    EXPECT_EQ(canvas.At(20, 15), FramePiece(5, 5)) << "centre";
    // Clears the areas so the next pass creates its picture on an empty manager.
    manager.ClearAreaControls();
  }
}

// The 40 × 10 image holds four 10-wide colour bands, and a slice count of 4 makes the image size
// 10 × 10. Every mode must show band 0 and no pixel within 8 of another band. Tile uses a 35-wide
// control, so a cut tile is checked too.
TEST_F(PictureTest, SliceCountFourShowsTheFirstQuarterInEveryModeButCustom) {
  const std::uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  WritePng(skins.Path("slices.png"), 40, 10, [&](int x, int) { return colours[x / 10]; });
  struct ModeCase {
    Zelvo::enumShowMode mode;
    CRect rect;
  };
  for (const ModeCase& c : {ModeCase{Zelvo::SHOWMODE_NORMAL, CRect(0, 0, 40, 20)},
                            ModeCase{Zelvo::SHOWMODE_TILE, CRect(0, 0, 35, 20)},
                            ModeCase{Zelvo::SHOWMODE_STRETCH, CRect(0, 0, 40, 20)},
                            ModeCase{Zelvo::SHOWMODE_FRAME, CRect(0, 0, 40, 20)},
                            ModeCase{Zelvo::SHOWMODE_FRAME_MID, CRect(0, 0, 40, 20)}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    Zelvo::MPicture* picture = MakePicture(c.rect);
    ASSERT_TRUE(picture->SetImage(skins.Name("slices.png").c_str(), 4));
    EXPECT_EQ(picture->GetImageSize(), CSize(10, 10));
    picture->SetShowMode(c.mode, 2);
    // FRAME_MID takes its sides from SetShowModeMID, here 2 on each side.
    if (c.mode == Zelvo::SHOWMODE_FRAME_MID) picture->SetShowModeMID(2, 2, 2, 2);
    Canvas canvas(40, 20);
    Draw(picture, canvas);
    const CRect whole(0, 0, c.rect.Width(), c.rect.Height());
    EXPECT_GT(toolkit_test::CountNear(canvas, whole, colours[0], 0), 0);
    for (int other = 1; other < 4; ++other) {
      EXPECT_EQ(toolkit_test::CountNear(canvas, whole, colours[other], 8), 0) << "slice " << other;
    }
    manager.ClearAreaControls();
  }
  // The custom rectangle (20, 0, 30, 10) lies in the third band of the full image. Pixel (20, 10)
  // shows that band even though the slice count is 4.
  Zelvo::MPicture* custom = MakePicture(CRect(0, 0, 40, 20));
  custom->SetImage(skins.Name("slices.png").c_str(), 4);
  custom->SetCustomRect(CRect(20, 0, 30, 10));
  custom->SetShowMode(Zelvo::SHOWMODE_CUSTOM, 0);
  Canvas canvas(40, 20);
  Draw(custom, canvas);
  EXPECT_EQ(canvas.At(20, 10), colours[2]) << "the custom rectangle ignores the slices";
}

// First drops the repaints from creation. A missing file makes SetImage fail yet ask for one
// repaint, while a missing resource fails with none. Afterwards modes 0 to 6, each with border 4,
// draw nothing over the black fill.
TEST_F(PictureTest, MissingImageDrawsOnlyTheBackgroundInEveryMode) {
  Zelvo::MPicture* picture = MakePicture(CRect(0, 0, 30, 30));
  owner.repaints.clear();
  EXPECT_FALSE(picture->SetImage(skins.Name("absent.png").c_str(), 1));
  EXPECT_EQ(owner.repaints.size(), 1u) << "a failed file load still repaints";
  EXPECT_FALSE(picture->SetImage(4711, L"PNG", 1));
  EXPECT_EQ(owner.repaints.size(), 1u) << "a failed resource load does not";
  EXPECT_EQ(picture->GetImage(), nullptr);
  Canvas canvas(30, 30);
  for (int mode = 0; mode <= 6; ++mode) {
    picture->SetShowMode(static_cast<Zelvo::enumShowMode>(mode), 4);
    Draw(picture, canvas);
    EXPECT_EQ(InkBounds(canvas, CRect(0, 0, 30, 30), 0xFF000000, 0), CRect()) << mode;
  }
}

// A failed load after a good one leaves no image. Loading again with 2 slices halves the width to
// 15, and mode 9, outside the named modes, draws nothing.
TEST_F(PictureTest, ReplacingAnImageAndUnknownModes) {
  WritePng(skins.Path("coded.png"), 30, 20, Coded);
  Zelvo::MPicture* picture = MakePicture(CRect(0, 0, 30, 20));
  ASSERT_TRUE(picture->SetImage(skins.Name("coded.png").c_str(), 1));
  EXPECT_FALSE(picture->SetImage(skins.Name("absent.png").c_str(), 1));
  EXPECT_EQ(picture->GetImage(), nullptr) << "a failed load leaves no image";
  ASSERT_TRUE(picture->SetImage(skins.Name("coded.png").c_str(), 2));
  EXPECT_EQ(picture->GetImageSize(), CSize(15, 20));
  picture->SetShowMode(static_cast<Zelvo::enumShowMode>(9), 0);
  Canvas canvas(30, 20);
  Draw(picture, canvas);
  EXPECT_EQ(InkBounds(canvas, CRect(0, 0, 30, 20), 0xFF000000, 0), CRect()) << "an unknown mode draws nothing";
}

// The result is TRUE only when the mode changes or, in FRAME, the border changes. FRAME with 6
// after 4 counts and stores 6. STRETCH with 6 after STRETCH with 4 returns FALSE and keeps the
// border at 4.
TEST_F(PictureTest, SetShowModeReportsWhetherSomethingChanged) {
  Zelvo::MPicture* picture = MakePicture(CRect(0, 0, 30, 20));
  EXPECT_FALSE(picture->SetShowMode(Zelvo::SHOWMODE_NORMAL, 4));
  EXPECT_TRUE(picture->SetShowMode(Zelvo::SHOWMODE_FRAME, 4));
  EXPECT_TRUE(picture->SetShowMode(Zelvo::SHOWMODE_FRAME, 6));
  EXPECT_EQ(picture->GetFrameBorder(), 6);
  EXPECT_FALSE(picture->SetShowMode(Zelvo::SHOWMODE_FRAME, 6));
  EXPECT_TRUE(picture->SetShowMode(Zelvo::SHOWMODE_STRETCH, 4));
  EXPECT_FALSE(picture->SetShowMode(Zelvo::SHOWMODE_STRETCH, 6));
  EXPECT_EQ(picture->GetFrameBorder(), 4);
}

}  // namespace
