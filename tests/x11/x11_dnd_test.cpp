// Drag and drop with another program over XDND on Xvfb: a Zelvo picture dragged (with the real
// pointer, through xdotool) onto a peer program's window arrives there as a PNG of the picture's
// pixels; file lists and pictures dropped by the peer arrive in the Zelvo window; malformed
// messages and oversized, stalled or broken offers from the peer are refused and the window
// goes on working.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/window_api.h"
#include "x11_pump.h"
#include "x11_click_dialog.h"
#include "x11_dnd_dialog.h"
#include "x11_test_support.h"  // first: GoogleTest before Xlib

extern char** environ;

namespace x11test {
namespace {

// The peer program, running beside the test; its output lines are collected as they come.
class Peer {
 public:
  explicit Peer(const std::vector<std::string>& args) {
    std::vector<const char*> argv{X11_DND_PEER};
    for (const std::string& a : args) argv.push_back(a.c_str());
    argv.push_back(nullptr);
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    fd_ = fds[0];
    fcntl(fd_, F_SETFL, O_NONBLOCK);
  }
  ~Peer() {
    if (pid_ > 0 && !Exited()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  bool Running() const { return pid_ > 0; }
  // Whether it has ended (its exit code in code()).
  bool Exited() {
    Read();
    if (exited_) return true;
    int status = 0;
    if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
      exited_ = true;
      code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      Read();
    }
    return exited_;
  }
  int code() const { return code_; }
  std::vector<std::string> Lines() {
    Read();
    std::lock_guard<std::mutex> guard(lock_);
    return lines_;
  }
  bool Said(const std::string& line) {
    for (const std::string& l : Lines()) {
      if (l == line) return true;
    }
    return false;
  }

 private:
  void Read() {
    std::lock_guard<std::mutex> guard(lock_);
    char buffer[4096];
    ssize_t n;
    while (fd_ >= 0 && (n = read(fd_, buffer, sizeof buffer)) > 0) partial_.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = partial_.find('\n')) != std::string::npos) {
      lines_.push_back(partial_.substr(0, end));
      partial_.erase(0, end + 1);
    }
  }
  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
  int code_ = -1;
  std::mutex lock_;
  std::string partial_;
  std::vector<std::string> lines_;
};

class X11Dnd : public X11ToolkitTest {
 protected:
  void SetUp() override {
    X11ToolkitTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    folder_ = "/tmp/vq-x11-dnd-XXXXXX";
    ASSERT_NE(mkdtemp(folder_.data()), nullptr);
  }
  void TearDown() override {
    X11ToolkitTest::TearDown();
    if (!folder_.empty()) {
      const std::string command = "rm -rf '" + folder_ + "'";
      if (std::system(command.c_str()) != 0) ADD_FAILURE() << "cannot remove " << folder_;
    }
  }
  // Shows the dialog at (100, 100), 300 x 200, and returns its X window.
  Window Show(DndDialog& dialog, const std::string& title) {
    // Each test has its own server; the pointer starts where no window is.
    Xdotool({"mousemove", "5", "5"});
    EXPECT_TRUE(dialog.Create(std::wstring(title.begin(), title.end()), 100, 100, 300, 200));
    Window window = None;
    EXPECT_TRUE(PumpUntil([&] {
      window = FindByTitle(title);
      XWindowAttributes attributes{};
      return window != None && XGetWindowAttributes(observer(), window, &attributes) &&
             attributes.map_state == IsViewable;
    }));
    return window;
  }
  // Runs the peer as a drag source onto `window` at root (x, y) and waits for it to end.
  std::unique_ptr<Peer> DropFromPeer(Window window, int x, int y, std::vector<std::string> offer) {
    std::vector<std::string> args{"source", std::to_string(window), std::to_string(x), std::to_string(y)};
    args.insert(args.end(), offer.begin(), offer.end());
    auto peer = std::make_unique<Peer>(args);
    EXPECT_TRUE(peer->Running());
    EXPECT_TRUE(PumpUntil([&] { return peer->Exited(); }, 30000));
    EXPECT_EQ(peer->code(), 0);
    return peer;
  }

  std::string folder_;
};

TEST_F(X11Dnd, DraggingThePictureToAnotherProgramDeliversItsPixelsAsPng) {
  DndDialog dialog;
  ASSERT_NE(Show(dialog, "dnd source"), static_cast<Window>(None));
  const std::string out = folder_ + "/dropped.png";
  // The peer's window is level with the picture, so one long move starts the drag.
  Peer peer({"target", "500", "100", out});
  ASSERT_TRUE(PumpUntil([&] { return !peer.Lines().empty() || peer.Exited(); }));
  ASSERT_EQ(peer.Lines().at(0).rfind("ready", 0), 0u);

  // The user's hand: press on the picture, wait until the window took the press, move onto the
  // peer, wait until the peer hears of the drag, release.
  std::atomic<int> handFailed{0};
  std::thread hand([&] {
    auto waitFor = [](auto done) {
      for (int i = 0; i < 1000 && !done(); ++i) SleepMs(10);
      return done();
    };
    if (Xdotool({"mousemove", "150", "140", "mousedown", "1"}) != 0) handFailed = 1;
    if (!waitFor([&] { return dialog.PicturePressed().load(); })) handFailed = 2;
    if (Xdotool({"mousemove", "600", "140"}) != 0) handFailed = 3;
    if (!waitFor([&] { return peer.Said("position"); })) handFailed = 4;
    if (Xdotool({"mousemove", "610", "140", "mouseup", "1"}) != 0) handFailed = 5;
  });
  EXPECT_TRUE(PumpUntil([&] { return peer.Exited(); }, 30000)) << "the peer never saw a drop";
  hand.join();
  ASSERT_EQ(handFailed.load(), 0);
  EXPECT_EQ(peer.code(), 0);
  EXPECT_TRUE(peer.Said("finished"));

  std::ifstream in(out, std::ios::binary);
  const std::vector<std::uint8_t> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  DndDialog::Picture picture;
  ASSERT_TRUE(DecodePicture(png, &picture)) << png.size() << " bytes are not a PNG";
  EXPECT_EQ(picture.width, DndDialog::kRight - DndDialog::kLeft);
  EXPECT_EQ(picture.height, DndDialog::kBottom - DndDialog::kTop);
  size_t wrong = 0;
  for (std::uint32_t pixel : picture.pixels) wrong += pixel != DndDialog::kColour;
  EXPECT_EQ(wrong, 0u) << "of " << picture.pixels.size() << " pixels differ from the picture's colour";
  // The drag image went with the drag: with the peer gone, the dialog is the only window shown.
  auto shownWindows = [&] {
    Window root = None, parent = None, *children = nullptr;
    unsigned count = 0, shown = 0;
    XQueryTree(observer(), DefaultRootWindow(observer()), &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(observer(), children[i], &attributes) && attributes.map_state == IsViewable) ++shown;
    }
    if (children != nullptr) XFree(children);
    return shown;
  };
  EXPECT_TRUE(PumpUntil([&] { return shownWindows() == 1; })) << shownWindows() << " windows shown";
}

TEST_F(X11Dnd, FilesAndPicturesDroppedByAnotherProgramArrive) {
  DndDialog dialog;
  const Window window = Show(dialog, "dnd target");
  ASSERT_NE(window, static_cast<Window>(None));
  const std::string picture = folder_ + "/a picture.png", notes = folder_ + "/notes.txt";
  ASSERT_TRUE(WritePng(picture, 300, 2, 0xFF20C040u));
  std::ifstream pictureFile(picture, std::ios::binary | std::ios::ate);
  ASSERT_GT(pictureFile.tellg(), 48) << "the incremental transfer below takes several 16-byte pieces";
  std::ofstream(notes) << "notes";

  auto files = DropFromPeer(window, 250, 180, {"files", picture, notes});
  EXPECT_TRUE(files->Said("status accept=1"));
  EXPECT_TRUE(files->Said("finished accepted=1"));
  const std::vector<std::vector<std::wstring>> expected{
      {std::wstring(picture.begin(), picture.end()), std::wstring(notes.begin(), notes.end())}};
  EXPECT_EQ(dialog.Files(), expected);
  int x = 0, y = 0;
  dialog.LastRelease(&x, &y);
  EXPECT_EQ(x, 150);  // the drop's place in the window
  EXPECT_EQ(y, 80);

  auto png = DropFromPeer(window, 200, 150, {"png", picture});
  EXPECT_TRUE(png->Said("finished accepted=1"));
  // The same PNG in pieces of an incremental transfer.
  auto pieces = DropFromPeer(window, 200, 150, {"incr-png", picture});
  EXPECT_TRUE(pieces->Said("finished accepted=1"));
  // The first file of the list was a picture, then the PNG itself twice: three pictures.
  const auto pictures = dialog.Pictures();
  ASSERT_EQ(pictures.size(), 3u);
  for (const auto& p : pictures) {
    EXPECT_EQ(p.width, 300);
    EXPECT_EQ(p.height, 2);
    size_t wrong = 0;
    for (std::uint32_t pixel : p.pixels) wrong += pixel != 0xFF20C040u;
    EXPECT_EQ(wrong, 0u);
  }
}

TEST_F(X11Dnd, MalformedMessagesAndBadOffersAreRefused) {
  DndDialog dialog;
  const Window window = Show(dialog, "dnd refusals");
  ASSERT_NE(window, static_cast<Window>(None));

  // Out of order, malformed and hostile messages, each with what must come back.
  Peer malformed({"malformed", std::to_string(window), "200", "150"});
  ASSERT_TRUE(PumpUntil([&] { return malformed.Exited(); }, 40000));
  EXPECT_EQ(malformed.code(), 0);
  const std::map<std::string, std::string> expected{
      {"position-without-enter", "status accept=0"},
      {"drop-without-enter", "finished accepted=0"},
      {"version-2-enter", "status accept=0"},
      {"format-8-position", "silent"},
      {"type-list-missing", "status accept=0"},
      {"type-list-huge-of-junk", "status accept=0"},
      {"drop-from-another-source", "finished accepted=0"},
      {"source-window-gone", "silent"},
      {"position-far-outside", "status accept=0"},
      {"unknown-action-only-text", "status accept=0"},
  };
  std::map<std::string, std::string> seen;
  for (const std::string& line : malformed.Lines()) {
    const size_t space = line.find(' ');
    if (space != std::string::npos) seen[line.substr(0, space)] = line.substr(space + 1);
  }
  EXPECT_EQ(seen, expected);

  // Offers that are too large, stalled, broken or lying; none may bring anything in.
  const std::string junk = folder_ + "/junk.png", bomb = folder_ + "/bomb.png";
  std::ofstream(junk) << "\x89PNG\r\n\x1a\n but nothing a decoder can use";
  {
    // A valid PNG signature and header chunk declaring 100000 x 100000 pixels.
    std::ofstream out(bomb, std::ios::binary);
    const unsigned char header[] = {0x89, 'P',  'N',  'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R', 0,
                                    1,    0x86, 0xA0, 0,   1,    0x86, 0xA0, 8,    6, 0, 0, 0,  0,   0,   0,   0};
    out.write(reinterpret_cast<const char*>(header), sizeof header);
  }
  struct Offer {
    std::vector<std::string> args;
    const char* finished;
  } offers[] = {
      {{"incr-huge"}, "finished accepted=0"},
      {{"incr-flood"}, "finished accepted=0"},
      {{"stall"}, "finished accepted=0"},
      {{"png", junk}, "finished accepted=0"},
      {{"png", bomb}, "finished accepted=0"},
      {{"urilist", "http://example.org/a\r\n#comment\r\nfile://elsewhere/b\r\nfile:///bad%zz\r\nfile:///nul%00\r\n"},
       "finished accepted=0"},
  };
  bool flooded = false;
  for (const Offer& offer : offers) {
    auto peer = DropFromPeer(window, 200, 150, offer.args);
    EXPECT_TRUE(peer->Said(offer.finished)) << offer.args[0];
    for (const std::string& line : peer->Lines()) {
      // The flood is taken up to the limit (64 pieces of 1 MiB) and stopped there, long before
      // its own end (200): a few pieces are in flight when it is refused.
      if (line.rfind("pieces ", 0) == 0) {
        EXPECT_LE(std::stoi(line.substr(7)), 68) << line;
        EXPECT_GE(std::stoi(line.substr(7)), 64) << line;
        flooded = true;
      }
    }
  }
  EXPECT_TRUE(flooded) << "the flood reached the window";
  EXPECT_TRUE(dialog.Pictures().empty());
  EXPECT_TRUE(dialog.Files().empty());

  // After all that the window still takes a good drop; percent escapes are decoded.
  const std::string named = folder_ + "/with space.txt";
  std::ofstream(named) << "x";
  std::string escaped = folder_ + "/with%20space.txt";
  auto good = DropFromPeer(window, 200, 150, {"urilist", "file://" + escaped + "\r\nhttp://example.org/skip\r\n"});
  EXPECT_TRUE(good->Said("finished accepted=1"));
  const std::vector<std::vector<std::wstring>> files{{std::wstring(named.begin(), named.end())}};
  EXPECT_EQ(dialog.Files(), files);
}

}  // namespace
}  // namespace x11test
