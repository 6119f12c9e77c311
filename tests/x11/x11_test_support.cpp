/*
 * Supplies the fixtures the x11 tests build on: XvfbTest starts a private Xvfb for each test,
 * points DISPLAY and VQ_BACKEND at it and opens an observer connection of its own, and
 * X11ToolkitTest adds installing the x11 backend and starting and ending the toolkit around that.
 * Every property, geometry and title helper queries through the observer, so it sees what the
 * server holds, as another client would, and not the backend's own view. The helpers need SetUp to
 * have run, since observer_ is null until then. TearDown closes the observer before the server
 * stops.
 */
#include "x11_test_support.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <stdlib.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/core/backend.h"
#include "platform/x11/x11.h"
#include "x11_click_dialog.h"
#include "x11_pump.h"

namespace x11test {

void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::uint32_t PixelAt(Display* display, Window window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  // 0xFFFFFFFF lies outside the masked 24-bit range, so a failed read can never be mistaken for a
  // real colour.
  if (image == nullptr) return 0xFFFFFFFFu;
  const auto pixel = static_cast<std::uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFFu;
  XDestroyImage(image);
  return pixel;
}

// A missing Xvfb skips the test instead of failing it. The environment is set before the platform
// is first used, because its backend is chosen at that first use from these two variables.
void XvfbTest::SetUp() {
  if (!XvfbServer::Available()) GTEST_SKIP() << "Xvfb is not installed (tools/setup-debian.sh installs it)";
  std::string error;
  ASSERT_TRUE(server_.Start(&error)) << error;
  // The platform opens $DISPLAY; the backend is chosen explicitly.
  setenv("DISPLAY", server_.display().c_str(), 1);
  setenv("VQ_BACKEND", "x11", 1);
  // A second, separate Xlib connection to the same server; the backend opens its own.
  observer_ = XOpenDisplay(server_.display().c_str());
  ASSERT_NE(observer_, nullptr) << "cannot connect to " << server_.display();
}

void XvfbTest::TearDown() {
  // The observer goes before the server stops, so it is not left connected to a server that is
  // gone.
  if (observer_ != nullptr) XCloseDisplay(observer_);
  observer_ = nullptr;
  server_.Stop();
}

int XvfbTest::Xdotool(const std::vector<std::string>& args) {
  // argv must end in a null pointer; the c_str pointers stay valid because args outlives the
  // RunTool call.
  std::vector<const char*> argv{"xdotool"};
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  return RunTool(server_.display(), argv.data());
}

void XvfbTest::InstallX11Backend() {
  std::unique_ptr<platform::Backend> backend = platform::CreateX11Backend();
  ASSERT_NE(backend, nullptr);
  platform::InstallBackend(std::move(backend));
}

void X11ToolkitTest::SetUp() {
  XvfbTest::SetUp();
  // Each step stops at a skip or fatal failure, so started_ becomes true only after StartToolkit
  // ran, and TearDown ends the toolkit only in that case.
  if (IsSkipped() || HasFatalFailure()) return;
  InstallX11Backend();
  if (HasFatalFailure()) return;
  StartToolkit();
  started_ = true;
}

void X11ToolkitTest::TearDown() {
  if (started_) {
    // One pump handles what is still queued before the toolkit ends and the server stops.
    PumpOnce();
    EndToolkit();
    started_ = false;
  }
  XvfbTest::TearDown();
}

void XvfbTest::CloseObserver() {
  if (observer_ != nullptr) XCloseDisplay(observer_);
  observer_ = nullptr;
}

std::vector<long> XvfbTest::LongsOf(Window window, const char* property) {
  std::vector<long> values;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  Atom atom = XInternAtom(observer_, property, False);
  // Asks for up to 1024 items of any type; a missing property, or one not in format 32, gives an
  // empty vector.
  if (XGetWindowProperty(observer_, window, atom, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                         &remaining, &data) == Success &&
      data != nullptr) {
    // Xlib hands format-32 data back as an array of long, whatever the platform's long width,
    // which is why it is read as long here.
    if (format == 32) values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    XFree(data);
  }
  return values;
}

std::vector<std::string> XvfbTest::AtomNamesOf(Window window, const char* property) {
  std::vector<std::string> names;
  // Each value is taken as an atom; values the server cannot name are left out.
  for (long atom : LongsOf(window, property)) {
    char* name = XGetAtomName(observer_, static_cast<Atom>(atom));
    if (name != nullptr) {
      names.emplace_back(name);
      XFree(name);
    }
  }
  return names;
}

std::string XvfbTest::StringOf(Window window, const char* property) {
  std::string value;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, remaining = 0;
  unsigned char* data = nullptr;
  Atom atom = XInternAtom(observer_, property, False);
  // The length is counted in 32-bit units, so up to 16384 bytes are read; only format-8 data is
  // kept, copied by count, with no terminator needed.
  if (XGetWindowProperty(observer_, window, atom, 0, 4096, False, AnyPropertyType, &type, &format, &count,
                         &remaining, &data) == Success &&
      data != nullptr) {
    if (format == 8) value.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return value;
}

XRectangle XvfbTest::GeometryOf(Window window) {
  XWindowAttributes attributes{};
  XGetWindowAttributes(observer_, window, &attributes);
  int x = 0, y = 0;
  Window child = None;
  // The size comes from the attributes, the position from translating the window's origin into
  // root coordinates, giving a screen position. If a call fails the fields stay zero.
  XTranslateCoordinates(observer_, window, DefaultRootWindow(observer_), 0, 0, &x, &y, &child);
  return XRectangle{static_cast<short>(x), static_cast<short>(y), static_cast<unsigned short>(attributes.width),
                    static_cast<unsigned short>(attributes.height)};
}

Window XvfbTest::FindByTitle(const std::string& title) {
  Window root = None, parent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = None;
  if (XQueryTree(observer_, DefaultRootWindow(observer_), &root, &parent, &children, &count)) {
    // Scans only the root's direct children and stops at the first match on _NET_WM_NAME.
    for (unsigned int i = 0; i < count && found == None; ++i) {
      if (StringOf(children[i], "_NET_WM_NAME") == title) found = children[i];
    }
    if (children != nullptr) XFree(children);
  }
  return found;
}

}  // namespace x11test
