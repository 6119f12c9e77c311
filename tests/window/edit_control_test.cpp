// The platform's "Edit" class driven through the input entry points: keys and
// characters, selections by keyboard and mouse, the clipboard, the modes
// (password, numbers only, read-only, multi-line), the limit in UTF-16 units,
// notifications and the looks.
#include "platform/core/edit_control.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/clipboard.h"
#include "platform/core/input.h"
#include "platform/gdi/gdi.h"
#include "platform/offscreen/offscreen.h"
#include "tests/window/window_test_support.h"

using namespace window_test;

namespace {

// The edit's child id; the parent finds it in LOWORD(wParam) of each WM_COMMAND notification.
constexpr int kEditId = 7;

class EditControlTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The parent is a recording window, so Log() collects every message it receives, notifications
    // included.
    parent_ = CreateRecorder(WS_POPUP | WS_VISIBLE, RECT{100, 100, 500, 300});
    Pump();
  }

  // Creates the edit and focuses it, then clears the log so that creation and focus messages are
  // not counted by a case.
  HWND MakeEdit(DWORD style, const wchar_t *text = L"", RECT rect = RECT{10, 10, 310, 34}) {
    HWND edit = CreateWindowExW(0, L"Edit", text, WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent_,
                                reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kEditId)), nullptr, nullptr);
    EXPECT_NE(edit, nullptr);
    SetFocus(edit);
    Pump();
    Log().clear();
    return edit;
  }

  static std::wstring Text(HWND edit) {
    wchar_t buffer[512] = {};
    // At most 511 characters are read; longer text is cut off.
    GetWindowTextW(edit, buffer, 512);
    return buffer;
  }

  static std::pair<DWORD, DWORD> Selection(HWND edit) {
    DWORD start = 0, end = 0;
    // EM_GETSEL writes the start and end through the two pointers.
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
  }

  // Notification codes the parent received from the edit, in order.
  std::vector<UINT> Notifications() const {
    std::vector<UINT> codes;
    for (const Recorded &r : Log()) {
      // Only WM_COMMAND messages from kEditId to the parent count; HIWORD carries the notification
      // code.
      if (r.hwnd == parent_ && r.message == WM_COMMAND && LOWORD(r.wParam) == kEditId)
        codes.push_back(HIWORD(r.wParam));
    }
    return codes;
  }

  // The edit's point in screen coordinates for a client point.
  static POINT Screen(HWND edit, POINT client) {
    ClientToScreen(edit, &client);
    return client;
  }
  static POINT PointOfChar(HWND edit, int index) {
    // EM_POSFROMCHAR packs the character's client x and top y. Adding 5 to y moves the point
    // inside the line, so a click lands on that row.
    const LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(index), 0);
    return POINT{GET_X_LPARAM(at), GET_Y_LPARAM(at) + 5};
  }

  HWND parent_ = nullptr;
};

// ---- Driving the keyboard as a user does
// --------------------------------------------------

void Key(UINT vk, wchar_t text = 0) {
  // Pumping after the press and after the release makes each event be handled in order before the
  // next is sent.
  platform::InputKey(vk, true, text);
  Pump();
  platform::InputKey(vk, false);
  Pump();
}

void With(UINT modifier, const std::function<void()> &inner) {
  // Holds the modifier down for everything `inner` sends.
  platform::InputKey(modifier, true);
  Pump();
  inner();
  platform::InputKey(modifier, false);
  Pump();
}

void Type(const std::wstring &text) {
  for (wchar_t c : text) {
    // Sends characters alone, with no key events around them.
    platform::InputChar(c);
    Pump();
  }
}

// Ctrl+letter: the key with the control character it types.
void Ctrl(char letter) {
  // The control character is the letter's position in the alphabet: 'A' gives 1 and 'V' gives 22.
  With(VK_CONTROL, [&] { Key(static_cast<UINT>(letter), static_cast<wchar_t>(letter - 'A' + 1)); });
}

struct Step {
  enum Kind { kType, kKey, kShiftKey, kCtrlKey, kCtrlLetter } kind;
  std::wstring text;
  UINT vk = 0;
  // How many times the step repeats.
  int times = 1;
};
Step T(std::wstring text) { return {Step::kType, std::move(text)}; }
Step K(UINT vk, int times = 1) { return {Step::kKey, L"", vk, times}; }
Step S(UINT vk, int times = 1) { return {Step::kShiftKey, L"", vk, times}; }
Step C(UINT vk, int times = 1) { return {Step::kCtrlKey, L"", vk, times}; }
// The letter is stored in vk and turned back into a char by RunSteps.
Step L(char letter) { return {Step::kCtrlLetter, L"", static_cast<UINT>(letter)}; }

void RunSteps(const std::vector<Step> &steps) {
  for (const Step &s : steps) {
    for (int i = 0; i < s.times; ++i) {
      switch (s.kind) {
        case Step::kType:
          Type(s.text);
          break;
        case Step::kKey:
          // Backspace also types '\b', as a real keyboard does.
          Key(s.vk, s.vk == VK_BACK ? L'\b' : 0);
          break;
        case Step::kShiftKey:
          With(VK_SHIFT, [&] { Key(s.vk); });
          break;
        case Step::kCtrlKey:
          // Ctrl+Backspace types DEL, as X keyboards do.
          With(VK_CONTROL, [&] { Key(s.vk, s.vk == VK_BACK ? wchar_t{127} : wchar_t{0}); });
          break;
        case Step::kCtrlLetter:
          Ctrl(static_cast<char>(s.vk));
          break;
      }
    }
  }
}

struct KeyCase {
  const char *name;
  DWORD style;
  const wchar_t *initial;
  std::vector<Step> steps;
  const wchar_t *text;
  DWORD selStart;
  DWORD selEnd;
};

TEST_F(EditControlTest, KeysEditTheTextAndMoveTheSelection) {
  // Cases are traced from the caret. In "ctrl+left jumps words", the caret at 13 jumps to 8, the
  // start of "three", and "_" lands there with the caret at 9. In "multi-line up keeps the
  // column", the caret at 8 (column 3) moves up to 3. In "multi-line left steps over a line
  // break", one left goes from 3 to 1 over both CR and LF.
  const KeyCase cases[] = {
      {"typing appends at the caret", 0, L"", {T(L"hello")}, L"hello", 5, 5},
      {"left then backspace", 0, L"", {T(L"hello"), K(VK_LEFT, 2), K(VK_BACK)}, L"helo", 2, 2},
      {"home then delete", 0, L"", {T(L"hello"), K(VK_HOME), K(VK_DELETE)}, L"ello", 0, 0},
      {"end after home", 0, L"", {T(L"ab"), K(VK_HOME), K(VK_END), T(L"c")}, L"abc", 3, 3},
      {"shift+left selects, typing replaces", 0, L"", {T(L"hello"), S(VK_LEFT, 3), T(L"X")}, L"heX", 3, 3},
      {"shift+home selects to the start", 0, L"", {T(L"hello"), K(VK_LEFT), S(VK_HOME)}, L"hello", 0, 4},
      {"left collapses a selection to its start", 0, L"", {T(L"hello"), S(VK_LEFT, 2), K(VK_LEFT)}, L"hello", 3, 3},
      {"right collapses a selection to its end",
       0,
       L"",
       {T(L"hello"), K(VK_HOME), S(VK_RIGHT, 2), K(VK_RIGHT)},
       L"hello",
       2,
       2},
      {"ctrl+a then backspace empties", 0, L"", {T(L"hello"), L('A'), K(VK_BACK)}, L"", 0, 0},
      {"ctrl+left jumps words", 0, L"", {T(L"one two three"), C(VK_LEFT), T(L"_")}, L"one two _three", 9, 9},
      {"ctrl+right jumps words", 0, L"", {T(L"one two"), K(VK_HOME), C(VK_RIGHT), T(L"|")}, L"one |two", 5, 5},
      {"ctrl+backspace deletes a word", 0, L"", {T(L"one two"), C(VK_BACK)}, L"one ", 4, 4},
      {"ctrl+z undoes the typing run", 0, L"x", {K(VK_END), T(L"abc"), L('Z')}, L"x", 1, 1},
      {"ctrl+z twice redoes", 0, L"x", {K(VK_END), T(L"abc"), L('Z'), L('Z')}, L"xabc", 4, 4},
      {"copy and paste", 0, L"", {T(L"ab"), L('A'), L('C'), K(VK_END), L('V')}, L"abab", 4, 4},
      {"cut and paste", 0, L"", {T(L"abc"), S(VK_LEFT), L('X'), K(VK_HOME), L('V')}, L"cab", 1, 1},
      {"shift+delete cuts, shift+insert pastes",
       0,
       L"",
       {T(L"abc"), S(VK_LEFT), S(VK_DELETE), K(VK_HOME), S(VK_INSERT)},
       L"cab",
       1,
       1},
      {"read-only ignores typing and deleting",
       ES_READONLY,
       L"keep",
       {K(VK_END), T(L"x"), K(VK_BACK), K(VK_DELETE), L('X')},
       L"keep",
       4,
       4},
      {"read-only still selects", ES_READONLY, L"keep", {L('A')}, L"keep", 0, 4},
      {"numbers only takes digits", ES_NUMBER, L"", {T(L"a1b2.3")}, L"123", 3, 3},
      {"single line drops a line break", 0, L"", {T(L"a"), K(VK_RETURN, 1), T(L"b")}, L"ab", 2, 2},
      {"multi-line enter breaks the line", ES_MULTILINE, L"", {T(L"a"), K(VK_RETURN), T(L"b")}, L"a\r\nb", 4, 4},
      {"multi-line up keeps the column",
       ES_MULTILINE,
       L"",
       {T(L"abc"), K(VK_RETURN), T(L"def"), K(VK_UP), T(L"|")},
       L"abc|\r\ndef",
       4,
       4},
      {"multi-line left steps over a line break",
       ES_MULTILINE,
       L"",
       {T(L"a"), K(VK_RETURN), K(VK_LEFT), S(VK_RIGHT)},
       L"a\r\n",
       1,
       3},
      {"multi-line backspace removes a whole break",
       ES_MULTILINE,
       L"",
       {T(L"a"), K(VK_RETURN), K(VK_BACK)},
       L"a",
       1,
       1},
      {"multi-line home goes to the line start",
       ES_MULTILINE,
       L"",
       {T(L"ab"), K(VK_RETURN), T(L"cd"), K(VK_HOME), T(L"|")},
       L"ab\r\n|cd",
       5,
       5},
  };
  for (const KeyCase &c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with an empty clipboard, so a paste only sees what the case itself copied
    // or cut.
    platform::SetClipboardText(platform::ClipboardSelection::Clipboard, L"");
    HWND edit = MakeEdit(c.style, c.initial);
    RunSteps(c.steps);
    EXPECT_EQ(Text(edit), c.text);
    EXPECT_EQ(Selection(edit), std::make_pair(c.selStart, c.selEnd));
    DestroyWindow(edit);
  }
}

TEST_F(EditControlTest, KeysTypeThroughTranslationAsTheKeyboardSendsThem) {
  HWND edit = MakeEdit(0);
  Key('H', L'H');
  // The text that the key carries decides what is typed: key 'I' with 'i' types a lower-case
  // letter.
  Key('I', L'i');
  // A letter of another script on a key without a virtual key of its own.
  platform::InputChar(0x0416);  // Cyrillic capital Zhe
  Pump();
  EXPECT_EQ(Text(edit), L"Hi\u0416");
}

struct LimitCase {
  const char *name;
  int limit;
  DWORD style;
  std::vector<Step> steps;
  const wchar_t *text;
  bool maxText;  // EN_MAXTEXT was sent
};

TEST_F(EditControlTest, TheLimitCountsUtf16UnitsAndNeverSplitsACharacter) {
  const std::wstring face = L"\U0001F600";  // one code point, two UTF-16 units
  // Traces: with a limit of 3, the face (2 units) plus "a" (1) fills it and the second face is
  // refused. In the selection case, two Shift+Left steps go from 3 to 2 and then to 0, jumping the
  // pair whole, so "xyz" replaces all 3 units. "ab" plus CR LF would need 4 units, more than 3.
  const LimitCase cases[] = {
      {"typing stops at the limit", 5, 0, {T(L"abcdefg")}, L"abcde", true},
      {"a pair needs two units", 3, 0, {T(face), T(L"a"), T(face)}, L"\U0001F600a", true},
      {"exactly full with pairs", 4, 0, {T(face + face)}, L"\U0001F600\U0001F600", false},
      {"a replaced selection frees its units", 3, 0, {T(face + L"a"), S(VK_LEFT, 2), T(L"xyz")}, L"xyz", false},
      {"a line break counts two", 3, ES_MULTILINE, {T(L"ab"), K(VK_RETURN)}, L"ab", true},
  };
  for (const LimitCase &c : cases) {
    SCOPED_TRACE(c.name);
    HWND edit = MakeEdit(c.style);
    SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
    // The limit set must read back unchanged.
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), c.limit);
    RunSteps(c.steps);
    EXPECT_EQ(Text(edit), c.text);
    const std::vector<UINT> codes = Notifications();
    // True when any EN_MAXTEXT was sent.
    EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_MAXTEXT) > 0, c.maxText);
    DestroyWindow(edit);
  }
}

TEST_F(EditControlTest, PasteIsFilteredAndCutToTheLimit) {
  struct PasteCase {
    const char *name;
    DWORD style;
    int limit;
    const wchar_t *clip;
    const wchar_t *text;
  };
  // In the pair case, "a" uses 1 of the 2 units, and the pair needing 2 ends the paste, so "b" is
  // not added even though 1 unit is left.
  const PasteCase cases[] = {
      {"numbers only keeps the digits", ES_NUMBER, 100, L"x3-y4 5", L"345"},
      {"single line takes the first line", 0, 100, L"first\nsecond", L"first"},
      {"multi-line makes line breaks CR LF", ES_MULTILINE, 100, L"a\nb\r\nc", L"a\r\nb\r\nc"},
      {"a pair that does not fit ends the paste", 0, 2, L"a\U0001F600b", L"a"},
      {"control characters are dropped", 0, 100,
       L"a\x01\x1b"
       L"b",
       L"ab"},
  };
  for (const PasteCase &c : cases) {
    SCOPED_TRACE(c.name);
    HWND edit = MakeEdit(c.style);
    SendMessageW(edit, EM_LIMITTEXT, static_cast<WPARAM>(c.limit), 0);
    platform::SetClipboardText(platform::ClipboardSelection::Clipboard, c.clip);
    Ctrl('V');
    EXPECT_EQ(Text(edit), c.text);
    DestroyWindow(edit);
  }
}

TEST_F(EditControlTest, PasswordTextIsMaskedAndNeverCopied) {
  HWND edit = MakeEdit(ES_PASSWORD);
  Type(L"secret");
  EXPECT_EQ(Text(edit), L"secret");
  // A password edit masks with its default character.
  EXPECT_EQ(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0), 0x25CF);
  // Both selections are primed so it can be seen that Ctrl+A, Ctrl+C and Ctrl+X leave them
  // untouched.
  platform::SetClipboardText(platform::ClipboardSelection::Clipboard, L"before");
  platform::SetClipboardText(platform::ClipboardSelection::Primary, L"before");
  Ctrl('A');
  Ctrl('C');
  Ctrl('X');
  std::wstring clip, primary;
  platform::GetClipboardText(platform::ClipboardSelection::Clipboard, &clip);
  platform::GetClipboardText(platform::ClipboardSelection::Primary, &primary);
  EXPECT_EQ(clip, L"before");
  EXPECT_EQ(primary, L"before");
  EXPECT_EQ(Text(edit),
            L"secret");  // a cut that cannot copy does not delete either

  // Masked: two texts of the same length draw the same pixels; shown plainly
  // they differ.
  auto pixelsFor = [&](const wchar_t *text) {
    SetWindowTextW(edit, text);
    SetFocus(parent_);  // no caret, no selection
    UpdateWindow(parent_);
    Pump();
    auto shot = platform::offscreen::PresentedPixels(parent_);
    std::vector<std::uint32_t> band;
    // Reads the edit's band of the parent, rows 10-33 and columns 10-309, with alpha masked off.
    for (int y = 10; y < 34; ++y) {
      for (int x = 10; x < 310; ++x) band.push_back(shot->row(y)[x] & 0xFFFFFF);
    }
    return band;
  };
  const auto masked1 = pixelsFor(L"iii");
  const auto masked2 = pixelsFor(L"WWW");
  EXPECT_EQ(masked1, masked2);
  // A mask character of 0 turns masking off.
  SendMessageW(edit, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_NE(pixelsFor(L"iii"), pixelsFor(L"WWW"));
}

TEST_F(EditControlTest, NotificationsReachTheParentInOrder) {
  HWND edit = MakeEdit(0);
  Type(L"a");
  // Each change sends EN_UPDATE before EN_CHANGE.
  EXPECT_EQ(Notifications(), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
  Log().clear();
  SetWindowTextW(edit, L"new");
  EXPECT_EQ(Notifications(), (std::vector<UINT>{EN_UPDATE, EN_CHANGE}));
  // Setting the text from code leaves the modified flag clear.
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), FALSE);
  Log().clear();
  Key(VK_LEFT);  // a caret move is not a change
  EXPECT_TRUE(Notifications().empty());
  Type(L"b");
  // Typing sets the modified flag.
  EXPECT_EQ(SendMessageW(edit, EM_GETMODIFY, 0, 0), TRUE);
  Log().clear();
  SetFocus(parent_);
  Pump();
  EXPECT_EQ(Notifications(), (std::vector<UINT>{EN_KILLFOCUS}));
  Log().clear();
  SetFocus(edit);
  Pump();
  EXPECT_EQ(Notifications(), (std::vector<UINT>{EN_SETFOCUS}));
  // The parent is asked for the colours at each paint.
  bool askedColour = false;
  // Forces a paint so the parent is asked for the colours.
  InvalidateRect(edit, nullptr, FALSE);
  UpdateWindow(edit);
  for (const Recorded &r : Log())
    askedColour |= r.message == WM_CTLCOLOREDIT && reinterpret_cast<HWND>(r.lParam) == edit;
  EXPECT_TRUE(askedColour);
}

TEST_F(EditControlTest, TheMousePlacesTheCaretAndSelects) {
  HWND edit = MakeEdit(0, L"alpha beta gamma");
  // A click on a character's left edge puts the caret before it.
  const POINT at3 = Screen(edit, PointOfChar(edit, 3));
  // Press and release with no pump between still count as one click.
  platform::InputMouseButton(platform::MouseButton::Left, true, at3);
  platform::InputMouseButton(platform::MouseButton::Left, false, at3);
  Pump();
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{3}, DWORD{3}));

  // A drag selects from the press to the pointer.
  const POINT at6 = Screen(edit, PointOfChar(edit, 6));
  const POINT at10 = Screen(edit, PointOfChar(edit, 10));
  // The pointer moves to the press point first, so the press starts the drag from there.
  platform::InputMouseMove(at6);
  platform::InputMouseButton(platform::MouseButton::Left, true, at6);
  Pump();
  platform::InputMouseMove(at10);
  Pump();
  platform::InputMouseButton(platform::MouseButton::Left, false, at10);
  Pump();
  // In "alpha beta gamma", "beta" covers characters 6 to 9, so the selection is 6 to 10.
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{6}, DWORD{10}));
  // The selection became the primary selection.
  std::wstring primary;
  EXPECT_TRUE(platform::GetClipboardText(platform::ClipboardSelection::Primary, &primary));
  EXPECT_EQ(primary, L"beta");

  // Shift+click extends from the anchor.
  const POINT at16 = Screen(edit, PointOfChar(edit, 16));
  With(VK_SHIFT, [&] {
    // With Shift held, a click at 16, the end of the text, extends from the anchor at 6.
    platform::InputMouseButton(platform::MouseButton::Left, true, at16);
    platform::InputMouseButton(platform::MouseButton::Left, false, at16);
    Pump();
  });
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{6}, DWORD{16}));

  // A double click selects the word under the pointer (after the double-click
  // time).
  platform::offscreen::AdvanceTime(1000);
  const POINT at1 = Screen(edit, PointOfChar(edit, 1));
  for (int i = 0; i < 2; ++i) {
    platform::InputMouseButton(platform::MouseButton::Left, true, at1);
    platform::InputMouseButton(platform::MouseButton::Left, false, at1);
  }
  Pump();
  // A double click on character 1 selects the word "alpha", 0 to 5.
  EXPECT_EQ(Selection(edit), std::make_pair(DWORD{0}, DWORD{5}));
}

TEST_F(EditControlTest, TheMiddleButtonPastesThePrimarySelectionWhereItClicks) {
  HWND source = MakeEdit(0, L"copied", RECT{10, 50, 310, 74});
  HWND target = MakeEdit(0, L"[]", RECT{10, 100, 310, 124});
  SetFocus(source);
  Pump();
  // Selecting everything in the source makes "copied" the primary selection.
  Ctrl('A');  // selecting offers the primary selection
  const POINT between = Screen(target, PointOfChar(target, 1));
  // Character 1 of "[]" lies between the brackets, so the text is inserted there.
  platform::InputMouseButton(platform::MouseButton::Middle, true, between);
  platform::InputMouseButton(platform::MouseButton::Middle, false, between);
  Pump();
  EXPECT_EQ(Text(target), L"[copied]");
  // The middle click also moves the focus to the target.
  EXPECT_EQ(GetFocus(), target);
}

TEST_F(EditControlTest, MultiLineWrapsWordsToTheWidth) {
  HWND edit = MakeEdit(ES_MULTILINE, L"", RECT{10, 10, 110, 150});
  // 54 characters in a 100-pixel-wide edit.
  Type(L"several short words that cannot fit on one narrow line");
  const LRESULT lines = SendMessageW(edit, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(lines, 2);
  // Every wrapped line starts at a word: the character before a line's first is
  // a blank.
  for (int i = 1; i < 55; ++i) {
    const LRESULT here = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(i), 0);
    const LRESULT before = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(i - 1), 0);
    if (GET_Y_LPARAM(here) > GET_Y_LPARAM(before)) {
      wchar_t buffer[128] = {};
      GetWindowTextW(edit, buffer, 128);
      EXPECT_EQ(buffer[i - 1], L' ') << "line break before character " << i;
    }
  }
  // An edit with ES_AUTOHSCROLL keeps one line and scrolls instead.
  HWND scrolling = MakeEdit(ES_MULTILINE | ES_AUTOHSCROLL, L"", RECT{10, 160, 110, 190});
  Type(L"several short words that cannot fit on one narrow line");
  // With ES_AUTOHSCROLL the same text stays on one line.
  EXPECT_EQ(SendMessageW(scrolling, EM_GETLINECOUNT, 0, 0), 1);
}

// ---- Looks
// ---------------------------------------------------------------------------------

std::uint32_t Rgb(HWND top, int x, int y) { return platform::offscreen::PresentedPixel(top, x, y) & 0xFFFFFF; }

constexpr std::uint32_t kHighlightRgb = 0x0078D7;  // kEditHighlightColour as 0xRRGGBB

TEST_F(EditControlTest, TheCaretIsDrawnAtItsPlaceAndBlinks) {
  // The caret blinks only when AdvanceTime moves the clock.
  platform::offscreen::UseManualTime(true);
  HWND edit = MakeEdit(0, L"", RECT{10, 10, 310, 34});
  // Zero margins, and the edit's client x added to its 10-pixel offset in the parent, give the
  // caret's x in the parent.
  SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, 0);
  Type(L"ab");
  UpdateWindow(parent_);
  const LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, 2, 0);
  const int caretX = 10 + GET_X_LPARAM(at);
  // Row 18 lies within the 24-pixel-high edit's line of text.
  const int midY = 10 + 8;
  EXPECT_EQ(Rgb(parent_, caretX, midY), 0x000000u) << "caret drawn in the text colour";
  // Three pixels to the right is already background, so the caret is narrower than that.
  EXPECT_EQ(Rgb(parent_, caretX + 3, midY), 0xFFFFFFu) << "background right of the caret";
  // Half a blink period later it is off, and on again after the next.
  platform::offscreen::AdvanceTime(GetCaretBlinkTime());
  Pump();
  EXPECT_EQ(Rgb(parent_, caretX, midY), 0xFFFFFFu);
  platform::offscreen::AdvanceTime(GetCaretBlinkTime());
  Pump();
  EXPECT_EQ(Rgb(parent_, caretX, midY), 0x000000u);
  // Typing keeps it on: the blink restarts from the key.
  platform::offscreen::AdvanceTime(GetCaretBlinkTime() - 10);
  Type(L"c");
  platform::offscreen::AdvanceTime(20);
  Pump();
  const int newX = 10 + GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 3, 0));
  EXPECT_EQ(Rgb(parent_, newX, midY), 0x000000u);
  // Without the focus there is no caret.
  SetFocus(parent_);
  Pump();
  // Losing the focus removes the caret.
  EXPECT_EQ(Rgb(parent_, newX, midY), 0xFFFFFFu);
}

TEST_F(EditControlTest, TheSelectionIsHighlightedOnlyWhereSelectedAndWhileFocused) {
  HWND edit = MakeEdit(0, L"MMMMMMMM", RECT{10, 10, 310, 34});
  // Selects characters 2 to 4 (start 2, end 5).
  SendMessageW(edit, EM_SETSEL, 2, 5);
  UpdateWindow(parent_);
  auto highlightedColumns = [&] {
    std::vector<int> columns;
    for (int x = 10; x < 310; ++x) {
      // A column of the band counts when any of its pixels is the highlight
      // colour.
      for (int y = 10; y < 34; ++y) {
        if (Rgb(parent_, x, y) == kHighlightRgb) {
          columns.push_back(x - 10);
          break;
        }
      }
    }
    return columns;
  };
  const int from = GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 2, 0));
  const int to = GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, 5, 0));
  const std::vector<int> columns = highlightedColumns();
  ASSERT_FALSE(columns.empty());
  // The highlight must begin exactly at character 2's x and end one pixel before character 5's x.
  EXPECT_EQ(columns.front(), from);
  EXPECT_EQ(columns.back(), to - 1);
  // The column count equals the span, so the highlight has no gaps.
  EXPECT_EQ(static_cast<int>(columns.size()), to - from);
  SetFocus(parent_);
  Pump();
  // Without the focus, no column is highlighted.
  EXPECT_TRUE(highlightedColumns().empty());
}

}  // namespace
