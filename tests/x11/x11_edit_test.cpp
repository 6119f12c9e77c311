// The platform's "Edit" class on a real X server: text typed with xdotool
// (non-Latin letters included) arrives in it, and text travels through
// CLIPBOARD and PRIMARY between it and another X client (xclip), both ways.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/base/cstring.h"
#include "platform/core/backend.h"
#include "platform/core/clipboard.h"
#include "platform/core/edit_control.h"
#include "platform/core/window_api.h"
#include "x11_pump.h"
#include "x11_test_support.h"  // first: GoogleTest before Xlib

namespace x11test {
namespace {

std::wstring TextOf(HWND edit) {
  wchar_t buffer[256] = {};
  GetWindowTextW(edit, buffer, 256);
  return buffer;
}

class X11Edit : public XvfbTest {
 protected:
  void SetUp() override {
    XvfbTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    if (!Available("xclip")) GTEST_SKIP() << "xclip is not installed (tools/setup-debian.sh installs it)";
    ASSERT_NO_FATAL_FAILURE(InstallX11Backend());
    static int serial = 0;
    className_ = L"X11EditHost" + std::to_wstring(getpid()) + L"_" + std::to_wstring(++serial);
    WNDCLASSW wc{};
    wc.lpfnWndProc = &DefWindowProcW;
    wc.lpszClassName = className_.c_str();
    ASSERT_NE(RegisterClassW(&wc), 0);
    host_ = CreateWindowExW(0, className_.c_str(), L"edit host", WS_POPUP | WS_VISIBLE, 100, 100, 320, 120, nullptr,
                            nullptr, nullptr, nullptr);
    ASSERT_NE(host_, nullptr);
    edit_ = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 10, 10, 300, 24, host_, nullptr,
                            nullptr, nullptr);
    ASSERT_NE(edit_, nullptr);
    ASSERT_TRUE(PumpUntil([&] {
      Window w = FindByTitle("edit host");
      XWindowAttributes attributes{};
      return w != None && XGetWindowAttributes(observer(), w, &attributes) && attributes.map_state == IsViewable;
    }));
    SetForegroundWindow(host_);
    SetFocus(edit_);
    ASSERT_EQ(Tool({"xdotool", "mousemove", "--sync", "150", "125"}), 0);
    PumpUntil([] { return false; }, 100);
  }

  void TearDown() override {
    if (host_ != nullptr && IsWindow(host_)) DestroyWindow(host_);
    XvfbTest::TearDown();
  }

  // Puts what the shell command `producer` writes on `selection` ("clipboard" or "primary") with
  // xclip, and waits until xclip owns it: xclip's first process ends before the one it leaves in
  // the background has taken the selection.
  void OfferWithXclip(const std::string &producer, const char *selection) {
    const Atom atom = XInternAtom(observer(), selection[0] == 'c' ? "CLIPBOARD" : "PRIMARY", False);
    const Window before = XGetSelectionOwner(observer(), atom);
    ASSERT_EQ(Tool({"sh", "-c", producer + " | xclip -selection " + selection + " -i"}), 0);
    ASSERT_TRUE(WaitFor([&] {
      const Window owner = XGetSelectionOwner(observer(), atom);
      return owner != None && owner != before;
    })) << "xclip never took the "
        << selection << " selection";
  }

  static bool Available(const char *tool) {
    const std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
  }

  int Tool(std::vector<std::string> args, std::string *output = nullptr) {
    std::vector<const char *> argv;
    for (std::string &a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    return RunTool(server().display(), argv.data(), output);
  }

  // Runs a tool on another thread while this one keeps handling the display's
  // events (the tool may be waiting for an answer from this process); its exit
  // status.
  int ToolWhilePumping(std::vector<std::string> args, std::string *output = nullptr) {
    int status = -100;
    std::atomic<bool> done{false};
    std::thread worker([&] {
      status = Tool(args, output);
      done = true;
    });
    PumpUntil([&] { return done.load(); }, 15000);
    worker.join();
    return status;
  }

  std::wstring className_;
  HWND host_ = nullptr;
  HWND edit_ = nullptr;
};

TEST_F(X11Edit, TextTypedOnTheKeyboardArrivesIncludingOtherScripts) {
  // xdotool binds letters the keyboard map lacks (Cyrillic, Greek) to a spare
  // key for a moment.
  const std::string typed = "Hi \xd0\x96\xd0\xb8\xd0\xb2 \xce\xbb\xcf\x8c";  // "Hi Жив λό"
  const int status = ToolWhilePumping({"xdotool", "type", "--delay", "60", typed});
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(PumpUntil([&] { return TextOf(edit_) == platform::FromUtf8(typed); })) << platform::ToUtf8(TextOf(edit_));
  // Keys edit it as well: two Backspaces and a Home.
  EXPECT_EQ(ToolWhilePumping({"xdotool", "key", "--delay", "40", "BackSpace", "BackSpace", "Home", "x"}), 0);
  EXPECT_TRUE(PumpUntil([&] { return TextOf(edit_) == L"xHi \u0416\u0438\u0432 "; })) << platform::ToUtf8(TextOf(edit_));
}

TEST_F(X11Edit, ACopyPastesIntoAnotherClientAndTheSelectionIsPrimary) {
  SetWindowTextW(edit_, L"Gr\u00fc\u00dfe \u03bb \U0001F600");
  EXPECT_EQ(ToolWhilePumping({"xdotool", "key", "--delay", "40", "ctrl+a", "ctrl+c"}), 0);
  PumpUntil([] { return false; }, 100);
  std::string pasted;
  EXPECT_EQ(ToolWhilePumping({"xclip", "-o", "-selection", "clipboard"}, &pasted), 0);
  EXPECT_EQ(pasted,
            "Gr\xc3\xbc\xc3\x9f"
            "e \xce\xbb \xf0\x9f\x98\x80");
  std::string primary;
  EXPECT_EQ(ToolWhilePumping({"xclip", "-o", "-selection", "primary"}, &primary), 0);
  EXPECT_EQ(primary, pasted) << "Ctrl+A selected everything, which is the primary selection";
  // A client that knows only Latin-1 gets what Latin-1 holds.
  std::string latin1;
  EXPECT_EQ(ToolWhilePumping({"xclip", "-o", "-selection", "clipboard", "-target", "STRING"}, &latin1), 0);
  EXPECT_EQ(latin1,
            "Gr\xfc\xdf"
            "e ? ?");
}

TEST_F(X11Edit, TextCopiedInAnotherClientPastesWithCtrlVAndTheMiddleButton) {
  // xclip stays in the background serving the selection until it is taken or
  // the server ends.
  OfferWithXclip("printf '%s' 'from \xce\xb1'", "clipboard");
  EXPECT_EQ(ToolWhilePumping({"xdotool", "key", "--delay", "40", "ctrl+v"}), 0);
  EXPECT_TRUE(PumpUntil([&] { return TextOf(edit_) == L"from \u03b1"; })) << platform::ToUtf8(TextOf(edit_));

  OfferWithXclip("printf '%s' '[mid]'", "primary");
  // The middle button pastes the primary selection where it clicks: at the
  // start here.
  EXPECT_EQ(ToolWhilePumping({"xdotool", "mousemove", "--sync", "111", "120", "click", "2"}), 0);
  EXPECT_TRUE(PumpUntil([&] { return TextOf(edit_) == L"[mid]from \u03b1"; })) << platform::ToUtf8(TextOf(edit_));
}

// A text of megabytes comes from its owner in pieces (INCR); all of it arrives, and Ctrl+V puts
// as much into the edit box as its limit of 30,000 takes.
TEST_F(X11Edit, ALargeSelectionArrivesWholeAndPastesUpToTheLimit) {
  OfferWithXclip("{ printf 'BEGIN'; head -c 3000000 /dev/zero | tr '\\0' 'x'; printf 'END'; }", "clipboard");
  std::wstring text;
  ASSERT_TRUE(platform::GetClipboardText(platform::ClipboardSelection::Clipboard, &text));
  EXPECT_EQ(text.size(), 3000008u);
  EXPECT_EQ(text.substr(0, 6), L"BEGINx");
  EXPECT_EQ(text.substr(text.size() - 4), L"xEND");

  EXPECT_EQ(ToolWhilePumping({"xdotool", "key", "--delay", "40", "ctrl+v"}), 0);
  EXPECT_TRUE(PumpUntil([&] { return GetWindowTextLengthW(edit_) == 30000; })) << GetWindowTextLengthW(edit_);
  EXPECT_EQ(TextOf(edit_).substr(0, 6), L"BEGINx");
}

// Ours goes in one property: a text larger than the server lets one request carry is refused, so
// the client that asks fails plainly instead of taking an empty text for the selection.
TEST_F(X11Edit, OurSelectionTooLargeForOnePropertyIsRefused) {
  ASSERT_TRUE(platform::SetClipboardText(platform::ClipboardSelection::Clipboard, std::wstring(17u << 20, L'y')));
  std::string pasted;
  EXPECT_NE(ToolWhilePumping({"xclip", "-o", "-selection", "clipboard"}, &pasted), 0);
  EXPECT_TRUE(pasted.empty()) << pasted.size();
  // The connection is still good: a text of ordinary size goes across.
  ASSERT_TRUE(platform::SetClipboardText(platform::ClipboardSelection::Clipboard, L"small"));
  EXPECT_EQ(ToolWhilePumping({"xclip", "-o", "-selection", "clipboard"}, &pasted), 0);
  EXPECT_EQ(pasted, "small");
}

}  // namespace
}  // namespace x11test
