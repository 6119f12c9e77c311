// The offscreen backend: native windows as records in memory, presented pixels kept for reading
// back. Tests drive input through the core's input entry points, either at once or held as the
// display's pending input until the backend is pumped (QueueDisplayInput).
// It plays the desktop's part as a window manager does on x11: it keeps which window has the
// keyboard focus and reports each change, and it moves a window for a caption drag itself.
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>

#include "platform/core/input.h"
#include "platform/core/window_core.h"
#include "platform/offscreen/offscreen.h"

namespace platform {

namespace {

struct OffscreenWindow {
  RECT rect{};
  std::wstring title;
  NativeWindowHints hints;
  bool shown = false;
  bool minimized = false;
  bool focusOnShow = false;  // asked for the focus while hidden
  bool layered = false;
  std::unique_ptr<Bitmap> pixels;
  int presents = 0;
  std::map<std::wstring, std::int64_t> properties;
  std::vector<RECT> shape;  // window coordinates; empty: the whole rectangle
  std::vector<std::unique_ptr<Bitmap>> icon;  // every size last given by SetNativeIcon
  HWND keptUnder = nullptr;  // kept directly below this window (StackNativeWindowBelow)
};

std::unique_ptr<Bitmap> CopyOfBitmap(const Bitmap& source) {
  auto copy = std::make_unique<Bitmap>(source.width(), source.height());
  source.Flush();
  for (int y = 0; y < source.height(); ++y)
    std::memcpy(copy->row(y), source.row(y), static_cast<size_t>(source.width()) * 4);
  copy->MarkDirty();
  return copy;
}

bool InShape(const OffscreenWindow& w, int x, int y) {
  if (w.shape.empty()) return true;
  for (const RECT& r : w.shape) {
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
  }
  return false;
}

RECT ParseScreen(const char* text, RECT fallback) {
  int w = 0, h = 0;
  if (text && std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0) return RECT{0, 0, w, h};
  return fallback;
}

RECT ParseRect(const char* text, RECT fallback) {
  int l = 0, t = 0, r = 0, b = 0;
  if (text && std::sscanf(text, "%d,%d,%d,%d", &l, &t, &r, &b) == 4 && r > l && b > t) return RECT{l, t, r, b};
  return fallback;
}

class OffscreenBackend final : public Backend {
 public:
  OffscreenBackend() {
    screen_ = ParseScreen(std::getenv("VQ_OFFSCREEN_SCREEN"), RECT{0, 0, 1920, 1080});
    RECT defaultWork = screen_;
    defaultWork.bottom = std::max<LONG>(screen_.top + 1, screen_.bottom - 40);  // a panel along the bottom
    work_ = ParseRect(std::getenv("VQ_OFFSCREEN_WORKAREA"), defaultWork);
    eventFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  }
  ~OffscreenBackend() override {
    if (eventFd_ >= 0) close(eventFd_);
  }

  const char* Name() const override { return "offscreen"; }
  RECT ScreenRect() override { return screen_; }
  RECT WorkArea() override { return work_; }

  bool CreateNativeWindow(HWND hwnd, const NativeWindowInfo& info) override {
    auto& w = windows_[hwnd];
    w.rect = info.rect;
    w.title = info.title;
    w.hints = info.hints;
    stacking_.push_back(hwnd);
    return true;
  }
  void DestroyNativeWindow(HWND hwnd) override {
    windows_.erase(hwnd);
    for (auto& entry : windows_) {
      if (entry.second.keptUnder == hwnd) entry.second.keptUnder = nullptr;
    }
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), hwnd), stacking_.end());
    if (grab_ == hwnd) grab_ = nullptr;
    outsideWatchers_.erase(std::remove(outsideWatchers_.begin(), outsideWatchers_.end(), hwnd), outsideWatchers_.end());
    LoseWindow(hwnd);
  }
  void ShowNativeWindow(HWND hwnd, bool show, bool activate) override {
    auto* w = Find(hwnd);
    if (!w) return;
    w->shown = show;
    if (!show) {
      w->focusOnShow = false;
      LoseWindow(hwnd);
      return;
    }
    w->minimized = false;
    Raise(hwnd);
    if (activate || w->focusOnShow) {
      w->focusOnShow = false;
      FocusWindow(hwnd);
    }
  }
  void MoveNativeWindow(HWND hwnd, const RECT& rect) override {
    if (auto* w = Find(hwnd)) w->rect = rect;
  }
  void SetNativeTitle(HWND hwnd, const std::wstring& title) override {
    if (auto* w = Find(hwnd)) w->title = title;
  }
  void SetNativeHints(HWND hwnd, const NativeWindowHints& hints) override {
    if (auto* w = Find(hwnd)) {
      w->hints = hints;
      Raise(hwnd);
    }
  }
  void SetNativeMinimized(HWND hwnd, bool minimized) override {
    auto* w = Find(hwnd);
    if (!w) return;
    w->minimized = minimized;
    if (minimized) LoseWindow(hwnd);  // an iconified window keeps no focus
  }
  void RaiseNativeWindow(HWND hwnd, bool activate) override {
    auto* w = Find(hwnd);
    if (!w) return;
    Raise(hwnd);
    if (!activate) return;
    if (w->shown && !w->minimized) {
      FocusWindow(hwnd);
    } else {
      w->focusOnShow = true;  // as x11 focuses a window once it is mapped
    }
  }
  void StackNativeWindowBelow(HWND hwnd, HWND above) override {
    auto* w = Find(hwnd);
    if (!w || !Find(above) || hwnd == above) return;
    w->keptUnder = above;
    PutUnder(hwnd, above);
  }
  void SetNativeIcon(HWND hwnd, const std::vector<const Bitmap*>& sizes) override {
    auto* w = Find(hwnd);
    if (!w) return;
    w->icon.clear();
    for (const Bitmap* size : sizes)
      if (size) w->icon.push_back(CopyOfBitmap(*size));
  }

  void PresentWindow(HWND hwnd, const Bitmap& pixels, const RECT& dirty) override {
    auto* w = Find(hwnd);
    if (!w) return;
    if (!w->pixels || w->pixels->width() != pixels.width() || w->pixels->height() != pixels.height() || w->layered) {
      w->pixels = std::make_unique<Bitmap>(pixels.width(), pixels.height());
    }
    w->layered = false;
    pixels.Flush();
    const int x0 = std::max<int>(0, dirty.left), x1 = std::min<int>(pixels.width(), dirty.right);
    for (int y = std::max<int>(0, dirty.top); y < std::min<int>(pixels.height(), dirty.bottom); ++y) {
      if (x1 > x0) std::memcpy(w->pixels->row(y) + x0, pixels.row(y) + x0, static_cast<size_t>(x1 - x0) * 4);
    }
    w->pixels->MarkDirty();
    ++w->presents;
  }
  void PresentLayered(HWND hwnd, const Bitmap& pixels) override {
    auto* w = Find(hwnd);
    if (!w) return;
    // The same size as last time (every frame of a window that keeps its size): reuse the store.
    if (!w->pixels || w->pixels->width() != pixels.width() || w->pixels->height() != pixels.height()) {
      w->pixels = std::make_unique<Bitmap>(pixels.width(), pixels.height());
    }
    pixels.Flush();
    for (int y = 0; y < pixels.height(); ++y) {
      std::memcpy(w->pixels->row(y), pixels.row(y), static_cast<size_t>(pixels.width()) * 4);
    }
    w->pixels->MarkDirty();
    w->layered = true;
    ++w->presents;
  }
  void SetNativeShape(HWND hwnd, const RECT* rects, int count) override {
    if (auto* w = Find(hwnd)) w->shape.assign(rects, rects + std::max(count, 0));
  }

  // The move of a caption drag: the window follows the pointer from where the press was until
  // the left button is released.
  bool BeginSystemMove(HWND hwnd, POINT screenPoint) override {
    auto* w = Find(hwnd);
    if (!w || !w->shown || w->minimized) return false;  // nothing to drag: the core follows the pointer
    moving_ = hwnd;
    moveStart_ = screenPoint;
    moveStartRect_ = w->rect;
    return true;
  }
  bool TakeSystemMovePointer(HWND hwnd, POINT screenPoint, bool leftButtonDown) override {
    if (!moving_ || moving_ != hwnd) return false;
    auto* w = Find(hwnd);
    if (!w) return false;
    const LONG dx = screenPoint.x - moveStart_.x, dy = screenPoint.y - moveStart_.y;
    const RECT r{moveStartRect_.left + dx, moveStartRect_.top + dy, moveStartRect_.right + dx,
                 moveStartRect_.bottom + dy};
    if (r.left != w->rect.left || r.top != w->rect.top) {
      w->rect = r;
      InputNativeMoved(hwnd, POINT{r.left, r.top});
    }
    if (!leftButtonDown) {
      moving_ = nullptr;
      InputSystemMoveEnded(hwnd);
    }
    return true;
  }
  void SetCursorShape(CursorShape shape) override { cursor_ = shape; }
  void GrabPointer(HWND hwnd) override { grab_ = hwnd; }
  // Every press reaches the entry points here (there is no other program), so watching only
  // records who asked.
  void WatchPressesOutside(HWND hwnd, bool watch) override {
    outsideWatchers_.erase(std::remove(outsideWatchers_.begin(), outsideWatchers_.end(), hwnd), outsideWatchers_.end());
    if (watch && Find(hwnd)) outsideWatchers_.push_back(hwnd);
  }

  void SetPublicProperty(HWND hwnd, const std::wstring& name, std::int64_t value) override {
    auto* w = Find(hwnd);
    if (!w) return;
    if (value == 0) {
      w->properties.erase(name);
    } else {
      w->properties[name] = value;
    }
  }
  bool FindPublicProperty(const std::wstring& name, std::int64_t* value) override {
    for (auto& entry : windows_) {
      auto it = entry.second.properties.find(name);
      if (it != entry.second.properties.end()) {
        if (value) *value = it->second;
        return true;
      }
    }
    return false;
  }

  // Readable while the display holds input, as a display connection's socket is.
  int EventFd() override { return eventFd_; }
  // Delivers the input waiting when the pump began; what a delivery queues waits for the next
  // pump, as events that reach a display's socket after it was read do.
  void PumpEvents() override {
    std::deque<std::function<void()>> now;
    now.swap(pendingInput_);
    DrainEventFd();
    for (auto& deliver : now) deliver();
  }
  void QueueDisplayInput(std::function<void()> deliver) {
    pendingInput_.push_back(std::move(deliver));
    if (eventFd_ >= 0) {
      const std::uint64_t one = 1;
      ssize_t written = write(eventFd_, &one, sizeof one);
      (void)written;  // a full counter is readable all the same
    }
  }

  // ---- Read-back for tests ----
  OffscreenWindow* Find(HWND hwnd) {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second;
  }
  void SetScreen(RECT screen, RECT work) {
    screen_ = screen;
    work_ = work;
  }
  const std::vector<HWND>& Stacking() const { return stacking_; }  // bottom first
  CursorShape cursor() const { return cursor_; }
  HWND grab() const { return grab_; }
  HWND outsideWatcher() const { return outsideWatchers_.empty() ? nullptr : outsideWatchers_.back(); }
  HWND focus() const { return focus_; }
  HWND moving() const { return moving_; }

 private:
  // Gives the keyboard focus to `hwnd` (null: to no window of ours) and reports the change: the
  // window losing it first, then the one gaining it.
  void FocusWindow(HWND hwnd) {
    if (focus_ == hwnd) return;
    if (hwnd) {
      auto* w = Find(hwnd);
      if (!w || w->hints.noActivate) return;
    }
    const HWND old = focus_;
    focus_ = hwnd;
    if (old) InputNativeFocusChanged(old, false);
    if (hwnd) InputNativeFocusChanged(hwnd, true);
  }
  // The window is hidden, iconified or gone: it loses the focus and any move of it ends.
  void LoseWindow(HWND hwnd) {
    if (focus_ == hwnd) FocusWindow(nullptr);
    if (moving_ == hwnd) {
      moving_ = nullptr;
      InputSystemMoveEnded(hwnd);
    }
  }

  void PutUnder(HWND hwnd, HWND above) {
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), hwnd), stacking_.end());
    stacking_.insert(std::find(stacking_.begin(), stacking_.end(), above), hwnd);  // bottom first
  }

  void Raise(HWND hwnd) {
    RaiseAlone(hwnd);
    // As a display keeps a window it was told to keep under another (x11 restacks on the raise).
    for (auto& entry : windows_) {
      if (entry.second.keptUnder == hwnd) PutUnder(entry.first, hwnd);
    }
  }

  void RaiseAlone(HWND hwnd) {
    stacking_.erase(std::remove(stacking_.begin(), stacking_.end(), hwnd), stacking_.end());
    auto* w = Find(hwnd);
    const bool topmost = w && w->hints.topmost;
    auto it = stacking_.end();
    if (!topmost) {
      // Below every topmost window.
      it = std::find_if(stacking_.begin(), stacking_.end(), [&](HWND o) {
        auto* ow = Find(o);
        return ow && ow->hints.topmost;
      });
    }
    stacking_.insert(it, hwnd);
  }

  RECT screen_{};
  RECT work_{};
  std::map<HWND, OffscreenWindow> windows_;
  std::vector<HWND> stacking_;
  CursorShape cursor_ = 32512;
  void DrainEventFd() {
    std::uint64_t value;
    while (eventFd_ >= 0 && read(eventFd_, &value, sizeof value) > 0) {
    }
  }

  int eventFd_ = -1;
  std::deque<std::function<void()>> pendingInput_;  // the display's input not yet pumped
  HWND grab_ = nullptr;
  std::vector<HWND> outsideWatchers_;  // windows that asked for presses outside, latest last
  HWND focus_ = nullptr;  // the window with the desktop's keyboard focus
  HWND moving_ = nullptr;  // the window a caption drag moves
  POINT moveStart_{};
  RECT moveStartRect_{};
};

template <typename F>
auto WithOffscreen(F&& f) {
  return WithBackend([&](Backend& b) { return f(dynamic_cast<OffscreenBackend*>(&b)); });
}

}  // namespace

std::unique_ptr<Backend> CreateOffscreenBackend() { return std::make_unique<OffscreenBackend>(); }

namespace offscreen {

void UseManualTime(bool manual) { clock::UseManualTime(manual); }
void AdvanceTime(unsigned ms) { clock::Advance(ms); }

void QueueDisplayInput(std::function<void()> deliver) {
  WithOffscreen([&](OffscreenBackend* b) {
    if (b) b->QueueDisplayInput(std::move(deliver));
    return 0;
  });
}

void SetScreen(RECT screen, RECT workArea) {
  const bool done = WithOffscreen([&](OffscreenBackend* b) {
    if (!b) return false;
    b->SetScreen(screen, workArea);
    return true;
  });
  if (done) InputDisplayChanged();
}

std::unique_ptr<Bitmap> PresentedPixels(HWND hwnd) {
  return WithOffscreen([&](OffscreenBackend* b) -> std::unique_ptr<Bitmap> {
    OffscreenWindow* w = b ? b->Find(hwnd) : nullptr;
    if (!w || !w->pixels) return nullptr;
    auto copy = std::make_unique<Bitmap>(w->pixels->width(), w->pixels->height());
    for (int y = 0; y < copy->height(); ++y) {
      std::memcpy(copy->row(y), w->pixels->row(y), static_cast<size_t>(copy->width()) * 4);
    }
    copy->MarkDirty();
    return copy;
  });
}

std::uint32_t PresentedPixel(HWND hwnd, int x, int y) {
  return WithOffscreen([&](OffscreenBackend* b) -> std::uint32_t {
    OffscreenWindow* w = b ? b->Find(hwnd) : nullptr;
    return (w && w->pixels) ? w->pixels->PixelAt(x, y) : 0;
  });
}

int PresentCount(HWND hwnd) {
  return WithOffscreen([&](OffscreenBackend* b) {
    OffscreenWindow* w = b ? b->Find(hwnd) : nullptr;
    return w ? w->presents : 0;
  });
}

std::unique_ptr<Bitmap> ScreenPixels() {
  return WithOffscreen([&](OffscreenBackend* b) -> std::unique_ptr<Bitmap> {
    if (!b) return nullptr;
    const RECT screen = b->ScreenRect();
    auto out = std::make_unique<Bitmap>(screen.right - screen.left, screen.bottom - screen.top);
    for (HWND hwnd : b->Stacking()) {
      OffscreenWindow* w = b->Find(hwnd);
      if (!w || !w->shown || w->minimized || !w->pixels) continue;
      for (int y = 0; y < w->pixels->height(); ++y) {
        const int sy = w->rect.top - screen.top + y;
        if (sy < 0 || sy >= out->height()) continue;
        const std::uint32_t* src = w->pixels->row(y);
        std::uint32_t* dst = out->row(sy);
        for (int x = 0; x < w->pixels->width(); ++x) {
          const int sx = w->rect.left - screen.left + x;
          if (sx < 0 || sx >= out->width() || !InShape(*w, x, y)) continue;
          std::uint32_t s = src[x];
          if (!w->layered) {
            dst[sx] = s | 0xFF000000u;
            continue;
          }
          const std::uint32_t a = s >> 24;
          const std::uint32_t d = dst[sx];
          auto channel = [&](int shift) {
            const std::uint32_t v = ((s >> shift) & 0xFF) + (((d >> shift) & 0xFF) * (255 - a) + 127) / 255;
            return std::min<std::uint32_t>(v, 255) << shift;
          };
          dst[sx] = channel(24) | channel(16) | channel(8) | channel(0);
        }
      }
    }
    out->MarkDirty();
    return out;
  });
}

bool IsShown(HWND hwnd) {
  return WithOffscreen([&](OffscreenBackend* b) {
    OffscreenWindow* w = b ? b->Find(hwnd) : nullptr;
    return w && w->shown;
  });
}

RECT NativeRect(HWND hwnd) {
  return WithOffscreen([&](OffscreenBackend* b) {
    OffscreenWindow* w = b ? b->Find(hwnd) : nullptr;
    return w ? w->rect : RECT{0, 0, 0, 0};
  });
}

std::wstring NativeTitle(HWND hwnd) {
  return WithOffscreen([&](OffscreenBackend* b) {
    OffscreenWindow* w = b ? b->Find(hwnd) : nullptr;
    return w ? w->title : std::wstring();
  });
}

NativeWindowHints NativeHints(HWND hwnd) {
  return WithOffscreen([&](OffscreenBackend* b) {
    OffscreenWindow* w = b ? b->Find(hwnd) : nullptr;
    return w ? w->hints : NativeWindowHints{};
  });
}

std::vector<HWND> StackingOrder() {
  return WithOffscreen([&](OffscreenBackend* b) {
    std::vector<HWND> order;
    if (b) order.assign(b->Stacking().rbegin(), b->Stacking().rend());
    return order;
  });
}

std::vector<RECT> NativeShape(HWND hwnd) {
  return WithOffscreen([&](OffscreenBackend* b) {
    OffscreenWindow* w = b ? b->Find(hwnd) : nullptr;
    return w ? w->shape : std::vector<RECT>();
  });
}

std::vector<std::unique_ptr<Bitmap>> NativeIcon(HWND hwnd) {
  return WithOffscreen([&](OffscreenBackend* b) {
    OffscreenWindow* w = b ? b->Find(hwnd) : nullptr;
    std::vector<std::unique_ptr<Bitmap>> out;
    if (w)
      for (const auto& size : w->icon) out.push_back(CopyOfBitmap(*size));
    return out;
  });
}

HWND PointerGrab() {
  return WithOffscreen([&](OffscreenBackend* b) { return b ? b->grab() : nullptr; });
}

HWND PressesOutsideWatcher() {
  return WithOffscreen([&](OffscreenBackend* b) { return b ? b->outsideWatcher() : nullptr; });
}

HWND FocusedWindow() {
  return WithOffscreen([&](OffscreenBackend* b) { return b ? b->focus() : nullptr; });
}

HWND SystemMoveWindow() {
  return WithOffscreen([&](OffscreenBackend* b) { return b ? b->moving() : nullptr; });
}

}  // namespace offscreen

}  // namespace platform
