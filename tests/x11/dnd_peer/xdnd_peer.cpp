// A small XDND peer for the x11 tests, another program on the same display.
//
//   xdnd_peer target X Y OUTFILE
//       A 200 x 200 XdndAware window at (X, Y). Prints "ready" once mapped, "position" at the
//       first position message, takes image/png at the drop, writes the bytes to OUTFILE, answers
//       XdndFinished and prints "finished". Exit 0 after a drop, 2 when nothing came in 20 s.
//   xdnd_peer source WINDOW X Y MODE [ARG...]
//       Drags to WINDOW (an XdndAware window) at root point (X, Y) by sending the messages
//       directly. Modes: files PATH... (text/uri-list), urilist TEXT (raw list), png FILE
//       (image/png with the file's bytes), incr-png FILE (the same in INCR pieces), incr-huge (an INCR transfer
//       announcing 1 GiB), incr-flood (INCR announcing 1000 bytes, then 1 MiB pieces without end), stall (never answers
//       the data request). Prints "status accept=A" and "finished accepted=A" and exits 0; 3 when the target never
//       finished.
//   xdnd_peer malformed WINDOW X Y
//       Sends malformed and out-of-order messages and prints one line per case with what came
//       back ("<case> status accept=A", "<case> finished accepted=A" or "<case> silent").
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

Display* d = nullptr;

Atom A(const char* name) { return XInternAtom(d, name, False); }

long NowMs() {
  return static_cast<long>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

// Waits up to `ms` for any event; false on timeout.
bool NextEvent(XEvent* event, int ms) {
  const long end = NowMs() + ms;
  for (;;) {
    if (XPending(d) > 0) {
      XNextEvent(d, event);
      return true;
    }
    const long left = end - NowMs();
    if (left <= 0) return false;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    poll(&fd, 1, static_cast<int>(left));
  }
}

void Send(Window to, Atom type, long l0, long l1, long l2, long l3, long l4, int format = 32) {
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = to;
  e.xclient.message_type = type;
  e.xclient.format = format;
  e.xclient.data.l[0] = l0;
  e.xclient.data.l[1] = l1;
  e.xclient.data.l[2] = l2;
  e.xclient.data.l[3] = l3;
  e.xclient.data.l[4] = l4;
  XSendEvent(d, to, False, NoEventMask, &e);
  XFlush(d);
}

void Say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

int ErrorHandler(Display*, XErrorEvent*) { return 0; }

// ---------------------------------------------------------------- target

int RunTarget(int x, int y, const char* outFile) {
  XSetWindowAttributes attributes{};
  attributes.event_mask = PropertyChangeMask | StructureNotifyMask;
  attributes.override_redirect = True;
  attributes.background_pixel = 0x808080;
  Window w = XCreateWindow(d, DefaultRootWindow(d), x, y, 200, 200, 0, CopyFromParent, InputOutput, CopyFromParent,
                           CWEventMask | CWOverrideRedirect | CWBackPixel, &attributes);
  long version = 5;
  XChangeProperty(d, w, A("XdndAware"), XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&version), 1);
  XMapRaised(d, w);
  XEvent e;
  for (;;) {
    if (!NextEvent(&e, 20000)) return 2;
    if (e.type == MapNotify) break;
  }
  Say("ready " + std::to_string(w));
  Window source = None;
  bool offered = false, saidPosition = false;
  for (;;) {
    if (!NextEvent(&e, 20000)) return 2;
    if (e.type != ClientMessage) continue;
    const Atom type = e.xclient.message_type;
    if (type == A("XdndEnter")) {
      source = static_cast<Window>(e.xclient.data.l[0]);
      offered = false;
      for (int i = 2; i < 5; ++i) offered = offered || static_cast<Atom>(e.xclient.data.l[i]) == A("image/png");
    } else if (type == A("XdndPosition")) {
      if (!saidPosition) Say("position");
      saidPosition = true;
      Send(source, A("XdndStatus"), static_cast<long>(w), offered ? 1 : 0, 0, 0,
           offered ? static_cast<long>(A("XdndActionCopy")) : None);
    } else if (type == A("XdndLeave")) {
      Say("leave");
      source = None;
    } else if (type == A("XdndDrop")) {
      XConvertSelection(d, A("XdndSelection"), A("image/png"), A("PEER_DATA"), w,
                        static_cast<Time>(e.xclient.data.l[2]));
      XFlush(d);
      XEvent n;
      bool got = false;
      while (NextEvent(&n, 5000)) {
        if (n.type == SelectionNotify) {
          got = n.xselection.property != None;
          break;
        }
      }
      std::vector<unsigned char> bytes;
      if (got) {
        Atom actual;
        int format;
        unsigned long count, after;
        unsigned char* data = nullptr;
        XGetWindowProperty(d, w, A("PEER_DATA"), 0, 16 * 1024 * 1024, True, AnyPropertyType, &actual, &format, &count,
                           &after, &data);
        if (data != nullptr) {
          bytes.assign(data, data + count);
          XFree(data);
        }
      }
      std::ofstream(outFile, std::ios::binary)
          .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
      Send(source, A("XdndFinished"), static_cast<long>(w), bytes.empty() ? 0 : 1,
           bytes.empty() ? None : static_cast<long>(A("XdndActionCopy")), 0, 0);
      Say("finished");
      return 0;
    }
  }
}

// ---------------------------------------------------------------- source

struct Offer {
  Atom type = None;
  std::vector<unsigned char> bytes;
  enum class Kind { Plain, IncrPieces, IncrHuge, IncrFlood, Stall } kind = Kind::Plain;
};

// Answers one data request of the target; false when the flood or the transfer ended badly.
void Answer(const XSelectionRequestEvent& request, const Offer& offer) {
  XEvent reply{};
  reply.xselection.type = SelectionNotify;
  reply.xselection.requestor = request.requestor;
  reply.xselection.selection = request.selection;
  reply.xselection.target = request.target;
  reply.xselection.time = request.time;
  reply.xselection.property = None;
  if (offer.kind == Offer::Kind::Stall) return;
  if (request.target == offer.type) {
    reply.xselection.property = request.property;
    if (offer.kind == Offer::Kind::Plain) {
      XChangeProperty(d, request.requestor, request.property, offer.type, 8, PropModeReplace, offer.bytes.data(),
                      static_cast<int>(offer.bytes.size()));
    } else {
      long announced = offer.kind == Offer::Kind::IncrHuge     ? 1024L * 1024 * 1024
                       : offer.kind == Offer::Kind::IncrPieces ? static_cast<long>(offer.bytes.size())
                                                               : 1000;
      XSelectInput(d, request.requestor, PropertyChangeMask);
      XChangeProperty(d, request.requestor, request.property, A("INCR"), 32, PropModeReplace,
                      reinterpret_cast<unsigned char*>(&announced), 1);
    }
  }
  XSendEvent(d, request.requestor, False, NoEventMask, &reply);
  XFlush(d);
  if (reply.xselection.property == None) return;
  if (offer.kind == Offer::Kind::IncrPieces) {
    // The bytes in pieces of 16, each when the last was taken, then an empty piece.
    std::size_t at = 0;
    XEvent e;
    while (NextEvent(&e, 5000)) {
      if (e.type != PropertyNotify || e.xproperty.window != request.requestor || e.xproperty.atom != request.property ||
          e.xproperty.state != PropertyDelete) {
        continue;
      }
      const std::size_t n = std::min<std::size_t>(16, offer.bytes.size() - at);
      XChangeProperty(d, request.requestor, request.property, offer.type, 8, PropModeReplace, offer.bytes.data() + at,
                      static_cast<int>(n));
      XFlush(d);
      at += n;
      if (n == 0) break;
    }
    return;
  }
  if (offer.kind != Offer::Kind::IncrFlood) return;
  // Pieces of 1 MiB for as long as the target takes them (it should stop at its limit).
  std::vector<unsigned char> piece(1024 * 1024, 0x5A);
  int sent = 0;
  XEvent e;
  while (sent < 200 && NextEvent(&e, 5000)) {
    if (e.type == ClientMessage && e.xclient.message_type == A("XdndFinished")) {
      XPutBackEvent(d, &e);
      break;
    }
    if (e.type == PropertyNotify && e.xproperty.window == request.requestor && e.xproperty.atom == request.property &&
        e.xproperty.state == PropertyDelete) {
      XChangeProperty(d, request.requestor, request.property, offer.type, 8, PropModeReplace, piece.data(),
                      static_cast<int>(piece.size()));
      XFlush(d);
      ++sent;
    }
  }
  Say("pieces " + std::to_string(sent));
}

Window MakeSourceWindow() {
  XSetWindowAttributes attributes{};
  return XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly, CopyFromParent, 0, &attributes);
}

int RunSource(Window target, int x, int y, const Offer& offer) {
  Window me = MakeSourceWindow();
  XSetSelectionOwner(d, A("XdndSelection"), me, CurrentTime);
  Send(target, A("XdndEnter"), static_cast<long>(me), 5L << 24, static_cast<long>(offer.type), 0, 0);
  Send(target, A("XdndPosition"), static_cast<long>(me), 0, (x << 16) | y, CurrentTime,
       static_cast<long>(A("XdndActionCopy")));
  XEvent e;
  bool accepted = false, status = false;
  while (!status && NextEvent(&e, 10000)) {
    if (e.type == ClientMessage && e.xclient.message_type == A("XdndStatus")) {
      status = true;
      accepted = (e.xclient.data.l[1] & 1) != 0;
    } else if (e.type == SelectionRequest) {
      Answer(e.xselectionrequest, offer);
    }
  }
  Say(std::string("status accept=") + (accepted ? "1" : "0"));
  if (!accepted) {
    Send(target, A("XdndLeave"), static_cast<long>(me), 0, 0, 0, 0);
    return 0;
  }
  Send(target, A("XdndDrop"), static_cast<long>(me), 0, CurrentTime, 0, 0);
  while (NextEvent(&e, 15000)) {
    if (e.type == SelectionRequest) Answer(e.xselectionrequest, offer);
    if (e.type == ClientMessage && e.xclient.message_type == A("XdndFinished")) {
      Say(std::string("finished accepted=") + ((e.xclient.data.l[1] & 1) ? "1" : "0"));
      return 0;
    }
  }
  return 3;
}

// ---------------------------------------------------------------- malformed messages

// Sends `send`, then reports the first answer within 1.5 s (and answers nothing itself).
void Case(const char* name, Window me, const std::function<void()>& send) {
  send();
  XEvent e;
  const long end = NowMs() + 1500;
  std::string outcome = "silent";
  while (NextEvent(&e, static_cast<int>(end - NowMs() > 0 ? end - NowMs() : 0))) {
    if (e.type != ClientMessage || e.xclient.window != me) continue;
    if (e.xclient.message_type == A("XdndStatus")) {
      outcome = std::string("status accept=") + ((e.xclient.data.l[1] & 1) ? "1" : "0");
      break;
    }
    if (e.xclient.message_type == A("XdndFinished")) {
      outcome = std::string("finished accepted=") + ((e.xclient.data.l[1] & 1) ? "1" : "0");
      break;
    }
  }
  Say(std::string(name) + " " + outcome);
}

int RunMalformed(Window target, int x, int y) {
  Window me = MakeSourceWindow();
  Window other = MakeSourceWindow();
  const long png = static_cast<long>(A("image/png"));
  const long copy = static_cast<long>(A("XdndActionCopy"));
  const long at = (x << 16) | y;
  auto leave = [&](Window from) { Send(target, A("XdndLeave"), static_cast<long>(from), 0, 0, 0, 0); };
  Case("position-without-enter", me, [&] { Send(target, A("XdndPosition"), me, 0, at, CurrentTime, copy); });
  Case("drop-without-enter", me, [&] { Send(target, A("XdndDrop"), me, 0, CurrentTime, 0, 0); });
  Case("version-2-enter", me, [&] {
    Send(target, A("XdndEnter"), me, 2L << 24, png, 0, 0);
    Send(target, A("XdndPosition"), me, 0, at, CurrentTime, copy);
  });
  leave(me);
  Case("format-8-position", me, [&] {
    Send(target, A("XdndEnter"), me, 5L << 24, png, 0, 0);
    Send(target, A("XdndPosition"), me, 0, at, CurrentTime, copy, 8);
  });
  leave(me);
  Case("type-list-missing", me, [&] {
    XDeleteProperty(d, me, A("XdndTypeList"));
    Send(target, A("XdndEnter"), me, (5L << 24) | 1, 0, 0, 0);
    Send(target, A("XdndPosition"), me, 0, at, CurrentTime, copy);
  });
  leave(me);
  Case("type-list-huge-of-junk", me, [&] {
    std::vector<long> junk(100000);
    for (std::size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<long>(0x7FFFFFF0 - i);
    XChangeProperty(d, me, A("XdndTypeList"), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(junk.data()), static_cast<int>(junk.size()));
    Send(target, A("XdndEnter"), me, (5L << 24) | 1, 0, 0, 0);
    Send(target, A("XdndPosition"), me, 0, at, CurrentTime, copy);
  });
  leave(me);
  Case("drop-from-another-source", other, [&] {
    Send(target, A("XdndEnter"), me, 5L << 24, png, 0, 0);
    Send(target, A("XdndDrop"), other, 0, CurrentTime, 0, 0);
  });
  leave(me);
  Case("source-window-gone", me, [&] {
    Window gone = MakeSourceWindow();
    XDestroyWindow(d, gone);
    XSync(d, False);
    Send(target, A("XdndEnter"), static_cast<long>(gone), 5L << 24, png, 0, 0);
    Send(target, A("XdndPosition"), static_cast<long>(gone), 0, at, CurrentTime, copy);
    Send(target, A("XdndDrop"), static_cast<long>(gone), 0, CurrentTime, 0, 0);
  });
  Case("position-far-outside", me, [&] {
    Send(target, A("XdndEnter"), me, 5L << 24, png, 0, 0);
    Send(target, A("XdndPosition"), me, 0, static_cast<long>(0xFFFFFFFF), CurrentTime, copy);
  });
  leave(me);
  Case("unknown-action-only-text", me, [&] {
    Send(target, A("XdndEnter"), me, 5L << 24, static_cast<long>(A("text/plain")), 0, 0);
    Send(target, A("XdndPosition"), me, 0, at, CurrentTime, static_cast<long>(A("XdndActionAsk")));
  });
  leave(me);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 64;
  d = XOpenDisplay(nullptr);
  if (d == nullptr) return 65;
  XSetErrorHandler(ErrorHandler);
  const std::string mode = argv[1];
  if (mode == "target" && argc == 5) return RunTarget(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
  if (mode == "malformed" && argc == 5) {
    return RunMalformed(static_cast<Window>(std::strtoul(argv[2], nullptr, 0)), std::atoi(argv[3]), std::atoi(argv[4]));
  }
  if (mode != "source" || argc < 6) return 64;
  const Window target = static_cast<Window>(std::strtoul(argv[2], nullptr, 0));
  const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
  const std::string kind = argv[5];
  Offer offer;
  offer.type = A("image/png");
  if (kind == "files") {
    offer.type = A("text/uri-list");
    std::string list;
    for (int i = 6; i < argc; ++i) list += std::string("file://") + argv[i] + "\r\n";
    offer.bytes.assign(list.begin(), list.end());
  } else if (kind == "urilist" && argc == 7) {
    offer.type = A("text/uri-list");
    const std::string list = argv[6];
    offer.bytes.assign(list.begin(), list.end());
  } else if (kind == "png" && argc == 7) {
    std::ifstream in(argv[6], std::ios::binary);
    offer.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } else if (kind == "incr-png" && argc == 7) {
    std::ifstream in(argv[6], std::ios::binary);
    offer.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    offer.kind = Offer::Kind::IncrPieces;
  } else if (kind == "incr-huge") {
    offer.kind = Offer::Kind::IncrHuge;
  } else if (kind == "incr-flood") {
    offer.kind = Offer::Kind::IncrFlood;
  } else if (kind == "stall") {
    offer.kind = Offer::Kind::Stall;
  } else {
    return 64;
  }
  return RunSource(target, x, y, offer);
}
