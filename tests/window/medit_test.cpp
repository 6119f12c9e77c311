// MEdit inside a dialog, driven through the platform's input entry points: the
// edit window it opens over its text area (a child, or a pop-up at the right
// screen position on a layered window), typed text taken back, its notification
// codes, the icon button, the modes and its looks read back from the presented
// pixels.
#include "toolkit/controls/medit.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/edit_control.h"
#include "platform/core/window_api.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/dialog_test_support.h"
#include "toolkit/controls/cedit_wnd.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mrender.h"

using namespace dialog_test;

namespace {

// Control id of the single MEdit; Note puts it into every expected notification, so only this
// control's events match, e.g. Note(29) gives "dialog:notify41/29/0/0".
constexpr UINT kId = 41;
// Dialog client rectangle of the control, 200 x 32. Click(100, 36) lands inside it, ControlPixels
// copies exactly this area, and the icon's rectangle is measured from its right edge at 220.
const CRect kEditRect(20, 20, 220, 52);

class MEditTest : public window_test::WindowTest {
 protected:
  // The two bitmaps go into the skin folder, so Make's SetImage and the icon test's SetIconImage
  // find them by bare file name.
  void SetUp() override {
    WindowTest::SetUp();
    folder_ = std::filesystem::path(platform::ToUtf8(Zelvo::GetSkinFolder().GetString()));
    std::filesystem::create_directories(folder_);
    // A black frame skin (4 slices of 20 x 20) and a 2-slice 12 x 12 icon.
    WriteBitmap(kSkin, 80, 20, [](int) { return 0xFF000000u; });
    // The colour depends only on x, so each slice is a vertical band: the first 12 columns are
    // red, the second slice is green, and the icon test reads green to tell which slice was drawn.
    WriteBitmap(kIcon, 24, 12, [](int x) { return x < 12 ? 0xFFFF0000u : 0xFF00FF00u; });
  }
  // Removes this process's files and empties the event log, so the next test starts with no
  // notifications.
  void TearDown() override {
    std::filesystem::remove(folder_ / kSkin);
    std::filesystem::remove(folder_ / kIcon);
    Events().clear();
    WindowTest::TearDown();
  }
  template <typename Colour>
  void WriteBitmap(const std::string &name, int width, int height, Colour colour) {
    HDC dc = ::CreateCompatibleDC(nullptr);
    BYTE *bits = nullptr;
    HBITMAP bitmap = Zelvo::MRender::CreateARGB32Bitmap(dc, width, height, &bits);
    // The DIB holds width * height 32-bit pixels row after row, so pixel (x, y) is at index y *
    // width + x.
    auto *pixels = reinterpret_cast<std::uint32_t *>(bits);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) pixels[y * width + x] = colour(x);
    }
    ASSERT_TRUE(Zelvo::MRender::SaveBitmapToFile(bitmap, CString(platform::FromUtf8((folder_ / name).string()).c_str())));
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }

  // A dialog with one MEdit made by class name.
  Zelvo::MEdit *Make(TestDialog &dialog, bool layered, const std::function<void(Zelvo::MEdit &)> &setup = {}) {
    // Filled in by the build callback when CreateShown creates the dialog, so it is only set once
    // CreateShown has run.
    Zelvo::MEdit *edit = nullptr;
    const std::wstring skin = platform::FromUtf8(kSkin);
    dialog.build = [&](TestDialog &d, CRect) {
      d.SetLayered(layered ? TRUE : FALSE);
      // Created by class name; the static_cast relies on the "MEdit" class producing a
      // Zelvo::MEdit.
      edit = static_cast<Zelvo::MEdit *>(d.CreateControl(L"MEdit", kId, kEditRect, L"", 1, 1));
      ASSERT_NE(edit, nullptr);
      // Four slices: the 80-pixel-wide skin bitmap is cut into 20-pixel frames.
      edit->SetImage(skin.c_str(), 4);
      edit->SetTextColor(Gdiplus::Color(0xFFFFFFFF));
      // Runs after the default skin and white text are set, so a case's setup can override them.
      if (setup) setup(*edit);
    };
    // Kept for Click, ControlPixels and the pixel checks, which all address the dialog window.
    hwnd_ = CreateShown(dialog);
    return edit;
  }

  void Click(TestDialog &dialog, int x, int y) {
    // Two moves instead of one: the first brings the pointer over the control, so the second is a
    // move within it and the press that follows has a known target.
    MoveTo(hwnd_, x - 1,
           y);  // the pointer arrives, so the control under it is known
    MoveTo(hwnd_, x, y);
    Press(hwnd_, x, y);
    Release(hwnd_, x, y);
    // Delivers the queued pointer input to the modal dialog before the caller checks the outcome.
    PumpModal(dialog);
  }

  // Characters go one at a time with a pump after each, so each one produces its own change
  // notification: "cd" gives two code 26 events.
  static void Type(TestDialog &dialog, const std::wstring &text) {
    for (wchar_t c : text) {
      platform::InputChar(c);
      PumpModal(dialog);
    }
  }

  // The same text the dialog records for a notification from control kId, with both trailing
  // fields zero.
  static std::string Note(UINT code) {
    return "dialog:notify" + std::to_string(kId) + "/" + std::to_string(code) + "/0/0";
  }

  // The control's pixels as the dialog shows them (without the edit window over
  // them).
  std::vector<std::uint32_t> ControlPixels(TestDialog &dialog) {
    ::InvalidateRect(hwnd_, nullptr, FALSE);
    ::UpdateWindow(hwnd_);
    PumpModal(dialog);
    auto shot = platform::offscreen::PresentedPixels(hwnd_);
    std::vector<std::uint32_t> pixels;
    // Copies the control's rectangle row by row, 32 rows of 200 pixels, so whole vectors can be
    // compared for equality.
    for (int y = kEditRect.top; y < kEditRect.bottom; ++y) {
      for (int x = kEditRect.left; x < kEditRect.right; ++x) pixels.push_back(shot->row(y)[x]);
    }
    return pixels;
  }

  // The process id in the name keeps test processes running at the same time from sharing or
  // removing each other's files.
  const std::string kSkin = "test_edit_frame_" + std::to_string(::getpid()) + ".bmp";
  const std::string kIcon = "test_edit_icon_" + std::to_string(::getpid()) + ".bmp";
  std::filesystem::path folder_;
  HWND hwnd_ = nullptr;
};

TEST_F(MEditTest, AClickOpensTheEditWindowAndTypedTextBecomesTheContent) {
  TestDialog dialog;
  Zelvo::MEdit *edit = Make(dialog, false, [](Zelvo::MEdit &e) { e.SetControlTitle(L"ab"); });
  Click(dialog, 100, 36);
  // Opening an edit gives exactly these codes in this order: 30, then the text area's 1 and 2.
  EXPECT_EQ(Events(), (std::vector<std::string>{Note(30), Note(1), Note(2)}));
  Zelvo::CEditWnd *window = edit->GetEditWindow();
  ASSERT_NE(window, nullptr);
  HWND editHwnd = window->GetSafeHwnd();
  wchar_t cls[32] = {};
  ::GetClassNameW(editHwnd, cls, 32);
  EXPECT_STREQ(cls, L"FSEditWindow");
  EXPECT_EQ(::GetParent(editHwnd), hwnd_) << "a child of an ordinary window";
  EXPECT_TRUE(edit->IsEditFocused());
  EXPECT_TRUE(edit->IsFocused());
  // It lies over the computed text rectangle, the caret at the end of the
  // content.
  RECT placed{};
  ::GetWindowRect(editHwnd, &placed);
  POINT topLeft{placed.left, placed.top};
  ::ScreenToClient(hwnd_, &topLeft);
  // Converted from screen to dialog coordinates, the edit window starts 6 pixels inside the
  // control, at x = 26.
  EXPECT_EQ(topLeft.x, kEditRect.left + 6);
  DWORD start = 0, end = 0;
  ::SendMessageW(editHwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The preset title "ab" is two characters, so an empty selection at index 2 puts the caret after
  // it.
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 2u);

  Events().clear();
  Type(dialog, L"cd");
  EXPECT_EQ(Events(), (std::vector<std::string>{Note(26), Note(26)}));
  EXPECT_EQ(edit->GetTitleEx(), CString(L"abcd")) << "taken at each change";
  EXPECT_EQ(edit->GetEditText(), CString(L"abcd"));

  // A click on an empty spot ends editing.
  Events().clear();
  // (250, 150) lies outside kEditRect, so no control takes the click.
  Click(dialog, 250, 150);
  EXPECT_FALSE(::IsWindowVisible(editHwnd));
  EXPECT_FALSE(edit->IsFocused());
  ASSERT_FALSE(Events().empty());
  // Only "at least one" is required, because ending the edit can report code 29 more than once.
  EXPECT_EQ(std::count(Events().begin(), Events().end(), Note(29)) >= 1, true);
  EXPECT_EQ(edit->GetControlTitle(), CString(L"abcd"));
}

TEST_F(MEditTest, OnALayeredWindowTheEditIsAPopUpAtTheControlsScreenPosition) {
  TestDialog dialog;
  Zelvo::MEdit *edit = Make(dialog, true, [](Zelvo::MEdit &e) { e.SetTextRect(CRect(30, 24, 200, 48)); });
  Click(dialog, 100, 36);
  ASSERT_NE(edit->GetEditWindow(), nullptr);
  HWND editHwnd = edit->GetEditWindow()->GetSafeHwnd();
  EXPECT_TRUE(::GetWindowLongW(editHwnd, GWL_STYLE) & WS_POPUP);
  EXPECT_EQ(::GetWindow(editHwnd, GW_OWNER), hwnd_);
  RECT placed{};
  ::GetWindowRect(editHwnd, &placed);
  // The edit is placed in screen coordinates. The text rectangle (30, 24, 200, 48) lands at 130,
  // 124 and ends at 300, since the dialog's client origin is at screen (100, 100).
  EXPECT_EQ(placed.left, 100 + 30);
  EXPECT_EQ(placed.top, 100 + 24);
  EXPECT_EQ(placed.right, 100 + 200);
  EXPECT_TRUE(platform::offscreen::IsShown(editHwnd));
  // Its pixels are its own: the edit's background colour under its text.
  ::UpdateWindow(editHwnd);
  // The point (160, 20) is in the pop-up's own coordinates, inside its 170-pixel width. Alpha is
  // masked off, so only the background colour is compared.
  EXPECT_EQ(platform::offscreen::PresentedPixel(editHwnd, 160, 20) & 0xFFFFFF, 0x272522u);
  Type(dialog, L"xy");
  EXPECT_EQ(edit->GetControlTitle(), CString(L"xy"));
  EXPECT_FALSE(::IsWindowVisible(editHwnd)) << "GetControlTitle ends editing";
}

TEST_F(MEditTest, ModesLimitTheEditWindow) {
  struct Case {
    const char *name;
    std::function<void(Zelvo::MEdit &)> setup;
    std::wstring typed;
    std::wstring content;
    bool opens;
  };
  const Case cases[] = {
      {"plain", [](Zelvo::MEdit &) {}, L"a1b2", L"a1b2", true},
      {"numbers only", [](Zelvo::MEdit &e) { e.SetNumberOnly(TRUE); }, L"a1b2", L"12", true},
      {"limit", [](Zelvo::MEdit &e) { e.SetLimitText(3); }, L"abcdef", L"abc", true},
      {"limit in UTF-16 units", [](Zelvo::MEdit &e) { e.SetLimitText(3); }, L"\U0001F600\U0001F600", L"\U0001F600",
       true},
      {"typing not allowed", [](Zelvo::MEdit &e) { e.EnableCharMessage(FALSE); }, L"abc", L"", true},
      {"read-only never opens", [](Zelvo::MEdit &e) { e.SetReadOnly(TRUE); }, L"abc", L"", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    TestDialog dialog;
    Zelvo::MEdit *edit = Make(dialog, false, c.setup);
    Click(dialog, 100, 36);
    // A read-only control opens no edit window, so the typed characters reach no edit and the
    // content stays empty.
    EXPECT_EQ(edit->GetEditWindow() != nullptr, c.opens);
    Type(dialog, c.typed);
    EXPECT_EQ(std::wstring(edit->GetControlTitle().GetString()), c.content);
    // Each case destroys its dialog, so the next case builds a fresh control.
    dialog.DestroyWindow();
  }
}

TEST_F(MEditTest, EnterAndFocusLossReportTheEndOfEditing) {
  TestDialog dialog;
  Zelvo::MEdit *edit = Make(dialog, false);
  Click(dialog, 100, 36);
  Events().clear();
  // A real key press carries the '\r' character with the key-down; the key-up follows separately.
  platform::InputKey(VK_RETURN, true, L'\r');
  PumpModal(dialog);
  platform::InputKey(VK_RETURN, false);
  PumpModal(dialog);
  EXPECT_EQ(Events(), (std::vector<std::string>{Note(29)}));
  Events().clear();
  ::SetFocus(hwnd_);  // another window takes the keyboard
  PumpModal(dialog);
  EXPECT_EQ(Events(), (std::vector<std::string>{Note(29)}));
  // Losing the focus ends editing with code 29 but leaves the edit window object in place.
  EXPECT_NE(edit->GetEditWindow(), nullptr);
}

TEST_F(MEditTest, TheIconEndsEditingAndReportsItsOwnCodes) {
  TestDialog dialog;
  const std::wstring icon = platform::FromUtf8(kIcon);
  Zelvo::MEdit *edit = Make(dialog, false, [&](Zelvo::MEdit &e) { EXPECT_TRUE(e.SetIconImage(icon.c_str(), 2)); });
  // The 12 x 12 icon sits 9 pixels in from the right edge and is centred vertically: (32 - 12) / 2
  // = 10 below the top at 20 gives 30..42. The text area then ends 12 pixels further left, at 196.
  EXPECT_EQ(edit->GetIconRect(), CRect(220 - 12 - 9, 30, 220 - 9, 42));
  EXPECT_EQ(edit->GetTextRect().right, 220 - 12 - 12);
  EXPECT_FALSE(edit->SetIconImage(L"no_such_icon.bmp", 2));
  // A failed load must not prevent a later load, so the real icon is set again after the missing
  // file.
  EXPECT_TRUE(edit->SetIconImage(icon.c_str(), 2));
  Click(dialog, 100, 36);  // editing begins
  Events().clear();
  // x = 205 lies inside the icon's span of 199..211.
  Click(dialog, 205, 36);
  // Editing ends (29, from HideEdit and from the edit window losing the focus),
  // then the icon's press and release; never the text area's 1 and 2.
  const std::vector<std::string> seen = Events();
  ASSERT_GE(seen.size(), 3u);
  EXPECT_EQ(seen.front(), Note(29));
  EXPECT_EQ(std::vector<std::string>(seen.end() - 2, seen.end()), (std::vector<std::string>{Note(9), Note(31)}));
  EXPECT_EQ(std::count(seen.begin(), seen.end(), Note(1)) + std::count(seen.begin(), seen.end(), Note(2)), 0);
  EXPECT_FALSE(edit->IsFocused());
  // The icon is drawn in the slice of its state (hover after the click: the
  // second, green).
  ::InvalidateRect(hwnd_, nullptr, FALSE);
  ::UpdateWindow(hwnd_);
  PumpModal(dialog);
  // (205, 36) is inside the icon, and after the click it is drawn in its second, green slice.
  EXPECT_EQ(platform::offscreen::PresentedPixel(hwnd_, 205, 36) & 0xFFFFFF, 0x00FF00u);
}

TEST_F(MEditTest, PasswordContentIsDrawnMaskedAndAnEmptyOneShowsTheTipInGrey) {
  TestDialog dialog;
  Zelvo::MEdit *edit = Make(dialog, false);
  edit->EnablePassWord(TRUE);
  edit->SetControlTitle(L"abc");
  const auto abc = ControlPixels(dialog);
  edit->SetControlTitle(L"xyz");
  // Masking shows only the number of characters, so two different three-character passwords draw
  // identically.
  EXPECT_EQ(ControlPixels(dialog), abc) << "three password characters either way";
  edit->SetControlTitle(L"xy");
  EXPECT_NE(ControlPixels(dialog), abc) << "two are fewer than three";
  edit->EnablePassWord(FALSE);
  edit->SetControlTitle(L"abc");
  const auto plainAbc = ControlPixels(dialog);
  edit->SetControlTitle(L"xyz");
  EXPECT_NE(ControlPixels(dialog), plainAbc);

  edit->SetControlTitle(L"");
  const auto blank = ControlPixels(dialog);
  edit->SetTipInfo(L"Your name");
  // The second pass disables the control first, so the grey tip is checked in both the normal and
  // the disabled look.
  for (int look : {0, 3}) {
    SCOPED_TRACE(look == 0 ? "normal strip" : "disabled strip");
    if (look == 3) edit->SetControlEnabled(FALSE);
    const auto tip = ControlPixels(dialog);
    int changed = 0;
    for (size_t i = 0; i < tip.size(); ++i) {
      // Only pixels that the tip changed relative to the blank control are checked, because the
      // frame under the text is black.
      if (tip[i] == blank[i]) continue;
      ++changed;
      const std::uint32_t p = tip[i];
      // Grey text over the black frame: red, green and blue equal.
      EXPECT_EQ((p >> 16) & 0xFF, (p >> 8) & 0xFF);
      EXPECT_EQ((p >> 8) & 0xFF, p & 0xFF);
    }
    // More than 20 changed pixels shows the tip was actually drawn and not just left out.
    EXPECT_GT(changed, 20);
  }
}

}  // namespace
