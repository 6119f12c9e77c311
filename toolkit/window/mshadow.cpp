/*
 * Implements the drop shadow. Create registers the shadow in the process-wide parent-to-shadow map
 * and makes a layered popup owned by the parent. It then replaces the parent's window procedure
 * with ParentProc, which looks the shadow up on each message and mirrors moves, sizes, visibility
 * and activation before calling the saved procedure. Update renders a 32-bit premultiplied bitmap,
 * either a nine-part skin image or MakeShadow's blurred copy of the parent's row spans, and pushes
 * it with UpdateLayeredWindow. The setters check their value, store it and redraw only a visible
 * shadow.
 */
#include "toolkit/window/mshadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/core/window_api.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdiplus.h"
#include "toolkit/core/manager.h"
#include "toolkit/core/mrender.h"
#include "toolkit/core/toolkit_state.h"
#include "toolkit/window/paint_manager.h"

namespace Zelvo {

namespace {

constexpr const wchar_t* kShadowClass = L"ShadowWnd";
constexpr DWORD kShadowStyle = 0x80880000;  // WS_POPUP | WS_BORDER | WS_SYSMENU
constexpr int kColourWindow = 5;            // COLOR_WINDOW
constexpr UINT kStackFlags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW;

// Looks up under the map lock; an unknown parent gives null.
MShadow* FindShadow(HWND parent) {
  ToolkitGlobals& state = ToolkitState();
  std::lock_guard<std::mutex> lock(state.shadowLock);
  auto it = state.shadowMap.find(parent);
  return it == state.shadowMap.end() ? nullptr : it->second;
}

// The entry is removed only when it still points at this shadow (or no shadow is given), so an
// older shadow cannot drop a newer one registered for the same window.
void ForgetShadow(HWND parent, const MShadow* shadow) {
  ToolkitGlobals& state = ToolkitState();
  std::lock_guard<std::mutex> lock(state.shadowLock);
  auto it = state.shadowMap.find(parent);
  if (it != state.shadowMap.end() && (shadow == nullptr || it->second == shadow)) state.shadowMap.erase(it);
}

// The limits match what the signed char fields store.
bool InRange35(int value) { return value >= -35 && value <= 35; }

// A span of a row: [start, end); empty when start >= end.
struct Span {
  int start;
  int end;
};

}  // namespace

MShadow::MShadow() = default;

MShadow::~MShadow() {
  // A shadow that dies before its parent window (the dialog object deleted while its window
  // lives) must not leave the parent calling into it.
  if (parent_ != nullptr && FindShadow(parent_) == this) {
    ForgetShadow(parent_, this);
    // The saved procedure is put back only while ParentProc is still installed; if something else
    // has replaced the procedure since, it is left alone.
    if (IsWindow(parent_) &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(parent_, GWLP_WNDPROC)) == &MShadow::ParentProc) {
      SetWindowLongPtrW(parent_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(parentProc_));
    }
  }
  if (shadowWindow_ != nullptr && IsWindow(shadowWindow_)) DestroyWindow(shadowWindow_);
  delete image_;
  image_ = nullptr;
  imagePath_.Empty();
}

// Returns 0 without registering when already done and not forced; the flag is set whatever
// RegisterClassW returns.
BOOL MShadow::Initialize(HINSTANCE instance, BOOL force) {
  ToolkitGlobals& state = ToolkitState();
  if (state.shadowClassRegistered && !force) return 0;
  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Win32 takes a system colour brush as the colour index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(kColourWindow + 1));
  wc.lpszClassName = kShadowClass;
  RegisterClassW(&wc);  // an existing class is as good
  state.shadowClassRegistered = TRUE;
  return 1;
}

std::map<HWND, MShadow*>& MShadow::GetShadowMap() { return ToolkitState().shadowMap; }

// Each channel is scaled by alpha / 255 and kept in its byte. Example: 0x00FF8000 at alpha 128
// gives 0x00804000 (255 → 128, 128 → 64).
DWORD MShadow::PreMultiply(COLORREF colour, BYTE alpha) {
  const DWORD c0 = colour & 0xFF, c1 = (colour >> 8) & 0xFF, c2 = (colour >> 16) & 0xFF;
  return ((c2 * alpha / 255) << 16) | ((c1 * alpha / 255) << 8) | (c0 * alpha / 255);
}

void MShadow::Create(PaintManager* paintManager) {
  // Nothing happens while the show flag is off.
  if (!show_ || paintManager == nullptr) return;
  HWND parent = paintManager->GetPaintWnd();
  if (parent == nullptr || !IsWindow(parent)) return;
  // One shadow per window: a second Create would subclass the parent twice.
  if (parent_ == parent && shadowWindow_ != nullptr && IsWindow(shadowWindow_)) return;
  owner_ = paintManager;
  {
    ToolkitGlobals& state = ToolkitState();
    std::lock_guard<std::mutex> lock(state.shadowLock);
    // The map entry must exist before the procedure swap and before StatusFromParent, since both
    // ParentProc and drawing find the shadow through it.
    state.shadowMap[parent] = this;
  }
  const DWORD parentStyle = static_cast<DWORD>(GetWindowLongW(parent, GWL_STYLE));
  // Layered plus transparent makes the shadow click-through. The parent is passed as owner, and
  // the window starts at zero size until Update sizes it.
  shadowWindow_ = CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT, kShadowClass, nullptr,
                                  kShadowStyle | (parentStyle & WS_DLGFRAME), CW_USEDEFAULT, 0, 0, 0, parent, nullptr,
                                  Manager::GetInstance(), nullptr);
  parent_ = parent;
  StatusFromParent(parent);
  // When ParentProc is already installed, parentProc_ keeps the procedure saved earlier instead of
  // being overwritten with ParentProc itself, which would call itself forever.
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(parent, GWLP_WNDPROC)) != &MShadow::ParentProc) {
    parentProc_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MShadow::ParentProc)));
  }
}

// A hidden parent leaves only SS_ENABLED. A minimised or maximised one adds SS_PARENTVISIBLE but
// keeps the shadow hidden. Only a normal, visible parent gets all three bits and is drawn at once.
void MShadow::StatusFromParent(HWND parent) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(parent, GWL_STYLE));
  if (!(style & WS_VISIBLE)) {
    status_ = SS_ENABLED;
  } else if (style & (WS_MINIMIZE | WS_MAXIMIZE)) {
    status_ = SS_ENABLED | SS_PARENTVISIBLE;
  } else {
    status_ = SS_ENABLED | SS_VISIBLE | SS_PARENTVISIBLE;
    ShowBehind(parent);
    Update(parent);
  }
}

LRESULT MShadow::ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  MShadow* shadow = FindShadow(hwnd);
  // A window no longer in the map goes straight to DefWindowProcW.
  if (shadow == nullptr) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // Kept before acting: the parent's own handling may delete the shadow with its dialog.
  const WNDPROC kept = shadow->parentProc_;
  // A disabled shadow skips the mirroring, but the message still reaches the parent's procedure.
  if (!shadow->disabled_) shadow->OnParentMessage(hwnd, msg, wParam, lParam);
  // WM_NCDESTROY is the parent's last message, so the entry is dropped here while the saved
  // procedure still runs.
  if (msg == WM_NCDESTROY) ForgetShadow(hwnd, shadow);
  return kept != nullptr ? CallWindowProcW(kept, hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

void MShadow::OnParentMessage(HWND parent, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_DESTROY:
      if (shadowWindow_ != nullptr && IsWindow(shadowWindow_)) DestroyWindow(shadowWindow_);
      // Clearing the handle turns later drawing and moving into no-ops.
      shadowWindow_ = nullptr;
      break;
    case WM_MOVE:
      if (status_ & SS_VISIBLE) MoveBehind(parent);
      break;
    case WM_SIZE:
      if (!(status_ & SS_ENABLED)) break;
      // A restored size comes back through the next branch, because SS_PARENTVISIBLE stays set
      // while the window is maximised or minimised.
      if (wParam == SIZE_MAXIMIZED || wParam == SIZE_MINIMIZED) {
        if (shadowWindow_ != nullptr) ShowWindow(shadowWindow_, SW_HIDE);
        status_ &= static_cast<BYTE>(~SS_VISIBLE);
      } else if (status_ & SS_PARENTVISIBLE) {
        // lastSize_ holds the previous WM_SIZE lParam (width in the low word, height in the high
        // word). Example: 400 × 300 → 500 × 300 sets the pending flag; 500 × 300 → 450 × 300
        // redraws at once.
        const int width = LOWORD(lParam), height = HIWORD(lParam);
        const int lastWidth = LOWORD(lastSize_), lastHeight = HIWORD(lastSize_);
        // A parent that grew gets its new shape at its next paint: draw the shadow then.
        if (width > lastWidth || height > lastHeight) {
          updatePending_ = TRUE;
        } else {
          Update(parent);
        }
        if (!(status_ & SS_VISIBLE)) {
          status_ |= SS_VISIBLE;
          ShowBehind(parent);
        }
      }
      // Recorded on every enabled WM_SIZE, including maximise and minimise.
      lastSize_ = static_cast<DWORD>(lParam);
      break;
    // This runs before the parent's own WM_PAINT handling, because OnParentMessage precedes the
    // saved procedure.
    case WM_PAINT:
      if (updatePending_) {
        Update(parent);
        updatePending_ = FALSE;
      }
      break;
    case WM_SHOWWINDOW:
      if (!(status_ & SS_ENABLED)) break;
      // A zero wParam means hiding and clears both visibility bits. Showing marks a redraw for the
      // next paint instead of drawing now.
      if (wParam == 0) {
        if (shadowWindow_ != nullptr) ShowWindow(shadowWindow_, SW_HIDE);
        status_ &= static_cast<BYTE>(~(SS_VISIBLE | SS_PARENTVISIBLE));
      } else if (!(status_ & SS_PARENTVISIBLE)) {
        updatePending_ = TRUE;
        status_ |= SS_VISIBLE | SS_PARENTVISIBLE;
        ShowBehind(parent);
      }
      break;
    case WM_ACTIVATEAPP:
    case WM_NCACTIVATE:
      // Only the stacking changes: the shadow goes back under its parent without moving, sizing or
      // redrawing.
      if (shadowWindow_ != nullptr) SetWindowPos(shadowWindow_, parent, 0, 0, 0, 0, kStackFlags);
      break;
    case WM_WINDOWPOSCHANGED:
      // The shadow is repositioned whatever its status bits, so a hidden shadow still tracks its
      // parent.
      MoveBehind(parent);
      break;
    case WM_EXITSIZEMOVE:
      // At the end of a drag or resize loop the shadow is drawn once more at the final size.
      if (status_ & SS_VISIBLE) Update(parent);
      break;
    default:
      break;
  }
}

void MShadow::ShowBehind(HWND parent) {
  if (shadowWindow_ == nullptr) return;
  ShowWindow(shadowWindow_, SW_SHOWNOACTIVATE);
  // Showing may have put it on top (a display raises what it maps): back under the parent.
  SetWindowPos(shadowWindow_, parent, 0, 0, 0, 0, kStackFlags);
}

// Image mode lets the frame's corners stick out around the parent. Computed mode shifts by the
// offset minus the margin. Example: parent at (100, 100), size 4, offsets 5 and 5 gives origin
// (101, 101).
POINT MShadow::ShadowOrigin(const RECT& parentRect) const {
  if (imageMode_) return POINT{parentRect.left - corner_.left, parentRect.top - corner_.top};
  return POINT{parentRect.left + xOffset_ - size_, parentRect.top + yOffset_ - size_};
}

void MShadow::MoveBehind(HWND parent) {
  if (shadowWindow_ == nullptr) return;
  RECT rect{};
  if (!GetWindowRect(parent, &rect)) return;
  const POINT origin = ShadowOrigin(rect);
  // SWP_NOSIZE keeps the last drawn bitmap size; only the position and the place under the parent
  // change.
  SetWindowPos(shadowWindow_, parent, origin.x, origin.y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
}

void MShadow::Update(HWND parent) {
  // Drawing needs the show flag, SS_VISIBLE and a live shadow window.
  if (!show_ || !(status_ & SS_VISIBLE) || shadowWindow_ == nullptr) return;
  RECT rect{};
  if (!GetWindowRect(parent, &rect)) return;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  int extraWidth, extraHeight;
  if (imageMode_) {
    if (imagePath_.IsEmpty() && imageResourceId_ == 0) return;
    extraWidth = corner_.left + corner_.right;
    extraHeight = corner_.top + corner_.bottom;
  } else {
    // A zero size draws nothing. A negative size makes the shadow smaller than its parent, and
    // non-positive totals stop below.
    if (size_ == 0) return;
    extraWidth = extraHeight = 2 * size_;
  }
  const int shadowWidth = width + extraWidth, shadowHeight = height + extraHeight;
  if (shadowWidth <= 0 || shadowHeight <= 0) return;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  BYTE* bits = nullptr;
  HBITMAP bitmap = MRender::CreateARGB32Bitmap(screen, shadowWidth, shadowHeight, &bits);
  // On any allocation failure everything obtained so far is released before returning.
  if (memory == nullptr || bitmap == nullptr || bits == nullptr) {
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return;
  }
  HGDIOBJ previous = SelectObject(memory, bitmap);
  if (imageMode_ && image_ != nullptr) {
    Gdiplus::Graphics graphics(memory);
    MRender::DrawImageFrameMID(graphics, image_, CRect(0, 0, shadowWidth, shadowHeight), 0, 0, imageWidth_,
                               imageHeight_, corner_.left, corner_.top, corner_.right, corner_.bottom);
  } else if (!imageMode_) {
    // The bitmap is cleared first because MakeShadow only writes the shadow's border and inside.
    std::fill_n(reinterpret_cast<std::uint32_t*>(bits), static_cast<size_t>(shadowWidth) * shadowHeight, 0u);
    MakeShadow(reinterpret_cast<std::uint32_t*>(bits), parent, &rect);
  }
  const POINT origin = ShadowOrigin(rect);
  SetWindowPos(shadowWindow_, parent, origin.x, origin.y, shadowWidth, shadowHeight, SWP_NOACTIVATE | SWP_NOREDRAW);
  POINT destination = origin;
  SIZE size{shadowWidth, shadowHeight};
  POINT source{0, 0};
  // Per-pixel alpha with constant alpha 255 needs premultiplied pixels, which is why every value
  // goes through PreMultiply.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  UpdateLayeredWindow(shadowWindow_, screen, &destination, &size, memory, &source, 0, &blend, ULW_ALPHA);
  // The bitmap is deselected before it is deleted.
  SelectObject(memory, previous);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
}

void MShadow::MakeShadow(std::uint32_t* pixels, HWND parent, RECT* parentRect) {
  if (pixels == nullptr || parentRect == nullptr) return;
  const int s = size_, p = sharpness_, d = darkness_, ox = xOffset_, oy = yOffset_;
  const int W = parentRect->right - parentRect->left, H = parentRect->bottom - parentRect->top;
  const int SW = W + 2 * s, SH = H + 2 * s;
  if (W <= 0 || H <= 0 || SW <= 0 || SH <= 0) return;

  // 1. The parent's spans. A window without a region is its whole rectangle.
  HRGN region = platform::GetWindowRgnHandle(parent);
  // Without a region every row spans [0, W).
  std::vector<int> L0(static_cast<size_t>(H), 0), R0(static_cast<size_t>(H), W);
  if (region != nullptr) {
    // Only each row's leftmost and rightmost pixels are searched, so holes in the region count as
    // inside; a row with none gets the empty span (W, 0).
    for (int y = 0; y < H; ++y) {
      int left = W, right = 0;
      for (int x = 0; x < W; ++x) {
        if (PtInRegion(region, x, y)) {
          left = x;
          break;
        }
      }
      if (left < W) {
        for (int x = W - 1; x >= left; --x) {
          if (PtInRegion(region, x, y)) {
            right = x + 1;
            break;
          }
        }
      }
      L0[static_cast<size_t>(y)] = left;
      R0[static_cast<size_t>(y)] = right;
    }
  }

  // 2. The shadow's spans; rows outside (also the imaginary ones around) are empty.
  const Span empty{W, 0};
  // Shadow rows are parent rows shifted down by the margin s; the margin rows keep empty spans.
  std::vector<Span> A(static_cast<size_t>(SH), empty);
  for (int y = 0; y < H; ++y) {
    const int i = y + s;
    if (i >= 0 && i < SH)
      A[static_cast<size_t>(i)] = Span{L0[static_cast<size_t>(y)] + s, R0[static_cast<size_t>(y)] + s};
  }
  // Rows outside the image read as empty, so the erosion and border steps treat beyond-the-edge as
  // outside.
  auto row = [&](const std::vector<Span>& spans, int i) {
    return (i < 0 || i >= SH) ? empty : spans[static_cast<size_t>(i)];
  };

  // 3. Erosion: a sharpness above the size pulls the edge in before blurring.
  for (int pass = 0; pass < p - s; ++pass) {
    std::vector<Span> next(A.size());
    for (int i = 0; i < SH; ++i) {
      const Span a = row(A, i - 1), b = row(A, i), c = row(A, i + 1);
      next[static_cast<size_t>(i)] =
          Span{1 + std::max({a.start, b.start, c.start}), std::min({a.end, b.end, c.end}) - 1};
    }
    A.swap(next);
  }

  // 4. The kernel.
  const int K = std::max(s, p), c = std::max(s - p, 0), side = 2 * K + 1;
  std::vector<std::uint32_t> kernel(static_cast<size_t>(side) * side, 0);
  for (int v = -K; v <= K; ++v) {
    for (int u = -K; u <= K; ++u) {
      const double r = std::sqrt(static_cast<double>(u * u + v * v));
      int value = 0;
      if (r < c) {
        value = d;
      } else if (r <= K) {
        value = static_cast<int>((1.0 - (r - c) / (p + 1)) * d);
      }
      value = std::clamp(value, 0, 255);
      // Alpha sits in the top byte, so max() between entries is decided by alpha first.
      kernel[static_cast<size_t>((v + K) * side + (u + K))] =
          (static_cast<std::uint32_t>(value) << 24) | PreMultiply(colour_, static_cast<BYTE>(value));
    }
  }
  // Rows are stored bottom-up, so shadow row i is memory row SH − 1 − i.
  auto pixel = [&](int x, int i) -> std::uint32_t& { return pixels[static_cast<size_t>(SH - 1 - i) * SW + x]; };
  // Taking the max instead of adding keeps overlapping stamps from darkening past the kernel's
  // peak.
  auto stamp = [&](int cx, int ci) {
    for (int v = -K; v <= K; ++v) {
      const int i = ci + v;
      if (i < 0 || i >= SH) continue;
      for (int u = -K; u <= K; ++u) {
        const int x = cx + u;
        if (x < 0 || x >= SW) continue;
        std::uint32_t& target = pixel(x, i);
        target = std::max(target, kernel[static_cast<size_t>((v + K) * side + (u + K))]);
      }
    }
  };

  // 5. The blurred border, stamped along each row's start and end runs only.
  for (int i = K; i <= SH - K - 1; ++i) {
    const Span a = row(A, i - 1), b = row(A, i), n = row(A, i + 1);
    if (b.start >= b.end) continue;
    // Only the pixels a neighbour row does not cover on either side are stamped. For a rectangle
    // each row stamps just its two end pixels, while a top or bottom row (next to an empty
    // neighbour) is stamped across its whole span.
    const int startBound = std::min(std::max(a.start, n.start) + 1, b.end);
    int x = b.start;
    for (; x < startBound; ++x) stamp(x, i);
    for (int e = std::max(x, std::min(a.end, n.end) - 1); e < b.end; ++e) stamp(e, i);
  }

  // 6. The solid inside, with the part under the parent left transparent.
  const std::uint32_t fill = (static_cast<std::uint32_t>(d) << 24) | PreMultiply(colour_, static_cast<BYTE>(d));
  // Example: s = 5 and oy = 5 fill rows 0 to H + 4; rows whose span is empty put nothing.
  const int first = std::max(0, std::min(K, std::max(s - oy, 0)));
  const int last = std::min(SH, std::max(SH - K, std::min(H + s - oy, H + 2 * s)));
  for (int i = first; i < last; ++i) {
    const Span span = A[static_cast<size_t>(i)];
    auto put = [&](int from, int to, std::uint32_t value) {
      for (int x = std::max(from, 0); x < std::min(to, SW); ++x) pixel(x, i) = value;
    };
    // y is the parent row that covers shadow row i once the vertical offset is applied.
    const int y = i - s + oy;
    if (y < 0 || y >= H) {
      put(span.start, span.end, fill);
      continue;
    }
    // The parent's span moves into shadow coordinates: +s for the margin, −ox for the offset.
    const int left = L0[static_cast<size_t>(y)] + s - ox, right = R0[static_cast<size_t>(y)] + s - ox;
    put(span.start, std::min(left, span.end), fill);
    // Clearing here also wipes border stamps that fell under the parent.
    put(std::max(left, 0), std::min(right, SW), 0);
    put(std::max(right, span.start), span.end, fill);
  }
}

void MShadow::DisableShadow(bool disable) {
  // The flag is stored even without a shadow window; re-enabling recomputes the status from the
  // parent, which redraws a normal visible parent.
  disabled_ = disable ? TRUE : FALSE;
  if (shadowWindow_ == nullptr || parent_ == nullptr) return;
  if (disable) {
    ShowWindow(shadowWindow_, SW_HIDE);
    return;
  }
  StatusFromParent(parent_);
}

void MShadow::UpdateIfVisible() {
  if (shadowWindow_ != nullptr && (status_ & SS_VISIBLE) && parent_ != nullptr) Update(parent_);
}

BOOL MShadow::SetSize(int size) {
  // Out-of-range values are refused with 0 and leave the setting unchanged; accepted ones redraw
  // only a visible shadow.
  if (!InRange35(size)) return 0;
  size_ = static_cast<signed char>(size);
  UpdateIfVisible();
  return 1;
}

BOOL MShadow::SetSharpness(unsigned sharpness) {
  // Accepted range is 0 to 35.
  if (sharpness > 35) return 0;
  sharpness_ = static_cast<BYTE>(sharpness);
  UpdateIfVisible();
  return 1;
}

BOOL MShadow::SetDarkness(unsigned darkness) {
  // Accepted range is 0 to 255.
  if (darkness >= 256) return 0;
  darkness_ = static_cast<BYTE>(darkness);
  UpdateIfVisible();
  return 1;
}

BOOL MShadow::SetPosition(int x, int y) {
  if (!InRange35(x) || !InRange35(y)) return 0;
  xOffset_ = static_cast<signed char>(x);
  yOffset_ = static_cast<signed char>(y);
  UpdateIfVisible();
  return 1;
}

// Any colour is accepted.
BOOL MShadow::SetColor(COLORREF colour) {
  colour_ = colour;
  UpdateIfVisible();
  return 1;
}

BOOL MShadow::SetImage(const wchar_t* fileName) {
  // A null name changes nothing. Otherwise the path is taken relative to the skin folder, and
  // image mode is switched on even when the load fails, with sizes 0.
  if (fileName == nullptr) return 0;
  imageMode_ = TRUE;
  imagePath_ = fileName;
  delete image_;
  image_ = MRender::LoadImageFromFile(GetSkinFolder() + imagePath_);
  imageWidth_ = image_ != nullptr ? static_cast<int>(image_->GetWidth()) : 0;
  imageHeight_ = image_ != nullptr ? static_cast<int>(image_->GetHeight()) : 0;
  UpdateIfVisible();
  return 1;
}

BOOL MShadow::SetImage(UINT resourceId) {
  delete image_;
  imageMode_ = TRUE;
  imageResourceId_ = resourceId;
  // The resource is loaded as type "PNG" from the module instance.
  image_ = MRender::LoadImageFromIDResource(resourceId, L"PNG", Manager::GetInstance());
  imageWidth_ = image_ != nullptr ? static_cast<int>(image_->GetWidth()) : 0;
  imageHeight_ = image_ != nullptr ? static_cast<int>(image_->GetHeight()) : 0;
  UpdateIfVisible();
  return 0;
}

BOOL MShadow::SetShadowCorner(CRect corner) {
  // Any negative edge is refused.
  if (corner.left < 0 || corner.top < 0 || corner.right < 0 || corner.bottom < 0) return 0;
  corner_ = corner;
  UpdateIfVisible();
  return 1;
}

BOOL MShadow::CopyShadow(MShadow* other) {
  if (other == nullptr) return 0;
  // The values are set through the other shadow's setters, so it redraws if visible. Image mode
  // passes the file path, corners and size; computed mode passes size, sharpness, darkness, colour
  // and offsets. The show flag is copied in every case, but no window is created.
  if (imageMode_) {
    other->SetImage(imagePath_.GetString());
    if (corner_.left >= 0 && corner_.top >= 0 && corner_.right >= 0 && corner_.bottom >= 0) {
      other->SetShadowCorner(corner_);
    }
    if (InRange35(size_)) other->SetSize(size_);
  } else if (InRange35(size_)) {
    other->SetSize(size_);
    if (sharpness_ <= 35) other->SetSharpness(sharpness_);
    other->SetDarkness(darkness_);
    other->SetColor(colour_);
    if (InRange35(xOffset_) && InRange35(yOffset_)) other->SetPosition(xOffset_, yOffset_);
  }
  other->show_ = show_;
  return 1;
}

}  // namespace Zelvo
