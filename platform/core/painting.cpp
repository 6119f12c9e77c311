// Invalid areas, WM_PAINT, window device contexts and presenting pixels: ordinary windows from
// their backing bitmap, layered windows from UpdateLayeredWindow's source.
#include <algorithm>
#include <cstring>

#include "platform/core/window_api.h"
#include "platform/core/window_core.h"
#include "platform/gdi/device_context.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/surface_dc.h"

namespace platform {

namespace {

// Flushes the source before reading its rows, and marks the copy dirty so the copy's own
// bookkeeping sees the new contents. The caller then owns a snapshot that it can present after
// releasing the core lock.
std::unique_ptr<Bitmap> CopyOf(const Bitmap& source) {
  source.Flush();
  auto copy = std::make_unique<Bitmap>(source.width(), source.height());
  for (int y = 0; y < source.height(); ++y) {
    std::memcpy(copy->row(y), source.row(y), static_cast<size_t>(source.width()) * 4);
  }
  copy->MarkDirty();
  return copy;
}

// Draws the visible children of `w` (and theirs) over `target`, whose origin is w's client
// origin shifted by (dx, dy).
void CompositeChildrenLocked(const WindowRecord& w, Bitmap& target, int dx, int dy) {
  // Reverse order means the child at the front of `children` is drawn last, so it ends on top of
  // its siblings.
  for (auto it = w.children.rbegin(); it != w.children.rend(); ++it) {
    WindowRecord* c = FindWindowLocked(*it);
    if (!c || !(c->style & WS_VISIBLE)) continue;
    const int ox = dx + c->rect.left;
    const int oy = dy + c->rect.top;
    if (c->backing) {
      c->backing->Flush();
      for (int y = 0; y < c->backing->height(); ++y) {
        const int ty = oy + y;
        if (ty < 0 || ty >= target.height()) continue;
        // Only the columns that land inside the target are copied. For example, with ox=-5, a
        // child 20 wide and a target 100 wide, x0=5 and x1=20, so 15 pixels go to target column 0.
        const int x0 = std::max(0, -ox);
        const int x1 = std::min(c->backing->width(), target.width() - ox);
        if (x1 <= x0) continue;
        std::memcpy(target.row(ty) + ox + x0, c->backing->row(y) + x0, static_cast<size_t>(x1 - x0) * 4);
      }
    }
    // Grandchildren are drawn after their parent, over it. The `continue` above skips the whole
    // subtree of a hidden child.
    CompositeChildrenLocked(*c, target, ox, oy);
  }
}

// All four bytes are scaled because pixels are premultiplied. For example, alpha 128 turns a
// channel of 255 into (255*128 + 127) / 255 = 128. The check for 255 skips a pass that would
// change nothing.
void ScaleAlpha(Bitmap& bitmap, BYTE alpha) {
  if (alpha == 255) return;
  for (int y = 0; y < bitmap.height(); ++y) {
    std::uint32_t* row = bitmap.row(y);
    for (int x = 0; x < bitmap.width(); ++x) {
      const std::uint32_t p = row[x];
      auto scale = [&](int shift) { return ((((p >> shift) & 0xFF) * alpha + 127) / 255) << shift; };
      row[x] = scale(24) | scale(16) | scale(8) | scale(0);
    }
  }
}

// Keeps one bounding rectangle, not an exact union. For example, {0,0,10,10} plus {20,20,30,30}
// gives {0,0,30,30}. Empty rectangles are ignored.
void UnionInto(WindowRecord& w, const RECT& r) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  if (!w.invalidSet) {
    w.invalid = r;
    w.invalidSet = true;
  } else {
    w.invalid.left = std::min(w.invalid.left, r.left);
    w.invalid.top = std::min(w.invalid.top, r.top);
    w.invalid.right = std::max(w.invalid.right, r.right);
    w.invalid.bottom = std::max(w.invalid.bottom, r.bottom);
  }
}

}  // namespace

// Under the core lock, it snapshots the top-level window's backing, composites the visible
// children into that copy, and maps `dirty` into top-level coordinates. Presenting then happens
// outside the lock. A null `dirty` means all of `hwnd`. Layered windows with attributes present
// the whole image instead of the area.
void PresentWindowNow(HWND hwnd, const RECT* dirty) {
  WindowCore& core = Core();
  HWND top;
  std::unique_ptr<Bitmap> pixels;
  RECT area{};
  bool layered = false;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    top = TopLevelOfLocked(hwnd);
    WindowRecord* t = FindWindowLocked(top);
    WindowRecord* w = FindWindowLocked(hwnd);
    // Does nothing for an unknown window, for one whose top-level window has no native counterpart
    // yet, or for one that is not visible.
    if (!t || !w || !t->nativeCreated || !IsVisibleLocked(hwnd)) return;
    if ((t->exStyle & WS_EX_LAYERED) && !t->layeredAttributes) return;  // shows only UpdateLayeredWindow
    EnsureBacking(*t);
    pixels = CopyOf(*t->backing);
    CompositeChildrenLocked(*t, *pixels, 0, 0);
    const RECT ws = ScreenRectOfLocked(*w);
    const RECT ts = ScreenRectOfLocked(*t);
    if (dirty) {
      // Shifts `dirty` from hwnd's rectangle into the top-level window's. For example, hwnd at
      // screen (110,120) and the top-level at (100,100) map {0,0,5,5} to {10,20,15,25}.
      area = RECT{dirty->left + ws.left - ts.left, dirty->top + ws.top - ts.top, dirty->right + ws.left - ts.left,
                  dirty->bottom + ws.top - ts.top};
    } else {
      area = RECT{ws.left - ts.left, ws.top - ts.top, ws.right - ts.left, ws.bottom - ts.top};
    }
    // Clipping to the bitmap can leave the area empty; the backend is then not called.
    area.left = std::max<LONG>(area.left, 0);
    area.top = std::max<LONG>(area.top, 0);
    area.right = std::min<LONG>(area.right, pixels->width());
    area.bottom = std::min<LONG>(area.bottom, pixels->height());
    if ((t->exStyle & WS_EX_LAYERED) && t->layeredAttributes) {
      layered = true;
      // The constant alpha scales only the snapshot, never the backing.
      if (t->layeredFlags & LWA_ALPHA) ScaleAlpha(*pixels, t->layeredAlpha);
    }
  }
  WithBackend([&](Backend& b) {
    if (layered) {
      b.PresentLayered(top, *pixels);
    } else if (area.right > area.left && area.bottom > area.top) {
      b.PresentWindow(top, *pixels, area);
    }
    return 0;
  });
}

}  // namespace platform

using namespace platform;

// A null `hwnd` invalidates every window's whole client area and wakes each window's queue.
// Otherwise `rect` is clipped to a client rectangle of w->rect's size at 0,0. A clipped-away
// rectangle still returns TRUE, with no change.
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  WindowCore& core = Core();
  std::lock_guard<std::mutex> guard(core.lock);
  if (!hwnd) {
    for (auto& entry : core.windows) {
      WindowRecord& w = *entry.second;
      UnionInto(w, RECT{0, 0, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top});
      // The erase flag only accumulates here; painting or validation clears it.
      w.eraseNeeded = w.eraseNeeded || erase;
      WakeQueueLocked(*w.queue);
    }
    return TRUE;
  }
  WindowRecord* w = FindWindowOrFailLocked(hwnd);
  if (!w) return FALSE;
  RECT client{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
  RECT r = client;
  if (rect) {
    r = RECT{std::max(rect->left, client.left), std::max(rect->top, client.top), std::min(rect->right, client.right),
             std::min(rect->bottom, client.bottom)};
  }
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  UnionInto(*w, r);
  if (erase) w->eraseNeeded = true;
  WakeQueueLocked(*w->queue);
  return TRUE;
}

// Because the invalid area is one rectangle, it shrinks only when `rect` spans its full width or
// height and overlaps an edge. For example, {0,0,100,30} over {0,0,100,100} leaves {0,30,100,100}.
// A band through the middle, or a rectangle that spans neither dimension, leaves it unchanged.
BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(hwnd);
  if (!w) return FALSE;
  if (!w->invalidSet) return TRUE;
  if (!rect) {
    w->invalidSet = false;
    w->eraseNeeded = false;
    return TRUE;
  }
  RECT& inv = w->invalid;
  const bool coversX = rect->left <= inv.left && rect->right >= inv.right;
  const bool coversY = rect->top <= inv.top && rect->bottom >= inv.bottom;
  if (coversX && coversY) {
    w->invalidSet = false;
    w->eraseNeeded = false;
  } else if (coversX) {
    // A band across the whole width: what is left is above or below it.
    if (rect->top <= inv.top && rect->bottom > inv.top) inv.top = rect->bottom;
    if (rect->bottom >= inv.bottom && rect->top < inv.bottom) inv.bottom = rect->top;
  } else if (coversY) {
    if (rect->left <= inv.left && rect->right > inv.left) inv.left = rect->right;
    if (rect->right >= inv.right && rect->left < inv.right) inv.right = rect->left;
  }
  // A band that cut away everything leaves an empty rectangle, which counts as valid.
  if (w->invalidSet && (inv.right <= inv.left || inv.bottom <= inv.top)) w->invalidSet = false;
  return TRUE;
}

// The result is TRUE when anything is invalid. With `erase`, a pending erase is sent as
// WM_ERASEBKGND on a window DC, outside the lock.
BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase) {
  bool needsErase = false;
  BOOL result;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* w = FindWindowLocked(hwnd);
    if (!w) return FALSE;
    if (rect) *rect = w->invalidSet ? w->invalid : RECT{0, 0, 0, 0};
    result = w->invalidSet ? TRUE : FALSE;
    needsErase = erase && w->invalidSet && w->eraseNeeded;
    // Clearing the flag before sending means a handler that asks again does not erase twice.
    if (needsErase) w->eraseNeeded = false;
  }
  if (needsErase) {
    HDC dc = GetDC(hwnd);
    SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(hwnd, dc);
  }
  return result;
}

// Children are copied under the lock, because the sends below run handlers that may change the
// tree. WM_PAINT is sent directly. Hidden windows skip their own paint, but their children are
// still visited and each checks itself.
BOOL UpdateWindow(HWND hwnd) {
  std::vector<HWND> children;
  bool invalid;
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* w = FindWindowLocked(hwnd);
    if (!w) return FALSE;
    invalid = w->invalidSet && IsVisibleLocked(hwnd);
    children = w->children;
  }
  if (invalid) {
    SendMessageW(hwnd, WM_PAINT, 0, 0);
    // Validates in case the handler never called BeginPaint, so the same area is not painted
    // again.
    ValidateRect(hwnd, nullptr);
  }
  for (HWND child : children) UpdateWindow(child);
  return TRUE;
}

// Hands the pending invalid rectangle to `ps`, clears it and the erase flag, and returns a DC
// drawing into the window's backing. The shared_ptr keeps that bitmap alive for the DC's lifetime.
// `fErase` becomes TRUE when WM_ERASEBKGND was needed and its handler returned zero.
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  if (!ps) return nullptr;
  bool erase;
  std::shared_ptr<Bitmap> target;
  {
    LockedWindow w(hwnd);
    if (!w) return nullptr;
    EnsureBacking(*w);
    *ps = PAINTSTRUCT{};
    ps->rcPaint = w->invalidSet ? w->invalid : RECT{0, 0, 0, 0};
    erase = w->invalidSet && w->eraseNeeded;
    w->invalidSet = false;
    w->eraseNeeded = false;
    w->paintingNow = true;
    ++w->beginPaints;
    target = w->backing;
  }
  HDC dc = CreateSurfaceDC(std::move(target));
  ps->hdc = dc;
  ps->fErase = FALSE;
  if (erase) ps->fErase = SendMessageW(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

// Deletes the paint DC first, then presents only `rcPaint`, so a paint with nothing invalid shows
// nothing new.
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  if (ps->hdc) DeleteSurfaceDC(ps->hdc);
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* w = FindWindowLocked(hwnd);
    if (!w) return FALSE;
    w->paintingNow = false;
  }
  if (ps->rcPaint.right > ps->rcPaint.left && ps->rcPaint.bottom > ps->rcPaint.top) {
    PresentWindowNow(hwnd, &ps->rcPaint);
  }
  return TRUE;
}

// The desktop or a null window gets a DC on a 1x1 scratch bitmap that lives in `scratchDCs` until
// ReleaseDC. A window gets a DC on its backing, recorded in `windowDCs` so that releasing it can
// present the window.
HDC GetDC(HWND hwnd) {
  WindowCore& core = Core();
  if (!hwnd || hwnd == kDesktopWindow) {
    auto scratch = std::make_unique<Bitmap>(1, 1);
    HDC dc = CreateSurfaceDC(scratch.get());
    std::lock_guard<std::mutex> guard(core.lock);
    core.scratchDCs.insert_or_assign(dc, std::move(scratch));
    return dc;
  }
  std::shared_ptr<Bitmap> target;
  {
    LockedWindow w(hwnd);
    if (!w) return nullptr;
    EnsureBacking(*w);
    target = w->backing;
  }
  HDC dc = CreateSurfaceDC(std::move(target));
  std::lock_guard<std::mutex> guard(core.lock);
  core.windowDCs.insert_or_assign(dc, hwnd);
  return dc;
}

// The DC's record decides the kind, and a window DC presents the window recorded with it, not the
// `hwnd` argument. An unknown DC returns 0 and is not deleted. A scratch bitmap is freed only at
// return, after its DC is gone.
int ReleaseDC(HWND hwnd, HDC dc) {
  WindowCore& core = Core();
  std::unique_ptr<Bitmap> scratch;
  bool windowDC = false;
  {
    std::lock_guard<std::mutex> guard(core.lock);
    if (auto it = core.scratchDCs.find(dc); it != core.scratchDCs.end()) {
      scratch = std::move(it->second);
      core.scratchDCs.erase(it);
    } else if (auto wit = core.windowDCs.find(dc); wit != core.windowDCs.end()) {
      hwnd = wit->second;
      core.windowDCs.erase(wit);
      windowDC = true;
    } else {
      return 0;
    }
  }
  DeleteSurfaceDC(dc);
  if (windowDC) PresentWindowNow(hwnd, nullptr);
  return 1;
}

// Rejects child windows, windows that are not layered, and windows already given
// SetLayeredWindowAttributes. It moves or resizes as asked, and then, if there is a source DC,
// builds the new image, presents it and keeps it as the window's pixels.
BOOL UpdateLayeredWindow(HWND hwnd, HDC, POINT* dstPoint, SIZE* size, HDC srcDC, POINT* srcPoint, COLORREF colorKey,
                         BLENDFUNCTION* blend, DWORD flags) {
  WindowCore& core = Core();
  RECT current;
  {
    LockedWindow w(hwnd);
    if (!w) return FALSE;
    if (!(w->exStyle & WS_EX_LAYERED) || w->layeredAttributes || w->parent) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    current = ScreenRectOfLocked(*w);
  }
  Bitmap* source = srcDC ? GetDCSurface(srcDC) : nullptr;
  if (srcDC && !source) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const POINT pos = dstPoint ? *dstPoint : POINT{current.left, current.top};
  const SIZE sz = size ? *size : SIZE{current.right - current.left, current.bottom - current.top};
  if (sz.cx <= 0 || sz.cy <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool moved = pos.x != current.left || pos.y != current.top;
  const bool sized = sz.cx != current.right - current.left || sz.cy != current.bottom - current.top;
  if (moved || sized) {
    // Passes only what changed, so an unchanged position or size is left alone.
    SetWindowPos(hwnd, nullptr, pos.x, pos.y, sz.cx, sz.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW | (moved ? 0 : SWP_NOMOVE) | (sized ? 0 : SWP_NOSIZE));
  }
  // Without a source DC, only the position and size change.
  if (!source) return TRUE;

  // The new image: the source rectangle, blended as asked.
  auto image = std::make_unique<Bitmap>(sz.cx, sz.cy);
  const POINT from = srcPoint ? *srcPoint : POINT{0, 0};
  // Per-pixel alpha needs ULW_ALPHA, a blend and AC_SRC_ALPHA together. The constant alpha falls
  // back to 255 without ULW_ALPHA and a blend.
  const bool perPixel = (flags & ULW_ALPHA) && blend && (blend->AlphaFormat & AC_SRC_ALPHA);
  const BYTE constant = ((flags & ULW_ALPHA) && blend) ? blend->SourceConstantAlpha : 255;
  source->Flush();
  // The common case (per-pixel alpha, no key, the source wholly inside its bitmap) is a copy
  // of whole rows.
  const bool plainCopy = perPixel && !(flags & (ULW_OPAQUE | ULW_COLORKEY)) && from.x >= 0 && from.y >= 0 &&
                         from.x + sz.cx <= source->width() && from.y + sz.cy <= source->height();
  for (int y = 0; y < sz.cy; ++y) {
    const int sy = from.y + y;
    std::uint32_t* out = image->row(y);
    if (plainCopy) {
      std::memcpy(out, source->row(sy) + from.x, static_cast<size_t>(sz.cx) * 4);
      continue;
    }
    for (int x = 0; x < sz.cx; ++x) {
      const int sx = from.x + x;
      // Pixels outside the source are not written.
      if (sy < 0 || sx < 0 || sy >= source->height() || sx >= source->width()) continue;
      std::uint32_t p = source->row(sy)[sx];
      if (flags & ULW_OPAQUE) {
        p |= 0xFF000000u;
      } else if ((flags & ULW_COLORKEY) &&
                 (p & 0x00FFFFFFu) == ((static_cast<std::uint32_t>(GetRValue(colorKey)) << 16) | (static_cast<std::uint32_t>(GetGValue(colorKey)) << 8) | GetBValue(colorKey))) {
        p = 0;
      } else if (!perPixel) {
        p |= 0xFF000000u;
      }
      out[x] = p;
    }
  }
  // The constant alpha applies after keying, and not at all under ULW_OPAQUE.
  if (constant != 255 && !(flags & ULW_OPAQUE)) ScaleAlpha(*image, constant);
  image->MarkDirty();
  // Presented first, then kept as the window's pixels: no copy of a whole frame in between.
  WithBackend([&](Backend& b) {
    b.PresentLayered(hwnd, *image);
    return 0;
  });
  {
    std::lock_guard<std::mutex> guard(core.lock);
    WindowRecord* w = FindWindowLocked(hwnd);
    // If the window was destroyed meanwhile, the image has been presented but is not kept, and the
    // call fails.
    if (!w) return FALSE;
    w->layeredPixels = std::move(image);
  }
  return TRUE;
}

// Switches the window to attribute mode: any UpdateLayeredWindow image is dropped, and from then
// on UpdateLayeredWindow refuses this window. The window is invalidated so it is painted again
// from its backing, which PresentWindowNow then scales by the alpha when LWA_ALPHA is set.
BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF colorKey, BYTE alpha, DWORD flags) {
  {
    std::lock_guard<std::mutex> guard(Core().lock);
    WindowRecord* w = FindWindowLocked(hwnd);
    if (!w || !(w->exStyle & WS_EX_LAYERED)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    w->layeredAttributes = true;
    w->layeredAlpha = alpha;
    w->layeredKey = colorKey;
    w->layeredFlags = flags;
    w->layeredPixels.reset();
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* colorKey, BYTE* alpha, DWORD* flags) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(hwnd);
  // Also fails for a layered window that never received attributes.
  if (!w || !(w->exStyle & WS_EX_LAYERED) || !w->layeredAttributes) return FALSE;
  if (colorKey) *colorKey = w->layeredKey;
  if (alpha) *alpha = w->layeredAlpha;
  if (flags) *flags = w->layeredFlags;
  return TRUE;
}

// The window takes ownership of `region`, and the one it replaces is deleted outside the lock. If
// the window is native, the region's rectangles go to the backend: a null region sends none, and
// an empty or unknown region sends one empty rectangle. It returns 1 for any known window.
int SetWindowRgn(HWND hwnd, HRGN region, BOOL redraw) {
  HRGN old;
  bool native;
  {
    LockedWindow w(hwnd);
    if (!w) return 0;
    old = w->region;
    w->region = region;
    native = w->nativeCreated;
  }
  // The window owns its region: the one it replaces is deleted.
  if (old && old != region) DeleteObject(old);
  if (native) {
    std::vector<RECT> rects;
    if (region) {
      if (platform::RegionObject* r = platform::LookupRegion(region)) rects = r->region.Rects();
      if (rects.empty()) rects.push_back(RECT{0, 0, 0, 0});  // an empty region hides everything
    }
    WithBackend([&](Backend& b) {
      b.SetNativeShape(hwnd, rects.data(), static_cast<int>(rects.size()));
      return 0;
    });
  }
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return 1;
}

// Returns the handle still owned by the window; the caller must not delete it.
HRGN platform::GetWindowRgnHandle(HWND hwnd) {
  std::lock_guard<std::mutex> guard(Core().lock);
  WindowRecord* w = FindWindowLocked(hwnd);
  return w ? w->region : nullptr;
}
