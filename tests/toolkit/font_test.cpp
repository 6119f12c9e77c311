// The font registry of a window and the family rule: every control draws GDI+ text in the family
// of the process-wide font name, resolved once per window; GDI fonts take the same name.
#include <gtest/gtest.h>

#include "control_probe.h"
#include "platform/gdi/gdi.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mcontrol_font.h"
#include "toolkit/window/paint_manager.h"

namespace {

constexpr const wchar_t* kDejaVuFile = L"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Smallest concrete MControlFont: DrawControl does nothing, so these tests exercise only its font,
// title, alignment, colour and image state. It is built with id 1, an empty rectangle and an empty
// title.
class TextControl : public Zelvo::MControlFont {
 public:
  explicit TextControl(Zelvo::MObject* owner) : MControlFont(owner, 1, CRect(), L"", TRUE, TRUE, TRUE) {}
  void DrawControl(HDC&, CRect) override {}
};

// Copies a family's face name into an LF_FACESIZE buffer, so two distinct FontFamily objects can
// be compared by the family they stand for rather than by pointer.
std::wstring FamilyName(const Gdiplus::FontFamily* family) {
  WCHAR name[LF_FACESIZE] = {};
  family->GetFamilyName(name);
  return name;
}

class FontTest : public ::testing::Test {
 protected:
  // The process font name and size are global state, so they are put back after every test to keep
  // one test's SetFont or SetFontName out of the next.
  void TearDown() override { Zelvo::Manager::SetFont(savedName_, savedSize_); }
  Zelvo::PaintManager manager;
  toolkit_test::RecordingOwner owner;

 private:
  // Read when the fixture is constructed, before the test body runs, so TearDown restores the
  // values that were in force before the test.
  CString savedName_ = Zelvo::Manager::GetFontName();
  int savedSize_ = Zelvo::Manager::GetFontWidth();
};

TEST_F(FontTest, ControlsDrawInTheProcessFontWhateverTheirOwnFaceName) {
  TextControl a(&owner), b(&owner);
  a.SetManager(&manager);
  b.SetManager(&manager);
  a.SetFont(L"DejaVu Serif", 12, Gdiplus::FontStyleRegular);
  b.SetFont(L"Open Sans", 12, Gdiplus::FontStyleBold);
  // GetTextFont still reports the face name the control was given; only the family used for
  // drawing ignores it.
  EXPECT_EQ(a.GetTextFont(), CString(L"DejaVu Serif"));
  Gdiplus::FontFamily* fa = a.GetFontFamily(L"DejaVu Serif");
  Gdiplus::FontFamily* fb = b.GetFontFamily(L"Open Sans");
  ASSERT_NE(fa, nullptr) << "Arial resolves through its installed alias";
  ASSERT_NE(fb, nullptr);
  EXPECT_NE(fa, fb) << "each control holds its own copy";
  // Both copies name the same family, the one of the process font, although each control asked for
  // a different face.
  EXPECT_EQ(FamilyName(fa), FamilyName(fb));
  // The argument plays no part here: both calls return the same family pointer, because the
  // PaintManager resolves the process name once and keeps the result.
  EXPECT_EQ(manager.FindTempFont(L"ignored"), manager.FindTempFont(L"also ignored")) << "resolved once per window";
}

TEST_F(FontTest, RegisteredFamilyUnderTheExactProcessNameTakesPrecedence) {
  Zelvo::Manager::SetFontName(L"Arial");
  // Registered under the lowercase key while the process name is "Arial".
  Gdiplus::FontFamily* lowerCase = manager.AddTempFont(L"arial", kDejaVuFile);
  ASSERT_NE(lowerCase, nullptr);
  // A null name makes the lookup use the process font name.
  Gdiplus::FontFamily* found = manager.FindTempFont(nullptr);
  ASSERT_NE(found, nullptr);
  // The lookup by "Arial" does not hit the "arial" entry, so it returns the installed family
  // rather than the DejaVu Sans loaded from the file.
  EXPECT_NE(found, lowerCase) << "a name in other letter case is another key";
  EXPECT_NE(FamilyName(found), L"DejaVu Sans");

  // A new manager has resolved nothing yet, so a family registered under the exact process name
  // before the first lookup becomes the answer.
  Zelvo::PaintManager fresh;
  Gdiplus::FontFamily* registered = fresh.AddTempFont(L"Arial", kDejaVuFile);
  ASSERT_NE(registered, nullptr);
  EXPECT_EQ(FamilyName(registered), L"DejaVu Sans");
  EXPECT_EQ(fresh.FindTempFont(nullptr), registered);
}

TEST_F(FontTest, UnknownFilesAndNamesGiveNull) {
  // A file that cannot be loaded gives null rather than an empty family.
  EXPECT_EQ(manager.AddTempFont(L"X", L"/nonexistent/font.ttf"), nullptr);
  Zelvo::Manager::SetFontName(L"No Such Font Family 4711");
  EXPECT_EQ(manager.FindTempFont(nullptr), nullptr);
  TextControl control(&owner);
  control.SetManager(&manager);
  // With a manager but a process name that resolves to nothing, the control's own lookup is also
  // null.
  EXPECT_EQ(control.GetFontFamily(nullptr), nullptr);
  // Never given a manager, so its lookup stays null even after the process name is set to one that
  // resolves.
  TextControl unmanaged(&owner);
  Zelvo::Manager::SetFontName(L"Arial");
  EXPECT_EQ(unmanaged.GetFontFamily(nullptr), nullptr) << "no manager";
}

TEST_F(FontTest, GdiFontUsesTheProcessNameSizeAndStyle) {
  Zelvo::Manager::SetFont(L"DejaVu Sans", 14);
  TextControl control(&owner);
  control.SetFont(L"Open Sans", 18, static_cast<Gdiplus::FontStyle>(Gdiplus::FontStyleBold | Gdiplus::FontStyleItalic));
  // The stock GUI font's weight is read so the bold weight can be checked relative to it.
  LOGFONTW stock{};
  ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(stock), &stock);
  // Built from the process name and the control's own size and style; the "Open Sans" passed to
  // SetFont is not used as the face.
  HFONT font = control.GetGDIFont();
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(control.GetGDIFont(), font) << "kept until cleared";
  LOGFONTW made{};
  ASSERT_NE(::GetObjectW(font, sizeof(made), &made), 0);
  EXPECT_EQ(std::wstring(made.lfFaceName), L"DejaVu Sans");
  // A negative lfHeight asks for a character height, here the control's size of 18.
  EXPECT_EQ(made.lfHeight, -18);
  EXPECT_EQ(made.lfWeight, stock.lfWeight + 700);
  EXPECT_TRUE(made.lfItalic);
  EXPECT_FALSE(made.lfUnderline);
  // SetTitle releases the kept HFONT, so the next GetGDIFont builds a new one.
  control.SetTitle(L"new");
  EXPECT_NE(control.GetGDIFont(), nullptr) << "recreated after SetTitle released it";
}

TEST_F(FontTest, TitleAndAlignmentRepaintRules) {
  TextControl control(&owner);
  // These match the current alignments, so neither call asks for a repaint.
  control.SetAlignment(0);
  control.SetVAlignment(4);
  EXPECT_TRUE(owner.repaints.empty()) << "unchanged values";
  // Changing both alignments in one call gives a single repaint.
  control.SetAlignment(1, 8);
  EXPECT_EQ(owner.repaints.size(), 1u);
  // A hidden control stores the new title but asks for no repaint.
  control.SetVisible(FALSE, FALSE);
  control.SetTitle(L"hidden");
  EXPECT_EQ(owner.repaints.size(), 1u);
  EXPECT_EQ(control.GetTitle(), CString(L"hidden"));
  // A null title is stored as the empty string.
  control.SetTitle(nullptr);
  EXPECT_EQ(control.GetTitle(), CString(L""));
  UINT h = 0, v = 0;
  control.GetAlignment(h, v);
  EXPECT_EQ(h, 1u);
  EXPECT_EQ(v, 8u);
}

TEST_F(FontTest, NewControlsCopyTheProcessDefaults) {
  Zelvo::Manager::SetFont(L"Open Sans", 22);
  TextControl control(&owner);
  // Name and size are copied from the process defaults when the control is constructed.
  EXPECT_EQ(control.GetTextFont(), CString(L"Open Sans"));
  EXPECT_EQ(control.GetFontWidth(), 22);
  EXPECT_EQ(control.GetTextColor().GetValue(), 0xFFFFFFFFu);
  EXPECT_EQ(control.GetTextRenderingHint(), Gdiplus::TextRenderingHintClearTypeGridFit);
  EXPECT_EQ(control.GetImageCount(), 4);
  // SetTextColor also recolours the brush that GetTextBrush returns.
  control.SetTextColor(Gdiplus::Color(0xFF112233));
  Gdiplus::Color brushColour;
  control.GetTextBrush()->GetColor(&brushColour);
  EXPECT_EQ(brushColour.GetValue(), 0xFF112233u);
}

}  // namespace
