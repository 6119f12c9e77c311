// The program's message box on Xvfb, answered with the real pointer: xdotool clicks YES or NO
// once the box shows its skin on the server, and ShowMessageBox returns the answer.
#include "x11_test_support.h"  // first: GoogleTest before Xlib

#include <X11/Xutil.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/backend.h"
#include "x11_click_dialog.h"
#include "x11_program_box.h"

namespace x11test {
namespace {

// The frost-blue line along the top edge of img_msgbox_bkg.png.
constexpr std::uint32_t kTopLine = 0x3AA7D6;

struct Answer {
  const char *name;
  int x, y;  // a client point inside the button
  unsigned result;
};
void PrintTo(const Answer &answer, std::ostream *out) { *out << answer.name; }

class X11MessageBox : public X11ToolkitTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(X11MessageBox, ARealClickAnswersTheQuestion) {
  const Answer answer = GetParam();
  std::atomic<bool> returned{false};
  bool shown = false;
  XRectangle at{};
  int clicked = -1;
  // The user's hand, on a thread of its own while this one waits inside the box's modal loop:
  // once the box shows its skin, the pointer moves onto the button and clicks.
  std::thread hand([&] {
    while (!returned.load() && !shown) {
      const Window box = FindByTitle("MessageBox");
      shown = box != None && PixelAt(observer(), box, 190, 1) == kTopLine;
      if (shown) at = GeometryOf(box);
      if (!shown) SleepMs(20);
    }
    if (!shown) return;
    std::vector<std::string> args{
        "xdotool", "mousemove", std::to_string(at.x + answer.x), std::to_string(at.y + answer.y), "click", "1"};
    std::vector<const char *> argv;
    for (const std::string &a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    clicked = RunTool(server().display(), argv.data());
  });
  const unsigned result = ShowProgramMessageBox(L"Detected the latest version:v1.0.0.22, update now?",
                                                L"Velmora Quillon Software Updates", 4);
  returned.store(true);
  hand.join();
  ASSERT_TRUE(shown) << "the box appeared with its skin (img_msgbox_bkg.png next to the test program)";
  EXPECT_EQ(clicked, 0);
  EXPECT_EQ(result, answer.result);
  // Centred on the 1280 x 800 screen (no desktop panels on Xvfb).
  EXPECT_EQ(at.x, (1280 - 380) / 2);
  EXPECT_EQ(at.y, (800 - 200) / 2);
  EXPECT_EQ(FindByTitle("MessageBox"), static_cast<Window>(None)) << "gone from the server";
}

INSTANTIATE_TEST_SUITE_P(Window, X11MessageBox,
                         ::testing::Values(Answer{"Yes", 120, 155, 1}, Answer{"No", 260, 155, 2}),
                         [](const ::testing::TestParamInfo<Answer> &info) { return std::string(info.param.name); });

}  // namespace
}  // namespace x11test
